// Wall lines: length, the capsule test, wall bounces and landing on wall tops.
#include <gtest/gtest.h>

#include <cmath>

#include "line2d.h"

namespace {

// A position with height, so that each case table can give a position as one brace list.
struct pt {
    float x, y, z;
};

// line.setup keeps pointers to the two vertices, so the vertices live in the fixture beside the
// line for as long as the line is used.
struct linefix : ::testing::Test {
    vector2d verts[2];
    line2d line;

    void setline(float x1, float y1, float x2, float y2)
    {
        verts[0].setpos(x1, y1);
        verts[1].setpos(x2, y2);
        line.setup(verts[0], verts[1]);
    }
    // c is the current position and o the previous one; docol treats c - o as the velocity, so
    // each case sets speed and direction through this pair.
    static physpoint point(float rad, pt c, pt o)
    {
        physpoint p;
        p.rad = rad;
        p.c.setpos(c.x, c.y);
        p.c.z = c.z;
        p.o.setpos(o.x, o.y);
        p.o.z = o.z;
        return p;
    }
};

// Compares all six coordinates exactly; the case values are all exact in binary.
void expectat(const physpoint& p, pt c, pt o)
{
    EXPECT_EQ(p.c.x, c.x);
    EXPECT_EQ(p.c.y, c.y);
    EXPECT_EQ(p.c.z, c.z);
    EXPECT_EQ(p.o.x, o.x);
    EXPECT_EQ(p.o.y, o.y);
    EXPECT_EQ(p.o.z, o.z);
}

} // namespace

TEST_F(linefix, SetupBindsVerticesAndMeasuresInDouble) {
    // A 3-4-5 triangle gives a length of exactly 5.
    setline(0, 0, 3, 4);
    EXPECT_EQ(line.p1, &verts[0]);
    EXPECT_EQ(line.p2, &verts[1]);
    EXPECT_EQ(line.len, 5.0f);

    // A length where single-precision arithmetic gives a different float.
    const float a = -2.40540552f, b = 134.43396f, c = -20.8965511f, d = 258.354828f;
    setline(a, b, c, d);
    // len is the distance worked out in double and only then rounded to float.
    EXPECT_EQ(line.len, (float)std::hypot((double)a - (double)c, (double)b - (double)d));
    EXPECT_NE(line.len, sqrtf((a - c) * (a - c) + (b - d) * (b - d)));
}

TEST(Line2d, Construction) {
    line2d line;
    EXPECT_EQ(line.sectionnum, 0);
    EXPECT_EQ(line.dir.x, 0.0f);
    EXPECT_EQ(line.dir.y, 0.0f);
    // getperp turns (x, y) into (-y, x), so (2, 3) gives (-3, 2).
    line.dir.setpos(2, 3);
    vector2d perp = line.getperp();
    EXPECT_EQ(perp.x, -3.0f);
    EXPECT_EQ(perp.y, 2.0f);
}

