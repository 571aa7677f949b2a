#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "cachescope.h"

// Opens an OpenGL window, then makes a fresh folder holding the game's data
// the working directory, once per fuzzing run; the folder goes at exit. The
// data's images are cached under the names the data files give them.
void fuzzsetup();

// Writes one file of the working directory.
void fuzzwrite(const std::string& name, const uint8_t* data, size_t size);

#endif
