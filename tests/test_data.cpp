// Checks the shipped data files: the level's plan is sound and playable, the
// menu and settings hold what the game reads, and every image loads in a form
// the texture loader takes.

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The shipped data folder, set at build time through ZORVANE_DATA_DIR.
const std::string datadir = ZORVANE_DATA_DIR;

struct ptT {
    double x, y;
};

struct sideT {
    int l, tex;
};

// One polygon: floor and roof heights, floor and roof texture indices, and its sides in file
// order, each naming a line and a wall texture.
struct polyT {
    double floor, roof;
    int ftex, rtex;
    std::vector<sideT> sides;
};

struct startT {
    double x, y, z;
};

// loaded stays false when the file does not parse or has no root; lines hold pairs of vertex
// indices, and a texture's index is its place in textures.
struct levelT {
    bool loaded = false;
    std::vector<std::string> problems; // missing sections or attributes
    std::string skytex;
    std::vector<std::string> textures;
    std::vector<ptT> verts;
    std::vector<std::pair<int, int>> lines;
    std::vector<polyT> polys;
    std::vector<startT> starts;
};

// An attribute's text, noting it when it is missing.
const char* attr(const TiXmlElement* el, const char* name, std::vector<std::string>& problems) {
    // A missing attribute is recorded and read as an empty string, which atoi and atof turn into
    // 0: <v x="2"/> gives the point (2, 0) and the problem "<v> lacks y".
    const char* s = el->Attribute(name);
    if (!s) {
        problems.push_back(std::string("<") + el->Value() + "> lacks " + name);
        return "";
    }
    return s;
}

// Reads the level the way the game does: sections by name, children by position.
levelT readlevel() {
    levelT lvl;
    TiXmlDocument doc((datadir + "/skivolvl.xml").c_str());
    // A file that fails to parse, or lacks root, leaves loaded false and every list empty.
    if (!doc.LoadFile()) return lvl;
    TiXmlElement* root = doc.FirstChildElement("root");
    if (!root) return lvl;
    lvl.loaded = true;
    std::vector<std::string>& p = lvl.problems;
    // A missing section is noted and skipped, so the tests that follow see empty lists rather than
    // fail to run.
    auto section = [&](const char* name) {
        TiXmlElement* s = root->FirstChildElement(name);
        if (!s) p.push_back(std::string("no section ") + name);
        return s;
    };
    if (TiXmlElement* s = section("textures")) {
        lvl.skytex = attr(s, "skytex", p);
        // Children are taken by position whatever their tag, so the texture a side names by index
        // is the one at that place.
        for (TiXmlElement* c = s->FirstChildElement(); c; c = c->NextSiblingElement())
            lvl.textures.push_back(attr(c, "texture", p));
    }
    if (TiXmlElement* s = section("verts")) {
        for (TiXmlElement* c = s->FirstChildElement(); c; c = c->NextSiblingElement())
            lvl.verts.push_back({atof(attr(c, "x", p)), atof(attr(c, "y", p))});
    }
    if (TiXmlElement* s = section("lines")) {
        for (TiXmlElement* c = s->FirstChildElement(); c; c = c->NextSiblingElement())
            lvl.lines.emplace_back(atoi(attr(c, "v1", p)), atoi(attr(c, "v2", p)));
    }
    if (TiXmlElement* s = section("polys")) {
        for (TiXmlElement* c = s->FirstChildElement(); c; c = c->NextSiblingElement()) {
            polyT poly;
            poly.floor = atof(attr(c, "floor", p));
            poly.roof = atof(attr(c, "roof", p));
            poly.ftex = atoi(attr(c, "ftex", p));
            poly.rtex = atoi(attr(c, "rtex", p));
            for (TiXmlElement* e = c->FirstChildElement(); e; e = e->NextSiblingElement())
                poly.sides.push_back({atoi(attr(e, "l", p)), atoi(attr(e, "tex", p))});
            lvl.polys.push_back(poly);
        }
    }
    if (TiXmlElement* s = section("starts")) {
        for (TiXmlElement* c = s->FirstChildElement(); c; c = c->NextSiblingElement())
            lvl.starts.push_back({atof(attr(c, "x", p)), atof(attr(c, "y", p)), atof(attr(c, "z", p))});
    }
    return lvl;
}

