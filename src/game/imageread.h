#ifndef IMAGEREAD_H
#define IMAGEREAD_H

#include <SDL.h>

// Decodes an image file with SDL_image, as IMG_Load would, or gives null for one
// that cannot be read. Regular files only: a pipe would block the decoder, and a
// folder or a device holds no image. Refused before decoding, for what SDL_image's
// decoders do with them:
// - XPM: read through a null pointer on one that ends after its last pixel row;
// - GIF: read through a null pointer on an image of no width, and read on for
//   ever where a file ends within the data blocks of an extension or an image;
// - XCF: allocate gigabytes for seconds on end for a file that ends early;
// - a WEBP whose VP8 chunk claims more bytes than the file holds: take as many;
// - an ILBM whose chunks before its pixels reach past the file's end: can go
//   round its chunks for ever;
// - an ILBM of 24 planes with a colour map, not HAM: write the colours to the
//   palette its surface lacks, through a null pointer;
// - a PCX of no width or height, or whose lines hold fewer bytes than its width
//   needs: allocate a negative size, or read past the lines;
// - a PNG with a chunk up to the end of its image data that runs past the file's
//   end: read and check up to 2 GB of zeros, for most of a minute, then fail.
// The file is read whole, once, and both the checks and the decoder read that
// copy, so a file rewritten meanwhile cannot slip past the checks; one of 2 GiB
// or more is unreadable, as SDL's offsets are ints. Past the copy's end a decoder
// reads zero bytes, not what its buffer held: the PNG reader ignores short
// reads, and libpng can parse one stale chunk forever.
SDL_Surface* readimage(const char* filename);

#endif
