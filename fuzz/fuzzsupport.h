#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

// Opens an OpenGL window, then makes a fresh folder holding the game's data
// the working directory, once per fuzzing run.
void fuzzsetup();

// Writes one file of the working directory.
void fuzzwrite(const std::string& name, const uint8_t* data, size_t size);

#endif
