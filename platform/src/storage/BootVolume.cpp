/*
 * Maps paths on the BeOS boot volume to a folder in the user's data folder, and back. Paths
 * outside either tree pass through unchanged.
 */
#include <platform/BootVolume.h>
#include <platform/HomeFolder.h>

namespace platform {

namespace {

const std::string kBoot = "/boot";

} // namespace

std::string BootFolder()
{
    std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? data : data + "/whirlpane/boot";
}

std::string ToNativePath(const std::string& bePath)
{
    // Comparing with the slash included keeps "/bootleg" from counting as part of "/boot".
    bool onBoot = bePath == kBoot || bePath.compare(0, kBoot.size() + 1, kBoot + "/") == 0;
    if (!onBoot)
        return bePath;
    // Without a home there is no boot volume: an empty path, which names no file.
    std::string folder = BootFolder();
    // The rest keeps its leading slash: "/boot/home" becomes the folder followed by "/home".
    return folder.empty() ? folder : folder + bePath.substr(kBoot.size());
}

std::string ToBePath(const std::string& nativePath)
{
    std::string folder = BootFolder();
    // An empty folder would make every absolute path match the prefix below.
    if (folder.empty())
        return nativePath;
    if (nativePath == folder)
        return kBoot;
    if (nativePath.compare(0, folder.size() + 1, folder + "/") == 0)
        return kBoot + nativePath.substr(folder.size());
    return nativePath;
}

std::string ScreenSaverFolder()
{
    return ToNativePath("/boot/home/config/add-ons/Screen Savers");
}

} // namespace platform
