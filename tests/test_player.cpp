// The craft: reading its settings, placing it, its controls, its bounds and
// inside tests, and the push between two craft.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <SDL.h>

#include "glex.h"
#include "player.h"
#include "poly2d.h"
#include "workdir.h"

namespace {

// An attribute name, the text written for it, and the float it should parse to.
struct setting {
    const char* name;
    const char* text;
    float value;
};

// Distinct values, so that a setting read into the wrong field shows.
const setting SETTINGS[8] = {
    {"drag", "0.9", 0.9f},          {"radius", "0.5", 0.5f},    {"accel", "0.016", 0.016f},
    {"steerspeed", "0.08", 0.08f},  {"grip", "0.7", 0.7f},      {"gravity", "0.006", 0.006f},
    {"minzvel", "-0.25", -0.25f},   {"jumppower", "0.15", 0.15f},
};

// settings.xml with a graphics element and playerglobal, leaving out one attribute if asked.
std::string settingsfile(const std::string& without = "") {
    // The default empty name matches no setting, so all eight attributes are written.
    std::string text = "<?xml version=\"1.0\" ?>\n<root>\n  <graphics w=\"640\" h=\"480\" fullscreen=\"0\" />\n"
                       "  <playerglobal";
    for (const setting& s : SETTINGS)
        if (without != s.name) text += std::string(" ") + s.name + "=\"" + s.text + "\"";
    return text + " />\n</root>\n";
}

float readsetting(const player& p, int i) {
    // Maps an index in SETTINGS order to the field it is read into; "radius" lands in pos.rad.
    // This order must match SETTINGS.
    const float* fields[8] = {&p.drag, &p.pos.rad, &p.accel, &p.steerspeed,
                              &p.grip, &p.gravity, &p.minzvel, &p.jumppower};
    return *fields[i];
}

// A craft with every field set to something of its own.
player oddcraft() {
    // Every field differs from the constructor's value and from the file's, so expectsame catches
    // any field a failed init writes.
    player p;
    p.petrol = 1.5f;
    p.maxpetrol = 2.5f;
    p.pos.c.setpos(7, 8);
    p.pos.c.z = 9;
    p.pos.o.setpos(6, 5);
    p.pos.o.z = 4;
    p.pos.rad = 3;
    p.dirangle = 0.75f;
    p.dirvec.setpos(0.6f, 0.8f);
    p.drag = 0.11f;
    p.steerspeed = 0.12f;
    p.grip = 0.13f;
    p.jumpingvel = -0.14f;
    p.gravity = 0.15f;
    p.jumppower = 0.16f;
    p.minzvel = -0.17f;
    p.onground = true;
    // Keys 1 to 7 go through the setters, in the order up, down, left, right, then jump, shoot,
    // change.
    p.setdirkeys(1, 2, 3, 4);
    p.setotherkeys(5, 6, 7);
    p.speed = 0.18f;
    p.accel = 0.19f;
    p.setrgb(0.2f, 0.3f, 0.4f);
    p.plytexid = 42;
    p.nopaintimer = 11;
    return p;
}

// Covers every field oddcraft sets, the seven keys included.
void expectsame(const player& a, const player& b) {
    EXPECT_EQ(a.petrol, b.petrol);
    EXPECT_EQ(a.maxpetrol, b.maxpetrol);
    EXPECT_EQ(a.pos.c.x, b.pos.c.x);
    EXPECT_EQ(a.pos.c.y, b.pos.c.y);
    EXPECT_EQ(a.pos.c.z, b.pos.c.z);
    EXPECT_EQ(a.pos.o.x, b.pos.o.x);
    EXPECT_EQ(a.pos.o.y, b.pos.o.y);
    EXPECT_EQ(a.pos.o.z, b.pos.o.z);
    EXPECT_EQ(a.pos.rad, b.pos.rad);
    EXPECT_EQ(a.dirangle, b.dirangle);
    EXPECT_EQ(a.dirvec.x, b.dirvec.x);
    EXPECT_EQ(a.dirvec.y, b.dirvec.y);
    EXPECT_EQ(a.drag, b.drag);
    EXPECT_EQ(a.steerspeed, b.steerspeed);
    EXPECT_EQ(a.grip, b.grip);
    EXPECT_EQ(a.jumpingvel, b.jumpingvel);
    EXPECT_EQ(a.gravity, b.gravity);
    EXPECT_EQ(a.jumppower, b.jumppower);
    EXPECT_EQ(a.minzvel, b.minzvel);
    EXPECT_EQ(a.onground, b.onground);
    EXPECT_EQ(a.up, b.up);
    EXPECT_EQ(a.dn, b.dn);
    EXPECT_EQ(a.lt, b.lt);
    EXPECT_EQ(a.rt, b.rt);
    EXPECT_EQ(a.shoot, b.shoot);
    EXPECT_EQ(a.change, b.change);
    EXPECT_EQ(a.jump, b.jump);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.accel, b.accel);
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.g, b.g);
    EXPECT_EQ(a.b, b.b);
    EXPECT_EQ(a.plytexid, b.plytexid);
    EXPECT_EQ(a.nopaintimer, b.nopaintimer);
}

