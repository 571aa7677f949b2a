/*
 * Opens the test program's single SDL OpenGL window and reads the back buffer as RGBA bytes; pack
 * alignment 1 keeps rows of any width unpadded, matching the vector sizes.
 */
#include "glwindow.h"

#include <cstdio>
#include <cstdlib>

#include <GL/gl.h>
#include <SDL.h>

#include "mainmod.h"

void openglwindow(int width, int height) {
    // Later calls return here, ignoring the size they ask for.
    static bool open = false;
    if (open) return;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_SetVideoMode(width, height, 32, SDL_OPENGL)) {
        std::fprintf(stderr, "cannot open an OpenGL window: %s\n", SDL_GetError());
        std::exit(1);
    }
    open = true;
    glready = true;
    // SDL is shut down by endsdl when the process exits.
    std::atexit(endsdl);
}

rgba readpixel(int x, int y) {
    rgba p{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

std::vector<rgba> readframe(int width, int height) {
    std::vector<rgba> out(static_cast<size_t>(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

int glerrors() {
    int n = 0;
    while (glGetError() != GL_NO_ERROR) ++n;
    return n;
}
