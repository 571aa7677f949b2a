/*
 * Implements polygon sides and polygons. checkagainst cuts a side's solid height ranges against
 * sides of other polygons on the same line. A polygon can test whether a point is inside it, find
 * its centre and side orientation, and collide a moving point with its floor and walls. getcentre
 * must run before sortflipped, which reads centre.
 */
#include "poly2d.h"

namespace {
// Working values of the polygon operations; nothing is kept between calls.
float newfloor;
std::vector<wallrangeT>::iterator rangei;
wallrangeT walladd;
}

lc::~lc()
{
    range.clear();
}

void lc::checkagainst(lc& other)
{
    // Sides meet only when they share the same line object; the pointers are compared, not the
    // coordinates.
    if (l != other.l)
        return;
    alone = false;
    other.alone = false;
    // For example, a side spanning 2..10 against another spanning 0..4 gets the wall 4..10, above
    // the other's top.
    if (low >= other.low && high >= other.high) {
        walladd.low = other.high;
        walladd.high = high;
        range.push_back(walladd);
    }
    if (other.low >= low && other.high >= high) {
        walladd.low = low;
        walladd.high = other.low;
        range.push_back(walladd);
    }
    if (other.low >= low && high >= other.high) {
        walladd.low = low;
        walladd.high = other.low;
        range.push_back(walladd);
        walladd.low = other.high;
        walladd.high = high;
        range.push_back(walladd);
    }
}

poly2d::~poly2d()
{
    if (l)
        delete[] l;
    l = nullptr;
}

int poly2d::pnpoly(float x, float y)
{
    int c = 0;
    for (int j = 0; j < lnum; j++) {
        const vector2d& a = *l[j].l->p1;
        const vector2d& b = *l[j].l->p2;
        // Crossing-number test: c toggles for each edge that the rightward ray from (x, y)
        // crosses. The half-open y test counts a shared vertex once.
        if (((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) &&
            x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            c = 1 - c;
    }
    return c;
}

void poly2d::getcentre()
{
    for (int j = 0; j < lnum; j++) {
        centre += *l[j].l->p1;
        centre += *l[j].l->p2;
    }
    // Averages both ends of every side, so each vertex counts once for each side that touches it.
    centre.divf((float)(2 * lnum));
    // This holds a squared distance, with no square root taken.
    furthestpointdist = 0;
    for (int j = 0; j < lnum; j++) {
        vector2d* ends[2] = {l[j].l->p1, l[j].l->p2};
        for (vector2d* p : ends) {
            vector2d t = centre - *p;
            float dsq = t.x * t.x + t.y * t.y;
            if (dsq > furthestpointdist)
                furthestpointdist = dsq;
        }
    }
}

void poly2d::sortflipped()
{
    for (int j = 0; j < lnum; j++) {
        vector2d p1 = *l[j].l->p1;
        vector2d p2 = *l[j].l->p2;
        float ztest = crossz(p2 - p1, centre - p1);
        // Marks sides whose centre lies on the non-negative cross side, so docol also collides on
        // that side.
        l[j].flipped = !(ztest < 0);
    }
}

void poly2d::docolfloor(physpoint& player, bool& onground)
{
    // The floor surface sits 0.25 above floor. A point inside the outline that was at or above
    // floor last step and is now below that surface is lifted onto it.
    newfloor = floor + 0.25f;
    if (pnpoly(player.c.x, player.c.y) == 1 && newfloor > player.c.z && player.o.z >= floor) {
        player.c.z = newfloor;
        onground = true;
    }
    for (int j = 0; j < lnum; j++) {
        // The side lines act as ledges at the same height and catch points near the edge.
        if (l[j].l->docol(player, l[j].flipped, newfloor))
            onground = true;
    }
}

void poly2d::docolwall(physpoint& player, bool& onground)
{
    (void)onground;
    for (int j = 0; j < lnum; j++) {
        for (rangei = l[j].range.begin(); rangei != l[j].range.end(); ++rangei) {
            // A wall is solid only strictly between a range's low and high.
            if (player.c.z > rangei->low && player.c.z < rangei->high)
                l[j].l->docol(player, l[j].flipped, FULLWALL);
        }
    }
}
