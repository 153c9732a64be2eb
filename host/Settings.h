// The three user settings and the record in force. Both worker threads read the fields live
// while the configuration side may write them, so every access goes through atomic_ref: the
// record itself stays three plain 32-bit integers, the 12-byte block that hosts keep.
#pragma once

#include <SupportDefs.h>

#include <atomic>

struct Settings {
    int32 cycle_speed;
    int32 drawing_gap;
    int32 drawing_speed;
};

static_assert(sizeof(Settings) == 12, "hosts keep the settings as a 12-byte block");

extern Settings defaults;
extern Settings* settings;

// The record in force. Before a host has chosen one, the defaults serve, so that a saver
// started out of order still has values to read.
inline Settings* current_settings()
{
    Settings* record = std::atomic_ref<Settings*>(settings).load(std::memory_order_acquire);
    return record != nullptr ? record : &defaults;
}

inline void set_current_settings(Settings* record)
{
    std::atomic_ref<Settings*>(settings).store(record, std::memory_order_release);
}

// One field of the record in force, read whole.
inline int32 read_setting(int32 Settings::*field)
{
    return std::atomic_ref<int32>(current_settings()->*field).load(std::memory_order_relaxed);
}

inline void write_setting(int32 Settings::*field, int32 value)
{
    std::atomic_ref<int32>(current_settings()->*field).store(value, std::memory_order_relaxed);
}
