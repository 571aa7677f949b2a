// Plan vectors: every operation works on x and y and leaves heights alone.
#include <gtest/gtest.h>

#include "line2d.h"
#include "vector2d.h"

namespace {
// Builds a vector with a height, since the two-argument constructor sets only x and y; the tests
// use it to check that z survives or is ignored.
vector2d v3(float x, float y, float z)
{
    vector2d v(x, y);
    v.z = z;
    return v;
}
}

TEST(Vector, DefaultIsOrigin) {
    vector2d v;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
}

// Assigning from (5,6,9) takes x and y but leaves the target's height of 1.
TEST(Vector, AssignmentKeepsTargetHeight) {
    vector2d target = v3(0, 0, 1);
    target = v3(5, 6, 9);
    EXPECT_EQ(target.x, 5.0f);
    EXPECT_EQ(target.y, 6.0f);
    EXPECT_EQ(target.z, 1.0f);
}

TEST(Vector, InPlaceOperationsKeepHeight) {
    struct Case {
        const char* name;
        void (*op)(vector2d&);
        float x, y;
    };
    // Each case starts from (1,-2,7): += (1,2) gives (2,0), scalef(2) gives (2,-4), divf(4) gives
    // (0.25,-0.5).
    const Case cases[] = {
        {"setpos", [](vector2d& v) { v.setpos(2, 3); }, 2, 3},
        {"+=", [](vector2d& v) { v += vector2d(1, 2); }, 2, 0},
        {"-=", [](vector2d& v) { v -= vector2d(1, 2); }, 0, -4},
        {"scalef", [](vector2d& v) { v.scalef(2); }, 2, -4},
        {"divf", [](vector2d& v) { v.divf(4); }, 0.25f, -0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets a fresh vector, so one operation's result never feeds the next.
        vector2d v = v3(1, -2, 7);
        k.op(v);
        EXPECT_EQ(v.x, k.x);
        EXPECT_EQ(v.y, k.y);
        EXPECT_EQ(v.z, 7.0f);
    }
}

TEST(Vector, ResultsOfOperations) {
    struct Case {
        const char* name;
        vector2d got;
        float x, y;
    };
    const vector2d a(1, -3);
    // The getperp cases turn a quarter turn counter-clockwise: (1,0) goes to (0,1), and (0,1) goes
    // to (-1,0).
    const Case cases[] = {
        {"getperp (1,0)", vector2d(1, 0).getperp(), 0, 1},
        {"getperp (0,1)", vector2d(0, 1).getperp(), -1, 0},
        {"+", vector2d(1, 2) + vector2d(3, 5), 4, 7},
        {"-", vector2d(1, 2) - vector2d(3, 5), -2, -3},
        {"scalefr", a.scalefr(2), 2, -6},
        {"divfr", vector2d(2, 8).divfr(4), 0.5f, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.got.x, k.x);
        EXPECT_EQ(k.got.y, k.y);
    }
    // The returning forms leave their operand alone.
    EXPECT_EQ(a.x, 1.0f);
    EXPECT_EQ(a.y, -3.0f);
    // Unlike a, b is not const, so divfr is checked for leaving a modifiable operand unchanged.
    vector2d b(2, 8);
    vector2d half = b.divfr(4);
    EXPECT_EQ(half.x, 0.5f);
    EXPECT_EQ(b.x, 2.0f);
    EXPECT_EQ(b.y, 8.0f);
}

TEST(Vector, ScalarProducts) {
    struct Case {
        const char* name;
        float got, want;
    };
    // The expected values match x1*y2 - y1*x2 for crossz: 1 for (1,0),(0,1), -1 swapped, and 2-2 =
    // 0 for parallel vectors; dot is 1*3+2*4 = 11 and magsqr 9+16 = 25, all exact in float.
    const Case cases[] = {
        {"crossz x,y", crossz(vector2d(1, 0), vector2d(0, 1)), 1},
        {"crossz y,x", crossz(vector2d(0, 1), vector2d(1, 0)), -1},
        {"crossz parallel", crossz(vector2d(2, 2), vector2d(1, 1)), 0},
        {"dot", dot(vector2d(1, 2), vector2d(3, 4)), 11},
        {"magsqr", vector2d(3, 4).magsqr(), 25},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.got, k.want);
    }
}

TEST(Vector, HeightIsIgnoredByProducts) {
    // Counting z would give 10011 here and 169 for the magsqr below; the expected values are the
    // plane ones.
    EXPECT_EQ(dot(v3(1, 2, 100), v3(3, 4, 100)), 11.0f);
    EXPECT_EQ(crossz(v3(1, 0, 5), v3(0, 1, -5)), 1.0f);
    EXPECT_EQ(v3(3, 4, 12).magsqr(), 25.0f);
}
