// Settings files: the window settings and the craft's handling values.
#include "fuzzsupport.h"
#include "mainmod.h"
#include "player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsetup();
    cachescope scope;
    fuzzwrite("settings.xml", data, size);
    readgraphics();
    player craft;
    if (craft.tryinit(1, 2, 3).empty()) {
        static Uint8 keystate[SDLK_LAST];
        keystate[SDLK_UP] = 1;
        craft.onground = true;
        craft.dophys(2);
        craft.applyforces(keystate, 2);
    }
    return 0;
}
