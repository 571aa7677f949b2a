/*
 * Sets up the process shared by the fuzz targets. The first call to fuzzsetup opens a 64 by 64
 * OpenGL window and copies the game's data into a new temporary folder, which becomes the working
 * directory. Later calls return at once. fuzzwrite replaces one file of that folder with each
 * input, truncating whatever was there.
 */
#include "fuzzsupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL.h>

#include "glex.h"
#include "mainmod.h"

namespace fs = std::filesystem;

namespace {

std::string workfolder;

void removework() {
    std::error_code ec;
    fs::remove_all(workfolder, ec);
}

}  // namespace

void fuzzsetup() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || !SDL_SetVideoMode(64, 64, 32, SDL_OPENGL)) {
        std::fprintf(stderr, "fuzz: no OpenGL window: %s\n", SDL_GetError());
        std::exit(1);
    }
    glready = true;
    std::string tmpl = (fs::temp_directory_path() / "zorvane-fuzz-XXXXXX").string();
    if (!mkdtemp(&tmpl[0])) std::exit(1);
    workfolder = tmpl;
    std::atexit(removework);
    fs::copy(ZORVANE_DATA_DIR, workfolder, fs::copy_options::recursive);
    fs::current_path(workfolder);
    // Every file but the XML ones is loaded as a texture, under its path relative to the folder
    // with forward slashes.
    for (const auto& file : fs::recursive_directory_iterator(".")) {
        if (file.is_regular_file() && file.path().extension() != ".xml")
            LoadGLTexture(file.path().lexically_relative(".").generic_string().c_str());
    }
}

void fuzzwrite(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
