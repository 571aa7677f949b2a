#include "imageread.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <SDL_image.h>

#include "regularfile.h"

namespace {

// The file's bytes, read once: the checks and the decoder see this one copy,
// whatever happens to the file meanwhile.
struct filecopy {
    std::unique_ptr<Uint8[]> bytes;
    size_t size = 0;
    long long at = 0;
};

filecopy& copyof(SDL_RWops* ops) { return *static_cast<filecopy*>(ops->hidden.unknown.data1); }

// Seeks as in a file: anywhere from its start, past its end too; SDL's offsets are ints.
int SDLCALL copyseek(SDL_RWops* ops, int offset, int whence) {
    filecopy& f = copyof(ops);
    long long to = offset;
    if (whence == RW_SEEK_CUR) to += f.at;
    else if (whence == RW_SEEK_END) to += static_cast<long long>(f.size);
    else if (whence != RW_SEEK_SET) to = -1;
    if (to < 0 || to > INT_MAX) {
        SDL_Error(SDL_EFSEEK);
        return -1;
    }
    f.at = to;
    return static_cast<int>(to);
}

// Reads as from a file, but what lies past the end reads as zero bytes.
int SDLCALL copyread(SDL_RWops* ops, void* ptr, int size, int maxnum) {
    if (size <= 0 || maxnum <= 0) return 0;
    filecopy& f = copyof(ops);
    const size_t want = static_cast<size_t>(size) * static_cast<size_t>(maxnum);
    const size_t at = static_cast<size_t>(f.at);
    const size_t got = at < f.size ? std::min(want, f.size - at) : 0;
    if (got) std::memcpy(ptr, f.bytes.get() + at, got);
    std::memset(static_cast<char*>(ptr) + got, 0, want - got);
    f.at += static_cast<long long>(got);
    return static_cast<int>(got / static_cast<size_t>(size));
}

int SDLCALL copywrite(SDL_RWops*, const void*, int, int) {
    SDL_Error(SDL_EFWRITE);
    return 0;
}

int SDLCALL copyclose(SDL_RWops* ops) {
    SDL_FreeRW(ops);
    return 0;
}

// The whole regular file, or false where it cannot be read or held.
bool readwhole(const char* filename, filecopy& copy) {
    long long size = 0;
    std::FILE* fp = openregular(filename, &size);
    if (!fp) return false;
    if (size <= INT_MAX) {
        try {
            copy.bytes.reset(new Uint8[static_cast<size_t>(size)]);
        } catch (const std::bad_alloc&) {
        }
    }
    // A file cut short meanwhile gives what it still holds.
    if (copy.bytes) copy.size = std::fread(copy.bytes.get(), 1, static_cast<size_t>(size), fp);
    const bool whole = copy.bytes && !std::ferror(fp);
    std::fclose(fp);
    return whole;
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
// within the file. For 24 planes, unless CAMG asks for HAM, it makes a surface
// of 24 bits, which has no palette, and yet writes a CMAP's colours to its
// palette, through a null pointer.
bool ilbmheaderwrong(SDL_RWops* src, long long left) {
    if (!IMG_isLBM(src)) return false;
    Uint8 head[8];
    int planes = 0;
    Uint32 colours = 0;
    bool ham = false;
    for (long long at = 12; peek(src, at, head, sizeof head);) {
        const Uint32 size = be32(head + 4);
        if (std::memcmp(head, "BODY", 4) == 0) return planes == 24 && colours > 0 && !ham;
        Uint8 field[4];
        if (std::memcmp(head, "BMHD", 4) == 0 && peek(src, at + 16, field, 1)) planes = field[0];
        if (std::memcmp(head, "CMAP", 4) == 0) colours = size / 3;
        if (std::memcmp(head, "CAMG", 4) == 0 && peek(src, at + 8, field, 4)) ham = ham || (be32(field) & 0x800);
        at += 8 + static_cast<long long>(size) + (head[7] & 1);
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
           ilbmheaderwrong(src, left) || pcxheaderwrong(src) || pngclaimspastend(src, left);
}

}  // namespace

SDL_Surface* readimage(const char* filename) {
    filecopy copy;
    if (!readwhole(filename, copy)) return nullptr;
    SDL_RWops* src = SDL_AllocRW();
    if (!src) return nullptr;
    src->seek = copyseek;
    src->read = copyread;
    src->write = copywrite;
    src->close = copyclose;
    src->hidden.unknown.data1 = &copy;

    // As IMG_Load does, the text after the last '.' is the decoder's type hint
    // (TGA has no magic and is found only through it).
    const char* dot = std::strrchr(filename, '.');
    SDL_Surface* image = nullptr;
    if (!refused(src, static_cast<long long>(copy.size)))
        image = IMG_LoadTyped_RW(src, 0, dot ? const_cast<char*>(dot + 1) : nullptr);
    SDL_RWclose(src);
    return image;
}
