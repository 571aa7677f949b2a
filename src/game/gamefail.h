#ifndef GAMEFAIL_H
#define GAMEFAIL_H

#include <string>

// Exit status of a run that had to stop on a file or video failure.
const int FAILSTATUS = 2;

// Prints "error: <what>" on standard error, shuts SDL down and ends the program.
[[noreturn]] void gamefail(const std::string& what);

#endif
