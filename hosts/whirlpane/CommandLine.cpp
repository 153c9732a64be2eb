/*
 * Turns the arguments into a CommandLine for the caller to act on and a status that says whether
 * to go on. Two tables drive it: kCommands names the commands, and kOptions maps each option, for
 * the commands that take it, to a handler. Read settles the command, then feeds the remaining
 * arguments one by one to handlers or to TakeFileName, which record what they find in a shared
 * Parse. A handler returns -1 to go on or an exit status that ends the reading at once. Conclude
 * runs last, because the choice of presentation and the clashes between options can be judged only
 * when all of them are known.
 */
#include "CommandLine.h"

#include "SettingsStore.h"

#include <platform/QuotedText.h>
#include <platform/RecordingName.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef WHIRLPANE_VERSION
#error "WHIRLPANE_VERSION is set by the build from the project's version"
#endif

namespace {

using platform::QuotedText;

// Each command is a single bit, so that one option can name several commands in a mask: kRun |
// kRecord is 3, and testing it against kConfig (4) gives 0.
enum Command : unsigned {
    kRun = 1,
    kRecord = 2,
    kConfig = 4,
    kXScreenSaver = 8,
};
const unsigned kEveryCommand = kRun | kRecord | kConfig | kXScreenSaver;

// Declared apart from its definition to carry the attribute, which makes the compiler check the
// arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats in two passes: the first only measures the text, the second writes it into a string of
// exactly that length.
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy, taken before it.
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // vsnprintf returns a negative length on an error; the text is then empty.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size counts the terminating null, which lands on the string's own terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

// The limits as the help and the messages write them.
const std::string kSecondsRange = Format("%g to %g", kMinSeconds, kMaxSeconds);
// The # flag writes the 0x prefix, so this reads "from 1 to 0x1fffffff".
const std::string kWindowIdRange = Format("from 1 to %#lx", kMaxWindowId);
const std::string kInt32Range = Format("from %d to %d", INT32_MIN, INT32_MAX);
const std::string kDescriptorRange
    = Format("from %d to %d", kMinPreviewDescriptor, kMaxPreviewDescriptor);

// Numbers are read whole: no blanks before them, nothing after them.
bool StartsWell(const std::string& text)
{
    // The C parsers skip leading blanks by themselves and read an empty text as 0 with nothing
    // left over, so both cases have to be caught before calling them. The cast matters because
    // isspace is undefined for a negative char.
    return !text.empty() && !std::isspace(static_cast<unsigned char>(text[0]));
}

// Leaves *seconds alone unless the whole text is a number in range, so callers can pass the field
// to be set directly.
bool ParseSeconds(const std::string& text, double* seconds)
{
    if (!StartsWell(text))
        return false;
    // strtod sets errno on an overflow but does not clear it on success, so a value left by an
    // earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // *end catches trailing text such as the s of "5s". isfinite is needed for "nan", which strtod
    // accepts and which would pass both range comparisons, since each is false for it.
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
    // Base 10 is fixed: "010" is ten, and "0x5" stops at the x and is refused.
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    // long long is wider than 32 bits, so "3000000000" arrives intact and fails the range check; a
    // number too long even for long long sets errno.
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    *value = static_cast<int32>(parsed);
    return true;
}

// An X window id from 1 to kMaxWindowId, as XScreenSaver's hacks read it: hexadecimal
// after 0x (or 0X), otherwise decimal. XScreenSaver and MATE's screen saver name the window
// in hexadecimal, xsecurelock in decimal. Blanks around it are taken where XScreenSaver's
// hacks take them (XSCREENSAVER_WINDOW), never in a command line's value.
bool ParseWindowId(std::string text, bool blanksAround, unsigned long* id)
{
    if (blanksAround) {
        const char* const kBlanks = " \t\n\v\f\r";
        size_t first = text.find_first_not_of(kBlanks);
        // Nothing but blanks, or nothing at all.
        if (first == std::string::npos)
            return false;
        // For " 0x2a" followed by a newline, first is 1 and the last non-blank is at 4, so 4
        // characters are kept: "0x2a".
        text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    }
    bool hexadecimal = false;
    std::string digits = text;
    // At least one character must follow the prefix. A bare "0x" stays as it is and fails the
    // decimal digit check at its x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        hexadecimal = true;
    }
    // The largest 64-bit number has 20 decimal digits. Leading zeros count towards the limit too.
    if (digits.empty() || digits.size() > 20)
        return false;
    // strtoull alone would take a sign, and turn "-1" into a huge number, or accept blanks or a
    // second 0x. With each character checked here, it needs no end pointer below.
    for (char c : digits) {
        if (!(hexadecimal ? std::isxdigit(static_cast<unsigned char>(c))
                          : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    }
    errno = 0;
    unsigned long long parsed = std::strtoull(digits.c_str(), nullptr, hexadecimal ? 16 : 10);
    // "0x1fffffff" is the last id taken and "0x20000000" is refused. Since 0 is refused too, a
    // windowId of 0 can stand for no window named.
    if (errno != 0 || parsed < 1 || parsed > kMaxWindowId)
        return false;
    *id = static_cast<unsigned long>(parsed);
    return true;
}


// What one reading of the command line has found so far.
struct Parse {
    // The caller's object, not owned. ParseCommandLine sets it before Read starts, and the
    // handlers use it without a check.
    CommandLine* line = nullptr;
    ParsedCommandLine result;
    // A bit of Command. It selects which entries of kOptions apply, and stays at run when no
    // command is named.
    unsigned command = kRun;
    // Which kinds of presentation the options asked for; Conclude hands it to PresentationFor.
    PresentationRequest request;
    // Set by --window-id, which then wins over XSCREENSAVER_WINDOW: the variable is not even read.
    bool hasWindowId = false;
    unsigned long windowId = 0;
    // As the user wrote them, to name them when they are ignored.
    std::string windowWritten;
    std::string fpsWritten;
};

// Adds the problem to the error text and returns the exit status of a wrong command line, so that
// a handler can end with "return Refuse(...)".
int Refuse(Parse& parse, const std::string& problem)
{
    parse.result.err += "whirlpane: " + problem + "\n";
    return 2;
}

// Each takes one option (its value, when it has one) into the parse. -1 to go on, otherwise
// the exit status.
using OptionHandler = int (*)(Parse& parse, const std::string& written, const std::string& value);

// Declared ahead because of a circle: kOptions names ShowHelp, and ShowHelp prints its text from
// kOptions.
int ShowHelp(Parse& parse, const std::string&, const std::string&);

// Status 0 ends the reading, so arguments after --version are not looked at, while a wrong one
// before it has already ended the run with 2.
int ShowVersion(Parse& parse, const std::string&, const std::string&)
{
    parse.result.out = std::string("whirlpane ") + WHIRLPANE_VERSION + "\n";
    return 0;
}

int TakeWindow(Parse& parse, const std::string& written, const std::string&)
{
    parse.request.window = true;
    parse.windowWritten = written;
    return -1;
}

int TakeSeconds(Parse& parse, const std::string&, const std::string& value)
{
    // Written straight into the options, so the last of several --seconds counts.
    if (!ParseSeconds(value, &parse.line->saving.seconds))
        return Refuse(parse, "--seconds needs a number of seconds from " + kSecondsRange + " (a day)");
    return -1;
}

// Shared by the three settings' options. It takes the full 32-bit range, not just the range the
// help gives. A repeated option adds a second entry after the first instead of replacing it.
int TakeSetting(Parse& parse, const std::string& name, const char* key, const std::string& value)
{
    int32 setting;
    if (!ParseInt32(value, &setting))
        return Refuse(parse, name + " needs a whole number " + kInt32Range);
    parse.line->saving.overrides.emplace_back(key, setting);
    return -1;
}

int TakeCycleSpeed(Parse& parse, const std::string&, const std::string& value)
{
    // The index ties this to the order of kSettingKeys: cycle speed, drawing gap, drawing speed.
    // The handlers must change together with that array.
    return TakeSetting(parse, "--cycle-speed", kSettingKeys[0], value);
}

int TakeDrawingGap(Parse& parse, const std::string&, const std::string& value)
{
    return TakeSetting(parse, "--drawing-gap", kSettingKeys[1], value);
}

int TakeDrawingSpeed(Parse& parse, const std::string&, const std::string& value)
{
    return TakeSetting(parse, "--drawing-speed", kSettingKeys[2], value);
}

int TakeBlanket(Parse& parse, const std::string&, const std::string&)
{
    parse.line->saving.blanket = true;
    return -1;
}

int TakeAddon(Parse& parse, const std::string&, const std::string& value)
{
    // Also the case of --addon as the last argument, since a missing value arrives as an empty
    // one.
    if (value.empty())
        return Refuse(parse, "--addon needs a path");
    parse.line->addonPath = value;
    return -1;
}

int TakeRoot(Parse& parse, const std::string&, const std::string&)
{
    parse.request.hack = true;
    return -1;
}

// Implies --root: an id is enough to run as a hack.
int TakeWindowId(Parse& parse, const std::string&, const std::string& value)
{
    if (!ParseWindowId(value, false, &parse.windowId))
        return Refuse(parse, "--window-id needs an X window id " + kWindowIdRange
                + ", in decimal or in hexadecimal with 0x");
    parse.hasWindowId = true;
    parse.request.hack = true;
    return -1;
}

int TakeFps(Parse& parse, const std::string& written, const std::string&)
{
    parse.line->saving.showFrameRate = true;
    // Kept for the note in Conclude, which names the option with the dashes the user typed.
    parse.fpsWritten = written;
    return -1;
}

int TakeNoFps(Parse& parse, const std::string&, const std::string&)
{
    // Between --fps and --no-fps the later one wins.
    parse.line->saving.showFrameRate = false;
    return -1;
}

int TakeDisplay(Parse& parse, const std::string&, const std::string& value)
{
    if (value.empty())
        return Refuse(parse, "--display needs the name of an X display, such as :0");
    parse.line->display = value;
    return -1;
}

int TakePreviewDescriptor(Parse& parse, const std::string&, const std::string& value)
{
    int32 fd = -1;
    // The bounds keep out the standard streams: 2 is refused and 3 is the first accepted.
    if (!ParseInt32(value, &fd) || fd < kMinPreviewDescriptor || fd > kMaxPreviewDescriptor)
        return Refuse(parse, "--preview-fd needs a descriptor " + kDescriptorRange);
    parse.line->saving.streamSocket = fd;
    parse.request.stream = true;
    return -1;
}

// One row of kOptions. Rows are built at start-up in the order of definition within this file, and
// some of their help is made from kSecondsRange, so that string has to stay above the table.
struct OptionInfo {
    const char* name;
    const char* value; // what follows it, or nullptr
    // A mask of Command bits. Two rows may share a name as long as their masks do not overlap;
    // otherwise FindOption returns the earlier one.
    unsigned commands;
    // Empty for an option left out of the help.
    std::string help;
    OptionHandler handle;
};

// Each command's options, in the order its help lists them. --seconds means a little more
// for each command, so it has one entry per command.
const OptionInfo kOptions[] = {
    { "--window", nullptr, kRun, "save in a window instead of full screen", TakeWindow },
    { "--seconds", "N", kRun, "stop after N seconds (" + kSecondsRange + ")", TakeSeconds },
    { "--seconds", "N", kRecord,
        Format("the recording's length, %s; %g unless given", kSecondsRange.c_str(), kDefaultRecordingSeconds),
        TakeSeconds },
    { "--seconds", "N", kConfig, "close the panel by itself after N seconds (" + kSecondsRange + ")",
        TakeSeconds },
    { "--cycle-speed", "N", kRun | kRecord, "how fast the colours cycle, 0 to 10 (5); for this run only",
        TakeCycleSpeed },
    { "--drawing-gap", "N", kRun | kRecord, "seconds between two pictures, 0 to 10 (5); for this run only",
        TakeDrawingGap },
    { "--drawing-speed", "N", kRun | kRecord, "how fast a picture grows, 1 to 9 (5); for this run only",
        TakeDrawingSpeed },
    { "--blanket", nullptr, kRun | kRecord | kConfig, "drive the add-on through its Blanket C entry points",
        TakeBlanket },
    { "--addon", "PATH", kRun | kRecord | kConfig, "load the add-on from PATH", TakeAddon },
    { "--root", nullptr, kRun, "as a hack: draw into $XSCREENSAVER_WINDOW, or the root window", TakeRoot },
    { "--window-id", "ID", kRun, "as a hack: draw into the X window ID (decimal, or hex with 0x)",
        TakeWindowId },
    { "--fps", nullptr, kRun, "as a hack: show the frame rate", TakeFps },
    { "--no-fps", nullptr, kRun, "as a hack: do not show the frame rate (the default)", TakeNoFps },
    { "--display", "NAME", kRun | kConfig, "the X display to use instead of $DISPLAY", TakeDisplay },
    { "--help", nullptr, kEveryCommand, "show this help", ShowHelp },
    { "--version", nullptr, kEveryCommand, "", ShowVersion },
    // How the settings window runs its preview where it cannot embed a window: the frames
    // go down the socket it hands over as this descriptor.
    { "--preview-fd", "FD", kRun, "", TakePreviewDescriptor },
};

struct CommandInfo {
    unsigned id;
    const char* name;
    const char* usage;
    const char* summary;
};

// run has to stay first: Read starts from kCommands[0] when no command is named, and CommandOf
// falls back on it.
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

// The commands are listed here by hand, as they are in Read's two "no command" messages, so a new
// row in kCommands has to be added in those places as well.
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

const CommandInfo& CommandOf(unsigned id)
{
    for (const CommandInfo& command : kCommands) {
        if (command.id == id)
            return command;
    }
    return kCommands[0];
}

// The name must match exactly, so "--seconds=5" is not found. For --seconds under record, the
// first row's mask is 1, and 1 & 2 is 0, so it is passed over and the second row matches.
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

std::string CommandHelp(const CommandInfo& command)
{
    std::string help = Format("usage: %s\n\n%s\n\noptions:\n", command.usage, command.summary);
    for (const OptionInfo& option : kOptions) {
        // The column of 18 holds the longest entry shown, "--drawing-speed N", which has 17
        // characters. A longer one would push its own text to the right.
        if ((option.commands & command.id) != 0 && !option.help.empty())
            help += Format("  %-18s %s\n", Written(option).c_str(), option.help.c_str());
    }
    return help + "Options may be written with one dash or two.\n";
}

int ShowHelp(Parse& parse, const std::string&, const std::string&)
{
    parse.result.out = CommandHelp(CommandOf(parse.command));
    return 0;
}

// Also reached by an option that exists but belongs to another command, such as --root after
// record. The list it offers leaves out the same options as the help does.
int RefuseOption(Parse& parse, const std::string& written)
{
    const CommandInfo& command = CommandOf(parse.command);
    std::string options;
    for (const OptionInfo& option : kOptions) {
        if ((option.commands & command.id) != 0 && !option.help.empty())
            options += (options.empty() ? "" : ", ") + Written(option);
    }
    parse.result.err += Format("whirlpane: %s has no option %s\n%s takes %s\n", command.name,
        QuotedText(written).c_str(), command.name, options.c_str());
    return 2;
}

// XScreenSaver's hacks take their options with one dash; ours take two. Both are accepted.
std::string WithTwoDashes(const std::string& arg)
{
    // "-root" becomes "--root". A two-character argument such as "-h" is left alone, which is why
    // Read handles that one by itself.
    if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-')
        return "-" + arg;
    return arg;
}

// Takes an argument that does not start with a dash, or is empty. Only record has a use for one.
int TakeFileName(Parse& parse, const std::string& written)
{
    SavingOptions& options = parse.line->saving;
    if (parse.command != kRecord)
        return Refuse(parse, std::string(CommandOf(parse.command).name) + " takes no file name: " + QuotedText(written));
    // request.record doubles as the mark that a name was already taken.
    if (parse.request.record)
        return Refuse(parse, "record takes one file name, not also " + QuotedText(written));
    std::optional<platform::RecordingFormat> format = platform::RecordingFormatOf(written);
    if (!format)
        return Refuse(parse, "the recording's name must end in .gif, .webm or .png: " + QuotedText(written));
    options.recordPath = written;
    options.recordFormat = *format;
    parse.request.record = true;
    return -1;
}

// What follows from all the options together. -1 to run, otherwise the exit status.
int Conclude(Parse& parse, const CommandEnvironment& environment)
{
    SavingOptions& options = parse.line->saving;
    // Can be checked only now, as the file name may stand before, between or after the options.
    if (parse.command == kRecord && !parse.request.record)
        return Refuse(parse, "record needs a file name ending in .gif, .webm or .png");
    // Refused before PresentationFor has to reduce the request to a single presentation.
    if (parse.request.stream && (parse.request.hack || parse.request.window))
        return Refuse(parse, "--preview-fd sends the frames to the settings window, not to a window");
    options.presentation = PresentationFor(parse.request);
    const PresentationTraits& traits = TraitsOf(options.presentation);
    // Other commands are done here: --window, --fps and the hack options belong to run alone, so
    // there is nothing left to reconcile for them.
    if (parse.command != kRun || traits.offScreen)
        return -1;

    // The conventions of XScreenSaver's hacks allow options that cannot apply; each is
    // named once, and the run goes on.
    if (traits.givenWindow) {
        // The window given, the one XScreenSaver names, or the root window.
        if (!parse.hasWindowId && environment.xscreensaverWindow
            && !ParseWindowId(*environment.xscreensaverWindow, true, &parse.windowId)) {
            // A variable that is set but unreadable, even empty or blank, ends the run instead of
            // falling back on the root window.
            return Refuse(parse, "XSCREENSAVER_WINDOW is not an X window id " + kWindowIdRange
                    + " (decimal, or hexadecimal with 0x): " + QuotedText(*environment.xscreensaverWindow));
        }
        // From --window-id, else from the variable, else still 0.
        options.foreignWindow = parse.windowId;
        if (parse.request.window) {
            // Only a note: the status stays -1, so the caller can find text in err even when the
            // command is to run.
            parse.result.err += "whirlpane: ignoring " + parse.windowWritten
                + ": as a hack the saver draws into the window it is given\n";
        }
    } else if (options.showFrameRate) {
        parse.result.err += "whirlpane: ignoring " + parse.fpsWritten
            + ": the frame rate is shown only in a hack's window (-root or -window-id)\n";
        // Cleared so that the options passed on agree with the note.
        options.showFrameRate = false;
    }
    return -1;
}

// Fills the parse and returns the status for the result: -1, 0 or 2.
int Read(const std::vector<std::string>& args, const CommandEnvironment& environment, Parse& parse)
{
    size_t next = 0;
    const CommandInfo* command = &kCommands[0];
    // Only the first argument asks for the general help. "whirlpane run --help" goes through the
    // loop instead and ShowHelp prints the help of run.
    if (!args.empty() && (args[0] == "help" || WithTwoDashes(args[0]) == "--help" || args[0] == "-h")) {
        if (args.size() > 1) {
            // "help record" and "--help record" both print record's help; arguments after the
            // command's name are not read.
            if (const CommandInfo* named = FindCommand(args[1])) {
                parse.result.out = CommandHelp(*named);
                return 0;
            }
            return Refuse(parse, "no command " + QuotedText(args[1]) + "; the commands are run, record, config and xscreensaver");
        }
        parse.result.out = kGeneralHelp;
        return 0;
    }
    // A first argument without a dash has to be a command, so a file name alone is refused here.
    // An empty one passes on to the loop, where TakeFileName refuses it because the command is
    // run.
    if (!args.empty() && !args[0].empty() && args[0][0] != '-') {
        command = FindCommand(args[0]);
        if (command == nullptr) {
            return Refuse(parse, "no command " + QuotedText(args[0])
                + "; the commands are run, record, config and xscreensaver (see \"whirlpane --help\")");
        }
        next = 1;
    }
    parse.line->command = command->name;
    parse.command = command->id;

    // Stops at the first argument that is wrong or asks for help or the version; those before it
    // have already changed the CommandLine.
    for (size_t i = next; i < args.size(); i++) {
        const std::string& written = args[i];
        int status = -1;
        if (written.empty() || written[0] != '-') {
            status = TakeFileName(parse, written);
        } else {
            const std::string name = written == "-h" ? "--help" : WithTwoDashes(written);
            const OptionInfo* option = FindOption(name, command->id);
            if (option == nullptr)
                return RefuseOption(parse, written);
            // A missing value is an empty one, which every option that takes one refuses.
            std::string value;
            // The next argument is taken whatever it looks like, so that a negative number such as
            // "-5" can be a value. It also means that in "--addon --blanket" the path is
            // "--blanket". Advancing i keeps the value from being read again as an option.
            if (option->value != nullptr && i + 1 < args.size())
                value = args[++i];
            status = option->handle(parse, written, value);
        }
        if (status >= 0)
            return status;
    }
    return Conclude(parse, environment);
}

} // namespace

// Needs a valid line, and does not reset it: fields that no option sets keep what the caller put
// there. With a status other than -1 it may be partly filled and should not be acted on.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args,
    const CommandEnvironment& environment, CommandLine* line)
{
    Parse parse;
    parse.line = line;
    parse.result.status = Read(args, environment, parse);
    return parse.result;
}
