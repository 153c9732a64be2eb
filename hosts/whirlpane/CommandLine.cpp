#include "CommandLine.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef WHIRLPANE_VERSION
#error "WHIRLPANE_VERSION is set by the build from the project's version"
#endif

namespace {

enum Command : unsigned {
    kRun = 1,
    kRecord = 2,
    kConfig = 4,
    kXScreenSaver = 8,
};

struct OptionInfo {
    const char* name;
    const char* value; // what follows it, or nullptr
    unsigned commands;
    const char* help;
};

// Each command's options, in the order its help lists them. --seconds means a little more
// for each command, so it has one entry per command.
const OptionInfo kOptions[] = {
    { "--window", nullptr, kRun, "save in a window instead of full screen" },
    { "--seconds", "N", kRun, "stop after N seconds (0.01 to 86400)" },
    { "--seconds", "N", kRecord, "the recording's length, 0.01 to 86400; 10 unless given" },
    { "--seconds", "N", kConfig, "close the panel by itself after N seconds (0.01 to 86400)" },
    { "--cycle-speed", "N", kRun | kRecord, "how fast the colours cycle, 0 to 10 (5); for this run only" },
    { "--drawing-gap", "N", kRun | kRecord, "seconds between two pictures, 0 to 10 (5); for this run only" },
    { "--drawing-speed", "N", kRun | kRecord, "how fast a picture grows, 1 to 9 (5); for this run only" },
    { "--blanket", nullptr, kRun | kRecord | kConfig, "drive the add-on through its Blanket C entry points" },
    { "--addon", "PATH", kRun | kRecord | kConfig, "load the add-on from PATH" },
    { "--root", nullptr, kRun, "as a hack: draw into $XSCREENSAVER_WINDOW, or the root window" },
    { "--window-id", "ID", kRun, "as a hack: draw into the X window ID (decimal, or hex with 0x)" },
    { "--fps", nullptr, kRun, "as a hack: show the frame rate" },
    { "--no-fps", nullptr, kRun, "as a hack: do not show the frame rate (the default)" },
    { "--display", "NAME", kRun | kConfig, "the X display to use instead of $DISPLAY" },
    { "--help", nullptr, kRun | kRecord | kConfig | kXScreenSaver, "show this help" },
};

struct CommandInfo {
    unsigned id;
    const char* name;
    const char* usage;
    const char* summary;
};

const CommandInfo kCommands[] = {
    { kRun, "run", "whirlpane [run] [OPTIONS]",
        "Saves the screen now, full screen, until a key, a click or a mouse move (or Ctrl-C,\n"
        "or SIGTERM). The default command. With -root or -window-id it runs as an XScreenSaver\n"
        "hack, which XScreenSaver stops with SIGTERM; a hack runs with the settings of its\n"
        "options and the defaults for the others, not with the stored ones." },
    { kRecord, "record", "whirlpane record FILE.gif|FILE.webm|FILE.png [OPTIONS]",
        "Records the saver into a file, with no display needed: an animated GIF, a WebM video\n"
        "(VP9), or a PNG of the frame at the end. The file appears under its name only once it\n"
        "is complete; Ctrl-C or SIGTERM ends a recording early with the frames so far." },
    { kConfig, "config", "whirlpane config [OPTIONS]",
        "Shows the settings panel, with the saver running beside it as a preview. Closing it\n"
        "(its close button, Escape or Ctrl+W) keeps the settings for every later run. While it\n"
        "is open, another whirlpane config raises it instead of opening a second one." },
    { kXScreenSaver, "xscreensaver", "whirlpane xscreensaver",
        "Adds Whirlpane to the list of programs in your ~/.xscreensaver, keeping everything\n"
        "else in it, so that xscreensaver-settings lists it; says so if it is there already.\n"
        "XScreenSaver lists only its own hacks until the user's file names another." },
};

const char* const kGeneralHelp
    = "usage: whirlpane [COMMAND] [OPTIONS]\n"
      "\n"
      "Whirlpane is a palette-animation screen saver. Commands:\n"
      "  run       save the screen now, until a key, a click or a mouse move (the default)\n"
      "  record    record the saver into FILE.gif, FILE.webm or FILE.png; no display needed\n"
      "  config    show the settings panel; closing it keeps the settings\n"
      "  xscreensaver\n"
      "            add Whirlpane to XScreenSaver's list of savers in ~/.xscreensaver\n"
      "\n"
      "As an XScreenSaver hack: whirlpane -root [-window-id ID] [OPTIONS]\n"
      "\n"
      "\"whirlpane COMMAND --help\" lists a command's options, \"whirlpane --version\" shows\n"
      "the version. Options may be written with one dash or two.\n";

const CommandInfo* FindCommand(const std::string& name)
{
    for (const CommandInfo& command : kCommands) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

const OptionInfo* FindOption(const std::string& name, unsigned command)
{
    for (const OptionInfo& option : kOptions) {
        if (name == option.name && (option.commands & command) != 0)
            return &option;
    }
    return nullptr;
}

std::string Written(const OptionInfo& option)
{
    return option.value != nullptr ? std::string(option.name) + " " + option.value : option.name;
}

void PrintCommandHelp(const CommandInfo& command)
{
    std::printf("usage: %s\n\n%s\n\noptions:\n", command.usage, command.summary);
    for (const OptionInfo& option : kOptions) {
        if ((option.commands & command.id) != 0)
            std::printf("  %-18s %s\n", Written(option).c_str(), option.help);
    }
    std::printf("Options may be written with one dash or two.\n");
}

// Text from outside, fit for a one-line message: at most 120 characters, bytes that are not
// printable (a terminal's escape sequences among them) as \xNN.
std::string Quoted(const std::string& text)
{
    const size_t kMaxQuoted = 120;
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size() && i < kMaxQuoted; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            quoted += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            quoted += escaped;
        }
    }
    if (text.size() > kMaxQuoted)
        quoted += "...";
    return quoted + "\"";
}

