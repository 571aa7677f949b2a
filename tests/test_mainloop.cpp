// The main loop: frame clock, mode switching, the menu keys, the event dispatch
// and the mouse, run against the shipped level and menu.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "glex.h"
#include "mainmod.h"
#include "workdir.h"

namespace {

Uint32 fakenow = 0;
Uint32 fakeclock() { return fakenow; }

// Runs first: the deadline lives in TimeLeft and starts at 0 only once per program.
TEST(FrameClock, FramesOfFiveMillisecondsWaitEveryOtherTime) {
    Uint32 (*saved)() = ticksource;
    ticksource = fakeclock;

    fakenow = 1000;
    const Uint32 begins[] = {1000, 1030, 1035, 1065, 1070, 1100};
    const Uint32 waits[] = {0, 25, 0, 25, 0, 25};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n + 1));
        Uint32 wait = TimeLeft();
        EXPECT_EQ(wait, waits[n]);
        fakenow += wait;  // the sleep
        EXPECT_EQ(fakenow, begins[n]);
        fakenow += 5;  // the frame's work
    }

    // A frame that finds the deadline exactly reached does not wait and sets the next 30 ms on.
    fakenow = 1100;
    EXPECT_EQ(TimeLeft(), 0u);
    fakenow = 1129;
    EXPECT_EQ(TimeLeft(), 1u);
    EXPECT_EQ(TimeLeft(), 1u);  // the deadline stays where it is
    fakenow = 1130;
    EXPECT_EQ(TimeLeft(), 0u);

    // A slow frame never waits, and the deadline moves from its own time.
    fakenow = 1200;
    EXPECT_EQ(TimeLeft(), 0u);
    fakenow = 1201;
    EXPECT_EQ(TimeLeft(), 29u);

    // The compare is unsigned: a deadline that wrapped past 2^32 counts as reached.
    fakenow = 0xFFFFFFF0u;
    EXPECT_EQ(TimeLeft(), 0u);
    fakenow = 0xFFFFFFF5u;
    EXPECT_EQ(TimeLeft(), 0u);
    fakenow = 0xFFFFFFF6u;
    EXPECT_EQ(TimeLeft(), 0u);
    // Once the clock itself has wrapped, frames wait as before.
    fakenow = 5;
    EXPECT_EQ(TimeLeft(), 15u);

    ticksource = saved;
}

// Every call is a frame 1 s after the last one, so DoUpdate never sleeps.
Uint32 farclock() { return fakenow += 1000; }

class Loop : public ::testing::Test {
protected:
    workdir dir;
    Uint32 (*saved)() = nullptr;

    void SetUp() override {
        openglwindow();
        for (const char* name : {"settings.xml", "skivolvl.xml", "menu.xml", "img"}) dir.copydata(name);
        InitGL(640, 480);
        saved = ticksource;
        ticksource = farclock;
        w = 640;
        h = 480;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        keys = SDL_GetKeyState(NULL);
        std::memset(keys, 0, SDLK_LAST);
        mymnu.menuitem.clear();
        mymnu.currentmenuitem = mymnu.menuitem.end();
        ingame = false;
        done = 0;
        quiet([] { InitGame(); });
    }

    void TearDown() override {
        mylvl.close();
        std::memset(keys, 0, SDLK_LAST);
        mymnu.menuitem.clear();
        mymnu.currentmenuitem = mymnu.menuitem.end();
        ticksource = saved;
        ingame = false;
        done = 0;
    }

    // The texture loader talks on standard output; keep it out of the test log.
    static void quiet(const std::function<void()>& fn) { capturestdout(fn); }

    // One pass of the main loop.
    static void frame() {
        DoUpdate();
        DrawGLScene();
        SDL_Event e;
        while (SDL_PollEvent(&e)) dispatchevent(e);
    }

    static SDL_Event keyevent(Uint8 type, SDLKey sym) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        return e;
    }

    static SDL_Event buttonevent(Uint8 type, Uint8 button) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        e.button.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }

    // A fresh level as the loop would have it after the given updates.
    static void loaded(level& l, int updates) {
        quiet([&] { l.init(keys); });
        for (int n = 0; n < updates; ++n) l.update(mx, my);
    }

    static void expectsamecraft(const level& a, const level& b) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("craft " + std::to_string(i));
            EXPECT_EQ(a.dude[i].pos.c.x, b.dude[i].pos.c.x);
            EXPECT_EQ(a.dude[i].pos.c.y, b.dude[i].pos.c.y);
            EXPECT_EQ(a.dude[i].pos.c.z, b.dude[i].pos.c.z);
            EXPECT_EQ(a.dude[i].pos.o.x, b.dude[i].pos.o.x);
            EXPECT_EQ(a.dude[i].pos.o.y, b.dude[i].pos.o.y);
            EXPECT_EQ(a.dude[i].pos.o.z, b.dude[i].pos.o.z);
        }
    }

    static bool samecraft(const level& a, const level& b) {
        return a.dude[0].pos.c.x == b.dude[0].pos.c.x && a.dude[0].pos.c.y == b.dude[0].pos.c.y &&
               a.dude[0].pos.c.z == b.dude[0].pos.c.z;
    }
};

