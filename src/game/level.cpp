/*
 * Loads a level from skivolvl.xml in two passes. First checklevel walks the five sections under
 * root and refuses any missing attribute, out-of-range index or too-large wall-range bound. Only
 * then does tryinit allocate vertices, lines, polygons and two craft and fill them from the same
 * elements, turning file texture indices into loaded texture ids through a temporary table. After
 * a full fill, each side gets its height limits and neighbour state, and sides with no neighbour
 * get one floor-to-roof range. Any failure, bad_alloc included, frees what was allocated through
 * close and zeroes the counts.
 */
#include "level.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "gamefail.h"
#include "glex.h"
#include "tinerxml.h"
#include "wallpass.h"
#ifdef ZORVANE_TEXT
#include "SimpleFont.h"
#endif

namespace {

// Name of the level file, read by tryinit and used as the prefix of every error message.
const char* LEVELFILE = "skivolvl.xml";

// Prefixes a message with the file name, giving e.g. "skivolvl.xml: polys child 2 has no sides".
std::string failline(const std::string& what) { return std::string(LEVELFILE) + ": " + what; }

// Picks singular or plural wording: counted(1, "line", "lines") gives "there is 1 line",
// counted(3, "line", "lines") gives "there are 3 lines".
std::string counted(int n, const char* one, const char* many) {
    if (n == 1) return std::string("there is 1 ") + one;
    return "there are " + std::to_string(n) + " " + many;
}

// Reads a coordinate or height as a float scaled by WHYSCALE; the attribute must exist, which
// checklevel makes sure of beforehand.
float readdecimal(TiXmlElement* e, const char* name) {
    return static_cast<float>(std::atof(e->Attribute(name)) * WHYSCALE);
}

// atoi gives 0 for text that is not a number, so such an index reads as 0 and passes the range
// checks whenever index 0 exists.
int readint(TiXmlElement* e, const char* name) { return std::atoi(e->Attribute(name)); }

// "verts child 3 has no y attribute", or empty when every name is there.
std::string missing(TiXmlElement* e, const std::string& where, std::initializer_list<const char*> names) {
    // Names are checked in the given order and only the first missing one is reported.
    for (const char* n : names)
        if (!e->Attribute(n)) return failline(where + " has no " + n + " attribute");
    return "";
}

// Builds e.g. "lines child 4: v2 is 9, but there are 7 vertices".
std::string badindex(const std::string& where, const char* name, int value, int size, const char* one,
                     const char* many) {
    return failline(where + ": " + name + " is " + std::to_string(value) + ", but " + counted(size, one, many));
}

// The five elements under root, looked up by tryinit; all are non-null by the time checklevel
// runs.
struct sections {
    TiXmlElement* textures;
    TiXmlElement* verts;
    TiXmlElement* lines;
    TiXmlElement* polys;
    TiXmlElement* starts;
};

// Checks everything the load will read, so that a bad file loads nothing.
std::string checklevel(const sections& s, int dudenum) {
    // A missing skytex or texture names no image: the loader takes it as an unreadable one.
    std::string err;
    int texnum = 0;
    // Textures are only counted here, for the index checks on polygons and sides.
    for (TiXmlElement* e = s.textures->FirstChildElement(); e; e = e->NextSiblingElement()) ++texnum;

    int vertnum = 0;
    // vertnum is bumped in the loop step, so inside the body it is the index of the current child
    // and after the loop the count.
    for (TiXmlElement* e = s.verts->FirstChildElement(); e; e = e->NextSiblingElement(), ++vertnum) {
        err = missing(e, "verts child " + std::to_string(vertnum), {"x", "y"});
        if (!err.empty()) return err;
    }

    int linenum = 0;
    for (TiXmlElement* e = s.lines->FirstChildElement(); e; e = e->NextSiblingElement(), ++linenum) {
        std::string where = "lines child " + std::to_string(linenum);
        err = missing(e, where, {"v1", "v2"});
        if (!err.empty()) return err;
        // Both endpoints must name an existing vertex, since tryinit indexes lvlvert with them
        // directly.
        for (const char* v : {"v1", "v2"}) {
            int i = readint(e, v);
            if (i < 0 || i >= vertnum) return badindex(where, v, i, vertnum, "vertex", "vertices");
        }
    }

    // How many sides name each line, in all and within each polygon, bounds the wall ranges.
    std::vector<long long> sidesonline(static_cast<size_t>(linenum), 0);
    // Sum, over each polygon and each line it uses, of the squared number of that polygon's sides
    // on the line.
    long long samepolygonpairs = 0;
    long long sidenum = 0;
    int polynum = 0;
    for (TiXmlElement* e = s.polys->FirstChildElement(); e; e = e->NextSiblingElement(), ++polynum) {
        std::vector<int> linesofpoly;
        std::string where = "polys child " + std::to_string(polynum);
        err = missing(e, where, {"floor", "roof", "ftex", "rtex"});
        if (!err.empty()) return err;
        // Only the upper bound is checked: a negative texture index is allowed and texentry later
        // maps it to -1.
        for (const char* t : {"ftex", "rtex"}) {
            int i = readint(e, t);
            if (i >= texnum) return badindex(where, t, i, texnum, "texture", "textures");
        }
        int side = 0;
        for (TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement(), ++side) {
            std::string sidewhere = where + " side " + std::to_string(side);
            err = missing(c, sidewhere, {"l", "tex"});
            if (!err.empty()) return err;
            int l = readint(c, "l");
            if (l < 0 || l >= linenum) return badindex(sidewhere, "l", l, linenum, "line", "lines");
            int t = readint(c, "tex");
            if (t >= texnum) return badindex(sidewhere, "tex", t, texnum, "texture", "textures");
            linesofpoly.push_back(l);
        }
        // A polygon with no sides is refused here, before any allocation.
        if (side == 0) return failline(where + " has no sides");
        sidenum += side;
        // Sorting groups equal line indices, so each run length n is how many sides of this
        // polygon lie on that line.
        std::sort(linesofpoly.begin(), linesofpoly.end());
        for (size_t at = 0; at < linesofpoly.size();) {
            size_t end = at;
            while (end < linesofpoly.size() && linesofpoly[end] == linesofpoly[at]) ++end;
            const long long n = static_cast<long long>(end - at);
            sidesonline[static_cast<size_t>(linesofpoly[at])] += n;
            // n * n counts ordered pairs of this polygon's sides on the line, self pairs included,
            // to be taken off that line's total below.
            samepolygonpairs += n * n;
            at = end;
        }
    }
    // Each ordered pair of sides of different polygons on one line appends at most
    // 4 ranges, and a side without such a partner gets 1.
    long long pairs = -samepolygonpairs;
    // Each line's squared total minus the same-polygon squares leaves the ordered pairs of sides
    // from different polygons; e.g. a line with one side of polygon A and one of polygon B gives 4
    // - 2 = 2 pairs, adding 4 * 2 + 2 = 10 to the bound.
    for (long long n : sidesonline) pairs += n * n;
    const long long rangebound = 4 * pairs + sidenum;
    if (rangebound > MAXWALLRANGES)
        return failline("its polygons share lines so often that their sides could get " +
                        std::to_string(rangebound) + " wall ranges, more than the " +
                        std::to_string(MAXWALLRANGES) + " a level may have");

    int startnum = 0;
    // Only the first dudenum starts are checked; any further ones are ignored here and by tryinit.
    for (TiXmlElement* e = s.starts->FirstChildElement(); e && startnum < dudenum;
         e = e->NextSiblingElement(), ++startnum) {
        err = missing(e, "starts child " + std::to_string(startnum), {"x", "y", "z"});
        if (!err.empty()) return err;
    }
    // Gives e.g. "starts has 1 start point, but 2 are needed".
    if (startnum < dudenum)
        return failline("starts has " + std::to_string(startnum) + " start point" + (startnum == 1 ? "" : "s") +
                        ", but " + std::to_string(dudenum) + " are needed");
    return "";
}

// Maps a file texture index to a loaded texture id: negative indices give -1, and checklevel keeps
// every other index below the table size.
int texentry(int* textable, int index) { return index < 0 ? -1 : textable[index]; }

}  // namespace

