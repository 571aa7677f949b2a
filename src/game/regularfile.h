#ifndef REGULARFILE_H
#define REGULARFILE_H

#include <cstdio>

// Opens a regular file for reading in binary mode, or gives null. The name is
// opened without blocking, so a named pipe never waits for a writer; a pipe,
// a folder or a device is refused. Where size is given, it gets the file's
// size in bytes.
std::FILE* openregular(const char* filename, long long* size = nullptr);

#endif
