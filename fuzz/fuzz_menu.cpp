// Menu files: a failed load keeps nothing; a good one can be drawn and browsed.
#include "fuzzsupport.h"
#include "menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsetup();
    cachescope scope;
    fuzzwrite("menu.xml", data, size);
    menu mnu;
    if (mnu.tryinit().empty()) {
        mnu.nextmenuitem();
        mnu.prevmenuitem();
        mnu.prevmenuitem();
        (void)mnu.cstring();
        mnu.draw();
    }
    return 0;
}
