#include <platform/BootVolume.h>
#include <platform/HomeFolder.h>
#include <platform/Launch.h>

#include <cstdio>

#include <sys/auxv.h>
#include <sys/stat.h>

namespace platform {

namespace {

bool SameFile(const char* a, const char* b)
{
    struct stat first;
    struct stat second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

} // namespace

std::string LaunchPath(const char* argv0)
{
    const char* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    std::string path;
    // A name without a slash is not a path: the shell found the file on PATH.
    bool named = argv0 != nullptr && std::string(argv0).find('/') != std::string::npos;
    if (named && (executed == nullptr || SameFile(argv0, executed)))
        path = argv0;
    else if (executed != nullptr)
        path = executed;
    else if (argv0 != nullptr)
        path = argv0;
    return ToBePath(path);
}

int RunMain(MainFunction main, int argc, char** argv)
{
    // Kept for the whole run: main may hold on to argv[0].
    static std::string launchPath;
    static char* single[2] = {};
    launchPath = LaunchPath(argc > 0 ? argv[0] : nullptr);
    if (argc < 1) {
        argc = 1;
        argv = single;
    }
    argv[0] = launchPath.data();
    // The alerts still come up, but "Go there" has nowhere to go: no shared folder stands in.
    if (BootFolder().empty())
        std::fprintf(stderr, "Whirlpane: %s; there is no screen-saver folder to move to\n",
            NoHomeReason().c_str());
    return main(argc, argv);
}

} // namespace platform
