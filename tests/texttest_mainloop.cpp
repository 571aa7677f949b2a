// The text build's frame neither waits for the frame clock nor reads the mouse:
// the level gets 0 and 0 everywhere.
#include <gtest/gtest.h>

#include <cstring>

#include <SDL.h>

#include "mainmod.h"
#include "workdir.h"

namespace {

int clockreads = 0;
Uint32 countingclock() { return ++clockreads; }

}  // namespace

TEST(TextBuildLoop, NoWaitNoMouseAndTheLevelGetsZero) {
    openglwindow();
    workdir dir;
    for (const char* name : {"settings.xml", "skivolvl.xml", "menu.xml", "img", "font.tga"}) dir.copydata(name);
    InitGL(640, 480);
    ticksource = countingclock;
    keys = SDL_GetKeyState(NULL);
    std::memset(keys, 0, SDLK_LAST);
    capturestdout([] { InitGame(); });

    SDL_WarpMouse(10, 20);
    SDL_PumpEvents();
    keys[SDLK_RETURN] = 1;  // "newgame" is the first item
    capturestdout([] { DoUpdate(); });
    ASSERT_TRUE(ingame);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_MIDDLE;
    dispatchevent(press);
    for (int n = 0; n < 5; ++n) DoUpdate();

    EXPECT_EQ(clockreads, 0);
    EXPECT_EQ(mx, 0.0f);
    EXPECT_EQ(my, 0.0f);
    EXPECT_EQ(mouse_x, 320);
    EXPECT_EQ(mouse_y, 240);
    EXPECT_TRUE(mylvl.mmb);
    // The pull goes toward the camera target, the first craft's x at the last draw.
    EXPECT_EQ(mylvl.mx, mylvl.camavg.x);
    mylvl.close();
}
