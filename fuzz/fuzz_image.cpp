// Image files: any input is decoded and uploaded as a texture, or fails with
// TEXTURE ERROR. The first byte picks the file's name: odd gives a .tga name, the
// hint under which SDL_image tries only its TGA decoder, which has no magic;
// even gives a name without a hint, so that the other decoders find the rest of
// the input by its magic.
#include <dlfcn.h>

#include <functional>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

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

namespace {

// SDL_image is built without coverage, so libFuzzer sees only the loader's own
// branches: every decoder's output looks alike to it, and inputs that reach
// other decoders or other places in one would be dropped. These counters are
// features of their own: which decoder took the input, and the error it gave.
constexpr int FORMATS = 16, ERRORS = 64;
__attribute__((section("__libfuzzer_extra_counters"))) uint8_t decoderfeatures[FORMATS * ERRORS];

// The formats in the order SDL_image tries them; 0 is none, 1 a TGA name.
int formatof(const uint8_t* data, size_t size, bool tganame) {
    if (tganame) return 1;
    using is = int (*)(SDL_RWops*);
    static const is tests[] = {IMG_isCUR, IMG_isICO, IMG_isBMP, IMG_isGIF, IMG_isJPG, IMG_isLBM, IMG_isPCX,
                               IMG_isPNG, IMG_isPNM, IMG_isTIF, IMG_isXCF, IMG_isXPM, IMG_isXV,  IMG_isWEBP};
    SDL_RWops* src = SDL_RWFromConstMem(data, static_cast<int>(size));
    int format = 0;
    for (int k = 0; k < static_cast<int>(sizeof tests / sizeof tests[0]) && !format; ++k)
        if (tests[k](src)) format = k + 2;
    SDL_RWclose(src);
    return format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsetup();
    cachescope scope;
    if (size == 0) return 0;
    const bool tganame = (data[0] & 1) != 0;
    const char* name = tganame ? "fuzz.tga" : "fuzz.img";
    fuzzwrite(name, data + 1, size - 1);
    SDL_ClearError();
    LoadGLTexture(name);
    const std::string error = SDL_GetError();
    const int format = formatof(data + 1, size - 1, tganame);
    decoderfeatures[format * ERRORS + std::hash<std::string>()(error) % ERRORS] = 1;
    return 0;
}
