/*
 * Shares one settings record between threads without a lock: the pointer to it, its fields and a
 * change counter are each accessed atomically. Writers store the pointer or value first and raise
 * the counter after, so a thread that sees the new count also sees what changed.
 */
#include "Settings.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <ctime>

const Settings defaults = { 5, 5, 5 };
Settings* settings = nullptr;

namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t)
        && std::atomic<uint32_t>::is_always_lock_free,
    "a futex word is a plain 32-bit word");

// A futex word, so that a sleeper waits on it in one system call.
std::atomic<uint32_t> gChanges { 0 };

std::atomic_ref<Settings*> InForce()
{
    return std::atomic_ref<Settings*>(settings);
}

} // namespace

Settings* settings_in_force()
{
    return InForce().load(std::memory_order_acquire);
}

void put_settings_in_force(Settings* record)
{
    InForce().store(record, std::memory_order_release);
    wake_settings_sleepers();
}

void withdraw_settings(Settings* record)
{
    // On a mismatch the exchange overwrites only the local `record`, and no change is counted.
    if (InForce().compare_exchange_strong(record, nullptr, std::memory_order_acq_rel))
        wake_settings_sleepers();
}

int32 read_setting(int32 Settings::*field)
{
    // Loaded once, so the null check and the read concern the same record.
    Settings* record = settings_in_force();
    if (record == nullptr)
        return defaults.*field;
    return std::atomic_ref<int32>(record->*field).load(std::memory_order_relaxed);
}

void write_setting(Settings* record, int32 Settings::*field, int32 value)
{
    std::atomic_ref<int32>(record->*field).store(value, std::memory_order_relaxed);
    wake_settings_sleepers();
}

uint32 settings_changes()
{
    return gChanges.load(std::memory_order_acquire);
}

bool sleep_until_settings_change(uint32 seen, bigtime_t microseconds)
{
    if (microseconds > 0 && gChanges.load(std::memory_order_acquire) == seen) {
        timespec timeout;
        timeout.tv_sec = static_cast<time_t>(microseconds / 1000000);
        // 1250000 microseconds give 1 s and 250000 * 1000 = 250000000 ns, below the one billion
        // the kernel requires.
        timeout.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
        // Sleeps only while the word still holds `seen`: a change in between returns at once.
        syscall(SYS_futex, &gChanges, FUTEX_WAIT_PRIVATE, seen, &timeout, nullptr, 0);
    }
    // The count decides, not the call's result, which may reflect a timeout or signal.
    return gChanges.load(std::memory_order_acquire) != seen;
}

void wake_settings_sleepers()
{
    // Raised before the wake, so a thread just about to sleep finds the word changed.
    gChanges.fetch_add(1, std::memory_order_acq_rel);
    syscall(SYS_futex, &gChanges, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
