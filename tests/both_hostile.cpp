// Hostile data files through the real loaders: each either loads with "TEXTURE ERROR"
// for what it cannot show, or is refused with its line, and none crashes or hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "glex.h"
#include "level.h"
#include "mainmod.h"
#include "menu.h"
#include "player.h"
#include "workdir.h"
#include "xmldepth.h"

namespace {

// Builds a well-formed root holding depth nested <a> elements; each level adds 7 characters, so
// the 200000 used below makes about 1.4 MB of text.
std::string nested(int depth) {
    std::string s = "<root>";
    for (int n = 0; n < depth; ++n) s += "<a>";
    for (int n = 0; n < depth; ++n) s += "</a>";
    return s + "</root>";
}

// Two polygons that each name line 0 `shared` times, the first also naming line 1
// `alone` times: their sides could get 8 shared² + 2 shared + alone wall ranges.
std::string sharedlines(int shared, int alone) {
    // Polygon a takes the shared sides and then the lone ones, b only the shared ones; three
    // vertices, two lines and two starts give a level otherwise complete enough to load.
    std::string a, b;
    for (int n = 0; n < shared; ++n) {
        a += "<s l=\"0\" tex=\"0\"/>";
        b += "<s l=\"0\" tex=\"0\"/>";
    }
    for (int n = 0; n < alone; ++n) a += "<s l=\"1\" tex=\"0\"/>";
    return "<root><textures skytex=\"img/sky.png\"><t texture=\"img/wall.png\"/></textures>"
           "<verts><v x=\"0\" y=\"0\"/><v x=\"0\" y=\"4\"/><v x=\"4\" y=\"4\"/></verts>"
           "<lines><l v1=\"0\" v2=\"1\"/><l v1=\"1\" v2=\"2\"/></lines><polys>"
           "<p floor=\"0\" roof=\"4\" ftex=\"0\" rtex=\"0\">" +
           a + "</p><p floor=\"0\" roof=\"4\" ftex=\"0\" rtex=\"0\">" + b +
           "</p></polys><starts><s x=\"1\" y=\"1\" z=\"0.25\"/><s x=\"2\" y=\"2\" z=\"0.25\"/></starts></root>";
}

// Adds up the wall ranges the loader left on every side of every polygon, for comparison with
// MAXWALLRANGES.
long long rangesof(const level& lvl) {
    long long n = 0;
    for (int p = 0; p < lvl.polynum; ++p)
        for (int k = 0; k < lvl.lvlpoly[p].lnum; ++k) n += static_cast<long long>(lvl.lvlpoly[p].l[k].range.size());
    return n;
}

enum loader { LEVEL, MENU, SETTINGS };

// One case: its name, the change made to a fresh copy of the data, the loader to run, the line
// that loader must return, and text its standard output must hold.
struct hostile {
    std::string what;
    std::function<void(const workdir&)> edit;
    loader load;
    std::string line;  // empty: it loads
    std::string out;   // a text standard output must hold
};

// Replaces only the first match of from; the text comes back unchanged when from is absent.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A root of that many attributes; TinyXML itself takes 160000 of them in minutes.
std::string attributes(int n) {
    // Names a0, a1, a2 and so on keep every attribute name distinct.
    std::string s = "<root";
    for (int k = 0; k < n; ++k) s += " a" + std::to_string(k) + "=\"\"";
    return s + "/>";
}

// Built once and shared by the three nesting cases.
const std::string deep = nested(200000);
// SDL_image's XPM decoder reads through a null pointer on this one.
const std::string xpm = "/* XPM */\n\"1 1 1 1\",\n\"a c #ff0000\",\n\"a\"\n";
// The UTF-8 byte order mark, put before the texts whose bytes test UTF-8 handling.
const std::string bom = "\xEF\xBB\xBF";

// Each XML file the game reads, refused the same way whatever is wrong with it.
std::vector<hostile> xmlcases() {
    // Each file the game reads, with the loader that reads it and the line that loader gives when
    // the file cannot be read at all.
    struct xmlfileT {
        std::string name;
        loader load;
        std::string otherwise;  // the line of a file that cannot be read
    };
    const xmlfileT files[] = {
        {"settings.xml", SETTINGS, "cannot be read, or its top element is not root"},
        {"skivolvl.xml", LEVEL, "the file cannot be read or is not well-formed XML"},
        {"menu.xml", MENU, "cannot be read, or its top element is not root"},
    };
    // Besides the NUL byte, the runs of 0xE3 are not valid UTF-8, yet the expected line names only
    // the NUL.
    const std::string nul =
        bom + "<a\xE3>" + std::string(31, '\xE3') + std::string(1, '\0') + "x<b/><b/></a\xE3>";
    std::vector<hostile> cases;
    for (const xmlfileT& f : files) {
        // A copy the edit lambdas capture by value: they are stored in cases and run after this
        // loop, when f is gone.
        const std::string name = f.name;
        // Called within the iteration, so capturing by reference is enough; each case's line gets
        // the file name as a prefix, and standard output must report the file as not found.
        auto add = [&](const std::string& what, std::function<void(const workdir&)> edit, const std::string& line) {
            cases.push_back({name + " " + what, std::move(edit), f.load, name + ": " + line,
                             "couldnt find file " + name + "\n"});
        };
        add("nested 200000 deep", [name](const workdir& d) { d.write(name, deep); },
            "its elements nest more than 256 deep");
        add("is a pipe",
            [name](const workdir& d) {
                // The copied file goes first so mkfifo can take its name; a pipe with no writer
                // blocks a reader on open, which the alarm in the test ends.
                d.remove(name);
                ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
            },
            f.otherwise);
        add("holds a NUL byte", [name, nul](const workdir& d) { d.write(name, nul); },
            "it holds a NUL byte, which XML does not allow");
        // Sparse: nothing is read, or the NUL bytes would give another line.
        add("one byte over the size bound",
            [name](const workdir& d) {
                d.write(name, "");
                // Truncating the empty file to MAXXMLBYTES + 1 gives it that size without writing
                // a byte; the expected line's 16777217 is 16777216 + 1.
                ASSERT_EQ(truncate(name.c_str(), MAXXMLBYTES + 1), 0);
            },
            "it is 16777217 bytes, more than the 16777216 an XML file may be");
        // 0xE3 opens a three-byte UTF-8 sequence, so the text stops partway through one.
        add("ends within a character", [name](const workdir& d) { d.write(name, bom + "<root>ab\xE3"); },
            "it ends within a UTF-8 character");
        add("has an element of 257 attributes", [name](const workdir& d) { d.write(name, attributes(257)); },
            "an element has more than 256 attributes");
    }
    return cases;
}

std::vector<hostile> allcases() {
    std::vector<hostile> cases = xmlcases();
    // Cases beyond the XML ones: textures that cannot be shown still let the file load, and two
    // levels straddle the wall-range bound, where 353 shared sides give 8·353² + 2·353 = 997578,
    // so 2422 lone sides reach exactly 1000000 and 2423 reach 1000001.
    const hostile more[] = {
        {"craft image taller than OpenGL holds",
         [](const workdir&) {
             GLint most = 0;
             glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
             // One pixel wide and one row taller than the largest texture this OpenGL context
             // reports.
             writepng("img/player.png", 1, most + 1);
         },
         LEVEL, "", "TEXTURE ERROR\n"},
        {"level texture is a pipe",
         [](const workdir& d) {
             // The level's one wall texture is renamed to the pipe; the load must still finish,
             // printing TEXTURE ERROR.
             ASSERT_EQ(mkfifo("pipe.png", 0600), 0);
             d.write("skivolvl.xml", replaced(sharedlines(1, 0), "img/wall.png", "pipe.png"));
         },
         LEVEL, "", "TEXTURE ERROR\n"},
        {"level texture is an XPM that ends after its last pixel row",
         [](const workdir& d) {
             // The .png name does not matter here: the file's text is XPM.
             d.write("xpm.png", xpm);
             d.write("skivolvl.xml", replaced(sharedlines(1, 0), "img/wall.png", "xpm.png"));
         },
         LEVEL, "", "TEXTURE ERROR\n"},
        {"menu picture is an XPM that ends after its last pixel row",
         [](const workdir& d) {
             d.write("img/xpm.png", xpm);
             d.write("menu.xml", "<root><menulist><mnuitem img=\"xpm.png\" name=\"newgame\"/></menulist>"
                                 "<logo default=\"logo.png\" p1win=\"p1win.png\" p2win=\"p2win.png\"/></root>");
         },
         MENU, "", "TEXTURE ERROR\n"},
        {"level just within the wall range limit",
         [](const workdir& d) { d.write("skivolvl.xml", sharedlines(353, 1000000 - 8 * 353 * 353 - 2 * 353)); },
         LEVEL, "", ""},
        {"level one past the wall range limit",
         [](const workdir& d) { d.write("skivolvl.xml", sharedlines(353, 1000000 - 8 * 353 * 353 - 2 * 353 + 1)); },
         LEVEL,
         "skivolvl.xml: its polygons share lines so often that their sides could get 1000001 wall ranges, more "
         "than the 1000000 a level may have",
         ""},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    return cases;
}

}  // namespace

TEST(hostilefiles, loadorrefusewithoutcrashorhang) {
    // The loaders make textures, which needs a live OpenGL context.
    openglwindow();
    // A loader that blocks ends the program instead of hanging the run (SDL ignores SIGALRM).
    void (*previous)(int) = std::signal(SIGALRM, SIG_DFL);
    for (const hostile& c : allcases()) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so each gets its own 60 seconds; alarm(0) at the end of the loop
        // cancels it before the next.
        alarm(60);
        // A fresh working folder per case, so one case's edits never reach the next; it is removed
        // when the iteration ends.
        workdir dir;
        // The shipped data is copied in full, then the case's edit spoils one part of it.
        for (const char* name : {"settings.xml", "skivolvl.xml", "menu.xml", "img", "font.tga"}) dir.copydata(name);
        c.edit(dir);
        Uint8 keystate[SDLK_LAST] = {};
        std::string line;
        std::string out;
        if (c.load == LEVEL) {
            level lvl;
            out = capturestdout([&] { line = lvl.tryinit(keystate); });
            // A loaded level must stay within the wall-range bound and hold both craft; a refused
            // one must keep no polygons or craft.
            if (line.empty()) {
                EXPECT_LE(rangesof(lvl), MAXWALLRANGES);
                EXPECT_EQ(lvl.dudenum, 2);
            } else {
                EXPECT_EQ(lvl.lvlpoly, nullptr);
                EXPECT_EQ(lvl.dude, nullptr);
            }
            lvl.close();
        } else if (c.load == MENU) {
            menu mnu;
            out = capturestdout([&] { line = mnu.tryinit(); });
            // A menu holds items exactly when its case expects it to load.
            EXPECT_EQ(mnu.menuitem.empty(), !c.line.empty());
        } else {
            // A marker value: every settings case is a refusal, and w must come out unchanged.
            w = 123;
            player craft;
            out = capturestdout([&] {
                readgraphics();
                line = craft.tryinit(0, 0, 0);
            });
            EXPECT_EQ(w, 123);  // the window keeps its size
        }
        EXPECT_EQ(line, c.line);
        // An empty expected text always matches, since find of an empty string returns 0.
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
        alarm(0);
    }
    // Puts back whatever SIGALRM handler was in place before the test.
    std::signal(SIGALRM, previous);
}
