#include <platform/BootVolume.h>

#include <cstdlib>

namespace platform {

namespace {

const std::string kBoot = "/boot";

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Drops trailing slashes, keeping a lone "/".
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string BootFolder()
{
    std::string data = Environment("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/') {
        std::string home = Environment("HOME");
        data = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    return WithoutTrailingSlash(data) + "/whirlpane/boot";
}

std::string ToNativePath(const std::string& bePath)
{
    if (bePath == kBoot)
        return BootFolder();
    if (bePath.compare(0, kBoot.size() + 1, kBoot + "/") == 0)
        return BootFolder() + bePath.substr(kBoot.size());
    return bePath;
}

std::string ToBePath(const std::string& nativePath)
{
    std::string folder = BootFolder();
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