TEST_F(Loop, EscapeHeldForManyFramesSwitchesOnce) {
    SDL_Event down = keyevent(SDL_KEYDOWN, SDLK_ESCAPE);
    SDL_PushEvent(&down);
    frame();  // the press arrives in this frame's drain
    EXPECT_FALSE(ingame);
    EXPECT_EQ(keys[SDLK_ESCAPE], 1);
    for (int n = 0; n < 10; ++n) frame();
    EXPECT_TRUE(ingame);
    EXPECT_EQ(keys[SDLK_ESCAPE], 0);

    SDL_Event up = keyevent(SDL_KEYUP, SDLK_ESCAPE);
    SDL_PushEvent(&up);
    frame();
    SDL_PushEvent(&down);
    for (int n = 0; n < 10; ++n) frame();
    EXPECT_FALSE(ingame);
}

TEST_F(Loop, TheModeSwitchClearsUpAndDownBeforeTheMenuSeesThem) {
    for (bool from : {false, true}) {
        SCOPED_TRACE(from ? "from play" : "from the menu");
        ingame = from;
        keys[SDLK_ESCAPE] = keys[SDLK_UP] = keys[SDLK_DOWN] = 1;
        DoUpdate();
        EXPECT_EQ(ingame, !from);
        EXPECT_EQ(keys[SDLK_ESCAPE], 0);
        EXPECT_EQ(keys[SDLK_UP], 0);
        EXPECT_EQ(keys[SDLK_DOWN], 0);
        EXPECT_EQ(mymnu.cstring(), "newgame") << "the selection must not move";
    }
}

TEST_F(Loop, MenuUpAndDownMoveTheSelectionAndAreConsumed) {
    struct {
        SDLKey key;
        const char* selected;
    } steps[] = {{SDLK_DOWN, "exit"}, {SDLK_DOWN, "newgame"}, {SDLK_UP, "exit"}, {SDLK_UP, "newgame"}};
    for (const auto& s : steps) {
        keys[s.key] = 1;
        DoUpdate();
        EXPECT_EQ(keys[s.key], 0);
        EXPECT_EQ(mymnu.cstring(), s.selected);
    }
    // In play the menu keys are left to the craft.
    ingame = true;
    keys[SDLK_DOWN] = 1;
    DoUpdate();
    EXPECT_EQ(keys[SDLK_DOWN], 1);
    EXPECT_EQ(mymnu.cstring(), "newgame");
}

