/*
 * Opens regular files read-only and reads them through plain descriptors.
 */
#include "pc/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ravelbox {

int open_file(const char* name) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
    // refuse it.
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long read_file(int handle, void* buf, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(handle, buf, size);
        if (n >= 0) return static_cast<long>(n);
        // A signal that arrived before any data is no error: read again.
        if (errno != EINTR) return -1;
    }
}

void close_file(int handle) {
    if (handle >= 0) ::close(handle);
}

}  // namespace ravelbox
