#include "imageread.h"

#include <cstdio>
#include <cstring>

#include <SDL_image.h>

#include "regularfile.h"

namespace {

// SDL's own file reader, but what lies past the end reads as zero bytes.
int SDLCALL zerofillread(SDL_RWops* ops, void* ptr, int size, int maxnum) {
    if (size <= 0 || maxnum <= 0) return 0;
    const size_t want = static_cast<size_t>(size) * static_cast<size_t>(maxnum);
    const size_t got = std::fread(ptr, 1, want, ops->hidden.stdio.fp);
    std::memset(static_cast<char*>(ptr) + got, 0, want - got);
    return static_cast<int>(got / static_cast<size_t>(size));
}

}  // namespace

SDL_Surface* readimage(const char* filename) {
    std::FILE* fp = openregular(filename);
    if (!fp) return nullptr;
    SDL_RWops* src = SDL_RWFromFP(fp, 1);
    if (!src) {
        std::fclose(fp);
        return nullptr;
    }
    src->read = zerofillread;

    // As IMG_Load does, the text after the last '.' is the decoder's type hint
    // (TGA has no magic and is found only through it).
    const char* dot = std::strrchr(filename, '.');
    SDL_Surface* image = nullptr;
    if (!IMG_isXPM(src) && !IMG_isGIF(src)) image = IMG_LoadTyped_RW(src, 0, dot ? const_cast<char*>(dot + 1) : nullptr);
    SDL_RWclose(src);
    return image;
}
