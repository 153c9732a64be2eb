#include "Whirlpane.h"

#include "ScreenSaver.h"

#include <GraphicsDefs.h>

#include <cstdlib>

ScreenSaver* saver = nullptr;

BSlider* sl_cycle_speed = nullptr;
BSlider* sl_drawing_gap = nullptr;
BSlider* sl_drawing_speed = nullptr;

const char* right_path = "/boot/home/config/add-ons/Screen Savers/Whirlpane";

namespace {

Settings* NewDefaultRecord()
{
    auto* record = static_cast<Settings*>(std::malloc(sizeof(Settings)));
    if (record != nullptr) {
        record->cycle_speed = defaults.cycle_speed;
        record->drawing_gap = defaults.drawing_gap;
        record->drawing_speed = defaults.drawing_speed;
    }
    return record;
}

} // namespace

extern "C" void module_initialize(void* inSettings, int32 inSettingsSize)
{
    // The host's block is adopted as it is, without looking at its contents.
    if (inSettings != nullptr && inSettingsSize == static_cast<int32>(sizeof(Settings))) {
        set_current_settings(static_cast<Settings*>(inSettings));
        return;
    }
    // FIXME: when memory runs out the defaults are read through the fallback record instead.
    set_current_settings(NewDefaultRecord());
}

extern "C" void module_cleanup(void** outSettings, int32* outSettingsSize)
{
    Settings* record = std::atomic_ref<Settings*>(settings).load();
    // A host that cleans up without having initialised still gets a record to keep.
    if (record == nullptr && outSettings != nullptr)
        record = NewDefaultRecord();
    if (outSettings != nullptr)
        *outSettings = record;
    if (outSettingsSize != nullptr)
        *outSettingsSize = record != nullptr ? static_cast<int32>(sizeof(Settings)) : 0;
}

extern "C" void module_start_saving(BView*)
{
    if (saver != nullptr)
        return;
    long status = B_ERROR;
    saver = new ScreenSaver(B_8_BIT_640x480, &status);
    if (status != B_OK) {
        delete saver;
        saver = nullptr;
    }
}

extern "C" void module_stop_saving()
{
    if (saver == nullptr)
        return;
    delete saver;
    saver = nullptr;
}

// FIXME: the configuration panel is not built yet; both calls are safe and do nothing.
extern "C" void module_start_config(BView*)
{
}

extern "C" void module_stop_config()
{
}