TEST(PlayerConstruct, StartsWithTheFixedValues) {
    player p;
    // Only these three fields start non-zero; the rest start at 0 or false.
    EXPECT_EQ(p.gravity, 0.003f);
    EXPECT_EQ(p.jumppower, 0.08f);
    EXPECT_EQ(p.minzvel, -0.02f);
    const float zeros[] = {p.petrol,     p.maxpetrol,  p.pos.c.x, p.pos.c.y, p.pos.c.z, p.pos.o.x, p.pos.o.y,
                           p.pos.o.z,    p.pos.rad,    p.dirangle, p.dirvec.x, p.dirvec.y, p.drag,  p.steerspeed,
                           p.grip,       p.jumpingvel, p.speed,    p.accel,    p.r,        p.g,     p.b};
    for (float z : zeros) EXPECT_EQ(z, 0.0f);
    const int izeros[] = {p.up, p.dn, p.lt, p.rt, p.shoot, p.change, p.jump, p.plytexid, p.nopaintimer};
    for (int z : izeros) EXPECT_EQ(z, 0);
    EXPECT_FALSE(p.onground);
}

TEST(PlayerConstruct, SettersStoreTheirValues) {
    player p;
    p.setrgb(0.25f, 0.5f, 0.75f);
    // setdirkeys takes up, down, left, right, and setotherkeys takes jump, shoot, change, as the
    // checks below show.
    p.setdirkeys(SDLK_w, SDLK_s, SDLK_a, SDLK_d);
    p.setotherkeys(SDLK_UP, SDLK_SPACE, SDLK_TAB);
    EXPECT_EQ(p.r, 0.25f);
    EXPECT_EQ(p.g, 0.5f);
    EXPECT_EQ(p.b, 0.75f);
    EXPECT_EQ(p.up, SDLK_w);
    EXPECT_EQ(p.dn, SDLK_s);
    EXPECT_EQ(p.lt, SDLK_a);
    EXPECT_EQ(p.rt, SDLK_d);
    EXPECT_EQ(p.jump, SDLK_UP);
    EXPECT_EQ(p.shoot, SDLK_SPACE);
    EXPECT_EQ(p.change, SDLK_TAB);
}

class PlayerInit : public ::testing::Test {
protected:
    workdir dir;
};

