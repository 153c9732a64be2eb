#include "StagedFile.h"

#include <platform/FollowLinks.h>
#include <platform/Leftovers.h>
#include <platform/RegularFile.h>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Six letters or digits. The name is taken with O_EXCL, so they need only make a clash
// unlikely; without getrandom the clock and a counter do.
std::string RandomSuffix()
{
    static const char kCharacters[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter { 0 };
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        unsigned long long mix = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        mix ^= (static_cast<unsigned long long>(getpid()) << 32) + counter++ * 0x9e3779b97f4a7c15ULL;
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
            mix ^= mix >> 29;
        }
    }
    std::string suffix;
    for (unsigned char byte : bytes)
        suffix += kCharacters[byte % (sizeof kCharacters - 1)];
    return suffix;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why the rename at the end could never put a new file in place of `destination` (whose
// stat is `target`), or empty when nothing stands in its way that can be seen now: found
// out only then, every frame would be lost.
std::string WhyNotReplaceable(const std::string& destination, const struct stat& target)
{
    std::string folder = FolderOf(destination);
    struct statx folderInfo;
    if (statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &folderInfo) != 0)
        return "";
    const uid_t user = geteuid();
    // Only root passes over a sticky folder's rule (CAP_FOWNER, with a root's uid here).
    if ((folderInfo.stx_mode & S_ISVTX) && target.st_uid != user && folderInfo.stx_uid != user
        && user != 0)
        return "it belongs to user id " + std::to_string(target.st_uid) + ", and in " + folder
            + ", a sticky folder, only its owner can replace it";
    if ((folderInfo.stx_attributes_mask & STATX_ATTR_APPEND)
        && (folderInfo.stx_attributes & STATX_ATTR_APPEND))
        return "its folder " + folder + " is append-only: nothing in it can be replaced";
    struct statx targetInfo;
    if (statx(AT_FDCWD, destination.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS,
            &targetInfo) == 0) {
        // A bind mount of the same file system keeps its device.
        bool mounted = (targetInfo.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
            ? (targetInfo.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0
            : makedev(folderInfo.stx_dev_major, folderInfo.stx_dev_minor) != target.st_dev;
        if (mounted)
            return "something is mounted on it, and a mount point cannot be replaced";
        const uint64_t fixed = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
        if (targetInfo.stx_attributes_mask & targetInfo.stx_attributes & fixed)
            return std::string("it is ")
                + (targetInfo.stx_attributes & STATX_ATTR_IMMUTABLE ? "immutable" : "append-only")
                + " (chattr): it cannot be replaced";
    }
    return "";
}

} // namespace

StagedFile::~StagedFile()
{
    Discard();
}

bool StagedFile::Create(const std::string& path, std::string* error)
{
    Discard();
    path_ = path;
    auto fail = [&](int failure) {
        *error = "cannot create " + path + ": " + std::strerror(failure);
        return false;
    };

    // The file replaced is the one the links lead to, if they may be followed.
    FollowedPath followed;
    if (!FollowLinks(path, &followed)) {
        if (followed.strangersLink.empty())
            return fail(followed.error);
        *error = "cannot create " + path + ": " + followed.strangersLink
            + " is a symbolic link of user id " + std::to_string(followed.stranger)
            + "'s, neither yours nor root's, and is not written through";
        return false;
    }
    destination_ = followed.path;

    struct stat target;
    bool exists = stat(destination_.c_str(), &target) == 0;
    // Opened without waiting, and kept only if it is a file or a character device (/dev/null,
    // a full disk's /dev/full): a FIFO would hold the recording until someone read it, and a
    // socket, a folder or a disk is no place for a picture. O_NOFOLLOW: a link put there
    // since the links were followed is not.
    auto writeInPlace = [&] {
        std::string reason;
        struct stat opened;
        fd_ = OpenWithoutBlocking(destination_, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666,
            &opened, &reason);
        if (fd_ >= 0 && !S_ISREG(opened.st_mode) && !S_ISCHR(opened.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            reason = std::string("it is ") + FileKind(opened.st_mode) + ", not a regular file";
        }
        if (fd_ < 0)
            *error = "cannot create " + path + ": " + reason;
        return fd_ >= 0;
    };
    if (exists && !S_ISREG(target.st_mode))
        return writeInPlace();
    if (exists) {
        std::string why = WhyNotReplaceable(destination_, target);
        if (!why.empty()) {
            *error = "cannot create " + path + ": " + why;
            return false;
        }
    }

    // What an earlier write that was killed halfway left beside the file goes first.
    RemoveLeftovers(destination_);
    int failure = EEXIST;
    for (int attempt = 0; attempt < 100 && failure == EEXIST; attempt++) {
        std::string name = TemporaryName(destination_, RandomSuffix());
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = name;
            HoldTemporary(fd_);
            break;
        }
        failure = errno;
    }
    if (fd_ < 0) {
        // A file of the user's in a folder that takes no new files can still be written, as
        // it always could; only there is a half-written file ever seen under its name.
        if (exists && (failure == EACCES || failure == EPERM)
            && access(destination_.c_str(), W_OK) == 0)
            return writeInPlace();
        return fail(failure);
    }
    if (exists)
        fchmod(fd_, target.st_mode & 07777);
    return true;
}

bool StagedFile::Commit(std::string* error)
{
    if (fd_ < 0) {
        *error = "cannot write " + path_ + ": the file is not open";
        return false;
    }
    int failure = 0;
    if (!temporary_.empty() && fsync(fd_) != 0)
        failure = errno;
    if (::close(fd_) != 0 && failure == 0)
        failure = errno;
    fd_ = -1;
    if (failure == 0 && !temporary_.empty()
        && std::rename(temporary_.c_str(), destination_.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        Discard();
        *error = "cannot write " + path_ + ": " + std::strerror(failure);
        return false;
    }
    temporary_.clear();
    return true;
}

void StagedFile::Discard()
{
    int savedErrno = errno;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    errno = savedErrno;
}

} // namespace platform
