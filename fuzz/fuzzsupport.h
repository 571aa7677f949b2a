#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

// Opens an OpenGL window, then makes a fresh folder holding the game's data
// the working directory, once per fuzzing run; the folder goes at exit. The
// data's images are cached under the names the data files give them.
void fuzzsetup();

// Writes one file of the working directory.
void fuzzwrite(const std::string& name, const uint8_t* data, size_t size);

// Keeps the texture cache as it was when this was made: at its end the entries
// added since go, with the textures no older entry holds, so that the cache does
// not grow from one input to the next.
class cachescope {
public:
    cachescope();
    ~cachescope();
    cachescope(const cachescope&) = delete;
    cachescope& operator=(const cachescope&) = delete;

private:
    size_t size;
    unsigned int lastid;
};

#endif