TEST_F(PlayerInit, PlacesTheCraftAtRestWithTheFileSettings) {
    openglwindow();
    dir.copydata("img/player.png");
    dir.write("settings.xml", settingsfile());
    struct start {
        float x, y, z;
    };
    // The second y is one where a float sum would give a different start.
    const start starts[] = {{3, 4, 5}, {-2, -0.0009765625f, 0.25f}};
    for (const start& s : starts) {
        SCOPED_TRACE(s.y);
        player p = oddcraft();
        // These are set beforehand to what init should leave, so the test only checks that they
        // stay. dirangle and nopaintimer come from oddcraft and must be reset by init.
        p.dirvec.setpos(0, 0);
        p.jumpingvel = 0;
        p.onground = false;
        std::string out = capturestdout([&] { p.init(s.x, s.y, s.z); });
        EXPECT_EQ(p.pos.c.x, s.x);
        // init leaves o at the start and c 0.001 ahead along y, so the craft starts with a small
        // velocity.
        EXPECT_EQ(p.pos.c.y, static_cast<float>(static_cast<double>(s.y) + 0.001));
        EXPECT_EQ(p.pos.c.z, s.z);
        EXPECT_EQ(p.pos.o.x, s.x);
        EXPECT_EQ(p.pos.o.y, s.y);
        EXPECT_EQ(p.pos.o.z, s.z);
        EXPECT_NEAR(p.pos.c.y - p.pos.o.y, 0.001f, 1e-6f);
        EXPECT_EQ(p.dirangle, 0.0f);
        EXPECT_EQ(p.jumpingvel, 0.0f);
        EXPECT_FALSE(p.onground);
        EXPECT_EQ(p.dirvec.x, 0.0f);
        EXPECT_EQ(p.dirvec.y, 0.0f);
        EXPECT_EQ(p.nopaintimer, 0);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(readsetting(p, i), SETTINGS[i].value) << SETTINGS[i].name;
        // Keys and colour are the setters' business.
        EXPECT_EQ(p.up, 1);
        EXPECT_EQ(p.jump, 5);
        EXPECT_EQ(p.r, 0.2f);
        EXPECT_TRUE(glIsTexture(p.plytexid));
        int cached = -1;
        capturestdout([&] { cached = LoadGLTexture("img/player.png"); });
        // The texture is the cache's entry for img/player.png, not a fresh load.
        EXPECT_EQ(p.plytexid, cached);
        EXPECT_EQ(out.find("couldnt"), std::string::npos) << out;
    }
}

TEST_F(PlayerInit, ReadsTheFileAgainEachTime) {
    openglwindow();
    dir.copydata("img/player.png");
    dir.write("settings.xml", settingsfile());
    player p;
    capturestdout([&] { p.init(0, 0, 0); });
    dir.write("settings.xml",
              "<root><playerglobal drag=\"1\" radius=\"2\" accel=\"3\" steerspeed=\"4\" grip=\"5\" "
              "gravity=\"6\" minzvel=\"-7\" jumppower=\"x\" /></root>");
    capturestdout([&] { p.init(0, 0, 0); });
    const float want[8] = {1, 2, 3, 4, 5, 6, -7, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(readsetting(p, i), want[i]) << SETTINGS[i].name;
}

TEST_F(PlayerInit, UnusableFileLeavesTheCraftAlone) {
    struct failcase {
        const char* name;
        bool present;
        std::string text;
        std::string line;
        std::string printed;
    };
    std::vector<failcase> cases = {
        {"no file", false, "",
         "settings.xml: there is no such file in " + dir.path + ", the working directory, where the game reads its files",
         "couldnt find file settings.xml\n"},
        {"malformed", true, "<root><playerglobal drag=\"1\"", "settings.xml: cannot be read, or its top element is not root",
         "couldnt find file settings.xml\n"},
        {"empty", true, "", "settings.xml: cannot be read, or its top element is not root",
         "couldnt find file settings.xml\n"},
        {"no root", true, "<settings><playerglobal drag=\"1\" /></settings>",
         "settings.xml: cannot be read, or its top element is not root",
         "couldnt find root(must be called root) element in settings.xml\n"},
        {"no playerglobal", true, "<root><graphics w=\"1\" h=\"1\" fullscreen=\"0\" /></root>",
         "settings.xml: root has no playerglobal element", "error! xml element playerglobal didnt load!\n"},
        {"playerglobal too deep", true, "<root><graphics><playerglobal drag=\"1\" /></graphics></root>",
         "settings.xml: root has no playerglobal element", "error! xml element playerglobal didnt load!\n"},
    };
    // One extra case per setting leaves out that attribute. The XML class prints nothing for a
    // missing attribute, so only the returned line reports it.
    for (const setting& s : SETTINGS)
        cases.push_back({s.name, true, settingsfile(s.name),
                         std::string("settings.xml: playerglobal has no attribute ") + s.name, ""});

    for (const failcase& c : cases) {
        SCOPED_TRACE(c.name);
        dir.remove("settings.xml");
        if (c.present) dir.write("settings.xml", c.text);
        player p = oddcraft();
        const player before = oddcraft();
        std::string line;
        std::string out = capturestdout([&] { line = p.tryinit(1, 2, 3); });
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(out, c.printed);
        // A failed tryinit must leave every field as it was, so nothing is assigned until all
        // eight attributes have been read.
        expectsame(p, before);
    }
}

TEST(PlayerInitDeath, UnusableFileEndsTheProgram) {
    // A forked child would shut down the window that other tests share.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    workdir dir;
    player p;
    EXPECT_EXIT(p.init(0, 0, 0), ::testing::ExitedWithCode(2),
                "error: settings.xml: there is no such file in /tmp/zorvane-test-");
}

// A craft at rest with the file's settings, placed by hand so that no image is needed.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // The same values as settingsfile writes, except grip, which these tests do not use.
        p.drag = 0.9f;
        p.pos.rad = 0.5f;
        p.accel = 0.016f;
        p.steerspeed = 0.08f;
        p.gravity = 0.006f;
        p.minzvel = -0.25f;
        p.jumppower = 0.15f;
        // Right Shift thrusts, Down brakes, Left and Right steer, and Up (given to setotherkeys)
        // jumps.
        p.setdirkeys(SDLK_RSHIFT, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT);
        p.setotherkeys(SDLK_UP, SDLK_SPACE, SDLK_TAB);
        // Placed as init would place it: at rest apart from 0.001 along y.
        place(2, 3, 1, 0, 0.001f);
    }

    void place(float x, float y, float z, float vx, float vy) {
        // o is the previous spot and c the current one, so (vx, vy) is the velocity. Both share
        // height z.
        p.pos.o.setpos(x, y);
        p.pos.c.setpos(x + vx, y + vy);
        p.pos.c.z = p.pos.o.z = z;
    }

    // SDL's key-state layout, indexed by key symbol. applyforces can clear the jump entry, so
    // tests read it back.
    Uint8 keys[SDLK_LAST] = {};
    player p;
};

