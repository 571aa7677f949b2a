#include "physpoint.h"

void physpoint::dophys(float drag, float timediv)
{
    vector2d v = c - o;
    o = c;
    float keep = 1.0f - drag;
    keep = keep / timediv;
    float factor = 1.0f - keep;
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
