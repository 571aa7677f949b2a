#ifndef WORKDIR_H
#define WORKDIR_H

#include <functional>
#include <string>

#include "glwindow.h"

// A fresh temporary folder made the working directory for a test's lifetime.
class workdir {
public:
    workdir();
    ~workdir();
    workdir(const workdir&) = delete;
    workdir& operator=(const workdir&) = delete;

    std::string path;

    void write(const std::string& name, const std::string& text) const;
    // Copies a file or folder from the game's data folder, keeping its name.
    void copydata(const std::string& name) const;
    void remove(const std::string& name) const;

private:
    std::string previous;
};

// Writes an uncompressed TGA of 24 or 32 bits per pixel, top row first.
void writetga(const std::string& name, int width, int height, bool alpha,
              const std::function<rgba(int x, int y)>& pixel);

// Writes a grey 24-bit PNG.
void writepng(const std::string& name, int width, int height);

// The most memory this process has held, in KiB.
long peakkib();

// The text a callable writes to standard output.
std::string capturestdout(const std::function<void()>& fn);

#endif
