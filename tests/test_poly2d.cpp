// Polygon sides with their wall ranges, and polygons: inside test, centre,
// side orientation, floor support and walls.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "poly2d.h"

namespace {

// Tests polygon sides with their wall ranges, and poly2d's inside test, centre, flipped flags and
// floor and wall collisions, all declared in poly2d.h. The world helper builds vertices, lines and
// polygons and gives every side its polygon's floor and roof with alone set. It then calls
// getcentre and sortflipped on each polygon. wallranges runs checkagainst between the sides of
// every ordered pair of distinct polygons, then gives each side that is still alone one range from
// floor to roof. The tests check the ranges appended, pnpoly's answers on edges and corners, and
// how docolfloor and docolwall move a physpoint.
struct range2 {
    float low, high;
};

// Copies the low and high of each entry in a side's range list, keeping their order.
std::vector<range2> ranges(const lc& side)
{
    std::vector<range2> out;
    for (const wallrangeT& r : side.range) out.push_back({r.low, r.high});
    return out;
}

// The counts must match exactly, then each pair is compared exactly in order, so the same ranges
// in another order fail.
void expectranges(const lc& side, const std::vector<range2>& want)
{
    std::vector<range2> got = ranges(side);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].low, want[i].low);
        EXPECT_EQ(got[i].high, want[i].high);
    }
}

// One polygon to build: its floor, its roof and indexes into the world's lines.
struct polyspec {
    float floor, roof;
    std::vector<int> lines;
};

// A level in miniature, built the way the level loader builds one: vertices,
// lines bound to them, polygons with their sides, then centres, orientation
// and, on request, the wall range pass.
class world {
public:
    std::vector<vector2d> verts;
    // lines is sized once in the initialiser and never grows, so the pointers &lines[k] that the
    // sides keep stay valid for the world's lifetime.
    std::vector<line2d> lines;
    // Allocated with new[] in the constructor and freed by the destructor. Each polygon's side
    // array is allocated here too.
    poly2d* polys = nullptr;
    int polynum = 0;

    world(const std::vector<std::pair<float, float>>& v, const std::vector<std::pair<int, int>>& l,
          const std::vector<polyspec>& p)
        : verts(v.size()), lines(l.size())
    {
        for (size_t i = 0; i < v.size(); ++i) verts[i].setpos(v[i].first, v[i].second);
        for (size_t i = 0; i < l.size(); ++i) lines[i].setup(verts[l[i].first], verts[l[i].second]);
        polynum = (int)p.size();
        polys = new poly2d[polynum];
        for (int i = 0; i < polynum; ++i) {
            poly2d& q = polys[i];
            q.lnum = (int)p[i].lines.size();
            q.l = new lc[q.lnum];
            q.floor = p[i].floor;
            q.roof = p[i].roof;
            for (int k = 0; k < q.lnum; ++k) q.l[k].l = &lines[p[i].lines[k]];
        }
        // Every side starts with its own polygon's floor and roof and with alone set, before any
        // wallranges pass.
        for (int i = 0; i < polynum; ++i)
            for (int k = 0; k < polys[i].lnum; ++k) {
                polys[i].l[k].low = polys[i].floor;
                polys[i].l[k].high = polys[i].roof;
                polys[i].l[k].alone = true;
            }
        // Each polygon's centre is found before sortflipped runs on it.
        for (int i = 0; i < polynum; ++i) {
            polys[i].getcentre();
            polys[i].sortflipped();
        }
    }
    ~world() { delete[] polys; }
    // A copy would delete polys twice. square can still return a world by value, because since
    // C++17 a returned prvalue is built in place.
    world(const world&) = delete;
    world& operator=(const world&) = delete;

    // checkagainst only changes anything when both sides point at the same line object, as
    // DifferentLineObjectsChangeNothing shows. Because every ordered pair is visited, each side
    // sharing a line collects additions from every other polygon on that line, in polygon order.
    void wallranges()
    {
        for (int p = 0; p < polynum; ++p)
            for (int q = 0; q < polynum; ++q) {
                // Skipping q == p means a line listed twice in one polygon is never compared with
                // itself.
                if (q == p) continue;
                for (int i = 0; i < polys[p].lnum; ++i)
                    for (int j = 0; j < polys[q].lnum; ++j) polys[p].l[i].checkagainst(polys[q].l[j]);
            }
        // Sides that checkagainst touched have alone cleared and keep only what it appended.
        for (int p = 0; p < polynum; ++p)
            for (int i = 0; i < polys[p].lnum; ++i)
                if (polys[p].l[i].alone) {
                    wallrangeT r;
                    r.low = polys[p].floor;
                    r.high = polys[p].roof;
                    polys[p].l[i].range.push_back(r);
                }
    }
};