// Read once, on first use, and shared by every level test.
const levelT& level() {
    static const levelT lvl = readlevel();
    return lvl;
}

// The attributes of root > name, as text.
std::map<std::string, std::string> readelement(const std::string& file, const char* name) {
    // Gives an empty map when the file, root or element is missing, so the callers' count checks
    // fail instead of reading a null element.
    std::map<std::string, std::string> out;
    TiXmlDocument doc((datadir + "/" + file).c_str());
    if (!doc.LoadFile()) return out;
    TiXmlElement* root = doc.FirstChildElement("root");
    TiXmlElement* el = root ? root->FirstChildElement(name) : nullptr;
    if (!el) return out;
    for (const TiXmlAttribute* a = el->FirstAttribute(); a; a = a->Next()) out[a->Name()] = a->Value();
    return out;
}

struct handlingT {
    double drag, radius, accel, steerspeed, gravity, minzvel, jumppower;
};

// A missing attribute reads as 0.0; count is checked first, so no empty entry is added.
handlingT handling() {
    std::map<std::string, std::string> a = readelement("settings.xml", "playerglobal");
    auto f = [&](const char* n) { return a.count(n) ? atof(a[n].c_str()) : 0.0; };
    return {f("drag"), f("radius"), f("accel"), f("steerspeed"), f("gravity"), f("minzvel"), f("jumppower")};
}

// True when l indexes a line and both of its vertex indices are in range.
bool validline(const levelT& lvl, int l) {
    if (l < 0 || l >= (int)lvl.lines.size()) return false;
    int n = (int)lvl.verts.size();
    return lvl.lines[l].first >= 0 && lvl.lines[l].first < n && lvl.lines[l].second >= 0 &&
           lvl.lines[l].second < n;
}

// Tests call this before walk and outline, which index lines and vertices without checks.
bool indicesok(const levelT& lvl) {
    for (const polyT& poly : lvl.polys)
        for (const sideT& s : poly.sides)
            if (!validline(lvl, s.l)) return false;
    return true;
}

// The polygon's corners in the order its sides walk them, or empty when
// consecutive sides do not share a vertex or the walk does not close.
std::vector<int> walk(const levelT& lvl, const polyT& poly) {
    // For sides on lines (0,1), (1,2), (2,0) the walk ends on 1, 2, 0 in turn, each side starting
    // where the last ended; the first side's start is 0, the last end, so the loop is 0, 1, 2.
    std::vector<int> corners;
    size_t n = poly.sides.size();
    // Fewer than three sides cannot close a polygon, so the result is empty.
    if (n < 3) return corners;
    for (size_t k = 0; k < n; ++k) {
        std::pair<int, int> a = lvl.lines[poly.sides[k].l];
        std::pair<int, int> b = lvl.lines[poly.sides[(k + 1) % n].l];
        int end;
        // end is the vertex this side shares with the next one; when both of its vertices are
        // shared, the first is taken.
        if (a.first == b.first || a.first == b.second) end = a.first;
        else if (a.second == b.first || a.second == b.second) end = a.second;
        else return {};
        int start = end == a.first ? a.second : a.first;
        // This side must start where the previous one ended.
        if (!corners.empty() && corners.back() != start) return {};
        corners.push_back(end);
    }
    // The last end is the first side's start.
    std::pair<int, int> first = lvl.lines[poly.sides[0].l];
    int firststart = corners[0] == first.first ? first.second : first.first;
    if (corners.back() != firststart) return {};
    std::vector<int> loop;
    loop.push_back(firststart);
    // The last corner repeats firststart, so it is dropped and the loop has one corner per side.
    loop.insert(loop.end(), corners.begin(), corners.end() - 1);
    return loop;
}

// Empty when walk fails, so a size that differs from the side count marks a broken polygon.
std::vector<ptT> outline(const levelT& lvl, const polyT& poly) {
    std::vector<ptT> pts;
    for (int v : walk(lvl, poly)) pts.push_back(lvl.verts[v]);
    return pts;
}