TEST_F(Controls, VerticalMotionAndJump) {
    struct vcase {
        const char* name;
        float gravity;
        float jumpingvel;
        bool onground;
        bool jumpheld;
        float wantvel;
        bool wantkey;
    };
    const vcase cases[] = {
        {"no key from rest", 0.006f, 0, false, false, 0.0f - 0.006f / 2, false},
        {"on ground without the jump key", 0.006f, 0, true, false, 0.0f - 0.006f / 2, false},
        {"jump on the ground", 0.006f, -0.25f, true, true, 0.15f, false},
        {"jump key in the air", 0.006f, 0.1f, false, true, 0.1f - 0.006f / 2, true},
        {"at the fall limit", 0, -0.25f, false, false, -0.25f, false},
        {"below the fall limit", 0, -0.26f, false, false, -0.25f, false},
        {"gravity passes the fall limit", 0.006f, -0.249f, false, false, -0.25f, false},
        {"gravity stops short of it", 0.006f, -0.2f, false, false, -0.2f - 0.006f / 2, false},
    };
    for (const vcase& c : cases) {
        SCOPED_TRACE(c.name);
        place(2, 3, 1, 0, 0.001f);
        p.gravity = c.gravity;
        p.jumpingvel = c.jumpingvel;
        p.onground = c.onground;
        keys[SDLK_UP] = c.jumpheld ? 1 : 0;
        p.applyforces(keys, 2);
        EXPECT_EQ(p.jumpingvel, c.wantvel);
        EXPECT_EQ(p.pos.o.z, 1.0f);
        // o.z keeps the old height, and c.z moves by half of the new jumpingvel.
        EXPECT_EQ(p.pos.c.z, 1.0f + c.wantvel / 2);
        EXPECT_EQ(keys[SDLK_UP] != 0, c.wantkey);
        EXPECT_EQ(p.onground, c.onground);
        EXPECT_EQ(p.pos.c.x, 2.0f);
        EXPECT_EQ(p.pos.c.y, 3.0f + 0.001f);
        EXPECT_EQ(p.dirvec.x, 0.0f);
        // dirvec is (sin, cos) of dirangle, so heading 0 gives (0, 1).
        EXPECT_EQ(p.dirvec.y, 1.0f);
    }
}

