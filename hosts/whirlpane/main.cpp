// The whirlpane command: the saver as a Linux user meets it. Its arguments are read in
// CommandLine.cpp.

#include "Addon.h"
#include "CommandLine.h"
#include "Config.h"
#include "Saving.h"
#include "Session.h"
#include "SettingsStore.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    Session::CatchSignals();
    // A write past the file size limit fails with EFBIG, as on a full disk, and is reported:
    // never a kill with a core dump halfway through storing the settings or a recording.
    std::signal(SIGXFSZ, SIG_IGN);

    // As given: only option names are read with two dashes, so that a value such as
    // "-2147483648" or a path stays as it was written.
    CommandLine line;
    int parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &line);
    if (parsed >= 0)
        return parsed;
    const std::string& command = line.command;
    const std::string& addonPath = line.addonPath;
    SavingOptions& options = line.saving;

    Addon addon;
    std::string error;
    if (!LoadAddon(addonPath, &addon, &error)) {
        std::fprintf(stderr, "whirlpane: %s\n", error.c_str());
        return 1;
    }

    SettingsStore store;
    if (command == "config") {
        ConfigOptions config;
        config.blanket = options.blanket;
        config.seconds = options.seconds;
        int status = RunConfig(addon, store, config);
        Session::Current().RaiseSignalAgain();
        return status;
    }
    int status = RunSaving(addon, store, options);
    if (options.presentation == Presentation::kRecording && status == 0)
        std::printf("%s\n", options.recordPath.c_str());
    Session::Current().RaiseSignalAgain();
    return status;
}
