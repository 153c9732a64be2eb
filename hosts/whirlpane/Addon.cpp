#include "Addon.h"

#include "AddonPlace.h"

#include <platform/BootVolume.h>
#include <platform/RegularFile.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool IsFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folder of the running program, as the kernel records it.
std::string ProgramFolder()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    std::string program(path, static_cast<size_t>(length));
    size_t slash = program.rfind('/');
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

// The places an add-on is looked for, in order: the user's screen-saver folder, as the hosts
// did (the launcher's "Go there" puts one there); the system's, where the package installs
// it; then beside this program, as in the build tree.
std::vector<std::string> Candidates()
{
    std::vector<std::string> candidates = { platform::ScreenSaverFolder() + "/Whirlpane",
        std::string(WHIRLPANE_SYSTEM_ADDON_FOLDER) + "/Whirlpane" };
    std::string folder = ProgramFolder();
    if (!folder.empty())
        candidates.push_back(folder + "/Whirlpane");
    return candidates;
}

template<typename F>
void Find(void* handle, const char* name, F* entry, std::string* missing)
{
    *entry = reinterpret_cast<F>(dlsym(handle, name));
    if (*entry == nullptr)
        *missing += std::string(missing->empty() ? "" : ", ") + name;
}

} // namespace

bool LoadAddon(const std::string& requested, Addon* addon, std::string* error)
{
    std::string path;
    if (!requested.empty()) {
        if (!CheckAddonPlace(requested, &path, error))
            return false;
    } else {
        // One that others could have planted or changed is passed by, and the user told.
        for (const std::string& candidate : Candidates()) {
            if (!IsFile(candidate))
                continue;
            std::string refused;
            if (CheckAddonPlace(candidate, &path, &refused))
                break;
            std::fprintf(stderr, "whirlpane: %s\n", refused.c_str());
        }
        if (path.empty()) {
            *error = "no add-on found; looked for";
            for (const std::string& candidate : Candidates())
                *error += " \"" + candidate + "\"";
            *error += " (give one with --addon PATH)";
            return false;
        }
    }

    // dlopen would wait on a FIFO for a writer: only a regular file is read, and the loader
    // is handed the path only once it is known to be one.
    std::string reason;
    int fd = platform::OpenRegularFile(path, O_RDONLY, &reason);
    if (fd < 0) {
        *error = "cannot open the add-on \"" + path + "\": " + reason;
        return false;
    }
    char magic[4] = {};
    ssize_t got = pread(fd, magic, sizeof magic, 0);
    close(fd);
    if (got != 4 || std::memcmp(magic, "\x7f" "ELF", 4) != 0) {
        *error = "\"" + path + "\" is not an add-on: not an ELF file";
        return false;
    }

    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        *error = "cannot load the add-on \"" + path + "\": " + (reason != nullptr ? reason : "unknown error");
        return false;
    }

    Addon loaded;
    loaded.path = path;
    loaded.handle = handle;
    std::string missing;
    Find(handle, "module_initialize", &loaded.initialize, &missing);
    Find(handle, "module_cleanup", &loaded.cleanup, &missing);
    Find(handle, "module_start_config", &loaded.startConfig, &missing);
    Find(handle, "module_stop_config", &loaded.stopConfig, &missing);
    Find(handle, "module_start_saving", &loaded.startSaving, &missing);
    Find(handle, "module_stop_saving", &loaded.stopSaving, &missing);
    Find(handle, "instantiate_screen_saver", &loaded.instantiate, &missing);
    if (!missing.empty()) {
        dlclose(handle);
        *error = "\"" + path + "\" is not a screen-saver add-on: it lacks " + missing;
        return false;
    }
    *addon = loaded;
    return true;
}
