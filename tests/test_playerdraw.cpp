// Drawing a craft: its square, its colours, its two speed bars and the
// OpenGL state it leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <GL/gl.h>

#include "glex.h"
#include "mainmod.h"
#include "player.h"
#include "workdir.h"

namespace {

// Tests player::draw in two ways: by recording the polygons it sends through OpenGL feedback mode,
// and by reading back the pixels of a W by H window. The fixture opens the window, applies InitGL
// and a quarter-scale view, then sets up a red craft of radius 1 at the origin, facing +y, with c
// and o 0.001 apart along y. feedback turns draw's output into polygons. split expects exactly six
// triangles and pairs them into three quads, in the order draw sends them: the craft, the speed
// bar and the forward bar. PlayerBars pushes the craft out of view and checks the bar pixels band
// by band.
const int W = 640;
const int H = 480;

// One vertex of a GL_3D_COLOR_TEXTURE record, which has 11 floats: x, y, z, four colour values and
// four texture values. Only s and t of the texture values are kept.
struct vertex {
    float x, y, z;
    float r, g, b, a;
    float s, t;
};

// One GL_POLYGON_TOKEN record from the feedback buffer, with its vertices in the order given.
struct polygon {
    std::vector<vertex> v;
};

class PlayerDraw : public ::testing::Test {
protected:
    void SetUp() override {
        openglwindow(W, H);
        // The state the game sets once at start-up.
        InitGL(W, H);
        // The world scaled by a quarter, seen straight from above: window x is
        // 320 + 80 x, window y 240 + 60 y and depth 0.5 + 0.125 z, all exact.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScalef(0.25f, 0.25f, 0.25f);
        // Checks for errors left by set-up before the test's own calls run.
        glerrors();

        // At height 1 every craft vertex gets window depth 0.5 + 0.125 = 0.625.
        p.pos.c.setpos(0, 0);
        p.pos.c.z = 1;
        p.pos.o.setpos(0, -0.001f);
        p.pos.o.z = 1;
        p.pos.rad = 1;
        p.dirvec.setpos(0, 1);
        p.setrgb(1, 0, 0);
    }

    // Any GL error raised during a test, including one from draw, fails that test.
    void TearDown() override { EXPECT_EQ(glerrors(), 0); }

    // The polygons that draw sends down, in window coordinates, culling off.
    std::vector<polygon> feedback() {
        // Six triangles need 6 * (2 + 3 * 11) = 210 floats, so 4096 leaves ample room. If the
        // buffer did overflow, glRenderMode would return a negative count.
        std::vector<GLfloat> buf(4096);
        glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR_TEXTURE, buf.data());
        glRenderMode(GL_FEEDBACK);
        // With culling off, triangles wound either way reach the buffer. Culling is switched back
        // on right after draw.
        glDisable(GL_CULL_FACE);
        p.draw();
        glEnable(GL_CULL_FACE);
        GLint n = glRenderMode(GL_RENDER);
        std::vector<polygon> out;
        EXPECT_GE(n, 0);
        // Each record is a token, a vertex count, then 11 floats per vertex. The loop stops at any
        // token other than a polygon, because other records have a different layout.
        for (GLint i = 0; i < n;) {
            EXPECT_EQ(buf[i], static_cast<GLfloat>(GL_POLYGON_TOKEN));
            if (buf[i] != GL_POLYGON_TOKEN) break;
            int count = static_cast<int>(buf[i + 1]);
            i += 2;
            polygon poly;
            for (int k = 0; k < count; ++k, i += 11) {
                const GLfloat* f = &buf[i];
                poly.v.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});
            }
            out.push_back(poly);
        }
        return out;
    }

    player p;
};

// The square of corners (0,1,3) and (1,2,3) that a quad reaches feedback as.
std::vector<vertex> quadof(const polygon& a, const polygon& b) {
    EXPECT_EQ(a.v.size(), 3u);
    EXPECT_EQ(b.v.size(), 3u);
    // On a wrong count this returns an empty vector, so the callers' size assertions fail instead
    // of reading past the end.
    if (a.v.size() != 3 || b.v.size() != 3) return {};
    EXPECT_EQ(a.v[1].x, b.v[0].x);
    EXPECT_EQ(a.v[1].y, b.v[0].y);
    EXPECT_EQ(a.v[2].x, b.v[2].x);
    EXPECT_EQ(a.v[2].y, b.v[2].y);
    // With a = (0,1,3) and b = (1,2,3), the order a0, a1, b1, a2 gives back corners 0, 1, 2, 3.
    return {a.v[0], a.v[1], b.v[1], a.v[2]};
}

struct drawn {
    std::vector<vertex> craft, speedbar, forwardbar;
};

// If draw did not send exactly six triangles, all three quads come back empty.
drawn split(const std::vector<polygon>& polys) {
    drawn d;
    EXPECT_EQ(polys.size(), 6u);
    if (polys.size() != 6) return d;
    d.craft = quadof(polys[0], polys[1]);
    d.speedbar = quadof(polys[2], polys[3]);
    d.forwardbar = quadof(polys[4], polys[5]);
    return d;
}

