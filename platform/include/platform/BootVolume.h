// The BeOS boot volume "/boot" is a folder of the Linux file system:
// ${XDG_DATA_HOME:-$HOME/.local/share}/whirlpane/boot. These translate
// paths between the two namespaces. Part of the platform's interface for hosts.
#pragma once

#include <string>

namespace platform {

// The user's home folder: $HOME when it is an absolute path, else the one the password
// database gives, else "" (so that paths made from it lie under "/", which only root may
// write, never under a folder another user could fill).
std::string HomeFolder();

// The folder that stands for "/boot".
std::string BootFolder();

// "/boot/..." becomes the folder above plus the rest; other paths are returned unchanged.
std::string ToNativePath(const std::string& bePath);

// A path inside the boot folder becomes "/boot/..." (the folder itself "/boot"); other
// paths are returned unchanged. The path is compared as given, not resolved.
std::string ToBePath(const std::string& nativePath);

// The folder that the screen-saver hosts load modules from, as a Linux path.
std::string ScreenSaverFolder();

} // namespace platform
