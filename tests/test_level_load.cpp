// Loading skivolvl.xml into the level: wall ranges, textures, craft, reloads,
// and the files that cannot be loaded.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "glex.h"
#include "glwindow.h"
#include "level.h"
#include "workdir.h"

// Allocations larger than this fail, as when memory runs out.
static size_t failabove = SIZE_MAX;

// Refuses any request larger than failabove by throwing std::bad_alloc, so a test can make one
// large allocation fail while small ones succeed; a zero-byte request asks malloc for 1 byte,
// because malloc(0) may return null and would otherwise count as a failure.
static void* allocate(size_t size) {
    void* p = size > failabove ? nullptr : std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}
// Replacing the global array and scalar forms routes every allocation in the test binary,
// including the level loader's, through the failabove limit.
void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
// All four delete forms pair with allocate's malloc by calling free, sized or not.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

// Minimal settings with a graphics element and a playerglobal element; SetUp writes it before each
// test, and the reload test later edits the radius attribute to show settings are read again.
const char* settingsxml =
    "<root><graphics w=\"640\" h=\"480\" fullscreen=\"0\" />"
    "<playerglobal drag=\"0.97\" radius=\"0.5\" accel=\"0.016\" steerspeed=\"0.08\" grip=\"1\""
    " gravity=\"0.006\" minzvel=\"-0.25\" jumppower=\"0.15\" /></root>";

// Two squares side by side, A (0,0)-(4,4) and B (4,0)-(8,4), sharing line 2 at x = 4.
std::string tworooms(const char* a = "floor=\"0\" roof=\"10\"", const char* b = "floor=\"2\" roof=\"10\"") {
    return std::string(
               "<?xml version=\"1.0\" ?>\n<root>\n"
               " <textures skytex=\"sky.tga\">\n  <t texture=\"t0.tga\"/>\n  <t texture=\"t1.tga\"/>\n </textures>\n"
               " <verts>\n  <v x=\"0\" y=\"0\"/> <v x=\"0\" y=\"4\"/> <v x=\"4\" y=\"4\"/> <v x=\"4\" y=\"0\"/>"
               " <v x=\"8\" y=\"4\"/> <v x=\"8\" y=\"0\"/>\n </verts>\n"
               " <lines>\n  <l v1=\"0\" v2=\"1\"/> <l v1=\"1\" v2=\"2\"/> <l v1=\"2\" v2=\"3\"/> <l v1=\"3\" v2=\"0\"/>"
               " <l v1=\"2\" v2=\"4\"/> <l v1=\"4\" v2=\"5\"/> <l v1=\"5\" v2=\"3\"/>\n </lines>\n"
               " <polys>\n  <p ") +
           a +
           " ftex=\"0\" rtex=\"1\"> <s l=\"0\" tex=\"1\"/> <s l=\"1\" tex=\"1\"/> <s l=\"2\" tex=\"1\"/>"
           " <s l=\"3\" tex=\"1\"/> </p>\n  <p " +
           b +
           " ftex=\"0\" rtex=\"-1\"> <s l=\"2\" tex=\"0\"/> <s l=\"4\" tex=\"0\"/> <s l=\"5\" tex=\"0\"/>"
           " <s l=\"6\" tex=\"0\"/> </p>\n </polys>\n"
           " <starts> <s x=\"1\" y=\"2\" z=\"0.25\"/> <s x=\"6\" y=\"2\" z=\"2.25\"/> </starts>\n</root>\n";
}

