// Where the user's own files are: the home folder and the XDG base folders below it. Part of
// the platform's interface for hosts.
#pragma once

#include <string>

namespace platform {

// $HOME when it is an absolute path; otherwise (unset, empty, relative) the home that the
// password database gives the real user id. Empty when neither is an absolute path: never
// a stand-in such as /tmp or /.
std::string HomeFolder();

// $`variable` when it is an absolute path (the XDG base-directory rules ignore relative
// ones), else HomeFolder() plus "/" plus `underHome`; empty when there is no home either.
std::string XdgFolder(const char* variable, const char* underHome);

// One line saying why HomeFolder() is empty, for the message of whoever needs a home.
std::string NoHomeReason();

} // namespace platform
