#include "FatalErrors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <system_error>

namespace {

// Fixed buffers: the report must not need the memory that has just run out.
char gNote[96];

[[noreturn]] void Report()
{
    char line[512];
    const char* what = "an error that nothing handled";
    char detail[256] = "";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            what = "out of memory";
        } catch (const std::system_error& error) {
            // What std::thread throws when the system has no room for another thread.
            if (error.code() == std::errc::resource_unavailable_try_again)
                std::snprintf(detail, sizeof detail, "cannot start a thread: %s", error.what());
            else
                std::snprintf(detail, sizeof detail, "cannot go on: %s", error.what());
            what = detail;
        } catch (const std::exception& error) {
            std::snprintf(detail, sizeof detail, "cannot go on: %s", error.what());
            what = detail;
        } catch (...) {
        }
    }
    int length = std::snprintf(line, sizeof line, "whirlpane: %s%s\n", what, AddressSpaceNote());
    if (length > 0)
        (void)!write(STDERR_FILENO, line, std::min(static_cast<size_t>(length), sizeof line - 1));
    // The other threads may hold anything: no exit handlers, no destructors.
    _exit(1);
}

// Composed when the handler is put in place: a signal handler may not format.
char gCrashLine[192];
size_t gCrashLength = 0;

void ReportCrash(int)
{
    (void)!write(STDERR_FILENO, gCrashLine, gCrashLength);
    _exit(1);
}

} // namespace

void ReportFatalErrors()
{
    std::set_terminate(Report);

    // Some libraries (FreeType, reached through SDL_ttf) do not survive every allocation that
    // fails, and crash instead. In an address space too small for the program that is the
    // likely cause, and it is said so; without a limit a crash stays a crash, core and all.
    const char* note = AddressSpaceNote();
    if (*note == '\0')
        return;
    int length = std::snprintf(gCrashLine, sizeof gCrashLine,
        "whirlpane: crashed, most likely for want of memory%s\n", note);
    if (length <= 0)
        return;
    gCrashLength = std::min(static_cast<size_t>(length), sizeof gCrashLine - 1);
    struct sigaction action = {};
    action.sa_handler = ReportCrash;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
}

const char* AddressSpaceNote()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return "";
    std::snprintf(gNote, sizeof gNote, " (the address space is limited to %llu MiB: ulimit -v)",
        static_cast<unsigned long long>(limit.rlim_cur >> 20));
    return gNote;
}

std::string LimitsNote()
{
    // A few descriptors must be free for a connection to the display and what comes with it.
    const int kWanted = 4;
    int opened[kWanted];
    int spare = 0;
    bool exhausted = false;
    for (; spare < kWanted; spare++) {
        opened[spare] = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (opened[spare] < 0) {
            exhausted = errno == EMFILE || errno == ENFILE;
            break;
        }
    }
    for (int i = 0; i < spare; i++)
        close(opened[i]);
    std::string note;
    struct rlimit limit;
    if (exhausted && getrlimit(RLIMIT_NOFILE, &limit) == 0)
        note = " (too many open files: " + std::to_string(spare) + " more could be opened, the limit is "
            + std::to_string(limit.rlim_cur) + ": ulimit -n)";
    else if (exhausted)
        note = " (too many open files)";
    // A small address space leaves SDL without memory for a window, which it reports as
    // anything but that.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur < (1ULL << 30))
        note += AddressSpaceNote();
    return note;
}
