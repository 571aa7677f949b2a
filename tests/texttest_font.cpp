/*
 * Tests simplefontT against a live GL context: building 256 glyph display lists from a 256x256
 * sheet, the quad corners and texture coordinates of each glyph, which pixels printed text lights,
 * how state is restored after printing, the 1023-character cut, and when list blocks are deleted.
 * feedback turns draw calls into polygons by way of GL feedback mode, while mismatches and
 * topleftpixel read the framebuffer with a top-left origin. The fixture opens a W by W window,
 * resets both matrices, clears to black and sets white as the colour, so every lit pixel is one
 * covered by a glyph. Every sheet is written under the running test's name before it is loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <GL/gl.h>

#include "SimpleFont.h"
#include "glex.h"
#include "glwindow.h"
#include "mainmod.h"
#include "workdir.h"

namespace {

const int W = 512;  // the window is opened square, so one glyph unit is one pixel

// One vertex as feedback reports it: window x, y and depth, then texture s and t. The tie ordering
// lets vertices go into std::set and be sorted. Equality compares floats exactly, so expected
// values must come out bit for bit the same.
struct fbvertex {
    float x, y, z, s, t;
    bool operator<(const fbvertex& o) const {
        return std::tie(x, y, z, s, t) < std::tie(o.x, o.y, o.z, o.s, o.t);
    }
    bool operator==(const fbvertex& o) const {
        return x == o.x && y == o.y && z == o.z && s == o.s && t == o.t;
    }
};

std::ostream& operator<<(std::ostream& os, const fbvertex& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << " | " << v.s << ", " << v.t << ")";
}

// The polygons that draw() sends down the pipeline, in window coordinates.
std::vector<std::vector<fbvertex>> feedback(const std::function<void()>& draw) {
    // 2^18 floats. A quad record takes 2 + 4×11 = 46 floats, so the 1023 glyphs of the longest
    // case (about 47,000 floats) fit easily.
    std::vector<GLfloat> buf(1 << 18);
    glFeedbackBuffer(GLsizei(buf.size()), GL_3D_COLOR_TEXTURE, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Switching back to GL_RENDER returns the number of floats written, which is negative if the
    // buffer overflowed.
    GLint n = glRenderMode(GL_RENDER);
    std::vector<std::vector<fbvertex>> polys;
    EXPECT_GE(n, 0) << "feedback buffer overflow";
    for (GLint k = 0; k < n;) {
        GLint token = GLint(buf[k++]);
        // Any token other than a polygon would mean a record layout this parser does not read, so
        // parsing stops rather than misread the rest.
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        GLint count = GLint(buf[k++]);
        std::vector<fbvertex> poly;
        // GL_3D_COLOR_TEXTURE gives 11 floats per vertex, and only position and texture s and t
        // (offsets 7 and 8) are kept.
        for (GLint v = 0; v < count; ++v, k += 11)  // x y z, r g b a, s t r q
            poly.push_back({buf[k], buf[k + 1], buf[k + 2], buf[k + 7], buf[k + 8]});
        polys.push_back(poly);
    }
    return polys;
}

// Glyphs drawn: a quad arrives as one 4-vertex polygon or as two triangles.
int glyphcount(const std::vector<std::vector<fbvertex>>& polys) {
    // A polygon of n vertices counts as n−2 triangles, and each glyph makes two. For example, two
    // quads give 2+2 = 4, and four triangles give 4. Both count as 2 glyphs.
    int triangles = 0;
    for (const auto& p : polys) triangles += int(p.size()) - 2;
    return triangles / 2;
}

// Shoelace formula over the window coordinates, where y points up: positive for counter-clockwise
// corners, negative for clockwise.
float signedarea(const std::vector<fbvertex>& p) {
    float a = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        const fbvertex& u = p[k];
        const fbvertex& v = p[(k + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

struct rect {
    int left, top, w, h;  // pixels, from the top-left corner of the window
};

// Pixels whose lit state differs from "inside r"; the first one is described in *first.
int mismatches(rect r, std::string* first) {
    std::vector<rgba> frame = readframe(W, W);
    int bad = 0;
    for (int py = 0; py < W; ++py)
        for (int px = 0; px < W; ++px) {
            // The frame's rows run bottom-up, so screen row py from the top is row W−1−py.
            const rgba& p = frame[size_t(W - 1 - py) * W + px];
            // Text is white on a black clear, so a red value above half marks a lit pixel.
            bool lit = p.r > 128;
            // The rectangle is half-open. A zero-sized rectangle means no pixel may be lit.
            bool inside = px >= r.left && px < r.left + r.w && py >= r.top && py < r.top + r.h;
            if (lit != inside) {
                // Only the first bad pixel is described, which keeps the failure message short
                // while bad still counts all of them.
                if (bad == 0 && first) {
                    char msg[96];
                    std::snprintf(msg, sizeof msg, "pixel (%d, %d) from the top-left is %s", px, py,
                                  lit ? "lit" : "dark");
                    *first = msg;
                }
                ++bad;
            }
        }
    return bad;
}

// Pixel at (px, py) counted from the top-left corner.
rgba topleftpixel(int px, int py) { return readpixel(px, W - 1 - py); }

std::vector<GLfloat> matrix(GLenum which) {
    std::vector<GLfloat> m(16);
    glGetFloatv(which, m.data());
    return m;
}

GLint integer(GLenum which) {
    GLint v = 0;
    glGetIntegerv(which, &v);
    return v;
}

class fonttest : public ::testing::Test {
protected:
    workdir dir;

    // InitGL's projection is replaced by identity matrices, so each test sets up its own. glerrors
    // is called here with its result ignored, so TearDown's check for zero covers errors raised by
    // the test itself.
    void SetUp() override {
        openglwindow(W, W);
        InitGL(W, W);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        clear();
        glerrors();
    }

    void TearDown() override { EXPECT_EQ(glerrors(), 0); }

    // Depth is cleared together with colour, so earlier drawing cannot hide later drawing through
    // the depth test.
    static void clear() {
        glClearColor(0, 0, 0, 0);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A sheet named after the running test: the texture cache outlives every test.
    static std::string sheet(const std::function<rgba(int, int)>& pixel) {
        std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".tga";
        writetga(name, 256, 256, true, pixel);
        return name;
    }

    static std::string whitesheet() {
        return sheet([](int, int) { return rgba{255, 255, 255, 255}; });
    }
};

// The global myfont starts with no texture, no list base and both scales at 1. SetSize returns 1
// and sets the two scales on their own.
TEST_F(fonttest, NewFontHoldsNothingAndSetSizeSetsBothScales) {
    EXPECT_EQ(myfont.fonttexid, 0);
    EXPECT_EQ(myfont.listbase, 0u);
    EXPECT_EQ(myfont.sizex, 1.0f);
    EXPECT_EQ(myfont.sizey, 1.0f);

    simplefontT f;
    EXPECT_EQ(f.fonttexid, 0);
    EXPECT_EQ(f.listbase, 0u);
    EXPECT_EQ(f.sizex, 1.0f);
    EXPECT_EQ(f.sizey, 1.0f);
    EXPECT_EQ(f.SetSize(2.5f, 0.75f), 1);
    EXPECT_EQ(f.sizex, 2.5f);
    EXPECT_EQ(f.sizey, 0.75f);
}

// The sheet file is removed after each build, so builds 2 and 3 can only succeed through the
// texture cache. Every build must return the same texture id and leave exactly one block of 256
// lists alive.
TEST_F(fonttest, RebuildingKeepsOneBlockOfListsAndTheSameTexture) {
    std::string name = whitesheet();
    simplefontT f;
    std::vector<GLuint> bases;
    std::vector<int> textures;
    for (int k = 0; k < 3; ++k) {
        std::string out = capturestdout([&] { EXPECT_EQ(f.BuildFont(name.c_str()), 1); });
        EXPECT_EQ(out, "");
        ASSERT_NE(f.listbase, 0u);
        bases.push_back(f.listbase);
        textures.push_back(f.fonttexid);
        // Later builds must come from the cache, not from the file.
        dir.remove(name);
    }
    EXPECT_EQ(textures[1], textures[0]);
    EXPECT_EQ(textures[2], textures[0]);
    // Even with the file gone, loading by name gives back the cached id.
    EXPECT_EQ(LoadGLTexture(name.c_str()), textures[0]);

    // Every name of every block seen is a list exactly when it is in the current block.
    std::set<GLuint> names;
    // The union of every name in every block seen. If a rebuild reused the same base, the set
    // simply holds 256 names.
    for (GLuint b : bases)
        for (GLuint g = 0; g < 256; ++g) names.insert(b + g);
    for (GLuint n : names) {
        bool current = n >= f.listbase && n < f.listbase + 256;
        EXPECT_EQ(glIsList(n) == GL_TRUE, current) << "list " << n;
    }
}

// Without a sheet file, BuildFont still returns 1, prints TEXTURE ERROR, takes newid as fonttexid
// and creates all 256 lists.
TEST_F(fonttest, UnreadableSheetStillBuildsTheLists) {
    simplefontT f;
    std::string out = capturestdout([&] { EXPECT_EQ(f.BuildFont("nosheet-here.tga"), 1); });
    EXPECT_EQ(out, "TEXTURE ERROR\n");
    EXPECT_EQ(f.fonttexid, int(newid));
    ASSERT_NE(f.listbase, 0u);
    for (GLuint g = 0; g < 256; ++g) EXPECT_TRUE(glIsList(f.listbase + g)) << "glyph " << g;
}

TEST_F(fonttest, GlyphListsHoldTheCornerTableAndMoveThePen) {
    std::string name = whitesheet();
    simplefontT f;
    f.BuildFont(name.c_str());

    // One glyph unit is one pixel; y grows upward here.
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, W, 0, W, -1, 1);
    glMatrixMode(GL_MODELVIEW);

    const GLuint glyphs[] = {0, 17, 94, 255};
    for (GLuint g : glyphs) {
        SCOPED_TRACE("glyph " + std::to_string(g));
        glLoadIdentity();
        // Calling the same list twice shows the pen advance: the second quad sits 12 units to the
        // right of the first.
        auto polys = feedback([&] {
            glCallList(f.listbase + g);
            glCallList(f.listbase + g);
        });
        glLoadIdentity();
        EXPECT_EQ(glyphcount(polys), 2);

        // Glyph g sits in column g%16 and row g/16 of a 16×16 grid, each cell 0.0625 of the sheet.
        // For glyph 17 that gives cx = cy = 0.0625.
        float cx = float(g % 16) / 16;
        float cy = float(g / 16) / 16;
        std::vector<fbvertex> want;
        for (float pen : {0.0f, 12.0f}) {
            // Depth 0.5 is where z=0 lands under this ortho range and the default depth range. t
            // is counted down from the top of the sheet, and two of the corners are shifted a
            // further 0.01.
            want.push_back({pen + 16, 0, 0.5f, cx + 0.0625f, 1 - cy});
            want.push_back({pen + 0, 0, 0.5f, cx, 1 - cy - 0.01f});
            want.push_back({pen + 0, 16, 0.5f, cx, 1 - cy - 0.0625f});
            want.push_back({pen + 16, 16, 0.5f, cx + 0.0625f, 1 - cy - 0.0625f - 0.01f});
        }
        std::set<fbvertex> got;
        for (const auto& p : polys) {
            // The corners run clockwise with y up, counter-clockwise on the y-down screen.
            EXPECT_LT(signedarea(p), 0);
            got.insert(p.begin(), p.end());
        }
        // The set merges corners that two triangles share, and sorting want puts it in the set's
        // order for comparison.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(std::vector<fbvertex>(got.begin(), got.end()), want);
    }

    // A few of the coordinates as plain values.
    glLoadIdentity();
    auto polys = feedback([&] { glCallList(f.listbase + 17); });
    std::set<fbvertex> got;
    for (const auto& p : polys) got.insert(p.begin(), p.end());
    // Glyph 17: s = 0.0625+0.0625 = 0.125 and t = 1−0.0625 = 0.9375 at (16,0), and at (0,16) s =
    // 0.0625 and t = 1−0.125 = 0.875.
    EXPECT_EQ(got.count({16, 0, 0.5f, 0.125f, 0.9375f}), 1u);
    EXPECT_EQ(got.count({0, 16, 0.5f, 0.0625f, 0.875f}), 1u);
    glLoadIdentity();
}

// At scale 1 each character moves the pen 12 pixels and its glyph covers 16×16. "hi 1234 there!!"
// has 15 characters: 14×12+16 = 184 wide, and 368 at double width. "ab" is 12+16 = 28. The newline
// in "a\nb" neither draws nor advances, so its width is also 28. The "placed" case puts the text
// at 0.25 and 0.5 of the window, which is pixel (128, 256) from the top-left.
TEST_F(fonttest, PrintedTextCoversItsRectangle) {
    std::string name = whitesheet();
    simplefontT f;
    f.BuildFont(name.c_str());

    struct testcase {
        const char* what;
        float x, y, sx, sy;
        const char* fmt;
        int arg;
        rect covered;
    };
    const testcase cases[] = {
        {"overlay line", 0, 0, 1, 1, "hi %i there!!", 1234, {0, 0, 184, 16}},
        {"twice as wide", 0, 0, 2, 1, "hi %i there!!", 1234, {0, 0, 368, 16}},
        {"twice as tall", 0, 0, 1, 2, "x", 0, {0, 0, 16, 32}},
        {"two glyphs", 0, 0, 1, 1, "ab", 0, {0, 0, 28, 16}},
        {"line end between", 0, 0, 1, 1, "a\nb", 0, {0, 0, 28, 16}},
        {"control bytes only", 0, 0, 1, 1, "\x01\t\n\x1f", 0, {0, 0, 0, 0}},
        {"placed", 0.25f, 0.5f, 1, 1, "ab", 0, {128, 256, 28, 16}},
        {"empty", 0, 0, 1, 1, "", 0, {0, 0, 0, 0}},
    };
    for (const testcase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is cleared first, so pixels left from the previous case cannot count as lit.
        clear();
        f.SetSize(c.sx, c.sy);
        EXPECT_EQ(f.PrintText(c.x, c.y, c.fmt, c.arg), 1);
        std::string first;
        EXPECT_EQ(mismatches(c.covered, &first), 0) << first;
    }
}

TEST_F(fonttest, BytesDrawTheCellsOfTheSheet) {
    // Red (and blue, the same) names a cell's column and the half of the cell across;
    // green names its row from the bottom and the half of the cell down.
    std::string name = sheet([](int x, int y) {
        // Each channel value encodes a cell index times 16, plus 8 for the second half of the
        // cell, plus 4. For example, x = 20 gives 16+0+4 = 20.
        int across = (x / 16) * 16 + (x % 16 >= 8 ? 8 : 0) + 4;
        int down = (15 - y / 16) * 16 + (y % 16 >= 8 ? 8 : 0) + 4;
        return rgba{(unsigned char)across, (unsigned char)down, (unsigned char)across, 255};
    });
    simplefontT f;
    f.BuildFont(name.c_str());

    // Byte c draws glyph c - 32, sampled in the left part of each glyph.
    f.PrintText(0, 0, " A~\xff");
    // The bytes ' ', 'A', '~' and 0xFF are 32, 65, 126 and 255, which makes glyphs 0, 33, 94 and
    // 223.
    const int glyphs[] = {0, 33, 94, 223};
    for (int k = 0; k < 4; ++k) {
        int g = glyphs[k];
        // Sampled 6 pixels into each 12-pixel pen step and 8 pixels down. Glyph 33 should read red
        // near 20 (column 1) and green/16 equal to 2 (row 2).
        rgba p = topleftpixel(12 * k + 6, 8);
        EXPECT_NEAR(p.r, (g % 16) * 16 + 4, 2) << "glyph " << g;
        EXPECT_EQ(p.g / 16, g / 16) << "glyph " << g;
    }

    // A glyph is stored upside down in its cell, not mirrored.
    clear();
    f.PrintText(0, 0, "A");
    struct sample {
        int px, py, across, down;
    };
    const sample samples[] = {
        {3, 3, 20, 44},   // screen top left: lower left of the cell in the image
        {12, 3, 28, 44},  // screen top right: lower right
        {3, 11, 20, 36},  // screen bottom left: upper left
        {12, 11, 28, 36}, // screen bottom right: upper right
    };
    for (const sample& s : samples) {
        rgba p = topleftpixel(s.px, s.py);
        EXPECT_NEAR(p.r, s.across, 2) << s.px << ", " << s.py;
        EXPECT_NEAR(p.g, s.down, 2) << s.px << ", " << s.py;
    }
}

// Checked for every current matrix mode, with both empty and non-empty text. PrintText must put
// back the matrix mode, both matrices, both stack depths and each enable flag, and it leaves the
// font's texture bound even when the text is empty.
TEST_F(fonttest, PrintingLeavesMatricesModeAndEnablesAsTheyWere) {
    std::string name = whitesheet();
    simplefontT f;
    f.BuildFont(name.c_str());

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A perspective projection and a moved, rotated modelview would show up as changed if printing
    // loaded identities and never restored them.
    glFrustum(-1, 1, -0.75, 0.75, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, -3);
    glRotatef(30, 0, 0, 1);

    const GLenum caps[] = {GL_TEXTURE_2D, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE};
    const GLenum modes[] = {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE};
    const char* texts[] = {"", "hi 1234 there!!"};
    for (const char* text : texts)
        for (GLenum mode : modes) {
            SCOPED_TRACE(std::string("text \"") + text + "\", mode " + std::to_string(mode));
            glMatrixMode(mode);
            auto projection = matrix(GL_PROJECTION_MATRIX);
            auto modelview = matrix(GL_MODELVIEW_MATRIX);
            GLint pdepth = integer(GL_PROJECTION_STACK_DEPTH);
            GLint mdepth = integer(GL_MODELVIEW_STACK_DEPTH);
            std::vector<GLboolean> enabled;
            for (GLenum cap : caps) enabled.push_back(glIsEnabled(cap));

            EXPECT_EQ(f.PrintText(0, 0, text), 1);

            EXPECT_EQ(integer(GL_MATRIX_MODE), GLint(mode));
            EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), projection);
            EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), modelview);
            EXPECT_EQ(integer(GL_PROJECTION_STACK_DEPTH), pdepth);
            EXPECT_EQ(integer(GL_MODELVIEW_STACK_DEPTH), mdepth);
            for (size_t k = 0; k < enabled.size(); ++k) EXPECT_EQ(glIsEnabled(caps[k]), enabled[k]);
            EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), f.fonttexid);
        }
    glMatrixMode(GL_MODELVIEW);
}

// A null format returns 1 without drawing, without changing the matrix mode and without binding
// the font texture.
TEST_F(fonttest, NullFormatTouchesNothing) {
    std::string name = whitesheet();
    simplefontT f;
    f.BuildFont(name.c_str());
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);

    EXPECT_EQ(f.PrintText(0, 0, nullptr), 1);

    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(mismatches({0, 0, 0, 0}, nullptr), 0);
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(fonttest, LongTextIsCutAt1023Characters) {
    std::string name = whitesheet();
    simplefontT f;
    f.BuildFont(name.c_str());
    // At 1/32 a glyph is 0.5 pixels wide, so even 1023 glyphs end at 383.75 pixels, inside the
    // window and clear of any clipping.
    f.SetSize(1.0f / 32, 1);  // the pen moves 0.375 pixels per character

    struct testcase {
        int length, glyphs;
    };
    const testcase cases[] = {{1, 1}, {1023, 1023}, {1024, 1023}, {2000, 1023}};
    for (const testcase& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        std::string text(size_t(c.length), 'A');
        auto polys = feedback([&] { f.PrintText(0, 0, "%s", text.c_str()); });
        EXPECT_EQ(glyphcount(polys), c.glyphs);
        float right = 0;
        for (const auto& p : polys)
            for (const auto& v : p) right = std::max(right, v.x);
        // The right edge is the last pen position plus one glyph width: 0.5 for one glyph and
        // (12×1022+16)/32 = 383.75 for 1023.
        EXPECT_EQ(right, float(12 * (c.glyphs - 1) + 16) / 32);

        // The same cut when the long text is the format itself.
        auto direct = feedback([&] { f.PrintText(0, 0, text.c_str()); });
        EXPECT_EQ(glyphcount(direct), c.glyphs);
    }
}

TEST_F(fonttest, DestructorDeletesListsOnlyWhileTheContextIsLive) {
    std::string name = whitesheet();

    GLuint base;
    {
        simplefontT f;
        f.BuildFont(name.c_str());
        base = f.listbase;
    }
    // Leaving the scope ran the destructor, which deleted all 256 lists.
    for (GLuint g = 0; g < 256; ++g) EXPECT_FALSE(glIsList(base + g)) << "glyph " << g;

    simplefontT* f = new simplefontT;
    f->BuildFont(name.c_str());
    base = f->listbase;
    // With glready false the destructor leaves the lists in place. The test then deletes them
    // itself so they do not carry over into later tests.
    glready = false;
    delete f;
    glready = true;
    for (GLuint g = 0; g < 256; ++g) EXPECT_TRUE(glIsList(base + g)) << "glyph " << g;
    glDeleteLists(base, 256);
}

}  // namespace
