/*
 * Drives each frame. DoUpdate paces to about 30 ms, reads the mouse, and either handles the menu
 * or advances the level. DrawGLScene then draws the frame, and dispatchevent keeps the shared keys
 * array current from SDL events.
 */
#include <string>

#include <GL/gl.h>
#include <SDL.h>

#include "mainmod.h"

namespace {

Uint32 sdlticks() { return SDL_GetTicks(); }

}  // namespace

Uint32 (*ticksource)() = sdlticks;

// Milliseconds until the next 30 ms mark: a first call at 1000 schedules 1030 and returns 0, a
// call at 1010 returns 20, and a call at 1030 or later schedules 30 ms on and returns 0.
Uint32 TimeLeft() {
    static Uint32 next_time = 0;
    Uint32 now = ticksource();
    if (next_time > now) return next_time - now;
    next_time = now + 30;
    return 0;
}

void DoUpdate() {
#ifndef ZORVANE_TEXT
    SDL_Delay(TimeLeft());
    SDL_GetMouseState(&mouse_x, &mouse_y);
    // Offsets from the window centre scaled by 0.7, with y growing upward.
    mx = static_cast<float>((mouse_x - w / 2) * 0.7);
    my = static_cast<float>((h / 2 - mouse_y) * 0.7);
#endif

    if (keys[SDLK_ESCAPE]) {
        ingame = !ingame;
        // Keys are cleared after use so a held key acts once; up and down are also cleared so the
        // toggle does not move the menu too.
        keys[SDLK_ESCAPE] = 0;
        keys[SDLK_UP] = 0;
        keys[SDLK_DOWN] = 0;
    }

    if (!ingame) {
        if (keys[SDLK_RETURN]) {
            keys[SDLK_RETURN] = 0;
            if (mymnu.cstring() == "newgame") {
                // The old level is freed before init allocates again, and one update runs before
                // the first draw.
                mylvl.close();
                mylvl.init(keys);
                mylvl.update(mx, my);
                ingame = true;
            }
            if (mymnu.cstring() == "exit") done = 1;
        }
        if (keys[SDLK_UP]) {
            mymnu.prevmenuitem();
            keys[SDLK_UP] = 0;
        }
        if (keys[SDLK_DOWN]) {
            mymnu.nextmenuitem();
            keys[SDLK_DOWN] = 0;
        }
    }

    if (ingame) mylvl.update(mx, my);
}

void DrawGLScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    float drawscale = 0.05f;
    glScalef(drawscale, drawscale, drawscale);
    mylvl.draw();
    if (!ingame) mymnu.draw();
    SDL_GL_SwapBuffers();
}

void dispatchevent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN: {
        SDLKey sym = event.key.keysym.sym;
        // keys is indexed by SDL key code and cleared again on key up.
        keys[sym] = 1;
        if (sym == SDLK_F5) mylvl.save("testsave.lvl");
        if (sym == SDLK_F7) mylvl.load("testsave.lvl");
        if (sym == SDLK_F4) {
            mylvl.close();
            mylvl.init(keys);
        }
        break;
    }
    case SDL_KEYUP:
        keys[event.key.keysym.sym] = 0;
        break;
    case SDL_MOUSEBUTTONDOWN:
        handleMousePress(event.button.button, true);
        break;
    case SDL_MOUSEBUTTONUP:
        handleMousePress(event.button.button, false);
        break;
    case SDL_QUIT:
        done = 1;
        break;
    default:
        break;
    }
}

void handleMousePress(Uint8 button, bool press) {
    if (button == SDL_BUTTON_MIDDLE) mylvl.mmd(press, mx, my);
}
