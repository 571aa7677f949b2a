#include "fuzzsupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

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
    for (const auto& file : fs::recursive_directory_iterator(".")) {
        if (file.is_regular_file() && file.path().extension() != ".xml")
            LoadGLTexture(file.path().lexically_relative(".").generic_string().c_str());
    }
}

void fuzzwrite(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

cachescope::cachescope() : size(texlist.size()), lastid(newid) {}

cachescope::~cachescope() {
    std::vector<GLuint> added;
    while (texlist.size() > size) {
        added.push_back(static_cast<GLuint>(texlist.front().id));
        texindex.erase(texlist.front().texname);
        texlist.pop_front();
    }
    std::sort(added.begin(), added.end());
    added.erase(std::unique(added.begin(), added.end()), added.end());
    for (GLuint id : added) {
        const bool held = std::any_of(texlist.begin(), texlist.end(),
                                      [&](const texidS& e) { return static_cast<GLuint>(e.id) == id; });
        if (id != 0 && !held) glDeleteTextures(1, &id);
    }
    // Failures give the newest texture name: let the next input see the same one.
    newid = lastid;
}
