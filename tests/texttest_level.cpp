// The text build's level: its font built at every load, Left Shift for the
// first craft, and the text line over the play.
#include <gtest/gtest.h>

#include <SDL.h>

#include "SimpleFont.h"
#include "glex.h"
#include "level.h"
#include "mainmod.h"
#include "workdir.h"

namespace {

// Each test runs in a working directory holding copies of the settings, the level, the images and
// the font sheet. The level is given the fixture's zeroed keys array, so tests press keys by
// setting entries in it.
class textlevel : public ::testing::Test {
protected:
    workdir dir;
    Uint8 keys[SDLK_LAST] = {};
    level lvl;

    void SetUp() override {
        openglwindow();
        for (const char* name : {"settings.xml", "skivolvl.xml", "img", "font.tga"}) dir.copydata(name);
        capturestdout([&] { lvl.init(keys); });
    }
    void TearDown() override { lvl.close(); }
};

// True when every one of the 256 names from base is a list (lists true) or none of them is (lists
// false).
bool wholeblock(GLuint base, bool lists) {
    for (GLuint g = 0; g < 256; ++g)
        if ((glIsList(base + g) == GL_TRUE) != lists) return false;
    return true;
}

}  // namespace

// Each init builds the font again, so three init/close cycles must keep the sheet id, leave
// exactly one live block at the current base, delete any earlier block at a different base, and
// keep font.tga in texlist only once.
TEST_F(textlevel, ThreeLoadsLeaveOneBlockOfGlyphListsAndOneSheet) {
    const int sheet = myfont.fonttexid;
    GLuint bases[3] = {myfont.listbase, 0, 0};
    for (int n = 1; n < 3; ++n) {
        lvl.close();
        lvl.init(keys);
        bases[n] = myfont.listbase;
        EXPECT_EQ(myfont.fonttexid, sheet);
    }
    EXPECT_TRUE(wholeblock(myfont.listbase, true));
    for (GLuint base : {bases[0], bases[1]}) {
        // A base equal to the current one may simply have been reused, so only different bases
        // must be fully deleted.
        if (base != myfont.listbase) {
            EXPECT_TRUE(wholeblock(base, false)) << base;
        }
    }
    int named = 0;
    for (const texidS& t : texlist) named += t.texname == "font.tga";
    EXPECT_EQ(named, 1);
}

TEST_F(textlevel, LeftShiftThrustsTheFirstCraftAndRightShiftDoesNot) {
    EXPECT_EQ(lvl.dude[0].up, SDLK_LSHIFT);
    // The first update sets the starting height. Ten updates with Right Shift held must raise the
    // craft by less than 0.05, and ten with Left Shift by more than 0.2.
    lvl.update(0, 0);
    const float y0 = lvl.dude[0].pos.c.y;
    keys[SDLK_RSHIFT] = 1;
    for (int n = 0; n < 10; ++n) lvl.update(0, 0);
    const float y1 = lvl.dude[0].pos.c.y;
    EXPECT_LT(y1 - y0, 0.05f);
    keys[SDLK_RSHIFT] = 0;
    keys[SDLK_LSHIFT] = 1;
    for (int n = 0; n < 10; ++n) lvl.update(0, 0);
    EXPECT_GT(lvl.dude[0].pos.c.y - y1, 0.2f);
}

TEST_F(textlevel, TheTextLineStandsInTheTopLeftCorner) {
    InitGL(640, 480);
    lvl.update(0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glScalef(0.05f, 0.05f, 0.05f);
    lvl.draw();
    // 15 characters: 14 pen moves of 12 and one glyph of 16, in 512ths of the width.
    const int textwidth = 640 * (14 * 12 + 16) / 512, textheight = 480 / 32;
    std::vector<rgba> frame = readframe(640, 480);
    int inside = 0, beside = 0;
    // Frame rows run bottom-up, so the last 15 rows are the top of the screen.
    for (int y = 480 - textheight; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const rgba& p = frame[y * 640 + x];
            if (p.r > 200 && p.g > 200 && p.b > 200) (x < textwidth ? inside : beside)++;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(beside, 0);
}

// The level file is written here instead of copied, so that a wall fills the view and the text
// must stay visible on top of it.
TEST(textline, StandsOverAWallRightInFrontOfTheCamera) {
    openglwindow();
    workdir dir;
    for (const char* name : {"settings.xml", "img", "font.tga"}) dir.copydata(name);
    // A room whose far wall stands 3 units ahead of the camera, 5 behind the first craft.
    dir.write("skivolvl.xml",
              "<root><textures skytex=\"img/sky.png\"><t texture=\"img/wall.png\"/></textures>"
              "<verts><v x=\"-10\" y=\"0\"/><v x=\"-10\" y=\"13\"/><v x=\"10\" y=\"13\"/><v x=\"10\" y=\"0\"/></verts>"
              "<lines><l v1=\"0\" v2=\"1\"/><l v1=\"1\" v2=\"2\"/><l v1=\"2\" v2=\"3\"/><l v1=\"3\" v2=\"0\"/></lines>"
              "<polys><p floor=\"0\" roof=\"10\" ftex=\"0\" rtex=\"0\">"
              "<s l=\"0\" tex=\"0\"/><s l=\"1\" tex=\"0\"/><s l=\"2\" tex=\"0\"/><s l=\"3\" tex=\"0\"/></p></polys>"
              "<starts><s x=\"0\" y=\"15\" z=\"0.25\"/><s x=\"5\" y=\"5\" z=\"0.25\"/></starts></root>");
    Uint8 keystate[SDLK_LAST] = {};
    level lvl;
    capturestdout([&] { lvl.init(keystate); });
    InitGL(640, 480);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glScalef(0.05f, 0.05f, 0.05f);
    lvl.draw();
    std::vector<rgba> frame = readframe(640, 480);
    lvl.close();

    // "hi " comes before the changing number: three pen moves of 12 in 512ths of the width.
    const int hiwidth = 640 * 36 / 512, textheight = 480 / 32;
    int white = 0;
    for (int y = 480 - textheight; y < 480; ++y)
        for (int x = 0; x < hiwidth; ++x) {
            const rgba& p = frame[y * 640 + x];
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(white, 40) << white;
    // The wall fills the view: below the line the frame is neither clear colour nor sky.
    const rgba& centre = frame[240 * 640 + 320];
    const rgba& corner = frame[(480 - 2 * textheight) * 640 + 8];
    for (const rgba* p : {&centre, &corner}) {
        EXPECT_GT(p->r, p->b);
        EXPECT_NE(p->r, 25);
    }
    // Drawing the text must leave depth testing enabled afterwards.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}
