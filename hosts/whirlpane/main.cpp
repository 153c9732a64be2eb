// The whirlpane command: the saver as a Linux user meets it. Its arguments are read in
// CommandLine.cpp.

#include "Addon.h"
#include "ChildSignals.h"
#include "CommandLine.h"
#include "Config.h"
#include "FatalErrors.h"
#include "Saving.h"
#include "Session.h"
#include "SettingsStore.h"
#include "XAuthority.h"
#include "XScreenSaverList.h"

#include <platform/BootVolume.h>
#include <platform/HomeFolder.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Standard output once the command is done: what failed to reach it (a full disk, a pipe
// closed while SIGPIPE is ignored) fails the command, though what it did stays done.
int WithOutputChecked(int status)
{
    int failure = std::fflush(stdout) != 0 ? errno : 0;
    if (failure == 0 && std::ferror(stdout))
        failure = EIO;
    if (failure == 0)
        return status;
    std::fprintf(stderr, "whirlpane: cannot write to the standard output: %s\n", std::strerror(failure));
    return status == 0 ? 1 : status;
}

int RunCommand(int argc, char** argv)
{
    // As given: only option names are read with two dashes, so that a value such as
    // "-2147483648" or a path stays as it was written.
    CommandEnvironment environment;
    if (const char* window = std::getenv("XSCREENSAVER_WINDOW"))
        environment.xscreensaverWindow = window;
    CommandLine line;
    ParsedCommandLine parsed
        = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), environment, &line);
    std::fputs(parsed.out.c_str(), stdout);
    std::fputs(parsed.err.c_str(), stderr);
    if (parsed.status >= 0)
        return parsed.status;
    // SDL and Xlib read it when they open the display, long after this.
    if (!line.display.empty())
        setenv("DISPLAY", line.display.c_str(), 1);
    const std::string& command = line.command;
    const std::string& addonPath = line.addonPath;
    SavingOptions& options = line.saving;
    if (command == "xscreensaver")
        return AddHackToXScreenSaver();

    // Without a home there is no user folder to find the add-on in or to keep the
    // settings in, and no shared folder stands in for one.
    if ((addonPath.empty() && platform::ScreenSaverFolder().empty())
        || SettingsStore::DefaultPath().empty()) {
        std::fprintf(stderr, "whirlpane: %s\n", platform::NoHomeReason().c_str());
        return 1;
    }

    const PresentationTraits& traits = TraitsOf(options.presentation);
    // Only the signals' thread runs yet, which reads no environment.
    if (!traits.recordsFile) {
        std::string warning = AvoidSpecialXAuthority();
        if (!warning.empty())
            std::fprintf(stderr, "whirlpane: %s\n", warning.c_str());
    }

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
    if (traits.recordsFile && status == 0)
        std::printf("%s\n", options.recordPath.c_str());
    Session::Current().RaiseSignalAgain();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Before the signals' thread, which may already be one too many.
    ReportFatalErrors();
    StartChildrenWithCleanSignals();
    Session::CatchSignals();
    // A write past the file size limit fails with EFBIG, as on a full disk, and is reported:
    // never a kill with a core dump halfway through storing the settings or a recording.
    std::signal(SIGXFSZ, SIG_IGN);
    return WithOutputChecked(RunCommand(argc, argv));
}
