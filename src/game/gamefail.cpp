#include "gamefail.h"

#include <cstdio>
#include <cstdlib>

#include <SDL.h>

#include "glex.h"

void gamefail(const std::string& what) {
    std::fprintf(stderr, "error: %s\n", what.c_str());
    std::fflush(stdout);
    glready = false;
    SDL_Quit();
    std::exit(FAILSTATUS);
}
