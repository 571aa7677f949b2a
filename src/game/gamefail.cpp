/*
 * Turns load failures into one error line on standard error and an exit with FAILSTATUS.
 * loadorfail runs a loader and turns running out of memory into a line naming the file. It hands
 * any non-empty line to gamefail. unreadable picks the reason an XML file would not load.
 */
#include "gamefail.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

#include "mainmod.h"
#include "xmldepth.h"

void gamefail(const std::string& what) {
    // Console lines written before the error stay above it on a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", what.c_str());
    endsdl();
    std::exit(FAILSTATUS);
}

void loadorfail(const char* file, const std::function<std::string()>& load) {
    std::string err;
    try {
        err = load();
    } catch (const std::bad_alloc&) {
        err = std::string(file) + ": there is not enough memory to load it";
    }
    if (!err.empty()) gamefail(err);
}

std::string unreadable(const char* file, const std::string& otherwise) {
    struct stat st;
    // lstat does not follow links, so a dangling link is not reported as missing and goes on to
    // the XML checks.
    if (lstat(file, &st) != 0 && errno == ENOENT) {
        std::error_code ec;
        // When the working directory cannot be found, "." names it in the message instead.
        std::filesystem::path here = std::filesystem::current_path(ec);
        return "there is no such file in " + (ec ? std::string(".") : here.string()) +
               ", the working directory, where the game reads its files";
    }
    const xmlcheck c = checkxml(file);
    switch (c.fault) {
    case XMLTOOLARGE:
        return "it is " + std::to_string(c.size) + " bytes, more than the " + std::to_string(MAXXMLBYTES) +
               " an XML file may be";
    case XMLNULBYTE:
        return "it holds a NUL byte, which XML does not allow";
    case XMLPASTEND:
        return "it ends within a UTF-8 character";
    case XMLTOODEEP:
        return "its elements nest more than " + std::to_string(MAXXMLDEPTH) + " deep";
    case XMLCROWDED:
        return "an element has more than " + std::to_string(MAXXMLATTRIBUTES) + " attributes";
    default:
        return otherwise;
    }
}
