/*
 * Gives tests a throwaway working directory: each workdir makes a fresh /tmp folder and switches
 * into it, then on destruction switches back and deletes it, while a global set of live folders
 * lets an exit mid-test still remove them. Alongside are writers of small TGA and PNG images, a
 * standard output capturer that points descriptor 1 at a temporary file, and a peak-memory reader.
 */
#include "workdir.h"

#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders still in use; a program that ends inside a test (a death test's
// child calls exit) removes them at exit.
std::set<std::string>& livefolders() {
    // Kept on the heap and never deleted, so the exit handler registered here can still read the
    // set however static objects are destroyed.
    static std::set<std::string>* folders = [] {
        std::atexit([] {
            std::error_code ec;
            for (const std::string& f : livefolders()) fs::remove_all(f, ec);
        });
        return new std::set<std::string>;
    }();
    return *folders;
}

}  // namespace

workdir::workdir() {
    char tmpl[] = "/tmp/zorvane-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
    livefolders().insert(path);
    previous = fs::current_path().string();
    // Relative names used by loaders and by write now resolve inside the new folder.
    fs::current_path(path);
}

workdir::~workdir() {
    // Leaves the folder before removing it; the error_code form keeps a failed removal from
    // throwing out of the destructor.
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(path, ec);
    livefolders().erase(path);
}

void workdir::write(const std::string& name, const std::string& text) const {
    fs::path p = fs::path(path) / name;
    // Makes the folders a name such as img/xpm.png needs.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

void workdir::copydata(const std::string& name) const {
    fs::path from = fs::path(ZORVANE_DATA_DIR) / name;
    fs::path to = fs::path(path) / name;
    if (to.has_parent_path()) fs::create_directories(to.parent_path());
    // recursive copies a folder like img whole; overwrite_existing lets a name already present be
    // copied over.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void workdir::remove(const std::string& name) const {
    fs::remove_all(fs::path(path) / name);
}

void writetga(const std::string& name, int width, int height, bool alpha,
              const std::function<rgba(int x, int y)>& pixel) {
    std::ofstream out(name, std::ios::binary);
    unsigned char header[18] = {};
    header[2] = 2;  // uncompressed true colour
    // Width and height are little-endian 16-bit: 300 is written as 44 then 1.
    header[12] = static_cast<unsigned char>(width & 0xff);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xff);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = alpha ? 32 : 24;
    // The low bits give the alpha depth, 8 or 0, and bit 0x20 puts the origin top-left to match
    // the rows written top first.
    header[17] = static_cast<unsigned char>((alpha ? 8 : 0) | 0x20);  // top-left origin
    out.write(reinterpret_cast<char*>(header), sizeof header);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgba p = pixel(x, y);
            // TGA keeps each pixel as blue, green, red.
            out.put(static_cast<char>(p.b)).put(static_cast<char>(p.g)).put(static_cast<char>(p.r));
            if (alpha) out.put(static_cast<char>(p.a));
        }
}

void writepng(const std::string& name, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Every byte is 0x80; a row stride of 0 tells libpng the rows are packed, width × 3 bytes
    // each.
    const std::vector<png_byte> pixels(static_cast<size_t>(width) * 3 * height, 0x80);
    if (!png_image_write_to_file(&image, name.c_str(), 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + name + ": " + image.message);
}

std::string capturestdout(const std::function<void()>& fn) {
    // Flushing before and after the redirection keeps earlier output out of the capture and fn's
    // output in it.
    std::fflush(stdout);
    char tmpl[] = "/tmp/zorvane-out-XXXXXX";
    int fd = mkstemp(tmpl);
    int saved = dup(1);
    dup2(fd, 1);
    fn();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    std::ifstream in(tmpl, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    close(fd);
    unlink(tmpl);
    return text;
}

long peakkib() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    // On Linux ru_maxrss is in kilobytes.
    return use.ru_maxrss;
}
