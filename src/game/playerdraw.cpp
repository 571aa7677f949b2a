#include <cmath>

#include <GL/gl.h>

#include "glex.h"
#include "line2d.h"
#include "player.h"
#ifdef ZORVANE_TEXT
#include "SimpleFont.h"
#endif

namespace {

// Heights of the speed bars, as a share of the window from its bottom: the
// speed bar runs from BARSPLIT to BARTOP, the forward-speed bar below it from
// BARBOTTOM to BARSPLIT.
const float BARBOTTOM = 0.94f;
const float BARSPLIT = 0.97f;
const float BARTOP = 1.0f;

}  // namespace

void player::draw() {
    glColor3f(r, onground ? 1.0f : 0.0f, b);
    vector2d d = dirvec.scalefr(pos.rad);
    vector2d p(-d.y, d.x);

    glBindTexture(GL_TEXTURE_2D, plytexid);
    vector2d frontleft = pos.c + d + p;
    vector2d rearleft = pos.c - d + p;
    vector2d rearright = pos.c - d - p;
    vector2d frontright = pos.c + d - p;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(frontleft.x, frontleft.y, pos.c.z);
    glTexCoord2f(0, 1);
    glVertex3f(rearleft.x, rearleft.y, pos.c.z);
    glTexCoord2f(1, 1);
    glVertex3f(rearright.x, rearright.y, pos.c.z);
    glTexCoord2f(1, 0);
    glVertex3f(frontright.x, frontright.y, pos.c.z);
    glEnd();

    vector2d vecvel = pos.c - pos.o;
    float drawvel = static_cast<float>(std::sqrt(static_cast<double>(vecvel.magsqr())));
    // Standing still has no direction of motion: the forward bar is then empty.
    float dotdiff = 0;
    if (drawvel != 0) {
        vecvel.divf(drawvel);
        dotdiff = dot(vecvel, dirvec) * drawvel;
    }

    glColor3f(0, 0, 1);
#ifdef ZORVANE_TEXT
    go2d(0, 1, 0, 1);
#else
    go2d(1, 1);
#endif
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glVertex3f(0, BARSPLIT, 0);
    glVertex3f(drawvel, BARSPLIT, 0);
    glVertex3f(drawvel, BARTOP, 0);
    glVertex3f(0, BARTOP, 0);
    if (dotdiff < 0) {
        dotdiff = -dotdiff;
        glColor3f(1, 0, 0);
    }
    glVertex3f(0, BARBOTTOM, 0);
    glVertex3f(dotdiff, BARBOTTOM, 0);
    glVertex3f(dotdiff, BARSPLIT, 0);
    glVertex3f(0, BARSPLIT, 0);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    leave2d();
}
