// Long play with random keys for both craft: every position stays finite.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <GL/gl.h>
#include <SDL.h>

#include "level.h"
#include "mainmod.h"
#include "workdir.h"

namespace {

// Checks the c and o points, the jump velocity, the heading and the direction vector. Any NaN or
// infinity in one of them fails the craft.
bool finite(const player& p) {
    const physpoint& q = p.pos;
    return std::isfinite(q.c.x) && std::isfinite(q.c.y) && std::isfinite(q.c.z) &&
           std::isfinite(q.o.x) && std::isfinite(q.o.y) && std::isfinite(q.o.z) &&
           std::isfinite(p.jumpingvel) && std::isfinite(p.dirangle) &&
           std::isfinite(p.dirvec.x) && std::isfinite(p.dirvec.y);
}

}  // namespace

TEST(Soak, TwentyThousandFramesOfRandomPlayStayFinite) {
    openglwindow(160, 120);
    InitGL(160, 120);
    workdir dir;
    for (const char* name : {"settings.xml", "skivolvl.xml", "img"}) dir.copydata(name);
    static Uint8 keystate[SDLK_LAST];
    level lvl;
    capturestdout([&] { lvl.init(keystate); });

    const int controls[] = {SDLK_RSHIFT, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_UP,
                            SDLK_w, SDLK_s, SDLK_a, SDLK_d};
    // A fixed seed, so a failing run repeats at the same frame.
    std::mt19937 rng(20261215);
    std::uniform_int_distribution<int> pick(0, 8), coin(0, 9);
    std::uniform_real_distribution<float> mouse(-224, 224);
    for (int frame = 0; frame < 20000; ++frame) {
        // In 3 frames out of 10, one of the nine controls flips between held and released. In 1
        // frame out of 10, mmd is called with a first argument true about half the time.
        if (coin(rng) < 3) {
            int k = controls[pick(rng)];
            keystate[k] = !keystate[k];
        }
        if (coin(rng) == 0) lvl.mmd(coin(rng) < 5, 0, 0);
        lvl.update(mouse(rng), 0);
        glLoadIdentity();
        glScalef(0.05f, 0.05f, 0.05f);
        lvl.draw();
        for (int i = 0; i < lvl.dudenum; ++i)
            ASSERT_TRUE(finite(lvl.dude[i])) << "craft " << i << " at frame " << frame;
        // winner must keep the value -2 on every frame of the run.
        ASSERT_EQ(lvl.winner, -2);
    }
    lvl.close();
}
