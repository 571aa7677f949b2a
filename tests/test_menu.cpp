// The menu: loading menu.xml, the selection, and what draw puts on the screen.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "glex.h"
#include "mainmod.h"
#include "menu.h"
#include "workdir.h"

namespace {

// The texture cache outlives every test, so each image gets a name of its own.
std::string freshname(const std::string& stem) {
    // Each call bumps one counter shared by the whole test binary, so the names run "pic1.tga",
    // "pic2.tga" and so on, and no two tests share a file name.
    static int n = 0;
    return stem + std::to_string(++n) + ".tga";
}

// Red and blue stay out of the test images: a TGA's bytes lie blue first and
// the loader passes them on as they lie, so only colours with r == b read back as written.
const rgba GREEN{0, 255, 0, 255};
const rgba MAGENTA{255, 0, 255, 255};
const rgba WHITE{255, 255, 255, 255};
const rgba BLACK{0, 0, 0, 255};

// Each test gets its own workdir, an OpenGL window and an img directory. The menu looks up every
// img value from menu.xml under "img/".
class MenuTest : public ::testing::Test {
protected:
    // The menu reads menu.xml from here, and dir.path is the directory named in the missing-file
    // message.
    workdir dir;
    // Holds what the last load printed, so tests can compare it with the XML access class's
    // messages.
    std::string out;

    void SetUp() override {
        // A window, and so a GL context, must exist before any texture can be loaded.
        openglwindow();
        std::filesystem::create_directories("img");
    }

    // A one-colour image under img/; gives back the value menu.xml names it by.
    std::string image(rgba colour, bool alpha = true) {
        std::string name = freshname("pic");
        // Every pixel has the given colour. The flag is passed on to writetga unchanged.
        writetga("img/" + name, 8, 8, alpha, [&](int, int) { return colour; });
        return name;
    }

    std::string tryload(menu& m, const std::string& xml) {
        dir.write("menu.xml", xml);
        // The string starts as something other than "" so that a load which never ran cannot look
        // like a success.
        std::string err = "not run";
        // tryinit gives "" on success or a one-line reason on failure; its printed output goes to
        // out, not to the test log.
        out = capturestdout([&] { err = m.tryinit(); });
        return err;
    }

    // A menu.xml with the given menulist content and a logo of three images.
    std::string file(const std::string& items) {
        // The logo images are fresh each time: white default, green p1win, magenta p2win.
        // TheLogoShownIsTheOneClogoNames depends on these colours.
        return "<?xml version=\"1.0\" ?>\n<root>\n<menulist>" + items + "</menulist>\n<logo default=\"" +
               image(WHITE) + "\" p1win=\"" + image(GREEN) + "\" p2win=\"" + image(MAGENTA) + "\"/>\n</root>\n";
    }

    std::string item(const std::string& name, const std::string& img, const char* tag = "mnuitem") {
        // Builds <tag img="..." name="..."/>. A tag other than mnuitem lets tests show that later
        // elements of any name become items.
        return std::string("<") + tag + " img=\"" + img + "\" name=\"" + name + "\"/>";
    }

    // The id the texture cache holds for a file name.
    static int cachedid(const std::string& name) {
        int id = -1;
        // Asking again for a name that is already loaded returns the id the cache already holds.
        // The printed notice is captured so it stays out of the test output.
        capturestdout([&] { id = LoadGLTexture(name.c_str()); });
        return id;
    }

