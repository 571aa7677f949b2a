/*
 * Runs and draws a round. update advances every craft through two sub-steps of physics, controls
 * and collision. draw paints a sky backdrop, then sets a chase camera on the first craft and draws
 * polygons and craft. draw stores camavg, which the next update adds to the mouse x, so update
 * works from the previous frame's camera.
 */
#include <cmath>

#include <GL/gl.h>
#include <GL/glu.h>

#include "level.h"
#ifdef ZORVANE_TEXT
#include "SimpleFont.h"
#endif

void level::update(float mxx, float myy) {
    (void)myy;
    mx = camavg.x + mxx;
    for (int i = 0; i < dudenum; ++i) dude[i].update();

    float repeatnum = 2.0f;
    // Each frame is split into repeatnum sub-steps, and the per-frame values are divided by it.
    for (int step = 0; static_cast<float>(step) < repeatnum; ++step) {
        for (int i = 0; i < dudenum; ++i) dude[i].dophys(repeatnum);
        for (int i = 0; i < dudenum; ++i) dude[i].applyforces(key, repeatnum);
        if (mmb) {
            // Pulls the first craft's x toward the mouse x by 0.5% of the gap per sub-step, about
            // 1% per frame.
            float mmbmulti = 0.01f / repeatnum;
            float ammbmulti = 1 - mmbmulti;
            dude[0].pos.c.x = dude[0].pos.c.x * ammbmulti + mx * mmbmulti;
        }
        // Cleared each sub-step, so only floors touched in this sub-step set it again.
        for (int i = 0; i < dudenum; ++i) dude[i].onground = false;

        int colilits = 2;
        // Two collision passes per sub-step; each pair of craft is pushed in both orders.
        for (int pass = 0; pass < colilits; ++pass)
            for (int i = 0; i < dudenum; ++i) {
                for (int j = 0; j < dudenum; ++j)
                    if (j != i) dude[i].playercol(dude[j]);
                for (int p = 0; p < polynum; ++p) lvlpoly[p].docolfloor(dude[i].pos, dude[i].onground);
                for (int p = 0; p < polynum; ++p) lvlpoly[p].docolwall(dude[i].pos, dude[i].onground);
            }
    }
    winner = -2;
}

void level::draw() {
    glColor3f(1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, gridtexid);
    // The sky scrolls against the heading: turning by 2 radians shifts it by one texture width.
    float xrot = dude[0].dirangle / -2.0f;

    // Depth test is off, so the backdrop never hides the level drawn after it.
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    glTranslatef(0, 0, -10);
    glScalef(7, 7, 7);
    glBegin(GL_QUADS);
    glTexCoord2f(1 - xrot, 1);
    glVertex3f(1, -1, 0);
    glTexCoord2f(1 - xrot, 0);
    glVertex3f(1, 1, 0);
    glTexCoord2f(0 - xrot, 0);
    glVertex3f(-1, 1, 0);
    glTexCoord2f(0 - xrot, 1);
    glVertex3f(-1, -1, 0);
    glEnd();
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);

    camavg = dude[0].pos.c;
    float a = dude[0].dirangle;
    // (-sin, -cos) points behind the heading, so the camera sits 5 units behind the craft and 2
    // up, looking at a point 1 above it.
    vector2d v(-sinf(a), -cosf(a));
    float h = dude[0].pos.c.z;
    gluLookAt(camavg.x + 5 * v.x, camavg.y + 5 * v.y, h + 2, camavg.x, camavg.y, h + 1, 0, 0, 1);

    for (int p = 0; p < polynum; ++p) lvlpoly[p].draw();
    for (int i = 0; i < dudenum; ++i) dude[i].draw();

#ifdef ZORVANE_TEXT
    // The line lies at depth 0 of the 2D mode, behind walls near the camera.
    glColor3f(1, 1, 1);
    glDisable(GL_DEPTH_TEST);
    myfont.PrintText(0, 0, "hi %i there!!", static_cast<int>(SDL_GetTicks()));
    glEnable(GL_DEPTH_TEST);
#endif
}

void level::save(const char* FileName) { (void)FileName; }

void level::load(const char* FileName) { (void)FileName; }

void level::mmd(bool press, float x, float y) {
    (void)x;
    (void)y;
    mmb = press;
}

void level::addvert(float x, float y) {
    (void)x;
    (void)y;
}

void level::addline(float x, float y) {
    (void)x;
    (void)y;
}

void level::delvert(float x, float y) {
    (void)x;
    (void)y;
}

void level::delline(int lid) { (void)lid; }
