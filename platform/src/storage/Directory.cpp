/*
 * Checks and creates folders given by BeOS paths: each path goes through ToNativePath first, and
 * the outcome is told as a status_t.
 */
#include <Directory.h>

#include "StorageStatus.h"

#include <platform/BootVolume.h>

#include <sys/stat.h>

namespace {

bool IsDirectory(const std::string& path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a folder counts as one.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

BDirectory::BDirectory(const char* path)
    : nativePath_(path != nullptr ? platform::ToNativePath(path) : "")
    , valid_(path != nullptr && path[0] != '\0')
{
}

status_t BDirectory::InitCheck() const
{
    if (!valid_)
        return B_BAD_VALUE;
    // Looked up anew at each call, so the answer follows changes on disk.
    return IsDirectory(nativePath_) ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t create_directory(const char* path, mode_t mode)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    std::string native = platform::ToNativePath(path);

    // Each folder from the top down; one that exists already is passed by.
    for (size_t end = native.find('/', 1);; end = native.find('/', end + 1)) {
        // "/a/b" gives "/a", then the whole path once no slash is left. A piece ending in a slash,
        // from a doubled or trailing one, is skipped.
        std::string folder = native.substr(0, end);
        if (!folder.empty() && folder.back() != '/' && mkdir(folder.c_str(), mode) != 0
            && errno != EEXIST)
            return platform::StatusFromErrno(errno);
        if (end == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir gives for a plain file, so the end result is checked.
    return IsDirectory(native) ? B_OK : B_FILE_EXISTS;
}
