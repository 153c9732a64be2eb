// The BeOS boot volume "/boot" is a folder of the Linux file system:
// ${XDG_DATA_HOME:-$HOME/.local/share}/whirlpane/boot. These translate
// paths between the two namespaces. Part of the platform's interface for hosts.
#pragma once

#include <string>

namespace platform {

// The folder that stands for "/boot"; empty when the user has no home (see HomeFolder.h).
std::string BootFolder();

// "/boot/..." becomes the folder above plus the rest (empty without a boot folder); other
// paths are returned unchanged.
std::string ToNativePath(const std::string& bePath);

// A path inside the boot folder becomes "/boot/..." (the folder itself "/boot"); other
// paths are returned unchanged. The path is compared as given, not resolved.
std::string ToBePath(const std::string& nativePath);

// The folder that the screen-saver hosts load modules from, as a Linux path; empty without
// a boot folder.
std::string ScreenSaverFolder();

} // namespace platform