// Positive when o, a, b turn left with y up: o (0,0), a (1,0), b (1,1) gives 1·1 − 0·1 = 1.
double cross(ptT o, ptT a, ptT b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Crossing test with the game's half-open rule.
bool inside(const std::vector<ptT>& pts, double x, double y) {
    // An edge counts when y lies in [lower end, upper end), so a ray through a shared vertex
    // crosses once; a horizontal edge never passes, which also keeps the division off zero.
    bool c = false;
    for (size_t j = 0; j < pts.size(); ++j) {
        ptT a = pts[j], b = pts[(j + 1) % pts.size()];
        if (((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) &&
            x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            c = !c;
    }
    return c;
}

// Projects p onto the segment, clamps to its ends, and measures to that point: p (1,1), a (0,0), b
// (2,0) gives t = 0.5 and distance 1.
double segdist(ptT p, ptT a, ptT b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// True when two convex outlines overlap in more than an edge or a corner.
bool overlap(const std::vector<ptT>& a, const std::vector<ptT>& b) {
    // Both shapes are projected onto the normal of each edge of either shape; if on any axis one
    // range ends no more than eps past where the other starts, they are apart, so a shared edge or
    // corner is not an overlap.
    const double eps = 1e-6;
    for (const std::vector<ptT>* s : {&a, &b}) {
        for (size_t i = 0; i < s->size(); ++i) {
            ptT p = (*s)[i], q = (*s)[(i + 1) % s->size()];
            // (dy, −dx) is perpendicular to the edge; its length and sign do not matter, as only
            // the ranges are compared.
            double nx = q.y - p.y, ny = p.x - q.x;
            double amin = 1e30, amax = -1e30, bmin = 1e30, bmax = -1e30;
            for (ptT v : a) {
                double d = v.x * nx + v.y * ny;
                amin = std::min(amin, d), amax = std::max(amax, d);
            }
            for (ptT v : b) {
                double d = v.x * nx + v.y * ny;
                bmin = std::min(bmin, d), bmax = std::max(bmax, d);
            }
            if (amax <= bmin + eps || bmax <= amin + eps) return false;
        }
    }
    return true;
}

// The polygons that name each line.
std::vector<std::vector<int>> owners(const levelT& lvl) {
    // Out-of-range line indices are skipped; a polygon that names a line twice is listed twice.
    std::vector<std::vector<int>> out(lvl.lines.size());
    for (size_t i = 0; i < lvl.polys.size(); ++i)
        for (const sideT& s : lvl.polys[i].sides)
            if (s.l >= 0 && s.l < (int)out.size()) out[s.l].push_back((int)i);
    return out;
}

// How far a jump from rest lifts the craft, by the per-frame rules halved over 2 sub-steps.
double jumppeak(const handlingT& h) {
    // Each step is half a frame: half the gravity comes off the speed, which may not fall under
    // minzvel, then half the speed moves z, and step 0 sets the speed to jumppower after gravity.
    // With jumppower 0.2 and gravity 0.02, z goes 0.1, 0.195 and so on. It stops once z falls
    // below −10 or after 2000 steps.
    double z = 0, vel = 0, peak = 0;
    for (int step = 0; step < 2000; ++step) {
        vel -= h.gravity / 2;
        if (vel < h.minzvel) vel = h.minzvel;
        if (step == 0) vel = h.jumppower;
        z += vel / 2;
        peak = std::max(peak, z);
        if (z < -10) break;
    }
    return peak;
}

// ok is false when SDL_image cannot load the file; the other fields are then 0.
struct surfaceT {
    int w = 0, h = 0, bpp = 0, pitch = 0;
    bool ok = false;
};

// Keeps only the size, bits per pixel and row length in bytes, then frees the surface.
surfaceT loadimage(const std::string& path) {
    surfaceT out;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return out;
    out = {s->w, s->h, s->format->BitsPerPixel, s->pitch, true};
    SDL_FreeSurface(s);
    return out;
}

// n & (n − 1) clears the lowest set bit: 64 & 63 = 0, while 48 & 47 = 32; 0 and negatives are
// refused first.
bool poweroftwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// ---- the level's plan ----

TEST(LevelFile, ReadsWithEverySectionAndAttribute) {
    // Every problem recorded while reading fails the test on its own line; the level needs a
    // texture and at least 12 polygons.
    const levelT& lvl = level();
    ASSERT_TRUE(lvl.loaded) << "skivolvl.xml does not parse or has no root";
    for (const std::string& p : lvl.problems) ADD_FAILURE() << p;
    EXPECT_FALSE(lvl.textures.empty());
    EXPECT_GE(lvl.polys.size(), 12u);
}

TEST(LevelFile, EveryIndexIsInRange) {
    const levelT& lvl = level();
    int ntex = (int)lvl.textures.size();
    for (size_t i = 0; i < lvl.lines.size(); ++i) {
        EXPECT_TRUE(validline(lvl, (int)i)) << "line " << i;
        // Both ends on one vertex give a line of no length.
        EXPECT_NE(lvl.lines[i].first, lvl.lines[i].second) << "line " << i << " has no length";
    }
    for (size_t i = 0; i < lvl.polys.size(); ++i) {
        const polyT& poly = lvl.polys[i];
        // Only an upper bound: a negative index is allowed, and SomeSurfaceHasNoTexture requires
        // one.
        EXPECT_LT(poly.ftex, ntex) << "polygon " << i;
        EXPECT_LT(poly.rtex, ntex) << "polygon " << i;
        for (const sideT& s : poly.sides) {
            EXPECT_TRUE(s.l >= 0 && s.l < (int)lvl.lines.size()) << "polygon " << i << " line " << s.l;
            EXPECT_LT(s.tex, ntex) << "polygon " << i;
        }
    }
}

TEST(LevelFile, PolygonsAreConvexClosedAndClockwise) {
    const levelT& lvl = level();
    // The walk below indexes lines and vertices unchecked, so bad indices stop the test here.
    ASSERT_TRUE(indicesok(lvl));
    for (size_t i = 0; i < lvl.polys.size(); ++i) {
        const polyT& poly = lvl.polys[i];
        ASSERT_GE(poly.sides.size(), 3u) << "polygon " << i;
        std::set<int> named;
        for (const sideT& s : poly.sides) EXPECT_TRUE(named.insert(s.l).second) << "polygon " << i << " names line " << s.l << " twice";
        std::vector<ptT> pts = outline(lvl, poly);
        ASSERT_EQ(pts.size(), poly.sides.size()) << "polygon " << i << ": sides do not walk a closed loop";
        double area = 0, turning = 0;
        size_t n = pts.size();
        for (size_t k = 0; k < n; ++k) {
            ptT a = pts[k], b = pts[(k + 1) % n], c = pts[(k + 2) % n];
            // The shoelace sum is twice the signed area, negative for clockwise with y up: (0,0),
            // (0,1), (1,1), (1,0) sums to 0 − 1 − 1 + 0 = −2.
            area += a.x * b.y - b.x * a.y;
            // No corner may turn left; the 1e-9 margin lets three vertices in a line pass.
            EXPECT_LE(cross(a, b, c), 1e-9) << "polygon " << i << " turns left at corner " << (k + 1) % n;
            // atan2 of cross and dot is the signed turn at b; a convex clockwise loop sums to −2π,
            // and one that winds twice sums to −4π.
            turning += std::atan2(cross(a, b, c), (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y));
        }
        EXPECT_LT(area, 0) << "polygon " << i << " is not clockwise seen from above";
        // One full turn: a convex outline, not one that winds round twice.
        EXPECT_NEAR(turning, -2 * std::acos(-1.0), 1e-6) << "polygon " << i;
        EXPECT_LT(poly.floor, poly.roof) << "polygon " << i;
    }
}

TEST(LevelFile, LinesAndVerticesAreUnique) {
    const levelT& lvl = level();
    ASSERT_TRUE(indicesok(lvl));
    std::set<std::pair<int, int>> pairs;
    for (size_t i = 0; i < lvl.lines.size(); ++i) {
        std::pair<int, int> p = lvl.lines[i];
        // Pairs are ordered so lines (3,1) and (1,3) count as the same.
        if (p.first > p.second) std::swap(p.first, p.second);
        EXPECT_TRUE(pairs.insert(p).second) << "line " << i << " joins the same vertices as another";
    }
    // Places are compared exactly as doubles.
    std::set<std::pair<double, double>> places;
    for (size_t i = 0; i < lvl.verts.size(); ++i)
        EXPECT_TRUE(places.insert({lvl.verts[i].x, lvl.verts[i].y}).second) << "vertex " << i << " repeats a place";
}

TEST(LevelFile, EveryLineBelongsToOneOrTwoPolygons) {
    const levelT& lvl = level();
    std::vector<std::vector<int>> own = owners(lvl);
    // No owner means an unused line; a line may border at most two polygons.
    for (size_t i = 0; i < own.size(); ++i) {
        EXPECT_GE(own[i].size(), 1u) << "line " << i << " is unused";
        EXPECT_LE(own[i].size(), 2u) << "line " << i;
    }
}

TEST(LevelFile, PolygonsMeetOnlyAlongSharedLines) {
    const levelT& lvl = level();
    ASSERT_TRUE(indicesok(lvl));
    std::vector<std::vector<ptT>> shapes;
    for (const polyT& poly : lvl.polys) shapes.push_back(outline(lvl, poly));
    // Every pair is tested once; a polygon whose sides do not walk a loop has an empty outline and
    // is skipped.
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j)
            if (!shapes[i].empty() && !shapes[j].empty()) {
                EXPECT_FALSE(overlap(shapes[i], shapes[j])) << "polygons " << i << " and " << j << " overlap";
            }
    // A lone line lying along another polygon's edge walls off two rooms that touch.
    std::vector<std::vector<int>> own = owners(lvl);
    for (size_t l = 0; l < lvl.lines.size(); ++l) {
        // Only lines that one polygon names are checked, and only when their indices are valid.
        if (own[l].size() != 1 || !validline(lvl, (int)l)) continue;
        ptT a = lvl.verts[lvl.lines[l].first], b = lvl.verts[lvl.lines[l].second];
        // The midpoint of the lone line is measured against every side of every other polygon;
        // within 1e-6 of one, the line lies along it.
        ptT mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        for (size_t j = 0; j < lvl.polys.size(); ++j) {
            if ((int)j == own[l][0]) continue;
            for (const sideT& s : lvl.polys[j].sides) {
                ptT p = lvl.verts[lvl.lines[s.l].first], q = lvl.verts[lvl.lines[s.l].second];
                EXPECT_GT(segdist(mid, p, q), 1e-6)
                    << "lone line " << l << " lies along a side of polygon " << j;
            }
        }
    }
}

TEST(LevelFile, StartsLieInsideAndAboveTheirFloors) {
    const levelT& lvl = level();
    ASSERT_TRUE(indicesok(lvl));
    ASSERT_GE(lvl.starts.size(), 2u);
    // A start closer to a side than the craft's radius from settings.xml fails.
    double radius = handling().radius;
    // Only the first two starts are checked.
    for (size_t k = 0; k < 2; ++k) {
        const startT& s = lvl.starts[k];
        int found = -1;
        for (size_t i = 0; i < lvl.polys.size(); ++i)
            if (inside(outline(lvl, lvl.polys[i]), s.x, s.y)) found = (int)i;
        ASSERT_GE(found, 0) << "start " << k << " is in no polygon";
        const polyT& poly = lvl.polys[found];
        EXPECT_GT(s.z, poly.floor) << "start " << k;
        // A start may sit at most 1.5 above its floor.
        EXPECT_LT(s.z, poly.floor + 1.5) << "start " << k << " drops from high up";
        for (const sideT& side : poly.sides)
            EXPECT_GT(segdist({s.x, s.y}, lvl.verts[lvl.lines[side.l].first], lvl.verts[lvl.lines[side.l].second]),
                      radius)
                << "start " << k << " touches a wall";
    }
    // Craft push each other within 2 units.
    EXPECT_GT(std::hypot(lvl.starts[0].x - lvl.starts[1].x, lvl.starts[0].y - lvl.starts[1].y), 10.0);
}

// Between two polygons sharing a line, a floor rise of at most 0.25 counts as a step, one between
// 0.25 and 1.5 as a jump, and differing roofs as an overhang.
TEST(LevelFile, HasStepJumpOverhangAndPit) {
    const levelT& lvl = level();
    std::vector<std::vector<int>> own = owners(lvl);
    bool step = false, jump = false, overhang = false;
    std::vector<std::set<int>> neighbours(lvl.polys.size());
    for (const std::vector<int>& o : own) {
        // Only lines that two polygons name join neighbours.
        if (o.size() != 2) continue;
        const polyT &a = lvl.polys[o[0]], &b = lvl.polys[o[1]];
        double rise = std::fabs(a.floor - b.floor);
        step |= rise > 0 && rise <= 0.25;
        jump |= rise > 0.25 && rise < 1.5;
        overhang |= a.roof != b.roof;
        neighbours[o[0]].insert(o[1]);
        neighbours[o[1]].insert(o[0]);
    }
    bool pit = false;
    for (size_t i = 0; i < lvl.polys.size(); ++i) {
        // A pit has at least one neighbour and every neighbour's floor above its own; a polygon
        // with no neighbours is not one.
        bool lowest = !neighbours[i].empty();
        for (int j : neighbours[i]) lowest &= lvl.polys[j].floor > lvl.polys[i].floor;
        pit |= lowest;
    }
    EXPECT_TRUE(step) << "no neighbour floor to drive onto";
    EXPECT_TRUE(jump) << "no raised floor to jump onto";
    EXPECT_TRUE(overhang) << "no neighbours with different roofs";
    EXPECT_TRUE(pit) << "no floor below all its neighbours";
}

TEST(LevelFile, SomeSurfaceHasNoTexture) {
    bool none = false;
    for (const polyT& poly : level().polys) {
        // A negative index marks a surface with no texture; at least one floor, roof or side must
        // have one.
        none |= poly.ftex < 0 || poly.rtex < 0;
        for (const sideT& s : poly.sides) none |= s.tex < 0;
    }
    EXPECT_TRUE(none);
}

// The handling in settings.xml against the plan: every raised floor and the
// way out of every pit can be jumped, and no jump clears a roof, where the
// walls end.
TEST(LevelFile, JumpsFitTheHandling) {
    const levelT& lvl = level();
    handlingT h = handling();
    ASSERT_GT(h.jumppower, 0);
    ASSERT_GT(h.gravity, 0);
    double peak = jumppeak(h);
    // The reach is measured from hover above the floor, and a jump must clear a floor by
    // clearance: with a peak of 0.8 and a rise of 0.6, 0.25 + 0.8 − 0.6 = 0.45 passes.
    const double hover = 0.25, clearance = 0.25;
    std::vector<std::vector<int>> own = owners(lvl);
    for (size_t l = 0; l < own.size(); ++l) {
        if (own[l].size() != 2) continue;
        const polyT &a = lvl.polys[own[l][0]], &b = lvl.polys[own[l][1]];
        double rise = std::fabs(a.floor - b.floor);
        // Rises up to hover are driven, not jumped, and rises of 1.5 or more are left out.
        if (rise <= hover || rise >= 1.5) continue;
        EXPECT_GT(hover + peak - rise, clearance) << "the raised floor at line " << l << " is out of reach";
    }
    for (size_t i = 0; i < lvl.polys.size(); ++i) {
        const polyT& poly = lvl.polys[i];
        // The top of a jump from this floor must stay under this polygon's roof.
        EXPECT_LT(poly.floor + hover + peak, poly.roof) << "a jump rises over the walls of polygon " << i;
        bool hasneighbour = false;
        double lowestrise = 1e30;
        for (const sideT& s : poly.sides) {
            for (int j : own[s.l]) {
                if (j == (int)i) continue;
                const polyT& n = lvl.polys[j];
                // A jump from the higher of the two floors must stay under the neighbour's roof.
                EXPECT_LT(std::max(poly.floor, n.floor) + hover + peak, n.roof)
                    << "a jump from polygon " << i << " rises over the roof of polygon " << j;
                hasneighbour = true;
                // The smallest rise to any neighbour; it stays positive only when every neighbour
                // is higher.
                lowestrise = std::min(lowestrise, n.floor - poly.floor);
            }
        }
        // Below all its neighbours: a pit, left by jumping onto the lowest of them.
        if (hasneighbour && lowestrise > 0) {
            EXPECT_GT(hover + peak - lowestrise, clearance) << "no way out of polygon " << i;
        }
    }
}

// ---- images ----

TEST(Images, LevelTexturesLoadAsTrueColour) {
    const levelT& lvl = level();
    std::vector<std::string> files = lvl.textures;
    // The sky image must meet the same rules as the wall textures.
    files.push_back(lvl.skytex);
    for (const std::string& f : files) {
        surfaceT s = loadimage(datadir + "/" + f);
        ASSERT_TRUE(s.ok) << f << ": " << IMG_GetError();
        EXPECT_TRUE(s.bpp == 24 || s.bpp == 32) << f << " has " << s.bpp << " bits per pixel";
        EXPECT_TRUE(poweroftwo(s.w) && poweroftwo(s.h)) << f << " is " << s.w << "x" << s.h;
        // The loader reads rows on 4-byte boundaries and is not told the pitch.
        EXPECT_EQ(s.pitch, s.w * s.bpp / 8) << f;
        // A 64-pixel row at 24 bits is 192 bytes, a multiple of 4; a 2-pixel row would be 6 bytes
        // and fail.
        EXPECT_EQ(s.pitch % 4, 0) << f;
    }
}

TEST(Images, CraftAndMenuImagesHaveAlpha) {
    std::vector<std::string> files = {"img/player.png"};
    TiXmlDocument doc((datadir + "/menu.xml").c_str());
    ASSERT_TRUE(doc.LoadFile());
    TiXmlElement* root = doc.FirstChildElement("root");
    ASSERT_TRUE(root);
    TiXmlElement* list = root->FirstChildElement("menulist");
    ASSERT_TRUE(list);
    // Only the first element is looked up by name; every later sibling is taken whatever its tag.
    for (TiXmlElement* e = list->FirstChildElement("mnuitem"); e; e = e->NextSiblingElement())
        if (e->Attribute("img")) files.push_back(std::string("img/") + e->Attribute("img"));
    if (TiXmlElement* logo = root->FirstChildElement("logo"))
        for (const char* a : {"default", "p1win", "p2win"})
            if (logo->Attribute(a)) files.push_back(std::string("img/") + logo->Attribute(a));
    // One craft image, two menu items and three logos make 6.
    EXPECT_EQ(files.size(), 6u);
    for (const std::string& f : files) {
        surfaceT s = loadimage(datadir + "/" + f);
        ASSERT_TRUE(s.ok) << f << ": " << IMG_GetError();
        EXPECT_EQ(s.bpp, 32) << f;
        EXPECT_TRUE(poweroftwo(s.w) && poweroftwo(s.h)) << f << " is " << s.w << "x" << s.h;
    }
}

// Opaque pixels of each row of glyph g's cell, top row of the image first.
std::vector<int> glyphrows(SDL_Surface* s, int g) {
    std::vector<int> rows(16, 0);
    // Cells are 16 pixels in a 16 by 16 grid, counted from the bottom row of the image: glyph 52
    // ('T' − 32) sits at x0 = 4·16 = 64 and y0 = (15 − 3)·16 = 192.
    int x0 = (g % 16) * 16, y0 = (15 - g / 16) * 16;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            Uint32 px = 0;
            // Reads 4 bytes per pixel; the caller asserts a 32-bit surface first.
            memcpy(&px, (Uint8*)s->pixels + (y0 + y) * s->pitch + (x0 + x) * 4, 4);
            Uint8 r, gr, b, a;
            SDL_GetRGBA(px, s->format, &r, &gr, &b, &a);
            // A pixel counts as opaque when its alpha is over 128.
            rows[y] += a > 128;
        }
    return rows;
}

TEST(Images, GlyphSheetHoldsCharactersUpsideDown) {
    SDL_Surface* s = IMG_Load((datadir + "/font.tga").c_str());
    ASSERT_TRUE(s) << IMG_GetError();
    EXPECT_EQ(s->w, 256);
    EXPECT_EQ(s->h, 256);
    ASSERT_EQ(s->format->BitsPerPixel, 32);
    // Pixel memory is read directly, so a surface that needs locking is locked first.
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    auto total = [](const std::vector<int>& r) {
        int n = 0;
        for (int v : r) n += v;
        return n;
    };
    // Printing draws byte c with glyph c - 32.
    EXPECT_EQ(total(glyphrows(s, ' ' - 32)), 0) << "the space cell is not empty";
    // Each of these eight characters needs more than 5 opaque pixels in its cell.
    for (char c : std::string("AZaz09!~"))
        EXPECT_GT(total(glyphrows(s, c - 32)), 5) << "no glyph for " << c;
    // T's bar is the top of the character, so it lies in the cell's lower half.
    std::vector<int> t = glyphrows(s, 'T' - 32);
    int bar = 0;
    // bar is the row with the most opaque pixels, the first one on a tie; rows 8 to 15 are the
    // cell's lower half in the image.
    for (int y = 1; y < 16; ++y)
        if (t[y] > t[bar]) bar = y;
    EXPECT_GE(bar, 8) << "T is stored upright";
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

// ---- menu and settings ----

TEST(MenuFile, ItemsAndLogos) {
    TiXmlDocument doc((datadir + "/menu.xml").c_str());
    ASSERT_TRUE(doc.LoadFile());
    TiXmlElement* root = doc.FirstChildElement("root");
    ASSERT_TRUE(root);
    TiXmlElement* list = root->FirstChildElement("menulist");
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    // The first mnuitem and every element after it are items.
    for (TiXmlElement* e = list->FirstChildElement("mnuitem"); e; e = e->NextSiblingElement()) {
        EXPECT_TRUE(e->Attribute("img")) << "item " << names.size();
        ASSERT_TRUE(e->Attribute("name")) << "item " << names.size();
        names.push_back(e->Attribute("name"));
    }
    // Exactly two items, in this order.
    EXPECT_EQ(names, (std::vector<std::string>{"newgame", "exit"}));
    std::map<std::string, std::string> logo = readelement("menu.xml", "logo");
    for (const char* a : {"default", "p1win", "p2win"}) EXPECT_EQ(logo.count(a), 1u) << a;
}

TEST(SettingsFile, GraphicsAndHandling) {
    std::map<std::string, std::string> g = readelement("settings.xml", "graphics");
    for (const char* a : {"w", "h", "fullscreen"}) ASSERT_EQ(g.count(a), 1u) << a;
    EXPECT_GT(atoi(g["w"].c_str()), 0);
    EXPECT_GT(atoi(g["h"].c_str()), 0);
    std::map<std::string, std::string> p = readelement("settings.xml", "playerglobal");
    // grip must be present even though handlingT does not read it.
    for (const char* a : {"drag", "radius", "accel", "steerspeed", "grip", "gravity", "minzvel", "jumppower"})
        EXPECT_EQ(p.count(a), 1u) << a;
    handlingT h = handling();
    EXPECT_GT(h.drag, 0.5);
    EXPECT_LE(h.drag, 1.0);
    EXPECT_GT(h.radius, 0);
    EXPECT_GT(h.accel, 0);
    EXPECT_GT(h.steerspeed, 0);
    EXPECT_GT(h.gravity, 0);
    EXPECT_LT(h.minzvel, 0);
    EXPECT_GT(h.jumppower, 0);
    // At top speed a sub-step moves less than the radius, so no craft skips through a wall.
    if (h.drag < 1) {
        // Steady speed v solves v = v·drag + accel, so v = accel / (1 − drag): accel 0.01 and drag
        // 0.9 give 0.1 a frame and 0.05 a sub-step; drag 1 is skipped to avoid dividing by zero.
        EXPECT_LT(h.accel / (1 - h.drag) / 2, h.radius);
    }
}

} // namespace