TEST_F(Controls, PreviousHeightIsTakenBeforeTheMove) {
    p.pos.o.z = -5;
    p.pos.c.z = 2;
    p.applyforces(keys, 2);
    // o.z takes c.z's value before c.z moves, even when they started far apart.
    EXPECT_EQ(p.pos.o.z, 2.0f);
}

TEST_F(Controls, ThrustBrakeAndSteering) {
    const float halfpi = 1.5707964f;
    struct hcase {
        const char* name;
        float heading;
        float vx, vy;
        bool up, dn, lt, rt;
        float wantdx, wantdy;  // dirvec
        float wantangle;
    };
    const hcase cases[] = {
        {"no key", 0, 0, 0.001f, false, false, false, false, 0, 1, 0},
        {"thrust at heading 0", 0, 0, 0.001f, true, false, false, false, 0, 1, 0},
        {"thrust at a quarter turn", halfpi, 0, 0.001f, true, false, false, false, sinf(halfpi), cosf(halfpi), halfpi},
        {"brake alone", 0.3f, 0, 0.3f, false, true, false, false, 0, -1, 0.3f},
        {"brake and thrust", 0, 0, 0.3f, true, true, false, false, 0, -1, 0},
        {"brake against a sideways motion", 0, 0.3f, 0, false, true, false, false, -1, 0, 0},
        {"brake and thrust standing still", 0.3f, 0, 0, true, true, false, false, sinf(0.3f), cosf(0.3f), 0.3f},
        {"right", 0.5f, 0, 0.001f, false, false, false, true, sinf(0.5f), cosf(0.5f), 0.5f + 0.08f / 2},
        {"left", 0.5f, 0, 0.001f, false, false, true, false, sinf(0.5f), cosf(0.5f), 0.5f - 0.08f / 2},
        {"both steering keys", 0, 0, 0.001f, false, false, true, true, 0, 1, 0},
    };
    for (const hcase& c : cases) {
        SCOPED_TRACE(c.name);
        place(2, 3, 1, c.vx, c.vy);
        const vector2d c0 = p.pos.c;
        p.dirangle = c.heading;
        keys[SDLK_RSHIFT] = c.up;
        keys[SDLK_DOWN] = c.dn;
        keys[SDLK_LEFT] = c.lt;
        keys[SDLK_RIGHT] = c.rt;
        p.applyforces(keys, 2);
        EXPECT_EQ(p.dirvec.x, c.wantdx);
        EXPECT_EQ(p.dirvec.y, c.wantdy);
        EXPECT_EQ(p.dirangle, c.wantangle);
        vector2d move(c.wantdx, c.wantdy);
        move.scalef(0.016f);
        move.divf(2);
        // Only thrust moves c, by dirvec times accel / timediv; o is never changed here.
        EXPECT_EQ(p.pos.c.x, c.up ? c0.x + move.x : c0.x);
        EXPECT_EQ(p.pos.c.y, c.up ? c0.y + move.y : c0.y);
        EXPECT_EQ(p.pos.o.x, 2.0f);
        EXPECT_EQ(p.pos.o.y, 3.0f);
    }
}

TEST_F(Controls, ThrustAddsHalfTheAcceleration) {
    const float y0 = p.pos.c.y;
    keys[SDLK_RSHIFT] = 1;
    p.applyforces(keys, 2);
    // 0.016 / 2 = 0.008 along the heading-0 direction, which is +y.
    EXPECT_EQ(p.pos.c.y, y0 + 0.008f);
    EXPECT_EQ(p.pos.c.x, 2.0f);
    p.dirangle = 1.5707964f;
    p.applyforces(keys, 2);
    EXPECT_NEAR(p.pos.c.x, 2.008f, 1e-6f);
}

