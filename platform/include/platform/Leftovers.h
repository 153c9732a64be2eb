// Temporary files that a write killed halfway (SIGKILL, a power cut) leaves beside its
// target, and their removal by the next write of that target. Part of the platform's
// interface for hosts.
//
// A temporary file of PATH is named PATH.whirlpane-XXXXXX (six letters or digits), and its
// writer holds a flock() on it for as long as it writes. A leftover is such a file that
// belongs to this user, is a regular file, is locked by nobody (its writer is gone) and has
// not changed for a few seconds (a writer may not have taken its lock yet). Nothing else is
// ever removed: not another user's file, not a link, not a file that a running process is
// still writing.
#pragma once

#include <string>

namespace platform {

// PATH.whirlpane-XXXXXX, for mkstemp().
std::string TemporaryPattern(const std::string& path);

// PATH.whirlpane- followed by `suffix` (six letters or digits).
std::string TemporaryName(const std::string& path, const std::string& suffix);

// Marks the temporary file open at `fd` as being written, until it is closed. False if the
// lock cannot be had (then a later write may take the file for a leftover).
bool HoldTemporary(int fd);

// Removes the leftovers of `path` from its folder.
void RemoveLeftovers(const std::string& path);

} // namespace platform
