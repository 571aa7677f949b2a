/*
 * Opens the name with a raw descriptor, uses fstat on that same descriptor to confirm a regular
 * file, then wraps it in a stdio stream, so the file checked is the file read.
 */
#include "regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* openregular(const char* filename, long long* size) {
    if (!filename) return nullptr;
    const int fd = open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* fp = fdopen(fd, "rb");
    if (!fp) {
        close(fd);
        return nullptr;
    }
    if (size) *size = static_cast<long long>(st.st_size);
    return fp;
}