// The square (0, 0), (1, 0), (1, 1), (0, 1) scaled by s, sides listed
// clockwise seen from above, every line running clockwise.
world square(float s, float floor = 0, float roof = 10)
{
    // The sides in order are left, top, right and bottom, so l[3] is the bottom side y = 0, from
    // (s, 0) to (0, 0).
    return world({{0, 0}, {0, s}, {s, s}, {s, 0}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
                 {{floor, roof, {0, 1, 2, 3}}});
}

physpoint point(float rad, float cx, float cy, float cz, float ox, float oy, float oz)
{
    physpoint p;
    p.rad = rad;
    p.c.setpos(cx, cy);
    p.c.z = cz;
    p.o.setpos(ox, oy);
    p.o.z = oz;
    return p;
}

} // namespace

// Both sides share one line object. The entry {-1, -2} is placed first to show that checkagainst
// only appends to a and leaves b's list empty, while both lose alone. Some results: A [0,10] with
// B [2,8] gets the gaps [0,2] and [8,10], and A [2,8] inside B [0,10] gets nothing.
TEST(Checkagainst, SharedLineTable) {
    struct Case {
        range2 a, b;
        std::vector<range2> appended;
    };
    const Case cases[] = {
        {{0, 10}, {2, 10}, {{0, 2}, {0, 2}, {10, 10}}},
        {{2, 10}, {0, 10}, {{10, 10}}},
        {{0, 10}, {0, 10}, {{10, 10}, {0, 0}, {0, 0}, {10, 10}}},
        {{0, 10}, {2, 8}, {{0, 2}, {8, 10}}},
        {{2, 8}, {0, 10}, {}},
        {{0, 2}, {5, 10}, {{0, 5}}},
        {{5, 10}, {0, 2}, {{2, 10}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "A [" << k.a.low << ", " << k.a.high << "] B [" << k.b.low
                                        << ", " << k.b.high << "]");
        line2d line;
        lc a, b;
        a.l = b.l = &line;
        a.low = k.a.low;
        a.high = k.a.high;
        b.low = k.b.low;
        b.high = k.b.high;
        a.alone = b.alone = true;
        wallrangeT first = {-1, -2};
        a.range.push_back(first);
        a.checkagainst(b);
        EXPECT_FALSE(a.alone);
        EXPECT_FALSE(b.alone);
        std::vector<range2> want = {{-1, -2}};
        want.insert(want.end(), k.appended.begin(), k.appended.end());
        expectranges(a, want);
        EXPECT_TRUE(b.range.empty());
    }
}

// Two line objects with the same endpoints count as different lines: no range is added and neither
// alone flag changes, in either direction.
TEST(Checkagainst, DifferentLineObjectsChangeNothing) {
    vector2d v[2];
    v[1].setpos(1, 0);
    line2d l1, l2;
    l1.setup(v[0], v[1]);
    l2.setup(v[0], v[1]);
    lc a, b;
    a.l = &l1;
    b.l = &l2;
    a.low = b.low = 0;
    a.high = b.high = 10;
    a.alone = true;
    b.alone = false;
    a.checkagainst(b);
    b.checkagainst(a);
    EXPECT_TRUE(a.alone);
    EXPECT_FALSE(b.alone);
    EXPECT_TRUE(a.range.empty());
    EXPECT_TRUE(b.range.empty());
}

// A's shared side l[2] and B's shared side l[3] get exactly the first and second rows of the
// SharedLineTable results, because A is [0, 10] and B is [2, 10]. Every other side keeps its
// single floor-to-roof range.
TEST(Wallranges, TwoNeighbours) {
    // A (floor 0, roof 10) left of x = 1, B (floor 2, roof 10) right of it.
    world w({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 1}, {2, 0}},
            {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}, {4, 5}, {5, 3}},
            {{0, 10, {0, 1, 2, 3}}, {2, 10, {4, 5, 6, 2}}});
    w.wallranges();
    for (int k : {0, 1, 3}) expectranges(w.polys[0].l[k], {{0, 10}});
    expectranges(w.polys[0].l[2], {{0, 2}, {0, 2}, {10, 10}});
    for (int k : {0, 1, 2}) expectranges(w.polys[1].l[k], {{2, 10}});
    expectranges(w.polys[1].l[3], {{10, 10}});
}

