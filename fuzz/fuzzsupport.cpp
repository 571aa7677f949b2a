#include "fuzzsupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL.h>

#include "glex.h"

namespace fs = std::filesystem;

void fuzzsetup() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !SDL_SetVideoMode(64, 64, 32, SDL_OPENGL)) {
        std::fprintf(stderr, "fuzz: no OpenGL window: %s\n", SDL_GetError());
        std::exit(1);
    }
    glready = true;
    char tmpl[] = "/tmp/zorvane-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::exit(1);
    fs::copy(ZORVANE_DATA_DIR, tmpl, fs::copy_options::recursive);
    fs::current_path(tmpl);
}

void fuzzwrite(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
