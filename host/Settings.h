// The three user settings and the record in force. Both worker threads read the fields live
// while the configuration side may write them, so the record in force and its fields are
// reached only through the functions below, which access them atomically: the record itself
// stays three plain 32-bit integers, the 12-byte block that hosts keep.
#pragma once

#include <SupportDefs.h>

struct Settings {
    int32 cycle_speed;
    int32 drawing_gap;
    int32 drawing_speed;
};

static_assert(sizeof(Settings) == 12, "hosts keep the settings as a 12-byte block");

// 5, 5, 5. Constant, so that no write can reach it.
extern const Settings defaults;
// The record in force, or null before a host has chosen one. Use the functions below.
extern Settings* settings;

// The record in force, or null before a host has chosen one.
Settings* settings_in_force();

// Puts a record in force; null puts none.
void put_settings_in_force(Settings* record);

// Puts none in force if `record` still is; a record put in force since stays.
void withdraw_settings(Settings* record);

// One field of the record in force, read whole. While none is in force the defaults serve,
// so that a saver started out of order still has values to read.
int32 read_setting(int32 Settings::*field);

// Writes one field of a record, whole, as the workers may be reading it.
void write_setting(Settings* record, int32 Settings::*field, int32 value);

// A count of the changes to the settings in force: a record put in force or withdrawn, a
// field written through write_setting. A thread that waits for a change reads it first and
// then sleeps while it still holds that value, so that no change between the two is missed.
uint32 settings_changes();

// Sleeps up to `microseconds`, ended early once the count is no longer `seen` (a change, or
// wake_settings_sleepers); true when it was. A signal may also end it early: look again.
bool sleep_until_settings_change(uint32 seen, bigtime_t microseconds);

// Counts a change and ends the sleeps above at once: for a stop, after the running flag is
// cleared, so that a sleeper woken by it sees the flag clear.
void wake_settings_sleepers();
