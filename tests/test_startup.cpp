// Start-up: the main module's globals, the window settings, the video mode,
// the OpenGL state of the whole run and the first loading of level and menu.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mainmod.h"
#include "workdir.h"

namespace {

// Read during static initialisation, before any test can change them.
struct initialvalues {
    // The default member initialisers copy the globals when initial is built, so later assignments
    // by other tests do not change what the first test checks.
    int w = ::w, h = ::h, f = ::f, mouse_x = ::mouse_x, mouse_y = ::mouse_y;
    float mx = ::mx, my = ::my;
    Uint8* keys = ::keys;
    bool ingame = ::ingame;
    int done = ::done;
};
const initialvalues initial;

TEST(Globals, HoldTheirInitialValuesBeforeMain) {
    EXPECT_EQ(initial.w, 640);
    EXPECT_EQ(initial.h, 480);
    EXPECT_EQ(initial.f, 0);
    EXPECT_EQ(initial.mouse_x, 320);
    EXPECT_EQ(initial.mouse_y, 240);
    EXPECT_EQ(initial.mx, 0.0f);
    EXPECT_EQ(initial.my, 0.0f);
    EXPECT_EQ(initial.keys, nullptr);
    EXPECT_FALSE(initial.ingame);
    EXPECT_EQ(initial.done, 0);
}

// ---- settings.xml ----

class ReadGraphics : public ::testing::Test {
protected:
    workdir dir;
    // Puts the globals back to 640, 480 and 0, the values the shipped settings give, so later
    // tests see the usual window.
    void TearDown() override {
        w = 640;
        h = 480;
        f = 0;
    }
};

TEST_F(ReadGraphics, AttributesAreReadWithAtoi) {
    // The cases show atoi parsing. Trailing text is ignored ("800px" gives 800, "600.9" gives
    // 600), a leading space or plus sign is accepted, and empty or non-numeric text gives 0.
    // Attribute order and extra attributes make no difference.
    struct {
        const char* attrs;  // attributes of the graphics element
        int w, h, f;
    } cases[] = {
        {"w=\"800\" h=\"600\" fullscreen=\"0\"", 800, 600, 0},
        {"w=\"640\" h=\"480\" fullscreen=\"1\"", 640, 480, 1},
        {"w=\"640\" h=\"480\" fullscreen=\"2\"", 640, 480, 2},
        {"w=\"640\" h=\"480\" fullscreen=\"-1\"", 640, 480, -1},
        {"w=\"640\" h=\"480\" fullscreen=\"\"", 640, 480, 0},
        {"w=\"640\" h=\"480\" fullscreen=\"yes\"", 640, 480, 0},
        {"w=\"800px\" h=\"600.9\" fullscreen=\"1x\"", 800, 600, 1},
        {"w=\" 1024\" h=\"+768\" fullscreen=\"0\"", 1024, 768, 0},
        {"fullscreen=\"1\" h=\"300\" w=\"400\" extra=\"9\"", 400, 300, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        // Preset to values no case expects, so each check proves the read wrote the field.
        w = 1;
        h = 2;
        f = 3;
        dir.write("settings.xml", std::string("<?xml version=\"1.0\" ?>\n<root>\n<graphics ") + c.attrs +
                                      " />\n<playerglobal drag=\"0.97\" />\n</root>\n");
        std::string out = capturestdout([] { readgraphics(); });
        // A read that succeeds prints nothing.
        EXPECT_EQ(out, "");
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(f, c.f);
    }
}

TEST_F(ReadGraphics, WhatIsMissingKeepsItsValue) {
    struct {
        const char* name;
        // The cases show that a malformed file is reported like a missing one. graphics counts
        // only as a direct child of root, only the first graphics element is read, and an
        // attribute that is absent leaves its global as it was.
        const char* text;  // null: no settings.xml
        const char* out;
        int w, h, f;  // from 111, 222, 3 before the read
    } cases[] = {
        {"no file", nullptr, "couldnt find file settings.xml\n", 111, 222, 3},
        {"malformed", "<root><graphics w=\"800\"", "couldnt find file settings.xml\n", 111, 222, 3},
        {"no root", "<settings><graphics w=\"800\" h=\"600\" fullscreen=\"0\"/></settings>",
         "couldnt find root(must be called root) element in settings.xml\n", 111, 222, 3},
        {"no graphics", "<root><playerglobal drag=\"1\"/><grafics w=\"800\"/></root>",
         "error! xml element graphics didnt load!\n", 111, 222, 3},
        {"graphics nested deeper", "<root><video><graphics w=\"800\"/></video></root>",
         "error! xml element graphics didnt load!\n", 111, 222, 3},
        {"no attributes", "<root><graphics/></root>", "", 111, 222, 3},
        {"only w", "<root><graphics w=\"800\"/></root>", "", 800, 222, 3},
        {"only h", "<root><graphics h=\"600\"/></root>", "", 111, 600, 3},
        {"only fullscreen", "<root><graphics fullscreen=\"0\"/></root>", "", 111, 222, 0},
        {"first of two graphics", "<root><graphics w=\"800\"/><graphics w=\"900\" h=\"700\"/></root>", "", 800, 222,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed every time, so one case's file cannot carry over and the null case really has no
        // file.
        dir.remove("settings.xml");
        if (c.text) dir.write("settings.xml", c.text);
        w = 111;
        h = 222;
        f = 3;
        std::string out = capturestdout([] { readgraphics(); });
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(f, c.f);
    }
}

TEST_F(ReadGraphics, TheShippedSettingsGiveAWindowOf640By480) {
    dir.copydata("settings.xml");
    w = h = f = 7;
    EXPECT_EQ(capturestdout([] { readgraphics(); }), "");
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(f, 0);
}

// ---- video mode and OpenGL state ----

// The video mode cannot open under SDL's dummy driver, which has no OpenGL.
TEST(InitVidDeathTest, FailureReportsShutsSdlDownAndEnds) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary, not a
    // fork of a process that already has a window open.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        int width, height, fs;
        const char* line;
    } cases[] = {
        {640, 480, 0, "error: settings.xml: a 640x480 window cannot be opened"},
        {800, 600, 1, "error: settings.xml: a 800x600 full-screen window cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The child must end with code 2 before reaching "went on". stderr must hold exactly the
        // SDL error line followed by the settings line, so any further output breaks the match.
        EXPECT_EXIT(
            {
                setenv("SDL_VIDEODRIVER", "dummy", 1);
                SDL_Init(SDL_INIT_VIDEO);
                initvid(c.width, c.height, c.fs);
                std::fprintf(stderr, "went on\n");
                std::exit(0);
            },
            ::testing::ExitedWithCode(2), std::string("^Unable to create OpenGL screen: [^\n]+\n") + c.line + "\n$");
    }
}

TEST(InitVid, OpensTheModeAndSetsTheState) {
    openglwindow();
    struct {
        int width, height;
    } cases[] = {{320, 200}, {640, 480}};  // the last one leaves the test window as it was
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Cleared first, so the check below proves initvid set it.
        glready = false;
        initvid(c.width, c.height, 0);
        EXPECT_TRUE(glready);
        SDL_Surface* s = SDL_GetVideoSurface();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, c.width);
        EXPECT_EQ(s->h, c.height);
        EXPECT_TRUE(s->flags & SDL_OPENGL);
        EXPECT_FALSE(s->flags & SDL_FULLSCREEN);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[2], c.width);
        EXPECT_EQ(vp[3], c.height);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
    EXPECT_EQ(glerrors(), 0);
}

