/*
 * Declares the wall segment used for collision and plan cross and dot helpers. A line stores
 * pointers to its vertices and never frees them.
 */
#ifndef LINE2D_H
#define LINE2D_H

#include "physpoint.h"
#include "vector2d.h"

// The z part of the 3D cross product of a and b.
inline float crossz(vector2d a, vector2d b) { return a.x * b.y - b.x * a.y; }
inline float dot(vector2d a, vector2d b) { return a.x * b.x + a.y * b.y; }

// walltop value that makes docol treat the line as a full wall.
const float FULLWALL = -10000.0f;

class line2d {
public:
    vector2d* p1;
    vector2d* p2;
    float len;
    int sectionnum;
    bool frozen;
    vector2d dir;

    line2d() : p1(nullptr), p2(nullptr), len(0), sectionnum(0), frozen(false) {}
    void setup(vector2d& P1, vector2d& P2);
    bool docol(physpoint& player, bool flip, float walltop);
    vector2d getperp() const { return vector2d(-dir.y, dir.x); }
};

#endif