// Returns a copy of s with every occurrence of from replaced by to; an empty from is not supported
// because find would match at every position.
std::string replaceall(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

using ranges = std::vector<std::pair<float, float>>;

// Flattens a side's wall ranges into (low, high) pairs in stored order so whole lists can be
// compared with EXPECT_EQ.
ranges rangesof(const lc& side) {
    ranges out;
    for (const wallrangeT& r : side.range) out.push_back({r.low, r.high});
    return out;
}

// Checks the state a failed load must leave: all four arrays null and all four counts zero.
void expectempty(const level& lvl) {
    EXPECT_EQ(lvl.lvlvert, nullptr);
    EXPECT_EQ(lvl.lvlline, nullptr);
    EXPECT_EQ(lvl.lvlpoly, nullptr);
    EXPECT_EQ(lvl.dude, nullptr);
    EXPECT_EQ(lvl.vertnum, 0);
    EXPECT_EQ(lvl.linenum, 0);
    EXPECT_EQ(lvl.polynum, 0);
    EXPECT_EQ(lvl.dudenum, 0);
}

// Each test gets a scratch working directory (workdir) where the level and settings files are
// written, a zeroed key array, and one level that TearDown closes.
class levelload : public ::testing::Test {
protected:
    workdir dir;
    // Sized to SDLK_LAST so any SDL 1.2 key code indexes it; the loader keeps this pointer, as
    // colourskeysandendvalues checks.
    Uint8 keys[SDLK_LAST] = {};
    level lvl;

    // The GL window must exist before tryinit loads textures, and settings.xml is written here
    // because tryinit reads it on every load, not only on the first.
    void SetUp() override {
        openglwindow();
        dir.write("settings.xml", settingsxml);
    }
    void TearDown() override { lvl.close(); }

    // An empty string from tryinit means success; a failed fatal assertion ends only this helper,
    // not the calling test.
    void load(const std::string& xml) {
        dir.write("skivolvl.xml", xml);
        ASSERT_EQ(lvl.tryinit(keys), "");
    }
    // Pointer difference from the start of lvlline gives the index of the line a side refers to.
    int lineindex(const lc& side) const { return static_cast<int>(side.l - lvl.lvlline); }
};

TEST_F(levelload, neighbourswallrangesfromfloorsandroofs) {
    // Each case gives A's and B's attributes and the expected range lists for A's shared side, B's
    // shared side, A's other sides and B's other sides.
    struct {
        const char *a, *b;
        ranges shareda, sharedb, othera, otherb;
    } cases[] = {
        {"floor=\"0\" roof=\"10\"", "floor=\"2\" roof=\"10\"",
         {{0, 2}, {0, 2}, {10, 10}}, {{10, 10}}, {{0, 10}}, {{2, 10}}},
        {"floor=\"0\" roof=\"10\"", "floor=\"0\" roof=\"10\"",
         {{10, 10}, {0, 0}, {0, 0}, {10, 10}}, {{10, 10}, {0, 0}, {0, 0}, {10, 10}}, {{0, 10}}, {{0, 10}}},
        {"floor=\"0\" roof=\"10\"", "floor=\"2\" roof=\"8\"",
         {{0, 2}, {8, 10}}, {}, {{0, 10}}, {{2, 8}}},
        {"floor=\"0\" roof=\"2\"", "floor=\"5\" roof=\"10\"",
         {{0, 5}}, {{2, 10}}, {{0, 2}}, {{5, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        load(tworooms(c.a, c.b));
        const poly2d& A = lvl.lvlpoly[0];
        const poly2d& B = lvl.lvlpoly[1];
        ASSERT_EQ(A.lnum, 4);
        ASSERT_EQ(B.lnum, 4);
        // Both polygons' shared sides must point at the same line element before their ranges mean
        // anything.
        EXPECT_EQ(A.l[2].l, &lvl.lvlline[2]);
        EXPECT_EQ(B.l[0].l, &lvl.lvlline[2]);
        EXPECT_EQ(rangesof(A.l[2]), c.shareda);
        EXPECT_EQ(rangesof(B.l[0]), c.sharedb);
        // A side is not alone only when another polygon names the same line.
        EXPECT_FALSE(A.l[2].alone);
        EXPECT_FALSE(B.l[0].alone);
        for (int k : {0, 1, 3}) {
            EXPECT_EQ(rangesof(A.l[k]), c.othera) << "A side " << k;
            EXPECT_TRUE(A.l[k].alone);
            // An unshared side spans its own polygon from floor to roof, e.g. A's sides 0, 1 and 3
            // hold low 0 and high 10 in each case where A's roof is 10.
            EXPECT_EQ(A.l[k].low, A.floor);
            EXPECT_EQ(A.l[k].high, A.roof);
        }
        for (int k : {1, 2, 3}) {
            EXPECT_EQ(rangesof(B.l[k]), c.otherb) << "B side " << k;
            EXPECT_TRUE(B.l[k].alone);
        }
        // Closed here because the next case loads again; TearDown closes the last one.
        lvl.close();
    }
}

TEST_F(levelload, lineofthreepolygonsgetsrangesfromeachinfileorder) {
    // P [0,10], Q [2,10] and R [0,8] all name line 0; their other sides are their own.
    load("<root><textures skytex=\"sky.tga\"/>"
         "<verts><v x=\"0\" y=\"0\"/><v x=\"0\" y=\"4\"/><v x=\"4\" y=\"2\"/><v x=\"-4\" y=\"2\"/>"
         "<v x=\"2\" y=\"6\"/></verts>"
         "<lines><l v1=\"0\" v2=\"1\"/><l v1=\"1\" v2=\"2\"/><l v1=\"1\" v2=\"3\"/><l v1=\"1\" v2=\"4\"/></lines>"
         "<polys><p floor=\"0\" roof=\"10\" ftex=\"-1\" rtex=\"-1\"><s l=\"0\" tex=\"-1\"/><s l=\"1\" tex=\"-1\"/></p>"
         "<p floor=\"2\" roof=\"10\" ftex=\"-1\" rtex=\"-1\"><s l=\"0\" tex=\"-1\"/><s l=\"2\" tex=\"-1\"/></p>"
         "<p floor=\"0\" roof=\"8\" ftex=\"-1\" rtex=\"-1\"><s l=\"0\" tex=\"-1\"/><s l=\"3\" tex=\"-1\"/></p></polys>"
         "<starts><s x=\"1\" y=\"2\" z=\"0.25\"/><s x=\"6\" y=\"2\" z=\"2.25\"/></starts></root>");
    // The expected lists grow with the number of later polygons on the line: the first polygon's
    // side holds six ranges, the second's and third's two each.
    EXPECT_EQ(rangesof(lvl.lvlpoly[0].l[0]), (ranges{{0, 2}, {0, 2}, {10, 10}, {8, 10}, {0, 0}, {8, 10}}));
    EXPECT_EQ(rangesof(lvl.lvlpoly[1].l[0]), (ranges{{10, 10}, {8, 10}}));
    EXPECT_EQ(rangesof(lvl.lvlpoly[2].l[0]), (ranges{{0, 0}, {0, 2}}));
    // Each polygon's second side is its own line, so it keeps one range from its floor to its
    // roof.
    EXPECT_EQ(rangesof(lvl.lvlpoly[0].l[1]), (ranges{{0, 10}}));
    EXPECT_EQ(rangesof(lvl.lvlpoly[1].l[1]), (ranges{{2, 10}}));
    EXPECT_EQ(rangesof(lvl.lvlpoly[2].l[1]), (ranges{{0, 8}}));
}

// Neighbours are matched by line element, not by coordinates: a line joining the same two vertices
// in the other direction still leaves both sides alone.
TEST_F(levelload, onlythesamelineelementmakesneighbours) {
    // B names line 7, a second line between the same vertices as A's line 2.
    std::string xml = tworooms();
    xml = replaceall(xml, "<l v1=\"5\" v2=\"3\"/>", "<l v1=\"5\" v2=\"3\"/> <l v1=\"3\" v2=\"2\"/>");
    xml = replaceall(xml, "<s l=\"2\" tex=\"0\"/>", "<s l=\"7\" tex=\"0\"/>");
    load(xml);
    // Eight lines confirm the added element was read.
    ASSERT_EQ(lvl.linenum, 8);
    EXPECT_TRUE(lvl.lvlpoly[0].l[2].alone);
    EXPECT_TRUE(lvl.lvlpoly[1].l[0].alone);
    EXPECT_EQ(rangesof(lvl.lvlpoly[0].l[2]), (ranges{{0, 10}}));
    EXPECT_EQ(rangesof(lvl.lvlpoly[1].l[0]), (ranges{{2, 10}}));
}

// A polygon that names the same line twice does not become its own neighbour.
TEST_F(levelload, onelinetwiceinonepolygonstayssolid) {
    std::string xml = replaceall(tworooms(), "<s l=\"1\" tex=\"1\"/>", "<s l=\"0\" tex=\"1\"/>");
    load(xml);
    const poly2d& A = lvl.lvlpoly[0];
    EXPECT_EQ(A.l[0].l, A.l[1].l);
    for (int k : {0, 1}) {
        EXPECT_TRUE(A.l[k].alone);
        EXPECT_EQ(rangesof(A.l[k]), (ranges{{0, 10}}));
    }
}

// Loads the standard two rooms and records everything the load produced, then loads a file with
// the same data in shuffled sections, under other element names, with comments, text nodes, an
// unknown element and a second verts section, and expects an identical record.
TEST_F(levelload, sectionsinanyorderanynamesandcomments) {
    load(tworooms());
    struct snapshot {
        std::vector<float> verts;
        std::vector<int> lines;
        std::vector<float> polys;
        std::vector<int> sides;
        std::vector<ranges> walls;
        std::vector<float> starts;
    };
    // The snapshot records vertex coordinates, line endpoints as vertex indices, each polygon's
    // floor, roof, texture ids and centre, each side's line index, texture id, flipped flag and
    // wall ranges, and every start position.
    auto take = [&] {
        snapshot s;
        for (int i = 0; i < lvl.vertnum; ++i) s.verts.insert(s.verts.end(), {lvl.lvlvert[i].x, lvl.lvlvert[i].y});
        for (int i = 0; i < lvl.linenum; ++i)
            s.lines.insert(s.lines.end(), {static_cast<int>(lvl.lvlline[i].p1 - lvl.lvlvert),
                                           static_cast<int>(lvl.lvlline[i].p2 - lvl.lvlvert)});
        for (int i = 0; i < lvl.polynum; ++i) {
            const poly2d& p = lvl.lvlpoly[i];
            s.polys.insert(s.polys.end(), {p.floor, p.roof, static_cast<float>(p.floortex),
                                           static_cast<float>(p.rooftex), p.centre.x, p.centre.y});
            for (int k = 0; k < p.lnum; ++k) {
                s.sides.insert(s.sides.end(), {lineindex(p.l[k]), p.l[k].ltexid, p.l[k].flipped ? 1 : 0});
                s.walls.push_back(rangesof(p.l[k]));
            }
        }
        for (int j = 0; j < lvl.dudenum; ++j)
            s.starts.insert(s.starts.end(), {lvl.dude[j].pos.o.x, lvl.dude[j].pos.o.y, lvl.dude[j].pos.o.z});
        return s;
    };
    snapshot want = take();
    lvl.close();

    // Children are read by position, not by name, since every child name here differs from the
    // standard file; a section is found by its own name wherever it appears under root.
    load("<?xml version=\"1.0\" ?><!-- shuffled -->\n<root>\n<other a=\"1\"/>\n"
         "<starts><!-- c --><here x=\"1\" y=\"2\" z=\"0.25\"/>text<there x=\"6\" y=\"2\" z=\"2.25\"/></starts>\n"
         "<polys><room floor=\"0\" roof=\"10\" ftex=\"0\" rtex=\"1\"><a l=\"0\" tex=\"1\"/><!-- c --><b l=\"1\" tex=\"1\"/>"
         "<c l=\"2\" tex=\"1\"/><d l=\"3\" tex=\"1\"/></room>"
         "<hall floor=\"2\" roof=\"10\" ftex=\"0\" rtex=\"-1\"><x l=\"2\" tex=\"0\"/><x l=\"4\" tex=\"0\"/>"
         "<x l=\"5\" tex=\"0\"/><x l=\"6\" tex=\"0\"/></hall></polys>\n"
         "<verts><a x=\"0\" y=\"0\"/><!-- c --><b x=\"0\" y=\"4\"/><c x=\"4\" y=\"4\"/><d x=\"4\" y=\"0\"/>"
         "<e x=\"8\" y=\"4\"/><f x=\"8\" y=\"0\"/></verts>\n"
         "<verts><v x=\"99\" y=\"99\"/></verts>\n"
         "<lines><w v1=\"0\" v2=\"1\"/><w v1=\"1\" v2=\"2\"/><w v1=\"2\" v2=\"3\"/><w v1=\"3\" v2=\"0\"/>"
         "<w v1=\"2\" v2=\"4\"/><w v1=\"4\" v2=\"5\"/><!-- c --><w v1=\"5\" v2=\"3\"/></lines>\n"
         "<textures skytex=\"sky.tga\"><!-- c --><one texture=\"t0.tga\"/><two texture=\"t1.tga\"/></textures>\n"
         "</root>\n");
    snapshot got = take();
    EXPECT_EQ(got.verts, want.verts);
    EXPECT_EQ(got.lines, want.lines);
    EXPECT_EQ(got.polys, want.polys);
    EXPECT_EQ(got.sides, want.sides);
    EXPECT_EQ(got.walls, want.walls);
    EXPECT_EQ(got.starts, want.starts);
    // Six vertices, not seven: only the first verts section is read, and the later one holding
    // (99, 99) is ignored.
    EXPECT_EQ(lvl.vertnum, 6);
}

// A texture index picks the matching <t> entry in file order, skytex becomes the level's
// gridtexid, and any negative index, whether -1, -3 or -7, is stored as -1.
TEST_F(levelload, textureindicesandnegativesmeannone) {
    // Four distinct 2x2 images give each name its own GL texture, so matching ids identify which
    // file was used.
    auto red = [](int, int) { return rgba{255, 0, 0, 255}; };
    writetga("idxsky.tga", 2, 2, false, red);
    writetga("idx0.tga", 2, 2, false, red);
    writetga("idx1.tga", 2, 2, false, red);
    writetga("idxunused.tga", 2, 2, false, red);
    std::string out = capturestdout([&] {
        load("<root><textures skytex=\"idxsky.tga\"><t texture=\"idx0.tga\"/><t texture=\"idx1.tga\"/>"
             "<t texture=\"idxunused.tga\"/></textures>"
             "<verts><v x=\"0\" y=\"0\"/><v x=\"0\" y=\"4\"/><v x=\"4\" y=\"0\"/></verts>"
             "<lines><l v1=\"0\" v2=\"1\"/><l v1=\"1\" v2=\"2\"/><l v1=\"2\" v2=\"0\"/></lines>"
             "<polys><p floor=\"0\" roof=\"1\" ftex=\"-1\" rtex=\"0\"><s l=\"0\" tex=\"1\"/><s l=\"1\" tex=\"-3\"/>"
             "<s l=\"2\" tex=\"0\"/></p>"
             "<p floor=\"0\" roof=\"1\" ftex=\"-7\" rtex=\"1\"><s l=\"0\" tex=\"-1\"/></p>"
             "<p floor=\"0\" roof=\"1\" ftex=\"0\" rtex=\"-1\"><s l=\"1\" tex=\"0\"/></p></polys>"
             "<starts><s x=\"1\" y=\"1\" z=\"0.25\"/><s x=\"2\" y=\"1\" z=\"0.25\"/></starts></root>");
    });
    // A listed texture is loaded even when no index names it.
    EXPECT_NE(out.find("loading texture idxunused.tga\n"), std::string::npos) << out;
    // Loading the same names again returns the ids the level already holds, so these values can be
    // compared with the level's fields.
    int sky = LoadGLTexture("idxsky.tga");
    int t0 = LoadGLTexture("idx0.tga");
    int t1 = LoadGLTexture("idx1.tga");
    // Without distinct ids, the checks below could not tell index 0 from index 1.
    ASSERT_NE(t0, t1);
    EXPECT_EQ(lvl.gridtexid, sky);
    const poly2d* p = lvl.lvlpoly;
    EXPECT_EQ(p[0].floortex, -1);
    EXPECT_EQ(p[0].rooftex, t0);
    EXPECT_EQ(p[0].l[0].ltexid, t1);
    EXPECT_EQ(p[0].l[1].ltexid, -1);
    EXPECT_EQ(p[0].l[2].ltexid, t0);
    EXPECT_EQ(p[1].floortex, -1);
    EXPECT_EQ(p[1].rooftex, t1);
    EXPECT_EQ(p[1].l[0].ltexid, -1);
    EXPECT_EQ(p[2].floortex, t0);
    EXPECT_EQ(p[2].rooftex, -1);
}

TEST_F(levelload, numbersandstarts) {
    // Vertex 1 gets a negative decimal x and an unreadable y; the test expects the unreadable y to
    // load as 0.
    std::string xml = replaceall(tworooms(), "<v x=\"0\" y=\"4\"/>", "<v x=\"-1.5\" y=\"abc\"/>");
    xml = replaceall(xml, "floor=\"2\" roof=\"10\"", "floor=\"2.75\" roof=\"9.5\"");
    xml = replaceall(xml, "</starts>", "<s x=\"7\" y=\"3\" z=\"5\"/></starts>");
    load(xml);
    EXPECT_EQ(lvl.lvlvert[1].x, -1.5f);
    EXPECT_EQ(lvl.lvlvert[1].y, 0.0f);
    EXPECT_EQ(lvl.lvlline[0].p1, &lvl.lvlvert[0]);
    EXPECT_EQ(lvl.lvlline[0].p2, &lvl.lvlvert[1]);
    EXPECT_EQ(lvl.lvlline[6].p1, &lvl.lvlvert[5]);
    EXPECT_EQ(lvl.lvlline[6].p2, &lvl.lvlvert[3]);
    EXPECT_EQ(lvl.lvlpoly[1].floor, 2.75f);
    EXPECT_EQ(lvl.lvlpoly[1].roof, 9.5f);

    // Three starts: the first two place the craft, the third is ignored.
    ASSERT_EQ(lvl.dudenum, 2);
    // Starts are read in file order: the first start goes to craft 0 and the second to craft 1.
    struct { float x, y, z; } want[] = {{1, 2, 0.25f}, {6, 2, 2.25f}};
    for (int j = 0; j < 2; ++j) {
        const physpoint& p = lvl.dude[j].pos;
        EXPECT_EQ(p.o.x, want[j].x);
        EXPECT_EQ(p.o.y, want[j].y);
        EXPECT_EQ(p.o.z, want[j].z);
        EXPECT_EQ(p.c.x, want[j].x);
        // c must equal o on x and z and exceed it by 0.001 on y; EXPECT_FLOAT_EQ allows the
        // rounding that this addition brings.
        EXPECT_FLOAT_EQ(p.c.y, want[j].y + 0.001f);
        EXPECT_EQ(p.c.z, want[j].z);
    }
}

TEST_F(levelload, colourskeysandendvalues) {
    // Nonzero values set before the load show that tryinit resets winner to -2, winpush to 0 and
    // winlimit to 1.
    lvl.winner = 3;
    lvl.winlimit = 7;
    lvl.winpush = 7;
    load(tworooms());
    EXPECT_EQ(lvl.key, keys);
    EXPECT_EQ(lvl.winner, -2);
    EXPECT_EQ(lvl.winpush, 0.0f);
    EXPECT_EQ(lvl.winlimit, 1.0f);
    struct {
        float r, g, b;
        int up, dn, lt, rt, jump, shoot, change;
    } want[] = {
        {1, 0, 0, SDLK_RSHIFT, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_RCTRL, SDLK_TAB},
        {0, 1, 1, SDLK_w, SDLK_s, SDLK_a, SDLK_d, 65, 65, 65},
    };
    // Craft 0 is red with arrow keys, right shift, right control and tab; craft 1 is cyan with w,
    // s, a and d, and its remaining three keys all use the same code.
    ASSERT_EQ(lvl.dudenum, 2);
    for (int j = 0; j < 2; ++j) {
        const player& d = lvl.dude[j];
        SCOPED_TRACE(j);
        EXPECT_EQ(d.r, want[j].r);
        EXPECT_EQ(d.g, want[j].g);
        EXPECT_EQ(d.b, want[j].b);
        EXPECT_EQ(d.up, want[j].up);
        EXPECT_EQ(d.dn, want[j].dn);
        EXPECT_EQ(d.lt, want[j].lt);
        EXPECT_EQ(d.rt, want[j].rt);
        EXPECT_EQ(d.jump, want[j].jump);
        EXPECT_EQ(d.shoot, want[j].shoot);
        EXPECT_EQ(d.change, want[j].change);
    }
    // Checks that the SDL header in use gives right shift the key code 303.
    EXPECT_EQ(303, SDLK_RSHIFT);
}

// After close, a new load shows the edited file: moved vertex, moved start and changed floor, with
// nothing kept from the previous load or from play.
TEST_F(levelload, reloadshowstheeditedfile) {
    load(tworooms());
    lvl.dude[0].pos.c.x = 3.5f;  // moved during play
    lvl.close();
    // Vertex 4's x moves from 8 to 9, start 0 moves to (2, 3), and B's floor drops to 0 to match
    // A's.
    std::string xml = replaceall(tworooms(), "<v x=\"8\" y=\"4\"/>", "<v x=\"9\" y=\"4\"/>");
    xml = replaceall(xml, "<s x=\"1\" y=\"2\" z=\"0.25\"/>", "<s x=\"2\" y=\"3\" z=\"0.25\"/>");
    xml = replaceall(xml, "floor=\"2\" roof=\"10\"", "floor=\"0\" roof=\"10\"");
    load(xml);
    EXPECT_EQ(lvl.lvlvert[4].x, 9.0f);
    EXPECT_EQ(lvl.dude[0].pos.o.x, 2.0f);
    EXPECT_EQ(lvl.dude[0].pos.o.y, 3.0f);
    EXPECT_EQ(lvl.dude[0].pos.c.x, 2.0f);
    // With equal floors and roofs, B's shared side gets the same four ranges as the equal-height
    // case in neighbourswallrangesfromfloorsandroofs.
    EXPECT_EQ(rangesof(lvl.lvlpoly[1].l[0]), (ranges{{10, 10}, {0, 0}, {0, 0}, {10, 10}}));
    // Settings are read anew too.
    dir.write("settings.xml", replaceall(settingsxml, "radius=\"0.5\"", "radius=\"0.75\""));
    // The edited settings only take effect on the next tryinit, which reads settings.xml again.
    lvl.close();
    load(xml);
    // The radius attribute from settings.xml becomes each craft's pos.rad.
    EXPECT_EQ(lvl.dude[1].pos.rad, 0.75f);
}

// Close may be called on a closed level, and a load that fails after a close leaves a level that
// can still be closed and loaded again.
TEST_F(levelload, closetwiceandfailedloadaftercloseneverfreetwice) {
    load(tworooms());
    lvl.close();
    EXPECT_EQ(lvl.lvlvert, nullptr);
    EXPECT_EQ(lvl.dude, nullptr);
    // The second close runs on null arrays.
    lvl.close();
    dir.remove("skivolvl.xml");
    // With the level file removed, tryinit reports an error; capturestdout keeps the loader's
    // printout out of the test log.
    capturestdout([&] { EXPECT_NE(lvl.tryinit(keys), ""); });
    lvl.close();
    load(tworooms());
    EXPECT_EQ(lvl.polynum, 2);
}

// One bad level file: its name, how to build it, what the XML access prints to stdout, and the
// line tryinit returns.
struct badcase {
    const char* what;
    const char* from;   // replaced in the good file by to; null: whole is the file
    const char* to;
    const char* whole;  // null with from null: no file at all
    const char* out;    // the XML access's own message
    // The line tryinit must return; any %s in it is replaced with the working directory path
    // before comparing.
    const char* line;
};

const badcase badcases[] = {
    {"missing file", nullptr, nullptr, nullptr, "couldnt find file skivolvl.xml\n",
     "skivolvl.xml: there is no such file in %s, the working directory, where the game reads its files"},
    {"malformed", nullptr, nullptr, "<root><verts>", "couldnt find file skivolvl.xml\n",
     "skivolvl.xml: the file cannot be read or is not well-formed XML"},
    {"empty", nullptr, nullptr, "", "couldnt find file skivolvl.xml\n",
     "skivolvl.xml: the file cannot be read or is not well-formed XML"},
    {"no root", nullptr, nullptr, "<level/>", "couldnt find root(must be called root) element in skivolvl.xml\n",
     "skivolvl.xml: there is no top-level element named root"},
    {"no textures", "textures", "texturex", nullptr, "error! xml element textures didnt load!\n",
     "skivolvl.xml: there is no textures element under root"},
    {"no verts", "verts", "vertx", nullptr, "error! xml element verts didnt load!\n",
     "skivolvl.xml: there is no verts element under root"},
    {"no lines", "lines", "linex", nullptr, "error! xml element lines didnt load!\n",
     "skivolvl.xml: there is no lines element under root"},
    {"no polys", "polys", "polyx", nullptr, "error! xml element polys didnt load!\n",
     "skivolvl.xml: there is no polys element under root"},
    {"no starts", "starts", "startx", nullptr, "error! xml element starts didnt load!\n",
     "skivolvl.xml: there is no starts element under root"},
    {"no x", "<v x=\"0\" y=\"0\"/>", "<v y=\"0\"/>", nullptr, "", "skivolvl.xml: verts child 0 has no x attribute"},
    {"no y", "<v x=\"4\" y=\"4\"/>", "<v x=\"4\"/>", nullptr, "", "skivolvl.xml: verts child 2 has no y attribute"},
    {"no v1", "<l v1=\"1\" v2=\"2\"/>", "<l v2=\"2\"/>", nullptr, "",
     "skivolvl.xml: lines child 1 has no v1 attribute"},
    {"no v2", "<l v1=\"5\" v2=\"3\"/>", "<l v1=\"5\"/>", nullptr, "",
     "skivolvl.xml: lines child 6 has no v2 attribute"},
    {"v2 beyond", "<l v1=\"2\" v2=\"3\"/>", "<l v1=\"2\" v2=\"12\"/>", nullptr, "",
     "skivolvl.xml: lines child 2: v2 is 12, but there are 6 vertices"},
    {"v1 one past", "<l v1=\"0\" v2=\"1\"/>", "<l v1=\"6\" v2=\"1\"/>", nullptr, "",
     "skivolvl.xml: lines child 0: v1 is 6, but there are 6 vertices"},
    {"v1 negative", "<l v1=\"0\" v2=\"1\"/>", "<l v1=\"-1\" v2=\"1\"/>", nullptr, "",
     "skivolvl.xml: lines child 0: v1 is -1, but there are 6 vertices"},
    {"no floor", "<p floor=\"2\" roof=\"10\"", "<p roof=\"10\"", nullptr, "",
     "skivolvl.xml: polys child 1 has no floor attribute"},
    {"no roof", "<p floor=\"0\" roof=\"10\"", "<p floor=\"0\"", nullptr, "",
     "skivolvl.xml: polys child 0 has no roof attribute"},
    {"no ftex", "ftex=\"0\" rtex=\"1\"", "rtex=\"1\"", nullptr, "",
     "skivolvl.xml: polys child 0 has no ftex attribute"},
    {"no rtex", "ftex=\"0\" rtex=\"-1\"", "ftex=\"0\"", nullptr, "",
     "skivolvl.xml: polys child 1 has no rtex attribute"},
    {"ftex beyond", "ftex=\"0\" rtex=\"1\"", "ftex=\"2\" rtex=\"1\"", nullptr, "",
     "skivolvl.xml: polys child 0: ftex is 2, but there are 2 textures"},
    {"rtex beyond", "ftex=\"0\" rtex=\"-1\"", "ftex=\"0\" rtex=\"5\"", nullptr, "",
     "skivolvl.xml: polys child 1: rtex is 5, but there are 2 textures"},
    {"no l", "<s l=\"5\" tex=\"0\"/>", "<s tex=\"0\"/>", nullptr, "",
     "skivolvl.xml: polys child 1 side 2 has no l attribute"},
    {"no tex", "<s l=\"3\" tex=\"1\"/>", "<s l=\"3\"/>", nullptr, "",
     "skivolvl.xml: polys child 0 side 3 has no tex attribute"},
    {"l one past", "<s l=\"6\" tex=\"0\"/>", "<s l=\"7\" tex=\"0\"/>", nullptr, "",
     "skivolvl.xml: polys child 1 side 3: l is 7, but there are 7 lines"},
    {"l negative", "<s l=\"0\" tex=\"1\"/>", "<s l=\"-2\" tex=\"1\"/>", nullptr, "",
     "skivolvl.xml: polys child 0 side 0: l is -2, but there are 7 lines"},
    {"tex beyond", "<s l=\"1\" tex=\"1\"/>", "<s l=\"1\" tex=\"2\"/>", nullptr, "",
     "skivolvl.xml: polys child 0 side 1: tex is 2, but there are 2 textures"},
    {"no textures to name", "<t texture=\"t0.tga\"/>\n  <t texture=\"t1.tga\"/>", "", nullptr, "",
     "skivolvl.xml: polys child 0: ftex is 0, but there are 0 textures"},
    {"one texture", "<t texture=\"t1.tga\"/>", "", nullptr, "",
     "skivolvl.xml: polys child 0: rtex is 1, but there is 1 texture"},
    {"polygon without sides",
     "ftex=\"0\" rtex=\"-1\"> <s l=\"2\" tex=\"0\"/> <s l=\"4\" tex=\"0\"/> <s l=\"5\" tex=\"0\"/>"
     " <s l=\"6\" tex=\"0\"/> </p>",
     "ftex=\"0\" rtex=\"-1\"><!-- none --></p>", nullptr, "", "skivolvl.xml: polys child 1 has no sides"},
    {"one start", "<s x=\"6\" y=\"2\" z=\"2.25\"/>", "", nullptr, "",
     "skivolvl.xml: starts has 1 start point, but 2 are needed"},
    {"no start", "<starts> <s x=\"1\" y=\"2\" z=\"0.25\"/> <s x=\"6\" y=\"2\" z=\"2.25\"/> </starts>",
     "<starts/>", nullptr, "", "skivolvl.xml: starts has 0 start points, but 2 are needed"},
    {"start without x", "<s x=\"1\" y=\"2\" z=\"0.25\"/>", "<s y=\"2\" z=\"0.25\"/>", nullptr, "",
     "skivolvl.xml: starts child 0 has no x attribute"},
    {"second start without z", "<s x=\"6\" y=\"2\" z=\"2.25\"/>", "<s x=\"6\" y=\"2\"/>", nullptr, "",
     "skivolvl.xml: starts child 1 has no z attribute"},
};

// Every bad file must make tryinit return its message, print exactly the expected text, and leave
// no arrays or counts behind.
TEST_F(levelload, badfilesloadnothingandsaywhy) {
    for (const badcase& c : badcases) {
        SCOPED_TRACE(c.what);
        // ASSERT_NE makes sure the edit really applies, so a case cannot pass on an unchanged
        // file.
        if (c.from) {
            std::string good = tworooms();
            ASSERT_NE(good.find(c.from), std::string::npos);
            dir.write("skivolvl.xml", replaceall(good, c.from, c.to));
        } else if (c.whole) {
            dir.write("skivolvl.xml", c.whole);
        } else {
            dir.remove("skivolvl.xml");
        }
        std::string line;
        std::string out = capturestdout([&] { line = lvl.tryinit(keys); });
        // The expected line contains %s only for the missing file, where it names the working
        // directory.
        EXPECT_EQ(line, replaceall(c.line, "%s", dir.path));
        EXPECT_EQ(out, c.out);  // nothing loaded: not a single texture
        expectempty(lvl);
        // Closing after each case makes sure the next case starts from a closed level.
        lvl.close();
    }
}

// A good level file with missing or incomplete settings fails with a line starting with
// "settings.xml: ", and nothing the level load built stays allocated.
TEST_F(levelload, badsettingsfreewhattheloadbuilt) {
    struct {
        const char* what;
        const char* settings;  // null: no settings.xml
        const char* out;
    } cases[] = {
        {"missing", nullptr, "couldnt find file settings.xml\n"},
        {"no playerglobal", "<root><graphics w=\"640\" h=\"480\" fullscreen=\"0\"/></root>",
         "error! xml element playerglobal didnt load!\n"},
    };
    // The level file is written once; only settings.xml changes between cases.
    dir.write("skivolvl.xml", tworooms());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.settings)
            dir.write("settings.xml", c.settings);
        else
            dir.remove("settings.xml");
        std::string line;
        std::string out = capturestdout([&] { line = lvl.tryinit(keys); });
        // "settings.xml: " is 14 characters, so substr(0, 14) compares exactly that prefix.
        EXPECT_EQ(line.substr(0, 14), "settings.xml: ") << line;
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
        expectempty(lvl);
        lvl.close();
    }
}

// A textures element without skytex, or a <t> without a texture attribute, is loaded as an image
// with an empty name, which fails; the second empty name reuses the cached failure.
TEST_F(levelload, missingtextureattributesareunreadableimages) {
    writetga("named.tga", 2, 2, false, [](int, int) { return rgba{10, 20, 30, 255}; });
    // Removing skytex gives the sky an empty name.
    std::string xml = replaceall(tworooms(), "<textures skytex=\"sky.tga\">", "<textures>");
    xml = replaceall(xml, "<t texture=\"t0.tga\"/>", "<t texture=\"named.tga\"/>");
    // The attribute is named file instead of texture, so this entry's name is empty too.
    xml = replaceall(xml, "<t texture=\"t1.tga\"/>", "<t file=\"t1.tga\"/>");
    // The sky's id is expected to equal newid as it was before loading, and the one good image's
    // id to equal newid after loading.
    const GLuint before = newid;
    std::string out = capturestdout([&] { load(xml); });
    EXPECT_EQ(lvl.gridtexid, static_cast<int>(before));
    const int named = lvl.lvlpoly[0].floortex;
    EXPECT_EQ(named, static_cast<int>(newid));
    EXPECT_NE(named, lvl.gridtexid);
    // The second missing name is the cached failure of the first.
    EXPECT_EQ(lvl.lvlpoly[0].rooftex, lvl.gridtexid);
    EXPECT_EQ(lvl.lvlpoly[0].l[0].ltexid, lvl.gridtexid);
    // The printout shows the order: the empty sky name fails first, then named.tga loads.
    EXPECT_NE(out.find("loading texture \nTEXTURE ERROR\nloading texture named.tga\n"), std::string::npos) << out;
    EXPECT_NE(out.find("loading texture \ntexture  alredy loaded"), std::string::npos) << out;
    EXPECT_EQ(lvl.dudenum, 2);
}

// One polygon of 20000 sides on one line: its side array is the load's one large block.
std::string manysides() {
    // Each side costs one short string, so the XML stays small while the side count is large;
    // failabove is set at 1 << 20 bytes in the tests that use it.
    std::string sides;
    for (int n = 0; n < 20000; ++n) sides += "<s l=\"0\" tex=\"-1\"/>";
    return "<root><textures skytex=\"sky.tga\"/><verts><v x=\"0\" y=\"0\"/><v x=\"0\" y=\"4\"/></verts>"
           "<lines><l v1=\"0\" v2=\"1\"/></lines><polys><p floor=\"0\" roof=\"1\" ftex=\"-1\" rtex=\"-1\">" +
           sides + "</p></polys><starts><s x=\"1\" y=\"1\" z=\"0\"/><s x=\"2\" y=\"2\" z=\"0\"/></starts></root>";
}

// A refused allocation makes tryinit return the memory message and leave nothing loaded; once the
// limit is lifted, the same file loads in full.
TEST_F(levelload, runningoutofmemoryloadsnothing) {
    dir.write("skivolvl.xml", manysides());
    std::string line;
    // 1 << 20 is 1,048,576 bytes; smaller allocations in the load still succeed.
    failabove = 1 << 20;
    capturestdout([&] { line = lvl.tryinit(keys); });
    // The limit is lifted before any check, so gtest's own allocations are not refused.
    failabove = SIZE_MAX;
    EXPECT_EQ(line, "skivolvl.xml: there is not enough memory to load it");
    expectempty(lvl);
    // A second tryinit on the same level object, after the failed one, must succeed.
    capturestdout([&] { line = lvl.tryinit(keys); });
    EXPECT_EQ(line, "");
    EXPECT_EQ(lvl.lvlpoly[0].lnum, 20000);
}

// init, unlike tryinit, ends the process with exit code 2 and prints "error: " followed by
// tryinit's line.
TEST_F(levelload, initendstheprogramwhenmemoryrunsout) {
    // The threadsafe style runs the death test in a fresh process, which is needed here because
    // the fixture has opened a GL window.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dir.write("skivolvl.xml", manysides());
    // failabove is set inside the statement so only the child process runs with the limit; the
    // regex escapes the dot in the file name.
    EXPECT_EXIT(
        {
            failabove = 1 << 20;
            lvl.init(keys);
        },
        ::testing::ExitedWithCode(2), "error: skivolvl\\.xml: there is not enough memory to load it");
}

// Renaming every "starts" to "startx" removes the starts section, so init prints that message and
// exits with code 2.
TEST_F(levelload, initendstheprogramonabadfile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dir.write("skivolvl.xml", replaceall(tworooms(), "starts", "startx"));
    EXPECT_EXIT(lvl.init(keys), ::testing::ExitedWithCode(2),
                "error: skivolvl\\.xml: there is no starts element under root");
}

// On a good file init returns normally and leaves the level loaded, with two polygons and two
// craft.
TEST_F(levelload, initloadsagoodfile) {
    dir.write("skivolvl.xml", tworooms());
    lvl.init(keys);
    EXPECT_EQ(lvl.polynum, 2);
    EXPECT_EQ(lvl.dudenum, 2);
}

}  // namespace
