#ifndef IMAGEREAD_H
#define IMAGEREAD_H

#include <SDL.h>

// Decodes an image file with SDL_image, as IMG_Load would, or gives null for one
// that cannot be read. Regular files only: a pipe would block the decoder, and a
// folder or a device holds no image. XPM, GIF and XCF are refused: SDL_image's
// XPM decoder reads through a null pointer on one that ends after its last pixel
// row, and its GIF decoder on an image of no width, and reads on forever where a
// file ends within the data blocks of an extension or an image; its XCF decoder
// allocates gigabytes for seconds on end for a file that ends early. So are a
// WEBP whose VP8 chunk claims more bytes than the file holds, on which SDL_image
// takes as many, and an ILBM whose chunks before its pixels reach past the end,
// on which it can go round its chunks for ever, and a PCX whose lines hold
// fewer bytes than its width needs, on which it reads past them. Past the file's end
// a decoder reads zero bytes, not what its buffer held: the PNG reader ignores
// short reads, and libpng can parse one stale chunk forever.
SDL_Surface* readimage(const char* filename);

#endif
