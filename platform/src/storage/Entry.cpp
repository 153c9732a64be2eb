#include <Directory.h>
#include <Entry.h>

#include "StorageStatus.h"

#include <platform/BootVolume.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

std::string LeafOf(const std::string& path)
{
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return "";
    size_t start = path.find_last_of('/', end);
    return path.substr(start == std::string::npos ? 0 : start + 1,
        start == std::string::npos ? end + 1 : end - start);
}

// The folder that holds the entry `path` names: "." for a bare name.
std::string FolderOf(const std::string& path)
{
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return "/";
    size_t slash = path.find_last_of('/', end);
    if (slash == std::string::npos)
        return ".";
    size_t folderEnd = path.find_last_not_of('/', slash);
    return folderEnd == std::string::npos ? "/" : path.substr(0, folderEnd + 1);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// rename(2), or without `clobber` one that fails where `to` exists. A file system that cannot
// refuse by itself gets a plain rename: the caller has looked for `to` just before.
int Rename(const std::string& from, const std::string& to, bool clobber)
{
    if (!clobber
        && renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!clobber && errno != EINVAL)
        return -1;
    return rename(from.c_str(), to.c_str());
}

// Puts the finished copy `temporary` in place as `target`: over an entry of that name when
// `clobber`, else only where there is none. The temporary name is gone either way.
status_t PlaceCopy(const std::string& temporary, const std::string& target, bool clobber)
{
    status_t status = Rename(temporary, target, clobber) == 0 ? B_OK
                                                             : platform::StatusFromErrno(errno);
    if (status != B_OK)
        unlink(temporary.c_str());
    return status;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies the regular file `source` (already looked at: `status`) to a new file next to
// `target`, with the same permission bits, and puts it in place.
status_t CopyFile(const std::string& source, const struct stat& status, const std::string& target,
    const std::string& folder, const std::string& leaf, bool clobber)
{
    int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return platform::StatusFromErrno(errno);
    struct stat opened;
    if (fstat(in, &opened) != 0 || !SameFile(opened, status)) {
        close(in);
        return B_ERROR;
    }

    std::string temporary = folder + "/." + leaf + ".XXXXXX";
    int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        int error = errno;
        close(in);
        return platform::StatusFromErrno(error);
    }

    bool copied = true;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            copied = false;
        if (got <= 0)
            break;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(got))) {
            copied = false;
            break;
        }
    }
    close(in);
    // Set-user and set-group bits belonged to the old owner; the copy belongs to us.
    copied = copied && fchmod(out, opened.st_mode & 01777) == 0 && fsync(out) == 0;
    copied = close(out) == 0 && copied;
    if (!copied) {
        unlink(temporary.c_str());
        return B_IO_ERROR;
    }
    return PlaceCopy(temporary, target, clobber);
}

// Makes a link like `source` next to `target`, pointing where it points, and puts it in place.
status_t CopyLink(const std::string& source, const struct stat& status, const std::string& target,
    const std::string& folder, const std::string& leaf, bool clobber)
{
    std::vector<char> contents(static_cast<size_t>(status.st_size) + 2);
    ssize_t length = readlink(source.c_str(), contents.data(), contents.size());
    if (length < 0)
        return platform::StatusFromErrno(errno);
    if (static_cast<size_t>(length) >= contents.size())
        return B_ERROR; // it changed under us
    std::string pointsTo(contents.data(), static_cast<size_t>(length));

    static std::atomic<unsigned> made { 0 };
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string temporary = folder + "/." + leaf + "." + std::to_string(getpid()) + "."
            + std::to_string(made++);
        if (symlink(pointsTo.c_str(), temporary.c_str()) == 0)
            return PlaceCopy(temporary, target, clobber);
        if (errno != EEXIST)
            return platform::StatusFromErrno(errno);
    }
    return B_FILE_EXISTS;
}

} // namespace

BEntry::BEntry(const char* path, bool traverse)
    : nativePath_(path != nullptr ? platform::ToNativePath(path) : "")
    , valid_(path != nullptr && path[0] != '\0')
{
    // A link that leads nowhere stays the link.
    if (valid_ && traverse) {
        if (char* resolved = realpath(nativePath_.c_str(), nullptr)) {
            nativePath_ = resolved;
            free(resolved);
        }
    }
}

status_t BEntry::InitCheck() const
{
    if (!valid_)
        return B_BAD_VALUE;
    struct stat status;
    return lstat(nativePath_.c_str(), &status) == 0 ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t BEntry::MoveTo(BDirectory* directory, const char* name, bool clobber)
{
    if (!valid_ || directory == nullptr || directory->InitCheck() != B_OK)
        return B_BAD_VALUE;
    std::string leaf = name != nullptr ? std::string(name) : LeafOf(nativePath_);
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos)
        return B_BAD_VALUE;
    const std::string& folder = directory->NativePath();
    std::string target = folder + "/" + leaf;

    struct stat source;
    if (lstat(nativePath_.c_str(), &source) != 0)
        return platform::StatusFromErrno(errno);
    struct stat existing;
    bool taken = lstat(target.c_str(), &existing) == 0;
    if (taken && SameFile(existing, source)) {
        struct stat from;
        struct stat into;
        if (LeafOf(nativePath_) == leaf && stat(FolderOf(nativePath_).c_str(), &from) == 0
            && stat(folder.c_str(), &into) == 0 && SameFile(from, into)) {
            // Already in its place.
            nativePath_ = target;
            return B_OK;
        }
        // Another name of the same file. rename would keep both names and succeed; the
        // target already is the file, so only the source's name has to go.
        if (!clobber)
            return B_FILE_EXISTS;
        if (unlink(nativePath_.c_str()) != 0)
            return platform::StatusFromErrno(errno);
        nativePath_ = target;
        return B_OK;
    }
    if (taken) {
        // Only a file or a link replaces, and only a file or a link is replaced: rename would
        // take an empty folder's place, or answer for a folder with errors that say nothing
        // of the name being taken.
        if (S_ISDIR(existing.st_mode) || S_ISDIR(source.st_mode) || !clobber)
            return B_FILE_EXISTS;
        // A link to the very file it would replace: the file is in its place already, and
        // replacing it would leave only a link to itself.
        struct stat leadsTo;
        if (S_ISLNK(source.st_mode) && stat(nativePath_.c_str(), &leadsTo) == 0
            && SameFile(leadsTo, existing))
            return B_OK;
    }

    int result = Rename(nativePath_, target, clobber);
    status_t status = result == 0 ? B_OK : platform::StatusFromErrno(errno);
    if (result != 0 && errno == EXDEV) {
        // Another volume: copy, then remove the original once the copy is in place.
        if (S_ISREG(source.st_mode))
            status = CopyFile(nativePath_, source, target, folder, leaf, clobber);
        else if (S_ISLNK(source.st_mode))
            status = CopyLink(nativePath_, source, target, folder, leaf, clobber);
        else
            status = B_NOT_ALLOWED;
        if (status == B_OK && unlink(nativePath_.c_str()) != 0)
            status = platform::StatusFromErrno(errno);
    }
    if (status == B_OK)
        nativePath_ = target;
    return status;
}
