// Opening the files the program reads and writes without ever waiting on one that is not a
// file: a FIFO would hold open() until someone opens its other end, and a device may hold it
// until its line comes up. Part of the platform's interface for hosts.
#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// What a path of this mode is, for messages: "a FIFO", "a socket", "a directory" ...
const char* FileKind(mode_t mode);

// Opens `path` with `flags` (and `mode` when it creates the file) without blocking, and
// leaves the descriptor blocking again for the reads and writes that follow. `info` receives
// what was opened. On failure returns -1 with the reason: the system's, or for a socket
// "it is a socket, not a regular file".
int OpenWithoutBlocking(const std::string& path, int flags, mode_t mode, struct stat* info,
    std::string* reason);

// As OpenWithoutBlocking, and refuses anything but a regular file: -1 with "it is a FIFO,
// not a regular file" (a directory, a device ... likewise).
int OpenRegularFile(const std::string& path, int flags, std::string* reason);

} // namespace platform
