#include "AddonPlace.h"

#include <platform/RegularFile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool TrustedOwner(uid_t owner)
{
    return owner == getuid() || owner == 0;
}

std::string OwnerText(uid_t owner)
{
    return "belongs to user id " + std::to_string(owner) + ", neither you nor root";
}

} // namespace

bool CheckAddonPlace(const std::string& path, std::string* resolved, std::string* why)
{
    auto refuse = [&](const std::string& reason) {
        *why = "not loading the add-on \"" + path + "\": " + reason;
        return false;
    };
    // The links are followed first, and the file they lead to is checked and loaded: a link
    // checked but not followed could be turned elsewhere meanwhile.
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return refuse(std::strerror(errno));
    std::string file = real;
    std::free(real);

    struct stat status;
    if (lstat(file.c_str(), &status) != 0)
        return refuse(std::strerror(errno));
    // What is not a file is no add-on, whoever may change it; say what it is.
    if (!S_ISREG(status.st_mode)) {
        *why = "cannot open the add-on \"" + path + "\": it is "
            + platform::FileKind(status.st_mode) + ", not a regular file";
        return false;
    }
    std::string named = file == path ? "it" : "the file it leads to, " + file + ",";
    if (!TrustedOwner(status.st_uid))
        return refuse(named + " " + OwnerText(status.st_uid));
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return refuse(named + " can be changed by other users (group or other write permission)");

    // Each folder from the one holding the file up to the root.
    std::string folder = file;
    // For /usr/lib/Whirlpane this checks /usr/lib, /usr and then /. A slash at index 0 means the
    // parent is the root.
    while (folder != "/") {
        size_t slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
        if (lstat(folder.c_str(), &status) != 0)
            return refuse(folder + ": " + std::strerror(errno));
        if (!TrustedOwner(status.st_uid))
            return refuse("the folder " + folder + " " + OwnerText(status.st_uid));
        // Others may write into a folder only with the sticky bit, which keeps them from
        // replacing entries that are not theirs.
        if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
            return refuse("other users can replace what the folder " + folder
                + " holds (group or other write permission, no sticky bit)");
    }
    *resolved = file;
    return true;
}
