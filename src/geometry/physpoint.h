#ifndef PHYSPOINT_H
#define PHYSPOINT_H

#include "vector2d.h"

// A moving point: velocity is c - o. Heights live in c.z and o.z.
class physpoint {
public:
    vector2d c;
    vector2d o;
    float rad;

    physpoint() : rad(0) {}
    void dophys(float drag, float timediv);
    void teleport(float x, float y);
};

#endif
