#include <platform/BootVolume.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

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

std::string HomeFolder()
{
    // "/" itself becomes "", so that "/.config" is not written "//.config".
    auto absolute = [](const std::string& path) {
        return !path.empty() && path[0] == '/' ? WithoutTrailingSlash(path) : std::string();
    };
    std::string home = absolute(Environment("HOME"));
    if (home.empty()) {
        struct passwd entry;
        struct passwd* found = nullptr;
        std::vector<char> buffer(16384);
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0
            && found != nullptr && found->pw_dir != nullptr)
            home = absolute(found->pw_dir);
    }
    return home == "/" ? "" : home;
}

std::string BootFolder()
{
    std::string data = Environment("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/')
        data = HomeFolder() + "/.local/share";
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