TEST(Wallranges, LineSharedByThreePolygons) {
    // Three triangles on the line (0, 0) to (1, 0).
    world w({{0, 0}, {1, 0}, {0.5f, 1}, {0.5f, -1}, {0.5f, 2}},
            {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 0}, {1, 4}, {4, 0}},
            {{0, 10, {1, 2, 0}}, {2, 10, {0, 3, 4}}, {0, 8, {6, 0, 5}}});
    w.wallranges();
    // The first three entries come from polygon 1 and the last three from polygon 2, following
    // polygon order in wallranges.
    expectranges(w.polys[0].l[2], {{0, 2}, {0, 2}, {10, 10}, {8, 10}, {0, 0}, {8, 10}});
    expectranges(w.polys[1].l[0], {{10, 10}, {8, 10}});
    expectranges(w.polys[2].l[1], {{0, 0}, {0, 2}});
    expectranges(w.polys[0].l[0], {{0, 10}});
    expectranges(w.polys[1].l[2], {{2, 10}});
    expectranges(w.polys[2].l[2], {{0, 8}});
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(w.polys[p].l[k].alone, w.polys[p].l[k].l != &w.lines[0]);
}

TEST(Wallranges, SameLineTwiceInOnePolygon) {
    const std::vector<std::pair<float, float>> v = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const std::vector<std::pair<int, int>> l = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    {
        SCOPED_TRACE("alone");
        world w(v, l, {{1, 5, {0, 1, 2, 3, 0}}});
        w.wallranges();
        EXPECT_TRUE(w.polys[0].l[0].alone);
        EXPECT_TRUE(w.polys[0].l[4].alone);
        expectranges(w.polys[0].l[0], {{1, 5}});
        expectranges(w.polys[0].l[4], {{1, 5}});
    }
    {
        SCOPED_TRACE("with a neighbour");
        // The neighbour's single side is the one-side-only polygon [2, 8]. Both copies get the
        // gaps [0, 2] and [8, 10], and the neighbour's side ends up empty and not alone.
        world w(v, l, {{0, 10, {0, 1, 2, 3, 0}}, {2, 8, {0}}});
        w.wallranges();
        expectranges(w.polys[0].l[0], {{0, 2}, {8, 10}});
        expectranges(w.polys[0].l[4], {{0, 2}, {8, 10}});
        expectranges(w.polys[0].l[1], {{0, 10}});
        expectranges(w.polys[1].l[0], {});
        EXPECT_FALSE(w.polys[1].l[0].alone);
    }
}

// The answers must not depend on line direction or side order. Points on the left edge x = 0 and
// the bottom edge y = 0 count as inside, points on the right and top edges do not, and of the four
// corners only (0, 0) is inside. pnpoly returns 1 or 0.
TEST(Pnpoly, UnitSquareInAnyListing) {
    const std::vector<std::pair<float, float>> v = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    struct Listing {
        const char* name;
        std::vector<std::pair<int, int>> lines;
        std::vector<int> sides;
    };
    const Listing listings[] = {
        {"clockwise", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {0, 1, 2, 3}},
        {"one line reversed", {{0, 1}, {2, 1}, {2, 3}, {3, 0}}, {0, 1, 2, 3}},
        {"every line reversed", {{1, 0}, {2, 1}, {3, 2}, {0, 3}}, {0, 1, 2, 3}},
        {"sides reordered", {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {2, 0, 3, 1}},
    };
    struct Probe {
        float x, y;
        int inside;
    };
    const Probe probes[] = {
        {0, 0.5f, 1}, {0.5f, 0, 1}, {1, 0.5f, 0}, {0.5f, 1, 0}, {0, 0, 1},
        {1, 0, 0},    {1, 1, 0},    {0, 1, 0},    {0.5f, 0.5f, 1}, {-0.1f, 0.5f, 0},
        {0.5f, -0.1f, 0}, {2, 2, 0},
    };
    for (const Listing& ls : listings) {
        SCOPED_TRACE(ls.name);
        world w(v, ls.lines, {{0, 1, ls.sides}});
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
            EXPECT_EQ(w.polys[0].pnpoly(p.x, p.y), p.inside);
        }
    }
}