// loadorfail gets the attempt as a callback; per level.h the program ends if tryinit reports an
// error.
void level::init(Uint8* keys) {
    loadorfail(LEVELFILE, [&] { return tryinit(keys); });
}

// Everything is checked before anything is allocated, and each allocation below is undone on
// failure, so a failed load leaves the level empty.
std::string level::tryinit(Uint8* keys) {
#ifdef ZORVANE_TEXT
    myfont.BuildFont("font.tga");
#endif
    key = keys;
    // -2 is the same value update stores after every frame.
    winner = -2;

    xmlfile doc;
    // A null result does not say whether the file itself or its root element was the problem.
    TiXmlElement* root = doc.getxmlfirstelement(LEVELFILE);
    if (!root) {
        // The document is gone either way; tell apart which lookup failed.
        TiXmlDocument probe(LEVELFILE);
        if (!loadxml(probe))
            return failline(unreadable(LEVELFILE, "the file cannot be read or is not well-formed XML"));
        return failline("there is no top-level element named root");
    }
    sections s{};
    const char* names[] = {"textures", "verts", "lines", "polys", "starts"};
    TiXmlElement** slots[] = {&s.textures, &s.verts, &s.lines, &s.polys, &s.starts};
    // Each section is looked up under root and stored through slots, so s has all five filled
    // before checklevel runs.
    for (int i = 0; i < 5; ++i) {
        *slots[i] = doc.getelement(root, names[i]);
        if (!*slots[i]) return failline(std::string("there is no ") + names[i] + " element under root");
    }
    // Two craft are built, and checklevel requires at least that many start points.
    const int craftnum = 2;
    std::string err = checklevel(s, craftnum);
    if (!err.empty()) {
        doc.endxml();
        return err;
    }

    // Running out of memory anywhere below loads nothing.
    int* textable = nullptr;
    try {
        gridtexid = LoadGLTexture(s.textures->Attribute("skytex"));
        int texnum = doc.countchildren(s.textures);
        // The table lives only during the load and maps file texture indices to ids from
        // LoadGLTexture.
        textable = new int[texnum];
        int ti = 0;
        for (TiXmlElement* e = s.textures->FirstChildElement(); e; e = e->NextSiblingElement())
            textable[ti++] = LoadGLTexture(e->Attribute("texture"));

        vertnum = doc.countchildren(s.verts);
        // Arrays are sized by child count and filled in child order, so the element at file
        // position i becomes entry i.
        lvlvert = new vector2d[vertnum];
        int vi = 0;
        for (TiXmlElement* e = s.verts->FirstChildElement(); e; e = e->NextSiblingElement(), ++vi)
            lvlvert[vi].setpos(readdecimal(e, "x"), readdecimal(e, "y"));

        linenum = doc.countchildren(s.lines);
        lvlline = new line2d[linenum];
        int li = 0;
        for (TiXmlElement* e = s.lines->FirstChildElement(); e; e = e->NextSiblingElement(), ++li)
            lvlline[li].setup(lvlvert[readint(e, "v1")], lvlvert[readint(e, "v2")]);

        polynum = doc.countchildren(s.polys);
        lvlpoly = new poly2d[polynum];
        int pi = 0;
        for (TiXmlElement* e = s.polys->FirstChildElement(); e; e = e->NextSiblingElement(), ++pi) {
            poly2d& p = lvlpoly[pi];
            p.lnum = doc.countchildren(e);
            p.l = new lc[p.lnum];
            p.floor = readdecimal(e, "floor");
            p.roof = readdecimal(e, "roof");
            p.floortex = texentry(textable, readint(e, "ftex"));
            p.rooftex = texentry(textable, readint(e, "rtex"));
            int k = 0;
            for (TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement(), ++k) {
                // Sides point into lvlline, so lvlline must stay in place for as long as the
                // polygons are used.
                p.l[k].l = &lvlline[readint(c, "l")];
                p.l[k].ltexid = texentry(textable, readint(c, "tex"));
            }
        }

        dudenum = craftnum;
        dude = new player[dudenum];

        int j = 0;
        // Stops at the first craft whose own tryinit fails; its message becomes the load error.
        for (TiXmlElement* e = s.starts->FirstChildElement(); e && j < dudenum && err.empty();
             e = e->NextSiblingElement(), ++j)
            err = dude[j].tryinit(readdecimal(e, "x"), readdecimal(e, "y"), readdecimal(e, "z"));

        delete[] textable;
        // Nulled so the delete on the failure path below does nothing a second time.
        textable = nullptr;
        doc.endxml();

        // Height and neighbour setup runs only after every craft has loaded.
        if (err.empty()) {
            for (int p = 0; p < polynum; ++p)
                for (int k = 0; k < lvlpoly[p].lnum; ++k) {
                    // Each side starts with its polygon's floor and roof as its height limits.
                    lvlpoly[p].l[k].low = lvlpoly[p].floor;
                    lvlpoly[p].l[k].high = lvlpoly[p].roof;
                }
            for (int p = 0; p < polynum; ++p)
                for (int k = 0; k < lvlpoly[p].lnum; ++k) lvlpoly[p].l[k].alone = true;
            for (int p = 0; p < polynum; ++p) {
                // Centres and side order are computed for every polygon before neighbours are
                // matched across polygons.
                lvlpoly[p].getcentre();
                lvlpoly[p].sortflipped();
            }
            checkneighbours(lvlpoly, polynum);
            for (int p = 0; p < polynum; ++p)
                for (int k = 0; k < lvlpoly[p].lnum; ++k)
                    if (lvlpoly[p].l[k].alone)
                        lvlpoly[p].l[k].range.push_back({lvlpoly[p].floor, lvlpoly[p].roof});
        }
    } catch (const std::bad_alloc&) {
        // Any bad_alloc thrown in the try block lands here, with err replaced by this message.
        err = failline("there is not enough memory to load it");
    }
    if (!err.empty()) {
        delete[] textable;
        doc.endxml();
        // close frees and nulls the arrays allocated so far, and the zeroed counts keep every loop
        // over them from running.
        close();
        vertnum = linenum = polynum = dudenum = 0;
        return err;
    }

    // Only reached after a full load, so dude holds both craft here.
    dude[0].setrgb(1, 0, 0);
#ifdef ZORVANE_TEXT
    // Thrust is shift (right or left by build), down pushes against the motion, left and right
    // steer, and up arrow jumps.
    dude[0].setdirkeys(SDLK_LSHIFT, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT);
#else
    dude[0].setdirkeys(SDLK_RSHIFT, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT);
#endif
    dude[0].setotherkeys(SDLK_UP, SDLK_RCTRL, SDLK_TAB);
    dude[1].setrgb(0, 1, 1);
    dude[1].setdirkeys(SDLK_w, SDLK_s, SDLK_a, SDLK_d);
    // NOKEY is never pressed, so the second craft cannot jump, shoot or change.
    dude[1].setotherkeys(NOKEY, NOKEY, NOKEY);

    winpush = 0;
    winlimit = 1.0;
    return "";
}

void level::close() {
    // Pointers are nulled so that a second close or a failed reload frees nothing twice.
    if (lvlvert) {
        delete[] lvlvert;
        lvlvert = nullptr;
    }
    if (lvlline) {
        delete[] lvlline;
        lvlline = nullptr;
    }
    if (lvlpoly) {
        delete[] lvlpoly;
        lvlpoly = nullptr;
    }
    if (dude) {
        delete[] dude;
        dude = nullptr;
    }
}
