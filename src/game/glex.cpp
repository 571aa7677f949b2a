#include "glex.h"

#include <cstring>
#include <iostream>
#include <vector>

#include <GL/glu.h>
#include <SDL.h>
#include <SDL_image.h>

std::list<texidS> texlist;
GLuint newid = 0;
bool glready = false;

// Scan cursor of the cache lookup.
static std::list<texidS>::iterator i;

namespace {

Uint32 pixelat(const SDL_Surface* s, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel) {
    case 1:
        return *p;
    case 2: {
        Uint16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
        if (SDL_BYTEORDER == SDL_BIG_ENDIAN) return (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | p[2];
        return p[0] | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16);
    default: {
        Uint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Bytes R,G,B(,A) per pixel, each row padded to 4 bytes as OpenGL unpacks it.
std::vector<Uint8> tobytes(SDL_Surface* s, int components) {
    const int stride = (s->w * components + 3) & ~3;
    std::vector<Uint8> out(static_cast<size_t>(stride) * s->h, 0);
    const bool keyed = (s->flags & SDL_SRCCOLORKEY) != 0;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        Uint8* row = &out[static_cast<size_t>(y) * stride];
        for (int x = 0; x < s->w; ++x) {
            Uint32 v = pixelat(s, x, y);
            Uint8 r, g, b, a;
            SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
            if (keyed && v == s->format->colorkey) a = 0;
            Uint8* q = row + x * components;
            q[0] = r;
            q[1] = g;
            q[2] = b;
            if (components == 4) q[3] = a;
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return out;
}

}  // namespace

int LoadGLTexture(const char* filename) {
    // A missing name is an image that cannot be read, cached under the empty name.
    const std::string name = filename ? filename : "";
#ifndef ZORVANE_TEXT
    std::cout << "loading texture " << name << std::endl;
#endif
    for (i = texlist.begin(); i != texlist.end(); ++i) {
        if (i->texname == name) {
#ifndef ZORVANE_TEXT
            std::cout << "texture " << name << " alredy loaded";
#endif
            return i->id;
        }
    }

    SDL_Surface* image = filename ? IMG_Load(filename) : nullptr;
    if (image) {
        glGenTextures(1, &newid);
        const int bpp = image->format->BitsPerPixel;
        int components = bpp == 32 ? 4 : 3;
        GLenum format = bpp == 32 ? GL_RGBA : GL_RGB;
        const void* pixels = image->pixels;
        std::vector<Uint8> converted;
        if (bpp != 24 && bpp != 32) {
            // Palette, grey and 16-bit images hold fewer bytes than OpenGL would read.
            if ((image->flags & SDL_SRCCOLORKEY) || image->format->Amask) {
                components = 4;
                format = GL_RGBA;
            }
            converted = tobytes(image, components);
            pixels = converted.data();
        } else if (SDL_MUSTLOCK(image)) {
            SDL_LockSurface(image);
        }
        glBindTexture(GL_TEXTURE_2D, newid);
        glTexImage2D(GL_TEXTURE_2D, 0, components, image->w, image->h, 0, format, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gluBuild2DMipmaps(GL_TEXTURE_2D, components, image->w, image->h, format, GL_UNSIGNED_BYTE, pixels);
        if (converted.empty() && SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
    } else {
        std::cout << "TEXTURE ERROR" << std::endl;
    }
    if (image) SDL_FreeSurface(image);

    texidS entry;
    entry.id = static_cast<int>(newid);
    entry.texname = name;
    texlist.push_front(entry);
    return static_cast<int>(newid);
}

void drawquad(float x, float y, float z, float scale) {
    glPushMatrix();
    glTranslatef(x, y, z);
    glScalef(scale, scale, scale);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(1, -1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(1, 1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(-1, 1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(-1, -1, 0);
    glEnd();
    glPopMatrix();
}

#ifndef ZORVANE_TEXT
void go2d(float x, float y) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, x, 0, y, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}
#endif

void leave2d() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