// Each case expects the corners c + r(d + n), c + r(-d + n), c + r(-d - n) and c + r(d - n), where
// d is the heading and n is d turned a quarter anticlockwise. For "facing +x", centre (2, -1) and
// r 0.5, the first corner is (2.5, -0.5), which is window (520, 210). Texture coordinates are
// always (0,0), (0,1), (1,1), (1,0), and depth follows cz: -2 gives 0.25.
TEST_F(PlayerDraw, SquareCornersAndTextureCoordinates) {
    struct corner {
        float x, y, s, t;
    };
    struct sqcase {
        const char* name;
        float cx, cy, cz, dx, dy, rad;
        corner want[4];
    };
    const sqcase cases[] = {
        {"facing +y", 0, 0, 1, 0, 1, 1, {{-1, 1, 0, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}}},
        {"facing +x, half size", 2, -1, 0.5f, 1, 0, 0.5f,
         {{2.5f, -0.5f, 0, 0}, {1.5f, -0.5f, 0, 1}, {1.5f, -1.5f, 1, 1}, {2.5f, -1.5f, 1, 0}}},
        {"facing -y", 1, 1, -2, 0, -1, 2, {{3, -1, 0, 0}, {3, 3, 0, 1}, {-1, 3, 1, 1}, {-1, -1, 1, 0}}},
    };
    for (const sqcase& c : cases) {
        SCOPED_TRACE(c.name);
        p.pos.c.setpos(c.cx, c.cy);
        p.pos.c.z = c.cz;
        p.pos.o.setpos(c.cx, c.cy - 0.001f);
        p.dirvec.setpos(c.dx, c.dy);
        p.pos.rad = c.rad;
        drawn d = split(feedback());
        ASSERT_EQ(d.craft.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(d.craft[k].x, 320 + 80 * c.want[k].x);
            EXPECT_EQ(d.craft[k].y, 240 + 60 * c.want[k].y);
            EXPECT_EQ(d.craft[k].z, 0.5f + 0.125f * c.cz);
            EXPECT_EQ(d.craft[k].s, c.want[k].s);
            EXPECT_EQ(d.craft[k].t, c.want[k].t);
        }
    }
}

// Red and blue pass through unchanged. Green is 1 on the ground and 0 off it, whatever green was
// set. In the final check, (0, 0.5, 1) on the ground becomes (0, 1, 1), so green is replaced
// rather than added to.
TEST_F(PlayerDraw, ColourShowsGroundContactNotGreen) {
    struct colcase {
        bool onground;
        float g;
        float want[3];
    };
    const colcase cases[] = {
        {false, 0, {1, 0, 0}}, {true, 0, {1, 1, 0}}, {false, 1, {1, 0, 0}}, {true, 1, {1, 1, 0}}};
    for (const colcase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onground << " " << c.g);
        p.setrgb(1, c.g, 0);
        p.onground = c.onground;
        drawn d = split(feedback());
        ASSERT_EQ(d.craft.size(), 4u);
        for (const vertex& v : d.craft) {
            EXPECT_EQ(v.r, c.want[0]);
            EXPECT_EQ(v.g, c.want[1]);
            EXPECT_EQ(v.b, c.want[2]);
        }
    }
    p.setrgb(0, 0.5f, 1);
    p.onground = true;
    drawn d = split(feedback());
    ASSERT_EQ(d.craft.size(), 4u);
    EXPECT_EQ(d.craft[0].r, 0.0f);
    EXPECT_EQ(d.craft[0].g, 1.0f);
    EXPECT_EQ(d.craft[0].b, 1.0f);
}

bool isblue(rgba c) { return c.r == 0 && c.g == 0 && c.b == 255; }
bool isred(rgba c) { return c.r == 255 && c.g == 0 && c.b == 0; }
// isclear matches the background that glClear leaves in drawframe.
bool isclear(rgba c) { return c.r == 26 && c.g == 0 && c.b == 0; }

// Checks that the rows of a band hold a bar of the given length from the
// left edge, one pixel of slack at its end.
void expectbar(const std::vector<rgba>& frame, int row0, int row1, float length, bool (*colour)(rgba)) {
    // A pixel is checked as bar colour when its centre lies more than one pixel before length * W,
    // and as background when it lies more than one pixel after. For length 0.5 the end is at 320:
    // columns up to 318 must be bar, columns 319 and 320 are not checked, and columns from 321
    // must be background. For length 0, every column except column 0 must be background.
    for (int y = row0; y <= row1; ++y) {
        int bad = 0;
        for (int x = 0; x < W; ++x) {
            float centre = x + 0.5f;
            rgba c = frame[static_cast<size_t>(y) * W + x];
            if (centre < length * W - 1) bad += !colour(c);
            else if (centre > length * W + 1) bad += !isclear(c);
        }
        EXPECT_EQ(bad, 0) << "row " << y;
    }
}

