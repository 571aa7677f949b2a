// Level files: every load either fails with its line and leaves nothing allocated,
// or gives a level that can be updated, drawn and closed.
#include <SDL.h>

#include "fuzzsupport.h"
#include "level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsetup();
    cachescope scope;
    fuzzwrite("skivolvl.xml", data, size);
    static Uint8 keys[SDLK_LAST];
    level lvl;
    if (lvl.tryinit(keys).empty()) {
        keys[SDLK_RSHIFT] = 1;
        lvl.update(0, 0);
        lvl.draw();
        lvl.close();
    }
    return 0;
}
