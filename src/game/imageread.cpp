#include "imageread.h"

#include <climits>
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

Uint32 be32(const Uint8* p) { return Uint32(p[0]) << 24 | Uint32(p[1]) << 16 | Uint32(p[2]) << 8 | p[3]; }
Uint32 le32(const Uint8* p) { return Uint32(p[3]) << 24 | Uint32(p[2]) << 16 | Uint32(p[1]) << 8 | p[0]; }
Sint16 le16(const Uint8* p) { return static_cast<Sint16>(p[1] << 8 | p[0]); }

// Reads count bytes at the offset from where the decoder would start, and goes back there.
bool peek(SDL_RWops* src, long long offset, Uint8* to, int count) {
    const int start = SDL_RWtell(src);
    if (start + offset > INT_MAX) return false;
    const bool whole = SDL_RWseek(src, static_cast<int>(start + offset), RW_SEEK_SET) >= 0 &&
                       SDL_RWread(src, to, count, 1) == 1;
    SDL_RWseek(src, start, RW_SEEK_SET);
    return whole;
}

// SDL_image's WEBP decoder allocates as many bytes as the VP8 chunk's header
// claims and reads them: past the end of a short file, every one is filled.
bool webpclaimspastend(SDL_RWops* src, long long left) {
    if (!IMG_isWEBP(src)) return false;
    Uint8 head[20];
    if (!peek(src, 0, head, sizeof head)) return true;
    return le32(head + 16) > left - static_cast<long long>(sizeof head);
}

// SDL_image's ILBM decoder skips the chunks before BODY by their sizes taken as
// signed offsets: one that reaches past the file's end can send it back to an
// earlier chunk, and round again for ever. Each chunk before BODY must lie
// within the file.
bool ilbmclaimspastend(SDL_RWops* src, long long left) {
    if (!IMG_isLBM(src)) return false;
    Uint8 head[8];
    for (long long at = 12; peek(src, at, head, sizeof head);) {
        if (std::memcmp(head, "BODY", 4) == 0) return false;
        at += 8 + static_cast<long long>(be32(head + 4)) + (head[7] & 1);
        if (at > left) return true;
    }
    return true;
}

// libpng reads every chunk up to the end of the image data, and a chunk there
// that runs past the file's end can only fail, on its checksum or on the chunk
// after it; but first libpng reads and checks the zero bytes it claims, up to
// 2 GB of them, which can take gigabytes and most of a minute. SDL_image reads
// no chunk after the image data.
bool pngclaimspastend(SDL_RWops* src, long long left) {
    if (!IMG_isPNG(src)) return false;
    Uint8 head[8];
    bool pixelsbefore = false;
    for (long long at = 8; peek(src, at, head, sizeof head);) {
        if (std::memcmp(head + 4, "IEND", 4) == 0) return false;
        const bool pixels = std::memcmp(head + 4, "IDAT", 4) == 0;
        at += 12 + static_cast<long long>(be32(head));
        if (at > left) return pixels || !pixelsbefore;
        pixelsbefore = pixelsbefore || pixels;
    }
    return false;
}

// SDL_image's PCX decoder trusts its header's edges and line length: edges that
// give no width or height have SDL allocate a negative size, and it takes each
// row from a buffer of the bytes a line the header gives, reading past it where
// they are fewer than the width needs.
bool pcxheaderwrong(SDL_RWops* src) {
    if (!IMG_isPCX(src)) return false;
    Uint8 head[68];
    if (!peek(src, 0, head, sizeof head)) return true;
    const int width = le16(head + 8) - le16(head + 4) + 1;
    const int height = le16(head + 10) - le16(head + 6) + 1;
    // It takes the line length as signed too.
    return width <= 0 || height <= 0 || le16(head + 66) * 8 < width * head[3];
}

// Formats whose decoders here crash, hang or run away on some files; left is
// the bytes from where the decoder starts to the file's end.
bool refused(SDL_RWops* src, long long left) {
    return IMG_isXPM(src) || IMG_isGIF(src) || IMG_isXCF(src) || webpclaimspastend(src, left) ||
           ilbmclaimspastend(src, left) || pcxheaderwrong(src) || pngclaimspastend(src, left);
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