    std::vector<std::string> names(const menu& m) {
        // The item names in list order, so one comparison checks both content and order.
        std::vector<std::string> v;
        for (const menuitemT& it : m.menuitem) v.push_back(it.name);
        return v;
    }
};

// A default-constructed menu, with no file read.
TEST(MenuConstruction, StartsEmptyWithNothingSelected) {
    menu m;
    EXPECT_EQ(m.minum, 0);
    EXPECT_EQ(m.clogo, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.logo[k], 0);
    EXPECT_TRUE(m.menuitem.empty());
    EXPECT_TRUE(m.currentmenuitem == m.menuitem.end());
    // No item: nothing to move, and no name to give.
    m.nextmenuitem();
    m.prevmenuitem();
    EXPECT_TRUE(m.currentmenuitem == m.menuitem.end());
    EXPECT_EQ(m.cstring(), "");
}

TEST_F(MenuTest, ItemsArePlacedByFileOrderWithTheirImagesAndLogos) {
    std::string a = image(GREEN), b = image(MAGENTA, false);
    // A value with a subdirectory shows that the img attribute is appended to "img/" exactly as
    // written.
    std::filesystem::create_directories("img/sub");
    std::string c = "sub/" + freshname("pic");
    writetga("img/" + c, 8, 8, true, [](int, int) { return WHITE; });
    menu m;
    std::string xml = file(item("newgame", a) + item("options", b) + item("exit", c));
    ASSERT_EQ(tryload(m, xml), "");

    struct {
        const char* name;
        std::string img;
        float y;
    } want[] = {{"newgame", a, 200}, {"options", b, 400}, {"exit", c, 600}};
    ASSERT_EQ(m.menuitem.size(), 3u);
    auto it = m.menuitem.begin();
    for (const auto& wi : want) {
        SCOPED_TRACE(wi.name);
        EXPECT_EQ(it->pos.x, 200.0f);
        EXPECT_EQ(it->pos.y, wi.y);
        EXPECT_EQ(it->scale, 128.0f);
        EXPECT_EQ(it->name, wi.name);
        EXPECT_GT(it->texid, 0);
        // The cache knows the image under "img/" + the value.
        EXPECT_EQ(it->texid, cachedid("img/" + wi.img));
        ++it;
    }
    // After a load, the first item is selected and the default logo is shown.
    EXPECT_TRUE(m.currentmenuitem == m.menuitem.begin());
    EXPECT_EQ(m.cstring(), "newgame");
    EXPECT_EQ(m.clogo, 0);
    EXPECT_EQ(out.find("TEXTURE ERROR"), std::string::npos) << out;

    // The logo slots hold default, p1win and p2win in that order, each a texture of its own.
    TiXmlDocument doc("menu.xml");
    ASSERT_TRUE(doc.LoadFile());
    TiXmlElement* xl = doc.FirstChildElement("root")->FirstChildElement("logo");
    const char* slots[3] = {"default", "p1win", "p2win"};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(m.logo[k], cachedid(std::string("img/") + xl->Attribute(slots[k]))) << slots[k];
    // The three logo images are different files, so their ids must differ as well.
    EXPECT_NE(m.logo[0], m.logo[1]);
    EXPECT_NE(m.logo[1], m.logo[2]);
}

TEST_F(MenuTest, SelectionWrapsAtBothEnds) {
    struct {
        int items;
        // The moves are applied in order from left to right.
        const char* moves;  // d: nextmenuitem, u: prevmenuitem
        int selected;       // index of the item selected afterwards
    } cases[] = {
        {3, "", 0},   {3, "d", 1},   {3, "dd", 2}, {3, "ddd", 0}, {3, "dddd", 1},
        {3, "u", 2},  {3, "uu", 1},  {3, "uuu", 0}, {3, "du", 0},  {3, "ud", 0},
        {1, "d", 0},  {1, "u", 0},   {1, "dudu", 0}, {2, "u", 1},  {2, "dd", 0},
    };
    std::string img = image(GREEN);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, moves \"" + c.moves + "\"");
        std::string items;
        // All items share one image, so the cache loads it only once for the whole table.
        for (int k = 0; k < c.items; ++k) items += item("item" + std::to_string(k), img);
        menu m;
        ASSERT_EQ(tryload(m, file(items)), "");
        for (const char* p = c.moves; *p; ++p) {
            if (*p == 'd') m.nextmenuitem();
            else m.prevmenuitem();
        }
        // Wrapping must never leave the selection at end(), or cstring would have no item to read.
        ASSERT_TRUE(m.currentmenuitem != m.menuitem.end());
        EXPECT_EQ(std::distance(m.menuitem.begin(), m.currentmenuitem), c.selected);
        EXPECT_EQ(m.cstring(), "item" + std::to_string(c.selected));
    }
}

