// A directory of the file system, named by its path in the BeOS namespace (see Entry.h).
#pragma once

#include <SupportDefs.h>

#include <sys/types.h>

#include <string>

class BDirectory {
public:
    explicit BDirectory(const char* path);

    // B_OK when the path names a directory; B_BAD_VALUE for a missing or empty path, else
    // B_ENTRY_NOT_FOUND.
    status_t InitCheck() const;

    const std::string& NativePath() const { return nativePath_; }

private:
    std::string nativePath_;
    bool valid_;
};

// Creates the directory `path` and whatever folders above it are missing, with the
// permission bits `mode` (less the process's umask). B_OK when the directory exists
// afterwards.
status_t create_directory(const char* path, mode_t mode);
