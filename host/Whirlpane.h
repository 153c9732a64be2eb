// The module's entry points for the Blanket screen-saver host, and what the module keeps
// while it is loaded: the settings record in force and the running saver.
#pragma once

#include "Settings.h"

#include <SupportDefs.h>

class BSlider;
class BView;
class ScreenSaver;

// The saver started through the entry points, or null when none runs.
extern ScreenSaver* saver;

// The configuration panel's sliders while it is shown, else null.
extern BSlider* sl_cycle_speed;
extern BSlider* sl_drawing_gap;
extern BSlider* sl_drawing_speed;

// Where the module belongs: the screen-saver folder and the file name.
extern const char* right_path;

extern "C" {

// Chooses the settings record in force: the host's 12-byte block, adopted in place, or a
// new record holding the defaults when the block is missing or of another size.
void module_initialize(void* inSettings, int32 inSettingsSize);
// Hands the record in force to the host to keep: its address and 12.
void module_cleanup(void** outSettings, int32* outSettingsSize);

// Builds the configuration panel in the host's view; copies its values back on stop.
void module_start_config(BView* view);
void module_stop_config();

// Starts the saver unless one runs; stops the running one, if any.
void module_start_saving(BView* view);
void module_stop_saving();

}
