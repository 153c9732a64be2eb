// The host's preferences window: the module builds its panel in a view of it, and closing the
// window stores the settings, as the screen-saver preferences (the class-based interface) or
// the Blanket host (the C entry points) would.
#pragma once

#include "Addon.h"
#include "SettingsStore.h"

#include <Rect.h>

struct ConfigOptions {
    bool blanket = false;
    // Close by itself after this many seconds, as if the user had; 0: only when closed.
    double seconds = 0;
};

// The window on the screen, the view handed to the module within it, and beside that the
// area where the saver runs as a preview, a quarter of its screen.
inline const char* const kConfigWindowTitle = "Whirlpane Settings";
inline const BRect kConfigWindowFrame(100, 100, 749, 389);
inline const BRect kConfigPanelFrame(10, 10, 309, 259);
inline const BRect kConfigPreviewFrame(320, 10, 639, 249);
// How far each settings window open at the same time lies below and right of the one before.
inline const float kConfigWindowStep = 24;

// Runs until the window is closed (its close button, Escape or Ctrl+W; or the time is up, or
// a SIGINT or SIGTERM arrives), then stores the settings if they changed. While one settings
// window is open on the X display, a second run raises it and returns 0. Returns the
// process's exit status: kNoDisplay when there is no display to show the window on, 1 when
// there is no font to label the panel with, the settings cannot be stored, or another
// settings window is still on its way.
int RunConfig(const Addon& addon, SettingsStore& store, const ConfigOptions& options);
