// Saving the screen through the add-on, as the screen-saver preferences (the class-based
// interface) or the Blanket host (the C entry points) would.
#pragma once

#include "Addon.h"
#include "SettingsStore.h"

#include <string>
#include <utility>
#include <vector>

enum class Presentation {
    kFullScreen,
    kWindow,
    kRecording,
    // An X window of someone else's: XScreenSaver's, or the root window (0).
    kForeignWindow,
    // Frames down a socket to the settings window that shows them as its preview.
    kFrameStream,
};

struct SavingOptions {
    Presentation presentation = Presentation::kFullScreen;
    bool blanket = false;
    // Stop by itself after this many seconds; 0: only on input (or, for a recording, at
    // its end, ten seconds by default).
    double seconds = 0;
    std::string recordPath;
    unsigned long foreignWindow = 0;
    int streamSocket = -1;
    bool showFrameRate = false;
    // Values for this run only, given on the command line: archive key and value.
    std::vector<std::pair<std::string, int32>> overrides;
};

// Exit status when there is no display to show the saver on.
const int kNoDisplay = 3;

// Runs until the user touches the screen, the time is up, the recording is complete, or a
// SIGINT or SIGTERM arrives. Returns the process's exit status; a signal is raised again
// once the saver has stopped.
int RunSaving(const Addon& addon, SettingsStore& store, const SavingOptions& options);
