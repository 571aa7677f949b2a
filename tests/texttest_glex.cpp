// The text build's texture loader prints nothing but its failures.
#include <gtest/gtest.h>

#include <filesystem>

#include "glex.h"
#include "workdir.h"

TEST(TextBuildLoader, PrintsOnlyTextureError) {
    openglwindow();
    workdir dir;
    std::filesystem::copy_file(std::string(ZORVANE_FIXTURE_DIR) + "/quad24.png", "a.png");
    int first = -1, again = -1, missing = -1;
    std::string out = capturestdout([&] {
        first = LoadGLTexture("a.png");
        again = LoadGLTexture("a.png");
        missing = LoadGLTexture("missing.png");
    });
    // Only the failed load prints anything. The first load and the repeated load are silent.
    EXPECT_EQ(out, "TEXTURE ERROR\n");
    EXPECT_GT(first, 0);
    EXPECT_EQ(again, first);
    // A repeated name returns the same id, and so does the missing file here.
    EXPECT_EQ(missing, first);
}