// The matrix of a perspective of fovy degrees, column-major as OpenGL keeps it.
void perspective(double fovy, double aspect, double znear, double zfar, double m[16]) {
    // Uses the gluPerspective formula. fovy times pi over 360 is half the angle in radians. For
    // fovy 45, cot is about 2.414, and at 640 by 480 m[0] is about 2.414 over 1.333, or 1.811.
    for (int i = 0; i < 16; ++i) m[i] = 0;
    double cot = 1.0 / std::tan(fovy * M_PI / 360.0);
    m[0] = cot / aspect;
    m[5] = cot;
    m[10] = (zfar + znear) / (znear - zfar);
    m[11] = -1;
    m[14] = 2 * zfar * znear / (znear - zfar);
}

TEST(InitGL, SetsEveryStateOfTheRun) {
    openglwindow();
    struct {
        int width, height;
    } cases[] = {{640, 480}, {641, 480}, {300, 500}, {1280, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Start from the opposite of what the game wants.
        for (GLenum cap : {GL_TEXTURE_2D, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE}) glDisable(cap);
        glDepthFunc(GL_ALWAYS);
        glBlendFunc(GL_ONE, GL_ZERO);
        glAlphaFunc(GL_ALWAYS, 0.7f);
        glShadeModel(GL_FLAT);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
        glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
        glClearDepth(0.25);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glTranslatef(3, 4, 5);
        glMatrixMode(GL_TEXTURE);

        InitGL(c.width, c.height);

        for (GLenum cap : {GL_TEXTURE_2D, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE})
            EXPECT_TRUE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[0], 0);
        EXPECT_EQ(vp[1], 0);
        EXPECT_EQ(vp[2], c.width);
        EXPECT_EQ(vp[3], c.height);
        GLint v = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &v);
        EXPECT_EQ(v, GL_LEQUAL);
        glGetIntegerv(GL_BLEND_SRC, &v);
        EXPECT_EQ(v, GL_SRC_ALPHA);
        glGetIntegerv(GL_BLEND_DST, &v);
        EXPECT_EQ(v, GL_ONE_MINUS_SRC_ALPHA);
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &v);
        EXPECT_EQ(v, GL_GREATER);
        GLfloat ref = 0;
        glGetFloatv(GL_ALPHA_TEST_REF, &ref);
        EXPECT_FLOAT_EQ(ref, 0.1f);
        glGetIntegerv(GL_SHADE_MODEL, &v);
        EXPECT_EQ(v, GL_SMOOTH);
        glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &v);
        EXPECT_EQ(v, GL_NICEST);
        GLfloat cc[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, cc);
        EXPECT_FLOAT_EQ(cc[0], 0.1f);
        EXPECT_EQ(cc[1], 0.0f);
        EXPECT_EQ(cc[2], 0.0f);
        EXPECT_EQ(cc[3], 0.0f);
        GLfloat cd = 0;
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &cd);
        EXPECT_EQ(cd, 1.0f);
        glGetIntegerv(GL_MATRIX_MODE, &v);
        EXPECT_EQ(v, GL_MODELVIEW);
        glGetIntegerv(GL_CULL_FACE_MODE, &v);
        EXPECT_EQ(v, GL_BACK);
        glGetIntegerv(GL_FRONT_FACE, &v);
        EXPECT_EQ(v, GL_CCW);

        double want[16];
        // znear is the float 0.1f widened to double, which differs slightly from the double 0.1.
        perspective(45.0, static_cast<double>(c.width) / c.height, static_cast<double>(0.1f), 100.0, want);
        GLfloat got[16];
        glGetFloatv(GL_PROJECTION_MATRIX, got);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], static_cast<float>(want[i])) << "element " << i;
        EXPECT_EQ(glerrors(), 0);
    }
    // Restores the 640 by 480 state for the tests that follow.
    InitGL(640, 480);
}

