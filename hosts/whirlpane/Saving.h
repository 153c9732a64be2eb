// Saving the screen through the add-on, as the screen-saver preferences (the class-based
// interface) or the Blanket host (the C entry points) would.
#pragma once

#include "Addon.h"
#include "Presentations.h"
#include "SettingsStore.h"

#include <platform/Presenters.h>

#include <string>
#include <utility>
#include <vector>

struct SavingOptions {
    Presentation presentation = Presentation::kFullScreen;
    bool blanket = false;
    // Stop by itself after this many seconds; 0: only on input, or for a recording at its
    // end (kDefaultRecordingSeconds).
    double seconds = 0;
    std::string recordPath;
    platform::RecordingFormat recordFormat = platform::RecordingFormat::kFromExtension;
    unsigned long foreignWindow = 0;
    int streamSocket = -1;
    bool showFrameRate = false;
    // Values for this run only, given on the command line: archive key and value.
    std::vector<std::pair<std::string, int32>> overrides;
};

// A recording's length when none is given.
const double kDefaultRecordingSeconds = 10;

// How long a recording with these options lasts.
inline double RecordingSeconds(const SavingOptions& options)
{
    return options.seconds > 0 ? options.seconds : kDefaultRecordingSeconds;
}

// Exit status when there is no display to show the saver on.
const int kNoDisplay = 3;

// Runs until the user touches the screen, the time is up, the recording is complete, or a
// SIGINT or SIGTERM arrives. Returns the process's exit status; a signal is raised again
// once the saver has stopped.
int RunSaving(const Addon& addon, SettingsStore& store, const SavingOptions& options);
