/*
 * Finds the user's home folder and the folders named by XDG variables, with an empty string
 * meaning that none was found. Environment values count only when they are absolute paths. HOME is
 * tried first, then the password database.
 */
#include <platform/HomeFolder.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

std::string AbsoluteOrEmpty(const char* path)
{
    return path != nullptr && path[0] == '/' ? std::string(path) : std::string();
}

// Drops trailing slashes, keeping a lone "/".
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string PasswordDatabaseHome()
{
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 4096);
    for (;;) {
        struct passwd entry;
        struct passwd* found = nullptr;
        int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
        // The entry's strings live in the buffer, so a long entry needs a larger one. From 4096
        // bytes it doubles up to 1 MiB, and a further ERANGE ends as no home.
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // The folder is copied into a string before the buffer it points into goes away.
        return error == 0 && found != nullptr ? AbsoluteOrEmpty(found->pw_dir) : std::string();
    }
}

} // namespace

std::string HomeFolder()
{
    std::string home = AbsoluteOrEmpty(std::getenv("HOME"));
    if (home.empty())
        home = PasswordDatabaseHome();
    return home.empty() ? home : WithoutTrailingSlash(home);
}

std::string XdgFolder(const char* variable, const char* underHome)
{
    std::string folder = AbsoluteOrEmpty(std::getenv(variable));
    if (!folder.empty())
        return WithoutTrailingSlash(folder);
    std::string home = HomeFolder();
    if (home.empty())
        return home;
    // A home of "/" is replaced by "" so that ".config" gives "/.config" and not "//.config".
    return (home == "/" ? "" : home) + "/" + underHome;
}

std::string NoHomeReason()
{
    return "cannot find your home folder: HOME is not an absolute path and the password "
           "database has none for user id "
        + std::to_string(getuid());
}

} // namespace platform
