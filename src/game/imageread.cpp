#include "imageread.h"

#include <cstdio>
#include <cstring>

#include <SDL_image.h>

#include "regularfile.h"

namespace {

// Zero bytes a GIF's decoder is given as read past the end: far more than it reads
// there before it meets a block of no bytes.
const long long GIFPAD = 1024;

struct zerotail {
    std::FILE* fp;
    long long pad;   // zero bytes still to be given as read
    bool pastend;    // the decoder asked for bytes past the end
};

zerotail* tailof(SDL_RWops* ops) { return static_cast<zerotail*>(ops->hidden.unknown.data1); }

int SDLCALL tailseek(SDL_RWops* ops, int offset, int whence) {
    std::FILE* fp = tailof(ops)->fp;
    if (std::fseek(fp, offset, whence) != 0) {
        SDL_SetError("Error seeking in datastream");
        return -1;
    }
    return static_cast<int>(std::ftell(fp));
}

int SDLCALL tailread(SDL_RWops* ops, void* ptr, int size, int maxnum) {
    zerotail* t = tailof(ops);
    if (size <= 0 || maxnum <= 0) return 0;
    const size_t want = static_cast<size_t>(size) * static_cast<size_t>(maxnum);
    const size_t got = std::fread(ptr, 1, want, t->fp);
    if (got == want) return maxnum;
    std::memset(static_cast<char*>(ptr) + got, 0, want - got);
    t->pastend = true;
    const long long missing = static_cast<long long>(want - got);
    if (missing <= t->pad) {
        t->pad -= missing;
        return maxnum;
    }
    t->pad = 0;
    return static_cast<int>(got / static_cast<size_t>(size));
}

int SDLCALL tailwrite(SDL_RWops*, const void*, int, int) {
    SDL_SetError("Error writing to datastream");
    return -1;
}

int SDLCALL tailclose(SDL_RWops* ops) {
    std::fclose(tailof(ops)->fp);
    SDL_FreeRW(ops);
    return 0;
}

}  // namespace

SDL_Surface* readimage(const char* filename) {
    std::FILE* fp = openregular(filename);
    if (!fp) return nullptr;
    SDL_RWops* src = SDL_AllocRW();
    if (!src) {
        std::fclose(fp);
        return nullptr;
    }
    zerotail tail{fp, 0, false};
    src->seek = tailseek;
    src->read = tailread;
    src->write = tailwrite;
    src->close = tailclose;
    src->hidden.unknown.data1 = &tail;

    SDL_Surface* image = nullptr;
    // As IMG_Load does, the text after the last '.' is the decoder's type hint
    // (TGA has no magic and is found only through it); under a TGA hint SDL_image
    // tries its TGA decoder alone.
    const char* dot = std::strrchr(filename, '.');
    const char* hint = dot ? dot + 1 : nullptr;
    const bool tga = hint && SDL_strcasecmp(hint, "tga") == 0;
    if (!IMG_isXPM(src)) {
        if (!tga && IMG_isGIF(src)) {
            tail.pad = GIFPAD;
            image = IMG_LoadGIF_RW(src);
            if (image && tail.pastend) {
                SDL_FreeSurface(image);
                image = nullptr;
            }
        } else {
            image = IMG_LoadTyped_RW(src, 0, const_cast<char*>(hint));
        }
    }
    SDL_RWclose(src);
    return image;
}
