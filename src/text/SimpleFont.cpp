/*
 * Draws text from a 16 by 16 glyph texture through 256 display lists. Each list draws a 16-unit
 * quad and then moves right 12 units. BuildFont must run with a current GL context before
 * PrintText. PrintText switches to a unit 2D projection, scales the lists down by 512 and restores
 * the matrix mode it found.
 */
#include "SimpleFont.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "glex.h"
#include "mainmod.h"

simplefontT myfont;

simplefontT::simplefontT() : fonttexid(0), listbase(0), sizex(1.0f), sizey(1.0f) {}

simplefontT::~simplefontT() {
    // At program exit the context is already gone, and the lists with it.
    if (listbase != 0 && glready) glDeleteLists(listbase, 256);
}

int simplefontT::SetSize(float sx, float sy) {
    sizex = sx;
    sizey = sy;
    return 1;
}

int simplefontT::BuildFont(const char* filename) {
    if (listbase != 0) glDeleteLists(listbase, 256);
    fonttexid = LoadGLTexture(filename);
    listbase = glGenLists(256);
    for (int g = 0; g < 256; ++g) {
        // Glyph g sits in column g%16 and row g/16; for example, g 65 gives cx 0.0625 and cy 0.25.
        float cx = float(g % 16) / 16;
        float cy = float(g / 16) / 16;
        glNewList(listbase + g, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(cx + 0.0625f, 1 - cy);
        glVertex2f(16, 0);
        glTexCoord2f(cx, 1 - cy - 0.01f);
        glVertex2f(0, 0);
        glTexCoord2f(cx, 1 - cy - 0.0625f);
        glVertex2f(0, 16);
        glTexCoord2f(cx + 0.0625f, 1 - cy - 0.0625f - 0.01f);
        glVertex2f(16, 16);
        glEnd();
        // The translate is compiled into the list, so each character called moves the pen for the
        // next one.
        glTranslatef(12, 0, 0);
        glEndList();
    }
    return 1;
}

int simplefontT::PrintText(float x, float y, const char* fmt, ...) {
    if (!fmt) return 1;

    // Longer text is cut at 1023 characters.
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    if (std::vsnprintf(text, sizeof text, fmt, ap) < 0) text[0] = '\0';
    va_end(ap);

    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);

    // Maps the window to 0..1 on both axes with y pointing down, so x and y are fractions of the
    // screen.
    go2d(0, 1, 1, 0);
    glBindTexture(GL_TEXTURE_2D, fonttexid);
    glLoadIdentity();
    glTranslatef(x, y, 0);
    glScalef(sizex / 512, sizey / 512, 1);
    // With this offset, byte value c calls the list for glyph c - 32; a space draws glyph 0.
    glListBase(listbase - 32);
    glCallLists(GLsizei(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    leave2d();

    glMatrixMode(GLenum(mode));
    return 1;
}

void go2d(float left, float right, float bottom, float top) {
    glMatrixMode(GL_PROJECTION);
    // Both matrices are pushed here, so each go2d needs a later pop of each.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}
