// Image files: any input is decoded and uploaded as a texture, or fails with
// TEXTURE ERROR. The first byte picks the file's name: odd gives a .tga name, the
// hint under which SDL_image tries only its TGA decoder, which has no magic;
// even gives a name without a hint, so that the other decoders find the rest of
// the input by its magic.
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
    if (size == 0) return 0;
    const char* name = (data[0] & 1) ? "fuzz.tga" : "fuzz.img";
    fuzzwrite(name, data + 1, size - 1);
    LoadGLTexture(name);
    return 0;
}
