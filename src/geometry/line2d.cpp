/*
 * Sets up a wall segment between two shared vertices and collides a round moving point with it.
 * docol either lands the point on a ledge at walltop or, for a full wall, reflects its velocity
 * about the contact normal and pushes it clear.
 */
#include "line2d.h"

#include <cmath>

void line2d::setup(vector2d& P1, vector2d& P2)
{
    p1 = &P1;
    p2 = &P2;
    double dx = (double)P1.x - (double)P2.x;
    double dy = (double)P1.y - (double)P2.y;
    // The length is computed in double and narrowed to float once.
    len = (float)hypot(dx, dy);
}

bool line2d::docol(physpoint& player, bool flip, float walltop)
{
    float lthick = player.rad;
    vector2d leq = *p2 - *p1;
    float tdist = len;
    if (tdist == 0.0f)
        tdist = 0.0001f;
    vector2d unitdir = leq.divfr(tdist);
    vector2d playervel = player.c - player.o;
    vector2d B = player.c - *p1;
    float dist = dot(B, unitdir);
    // The sign shows which side of the line the previous position lay on; negative is the
    // colliding side, and flip lets the positive side collide too.
    float test2 = crossz(*p2 - *p1, player.o - *p1);

    // The side test applies only to full walls; ledges are checked from either side.
    if (!(test2 < 0.0f) && !(flip && test2 > 0.0f) && walltop == FULLWALL)
        return false;
    // The projection must fall within the segment widened by the radius; with len 10 and rad 1,
    // dist from -1 to 11 passes.
    if (!(-lthick < dist && dist < tdist + lthick))
        return false;

    if (dist > tdist)
        dist = tdist;
    if (dist < 0.0f)
        dist = 0.0f;

    vector2d pointonline = *p1 + unitdir.scalefr(dist);
    vector2d vectortopoint = player.c - pointonline;
    float disttoline = vectortopoint.x * vectortopoint.x + vectortopoint.y * vectortopoint.y;
    if (!(disttoline < lthick * lthick))
        return false;

    if (walltop != FULLWALL) {
        // A point lands only if it crossed down through walltop during this step.
        if (player.c.z < walltop && walltop <= player.o.z) {
            player.c.z = walltop;
            return true;
        }
        return false;
    }

    disttoline = sqrtf(disttoline);
    float d = 2.0f * (lthick - disttoline);
    vectortopoint.divf(lthick);
    float plen = sqrtf(vectortopoint.magsqr());
    vector2d P;
    if (plen > 0.0f) {
        P = vectortopoint.divfr(plen);
    } else {
        // Centre on the segment: no normal from it, so use the line's
        // perpendicular toward the side the point came from.
        P = unitdir.getperp();
        if (test2 < 0.0f)
            P.scalef(-1.0f);
    }
    // Reflects the velocity about P as v - 2(v·P)P; o is rebuilt so the next dophys carries the
    // bounce.
    vector2d newplayervel = playervel - P.scalefr(2.0f * dot(playervel, P));
    player.c = player.c + vectortopoint.scalefr(d);
    player.o = player.c - newplayervel;
    return true;
}
