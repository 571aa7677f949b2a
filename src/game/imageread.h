#ifndef IMAGEREAD_H
#define IMAGEREAD_H

#include <SDL.h>

// Decodes an image file with SDL_image, as IMG_Load would, or gives null for one
// that cannot be read. Regular files only: a pipe would block the decoder, and a
// folder or a device holds no image. XPM is refused: SDL_image's decoder reads
// through a null pointer on one that ends after its last pixel row.
// Past the file's end a decoder reads zero bytes, not what its buffer held: the
// PNG reader ignores short reads, and libpng can parse one stale chunk forever.
// The GIF decoder reads on forever at the end of a file within the data blocks
// of an extension or an image, so it is given the zero bytes as read, where a
// block of no bytes ends them; a GIF it reads past the end of is unreadable.
SDL_Surface* readimage(const char* filename);

#endif
