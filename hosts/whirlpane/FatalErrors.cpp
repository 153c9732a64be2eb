#include "FatalErrors.h"

#include <sys/resource.h>
#include <unistd.h>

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
            // What std::thread and std::mutex throw when the system has no more to give.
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
        (void)!write(STDERR_FILENO, line, static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1);
    // The other threads may hold anything: no exit handlers, no destructors.
    _exit(1);
}

} // namespace

void ReportFatalErrors()
{
    std::set_terminate(Report);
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
