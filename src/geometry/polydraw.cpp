#include <GL/gl.h>

#include "poly2d.h"

namespace {

// World units per texture repeat on floors, roofs and walls.
const float texscale = 5.0f;

}  // namespace

// Ends of the side being drawn: start (dx, dy), end (dx2, dy2).
static float dx, dy, dx2, dy2;

// The side's first vertex on a clockwise walk seen from above, and the other one.
static void sideends(const lc& side) {
    const vector2d* s = side.flipped ? side.l->p2 : side.l->p1;
    const vector2d* e = side.flipped ? side.l->p1 : side.l->p2;
    dx = s->x;
    dy = s->y;
    dx2 = e->x;
    dy2 = e->y;
}

void poly2d::draw() {
    if (floortex != -1) {
        glBindTexture(GL_TEXTURE_2D, floortex);
        glBegin(GL_POLYGON);
        for (int j = lnum - 1; j >= 0; --j) {
            sideends(l[j]);
            glTexCoord2f(dx / texscale, dy / texscale);
            glVertex3f(dx, dy, floor);
        }
        glEnd();
    }
    if (rooftex != -1) {
        glBindTexture(GL_TEXTURE_2D, rooftex);
        glBegin(GL_POLYGON);
        for (int j = 0; j < lnum; ++j) {
            sideends(l[j]);
            glTexCoord2f(dx / texscale, dy / texscale);
            glVertex3f(dx, dy, roof);
        }
        glEnd();
    }
    for (int j = 0; j < lnum; ++j) {
        if (l[j].ltexid == -1) continue;
        glBindTexture(GL_TEXTURE_2D, l[j].ltexid);
        sideends(l[j]);
        float s = l[j].l->len / texscale;
        for (const wallrangeT& r : l[j].range) {
            glBegin(GL_QUADS);
            glTexCoord2f(0, 1);
            glVertex3f(dx, dy, r.low);
            glTexCoord2f(s, 1);
            glVertex3f(dx2, dy2, r.low);
            glTexCoord2f(s, 0);
            glVertex3f(dx2, dy2, r.high);
            glTexCoord2f(0, 0);
            glVertex3f(dx, dy, r.high);
            glEnd();
        }
    }
}
