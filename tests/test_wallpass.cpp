// The wall range pass over sides grouped by line gives every side the same
// range list, range for range, as the four nested loops over all polygons and
// sides, and the same alone flags.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "poly2d.h"
#include "wallpass.h"

namespace {

// One polygon of a test level: its floor and roof heights and, per side, an index into the level's
// line array, where an index may repeat.
struct polyspec {
    float floor, roof;
    std::vector<int> lines;
};

// Polygons whose sides name lines of one line array, with heights as after loading.
struct built {
    std::unique_ptr<line2d[]> lines;
    std::unique_ptr<poly2d[]> polys;
    int polynum;

    built(const std::vector<polyspec>& spec, int linenum)
        : lines(new line2d[linenum]), polys(new poly2d[spec.size()]), polynum(static_cast<int>(spec.size())) {
        for (int p = 0; p < polynum; ++p) {
            poly2d& poly = polys[p];
            poly.floor = spec[p].floor;
            poly.roof = spec[p].roof;
            poly.lnum = static_cast<int>(spec[p].lines.size());
            poly.l = new lc[poly.lnum];
            for (int k = 0; k < poly.lnum; ++k) {
                // Sides naming the same index point at one shared line2d, so sides of different
                // polygons, or one polygon's side named twice, meet on the same line.
                poly.l[k].l = &lines[spec[p].lines[k]];
                poly.l[k].low = poly.floor;
                poly.l[k].high = poly.roof;
                poly.l[k].alone = true;
            }
        }
    }
};

// For every ordered pair of distinct polygons, in index order, each side of p is checked against
// each side of q; a polygon's own sides are never checked against each other, even when it names a
// line twice.
void literalpass(poly2d* polys, int polynum) {
    for (int p = 0; p < polynum; ++p)
        for (int q = 0; q < polynum; ++q) {
            if (q == p) continue;
            for (int a = 0; a < polys[p].lnum; ++a)
                for (int b = 0; b < polys[q].lnum; ++b) polys[p].l[a].checkagainst(polys[q].l[b]);
        }
}

void expectsame(const std::vector<polyspec>& spec, int linenum) {
    // Two separate copies are built, since both passes change the sides they check.
    built literal(spec, linenum), grouped(spec, linenum);
    literalpass(literal.polys.get(), literal.polynum);
    checkneighbours(grouped.polys.get(), grouped.polynum);
    for (int p = 0; p < literal.polynum; ++p)
        for (int k = 0; k < literal.polys[p].lnum; ++k) {
            SCOPED_TRACE("polygon " + std::to_string(p) + " side " + std::to_string(k));
            const lc& a = literal.polys[p].l[k];
            const lc& b = grouped.polys[p].l[k];
            EXPECT_EQ(a.alone, b.alone);
            // ASSERT ends this check at a size mismatch, so the loop never indexes past the
            // shorter list; ranges are compared in order, since the order must match too.
            ASSERT_EQ(a.range.size(), b.range.size());
            for (size_t r = 0; r < a.range.size(); ++r) {
                EXPECT_EQ(a.range[r].low, b.range[r].low) << "range " << r;
                EXPECT_EQ(a.range[r].high, b.range[r].high) << "range " << r;
            }
        }
}

}  // namespace

// In these hand-picked levels, linenum 1 with no polygons covers the empty case, and floor 8 over
// roof 3 gives a span turned upside down.
TEST(wallpass, samerangesasthenestedloops) {
    const struct {
        const char* what;
        int linenum;
        std::vector<polyspec> polys;
    } cases[] = {
        {"no polygons", 1, {}},
        {"one line per polygon", 3, {{0, 10, {0}}, {2, 8, {1}}, {5, 5, {2}}}},
        {"two polygons on a line", 3, {{0, 10, {0, 1}}, {2, 10, {1, 2}}}},
        {"three polygons on a line, file order", 4, {{0, 10, {0, 1}}, {2, 10, {0, 2}}, {0, 8, {3, 0}}}},
        {"one polygon names a line twice", 2, {{0, 10, {0, 1, 0}}, {0, 10, {1}}}},
        {"a line twice in one polygon and once in two others", 2,
         {{0, 4, {0, 0}}, {2, 6, {1, 0}}, {0, 4, {0, 1}}}},
        {"equal floors and roofs", 2, {{0, 10, {0, 1}}, {0, 10, {1, 0}}, {0, 10, {0}}}},
        {"spans that do not overlap, and a floor above its roof", 2, {{0, 2, {0}}, {5, 10, {0, 1}}, {8, 3, {1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectsame(c.polys, c.linenum);
    }
}

TEST(wallpass, samerangesonthegeneratedlevels) {
    // Few lines and few heights, so that lines are shared by one, two and more
    // polygons, named twice by one, and floors and roofs are often equal.
    std::mt19937 random(2026);
    const float heights[] = {0, 2, 5, 10};
    for (int level = 0; level < 400; ++level) {
        // The fixed seed keeps all 400 levels the same on every run; each level has 1 to 8 lines
        // and 0 to 8 polygons, each polygon has 1 to 5 sides, and line indices fall in [0,
        // linenum).
        const int linenum = 1 + static_cast<int>(random() % 8);
        std::vector<polyspec> polys(random() % 9);
        for (polyspec& p : polys) {
            // Floor and roof are drawn independently from four heights, so a floor can lie above
            // its roof.
            p.floor = heights[random() % 4];
            p.roof = heights[random() % 4];
            p.lines.resize(1 + random() % 5);
            for (int& l : p.lines) l = static_cast<int>(random() % static_cast<unsigned>(linenum));
        }
        SCOPED_TRACE("generated level " + std::to_string(level));
        expectsame(polys, linenum);
        // Stops at the first failing level so its trace is not buried under later ones.
        if (HasFailure()) return;
    }
}