// Speed band: window rows from 0.97 H = 465.6 up; forward band from 0.94 H = 451.2.
const int SPEEDROW0 = 466, SPEEDROW1 = H - 1;
const int FORWARDROW0 = 452, FORWARDROW1 = 465;

class PlayerBars : public PlayerDraw {
protected:
    std::vector<rgba> drawframe() {
        // Out of the view, so that only the bars reach the window.
        p.pos.c.z = 8;
        // Clearing both buffers means no colour or depth from an earlier call is left behind.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        p.draw();
        return readframe(W, H);
    }
};

TEST_F(PlayerBars, SpeedAndForwardBars) {
    struct barcase {
        const char* name;
        float dx, dy;
        float forward;
        bool red;
    };
    const barcase cases[] = {
        {"along the motion's y", 0, 1, 0.4f, false},
        {"against it", 0, -1, 0.4f, true},
        {"along the motion's x", 1, 0, 0.3f, false},
    };
    for (const barcase& c : cases) {
        SCOPED_TRACE(c.name);
        p.pos.c.setpos(1, 2);
        p.pos.o.setpos(1 - 0.3f, 2 - 0.4f);
        p.dirvec.setpos(c.dx, c.dy);
        std::vector<rgba> frame = drawframe();
        expectbar(frame, SPEEDROW0, SPEEDROW1, 0.5f, isblue);
        expectbar(frame, FORWARDROW0, FORWARDROW1, c.forward, c.red ? isred : isblue);
        // Row 451 is left unchecked, because the forward band's edge falls at 451.2.
        expectbar(frame, 0, FORWARDROW0 - 2, 0, isblue);
        GLfloat colour[4];
        // After draw, the current colour is still the forward bar's: red when the motion is
        // against the heading, blue otherwise.
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], c.red ? 1.0f : 0.0f);
        EXPECT_EQ(colour[2], c.red ? 0.0f : 1.0f);
    }
}

// When c equals o, no bar pixels are drawn at all.
TEST_F(PlayerBars, StandingStillDrawsNoBars) {
    p.pos.c.setpos(1, 2);
    p.pos.o.setpos(1, 2);
    std::vector<rgba> frame = drawframe();
    expectbar(frame, 0, H - 1, 0, isblue);

    // Back in view, so that all six triangles survive clipping and reach feedback. Both
    // zero-length bars must still arrive, with x 0 and y finite rather than NaN.
    p.pos.c.z = 1;
    drawn d = split(feedback());
    ASSERT_EQ(d.forwardbar.size(), 4u);
    for (const std::vector<vertex>* bar : {&d.speedbar, &d.forwardbar})
        for (const vertex& v : *bar) {
            EXPECT_EQ(v.x, 0.0f);
            EXPECT_TRUE(std::isfinite(v.y));
        }
}

// A zero heading collapses all four craft corners to the centre, window (320, 240), and gives the
// forward bar zero length. The speed bar still spans 0.001 * 640 = 0.64 pixels.
TEST_F(PlayerDraw, NoThrustDirectionYetDrawsNothingButTheSpeed) {
    p.pos.c.setpos(0, 0);
    p.pos.c.z = 1;
    p.pos.o.setpos(0, -0.001f);
    p.dirvec.setpos(0, 0);
    drawn d = split(feedback());
    ASSERT_EQ(d.craft.size(), 4u);
    for (const vertex& v : d.craft) {
        EXPECT_EQ(v.x, 320.0f);
        EXPECT_EQ(v.y, 240.0f);
    }
    for (const vertex& v : d.forwardbar) EXPECT_EQ(v.x, 0.0f);
    EXPECT_NEAR(d.speedbar[1].x, 0.001f * W, 1e-4f);
    EXPECT_GT(d.speedbar[1].x, 0.0f);
}

// Sets a real texture name, a perspective projection and a moved, rotated modelview before draw.
// Afterwards, both matrices and both stack depths must be unchanged, the matrix mode must be
// modelview, and the same texture must be bound. Depth testing and 2D texturing must be on once
// draw returns.
TEST_F(PlayerDraw, LeavesTheStateAsItFoundIt) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    p.plytexid = static_cast<int>(tex);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, -2, -10);
    glRotatef(30, 1, 0, 0);
    GLfloat proj0[16], model0[16], proj1[16], model1[16];
    GLint pdepth0, mdepth0, pdepth1, mdepth1, mode;
    glGetFloatv(GL_PROJECTION_MATRIX, proj0);
    glGetFloatv(GL_MODELVIEW_MATRIX, model0);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &pdepth0);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &mdepth0);

    p.draw();

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glGetFloatv(GL_PROJECTION_MATRIX, proj1);
    glGetFloatv(GL_MODELVIEW_MATRIX, model1);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &pdepth1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &mdepth1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(proj1[i], proj0[i]) << i;
        EXPECT_EQ(model1[i], model0[i]) << i;
    }
    EXPECT_EQ(pdepth1, pdepth0);
    EXPECT_EQ(mdepth1, mdepth0);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(tex));
    glDeleteTextures(1, &tex);
}

}  // namespace
