// Play through level::update with scripted keys: floors, walls, steps, jumps,
// the middle-button pull and the push between craft.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "glwindow.h"
#include "level.h"
#include "workdir.h"

namespace {

// Builds settings.xml text in which only the drag value changes per test; the fixed gravity 0.006,
// minzvel -0.25 and jumppower 0.15 are what the height and landing checks below depend on.
std::string settings(const char* drag) {
    return std::string("<root><graphics w=\"640\" h=\"480\" fullscreen=\"0\" />"
                       "<playerglobal drag=\"") +
           drag +
           "\" radius=\"0.5\" accel=\"0.016\" steerspeed=\"0.08\" grip=\"1\""
           " gravity=\"0.006\" minzvel=\"-0.25\" jumppower=\"0.15\" /></root>";
}

// Two start points, the first craft's and then the second's; %g prints 0.25f as 0.25 and whole
// numbers without a decimal point, so the level reads back the same floats the tests compare
// against.
std::string starts(float x0, float y0, float z0, float x1, float y1, float z1) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "<starts><s x=\"%g\" y=\"%g\" z=\"%g\"/><s x=\"%g\" y=\"%g\" z=\"%g\"/></starts>",
                  x0, y0, z0, x1, y1, z1);
    return buf;
}

const char* planhead =
    "<root><textures skytex=\"sky.tga\"/>"
    "<verts><v x=\"-5\" y=\"0\"/><v x=\"-5\" y=\"10\"/><v x=\"5\" y=\"10\"/><v x=\"5\" y=\"0\"/>"
    "<v x=\"-5\" y=\"20\"/><v x=\"5\" y=\"20\"/></verts>"
    "<lines><l v1=\"0\" v2=\"1\"/><l v1=\"1\" v2=\"2\"/><l v1=\"2\" v2=\"3\"/><l v1=\"3\" v2=\"0\"/>"
    "<l v1=\"1\" v2=\"4\"/><l v1=\"4\" v2=\"5\"/><l v1=\"5\" v2=\"2\"/></lines>";

const char* roomA =
    "<p floor=\"0\" roof=\"10\" ftex=\"-1\" rtex=\"-1\"><s l=\"0\" tex=\"-1\"/><s l=\"1\" tex=\"-1\"/>"
    "<s l=\"2\" tex=\"-1\"/><s l=\"3\" tex=\"-1\"/></p>";

// Room A (-5,0)-(5,10) at floor 0, alone: its wall at y = 10 is solid.
std::string oneroom(const std::string& st) { return std::string(planhead) + "<polys>" + roomA + "</polys>" + st + "</root>"; }

// Room A and, beyond the line y = 10, room B (-5,10)-(5,20) with floor stepfloor.
std::string tworooms(float stepfloor, const std::string& st) {
    char b[300];
    std::snprintf(b, sizeof b,
                  "<p floor=\"%g\" roof=\"10\" ftex=\"-1\" rtex=\"-1\"><s l=\"4\" tex=\"-1\"/><s l=\"5\" tex=\"-1\"/>"
                  "<s l=\"6\" tex=\"-1\"/><s l=\"1\" tex=\"-1\"/></p>",
                  stepfloor);
    return std::string(planhead) + "<polys>" + roomA + b + "</polys>" + st + "</root>";
}

// No polygons at all: only the craft meet each other.
std::string noplan(const std::string& st) {
    // With no vertices, lines or polygons, nothing but the two craft can collide.
    return "<root><textures skytex=\"sky.tga\"/><verts/><lines/><polys/>" + st + "</root>";
}

// keys is declared before lvl, so it outlives the level; the level reads the array it was given in
// tryinit, so keys set after load take effect on the next update.
class levelplay : public ::testing::Test {
protected:
    workdir dir;
    Uint8 keys[SDLK_LAST] = {};
    level lvl;

    void SetUp() override { openglwindow(); }
    void TearDown() override { lvl.close(); }

    // Both files are written into the work directory before tryinit reads them, and tryinit must
    // return an empty string. An ASSERT inside this helper leaves only load, not the calling test.
    void load(const std::string& xml, const char* drag = "0.97") {
        dir.write("settings.xml", settings(drag));
        dir.write("skivolvl.xml", xml);
        ASSERT_EQ(lvl.tryinit(keys), "");
    }
    player& first() { return lvl.dude[0]; }
    // Velocity is the current position minus the previous one, so vy > 0 means heading toward y =
    // 10.
    float vy(const player& p) const { return p.pos.c.y - p.pos.o.y; }
};

