/*
 * Turns a store path into its folder and holds an exclusive flock() on that folder for as long as
 * the object lives. The lock is polled for, so that the wait can be given a limit.
 */
#include "StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Long enough for any write of a few bytes; short enough that a stuck writer is reported
// instead of hanging the panel.
const auto kWriteWait = std::chrono::seconds(5);

} // namespace

StoreLock::StoreLock(const std::string& storePath)
{
    // "/a/settings" gives "/a", "/settings" gives "/", and a bare "settings" gives ".".
    size_t slash = storePath.rfind('/');
    folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : storePath.substr(0, slash));
}

StoreLock::~StoreLock()
{
    // Closing the descriptor is what releases the lock.
    if (fd_ >= 0)
        close(fd_);
}

bool StoreLock::LockForWriting(std::string* error)
{
    // A call after a failed attempt reuses the folder descriptor that is already open.
    if (fd_ < 0) {
        fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            *error = "cannot open the folder " + folder_ + " to lock it: " + std::strerror(errno);
            return false;
        }
    }
    auto end = std::chrono::steady_clock::now() + kWriteWait;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            *error = "cannot lock the folder " + folder_ + ": " + std::strerror(errno);
            return false;
        }
        // Checked only after a refused attempt, so the lock is tried at least once.
        if (std::chrono::steady_clock::now() >= end) {
            *error = "another process has kept the folder " + folder_ + " locked for too long";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
