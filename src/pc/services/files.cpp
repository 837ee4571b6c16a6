#include "pc/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/cp437.h"

namespace ravelbox {

int open_file(const char* name) {
    // The name was typed on the PC, in code page 437; the host spells it as
    // the terminal showed it.
    const std::string path = cp437_to_utf8(name);
    // Looked at before it is opened, so that nothing but a regular file ever
    // is: opening a FIFO would let a writer waiting on it go on into a broken
    // pipe, and a device's driver would see an open and a close.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return -1;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    // And again on what was opened: the name may have been pointed elsewhere
    // in between.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long read_file(int handle, void* buf, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(handle, buf, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) return -1;
    }
}

void close_file(int handle) {
    if (handle >= 0) ::close(handle);
}

}  // namespace ravelbox
