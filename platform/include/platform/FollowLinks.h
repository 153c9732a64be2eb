// Following a path through its symbolic links before a file is replaced there, with the rule
// that the man page states: a link is followed only when it belongs to the user who writes
// (the effective user) or to root. Anyone else who could put a link in the way could point
// it at a file of the writer's, which the write would then replace; the kernel's own guard
// (fs.protected_symlinks) covers only sticky folders, and not at all where it is turned off.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

struct FollowedPath {
    std::string path;          // the path with every link replaced by where it leads
    std::string strangersLink; // on refusal: the link of another user's that was met
    uid_t stranger = 0;        // and whose it is
    int error = 0;             // on another failure: the errno (ELOOP for a loop of links)
};

// Follows every link in `path`, from the first folder to the last name. A name that does not
// exist ends the walk, the rest of the path kept as it is. False when a link of another
// user's is met, or on a loop.
bool FollowLinks(const std::string& path, FollowedPath* followed);

} // namespace platform