TEST(Pnpoly, NoSidesContainsNothing) {
    poly2d p;
    EXPECT_EQ(p.pnpoly(0, 0), 0);
}

// furthestpointdist holds the squared distance: from the centre (1, 1) to (3, 0) or (0, 3) it is 4
// + 1 = 5, not its root.
TEST(Getcentre, Triangle) {
    world w({{0, 0}, {3, 0}, {0, 3}}, {{0, 1}, {1, 2}, {2, 0}}, {{0, 1, {2, 1, 0}}});
    EXPECT_EQ(w.polys[0].centre.x, 1.0f);
    EXPECT_EQ(w.polys[0].centre.y, 1.0f);
    EXPECT_EQ(w.polys[0].furthestpointdist, 5.0f);
}

// With no sides the centre comes out NaN on both axes, as 0 / 0 would, and the furthest distance
// stays 0.
TEST(Getcentre, NoSidesGivesNoNumberAndNothingElse) {
    poly2d p;
    p.getcentre();
    p.sortflipped();
    EXPECT_TRUE(std::isnan(p.centre.x));
    EXPECT_TRUE(std::isnan(p.centre.y));
    EXPECT_EQ(p.furthestpointdist, 0.0f);
}

TEST(Sortflipped, MixedDirections) {
    // Clockwise seen from above: (0,0) (0,1) (1,1) (1,0).
    world w({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{0, 1}, {2, 1}, {2, 3}, {0, 3}},
            {{0, 1, {0, 1, 2, 3}}});
    const bool want[] = {false, true, false, true};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(w.polys[0].l[k].flipped, want[k]);
    }
}

// Both lines pass through the centre (1, 0), and both sides come out flipped.
TEST(Sortflipped, CentreOnTheLineGivesTrue) {
    // A degenerate polygon: its centre lies on both of its lines.
    world w({{0, 0}, {2, 0}}, {{0, 1}, {1, 0}}, {{0, 1, {0, 1}}});
    EXPECT_EQ(w.polys[0].centre.x, 1.0f);
    EXPECT_EQ(w.polys[0].centre.y, 0.0f);
    EXPECT_TRUE(w.polys[0].l[0].flipped);
    EXPECT_TRUE(w.polys[0].l[1].flipped);
}

// With floor 1 and rad 0.5, contact puts c.z at 1.25, which is floor + rad / 2, and sets onground.
// Inside the square this needs o.z at or above the floor and c.z below 1.25. Within the radius
// outside the rim, o.z must be at least 1.25, and exactly rad away does not count. The point's x
// and y, and all of o, must stay as they were.
TEST(Docolfloor, Cases) {
    struct Case {
        const char* name;
        float cx, cy, cz, oz;
        bool onground;
        float czafter;
        bool ongroundafter;
    };
    // Square (0,0)-(4,4), floor 1; rad 0.5.
    const Case cases[] = {
        {"inside, at floor + 0.25", 2, 2, 1.25f, 2, false, 1.25f, false},
        {"inside, previous height at the floor", 2, 2, 0.5f, 1, false, 1.25f, true},
        {"inside, previous height below the floor", 2, 2, 0.5f, 0.99f, false, 0.5f, false},
        {"inside, between floor and floor + 0.25", 2, 2, 1.125f, 1.2f, false, 1.25f, true},
        {"inside, above", 2, 2, 3, 3.5f, false, 3, false},
        {"onground is never cleared", 2, 2, 3, 3.5f, true, 3, true},
        {"just outside, sinking onto the rim", 4.25f, 2, 1, 1.25f, false, 1.25f, true},
        {"just outside, from above the rim", 2, -0.25f, 1, 3, false, 1.25f, true},
        {"just outside, from below the rim", 4.25f, 2, 1, 1.2f, false, 1, false},
        {"outside beyond the radius", 4.5f, 2, 1, 1.25f, false, 1, false},
        {"inside near an edge, from between", 3.75f, 2, 1, 1.125f, false, 1.25f, true},
        {"inside near an edge, from above", 3.75f, 2, 1, 2, false, 1.25f, true},
    };
    world w = square(4, 1, 10);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        physpoint p = point(0.5f, k.cx, k.cy, k.cz, k.cx, k.cy, k.oz);
        bool onground = k.onground;
        w.polys[0].docolfloor(p, onground);
        EXPECT_EQ(p.c.z, k.czafter);
        EXPECT_EQ(onground, k.ongroundafter);
        EXPECT_EQ(p.c.x, k.cx);
        EXPECT_EQ(p.c.y, k.cy);
        EXPECT_EQ(p.o.x, k.cx);
        EXPECT_EQ(p.o.y, k.cy);
        EXPECT_EQ(p.o.z, k.oz);
    }
}

