/*
 * Works out the authority path from the environment and checks its type with stat(), which does
 * not open the file and so cannot block on a FIFO.
 */
#include "XAuthority.h"

#include <platform/RegularFile.h>

#include <sys/stat.h>

#include <cstdlib>

std::string AvoidSpecialXAuthority()
{
    const char* named = std::getenv("XAUTHORITY");
    std::string path;
    if (named != nullptr && *named != '\0') {
        path = named;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || *home == '\0')
            return "";
        path = std::string(home) + "/.Xauthority";
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return "";
    // Reading /dev/null ends at once; the 1 replaces a value already set.
    setenv("XAUTHORITY", "/dev/null", 1);
    return "the X authority file " + path + " is " + platform::FileKind(info.st_mode)
        + ", not a regular file; connecting without it";
}
