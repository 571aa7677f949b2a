#ifndef GLWINDOW_H
#define GLWINDOW_H

#include <vector>

// Opens the test program's one SDL OpenGL window (once; later calls reuse it)
// and marks the context as live for the game code.
void openglwindow(int width = 640, int height = 480);

struct rgba {
    unsigned char r, g, b, a;
};

// Reads one pixel of the back buffer; (0, 0) is the bottom-left corner.
rgba readpixel(int x, int y);

// Reads the whole back buffer, rows from the bottom up.
std::vector<rgba> readframe(int width, int height);

// Errors pending in OpenGL, cleared.
int glerrors();

#endif
