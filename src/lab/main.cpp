#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lab/lab.h"

int main(int argc, char** argv) {
    int status = ravelbox::lab::run_lab(argc, argv);
    // What went through stdio (--help, --version) is only known to have
    // arrived once flushed: a full disk or a closed descriptor is an error.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "ravelbox-lab: can't write standard output: %s\n",
                     std::strerror(errno != 0 ? errno : EIO));
        if (status == 0) status = 1;
    }
    return status;
}