TEST_F(MenuTest, CstringIsACopyOfTheSelectedName) {
    menu m;
    ASSERT_EQ(tryload(m, file(item("newgame", image(GREEN)))), "");
    // cstring returns by value, so writing into the result leaves the stored name unchanged.
    std::string s = m.cstring();
    s[0] = 'X';
    EXPECT_EQ(m.cstring(), "newgame");
    EXPECT_EQ(m.menuitem.front().name, "newgame");
}

TEST_F(MenuTest, ItemsStartAtTheFirstMnuitemAndTakeEveryLaterElement) {
    std::string img = image(GREEN);
    // Anything before the first mnuitem is skipped. From there on every element counts, whatever
    // its tag, while comments, text and processing instructions are not items.
    std::string items = "\n  <!-- before -->" + item("before", img, "heading") + "text " +
                        item("first", img) + "\n  <!-- a comment -->\n  some text\n  " +
                        item("second", img, "other") + "<?pi x?>" + item("third", img) + "\n";
    menu m;
    ASSERT_EQ(tryload(m, file(items)), "");
    EXPECT_EQ(names(m), (std::vector<std::string>{"first", "second", "third"}));
    std::vector<float> ys;
    for (const menuitemT& it : m.menuitem) ys.push_back(it.pos.y);
    // Positions count items only, so skipped nodes leave no gaps in the 200, 400, 600 spacing.
    EXPECT_EQ(ys, (std::vector<float>{200, 400, 600}));
    EXPECT_EQ(m.cstring(), "first");
}

TEST_F(MenuTest, OneImageNamedTwiceIsReadOnce) {
    std::string same = image(GREEN);
    std::string xml = "<root><menulist>" + item("newgame", same) + item("exit", same) + "</menulist><logo default=\"" +
                      same + "\" p1win=\"" + image(WHITE) + "\" p2win=\"" + image(MAGENTA) + "\"/></root>";
    menu m;
    ASSERT_EQ(tryload(m, xml), "");
    ASSERT_EQ(m.menuitem.size(), 2u);
    EXPECT_EQ(m.menuitem.front().texid, m.menuitem.back().texid);
    EXPECT_EQ(m.logo[0], m.menuitem.front().texid);
    EXPECT_NE(m.logo[1], m.logo[0]);
    std::string name = "img/" + same;
    // texlist is the global texture cache. One entry for the path means the file was read only
    // once.
    EXPECT_EQ(std::count_if(texlist.begin(), texlist.end(), [&](const texidS& t) { return t.texname == name; }), 1);
    // The second and third requests are cache hits.
    std::string hit = "texture " + name + " alredy loaded";
    size_t first = out.find(hit);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(hit, first + 1), std::string::npos) << out;
}

