#include "glex.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include <GL/glu.h>
#include <SDL.h>

#include "imageread.h"

std::list<texidS> texlist;
std::map<std::string, std::list<texidS>::iterator> texindex;
GLuint newid = 0;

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

// Bytes in a row of pixels, padded to the 4-byte boundary OpenGL unpacks rows on.
size_t paddedrow(int width, int components) { return (static_cast<size_t>(width) * components + 3) & ~size_t(3); }

// Bytes R,G,B(,A) per pixel, each row padded to 4 bytes as OpenGL unpacks it.
// The surface is locked.
std::vector<Uint8> tobytes(const SDL_Surface* s, int components) {
    const size_t stride = paddedrow(s->w, components);
    std::vector<Uint8> out(stride * s->h, 0);
    const bool keyed = (s->flags & SDL_SRCCOLORKEY) != 0;
    for (int y = 0; y < s->h; ++y) {
        Uint8* row = out.data() + y * stride;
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
    return out;
}

// What gluBuild2DMipmaps builds from: RGBA rows (alpha 255 from RGB), and a spare
// pixel after them. GLU reads one pixel past the last when it scales the height
// alone; and it hands its own levels to OpenGL packed tight while OpenGL reads
// rows on 4-byte boundaries, so RGB levels 1 or 2 pixels wide would read past
// GLU's buffers, far past for tall images. RGBA rows have no padding.
std::vector<Uint8> mipbytes(const Uint8* pixels, int width, int height, size_t stride, int components) {
    std::vector<Uint8> out(static_cast<size_t>(width) * 4 * height + 4, 255);
    Uint8* q = out.data();
    for (int y = 0; y < height; ++y) {
        const Uint8* p = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x, p += components, q += 4) std::memcpy(q, p, static_cast<size_t>(components));
    }
    return out;
}

// Only a surface whose pixels its header describes can be read. SDL_image's
// decoders make surfaces of a negative width (PCX), of no bytes per pixel or of
// packed pixels, 8 to a byte (BMP), from malformed headers. Rows are read on
// 4-byte boundaries, as SDL lays them out. One wider or taller than OpenGL can
// hold, gluBuild2DMipmaps would read past.
bool unshowable(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (s->w <= 0 || s->h <= 0) return true;
    if (f->BitsPerPixel < 8 || f->BytesPerPixel < 1 || f->BytesPerPixel > 4) return true;
    if (s->pitch < paddedrow(s->w, f->BytesPerPixel)) return true;
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    return s->w > most || s->h > most;
}

}  // namespace

int LoadGLTexture(const char* filename) {
    // A missing name is an image that cannot be read, cached under the empty name.
    const std::string name = filename ? filename : "";
#ifndef ZORVANE_TEXT
    std::cout << "loading texture " << name << std::endl;
#endif
    // Names are unique in the cache, so the index finds the entry a scan from the front would.
    const auto found = texindex.find(name);
    if (found != texindex.end()) {
        i = found->second;
#ifndef ZORVANE_TEXT
        std::cout << "texture " << name << " alredy loaded";
#endif
        return i->id;
    }

    SDL_Surface* image = filename ? readimage(filename) : nullptr;
    if (image && unshowable(image)) {
        SDL_FreeSurface(image);
        image = nullptr;
    }
    if (image) {
        glGenTextures(1, &newid);
        const int bpp = image->format->BitsPerPixel;
        int components = bpp == 32 ? 4 : 3;
        GLenum format = bpp == 32 ? GL_RGBA : GL_RGB;
        if (SDL_MUSTLOCK(image)) SDL_LockSurface(image);
        const Uint8* pixels = static_cast<const Uint8*>(image->pixels);
        size_t stride = static_cast<size_t>(image->pitch);
        std::vector<Uint8> converted;
        if (bpp != 24 && bpp != 32) {
            // Palette, grey and 16-bit images hold fewer bytes than OpenGL would read.
            if ((image->flags & SDL_SRCCOLORKEY) || image->format->Amask) {
                components = 4;
                format = GL_RGBA;
            }
            converted = tobytes(image, components);
            pixels = converted.data();
            stride = paddedrow(image->w, components);
        }
        const std::vector<Uint8> mipsource = mipbytes(pixels, image->w, image->h, stride, components);
        glBindTexture(GL_TEXTURE_2D, newid);
        glTexImage2D(GL_TEXTURE_2D, 0, components, image->w, image->h, 0, format, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gluBuild2DMipmaps(GL_TEXTURE_2D, components, image->w, image->h, GL_RGBA, GL_UNSIGNED_BYTE, mipsource.data());
        if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
    } else {
        std::cout << "TEXTURE ERROR" << std::endl;
    }
    if (image) SDL_FreeSurface(image);

    texidS entry;
    entry.id = static_cast<int>(newid);
    entry.texname = name;
    texlist.push_front(entry);
    texindex[name] = texlist.begin();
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