int Refuse(const std::string& problem)
{
    std::fprintf(stderr, "whirlpane: %s\n", problem.c_str());
    return 2;
}

int RefuseOption(const CommandInfo& command, const std::string& written)
{
    std::string options;
    for (const OptionInfo& option : kOptions) {
        if ((option.commands & command.id) != 0)
            options += (options.empty() ? "" : ", ") + Written(option);
    }
    std::fprintf(stderr, "whirlpane: %s has no option %s\n%s takes %s\n", command.name,
        Quoted(written).c_str(), command.name, options.c_str());
    return 2;
}

// Numbers are read whole: no blanks before them, nothing after them.
bool StartsWell(const std::string& text)
{
    return !text.empty() && !std::isspace(static_cast<unsigned char>(text[0]));
}

bool ParseSeconds(const std::string& text, double* seconds)
{
    if (!StartsWell(text))
        return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < kMinSeconds || value > kMaxSeconds)
        return false;
    *seconds = value;
    return true;
}

// A whole 32-bit number, as stored settings may hold any.
bool ParseInt32(const std::string& text, int32* value)
{
    if (!StartsWell(text))
        return false;
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    *value = static_cast<int32>(parsed);
    return true;
}

// An X window id from 1 to kMaxWindowId, the rule of XScreenSaver's own hacks: hexadecimal
// after 0x (or 0X), otherwise decimal. XScreenSaver and MATE's screen saver name the window
// in hexadecimal, xsecurelock in decimal. Blanks around it are taken where XScreenSaver's
// hacks take them (XSCREENSAVER_WINDOW), never in a command line's value.
bool ParseWindowId(std::string text, bool blanksAround, unsigned long* id)
{
    if (blanksAround) {
        const char* const kBlanks = " \t\n\v\f\r";
        size_t first = text.find_first_not_of(kBlanks);
        if (first == std::string::npos)
            return false;
        text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    }
    bool hexadecimal = false;
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        hexadecimal = true;
    }
    if (digits.empty() || digits.size() > 20)
        return false;
    for (char c : digits) {
        if (!(hexadecimal ? std::isxdigit(static_cast<unsigned char>(c))
                          : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    }
    errno = 0;
    unsigned long long parsed = std::strtoull(digits.c_str(), nullptr, hexadecimal ? 16 : 10);
    if (errno != 0 || parsed < 1 || parsed > kMaxWindowId)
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

const char* const kWindowIdRange = "from 1 to 0x1fffffff";

} // namespace

int ParseCommandLine(const std::vector<std::string>& args, CommandLine* line)
{
    size_t next = 0;
    const CommandInfo* command = &kCommands[0];
    if (!args.empty() && (args[0] == "help" || WithTwoDashes(args[0]) == "--help" || args[0] == "-h")) {
        if (args.size() > 1) {
            if (const CommandInfo* named = FindCommand(args[1])) {
                PrintCommandHelp(*named);
                return 0;
            }
            return Refuse("no command " + Quoted(args[1]) + "; the commands are run, record, config and xscreensaver");
        }
        std::fputs(kGeneralHelp, stdout);
        return 0;
    }
    if (!args.empty() && !args[0].empty() && args[0][0] != '-') {
        command = FindCommand(args[0]);
        if (command == nullptr) {
            return Refuse("no command " + Quoted(args[0])
                + "; the commands are run, record, config and xscreensaver (see \"whirlpane --help\")");
        }
        next = 1;
    }
    line->command = command->name;
    SavingOptions& options = line->saving;

    bool root = false;
    bool hasWindowId = false;
    bool window = false;
    std::string windowWritten;
    std::string fpsWritten;
    unsigned long windowId = 0;
    bool hasFile = false;

    for (size_t i = next; i < args.size(); i++) {
        const std::string& written = args[i];
        if (written == "-h" || WithTwoDashes(written) == "--help") {
            PrintCommandHelp(*command);
            return 0;
        }
        if (WithTwoDashes(written) == "--version") {
            std::printf("whirlpane %s\n", WHIRLPANE_VERSION);
            return 0;
        }
        if (written.empty() || written[0] != '-') {
            if (command->id != kRecord)
                return Refuse(std::string(command->name) + " takes no file name: " + Quoted(written));
            if (hasFile)
                return Refuse("record takes one file name, not also " + Quoted(written));
            if (!EndsWith(written, ".gif") && !EndsWith(written, ".webm") && !EndsWith(written, ".png"))
                return Refuse("the recording's name must end in .gif, .webm or .png: " + Quoted(written));
            options.recordPath = written;
            hasFile = true;
            continue;
        }
        const std::string name = WithTwoDashes(written);
        // Not in the help: how the settings window runs its preview where it cannot embed a
        // window, the frames going down the socket it hands over as this descriptor.
        if (name == "--preview-fd" && command->id == kRun) {
            int32 fd = -1;
            if (i + 1 >= args.size() || !ParseInt32(args[++i], &fd) || fd < 3 || fd > 1023)
                return Refuse("--preview-fd needs a descriptor from 3 to 1023");
            options.streamSocket = fd;
            continue;
        }
        const OptionInfo* option = FindOption(name, command->id);
        if (option == nullptr)
            return RefuseOption(*command, written);
        std::string value;
        if (option->value != nullptr) {
            if (i + 1 >= args.size())
                value = "";
            else
                value = args[++i];
        }

        if (name == "--window") {
            window = true;
            windowWritten = written;
        } else if (name == "--seconds") {
            if (!ParseSeconds(value, &options.seconds))
                return Refuse("--seconds needs a number of seconds from 0.01 to 86400 (a day)");
        } else if (name == "--cycle-speed" || name == "--drawing-gap" || name == "--drawing-speed") {
            int32 setting;
            if (!ParseInt32(value, &setting))
                return Refuse(name + " needs a whole number from -2147483648 to 2147483647");
            const char* key = name == "--cycle-speed" ? "CycleSpeed"
                : name == "--drawing-gap"             ? "DrawingGap"
                                                      : "DrawingSpeed";
            options.overrides.emplace_back(key, setting);
        } else if (name == "--root") {
            root = true;
        } else if (name == "--window-id") {
            if (!ParseWindowId(value, false, &windowId)) {
                return Refuse(std::string("--window-id needs an X window id ") + kWindowIdRange
                    + ", in decimal or in hexadecimal with 0x");
            }
            hasWindowId = true;
        } else if (name == "--fps") {
            options.showFrameRate = true;
            fpsWritten = written;
        } else if (name == "--no-fps") {
            options.showFrameRate = false;
        } else if (name == "--display") {
            if (value.empty())
                return Refuse("--display needs the name of an X display, such as :0");
            // Read by SDL and Xlib when they open the display, long after this.
            setenv("DISPLAY", value.c_str(), 1);
        } else if (name == "--blanket") {
            options.blanket = true;
        } else if (name == "--addon") {
            if (value.empty())
                return Refuse("--addon needs a path");
            line->addonPath = value;
        }
    }

    if (command->id == kRecord) {
        if (!hasFile)
            return Refuse("record needs a file name ending in .gif, .webm or .png");
        options.presentation = Presentation::kRecording;
        return -1;
    }
    if (command->id == kConfig || command->id == kXScreenSaver)
        return -1;

    if (options.streamSocket >= 0) {
        if (root || hasWindowId || window)
            return Refuse("--preview-fd sends the frames to the settings window, not to a window");
        options.presentation = Presentation::kFrameStream;
        return -1;
    }

    // As a hack: the window XScreenSaver names, the one given, or the root window. The
    // conventions of XScreenSaver's hacks allow options that cannot apply; each is named once.
    if (root || hasWindowId) {
        options.presentation = Presentation::kForeignWindow;
        if (!hasWindowId) {
            const char* named = std::getenv("XSCREENSAVER_WINDOW");
            if (named != nullptr && !ParseWindowId(named, true, &windowId)) {
                return Refuse(std::string("XSCREENSAVER_WINDOW is not an X window id ") + kWindowIdRange
                    + " (decimal, or hexadecimal with 0x): " + Quoted(named));
            }
        }
        options.foreignWindow = windowId;
        if (window) {
            std::fprintf(stderr, "whirlpane: ignoring %s: as a hack the saver draws into the window "
                "it is given\n", windowWritten.c_str());
        }
    } else {
        if (window)
            options.presentation = Presentation::kWindow;
        if (options.showFrameRate) {
            std::fprintf(stderr, "whirlpane: ignoring %s: the frame rate is shown only in a hack's "
                "window (-root or -window-id)\n", fpsWritten.c_str());
            options.showFrameRate = false;
        }
    }
    return -1;
}