TEST_F(Controls, OneFrameOfSteeringTurnsBetweenTheSubsteps) {
    keys[SDLK_RIGHT] = 1;
    keys[SDLK_RSHIFT] = 1;
    const vector2d c0 = p.pos.c;
    p.applyforces(keys, 2);
    EXPECT_EQ(p.dirvec.x, 0.0f);
    EXPECT_EQ(p.dirvec.y, 1.0f);
    // dirvec still comes from angle 0. The turn to 0.04 shows only in the next call's dirvec, so
    // thrust lags the steering by one sub-step.
    EXPECT_EQ(p.dirangle, 0.04f);
    p.applyforces(keys, 2);
    EXPECT_EQ(p.dirangle, 0.08f);
    EXPECT_EQ(p.dirvec.x, sinf(0.04f));
    EXPECT_EQ(p.dirvec.y, cosf(0.04f));
    EXPECT_EQ(p.pos.c.x, c0.x + 0.0f + sinf(0.04f) * 0.016f / 2);
    EXPECT_EQ(p.pos.c.y, c0.y + 0.008f + cosf(0.04f) * 0.016f / 2);
}

TEST_F(Controls, DophysIsTheDampedStepOnTheCraftsDrag) {
    place(0, 0, 1, 0.2f, 0.4f);
    p.pos.c.z = 3;
    physpoint same = p.pos;
    // player::dophys is physpoint::dophys with the craft's drag of 0.9. Heights are not touched.
    p.dophys(2);
    same.dophys(0.9f, 2);
    EXPECT_EQ(p.pos.c.x, same.c.x);
    EXPECT_EQ(p.pos.c.y, same.c.y);
    EXPECT_EQ(p.pos.o.x, same.o.x);
    EXPECT_EQ(p.pos.o.y, same.o.y);
    EXPECT_EQ(p.pos.c.z, 3.0f);
    EXPECT_EQ(p.pos.o.z, 1.0f);
}

// A square room with its floor at 0, laid out the way the level loader does it.
class Room : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        // A 20 by 20 square with walls from 0 to 5. Each line joins a vertex to the next, and the
        // last wraps to the first.
        verts[0].setpos(-10, -10);
        verts[1].setpos(-10, 10);
        verts[2].setpos(10, 10);
        verts[3].setpos(10, -10);
        for (int i = 0; i < 4; ++i) lines[i].setup(verts[i], verts[(i + 1) % 4]);
        room.lnum = 4;
        room.l = new lc[4];
        room.floor = 0;
        room.roof = 5;
        for (int i = 0; i < 4; ++i) {
            room.l[i].l = &lines[i];
            room.l[i].low = 0;
            room.l[i].high = 5;
        }
        room.getcentre();
        room.sortflipped();
    }

    // One sub-step of the level update for this craft alone.
    void substep() {
        // Motion, then forces, then collision. onground is cleared each time, so only the floor
        // and wall tests can set it for this sub-step.
        p.dophys(2);
        p.applyforces(keys, 2);
        p.onground = false;
        room.docolfloor(p.pos, p.onground);
        room.docolwall(p.pos, p.onground);
    }

    vector2d verts[4];
    line2d lines[4];
    poly2d room;
};

TEST_F(Room, RestingCraftSettlesAtTheFallLimit) {
    place(0, 0, 0.25f, 0, 0.001f);
    for (int i = 0; i < 200; ++i) substep();
    for (int i = 0; i < 10; ++i) {
        substep();
        // Once settled, the fall speed stays clamped at minzvel while the floor holds c.z at 0.25
        // every sub-step.
        EXPECT_EQ(p.jumpingvel, p.minzvel);
        EXPECT_EQ(p.pos.c.z, 0.25f);
        EXPECT_TRUE(p.onground);
    }
}

TEST_F(Room, JumpKeyHeldInTheAirJumpsOnLanding) {
    place(0, 0, 0.25f, 0, 0.001f);
    // Four sub-steps from the floor height, before the jump key goes down.
    for (int i = 0; i < 4; ++i) substep();
    keys[SDLK_UP] = 1;
    substep();
    // The held key is used up by the jump: jumpingvel becomes jumppower and the entry is cleared.
    EXPECT_EQ(p.jumpingvel, p.jumppower);
    EXPECT_EQ(keys[SDLK_UP], 0);
    keys[SDLK_UP] = 1;
    substep();
    EXPECT_FALSE(p.onground);
    // In the air the key stays held. The loop waits for the landing, which must jump again and
    // clear it, capped at 1000 sub-steps.
    EXPECT_EQ(keys[SDLK_UP], 1);
    int steps = 0;
    while (keys[SDLK_UP] && steps < 1000) {
        substep();
        ++steps;
    }
    EXPECT_EQ(keys[SDLK_UP], 0);
    EXPECT_EQ(p.jumpingvel, p.jumppower);
}

