// Load times of large levels and menus, per polygon, side, texture name or menu
// item: each series should stay flat as the count grows. It prints and asserts
// nothing; run it with scripts/bench.sh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "glex.h"
#include "glwindow.h"
#include "level.h"
#include "menu.h"
#include "workdir.h"

namespace {

const char* STARTS = "<starts><s x=\"0.5\" y=\"0.5\" z=\"0.25\"/><s x=\"1.5\" y=\"0.5\" z=\"0.25\"/></starts>";

// A k by k grid of unit squares whose neighbours share lines; floors step up and
// down across it, so that shared lines get ranges of their own.
std::string grid(int k) {
    std::string verts, lines, polys;
    for (int y = 0; y <= k; ++y)
        for (int x = 0; x <= k; ++x)
            verts += "<v x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>";
    auto vert = [k](int x, int y) { return y * (k + 1) + x; };
    // Line h(x, y) runs along the bottom of square (x, y), v(x, y) along its left.
    const int horizontal = k * (k + 1);
    auto h = [k](int x, int y) { return y * k + x; };
    auto v = [k, horizontal](int x, int y) { return horizontal + y * (k + 1) + x; };
    for (int y = 0; y <= k; ++y)
        for (int x = 0; x < k; ++x)
            lines += "<l v1=\"" + std::to_string(vert(x, y)) + "\" v2=\"" + std::to_string(vert(x + 1, y)) + "\"/>";
    for (int y = 0; y < k; ++y)
        for (int x = 0; x <= k; ++x)
            lines += "<l v1=\"" + std::to_string(vert(x, y)) + "\" v2=\"" + std::to_string(vert(x, y + 1)) + "\"/>";
    auto side = [](int l) { return "<s l=\"" + std::to_string(l) + "\" tex=\"0\"/>"; };
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x)
            polys += "<p floor=\"" + std::to_string((x + y) % 3) + "\" roof=\"6\" ftex=\"0\" rtex=\"-1\">" +
                     side(v(x, y)) + side(h(x, y + 1)) + side(v(x + 1, y)) + side(h(x, y)) + "</p>";
    return "<root><textures skytex=\"img/sky.png\"><t texture=\"img/floor.png\"/></textures><verts>" + verts +
           "</verts><lines>" + lines + "</lines><polys>" + polys + "</polys>" + STARTS + "</root>";
}

// Two polygons of n sides each, every side on a line of its own.
std::string twopolygons(int n) {
    std::string verts, lines, a, b;
    for (int i = 0; i <= 2 * n; ++i) verts += "<v x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(i % 2) + "\"/>";
    for (int i = 0; i < 2 * n; ++i)
        lines += "<l v1=\"" + std::to_string(i) + "\" v2=\"" + std::to_string(i + 1) + "\"/>";
    for (int i = 0; i < n; ++i) {
        a += "<s l=\"" + std::to_string(i) + "\" tex=\"-1\"/>";
        b += "<s l=\"" + std::to_string(n + i) + "\" tex=\"-1\"/>";
    }
    return "<root><textures skytex=\"img/sky.png\"/><verts>" + verts + "</verts><lines>" + lines +
           "</lines><polys><p floor=\"0\" roof=\"4\" ftex=\"-1\" rtex=\"-1\">" + a +
           "</p><p floor=\"1\" roof=\"4\" ftex=\"-1\" rtex=\"-1\">" + b + "</p></polys>" + STARTS + "</root>";
}

// One square and n texture names, none of them a file.
std::string missingtextures(int n, int run) {
    std::string textures;
    for (int i = 0; i < n; ++i) textures += "<t texture=\"run" + std::to_string(run) + "/no" + std::to_string(i) + ".png\"/>";
    return "<root><textures skytex=\"img/sky.png\">" + textures +
           "</textures><verts><v x=\"0\" y=\"0\"/><v x=\"0\" y=\"4\"/><v x=\"4\" y=\"4\"/><v x=\"4\" y=\"0\"/></verts>"
           "<lines><l v1=\"0\" v2=\"1\"/><l v1=\"1\" v2=\"2\"/><l v1=\"2\" v2=\"3\"/><l v1=\"3\" v2=\"0\"/></lines>"
           "<polys><p floor=\"0\" roof=\"4\" ftex=\"-1\" rtex=\"-1\"><s l=\"0\" tex=\"-1\"/><s l=\"1\" tex=\"-1\"/>"
           "<s l=\"2\" tex=\"-1\"/><s l=\"3\" tex=\"-1\"/></p></polys>" + std::string(STARTS) + "</root>";
}

// A menu of n items, each naming a picture of its own that is not there.
std::string manyitems(int n, int run) {
    std::string items;
    for (int i = 0; i < n; ++i)
        items += "<mnuitem img=\"run" + std::to_string(run) + "/no" + std::to_string(i) + ".png\" name=\"item\"/>";
    return "<root><menulist>" + items +
           "</menulist><logo default=\"logo.png\" p1win=\"p1win.png\" p2win=\"p2win.png\"/></root>";
}

double seconds(const std::function<void()>& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void loadlevel(const workdir& dir, const std::string& xml) {
    static Uint8 keys[SDLK_LAST] = {};
    dir.write("skivolvl.xml", xml);
    level lvl;
    std::string err;
    capturestdout([&] { err = lvl.tryinit(keys); });
    if (!err.empty()) std::printf("  load failed: %s\n", err.c_str());
    lvl.close();
}

struct series {
    const char* what;
    const char* unit;
    std::vector<int> counts;
    std::function<double(int count, int run)> time;  // seconds for one load
};

}  // namespace

int main() {
    openglwindow();
    workdir dir;
    for (const char* name : {"settings.xml", "img"}) dir.copydata(name);
    auto writtenload = [&](const std::string& xml) { return seconds([&] { loadlevel(dir, xml); }); };
    // The first load also reads the craft's image and the sky.
    loadlevel(dir, grid(2));
    const series all[] = {
        {"grid of square polygons", "polygon", {1024, 2025, 4096, 8100, 16384, 32761},
         [&](int n, int) {
             int k = 1;
             while ((k + 1) * (k + 1) <= n) ++k;
             return writtenload(grid(k));
         }},
        {"two polygons of n sides each", "side", {12500, 25000, 50000, 100000},
         [&](int n, int) { return writtenload(twopolygons(n)); }},
        {"missing texture names", "name", {10000, 20000, 40000, 80000},
         [&](int n, int run) { return writtenload(missingtextures(n, run)); }},
        {"menu items with missing pictures", "item", {20000, 40000, 80000, 160000},
         [&](int n, int run) {
             dir.write("menu.xml", manyitems(n, run));
             return seconds([] {
                 menu mnu;
                 capturestdout([&] { mnu.tryinit(); });
             });
         }},
    };
    int run = 0;
    for (const series& s : all) {
        std::printf("%s\n", s.what);
        double least = 1e30, most = 0;
        for (int n : s.counts) {
            const double t = s.time(n, ++run);
            const double each = t / n * 1e6;
            least = std::min(least, each);
            most = std::max(most, each);
            std::printf("  %7d: %8.3f s, %7.2f us a %s\n", n, t, each, s.unit);
            std::fflush(stdout);
        }
        std::printf("  most over least time a %s: %.2f\n", s.unit, most / least);
    }
    return 0;
}
