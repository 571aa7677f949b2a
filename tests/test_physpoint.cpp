// The damped motion step and placing a point at rest.
#include <gtest/gtest.h>

#include "physpoint.h"

namespace {
// The z values and radius are distinctive, so tests can see that dophys and teleport never touch
// them.
physpoint make(float cx, float cy, float ox, float oy)
{
    physpoint p;
    p.c.setpos(cx, cy);
    p.o.setpos(ox, oy);
    p.c.z = 3.5f;
    p.o.z = -1.25f;
    p.rad = 0.5f;
    return p;
}
}

// With c = (4, 2) and o = (0, 2) the velocity c - o is 4 along x.
TEST(Physpoint, WorkedExampleBothBranches) {
    struct Case {
        float timediv;
        float cx, cy, ox, oy;
    };
    const Case cases[] = {
        {2, 5.5f, 2, 2.5f, 2},
        {1, 6, 2, 4, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timediv);
        physpoint p = make(4, 2, 0, 2);
        p.dophys(0.5f, k.timediv);
        EXPECT_EQ(p.c.x, k.cx);
        EXPECT_EQ(p.c.y, k.cy);
        EXPECT_EQ(p.o.x, k.ox);
        EXPECT_EQ(p.o.y, k.oy);
        EXPECT_EQ(p.c.z, 3.5f);
        EXPECT_EQ(p.o.z, -1.25f);
        EXPECT_EQ(p.rad, 0.5f);
    }
}

TEST(Physpoint, Damping) {
    struct Case {
        const char* name;
        float drag, timediv;
        float vx;     // velocity before, along x
        float adv;    // advance of c in one step
        float vafter; // velocity after
    };
    const Case cases[] = {
        {"drag 1 keeps the velocity", 1, 2, 2, 1, 2},
        {"drag 0 halves it", 0, 2, 2, 0.5f, 1},
        {"drag 0.5 single step", 0.5f, 1, 4, 2, 2},
        {"at rest stays at rest", 0.3f, 2, 0, 0, 0},
        {"at rest, single step", 0.7f, 1, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Putting o at x = 10 and c at 10 + vx makes the velocity exactly vx along x, with nothing
        // along y.
        physpoint p = make(10 + k.vx, -3, 10, -3);
        p.dophys(k.drag, k.timediv);
        EXPECT_EQ(p.c.x, 10 + k.vx + k.adv);
        EXPECT_EQ(p.c.x - p.o.x, k.vafter);
        EXPECT_EQ(p.c.y, -3.0f);
        EXPECT_EQ(p.o.y, -3.0f);
        EXPECT_EQ(p.c.z, 3.5f);
        EXPECT_EQ(p.o.z, -1.25f);
        EXPECT_EQ(p.rad, 0.5f);
    }
}

TEST(Physpoint, SingleStepLeavesOldAtOldCentre) {
    physpoint p = make(1, 2, 0, 1);
    // The velocity is (1, 1); scaled by 0.25 it becomes (0.25, 0.25), which is added to c, and o
    // takes c's old value.
    p.dophys(0.25f, 1);
    EXPECT_EQ(p.o.x, 1.0f);
    EXPECT_EQ(p.o.y, 2.0f);
    EXPECT_EQ(p.c.x, 1.25f);
    EXPECT_EQ(p.c.y, 2.25f);
}

TEST(Physpoint, DragOfTheGameOverOneFrame) {
    // 0.98 keeps 0.99 per step, so 0.9801 per frame, to within float precision.
    physpoint p = make(1, 0, 0, 0);
    p.dophys(0.98f, 2);
    EXPECT_FLOAT_EQ(p.c.x - p.o.x, 0.99f);
    p.dophys(0.98f, 2);
    EXPECT_FLOAT_EQ(p.c.x - p.o.x, 0.9801f);
}

TEST(Physpoint, TeleportStopsAndKeepsHeights) {
    physpoint p = make(7, 8, 5, 9);
    // c and o are both set to the new spot, so the velocity drops to zero.
    p.teleport(3, -1);
    EXPECT_EQ(p.c.x, 3.0f);
    EXPECT_EQ(p.c.y, -1.0f);
    EXPECT_EQ(p.o.x, 3.0f);
    EXPECT_EQ(p.o.y, -1.0f);
    EXPECT_EQ(p.c.z, 3.5f);
    EXPECT_EQ(p.o.z, -1.25f);
    EXPECT_EQ(p.rad, 0.5f);
}