TEST_F(Room, StartBelowTheFloorFallsOn) {
    place(0, 0, -1, 0, 0.001f);
    for (int i = 0; i < 200; ++i) substep();
    float before = p.pos.c.z;
    for (int i = 0; i < 2; ++i) substep();
    EXPECT_FALSE(p.onground);
    // Below the floor nothing catches the craft: two sub-steps at -0.25 each drop it 0.125, 0.25
    // in all.
    EXPECT_NEAR(before - p.pos.c.z, 0.25f, 1e-5f);
}

TEST(PlayerBounds, CheckboundsNudgesOnlyX) {
    struct bcase {
        float x, want;
    };
    // Beyond 200 either way, x is moved 1 back toward 0: -200.5 becomes -199.5 and -250 becomes
    // -249. Exactly 200 stays put.
    const bcase cases[] = {{-200.5f, -199.5f}, {200.5f, 199.5f}, {-200, -200}, {200, 200}, {0, 0}, {-250, -249}};
    for (const bcase& c : cases) {
        SCOPED_TRACE(c.x);
        player p;
        p.pos.c.setpos(c.x, 7);
        p.pos.c.z = 3;
        p.pos.o.setpos(c.x, 6);
        p.checkbounds();
        EXPECT_EQ(p.pos.c.x, c.want);
        EXPECT_EQ(p.pos.c.y, 7.0f);
        EXPECT_EQ(p.pos.c.z, 3.0f);
        // Only c.x is corrected; o and the other coordinates stay, so the craft is left with a
        // velocity along x.
        EXPECT_EQ(p.pos.o.x, c.x);
    }
}

TEST(PlayerPnpoly, UnitSquareWithItsEdges) {
    vector2d square[4] = {vector2d(0, 0), vector2d(1, 0), vector2d(1, 1), vector2d(0, 1)};
    struct pcase {
        float x, y;
        int want;
    };
    const pcase cases[] = {
        {0.5f, 0.5f, 1}, {1.5f, 0.5f, 0}, {0.5f, 0, 1},  {0, 0.5f, 1},   {0.5f, 1, 0},
        {1, 0.5f, 0},    {-0.5f, 0.5f, 0}, {0.5f, -0.1f, 0}, {0.5f, 1.1f, 0}, {0, 0, 1},
    };
    player p;
    for (const pcase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(p.pnpoly(4, square, c.x, c.y), c.want);
    }
    // A concave outline: the notch is outside.
    vector2d ushape[8] = {vector2d(0, 0), vector2d(3, 0), vector2d(3, 3), vector2d(2, 3),
                          vector2d(2, 1), vector2d(1, 1), vector2d(1, 3), vector2d(0, 3)};
    EXPECT_EQ(p.pnpoly(8, ushape, 1.5f, 2), 0);
    EXPECT_EQ(p.pnpoly(8, ushape, 0.5f, 2), 1);
    EXPECT_EQ(p.pnpoly(8, ushape, 2.5f, 2), 1);
    EXPECT_EQ(p.pnpoly(8, ushape, 1.5f, 0.5f), 1);
    // With no vertices, every point is outside.
    EXPECT_EQ(p.pnpoly(0, square, 0.5f, 0.5f), 0);
}

