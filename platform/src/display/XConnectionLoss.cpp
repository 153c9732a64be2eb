#include "XConnectionLoss.h"

#include <X11/Xlib.h>

#include <errno.h>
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
    line += ": the connection to the X server has closed\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    // Not exit(): see the header.
    _exit(1);
}

} // namespace

void CatchXConnectionLoss()
{
    static std::once_flag once;
    std::call_once(once, [] { XSetIOErrorHandler(ConnectionLost); });
}

} // namespace platform