TEST_F(Loop, NewgameLoadsTheLevelAndUpdatesItTwiceInThatFrame) {
    // Thrust held: each update moves the first craft on.
    keys[SDLK_RSHIFT] = 1;
    mylvl.dude[0].pos.c.x = 12345;  // gone once the level is loaded again
    keys[SDLK_RETURN] = 1;
    quiet(DoUpdate);
    EXPECT_TRUE(ingame);
    EXPECT_EQ(keys[SDLK_RETURN], 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(mymnu.cstring(), "newgame");

    level once, twice;
    loaded(once, 1);
    loaded(twice, 2);
    EXPECT_FALSE(samecraft(once, twice)) << "the craft should move with thrust";
    expectsamecraft(mylvl, twice);

    // The next frame is an ordinary play frame: one update.
    DoUpdate();
    twice.update(mx, my);
    expectsamecraft(mylvl, twice);
    once.close();
    twice.close();
}

TEST_F(Loop, MenuKeysOnTheNewgameFrameMoveTheSelection) {
    for (SDLKey key : {SDLK_UP, SDLK_DOWN}) {
        SCOPED_TRACE(key == SDLK_UP ? "Up" : "Down");
        ingame = false;
        mymnu.currentmenuitem = mymnu.menuitem.begin();
        keys[SDLK_RETURN] = 1;
        keys[key] = 1;
        quiet(DoUpdate);
        EXPECT_TRUE(ingame);
        EXPECT_EQ(keys[key], 0);
        EXPECT_EQ(mymnu.cstring(), "exit");
        EXPECT_EQ(done, 0) << "the second name is fetched before the selection moves";
    }
}

TEST_F(Loop, ReturnActsOnTheSelectedName) {
    struct {
        const char* name;  // given to the selected item
        bool ingame;
        int done;
    } cases[] = {{"exit", false, 1}, {"options", false, 0}, {"Exit", false, 0}, {"newgame ", false, 0},
                 {"newgame", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ingame = false;
        done = 0;
        mymnu.currentmenuitem = mymnu.menuitem.begin();
        mymnu.currentmenuitem->name = c.name;
        keys[SDLK_RETURN] = 1;
        quiet(frame);
        EXPECT_EQ(keys[SDLK_RETURN], 0);
        EXPECT_EQ(ingame, c.ingame);
        EXPECT_EQ(done, c.done);
    }
}

TEST_F(Loop, ExitChosenWithDownThenReturn) {
    keys[SDLK_DOWN] = 1;
    frame();
    EXPECT_EQ(done, 0);
    keys[SDLK_RETURN] = 1;
    frame();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(ingame);
}

TEST_F(Loop, ReturnHeldInPlayIsTakenByTheMenuAtOnce) {
    keys[SDLK_DOWN] = 1;  // select exit
    DoUpdate();
    keys[SDLK_ESCAPE] = 1;  // play
    DoUpdate();
    ASSERT_TRUE(ingame);
    keys[SDLK_RETURN] = 1;
    for (int n = 0; n < 3; ++n) DoUpdate();
    EXPECT_EQ(keys[SDLK_RETURN], 1) << "play does not consume Return";
    EXPECT_EQ(done, 0);
    keys[SDLK_ESCAPE] = 1;
    DoUpdate();
    EXPECT_FALSE(ingame);
    EXPECT_EQ(keys[SDLK_RETURN], 0);
    EXPECT_EQ(done, 1);
}

TEST_F(Loop, PlayUpdatesTheLevelOncePerFrameAndTheMenuNotAtAll) {
    level ref;
    loaded(ref, 1);  // as InitGame left it
    keys[SDLK_RSHIFT] = 1;
    for (int n = 0; n < 3; ++n) DoUpdate();
    expectsamecraft(mylvl, ref);

    keys[SDLK_ESCAPE] = 1;
    DoUpdate();
    ASSERT_TRUE(ingame);
    ref.update(mx, my);
    expectsamecraft(mylvl, ref);
    for (int n = 0; n < 3; ++n) {
        DoUpdate();
        ref.update(mx, my);
    }
    expectsamecraft(mylvl, ref);

    // Back to the menu: the level stays where it was, and resumes from there.
    keys[SDLK_ESCAPE] = 1;
    DoUpdate();
    DoUpdate();
    expectsamecraft(mylvl, ref);
    keys[SDLK_ESCAPE] = 1;
    DoUpdate();
    ref.update(mx, my);
    expectsamecraft(mylvl, ref);
    ref.close();
}

TEST_F(Loop, F4ReloadsTheLevelAndKeepsTheMode) {
    for (bool play : {false, true}) {
        SCOPED_TRACE(play ? "in play" : "in the menu");
        ingame = play;
        level fresh;
        loaded(fresh, 0);
        mylvl.dude[0].pos.c.x = 12345;
        SDL_Event e = keyevent(SDL_KEYDOWN, SDLK_F4);
        quiet([&] { dispatchevent(e); });
        EXPECT_EQ(keys[SDLK_F4], 1);
        EXPECT_EQ(ingame, play);
        ASSERT_EQ(mylvl.dudenum, 2);
        expectsamecraft(mylvl, fresh);  // loaded and not updated
        EXPECT_EQ(mymnu.cstring(), "newgame");
        fresh.close();
        keys[SDLK_F4] = 0;
    }
}

TEST_F(Loop, EventsAreDispatchedByType) {
    struct {
        const char* name;
        SDL_Event event;
        int key;         // entry expected set (1) after the event, or -1
        int keyvalue;
        bool mmb;        // the level's middle-button flag afterwards, from false
        int done;
    } cases[] = {
        {"key down", keyevent(SDL_KEYDOWN, SDLK_a), SDLK_a, 1, false, 0},
        {"F5 save hook", keyevent(SDL_KEYDOWN, SDLK_F5), SDLK_F5, 1, false, 0},
        {"F7 load hook", keyevent(SDL_KEYDOWN, SDLK_F7), SDLK_F7, 1, false, 0},
        {"key up", keyevent(SDL_KEYUP, SDLK_a), SDLK_a, 0, false, 0},
        {"middle press", buttonevent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), -1, 0, true, 0},
        {"left press", buttonevent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), -1, 0, false, 0},
        {"right press", buttonevent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), -1, 0, false, 0},
        {"wheel up", buttonevent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP), -1, 0, false, 0},
        {"wheel down", buttonevent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELDOWN), -1, 0, false, 0},
        {"quit", {}, -1, 0, false, 1},
        {"motion", {}, -1, 0, false, 0},
        {"active", {}, -1, 0, false, 0},
        {"resize", {}, -1, 0, false, 0},
        {"user", {}, -1, 0, false, 0},
    };
    cases[9].event.type = SDL_QUIT;
    cases[10].event.type = SDL_MOUSEMOTION;
    cases[10].event.motion.x = 5;
    cases[11].event.type = SDL_ACTIVEEVENT;
    cases[12].event.type = SDL_VIDEORESIZE;
    cases[13].event.type = SDL_USEREVENT;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(keys, 0, SDLK_LAST);
        if (std::string(c.name) == "key up") keys[SDLK_a] = 1;
        mylvl.mmb = false;
        done = 0;
        ingame = false;
        dispatchevent(c.event);
        if (c.key >= 0) {
            EXPECT_EQ(keys[c.key], c.keyvalue);
        }
        int set = 0;
        for (int k = 0; k < SDLK_LAST; ++k) set += keys[k];
        EXPECT_EQ(set, c.keyvalue) << "no other entry changes";
        EXPECT_EQ(mylvl.mmb, c.mmb);
        EXPECT_EQ(done, c.done);
        EXPECT_FALSE(ingame);
    }
}

