#include "workdir.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Folders still in use; a program that ends inside a test (a death test's
// child calls exit) removes them at exit.
std::set<std::string>& livefolders() {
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
    fs::current_path(path);
}

workdir::~workdir() {
    fs::current_path(previous);
    std::error_code ec;
    fs::remove_all(path, ec);
    livefolders().erase(path);
}

void workdir::write(const std::string& name, const std::string& text) const {
    fs::path p = fs::path(path) / name;
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
}

void workdir::copydata(const std::string& name) const {
    fs::path from = fs::path(ZORVANE_DATA_DIR) / name;
    fs::path to = fs::path(path) / name;
    if (to.has_parent_path()) fs::create_directories(to.parent_path());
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
    header[12] = static_cast<unsigned char>(width & 0xff);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xff);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = alpha ? 32 : 24;
    header[17] = static_cast<unsigned char>((alpha ? 8 : 0) | 0x20);  // top-left origin
    out.write(reinterpret_cast<char*>(header), sizeof header);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgba p = pixel(x, y);
            out.put(static_cast<char>(p.b)).put(static_cast<char>(p.g)).put(static_cast<char>(p.r));
            if (alpha) out.put(static_cast<char>(p.a));
        }
}

void writepng(const std::string& name, int width, int height) {
    const std::string row = '\0' + std::string(static_cast<size_t>(width) * 3, '\x80');
    std::string raw;
    for (int y = 0; y < height; ++y) raw += row;
    uLongf packed = compressBound(raw.size());
    std::string idat(packed, '\0');
    if (compress(reinterpret_cast<Bytef*>(&idat[0]), &packed, reinterpret_cast<const Bytef*>(raw.data()),
                 raw.size()) != Z_OK)
        throw std::runtime_error("compress failed");
    idat.resize(packed);

    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    std::ofstream out(name, std::ios::binary);
    out << "\x89PNG\r\n\x1a\n";
    auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = type + data;
        out << be32(static_cast<uint32_t>(data.size())) << body
            << be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
    };
    chunk("IHDR", be32(static_cast<uint32_t>(width)) + be32(static_cast<uint32_t>(height)) +
                      std::string{8, 2, 0, 0, 0});
    chunk("IDAT", idat);
    chunk("IEND", "");
}

std::string capturestdout(const std::function<void()>& fn) {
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
