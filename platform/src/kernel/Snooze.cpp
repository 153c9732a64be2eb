#include <OS.h>

#include <cerrno>
#include <ctime>

extern "C" status_t snooze(bigtime_t microseconds)
{
    if (microseconds <= 0)
        return B_OK;

    timespec remaining;
    remaining.tv_sec = static_cast<time_t>(microseconds / 1000000);
    remaining.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    // A signal handler may interrupt the sleep; go on sleeping for what is left.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &remaining, &remaining) == EINTR) {
    }
    return B_OK;
}
