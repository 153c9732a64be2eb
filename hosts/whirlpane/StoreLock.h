// The locks on the settings store's folder: one held by whoever reads, changes and writes
// back the store, so that no two writers lose each other's values; and one for each settings
// panel open at the same time, so that a panel knows how many are open before it. Both are
// taken on the folder itself, so that no file of its own lies beside the store: the first is
// a flock(), the second a read lock on one byte of the folder per panel (an open file
// description lock). A process that is killed lets go of both with its files.
#pragma once

#include <string>

class StoreLock {
public:
    // The folder of the store at `storePath`; nothing is opened yet.
    explicit StoreLock(const std::string& storePath);
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    // Lets go of every lock taken through this object.
    ~StoreLock();

    // Takes the store's write lock, waiting a few seconds at most for another writer. The
    // folder must exist. False with the reason.
    bool LockForWriting(std::string* error);

    // Takes the first free of kPanelPlaces places and returns its number, held until this
    // object goes; 0 also when all are taken or the folder cannot be locked.
    int TakePanelPlace();

    static const int kPanelPlaces = 16;

private:
    bool Open(std::string* error);

    std::string folder_;
    int fd_ = -1;
};
