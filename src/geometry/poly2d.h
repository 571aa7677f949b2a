/*
 * Declares polygons made of sides. Each side pairs a shared line with its height span and the wall
 * ranges left after overlaps with other polygons. Copying is deleted for both because a polygon
 * frees its side array with delete[].
 */
#ifndef POLY2D_H
#define POLY2D_H

#include <vector>

#include "line2d.h"
#include "physpoint.h"
#include "vector2d.h"

struct wallrangeT {
    float low;
    float high;
};

// One side of a polygon: its wall line and the heights where it is solid.
class lc {
public:
    line2d* l;
    // Set by sortflipped from the polygon's centre; docol and drawing read it.
    bool flipped;
    std::vector<wallrangeT> range;
    float low;
    float high;
    int ltexid;
    // Stays true until checkagainst finds another side on the same line.
    bool alone;

    lc() : l(nullptr), flipped(false), low(0), high(0), ltexid(-1), alone(true) {}
    ~lc();
    lc(const lc&) = delete;
    lc& operator=(const lc&) = delete;
    void checkagainst(lc& other);
};

class poly2d {
public:
    int lnum;
    lc* l;
    float floor;
    float roof;
    int floortex;
    int rooftex;
    vector2d centre;
    float furthestpointdist;

    poly2d() : lnum(0), l(nullptr), floor(0), roof(0), floortex(-1), rooftex(-1), furthestpointdist(0) {}
    ~poly2d();
    poly2d(const poly2d&) = delete;
    poly2d& operator=(const poly2d&) = delete;

    void draw();
    int pnpoly(float x, float y);
    void docolwall(physpoint& player, bool& onground);
    void docolfloor(physpoint& player, bool& onground);
    void getcentre();
    void sortflipped();
};

#endif