// Every case against the line (0, 0) to (4, 0): exact results.
TEST_F(linefix, DocolCases) {
    // Each case gives the point before docol, the flip flag, the wall top, what docol returns and
    // the point afterwards.
    struct Case {
        const char* name;
        float rad;
        pt c, o;
        bool flip;
        float walltop;
        bool result;
        pt cafter, oafter;
    };
    // Along +x the right side is y < 0. With flip false only a point on that side is pushed, while
    // with flip true both sides are. A top of -10000 acts like a full wall.
    const float W = FULLWALL;
    // In "wall from the right" c.y goes from -0.375 to -0.5625 and o.y from -0.5 to -0.4375, so
    // the y velocity of 0.125 becomes -0.125 while x and the heights stay. A distance of exactly
    // rad, or an end distance of exactly -rad or len + rad, counts as no contact.
    const Case cases[] = {
        {"wall from the right", 0.5f, {1, -0.375f, 7}, {0.875f, -0.5f, 6}, false, W,
         true, {1, -0.5625f, 7}, {0.875f, -0.4375f, 6}},
        {"wall from the right, flip true", 0.5f, {1, -0.375f, 7}, {0.875f, -0.5f, 6}, true, W,
         true, {1, -0.5625f, 7}, {0.875f, -0.4375f, 6}},
        {"wall from the left, flip false passes", 0.5f, {1, 0.375f, 7}, {0.875f, 0.5f, 6}, false, W,
         false, {1, 0.375f, 7}, {0.875f, 0.5f, 6}},
        {"wall from the left, flip true", 0.5f, {1, 0.375f, 7}, {0.875f, 0.5f, 6}, true, W,
         true, {1, 0.5625f, 7}, {0.875f, 0.4375f, 6}},
        {"moving away is turned back", 0.5f, {1, -0.375f, 0}, {1, -0.25f, 0}, false, W,
         true, {1, -0.5625f, 0}, {1, -0.6875f, 0}},
        {"a quarter of the radius stays in contact", 0.5f, {1, -0.125f, 0}, {1, -0.125f, 0}, false, W,
         true, {1, -0.3125f, 0}, {1, -0.3125f, 0}},
        {"previous position on the line, flip false", 0.5f, {1, -0.25f, 0}, {0.5f, 0, 0}, false, W,
         false, {1, -0.25f, 0}, {0.5f, 0, 0}},
        {"previous position on the line, flip true", 0.5f, {1, -0.25f, 0}, {0.5f, 0, 0}, true, W,
         false, {1, -0.25f, 0}, {0.5f, 0, 0}},
        {"exactly rad from the segment", 0.5f, {2, -0.5f, 0}, {2, -0.75f, 0}, false, W,
         false, {2, -0.5f, 0}, {2, -0.75f, 0}},
        {"exactly rad from the segment, top", 0.5f, {2, -0.5f, 0}, {2, -0.5f, 2}, false, 1,
         false, {2, -0.5f, 0}, {2, -0.5f, 2}},
        {"dist exactly -rad", 0.5f, {-0.5f, 0, 0}, {-0.5f, 0, 2}, false, 1,
         false, {-0.5f, 0, 0}, {-0.5f, 0, 2}},
        {"dist exactly len + rad", 0.5f, {4.5f, 0, 0}, {4.5f, 0, 2}, false, 1,
         false, {4.5f, 0, 0}, {4.5f, 0, 2}},
        {"just inside the end", 0.5f, {4.25f, 0, 0}, {4.25f, 0, 2}, false, 1,
         true, {4.25f, 0, 1}, {4.25f, 0, 2}},
        {"top landing", 0.5f, {2, 0.25f, 1.125f}, {2, 0.25f, 1.375f}, false, 1.25f,
         true, {2, 0.25f, 1.25f}, {2, 0.25f, 1.375f}},
        {"top landing from the left with flip false", 0.5f, {2, 0.25f, 1.125f}, {2, 0.5f, 1.375f}, false, 1.25f,
         true, {2, 0.25f, 1.25f}, {2, 0.5f, 1.375f}},
        {"previous height equal to the top lands", 0.5f, {2, -0.25f, 1}, {2, -0.25f, 1.25f}, false, 1.25f,
         true, {2, -0.25f, 1.25f}, {2, -0.25f, 1.25f}},
        {"height equal to the top", 0.5f, {2, -0.25f, 1.25f}, {2, -0.25f, 2}, false, 1.25f,
         false, {2, -0.25f, 1.25f}, {2, -0.25f, 2}},
        {"rising through the top", 0.5f, {2, -0.25f, 1.5f}, {2, -0.25f, 1}, false, 1.25f,
         false, {2, -0.25f, 1.5f}, {2, -0.25f, 1}},
        {"below the top all along", 0.5f, {2, -0.25f, 0}, {2, -0.25f, 1}, false, 1.25f,
         false, {2, -0.25f, 0}, {2, -0.25f, 1}},
        {"a top of -10000 is a full wall", 0.5f, {1, -0.375f, -20000}, {0.875f, -0.5f, -5000}, false, -10000.0f,
         true, {1, -0.5625f, -20000}, {0.875f, -0.4375f, -5000}},
        {"a top of -10000 from the left", 0.5f, {1, 0.375f, -20000}, {0.875f, 0.5f, -5000}, false, -10000.0f,
         false, {1, 0.375f, -20000}, {0.875f, 0.5f, -5000}},
    };
    // The line is set once, and the len check in each case confirms that docol leaves it as it is.
    setline(0, 0, 4, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        physpoint p = point(k.rad, k.c, k.o);
        // With a wall top, a point lands when its previous height is at or above the top and its
        // current height is below it: c.z becomes the top and o is untouched, whatever the side or
        // flip.
        EXPECT_EQ(line.docol(p, k.flip, k.walltop), k.result);
        expectat(p, k.cafter, k.oafter);
        EXPECT_EQ(p.rad, k.rad);
        EXPECT_EQ(line.len, 4.0f);
    }
}

