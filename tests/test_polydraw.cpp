// Drawing of polygons and of the level: the exact immediate-mode calls, and what
// lands on the screen with the game's OpenGL state.
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "glex.h"
#include "glwindow.h"
#include "level.h"
#include "mainmod.h"
#include "line2d.h"
#include "poly2d.h"
#include "workdir.h"

// Recorder of the drawing calls: the game's calls come here, are noted while
// recording is on, and always go on to the real OpenGL library.
namespace {

// One recorded drawing call, with letters as listed; arguments a call lacks stay zero, so equality
// can compare all three floats, and the GLenum modes and texture ids stored here as floats stay
// exact at these small values.
struct call {
    char op;  // B begin, E end, T texcoord, V vertex, X bind
    float a, b, c;
    bool operator==(const call& o) const {
        return op == o.op && a == o.a && b == o.b && c == o.c;
    }
};

// Lets googletest print each differing call readably when an expected list fails to match.
std::ostream& operator<<(std::ostream& os, const call& k) {
    return os << k.op << "(" << k.a << ", " << k.b << ", " << k.c << ")";
}

// Shared by every wrapper below. The tests clear calls and switch recording on only around the
// drawing they check, so start-up and texture creation leave no trace.
bool recording = false;
std::vector<call> calls;

// Asks the dynamic linker for the next definition of name after this program's own one, which is
// the real library function the wrappers forward to. The void* goes through memcpy because
// standard C++ has no plain cast from an object pointer to a function pointer.
template <typename F>
F realgl(const char* name) {
    static_assert(sizeof(F) == sizeof(void*), "function pointer");
    void* p = dlsym(RTLD_NEXT, name);
    F f;
    std::memcpy(&f, &p, sizeof f);
    return f;
}

// The zero defaults match the padding the builders B, E, T, V and X use, so recorded and expected
// calls compare equal.
void note(char op, float a = 0, float b = 0, float c = 0) {
    if (recording) calls.push_back({op, a, b, c});
}

}  // namespace

