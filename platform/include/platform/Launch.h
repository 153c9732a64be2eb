// How the add-on, run as a program, reaches its main. Part of the platform's interface for
// the add-on's entry code (src/launcher/ProgramEntry_x86_64.cpp).
#pragma once

#include <string>

namespace platform {

using MainFunction = int (*)(int argc, char** argv);

// The path by which the running program was started, in the BeOS namespace (see
// BootVolume.h): `argv0` when it names the file being run, else the path that the program
// was executed by (the kernel's record of it, which differs from argv[0] after a search of
// PATH, an empty argument list or a made-up argv[0]).
std::string LaunchPath(const char* argv0);

// Calls `main` with argv[0] replaced by LaunchPath(argv[0]) (and with an argument list of
// that one entry when the program got none) and returns what it returns.
int RunMain(MainFunction main, int argc, char** argv);

} // namespace platform
