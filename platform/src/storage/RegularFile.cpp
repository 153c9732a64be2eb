/*
 * Opens files without getting stuck on a FIFO or device, and explains failures in words.
 * OpenRegularFile builds on OpenWithoutBlocking and also turns away whatever is not a regular
 * file. Both return -1 with errno and the reason set, or a descriptor that the caller must close.
 */
#include <platform/RegularFile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

const char* FileKind(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return "a regular file";
    case S_IFDIR:
        return "a directory";
    case S_IFIFO:
        return "a FIFO";
    case S_IFSOCK:
        return "a socket";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFLNK:
        return "a symbolic link";
    default:
        return "not a file";
    }
}

int OpenWithoutBlocking(const std::string& path, int flags, mode_t mode, struct stat* info,
    std::string* reason)
{
    // Without O_NONBLOCK, opening a FIFO for reading would wait until a writer appears.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // errno is saved because the stat and string work below may change it, and it is put back
        // before returning.
        int failure = errno;
        // A socket cannot be opened at all (ENXIO), and neither can a FIFO for writing while
        // no one reads it: name what the path is rather than "No such device or address".
        struct stat found;
        if (failure == ENXIO && stat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode))
            *reason = std::string("it is ") + FileKind(found.st_mode) + ", not a regular file";
        else
            *reason = std::strerror(failure);
        errno = failure;
        return -1;
    }
    int status = fcntl(fd, F_GETFL);
    // The flag was needed for the open alone; clearing it gives the caller ordinary blocking reads
    // and writes.
    if (fstat(fd, info) != 0 || status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        int failure = errno;
        ::close(fd);
        *reason = std::strerror(failure);
        errno = failure;
        return -1;
    }
    return fd;
}

int OpenRegularFile(const std::string& path, int flags, std::string* reason)
{
    struct stat info;
    int fd = OpenWithoutBlocking(path, flags, 0, &info, reason);
    // The check uses the open descriptor, so it describes the very file that was opened, even if
    // the path has since changed.
    if (fd >= 0 && !S_ISREG(info.st_mode)) {
        ::close(fd);
        *reason = std::string("it is ") + FileKind(info.st_mode) + ", not a regular file";
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace platform
