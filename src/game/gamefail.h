#ifndef GAMEFAIL_H
#define GAMEFAIL_H

#include <functional>
#include <string>

// Exit status of a run that had to stop on a file or video failure.
const int FAILSTATUS = 2;

// Flushes standard output, prints "error: <what>" on standard error, shuts SDL
// down and ends the program.
[[noreturn]] void gamefail(const std::string& what);

// Runs a load that gives back its failure line (empty when it loaded) and ends
// the program with that line, or with one naming file when memory runs out.
void loadorfail(const char* file, const std::function<std::string()>& load);

// What is wrong with an XML file that could not be loaded: that there is no such
// file in the working directory, where the game reads its files, naming it; the
// fault that kept it from TinyXML; or else otherwise.
std::string unreadable(const char* file, const std::string& otherwise);

#endif