// Each case has to fail before any image is loaded. Item attributes are checked before the logo is
// looked up: the "bad item" case reports the item and prints nothing about the logo.
TEST_F(MenuTest, UnusableFilesLoadNothing) {
    const std::string logo = "<logo default=\"l.tga\" p1win=\"l.tga\" p2win=\"l.tga\"/>";
    const std::string good = "<mnuitem img=\"a.tga\" name=\"newgame\"/>";
    struct {
        const char* name;
        // The file must be a direct child of the fixture's directory; nested mnuitem and logo
        // elements are not found, as the "nested" and "logo inside" cases show.
        std::string text;  // empty: no menu.xml at all
        const char* out;   // the XML access class's message
        // This is what tryinit returns, with %s replaced by dir.path. Item numbers count from 1
        // over every element taken as an item, and the message names the element's tag.
        const char* line;
    } cases[] = {
        {"missing", "", "couldnt find file menu.xml\n",
         "menu.xml: there is no such file in %s, the working directory, where the game reads its files"},
        {"malformed", "<root><menulist>" + good, "couldnt find file menu.xml\n",
         "menu.xml: cannot be read, or its top element is not root"},
        {"no root", "<menu><menulist>" + good + "</menulist>" + logo + "</menu>",
         "couldnt find root(must be called root) element in menu.xml\n",
         "menu.xml: cannot be read, or its top element is not root"},
        {"no menulist", "<root><menu>" + good + "</menu>" + logo + "</root>",
         "error! xml element menulist didnt load!\n", "menu.xml: root has no menulist element"},
        {"no mnuitem", "<root><menulist><item img=\"a.tga\" name=\"newgame\"/></menulist>" + logo + "</root>",
         "error! xml element mnuitem didnt load!\n", "menu.xml: menulist has no mnuitem element"},
        {"mnuitem only nested", "<root><menulist><group>" + good + "</group></menulist>" + logo + "</root>",
         "error! xml element mnuitem didnt load!\n", "menu.xml: menulist has no mnuitem element"},
        {"no logo", "<root><menulist>" + good + "</menulist></root>", "error! xml element logo didnt load!\n",
         "menu.xml: root has no logo element"},
        {"logo inside menulist only", "<root><menulist>" + good + "</menulist><x>" + logo + "</x></root>",
         "error! xml element logo didnt load!\n", "menu.xml: root has no logo element"},
        {"first item without img", "<root><menulist><mnuitem name=\"newgame\"/></menulist>" + logo + "</root>", "",
         "menu.xml: item 1 (mnuitem) has no img attribute"},
        {"later item without name",
         "<root><menulist>" + good + "<mnuitem img=\"a.tga\" name=\"x\"/><extra img=\"b.tga\"/></menulist>" + logo +
             "</root>",
         "", "menu.xml: item 3 (extra) has no name attribute"},
        {"bad item comes before a missing logo", "<root><menulist><mnuitem img=\"a.tga\"/></menulist></root>", "",
         "menu.xml: item 1 (mnuitem) has no name attribute"},
        {"logo without default",
         "<root><menulist>" + good + "</menulist><logo p1win=\"l.tga\" p2win=\"l.tga\"/></root>", "",
         "menu.xml: logo has no default attribute"},
        {"logo without p1win",
         "<root><menulist>" + good + "</menulist><logo default=\"l.tga\" p2win=\"l.tga\"/></root>", "",
         "menu.xml: logo has no p1win attribute"},
        {"logo without p2win",
         "<root><menulist>" + good + "</menulist><logo default=\"l.tga\" p1win=\"l.tga\"/></root>", "",
         "menu.xml: logo has no p2win attribute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This removes the file left by the previous case, so "missing" really has no menu.xml.
        dir.remove("menu.xml");
        // The cache size before the load; any growth would mean an image was read from a file that
        // was then rejected.
        size_t cached = texlist.size();
        menu m;
        std::string err;
        if (c.text.empty()) {
            out = capturestdout([&] { err = m.tryinit(); });
        } else {
            // A malformed file prints the same "couldnt find file" message as a missing one. Only
            // the returned line tells them apart.
            err = tryload(m, c.text);
        }
        std::string line = c.line;
        if (line.find("%s") != std::string::npos) line.replace(line.find("%s"), 2, dir.path);
        EXPECT_EQ(err, line);
        EXPECT_EQ(out, c.out);
        EXPECT_TRUE(m.menuitem.empty());
        EXPECT_TRUE(m.currentmenuitem == m.menuitem.end());
        // A failed load leaves every logo slot at 0, and the item and selection checks above show
        // it adds no items either.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m.logo[k], 0);
        EXPECT_EQ(texlist.size(), cached) << "no image may be loaded";
    }
}

TEST_F(MenuTest, InitEndsTheProgramOnAnUnusableFile) {
    // The threadsafe style runs the child by re-executing the test binary instead of forking the
    // process that holds the shared window.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dir.write("menu.xml", "<root><menulist><mnuitem img=\"a.tga\" name=\"newgame\"/></menulist></root>");
    menu m;
    // init exits with code 2 after printing "error: " followed by the same line tryinit would
    // return.
    EXPECT_EXIT(m.init(), ::testing::ExitedWithCode(2), "error: menu\\.xml: root has no logo element");
}

TEST_F(MenuTest, InitLoadsAGoodFile) {
    dir.write("menu.xml", file(item("newgame", image(GREEN)) + item("exit", image(WHITE))));
    menu m;
    // On a good file, init loads just as tryinit does; the printed cache notices are only
    // captured.
    capturestdout([&] { m.init(); });
    EXPECT_EQ(names(m), (std::vector<std::string>{"newgame", "exit"}));
}

// Drawing with the game's OpenGL state. Eye space of the menu: item i is centred
// on (0, 15 - 10 i, -50) with half-side 6.4, the logo on (-20, 15, -65).
class MenuDraw : public MenuTest {
protected:
    // Grey of 51 per channel, which is 0.2 in GL's 0..1 range. drawmenu clears to it.
    const rgba BACK{51, 51, 51, 255};

    void SetUp() override {
        MenuTest::SetUp();
        // Sets up the game's GL state for a 640 by 480 window. at() assumes this size.
        InitGL(640, 480);
    }
    void TearDown() override {
        // drawmenu changes the clear colour and depth, and the GL context lives on into later
        // tests, so both are set back here.
        glClearColor(0.1f, 0.0f, 0.0f, 0.0f);
        glClearDepth(1.0);
    }

    // The window pixel that the eye-space point (x, y, -depth) falls on.
    static rgba at(double x, double y, double depth) {
        // Half of a 45-degree vertical field of view. Horizontally it is widened by 640/480.
        const double t = std::tan(22.5 * M_PI / 180.0);
        // A perspective divide by depth, then a mapping from the range -1..1 to pixels. For
        // example, the logo point (-20, 15, 65) gives px = floor(320 - 6400/35.90) = 141 and py =
        // floor(240 + 3600/26.92) = 373.
        int px = static_cast<int>(std::floor(320 + 320 * x / (depth * t * 640.0 / 480.0)));
        int py = static_cast<int>(std::floor(240 + 240 * y / (depth * t)));
        return readpixel(px, py);
    }

    // Clears to the grey background with every depth nearer than anything the
    // menu draws, so only a draw with the depth test off shows.
    void drawmenu(menu& m) {
        glClearColor(BACK.r / 255.0f, BACK.g / 255.0f, BACK.b / 255.0f, 1.0f);
        glClearDepth(0.0);
        // A depth of 0.0 makes any depth-tested fragment fail under the usual less-than test.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Starts draw from an identity modelview, so all its placements are in the eye space that
        // at() inverts.
        glLoadIdentity();
        m.draw();
    }

    // Alpha is not compared, only the colour channels, each within tol.
    static void expectcolour(rgba got, rgba want, int tol = 2) {
        EXPECT_NEAR(got.r, want.r, tol);
        EXPECT_NEAR(got.g, want.g, tol);
        EXPECT_NEAR(got.b, want.b, tol);
    }

    static rgba mix(rgba over, float alpha, rgba under) {
        // Standard over blending with rounding per channel. GREEN at 0.5 over BACK gives r = b =
        // lround(25.5) = 26 and g = 153.
        auto c = [&](int o, int u) { return static_cast<unsigned char>(std::lround(o * alpha + u * (1 - alpha))); };
        return {c(over.r, under.r), c(over.g, under.g), c(over.b, under.b), 255};
    }
};

TEST_F(MenuDraw, SelectedItemIsOpaqueTheOthersHalfBlendedOverEverything) {
    std::string xml = file(item("newgame", image(GREEN)) + item("options", image(MAGENTA)) +
                           item("exit", image(WHITE, false)));
    menu m;
    ASSERT_EQ(tryload(m, xml), "");

    struct {
        int moves;  // nextmenuitem calls before drawing
        float alpha[3];
    } cases[] = {{0, {1.0f, 0.5f, 0.5f}}, {1, {0.5f, 1.0f, 0.5f}}, {2, {0.5f, 0.5f, 1.0f}}};
    const rgba colour[3] = {GREEN, MAGENTA, WHITE};
    // A point of each item that no other item covers; the third shows only at the bottom edge.
    const double y[3] = {7, -7, -19.5};
    for (const auto& c : cases) {
        SCOPED_TRACE("selected item " + std::to_string(c.moves));
        // The same menu is reused across cases, so the selection is reset to the first item before
        // stepping.
        m.currentmenuitem = m.menuitem.begin();
        for (int k = 0; k < c.moves; ++k) m.nextmenuitem();
        drawmenu(m);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("item " + std::to_string(k));
            // The selected item blends at alpha 1, covering the grey; the others blend at 0.5.
            expectcolour(at(0, y[k], 50), mix(colour[k], c.alpha[k], BACK));
        }
        // Outside the items and the logo the background stays.
        expectcolour(at(15, -5, 50), BACK, 0);
        // draw may turn the depth test off while it works, but must leave it on and raise no GL
        // error.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(glerrors(), 0);
    }
}