// The first craft starts at height 1 and falls; after 150 frames both craft rest at 0.25, and
// jumpingvel still reads minzvel -0.25 while they rest.
TEST_F(levelplay, craftsettlesatfloorplusaquarter) {
    load(oneroom(starts(0, 2, 1, 4, 1, 0.25f)));
    for (int f = 0; f < 150; ++f) lvl.update(0, 0);
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(lvl.dude[j].pos.c.z, 0.25f);
        EXPECT_EQ(lvl.dude[j].jumpingvel, lvl.dude[j].minzvel);
        EXPECT_EQ(lvl.dude[j].jumpingvel, -0.25f);
        EXPECT_TRUE(lvl.dude[j].onground);
    }
    // And it stays there, frame after frame.
    for (int f = 0; f < 10; ++f) {
        lvl.update(0, 0);
        EXPECT_EQ(first().pos.c.z, 0.25f);
    }
}

TEST_F(levelplay, lonewallbouncesthecraftback) {
    load(oneroom(starts(0, 2, 0.25f, 4, 1, 0.25f)));
    // Right Shift drives the first craft toward +y. The loop stops at the first frame with a
    // negative y velocity, and no frame may reach y = 10.
    keys[SDLK_RSHIFT] = 1;
    bool bounced = false;
    for (int f = 0; f < 300 && !bounced; ++f) {
        lvl.update(0, 0);
        ASSERT_LT(first().pos.c.y, 10.0f) << "frame " << f;
        bounced = vy(first()) < 0;
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(first().pos.c.y, 8.0f);  // it got to the wall
    // Without thrust the craft coasts under drag 0.97 and must stay strictly between the walls at
    // y = 0 and y = 10.
    keys[SDLK_RSHIFT] = 0;
    for (int f = 0; f < 100; ++f) {
        lvl.update(0, 0);
        ASSERT_LT(first().pos.c.y, 10.0f) << "coasting frame " << f;
        ASSERT_GT(first().pos.c.y, 0.0f) << "coasting frame " << f;
    }
}

TEST_F(levelplay, lowstepdrivenontohighstepstopsthecraft) {
    struct {
        float step;
        bool passes;
    } cases[] = {{0.25f, true}, {0.2f, true}, {0.5f, false}, {1.0f, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.step);
        // The fixture is reused across cases, so keys are cleared here and lvl is closed at the
        // end of each case before the next load.
        std::memset(keys, 0, sizeof keys);
        // The second craft starts in room B, resting at step + 0.25 and out of the first craft's
        // way.
        load(tworooms(c.step, starts(0, 2, 0.25f, 4, 19, c.step + 0.25f)));
        keys[SDLK_RSHIFT] = 1;
        // maxy keeps the furthest y reached, so a blocked craft that touched y = 10 and then
        // bounced back still fails the check.
        float maxy = 0;
        for (int f = 0; f < 250; ++f) {
            lvl.update(0, 0);
            if (first().pos.c.y > maxy) maxy = first().pos.c.y;
        }
        if (c.passes) {
            EXPECT_GT(first().pos.c.y, 10.0f);
            EXPECT_EQ(first().pos.c.z, c.step + 0.25f);
        } else {
            EXPECT_LT(maxy, 10.0f);
            EXPECT_EQ(first().pos.c.z, 0.25f);
        }
        lvl.close();
    }
}

TEST_F(levelplay, ajumpgetsthecraftupahighstep) {
    // A 0.5 step blocks a driven craft, so the 150 frames of thrust first confirm the craft is
    // held below y = 10 on floor 0.
    load(tworooms(0.5f, starts(0, 2, 0.25f, 4, 19, 0.75f)));
    keys[SDLK_RSHIFT] = 1;
    for (int f = 0; f < 150; ++f) lvl.update(0, 0);
    ASSERT_LT(first().pos.c.y, 10.0f);
    ASSERT_EQ(first().pos.c.z, 0.25f);
    keys[SDLK_UP] = 1;
    bool up = false;
    for (int f = 0; f < 300 && !up; ++f) {
        lvl.update(0, 0);
        // Success needs the craft both past the step's edge and resting on the higher floor, at
        // 0.5 + 0.25.
        up = first().pos.c.y > 10.5f && first().pos.c.z == 0.75f;
    }
    EXPECT_TRUE(up);
    EXPECT_EQ(keys[SDLK_UP], 0);  // the jump took its key press
}

TEST_F(levelplay, middlebuttonpullsthefirstcraftalongx) {
    // drag 1 keeps the velocity whole, so each sub-step can be followed exactly.
    load(noplan(starts(0, 0, 0, 50, 50, 0)), "1");
    lvl.mmd(true, 3, 4);
    EXPECT_TRUE(lvl.mmb);
    lvl.update(100, 0);
    EXPECT_EQ(lvl.mx, 100.0f);
    // Sub-step 1: x 0 -> 0.5 with o.x left at 0. Sub-step 2 moves on by half the
    // velocity 0.5 (o.x = 0.5 - 0.25) and pulls again.
    const float mmbmulti = 0.01f / 2.0f;
    // The factor 0.01 is split over the two sub-steps, and ammbmulti is the share of the old x
    // that each pull keeps.
    const float ammbmulti = 1 - mmbmulti;
    EXPECT_EQ(0 * ammbmulti + 100.0f * mmbmulti, 0.5f);
    EXPECT_EQ(first().pos.o.x, 0.25f);
    // 0.75 * 0.995 + 0.5 is about 1.246: the position is carried on by the velocity and then
    // pulled toward mx = 100 once more.
    EXPECT_EQ(first().pos.c.x, 0.75f * ammbmulti + 100.0f * mmbmulti);
    EXPECT_EQ(lvl.dude[1].pos.c.x, 50.0f);  // the second craft is never pulled

    // Reloading puts the craft back at x = 0 before the released-button case.
    lvl.close();
    load(noplan(starts(0, 0, 0, 50, 50, 0)), "1");
    lvl.mmd(false, 0, 0);
    EXPECT_FALSE(lvl.mmb);
    lvl.update(100, 0);
    EXPECT_EQ(first().pos.c.x, 0.0f);
    EXPECT_EQ(first().pos.o.x, 0.0f);
}

TEST_F(levelplay, mousepointmeasuresfromthelastcameratarget) {
    load(noplan(starts(0, 0, 0, 50, 50, 0)), "1");
    lvl.camavg.x = 7;
    // mx is camavg.x plus the x passed to update: 7 + 2.5 = 9.5.
    lvl.update(2.5f, 9);
    EXPECT_EQ(lvl.mx, 9.5f);
}

TEST_F(levelplay, craftthattouchpusheachotherapart) {
    // The craft start one unit apart with radius 0.5, so they touch from the first sub-step.
    load(noplan(starts(0, 0, 0, 1, 0, 0)), "1");
    lvl.update(0, 0);
    // Four pushes of 0.02 per sub-step; sub-step 2 first carries sub-step 1's push on.
    EXPECT_NEAR(lvl.dude[0].pos.c.x, -0.20f, 1e-5);
    EXPECT_NEAR(lvl.dude[0].pos.o.x, -0.04f, 1e-5);
    // The second craft's results mirror the first craft's about x = 0.5.
    EXPECT_NEAR(lvl.dude[1].pos.c.x, 1.20f, 1e-5);
    EXPECT_NEAR(lvl.dude[1].pos.o.x, 1.04f, 1e-5);
    EXPECT_EQ(lvl.dude[0].pos.c.z, lvl.dude[1].pos.c.z);
}

TEST_F(levelplay, nobodyeverwins) {
    load(oneroom(starts(0, 2, 0.25f, 4, 1, 0.25f)));
    for (int w : {0, 1, 5}) {
        // Whatever winner holds before the update, it reads -2 afterwards.
        lvl.winner = w;
        lvl.update(0, 0);
        EXPECT_EQ(lvl.winner, -2);
    }
}

TEST_F(levelplay, hookschangenothing) {
    load(tworooms(0.25f, starts(0, 2, 0.25f, 4, 19, 0.5f)));
    lvl.update(0, 0);
    auto bytes = [](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        return std::vector<unsigned char>(b, b + n);
    };
    auto state = [&] {
        // The bytes of the level object cover only its pointers, so the arrays they point at and
        // each side's range vector are appended to the snapshot as well.
        std::vector<unsigned char> s = bytes(&lvl, sizeof lvl);
        auto add = [&](const void* p, size_t n) {
            std::vector<unsigned char> more = bytes(p, n);
            s.insert(s.end(), more.begin(), more.end());
        };
        add(lvl.lvlvert, sizeof(vector2d) * lvl.vertnum);
        add(lvl.lvlline, sizeof(line2d) * lvl.linenum);
        add(lvl.dude, sizeof(player) * lvl.dudenum);
        for (int p = 0; p < lvl.polynum; ++p)
            for (int k = 0; k < lvl.lvlpoly[p].lnum; ++k) {
                const lc& side = lvl.lvlpoly[p].l[k];
                add(side.range.data(), sizeof(wallrangeT) * side.range.size());
            }
        return s;
    };
    const std::vector<unsigned char> before = state();
    // Every hook below, including the file save and load, must leave the snapshot unchanged byte
    // for byte.
    lvl.save("testsave.lvl");
    lvl.load("testsave.lvl");
    lvl.addvert(1, 2);
    lvl.addline(1, 2);
    lvl.delvert(1, 2);
    lvl.delline(0);
    EXPECT_EQ(state(), before);
}

}  // namespace