// A point at rest a quarter radius inside the bottom side is pushed out to y 0.3125, with c and o
// moved together. onground is set and z stays 0.
TEST(Docolfloor, FloorAtTheFullWallValueMakesRimsWalls) {
    world w = square(4, -10000.25f, 10);
    // Inside near the bottom side, at rest, a quarter of the radius from it.
    physpoint p = point(0.5f, 1, 0.125f, 0, 1, 0.125f, 0);
    bool onground = false;
    w.polys[0].docolfloor(p, onground);
    EXPECT_TRUE(onground);
    EXPECT_EQ(p.c.x, 1.0f);
    EXPECT_EQ(p.c.y, 0.3125f);
    EXPECT_EQ(p.c.z, 0.0f);
    EXPECT_EQ(p.o.y, 0.3125f);
}

// The point sits 0.125 inside the bottom side, at z 5. It is pushed only by a range whose low is
// below 5 and whose high is above 5, so a range touching 5, an empty range or an inverted range
// leaves it in place. A range listed twice pushes twice. onground and both heights never change.
TEST(Docolwall, Ranges) {
    struct Case {
        const char* name;
        std::vector<range2> r;
        float cz;
        float cyafter;
    };
    const Case cases[] = {
        {"no ranges", {}, 5, 0.125f},
        {"within", {{0, 10}}, 5, 0.3125f},
        {"at low", {{5, 10}}, 5, 0.125f},
        {"at high", {{0, 5}}, 5, 0.125f},
        {"no height", {{5, 5}}, 5, 0.125f},
        {"low above high", {{10, 0}}, 5, 0.125f},
        {"listed twice", {{0, 10}, {0, 10}}, 5, 0.546875f},
        {"second of two", {{0, 2}, {4, 10}}, 5, 0.3125f},
    };
    for (const Case& k : cases) {
        for (bool start : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.name << ", onground " << start);
            world w = square(4);
            lc& bottom = w.polys[0].l[3];
            // The expected values assume the bottom side is not flipped.
            ASSERT_FALSE(bottom.flipped);
            for (const range2& r : k.r) {
                wallrangeT t;
                t.low = r.low;
                t.high = r.high;
                bottom.range.push_back(t);
            }
            physpoint p = point(0.5f, 1, 0.125f, k.cz, 1, 0.125f, 2);
            bool onground = start;
            w.polys[0].docolwall(p, onground);
            EXPECT_EQ(onground, start);
            EXPECT_EQ(p.c.x, 1.0f);
            EXPECT_EQ(p.c.y, k.cyafter);
            EXPECT_EQ(p.o.y, k.cyafter);
            EXPECT_EQ(p.c.z, k.cz);
            EXPECT_EQ(p.o.z, 2.0f);
        }
    }
}

// After wallranges, the lone bottom side holds [0, 10]. A point 0.125 outside it is left alone
// until flipped is set. Then it is pushed further out, to -0.3125.
TEST(Docolwall, FlippedSideStopsFromOutside) {
    // A lone side with flipped set lets a wall stop a point from either side.
    world w = square(4);
    w.wallranges();
    physpoint p = point(0.5f, 1, -0.125f, 5, 1, -0.125f, 5);
    bool onground = false;
    w.polys[0].docolwall(p, onground);
    EXPECT_EQ(p.c.y, -0.125f);
    w.polys[0].l[3].flipped = true;
    w.polys[0].docolwall(p, onground);
    EXPECT_EQ(p.c.y, -0.3125f);
    EXPECT_FALSE(onground);
}

// A default poly2d has no side array, so delete[] has to handle one polygon with three sides, each
// holding four ranges, and one polygon with none.
TEST(Poly2d, DestroysItsSides) {
    line2d line;
    poly2d* p = new poly2d[2];
    p[0].lnum = 3;
    p[0].l = new lc[3];
    for (int k = 0; k < 3; ++k) {
        p[0].l[k].l = &line;
        p[0].l[k].range.resize(4);
    }
    EXPECT_EQ(p[1].l, nullptr);
    delete[] p;
}