TEST_F(MenuDraw, ImagesShowUprightAndUnmirrored) {
    // Top-left green, top-right magenta, bottom-left white, bottom-right black.
    std::string quad = freshname("quad");
    // The quarter colours are chosen by the writer's x and y. The cases below check which corner
    // of the screen each one lands in.
    writetga("img/" + quad, 16, 16, true,
             [](int x, int y) { return y < 8 ? (x < 8 ? GREEN : MAGENTA) : (x < 8 ? WHITE : BLACK); });
    menu m;
    ASSERT_EQ(tryload(m, file(item("newgame", quad))), "");
    drawmenu(m);
    struct {
        double x, y;
        rgba want;
    } cases[] = {{-3.2, 8.2, GREEN}, {3.2, 8.2, MAGENTA}, {-3.2, 1.8, WHITE}, {3.2, 1.8, BLACK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        expectcolour(at(c.x, c.y, 50), c.want);
    }
}

TEST_F(MenuDraw, TheLogoShownIsTheOneClogoNames) {
    menu m;
    ASSERT_EQ(tryload(m, file(item("newgame", image(GREEN)))), "");
    // clogo indexes logo[], so 0, 1 and 2 show the default, p1win and p2win images.
    const rgba logos[3] = {WHITE, GREEN, MAGENTA};  // default, p1win, p2win as file() writes them
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("clogo " + std::to_string(k));
        m.clogo = k;
        drawmenu(m);
        expectcolour(at(-20, 15, 65), logos[k]);
    }
}

