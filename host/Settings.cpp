/*
 * Publishes a settings record with a release store of one global pointer and reads it back with an
 * acquire load, so a thread that sees the pointer also sees the fields filled in before it.
 */
#include "Settings.h"

#include <atomic>

const Settings defaults = { 5, 5, 5 };
Settings* settings = nullptr;

namespace {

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
}

void withdraw_settings(Settings* record)
{
    // On a mismatch the exchange overwrites only the local `record`, never the global.
    InForce().compare_exchange_strong(record, nullptr, std::memory_order_acq_rel);
}

int32 read_setting(int32 Settings::*field)
{
    // Loaded once, so the null test and the read use the same record.
    Settings* record = settings_in_force();
    if (record == nullptr)
        return defaults.*field;
    return std::atomic_ref<int32>(record->*field).load(std::memory_order_relaxed);
}

void write_setting(Settings* record, int32 Settings::*field, int32 value)
{
    std::atomic_ref<int32>(record->*field).store(value, std::memory_order_relaxed);
}
