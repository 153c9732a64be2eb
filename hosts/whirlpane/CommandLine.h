// The whirlpane command's arguments: its commands, their options, and their help.
//
//   whirlpane [run] [--window] [OPTIONS]
//   whirlpane record FILE.gif|FILE.webm|FILE.png [OPTIONS]
//   whirlpane config [--blanket] [--addon PATH] [--seconds N]
//   whirlpane xscreensaver                        (adds the hack to ~/.xscreensaver)
//   whirlpane -root [-window-id ID] [OPTIONS]     (an XScreenSaver hack)
#pragma once

#include "Saving.h"

#include <string>
#include <vector>

struct CommandLine {
    std::string command = "run"; // "run", "record", "config" or "xscreensaver"
    SavingOptions saving;
    std::string addonPath;
};

// The longest --seconds taken: a day. Longer runs are a mistake more often than not, and a
// day of recording already fills a disk.
const double kMaxSeconds = 86400;
// The shortest: a hundredth, one frame at the recorder's top rate. Less is no time the saver
// can show or record anything in (a microsecond, the clock's step, would round it to none).
const double kMinSeconds = 0.01;

// The largest X window id: the X protocol keeps the top three bits of an id clear.
const unsigned long kMaxWindowId = 0x1fffffff;

// Reads the arguments (argv without the program's name) and XSCREENSAVER_WINDOW. Returns -1
// when the command is to run, described in `line`; otherwise the exit status, with what was
// asked for already printed: 0 after --help or --version (on stdout), 2 after a message on
// stderr about a wrong command line. Options the hack conventions allow but this run cannot
// use are named once on stderr, and the run goes on.
int ParseCommandLine(const std::vector<std::string>& args, CommandLine* line);
