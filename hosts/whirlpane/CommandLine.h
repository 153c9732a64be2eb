// The whirlpane command's arguments: its commands, their options, and their help.
//
//   whirlpane [run] [--window] [OPTIONS]
//   whirlpane record FILE.gif|FILE.webm|FILE.png [OPTIONS]
//   whirlpane config [--blanket] [--addon PATH] [--seconds N]
//   whirlpane xscreensaver                        (adds the hack to ~/.xscreensaver)
//   whirlpane -root [-window-id ID] [OPTIONS]     (an XScreenSaver hack)
#pragma once

#include "Saving.h"

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    std::string command = "run"; // "run", "record", "config" or "xscreensaver"
    SavingOptions saving;
    std::string addonPath;
    // The X display to open instead of $DISPLAY's; empty to keep $DISPLAY.
    std::string display;
};

// What the command line reads from the environment, read by the caller.
struct CommandEnvironment {
    // XSCREENSAVER_WINDOW: where XScreenSaver tells a hack to draw.
    std::optional<std::string> xscreensaverWindow;
};

// The longest --seconds taken: a day, the longest recording the recorder makes. Longer runs
// are a mistake more often than not, and a day of recording already fills a disk.
const double kMaxSeconds = static_cast<double>(platform::kMaxRecordingDuration) / 1000000;
// The shortest: a hundredth, one frame at the recorder's top rate. A microsecond, the
// clock's step, would round to no time at all.
const double kMinSeconds = 0.01;

// The largest X window id: the X protocol keeps the top three bits of an id clear.
const unsigned long kMaxWindowId = 0x1fffffff;

// The descriptors --preview-fd takes: none of the standard three, and none past the
// soft limit on open files that most systems start a process with.
const int kMinPreviewDescriptor = 3;
const int kMaxPreviewDescriptor = 1023;

struct ParsedCommandLine {
    // -1 when the command is to run, as described in the CommandLine; otherwise the exit
    // status: 0 after --help or --version, 2 after a wrong command line.
    int status = -1;
    // For the standard output: the help or the version asked for.
    std::string out;
    // For the standard error: why the command line is wrong, or the options the hack
    // conventions allow but this run cannot use (the run goes on).
    std::string err;
};

// Reads the arguments (argv without the program's name). Prints nothing and changes no
// environment: the caller does what the result says.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args,
    const CommandEnvironment& environment, CommandLine* line);
