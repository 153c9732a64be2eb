// The lock held by whoever reads, changes and writes back the settings store, so that no
// two writers lose each other's values. It is a flock() on the store's folder itself, so
// that no extra file lies beside the store; a process that is killed lets go of it
// with its files.
#pragma once

#include <string>

class StoreLock {
public:
    // The folder of the store at `storePath`; nothing is opened yet.
    explicit StoreLock(const std::string& storePath);
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    // Lets go of the lock, if it was taken.
    ~StoreLock();

    // Takes the lock, waiting a few seconds at most for another writer. The folder must
    // exist. False with the reason.
    bool LockForWriting(std::string* error);

    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    int fd_ = -1;
};