TEST(PlayerCollision, PushTable) {
    struct ccase {
        const char* name;
        float ax, ay, az, bx, by, bz;
        float arad, brad;
        float wantax, wantay, wantbx, wantby;
    };
    const ccase cases[] = {
        {"heights exactly 1 apart", 1, 0, 0, 0, 0, 1, 0.5f, 0.5f, 1, 0, 0, 0},
        {"heights exactly 1 apart on one spot", 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0},
        {"heights 1.5 apart", 0, 1.5f, 0, 0, 0, 1.5f, 0.5f, 0.5f, 0, 1.5f, 0, 0},
        {"heights 0.5 apart, 1.5 apart in the plan", 0, 1.5f, 0.5f, 0, 0, 0, 0.5f, 0.5f, 0, 1.5f + 0.02f, 0, -0.02f},
        {"centres exactly 2 apart", 2, 0, 0, 0, 0, 0, 0.5f, 0.5f, 2, 0, 0, 0},
        {"radius 5, 3 apart", 3, 0, 0, 0, 0, 0, 5, 5, 3, 0, 0, 0},
        {"one apart along x", 1, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 1.02f, 0, -0.02f, 0},
        {"same x and y", 4, -3, 0.2f, 4, -3, 0, 0.5f, 0.5f, 4, -3, 4, -3},
    };
    for (const ccase& c : cases) {
        SCOPED_TRACE(c.name);
        player a, b;
        a.pos.c.setpos(c.ax, c.ay);
        a.pos.c.z = c.az;
        a.pos.o.setpos(c.ax - 0.1f, c.ay);
        a.pos.o.z = c.az - 0.5f;
        a.pos.rad = c.arad;
        b.pos.c.setpos(c.bx, c.by);
        b.pos.c.z = c.bz;
        b.pos.o.setpos(c.bx, c.by + 0.1f);
        b.pos.o.z = c.bz + 0.5f;
        b.pos.rad = c.brad;
        a.playercol(b);
        EXPECT_EQ(a.pos.c.x, c.wantax);
        EXPECT_EQ(a.pos.c.y, c.wantay);
        EXPECT_EQ(b.pos.c.x, c.wantbx);
        EXPECT_EQ(b.pos.c.y, c.wantby);
        EXPECT_EQ(a.pos.c.z, c.az);
        EXPECT_EQ(b.pos.c.z, c.bz);
        EXPECT_EQ(a.pos.o.x, c.ax - 0.1f);
        EXPECT_EQ(a.pos.o.y, c.ay);
        EXPECT_EQ(a.pos.o.z, c.az - 0.5f);
        EXPECT_EQ(b.pos.o.x, c.bx);
        EXPECT_EQ(b.pos.o.y, c.by + 0.1f);
        EXPECT_EQ(b.pos.o.z, c.bz + 0.5f);
    }
}

TEST(PlayerCollision, BothOrdersPushTwice) {
    player a, b;
    a.pos.c.setpos(1, 0);
    b.pos.c.setpos(0, 0);
    b.pos.c.z = 0.5f;
    a.playercol(b);
    b.playercol(a);
    // Each call pushes both craft, so calling it from each side moves them 0.04 apart in all.
    EXPECT_EQ(a.pos.c.x, 1.04f);
    EXPECT_EQ(b.pos.c.x, -0.04f);
    EXPECT_EQ(a.pos.c.y, 0.0f);
    EXPECT_EQ(b.pos.c.y, 0.0f);
}

TEST(PlayerCollision, DiagonalPushIsAlongTheLineBetween) {
    player a, b;
    a.pos.c.setpos(0.6f, 0.8f);
    // b is default-constructed, at the origin and the same height. The distance is 1, so the push
    // of 0.02 splits as 0.012 along x and 0.016 along y.
    a.playercol(b);
    EXPECT_FLOAT_EQ(a.pos.c.x, 0.612f);
    EXPECT_FLOAT_EQ(a.pos.c.y, 0.816f);
    EXPECT_FLOAT_EQ(b.pos.c.x, -0.012f);
    EXPECT_FLOAT_EQ(b.pos.c.y, -0.016f);
}

TEST(PlayerCollision, SameSpotStaysFinite) {
    player a, b;
    a.pos.c.setpos(1, 2);
    b.pos.c.setpos(1, 2);
    for (int i = 0; i < 4; ++i) {
        // Repeated calls on one spot keep the coordinates exactly where they were.
        a.playercol(b);
        b.playercol(a);
    }
    EXPECT_TRUE(std::isfinite(a.pos.c.x) && std::isfinite(a.pos.c.y));
    EXPECT_TRUE(std::isfinite(b.pos.c.x) && std::isfinite(b.pos.c.y));
    EXPECT_EQ(a.pos.c.x, 1.0f);
    EXPECT_EQ(b.pos.c.y, 2.0f);
}

}  // namespace
