// A file that appears under its name only once it is complete. It is written under a
// temporary name in the destination's folder (see Leftovers.h; the leftovers of an earlier
// write killed halfway are removed first) and renamed over the destination by Commit, so
// that the destination holds either what it held before or the whole new file, never a part
// of one; a write that fails or is given up removes the temporary file, and a file it
// replaces keeps its permissions.
// A symbolic link keeps pointing where it did: the file it names is the one replaced (or,
// when it names none, made), but only a link of the user's or root's is followed, in the
// name or in a folder on the way to it (see FollowLinks.h). A character device (/dev/null)
// has nothing to replace and is written in place, and so is a file of the user's in a folder
// that takes no new files; any other destination that is not a regular file (a FIFO, a
// socket, a block device) is refused, without waiting on it. So is a file that the rename could
// never replace (another user's in a sticky folder, a mount point, an immutable file), at
// once rather than at the end.
#pragma once

#include <string>

namespace platform {

class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // A file neither committed nor discarded is discarded.
    ~StagedFile();

    // Opens the file to be written; false with "cannot create PATH: reason".
    bool Create(const std::string& path, std::string* error);

    // Where to write, while the file is open; -1 otherwise. It stays the file's: writers
    // that close what they are given take a dup() of it.
    int Descriptor() const { return fd_; }

    // The new file is on disk and takes the destination's place; the descriptor is closed.
    // False with "cannot write PATH: reason", the destination as it was.
    bool Commit(std::string* error);

    // Closes the file and removes what was written of it (only the temporary file: a
    // destination written in place is left as it is).
    void Discard();

private:
    std::string path_;        // as given, for messages
    std::string destination_; // the file that is replaced
    std::string temporary_;   // empty when written in place
    int fd_ = -1;
};

} // namespace platform
