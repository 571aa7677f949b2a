/*
 * Declares a font built from a file that prints printf-style text at a point, its shared instance
 * myfont, and go2d.
 */
#ifndef SIMPLEFONT_H
#define SIMPLEFONT_H

#include <GL/gl.h>

class simplefontT {
public:
    int fonttexid;
    GLuint listbase;
    float sizex;
    float sizey;

    simplefontT();
    ~simplefontT();
    int SetSize(float sx, float sy);
    int BuildFont(const char* filename);
    int PrintText(float x, float y, const char* fmt, ...);
};

extern simplefontT myfont;

void go2d(float left, float right, float bottom, float top);

#endif
