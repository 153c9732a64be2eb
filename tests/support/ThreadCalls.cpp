/*
 * Definitions of wait_for_thread and srand here come before the libraries' own, which dlsym finds
 * with RTLD_NEXT. Joins are logged once they return; srand announces its caller, then blocks while
 * held. A test calls HoldSrand first, then WaitUntilSeeding, then ReleaseSrand.
 */
#include "ThreadCalls.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>

namespace thread_calls {

namespace {
std::mutex gLock;
std::condition_variable gChanged;
std::vector<Wait> gWaits;
std::atomic<int> gSequence { 0 };
bool gHold = false;
bool gSeeding = false;
std::atomic<pid_t> gLastSeeder { 0 };
} // namespace

std::vector<Wait> Waits()
{
    std::lock_guard<std::mutex> guard(gLock);
    return gWaits;
}

void ClearWaits()
{
    std::lock_guard<std::mutex> guard(gLock);
    gWaits.clear();
}

int NextSequence()
{
    // Atomic rather than under gLock, because wait_for_thread calls this with gLock already held.
    return gSequence.fetch_add(1);
}

void HoldSrand()
{
    std::lock_guard<std::mutex> guard(gLock);
    gHold = true;
    // Forgets earlier seedings, so that WaitUntilSeeding waits for a call made after this one.
    gSeeding = false;
}

void WaitUntilSeeding()
{
    std::unique_lock<std::mutex> guard(gLock);
    gChanged.wait(guard, [] { return gSeeding; });
}

void ReleaseSrand()
{
    std::lock_guard<std::mutex> guard(gLock);
    gHold = false;
    gChanged.notify_all();
}

pid_t LastSeeder()
{
    return gLastSeeder.load();
}

} // namespace thread_calls

extern "C" status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
    using Real = status_t (*)(thread_id, status_t*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "wait_for_thread"));
    // Recorded as it stands if the real call stores no exit value.
    status_t value = -12345;
    status_t result = real(thread, &value);
    if (exitValue != nullptr)
        *exitValue = value;
    std::lock_guard<std::mutex> guard(thread_calls::gLock);
    thread_calls::gWaits.push_back({ thread, value, thread_calls::NextSequence() });
    return result;
}

extern "C" void srand(unsigned seed) noexcept
{
    using Real = void (*)(unsigned);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "srand"));
    // Stored before gSeeding is set, so a test woken by WaitUntilSeeding finds this caller in
    // LastSeeder.
    thread_calls::gLastSeeder.store(static_cast<pid_t>(syscall(SYS_gettid)));
    {
        std::unique_lock<std::mutex> guard(thread_calls::gLock);
        thread_calls::gSeeding = true;
        thread_calls::gChanged.notify_all();
        // Waiting gives up gLock, which ReleaseSrand needs.
        thread_calls::gChanged.wait(guard, [] { return !thread_calls::gHold; });
    }
    real(seed);
}