extern "C" {
void glBegin(GLenum mode) {
    // Looked up once, on the first call, and kept in a function-local static for every later call.
    static auto real = realgl<void (*)(GLenum)>("glBegin");
    note('B', static_cast<float>(mode));
    real(mode);
}
void glEnd() {
    static auto real = realgl<void (*)()>("glEnd");
    note('E');
    real();
}
void glTexCoord2f(GLfloat s, GLfloat t) {
    static auto real = realgl<void (*)(GLfloat, GLfloat)>("glTexCoord2f");
    note('T', s, t);
    real(s, t);
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    static auto real = realgl<void (*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
    note('V', x, y, z);
    real(x, y, z);
}
void glBindTexture(GLenum target, GLuint id) {
    static auto real = realgl<void (*)(GLenum, GLuint)>("glBindTexture");
    // Only 2D binds are noted, so binds of other targets never appear in the expected lists.
    if (target == GL_TEXTURE_2D) note('X', static_cast<float>(id));
    real(target, id);
}
}

namespace {

call B(GLenum m) { return {'B', static_cast<float>(m), 0, 0}; }
call E() { return {'E', 0, 0, 0}; }
call T(float s, float t) { return {'T', s, t, 0}; }
call V(float x, float y, float z) { return {'V', x, y, z}; }
call X(int id) { return {'X', static_cast<float>(id), 0, 0}; }

// A one-colour texture made directly, without the game's loader.
GLuint solidtexture(unsigned char r, unsigned char g, unsigned char b) {
    GLuint id;
    // Runs outside recording, so the bind this makes stays out of every record.
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    unsigned char px[16] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    // A 2 by 2 image, four RGBA pixels of the same colour, with internal format 4.
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // OpenGL's default minifying filter needs mipmaps, and without them the texture would be
    // incomplete and would not show. Nearest filtering at both sizes avoids that.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
}

// The state the game sets once at start-up.
void gamestate(int w, int h) {
    // The black clear colour is what the tests read as background wherever no surface is drawn.
    // The identity load resets the modelview after InitGL.
    InitGL(w, h);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glLoadIdentity();
}

// One polygon with its own vertices and lines; the sides follow the corners in
// order, and a line runs backwards where reversed says so.
struct room {
    // Must come before lines. Members are built in declaration order, so lines(verts.size()) reads
    // verts only after the corners have been moved in.
    std::vector<vector2d> verts;
    std::vector<line2d> lines;
    poly2d poly;

    room(std::vector<vector2d> corners, std::vector<bool> reversed, float floor, float roof)
        : verts(std::move(corners)), lines(verts.size()) {
        int n = static_cast<int>(verts.size());
        for (int k = 0; k < n; ++k) {
            vector2d& a = verts[k];
            vector2d& b = verts[(k + 1) % n];
            // reversed needs an entry for each corner. When set, side k runs from corner k+1 back
            // to corner k.
            if (reversed[k])
                lines[k].setup(b, a);
            else
                lines[k].setup(a, b);
        }
        // Each side spans the whole height of the polygon, from floor to roof, until a test sets
        // ranges. Side k points at lines[k], and lines is never resized afterwards.
        poly.lnum = n;
        poly.l = new lc[n];
        poly.floor = floor;
        poly.roof = roof;
        for (int k = 0; k < n; ++k) {
            poly.l[k].l = &lines[k];
            poly.l[k].low = floor;
            poly.l[k].high = roof;
        }
        // Runs only after every side points at its line. The first test relies on it marking side
        // 1, whose line is reversed, as flipped and side 0 as not.
        poly.getcentre();
        poly.sortflipped();
    }
};

class polydraw : public ::testing::Test {
protected:
    static const int W = 640, H = 480;
    // Opens the window and applies the start-up state, then drops any calls made while doing so.
    void SetUp() override {
        openglwindow(W, H);
        gamestate(W, H);
        calls.clear();
        recording = false;
    }
    void TearDown() override {
        recording = false;
        // Every test fails if drawing left an OpenGL error behind.
        EXPECT_EQ(glerrors(), 0);
    }
    // Returns exactly the calls made by one draw of p, in order.
    std::vector<call> record(poly2d& p) {
        calls.clear();
        recording = true;
        p.draw();
        recording = false;
        return calls;
    }
};

// The square (0,0) (0,4) (4,4) (4,0), clockwise from above, two lines reversed.
room square() { return room({{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {false, true, false, true}, 1, 3); }

// The expected list shows that the floor is drawn in reverse corner order and the roof in corner
// order. A side with no texture is skipped whole, while a side with a texture but no ranges only
// binds it. Wall heights come from each range and not from the floor or roof.
TEST_F(polydraw, floorbackwardsroofforwardswallsperrange) {
    room r = square();
    ASSERT_FALSE(r.poly.l[0].flipped);
    ASSERT_TRUE(r.poly.l[1].flipped);
    r.poly.floortex = 7;
    r.poly.rooftex = 8;
    r.poly.l[0].ltexid = 9;
    r.poly.l[0].range = {{0, 2}, {0, 2}};  // listed twice: drawn twice
    r.poly.l[1].ltexid = 10;               // no ranges: bound, nothing drawn
    r.poly.l[2].ltexid = 11;
    r.poly.l[2].range = {{1.5f, 1.5f}};  // no height: a quad of no area
    r.poly.l[3].ltexid = -1;
    r.poly.l[3].range = {{1, 3}};  // no texture: skipped whole

    // Floor and roof texture coordinates are world x and y divided by 5, so corner (4,0) gets
    // (0.8, 0). A wall's s coordinate runs from 0 to its length over 5, here 4 over 5.
    const float f = 5.0f;
    // Each wall quad goes bottom start, bottom end, top end, top start, with t of 1 at the bottom
    // and 0 at the top. For side 0 that is (0,0) to (0,4) between heights 0 and 2.
    std::vector<call> want = {
        X(7), B(GL_POLYGON),
        T(4 / f, 0 / f), V(4, 0, 1), T(4 / f, 4 / f), V(4, 4, 1),
        T(0 / f, 4 / f), V(0, 4, 1), T(0 / f, 0 / f), V(0, 0, 1), E(),
        X(8), B(GL_POLYGON),
        T(0 / f, 0 / f), V(0, 0, 3), T(0 / f, 4 / f), V(0, 4, 3),
        T(4 / f, 4 / f), V(4, 4, 3), T(4 / f, 0 / f), V(4, 0, 3), E(),
        X(9),
        B(GL_QUADS), T(0, 1), V(0, 0, 0), T(4 / f, 1), V(0, 4, 0),
        T(4 / f, 0), V(0, 4, 2), T(0, 0), V(0, 0, 2), E(),
        B(GL_QUADS), T(0, 1), V(0, 0, 0), T(4 / f, 1), V(0, 4, 0),
        T(4 / f, 0), V(0, 4, 2), T(0, 0), V(0, 0, 2), E(),
        X(10),
        X(11),
        B(GL_QUADS), T(0, 1), V(4, 4, 1.5f), T(4 / f, 1), V(4, 0, 1.5f),
        T(4 / f, 0), V(4, 0, 1.5f), T(0, 0), V(4, 4, 1.5f), E(),
    };
    EXPECT_EQ(record(r.poly), want);
}

TEST_F(polydraw, wallstartfollowsorientationnotlinedirection) {
    // The same wall with its line given either way draws the same quad.
    for (bool rev : {false, true}) {
        // All four lines reversed or none: either way, side 0 must start at (0,0) and end at
        // (0,7.5).
        room r({{0, 0}, {0, 7.5f}, {3, 7.5f}, {3, 0}}, {rev, rev, rev, rev}, 0, 2);
        r.poly.floortex = -1;
        r.poly.rooftex = -1;
        // Only side 0 keeps a texture, so the record holds that single quad.
        for (int k = 1; k < 4; ++k) r.poly.l[k].ltexid = -1;
        r.poly.l[0].ltexid = 4;
        r.poly.l[0].range = {{0, 2}};
        std::vector<call> want = {
            X(4), B(GL_QUADS), T(0, 1), V(0, 0, 0), T(7.5f / 5.0f, 1), V(0, 7.5f, 0),
            T(7.5f / 5.0f, 0), V(0, 7.5f, 2), T(0, 0), V(0, 0, 2), E(),
        };
        EXPECT_EQ(record(r.poly), want) << "reversed " << rev;
        EXPECT_EQ(7.5f / 5.0f, 1.5f);  // a wall of 7.5 shows the texture one and a half times
    }
}

TEST_F(polydraw, nothingwithouttextures) {
    // Floor and roof textures keep whatever value poly2d gives them; this test expects those to
    // draw nothing either.
    room r = square();
    for (int k = 0; k < 4; ++k) {
        r.poly.l[k].ltexid = -1;
        r.poly.l[k].range = {{1, 3}};
    }
    EXPECT_TRUE(record(r.poly).empty());
}

// Pixels with the game's state: a room (-4,-4) to (4,4), floor 0, roof 4,
// each surface its own colour.
class roompixels : public polydraw {
protected:
    // Sides in order are west (x = -4), north (y = 4), east and south, matching the walls array in
    // SetUp.
    room r{{{-4, -4}, {-4, 4}, {4, 4}, {4, -4}}, {false, false, false, false}, 0, 4};
    GLuint floorc, roofc, west, north, east, south;
    void SetUp() override {
        polydraw::SetUp();
        // Each surface has a different colour, so the centre pixel alone tells which surface the
        // eye sees.
        floorc = solidtexture(255, 0, 0);
        roofc = solidtexture(0, 255, 0);
        west = solidtexture(255, 0, 255);
        north = solidtexture(0, 0, 255);
        east = solidtexture(0, 255, 255);
        south = solidtexture(255, 255, 0);
        r.poly.floortex = floorc;
        r.poly.rooftex = roofc;
        GLuint walls[4] = {west, north, east, south};
        for (int k = 0; k < 4; ++k) {
            r.poly.l[k].ltexid = walls[k];
            r.poly.l[k].range = {{0, 4}};
        }
    }
    void TearDown() override {
        GLuint all[6] = {floorc, roofc, west, north, east, south};
        glDeleteTextures(6, all);
        polydraw::TearDown();
    }
    rgba look(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz) {
        // White, because OpenGL's default texture mode multiplies the texture by the current
        // colour, so white keeps the texture's own colour.
        glColor3f(1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(ex, ey, ez, tx, ty, tz, ux, uy, uz);
        r.poly.draw();
        glFinish();
        // The centre pixel is where gluLookAt aims the eye.
        return readpixel(W / 2, H / 2);
    }
};

void expectcolour(rgba p, int r, int g, int b, const std::string& what) {
    // Two levels of tolerance per channel.
    EXPECT_NEAR(p.r, r, 2) << what;
    EXPECT_NEAR(p.g, g, 2) << what;
    EXPECT_NEAR(p.b, b, 2) << what;
}

TEST_F(roompixels, facesseenfromtheirownsideonly) {
    struct view {
        const char* what;
        float e[3], t[3], u[3];
        int r, g, b;
    } views[] = {
        {"floor from above", {0, 0, 3}, {0, 0, 0}, {0, 1, 0}, 255, 0, 0},
        {"roof from below, through the culled floor", {0, 0, -1}, {0, 0, 5}, {0, 1, 0}, 0, 255, 0},
        {"floor from above the roof, roof culled", {0, 0, 8}, {0, 0, 0}, {0, 1, 0}, 255, 0, 0},
        {"north wall from inside", {0, 0, 2}, {0, 4, 2}, {0, 0, 1}, 0, 0, 255},
        {"west wall from inside", {0, 0, 2}, {-4, 0, 2}, {0, 0, 1}, 255, 0, 255},
        {"north wall from outside: culled, the south wall's inside shows", {0, 8, 2}, {0, 0, 2}, {0, 0, 1},
         255, 255, 0},
        {"east wall from outside: the west wall's inside shows", {8, 0, 2}, {0, 0, 2}, {0, 0, 1}, 255, 0, 255},
    };
    for (const view& v : views) {
        rgba p = look(v.e[0], v.e[1], v.e[2], v.t[0], v.t[1], v.t[2], v.u[0], v.u[1], v.u[2]);
        expectcolour(p, v.r, v.g, v.b, v.what);
    }
}

TEST_F(roompixels, surfaceswithouttextureleavethebackground) {
    // Each removal stays in place for the later looks, so the roof is checked with the floor also
    // gone. The last look shows that only side 1 was dropped.
    r.poly.floortex = -1;
    expectcolour(look(0, 0, 3, 0, 0, 0, 0, 1, 0), 0, 0, 0, "no floor");
    r.poly.rooftex = -1;
    expectcolour(look(0, 0, -1, 0, 0, 5, 0, 1, 0), 0, 0, 0, "no roof");
    r.poly.l[1].ltexid = -1;
    expectcolour(look(0, 0, 2, 0, 4, 2, 0, 0, 1), 0, 0, 0, "no north wall");
    expectcolour(look(0, 0, 2, -4, 0, 2, 0, 0, 1), 255, 0, 255, "west wall still there");
}

// The level's drawing: backdrop, camera, polygons, craft.
const char* settingsxml =
    "<root><graphics w=\"640\" h=\"480\" fullscreen=\"0\" />"
    "<playerglobal drag=\"0.97\" radius=\"0.5\" accel=\"0.016\" steerspeed=\"0.08\" grip=\"1\""
    " gravity=\"0.006\" minzvel=\"-0.25\" jumppower=\"0.15\" /></root>";

// One wide floor with no roof and no walls drawn, under a one-colour sky
// (colours kept alike in red and blue, which the image loader may swap).
const char* openlevelxml =
    "<root><textures skytex=\"drawsky.tga\"><t texture=\"drawfloor.tga\"/></textures>"
    "<verts><v x=\"-50\" y=\"-50\"/><v x=\"-50\" y=\"50\"/><v x=\"50\" y=\"50\"/><v x=\"50\" y=\"-50\"/></verts>"
    "<lines><l v1=\"0\" v2=\"1\"/><l v1=\"1\" v2=\"2\"/><l v1=\"2\" v2=\"3\"/><l v1=\"3\" v2=\"0\"/></lines>"
    "<polys><p floor=\"0\" roof=\"10\" ftex=\"0\" rtex=\"-1\">"
    "<s l=\"0\" tex=\"-1\"/><s l=\"1\" tex=\"-1\"/><s l=\"2\" tex=\"-1\"/><s l=\"3\" tex=\"-1\"/></p></polys>"
    "<starts><s x=\"0\" y=\"0\" z=\"0.25\"/><s x=\"40\" y=\"-40\" z=\"0.25\"/></starts></root>";

class leveldraw : public polydraw {
protected:
    workdir dir;
    // All zero, so no control is held.
    Uint8 keys[SDLK_LAST] = {};
    level lvl;
    void SetUp() override {
        polydraw::SetUp();
        dir.write("settings.xml", settingsxml);
        dir.write("skivolvl.xml", openlevelxml);
        writetga("drawsky.tga", 4, 4, false, [](int, int) { return rgba{255, 0, 255, 255}; });
        writetga("drawfloor.tga", 4, 4, false, [](int, int) { return rgba{0, 255, 0, 255}; });
        // Reads the two files written just above from the working directory, with an empty error
        // string meaning success.
        std::string err = lvl.tryinit(keys);
        ASSERT_EQ(err, "");
        // Start-up state again, after loading, so each frame begins from the same OpenGL state.
        gamestate(W, H);
    }
    void TearDown() override {
        lvl.close();
        polydraw::TearDown();
    }
    void frame() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        // Applied before draw, so everything the level sets up is multiplied onto this scale.
        glScalef(0.05f, 0.05f, 0.05f);
        lvl.draw();
        glFinish();
    }
};

TEST_F(leveldraw, backdropquadscrollswithheading) {
    // The s range is heading over 2 to heading over 2 plus 1. Heading 2 gives 1 to 2, and heading
    // -1 gives -0.5 to 0.5.
    struct { float heading, s0, s1; } cases[] = {{0, 0, 1}, {2, 1, 2}, {-1, -0.5f, 0.5f}};
    for (auto c : cases) {
        lvl.dude[0].dirangle = c.heading;
        calls.clear();
        recording = true;
        frame();
        recording = false;
        std::vector<call> want = {
            X(lvl.gridtexid), B(GL_QUADS), T(c.s1, 1), V(1, -1, 0), T(c.s1, 0), V(1, 1, 0),
            T(c.s0, 0), V(-1, 1, 0), T(c.s0, 1), V(-1, -1, 0), E(),
        };
        // Checked first, so the slice below stays inside calls.
        ASSERT_GE(calls.size(), want.size());
        EXPECT_EQ(std::vector<call>(calls.begin(), calls.begin() + want.size()), want) << c.heading;
        // The floor comes right after the backdrop.
        ASSERT_GT(calls.size(), want.size() + 1);
        EXPECT_EQ(calls[want.size()], X(lvl.lvlpoly[0].floortex));
        EXPECT_EQ(calls[want.size() + 1], B(GL_POLYGON));
    }
}

TEST_F(leveldraw, skybehindthelevelfloorinfront) {
    frame();
    // Top and left of the screen show the sky colour, and the bottom shows the floor colour.
    expectcolour(readpixel(W / 2, H - 20), 255, 0, 255, "sky above the horizon");
    expectcolour(readpixel(20, H - 60), 255, 0, 255, "sky at the left");
    expectcolour(readpixel(W / 2, 20), 0, 255, 0, "floor below");
    // The backdrop neither tests nor writes depth.
    GLfloat depth = 0;
    glReadPixels(W / 2, H - 20, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    // 1.0 is the depth clear value. It stays 1.0 at a sky pixel only if the backdrop wrote no
    // depth there.
    EXPECT_EQ(depth, 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(leveldraw, chasecamerabehindthefirstcraft) {
    struct {
        float heading;
        // Expected eye at 5 units behind the craft at (3,7) along heading h, with direction (sin
        // h, cos h). Heading 0 puts the eye at (3,2), heading pi/2 at (-2,7) and heading pi at
        // (3,12). Its height is craft z plus 2 (3.5), and it looks at craft z plus 1 (2.5).
        double ex, ey;
    } cases[] = {{0, 3, 2}, {static_cast<float>(M_PI / 2), -2, 7}, {static_cast<float>(M_PI), 3, 12}};
    for (auto c : cases) {
        lvl.dude[0].pos.c.x = 3;
        lvl.dude[0].pos.c.y = 7;
        lvl.dude[0].pos.c.z = 1.5f;
        lvl.dude[0].dirangle = c.heading;
        // Identity first, so the matrix read back is only what draw builds.
        glLoadIdentity();
        lvl.draw();
        GLfloat got[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, got);
        glLoadIdentity();
        gluLookAt(c.ex, c.ey, 3.5, 3, 7, 2.5, 0, 0, 1);
        GLfloat want[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, want);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "heading " << c.heading << " [" << i << "]";
        // After a single draw, the averaged camera point equals the craft's x and y exactly.
        EXPECT_EQ(lvl.camavg.x, 3.0f);
        EXPECT_EQ(lvl.camavg.y, 7.0f);
    }
}

}  // namespace
