#include <platform/Leftovers.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform {

namespace {

const char kMark[] = ".whirlpane-";
const size_t kSuffixLength = 6;
// A writer takes its lock right after creating the file: a file younger than this may be
// one whose writer has not got there yet.
const time_t kUnchangedFor = 2;

bool IsSuffix(const std::string& text)
{
    if (text.size() != kSuffixLength)
        return false;
    for (char c : text) {
        bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            return false;
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the entry `name` of the folder open at `folder` is a leftover, and if so removes it.
void RemoveIfLeftover(int folder, const char* name)
{
    struct stat entry;
    if (fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode)
        || entry.st_uid != geteuid() || entry.st_mtime > time(nullptr) - kUnchangedFor)
        return;
    int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    // Locked: its writer is still at work. Held from here on, so that it stays ours to remove.
    if (fstat(fd, &opened) == 0 && SameFile(opened, entry) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat again;
        if (fstatat(folder, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(again, entry))
            unlinkat(folder, name, 0);
    }
    close(fd);
}

} // namespace

std::string TemporaryPattern(const std::string& path)
{
    return TemporaryName(path, std::string(kSuffixLength, 'X'));
}

std::string TemporaryName(const std::string& path, const std::string& suffix)
{
    return path + kMark + suffix;
}

bool HoldTemporary(int fd)
{
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void RemoveLeftovers(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kMark;

    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* entries = fdopendir(fd);
    if (entries == nullptr) {
        close(fd);
        return;
    }
    int savedErrno = errno;
    while (const struct dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0 && IsSuffix(name.substr(prefix.size())))
            RemoveIfLeftover(fd, entry->d_name);
    }
    closedir(entries);
    errno = savedErrno;
}

} // namespace platform
