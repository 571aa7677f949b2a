#include "wallpass.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

struct sideref {
    line2d* line;
    int poly;
    size_t order;  // place in polygon order, then side order
    lc* side;
};

}  // namespace

void checkneighbours(poly2d* polys, int polynum) {
    std::vector<sideref> sides;
    for (int p = 0; p < polynum; ++p)
        for (int k = 0; k < polys[p].lnum; ++k) sides.push_back({polys[p].l[k].l, p, sides.size(), &polys[p].l[k]});
    // Within one line the sides keep polygon order, then side order.
    std::sort(sides.begin(), sides.end(), [](const sideref& a, const sideref& b) {
        if (a.line != b.line) return std::less<line2d*>()(a.line, b.line);
        return a.order < b.order;
    });

    for (size_t first = 0; first < sides.size();) {
        size_t last = first;
        while (last < sides.size() && sides[last].line == sides[first].line) ++last;
        // Each run of one polygon's sides meets the sides before and after it.
        for (size_t run = first; run < last;) {
            size_t runend = run;
            while (runend < last && sides[runend].poly == sides[run].poly) ++runend;
            for (size_t a = run; a < runend; ++a) {
                for (size_t b = first; b < run; ++b) sides[a].side->checkagainst(*sides[b].side);
                for (size_t b = runend; b < last; ++b) sides[a].side->checkagainst(*sides[b].side);
            }
            run = runend;
        }
        first = last;
    }
}
