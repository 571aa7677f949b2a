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

// SDL_image's WEBP decoder allocates as many bytes as the VP8 chunk's header
// claims and reads them: past the end of a short file, every one is filled.
bool webpclaimspastend(SDL_RWops* src, long long size) {
    if (!IMG_isWEBP(src)) return false;
    Uint8 head[20];
    const int start = SDL_RWtell(src);
    const bool whole = SDL_RWread(src, head, sizeof head, 1) == 1;
    SDL_RWseek(src, start, RW_SEEK_SET);
    const Uint32 claimed = head[16] | Uint32(head[17]) << 8 | Uint32(head[18]) << 16 | Uint32(head[19]) << 24;
    return !whole || claimed > size - start - static_cast<long long>(sizeof head);
}

// Formats whose decoders here crash, hang or run away on some files.
bool refused(SDL_RWops* src, long long size) {
    return IMG_isXPM(src) || IMG_isGIF(src) || IMG_isXCF(src) || webpclaimspastend(src, size);
}

}  // namespace

SDL_Surface* readimage(const char* filename) {
    long long size = 0;
    std::FILE* fp = openregular(filename, &size);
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
    if (!refused(src, size)) image = IMG_LoadTyped_RW(src, 0, dot ? const_cast<char*>(dot + 1) : nullptr);
    SDL_RWclose(src);
    return image;
}
