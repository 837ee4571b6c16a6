// DOS file services. A file that can be opened is a regular file that open(2)
// takes read-only without blocking; directories, FIFOs, devices and sockets
// cannot be opened, and are never opened to find that out, so nothing hangs,
// nothing reads forever and nobody on the other side sees an open. The name is a
// path, never handed to a shell.
#pragma once

#include <cstddef>

namespace ravelbox {

// A handle, or -1.
int open_file(const char* name);
// Bytes read (0 at the end), or -1 on an error.
long read_file(int handle, void* buf, std::size_t size);
void close_file(int handle);

}  // namespace ravelbox
