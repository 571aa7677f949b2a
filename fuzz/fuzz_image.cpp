// Image files: any input is decoded and uploaded as a texture, or fails with
// TEXTURE ERROR. The name's hint lets the TGA decoder try it too; the other
// formats are found by their magic.
#include <dlfcn.h>

#include <SDL.h>

#include "fuzzsupport.h"
#include "glex.h"

// A few header bytes can ask SDL_image for a picture of gigabytes (SDL 1.2 even
// overflows its size for the largest): here a surface of more than a million
// pixels fails as SDL fails when memory runs out, so that the inputs stay quick.
extern "C" SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask,
                                             Uint32 gmask, Uint32 bmask, Uint32 amask) {
    using create = SDL_Surface* (*)(Uint32, int, int, int, Uint32, Uint32, Uint32, Uint32);
    static const create sdl = reinterpret_cast<create>(dlsym(RTLD_NEXT, "SDL_CreateRGBSurface"));
    if (static_cast<long long>(width) * height > (1 << 20)) {
        SDL_OutOfMemory();
        return nullptr;
    }
    return sdl(flags, width, height, depth, rmask, gmask, bmask, amask);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsetup();
    cachescope scope;
    fuzzwrite("fuzz.tga", data, size);
    LoadGLTexture("fuzz.tga");
    return 0;
}