TEST_F(linefix, DocolOnTheReversedLineSwapsTheSides) {
    // From (4, 0) to (0, 0) the right side is y > 0.
    setline(4, 0, 0, 0);
    physpoint p = point(0.5f, {1, 0.375f, 0}, {0.875f, 0.5f, 0});
    EXPECT_TRUE(line.docol(p, false, FULLWALL));
    expectat(p, {1, 0.5625f, 0}, {0.875f, 0.4375f, 0});
    physpoint q = point(0.5f, {1, -0.375f, 0}, {0.875f, -0.5f, 0});
    EXPECT_FALSE(line.docol(q, false, FULLWALL));
    expectat(q, {1, -0.375f, 0}, {0.875f, -0.5f, 0});
}

TEST_F(linefix, CapsuleEndNormal) {
    setline(0, 0, 4, 0);
    // The point is past the end at x = 4 but within rad of vertex (4, 0), so the capsule's round
    // end applies.
    physpoint p = point(0.5f, {4.25f, -0.25f, 0}, {4.25f, -0.375f, 0});
    ASSERT_TRUE(line.docol(p, false, FULLWALL));
    // The centre moves along the normal from the end vertex.
    float mx = p.c.x - 4.25f, my = p.c.y + 0.25f;
    float m = std::sqrt(mx * mx + my * my);
    EXPECT_NEAR(mx / m, 0.70710678f, 1e-6f);
    EXPECT_NEAR(my / m, -0.70710678f, 1e-6f);
    // The velocity (0, 0.125) reflected about the normal (0.707, -0.707) gives (0.125, 0).
    EXPECT_NEAR(p.c.x - p.o.x, 0.125f, 1e-6f);
    EXPECT_NEAR(p.c.y - p.o.y, 0.0f, 1e-6f);
}

TEST_F(linefix, ZeroLengthLine) {
    setline(2, 1, 2, 1);
    EXPECT_EQ(line.len, 0.0f);
    // A zero-length line pushes nothing from either side.
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip);
        physpoint p = point(0.5f, {2.25f, 1, 0}, {2.5f, 1.25f, 0});
        EXPECT_FALSE(line.docol(p, flip, FULLWALL));
        expectat(p, {2.25f, 1, 0}, {2.5f, 1.25f, 0});
    }
    // As a wall top it catches a sinking point within rad of the vertex.
    physpoint p = point(0.5f, {2.25f, 0.75f, 0.5f}, {2.25f, 0.75f, 2});
    // (2.25, 0.75) lies about 0.354 from the vertex, within rad 0.5, so the sinking point lands on
    // top 1.
    EXPECT_TRUE(line.docol(p, false, 1));
    expectat(p, {2.25f, 0.75f, 1}, {2.25f, 0.75f, 2});
    // Assignment would keep the old heights, so each case gets a new point.
    physpoint q = point(0.5f, {2.5f, 1, 0.5f}, {2.5f, 1, 2});
    // (2.5, 1) is exactly rad from the vertex, which counts as no contact, as in the other
    // boundary cases.
    EXPECT_FALSE(line.docol(q, true, 1));
    EXPECT_EQ(q.c.z, 0.5f);
    EXPECT_EQ(line.len, 0.0f);
}

TEST_F(linefix, CentreOnTheSegmentStaysFinite) {
    setline(0, 0, 4, 0);
    struct Case {
        const char* name;
        float oy;
        bool flip;
    };
    const Case cases[] = {
        {"from the right", -0.25f, false},
        {"from the right, flip true", -0.25f, true},
        {"from the left, flip true", 0.25f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // c lies on the line itself, so only o's y shows which side the point came from.
        physpoint p = point(0.5f, {2, 0, 3}, {2.125f, k.oy, 3});
        EXPECT_TRUE(line.docol(p, k.flip, FULLWALL));
        for (float v : {p.c.x, p.c.y, p.o.x, p.o.y}) EXPECT_TRUE(std::isfinite(v));
        // Mirrored at the line: same speed, heading back to the side it came from.
        EXPECT_EQ(p.c.x - p.o.x, -0.125f);
        EXPECT_EQ(p.c.y - p.o.y, k.oy);
        EXPECT_EQ(p.c.z, 3.0f);
        EXPECT_EQ(p.o.z, 3.0f);
    }
}
