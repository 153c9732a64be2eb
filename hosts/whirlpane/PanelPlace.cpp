/*
 * Claims the lowest byte of the store's folder that no other open panel has locked, and keeps it
 * through fd_ until the destructor closes that descriptor.
 */
#include "PanelPlace.h"

#include "StoreLock.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

struct flock PlaceByte(short type, int place)
{
    // The zeroing matters: open file description locks require l_pid to be 0.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = place;
    lock.l_len = 1;
    return lock;
}

} // namespace

PanelPlace::~PanelPlace()
{
    if (fd_ >= 0)
        close(fd_);
}

int PanelPlace::Take(const std::string& storePath)
{
    // The store's lock keeps two panels that open at the same moment from taking one place.
    StoreLock lock(storePath);
    std::string ignored;
    if (fd_ >= 0 || !lock.LockForWriting(&ignored))
        return 0;
    fd_ = open(lock.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return 0;
    for (int place = 0; place < kPlaces; place++) {
        // Asked as a writer, because a read lock would not conflict with another panel's read
        // lock. With bytes 0 and 1 held, the loop returns 2.
        struct flock probe = PlaceByte(F_WRLCK, place);
        if (fcntl(fd_, F_OFD_GETLK, &probe) != 0)
            break;
        // A read lock, since a folder cannot be opened for writing and a write lock needs that.
        struct flock mine = PlaceByte(F_RDLCK, place);
        if (probe.l_type == F_UNLCK && fcntl(fd_, F_OFD_SETLK, &mine) == 0)
            return place;
    }
    return 0;
}
