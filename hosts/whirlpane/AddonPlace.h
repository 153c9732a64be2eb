// Whether an add-on file may be loaded: loading runs its code as the user, so nobody else may
// have been able to put it where it is or change it.
#pragma once

#include <string>

// The rule, as ssh and sudo apply it to their own files: the file and every folder above it
// belong to the user or to root; the file is writable by nobody else; a folder that others
// may write into (group or other write permission) is allowed only with the sticky bit, which
// keeps them from replacing entries that are not theirs. The path is followed through its
// links first, and every folder of the file it leads to is looked at.
//
// True with the file's real path in `resolved`, which is what is to be loaded (so that a
// link cannot be turned elsewhere meanwhile); false with one line saying why not.
bool CheckAddonPlace(const std::string& path, std::string* resolved, std::string* why);