TEST_F(MenuDraw, UnselectedItemsPassTheAlphaTestOnlyAboveImageAlphaOfTwoTenths) {
    // Alpha 64 is 0.25 (shows at half: 0.125 > 0.1); alpha 46 is 0.18 (0.09 is dropped).
    struct {
        unsigned char alpha;
        bool selected;
        bool shows;
    } cases[] = {{64, false, true}, {46, false, false}, {46, true, true}, {20, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.alpha) + (c.selected ? " selected" : " unselected"));
        rgba faint = GREEN;
        faint.a = c.alpha;
        std::string faintimg = image(faint);
        // A white first item, so the faint image gets the second place, which the point at y -7
        // samples.
        std::string other = image(WHITE);
        menu m;
        // The faint image is the second item; selecting it needs one step.
        ASSERT_EQ(tryload(m, file(item("a", other) + item("b", faintimg))), "");
        if (c.selected) m.nextmenuitem();
        drawmenu(m);
        // The alpha the blend uses is the item's own alpha (1 when selected, 0.5 otherwise) times
        // the image's alpha.
        float a = (c.selected ? 1.0f : 0.5f) * c.alpha / 255.0f;
        expectcolour(at(0, -7, 50), c.shows ? mix(GREEN, a, BACK) : BACK);
    }
}

}  // namespace
