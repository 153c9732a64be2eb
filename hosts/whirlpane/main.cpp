// The whirlpane command: the saver as a Linux user meets it.
//
//   whirlpane [run] [--window] [OPTIONS]
//   whirlpane record FILE.gif|FILE.png [OPTIONS]
//   whirlpane config [--blanket] [--addon PATH] [--seconds N]
//   whirlpane --root [--window-id ID] [OPTIONS]     (an XScreenSaver hack)

#include "Addon.h"
#include "Config.h"
#include "FatalErrors.h"
#include "Saving.h"
#include "Session.h"
#include "SettingsStore.h"
#include "XAuthority.h"

#include <platform/BootVolume.h>
#include <platform/HomeFolder.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* kUsage
    = "usage: whirlpane [run] [--window] [OPTIONS]\n"
      "       whirlpane record FILE.gif|FILE.png [OPTIONS]\n"
      "       whirlpane config [--blanket] [--addon PATH]\n"
      "       whirlpane --root [--window-id ID] [OPTIONS]   (as an XScreenSaver hack)\n"
      "options:\n"
      "  --seconds N         stop after N seconds (a recording: its length, 10 by default)\n"
      "  --blanket           drive the add-on through its C entry points\n"
      "  --addon PATH        the add-on to load\n"
      "  --cycle-speed N, --drawing-gap N, --drawing-speed N\n"
      "                      settings for this run only\n"
      "  --root              draw into $XSCREENSAVER_WINDOW, or the root window\n"
      "  --window-id ID      draw into the X window ID (decimal, or hex with 0x)\n"
      "  --fps               show the frame rate\n"
      "Options may also be written with one dash.\n";

int Usage(const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "whirlpane: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

bool ParseSeconds(const char* text, double* seconds)
{
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value) || value <= 0)
        return false;
    *seconds = value;
    return true;
}

// A whole 32-bit number, as stored settings may hold any.
bool ParseInt32(const std::string& text, int32* value)
{
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    *value = static_cast<int32>(parsed);
    return true;
}

// An X window id: decimal, or hexadecimal with 0x (either case).
bool ParseWindowId(const std::string& text, unsigned long* id, int base = 0)
{
    errno = 0;
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(text.c_str(), &end, base);
    if (errno != 0 || end == text.c_str() || *end != '\0' || text[0] == '-' || parsed > 0xffffffffULL)
        return false;
    *id = static_cast<unsigned long>(parsed);
    return true;
}

// XScreenSaver's hacks take their options with one dash; ours take two. Both are accepted.
std::string WithTwoDashes(const std::string& arg)
{
    if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-')
        return "-" + arg;
    return arg;
}

bool EndsWith(std::string text, const char* suffix)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t length = std::strlen(suffix);
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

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
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string command = "run";
    size_t next = 0;
    if (!args.empty() && args[0][0] != '-') {
        command = args[0];
        next = 1;
    }
    if (command == "help" || (!args.empty() && (WithTwoDashes(args[0]) == "--help" || args[0] == "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    SavingOptions options;
    std::string addonPath;
    bool root = false;
    bool hasWindowId = false;
    unsigned long windowId = 0;
    if (command == "record") {
        if (next >= args.size() || args[next][0] == '-')
            return Usage("record needs a file name ending in .gif or .png");
        options.presentation = Presentation::kRecording;
        options.recordPath = args[next++];
        if (!EndsWith(options.recordPath, ".gif") && !EndsWith(options.recordPath, ".png"))
            return Usage("the recording's name must end in .gif or .png");
    } else if (command != "run" && command != "config") {
        return Usage("unknown command \"" + command + "\"");
    }

    for (size_t i = next; i < args.size(); i++) {
        const std::string arg = WithTwoDashes(args[i]);
        if (arg == "--window" && command == "run") {
            options.presentation = Presentation::kWindow;
        } else if (arg == "--seconds") {
            if (i + 1 >= args.size() || !ParseSeconds(args[i + 1].c_str(), &options.seconds))
                return Usage("--seconds needs a positive number");
            i++;
        } else if (arg == "--cycle-speed" || arg == "--drawing-gap" || arg == "--drawing-speed") {
            if (command == "config")
                return Usage(arg + " sets a value for one run; config sets them with its sliders");
            int32 value;
            if (i + 1 >= args.size() || !ParseInt32(args[i + 1], &value))
                return Usage(arg + " needs a whole number from -2147483648 to 2147483647");
            const char* key = arg == "--cycle-speed" ? "CycleSpeed"
                : arg == "--drawing-gap"             ? "DrawingGap"
                                                     : "DrawingSpeed";
            options.overrides.emplace_back(key, value);
            i++;
        } else if (arg == "--root" && command == "run") {
            root = true;
        } else if (arg == "--window-id" && command == "run") {
            if (i + 1 >= args.size() || !ParseWindowId(args[i + 1], &windowId))
                return Usage("--window-id needs an X window id");
            hasWindowId = true;
            i++;
        } else if (arg == "--fps") {
            options.showFrameRate = true;
        } else if (arg == "--blanket") {
            options.blanket = true;
        } else if (arg == "--addon") {
            if (i + 1 >= args.size())
                return Usage("--addon needs a path");
            addonPath = args[++i];
        } else {
            return Usage("unknown option \"" + arg + "\"");
        }
    }

    // As a hack: the window XScreenSaver names, the one given, or the root window.
    if (root || hasWindowId) {
        options.presentation = Presentation::kForeignWindow;
        if (!hasWindowId) {
            const char* named = std::getenv("XSCREENSAVER_WINDOW");
            if (named != nullptr && *named != '\0' && !ParseWindowId(named, &windowId, 16))
                return Usage(std::string("XSCREENSAVER_WINDOW is not a window id: ") + named);
        }
        options.foreignWindow = windowId;
    } else if (options.showFrameRate) {
        return Usage("--fps shows the frame rate in a hack's window: use it with --root or --window-id");
    }

    // Without a home there is no folder of the user's to find the add-on in or to keep the
    // settings in, and no shared folder stands in for one.
    if ((addonPath.empty() && platform::ScreenSaverFolder().empty())
        || SettingsStore::DefaultPath().empty()) {
        std::fprintf(stderr, "whirlpane: %s\n", platform::NoHomeReason().c_str());
        return 1;
    }

    // Only the signals' thread runs yet, which reads no environment.
    if (options.presentation != Presentation::kRecording) {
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
    if (options.presentation == Presentation::kRecording && status == 0)
        std::printf("%s\n", options.recordPath.c_str());
    Session::Current().RaiseSignalAgain();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Before the signals' thread, which may already be one too many.
    ReportFatalErrors();
    Session::CatchSignals();
    // A write past the file size limit fails with EFBIG, as on a full disk, and is reported:
    // never a kill with a core dump halfway through storing the settings or a recording.
    std::signal(SIGXFSZ, SIG_IGN);
    return WithOutputChecked(RunCommand(argc, argv));
}
