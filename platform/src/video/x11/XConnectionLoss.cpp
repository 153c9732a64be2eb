#include "video/XConnectionLoss.h"

#include <X11/Xlib.h>

#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

namespace platform {

namespace {

std::atomic<bool> gLost { false };

int ConnectionLost(Display* display)
{
    // Connections used on two threads could both fail at once: the first to notice says so
    // and ends the process, and any other waits here for that end.
    if (gLost.exchange(true)) {
        for (;;)
            pause();
    }
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    if (name == nullptr || *name == '\0')
        name = std::getenv("DISPLAY");
    std::string line = std::string(program_invocation_short_name) + ": lost the X display";
    if (name != nullptr && *name != '\0')
        line += std::string(" \"") + name + "\"";
    line += ": the connection to the X server has closed";
    // The X library also gives up its connection when it cannot get memory: under a small
    // address-space limit that is the likelier cause, and the user can do something about it.
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && limit.rlim_cur < (1ULL << 30))
        line += ", or the X library ran out of memory (the address space is limited to "
            + std::to_string(limit.rlim_cur >> 20) + " MiB: ulimit -v)";
    line += "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    // Not exit(): see the header.
    _exit(1);
}

} // namespace

void CatchXConnectionLoss()
{
    static std::once_flag once;
    std::call_once(once, [] {
        XSetIOErrorHandler(ConnectionLost);
        // xcb writes to the server's socket with plain writev: when a write is the first to
        // meet the closed connection, SIGPIPE would end the process silently, before Xlib
        // could call the handler. Ignored, the write fails with EPIPE and the handler runs.
        // A disposition the host has chosen stays as it is.
        struct sigaction current;
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO)
            && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
    });
}

} // namespace platform