TEST_F(Loop, MiddleButtonReachesTheLevelInTheMenuAndInPlay) {
    for (bool play : {false, true}) {
        SCOPED_TRACE(play ? "in play" : "in the menu");
        ingame = play;
        dispatchevent(buttonevent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE));
        EXPECT_TRUE(mylvl.mmb);
        dispatchevent(buttonevent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
        EXPECT_TRUE(mylvl.mmb);
        dispatchevent(buttonevent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE));
        EXPECT_FALSE(mylvl.mmb);
    }
}

// Moves the pointer and waits until SDL has seen it there.
bool pointerat(int x, int y) {
    SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y));
    for (int n = 0; n < 200; ++n) {
        SDL_PumpEvents();
        int px = -1, py = -1;
        SDL_GetMouseState(&px, &py);
        if (px == x && py == y) return true;
        SDL_Delay(5);
    }
    return false;
}

TEST_F(Loop, ThePointerIsMappedAroundTheWindowCentre) {
    struct {
        int w, h, x, y;
        float mx, my;
    } cases[] = {
        {640, 480, 0, 0, -224.0f, 168.0f},
        {640, 480, 320, 240, 0.0f, 0.0f},
        {641, 481, 0, 0, -224.0f, 168.0f},  // the centre is found by integer division
        {641, 480, 320, 240, 0.0f, 0.0f},
        // (319 * 0.7, -239 * 0.7) worked out in double and only then stored as float.
        {640, 480, 639, 479, static_cast<float>(319 * 0.7), static_cast<float>(-239 * 0.7)},
        {640, 480, 100, 400, static_cast<float>(-220 * 0.7), static_cast<float>(-160 * 0.7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y) + " in " + std::to_string(c.w) + "x" +
                     std::to_string(c.h));
        ASSERT_TRUE(pointerat(c.x, c.y)) << "the pointer could not be moved";
        w = c.w;
        h = c.h;
        DoUpdate();
        EXPECT_EQ(mouse_x, c.x);
        EXPECT_EQ(mouse_y, c.y);
        EXPECT_EQ(mx, c.mx);
        EXPECT_EQ(my, c.my);
    }
}

TEST_F(Loop, TheMenuIsDrawnOverTheLevelOnlyWhileItShows) {
    // The menu's transform is the last one left on the model-view matrix.
    const float menumatrix[16] = {-0.05f, 0, 0, 0, 0, -0.05f, 0, 0, 0, 0, 0.05f, 0, -10, 15, -65, 1};
    for (bool play : {false, true}) {
        SCOPED_TRACE(play ? "in play" : "in the menu");
        ingame = play;
        DrawGLScene();
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        bool menu = true;
        for (int i = 0; i < 16; ++i) menu = menu && std::fabs(m[i] - menumatrix[i]) < 1e-4f;
        EXPECT_EQ(menu, !play);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glerrors(), 0);
    }
}

}  // namespace
