#include "physpoint.h"

void physpoint::dophys(float drag, float timediv)
{
    vector2d v = c - o;
    o = c;
    // Share of the velocity lost this step; each stage is rounded to float on
    // its own, and the paths depend on that.
    float lost = 1.0f - drag;
    lost = lost / timediv;
    float factor = 1.0f - lost;
    v.scalef(factor);
    if (timediv == 1.0f) {
        c += v;
        return;
    }
    float scalar = 1.0f / timediv;
    c += v.scalefr(scalar);
    o -= v.scalefr(1.0f - scalar);
}

void physpoint::teleport(float x, float y)
{
    c.x = x;
    o.x = x;
    c.y = y;
    o.y = y;
}
