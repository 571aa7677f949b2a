#ifndef CACHESCOPE_H
#define CACHESCOPE_H

#include <cstddef>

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
