// Decodes image files as the texture loader does, without OpenGL, so that a
// memory checker can watch the decoders, which no sanitizer build reaches:
// readimages FILE... prints each name before it is decoded, then its surface.
#include <cstdio>

#include "imageread.h"

int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k) {
        std::printf("%s: ", argv[k]);
        std::fflush(stdout);
        SDL_Surface* image = readimage(argv[k]);
        if (image) {
            std::printf("%dx%d, %d bits a pixel, rows of %d bytes\n", image->w, image->h,
                        image->format->BitsPerPixel, image->pitch);
            SDL_FreeSurface(image);
        } else {
            std::printf("unreadable\n");
        }
    }
    return 0;
}