// ---- the first loading of level and menu ----

TEST(InitGame, FetchesTheKeysLoadsAndUpdatesTheLevelOnceAndLoadsTheMenu) {
    openglwindow();
    workdir dir;
    for (const char* name : {"settings.xml", "skivolvl.xml", "menu.xml", "img"}) dir.copydata(name);
    InitGL(640, 480);
    // SDL's own key array, which InitGame is expected to store in keys.
    Uint8* sdlkeys = SDL_GetKeyState(NULL);
    // Thrust held: every update moves the first craft on, so the updates can be counted.
    sdlkeys[SDLK_RSHIFT] = 1;
    // Zeroed, so the comparison below uses the same zero input as once.update(0, 0).
    mx = my = 0;
    capturestdout([] { InitGame(); });
    EXPECT_EQ(keys, sdlkeys);
    EXPECT_EQ(mylvl.key, keys);
    ASSERT_EQ(mylvl.dudenum, 2);

    level once, never;
    // never is only loaded, and once is loaded and updated one time. The first craft matching once
    // and differing from never shows that InitGame ran exactly one update.
    capturestdout([&] {
        never.init(keys);
        once.init(keys);
        once.update(0, 0);
    });
    const vector2d& got = mylvl.dude[0].pos.c;
    EXPECT_EQ(got.x, once.dude[0].pos.c.x);
    EXPECT_EQ(got.y, once.dude[0].pos.c.y);
    EXPECT_EQ(got.z, once.dude[0].pos.c.z);
    EXPECT_TRUE(got.x != never.dude[0].pos.c.x || got.y != never.dude[0].pos.c.y) << "thrust should move the craft";

    // The menu comes from menu.xml with two items, the current item being the first, logo 0, and
    // the game not yet started.
    ASSERT_EQ(mymnu.menuitem.size(), 2u);
    EXPECT_EQ(mymnu.menuitem.front().name, "newgame");
    EXPECT_EQ(mymnu.menuitem.back().name, "exit");
    EXPECT_EQ(mymnu.cstring(), "newgame");
    EXPECT_EQ(mymnu.clogo, 0);
    EXPECT_FALSE(ingame);

    // Releases thrust and closes all three levels, including the global one InitGame loaded.
    sdlkeys[SDLK_RSHIFT] = 0;
    once.close();
    never.close();
    mylvl.close();
}

}  // namespace
