// Loading and closing the level a thousand times, as F4 does: nothing is lost
// and the texture cache stays as the first load left it.
#include <gtest/gtest.h>

#include <SDL.h>

#include "glex.h"
#include "level.h"
#include "workdir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define HAVE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define HAVE_LSAN 1
#endif
#endif

TEST(Reload, AThousandLoadsLoseNothingAndAddNoTexture) {
    openglwindow();
    workdir dir;
    for (const char* name : {"settings.xml", "skivolvl.xml", "img"}) dir.copydata(name);
    static Uint8 keys[SDLK_LAST];
    level lvl;
    std::string first = capturestdout([&] { lvl.init(keys); });
    EXPECT_NE(first.find("loading texture img/player.png"), std::string::npos);
    const size_t cached = texlist.size();
    const int sky = lvl.gridtexid;
    std::string later = capturestdout([&] {
        for (int n = 0; n < 1000; ++n) {
            lvl.close();
            lvl.init(keys);
            lvl.update(0, 0);
        }
    });
    EXPECT_EQ(texlist.size(), cached);
    EXPECT_EQ(lvl.gridtexid, sky);
    EXPECT_EQ(later.find("TEXTURE ERROR"), std::string::npos);
    lvl.close();
#ifdef HAVE_LSAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}
