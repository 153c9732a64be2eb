// The whirlpane command's arguments read without running anything: what each command line
// asks for, what it is refused for, and what it leaves of the environment.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// here when one is added.
const char* PresentationName(Presentation presentation)
{
    switch (presentation) {
    case Presentation::kFullScreen:
        return "full-screen";
    case Presentation::kWindow:
        return "window";
    case Presentation::kRecording:
        return "recording";
    case Presentation::kForeignWindow:
        return "foreign-window";
    case Presentation::kFrameStream:
        return "frame-stream";
    }
    // An enum variable can hold a value outside its enumerators; without this return such a value
    // would run off the end of the function, which is undefined behaviour.
    return "?";
}

const char* FormatName(platform::RecordingFormat format)
{
    switch (format) {
    case platform::RecordingFormat::kFromExtension:
        return "from-extension";
    case platform::RecordingFormat::kGif:
        return "gif";
    case platform::RecordingFormat::kWebm:
        return "webm";
    case platform::RecordingFormat::kPng:
        return "png";
    }
    return "?";
}

// What a command line asks for, in one line: the command, the presentation, then each
// field that differs from its default.
std::string Described(const CommandLine& line)
{
    // The order of the fields is fixed here and not by the command line: "record --seconds 3
    // dir/x.WebM --blanket" reads back as seconds, file, format, blanket. The expected strings in
    // the tests must keep to this order.
    const SavingOptions& saving = line.saving;
    std::string text = line.command + " " + PresentationName(saving.presentation);
    auto add = [&text](const std::string& field) { text += " " + field; };
    // Zero stands for no length given. It cannot be mistaken for a real one, since the smallest
    // length accepted is 0.01.
    if (saving.seconds != 0) {
        char seconds[32];
        // %g drops trailing zeros, so 2.5 gives "2.5" and 86400 gives "86400". It keeps six
        // significant digits: a difference beyond them would not show in the text.
        std::snprintf(seconds, sizeof seconds, "%g", saving.seconds);
        add(std::string("seconds=") + seconds);
    }
    // The format is told only together with a path, so a format set without a file name goes
    // unseen here.
    if (!saving.recordPath.empty())
        add("file=" + saving.recordPath + " format=" + FormatName(saving.recordFormat));
    // A hack's window may still be unknown after parsing: "-root" with no window from the
    // environment reads just "run foreign-window".
    if (saving.foreignWindow != 0)
        add("window=" + std::to_string(saving.foreignWindow));
    // The test is for a negative number and not for zero, because 0 is itself a valid descriptor.
    if (saving.streamSocket >= 0)
        add("socket=" + std::to_string(saving.streamSocket));
    if (saving.showFrameRate)
        add("fps");
    if (saving.blanket)
        add("blanket");
    for (const auto& [key, value] : saving.overrides)
        add(key + "=" + std::to_string(value));
    if (!line.addonPath.empty())
        add("addon=" + line.addonPath);
    if (!line.display.empty())
        add("display=" + line.display);
    return text;
}

// One accepted command line. The described text is compared whole with what Described() returns,
// so a field set by mistake fails the row as surely as one left out.
struct RunCase {
    std::vector<std::string> args;
    // Empty braces mean the variable is not set, which differs from a variable set to an empty
    // string: with "-root" the first is accepted and the second is refused.
    std::optional<std::string> xscreensaverWindow;
    std::string described;
    // On the standard error, the run going on: an option named as ignored.
    std::string note = "";
};

TEST(CommandLineTest, EachCommandLineAsksForItsRun)
{
    // Numbers are tried at both ends of their ranges. The window from the environment may have
    // white space around it and be hexadecimal: " 0x2A\n" is 2 * 16 + 10 = 42. With "-window-id 7"
    // given as well, the "junk" there does no harm. A value may begin with a dash, as "-lib.so"
    // does after "--addon", and an ending counts in either case, as in "OUT.GIF".
    const RunCase cases[] = {
        { {}, {}, "run full-screen" },
        { { "-window", "--seconds", "2.5" }, {}, "run window seconds=2.5" },
        { { "run", "--seconds", "86400" }, {}, "run full-screen seconds=86400" },
        { { "--seconds", "0.01" }, {}, "run full-screen seconds=0.01" },
        { { "--cycle-speed", "-2147483648", "--drawing-gap", "2147483647", "--drawing-speed", "0" }, {},
            "run full-screen CycleSpeed=-2147483648 DrawingGap=2147483647 DrawingSpeed=0" },
        { { "record", "OUT.GIF" }, {}, "record recording file=OUT.GIF format=gif" },
        { { "record", "--seconds", "3", "dir/x.WebM", "--blanket" }, {},
            "record recording seconds=3 file=dir/x.WebM format=webm blanket" },
        { { "record", "a.png", "--addon", "-lib.so" }, {}, "record recording file=a.png format=png addon=-lib.so" },
        { { "config", "--blanket", "--display", ":7", "--seconds", "1" }, {},
            "config full-screen seconds=1 blanket display=:7" },
        { { "xscreensaver" }, {}, "xscreensaver full-screen" },
        // As a hack: the window given, then XScreenSaver's, then the root window.
        { { "-root" }, {}, "run foreign-window" },
        { { "-root" }, " 0x2A\n", "run foreign-window window=42" },
        { { "-root", "-window-id", "7" }, "junk", "run foreign-window window=7" },
        { { "--window-id", "0x1fffffff", "-fps" }, {}, "run foreign-window window=536870911 fps" },
        { { "-root", "-window" }, "12", "run foreign-window window=12",
            "whirlpane: ignoring -window: as a hack the saver draws into the window it is given\n" },
        { { "--fps", "--window" }, {}, "run window",
            "whirlpane: ignoring --fps: the frame rate is shown only in a hack's window (-root or -window-id)\n" },
        { { "--fps", "--no-fps" }, {}, "run full-screen" },
        { { "--preview-fd", "5" }, "12", "run frame-stream socket=5" },
        { { "--preview-fd", "1023" }, {}, "run frame-stream socket=1023" },
    };
    for (const RunCase& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args)
            joined += arg + " ";
        SCOPED_TRACE(joined);
        // A new object for every row, so that no field set by an earlier command line can show up
        // in this description.
        CommandLine line;
        // The environment's window is handed in as an argument, so an XSCREENSAVER_WINDOW in the
        // tester's own session need not be cleared first.
        ParsedCommandLine parsed = ParseCommandLine(c.args, { c.xscreensaverWindow }, &line);
        // The status is -1 when the command is to go on and run; 0 and 2, checked in the tests
        // below, mean that parsing has already settled the outcome.
        EXPECT_EQ(parsed.status, -1) << parsed.err;
        EXPECT_EQ(Described(line), c.described);
        EXPECT_EQ(parsed.out, "");
        // Compared whole, so a row without a note also demands that nothing was written to the
        // standard error.
        EXPECT_EQ(parsed.err, c.note);
    }
}

// One refused command line. The message leaves out the "whirlpane: " prefix, which the test puts
// in front.
struct RefusedCase {
    std::vector<std::string> args;
    std::optional<std::string> xscreensaverWindow;
    // The whole first line on the standard error.
    std::string message;
};

TEST(CommandLineTest, AWrongCommandLineIsRefusedWithStatusTwoAndOneMessage)
{
    // Several rows lie just outside a limit: 0.009 and 86400.5 seconds, 2147483648 for a 32-bit
    // setting, 0x20000000 for a window, 2 and 1024 for a descriptor. An option at the end with its
    // value missing gets the same message as one with a bad value. White space that passes in
    // XSCREENSAVER_WINDOW is refused in "--window-id", and ".gif" alone is refused because nothing
    // stands before the ending.
    const RefusedCase cases[] = {
        { { "play" }, {}, "no command \"play\"; the commands are run, record, config and xscreensaver (see \"whirlpane --help\")" },
        { { "help", "\x1b[2J" }, {}, "no command \"\\x1b[2J\"; the commands are run, record, config and xscreensaver" },
        { { "--seconds", "0.009" }, {}, "--seconds needs a number of seconds from 0.01 to 86400 (a day)" },
        { { "--seconds", "86400.5" }, {}, "--seconds needs a number of seconds from 0.01 to 86400 (a day)" },
        { { "--seconds", " 1" }, {}, "--seconds needs a number of seconds from 0.01 to 86400 (a day)" },
        { { "--seconds", "nan" }, {}, "--seconds needs a number of seconds from 0.01 to 86400 (a day)" },
        { { "record", "a.gif", "--seconds" }, {}, "--seconds needs a number of seconds from 0.01 to 86400 (a day)" },
        { { "--cycle-speed", "2147483648" }, {}, "--cycle-speed needs a whole number from -2147483648 to 2147483647" },
        { { "--drawing-gap", "5x" }, {}, "--drawing-gap needs a whole number from -2147483648 to 2147483647" },
        { { "--window-id", "0x20000000" }, {}, "--window-id needs an X window id from 1 to 0x1fffffff, in decimal or in hexadecimal with 0x" },
        { { "--window-id", " 5" }, {}, "--window-id needs an X window id from 1 to 0x1fffffff, in decimal or in hexadecimal with 0x" },
        { { "-root" }, "0", "XSCREENSAVER_WINDOW is not an X window id from 1 to 0x1fffffff (decimal, or hexadecimal with 0x): \"0\"" },
        { { "-root" }, "", "XSCREENSAVER_WINDOW is not an X window id from 1 to 0x1fffffff (decimal, or hexadecimal with 0x): \"\"" },
        { { "--preview-fd", "2" }, {}, "--preview-fd needs a descriptor from 3 to 1023" },
        { { "--preview-fd", "1024" }, {}, "--preview-fd needs a descriptor from 3 to 1023" },
        { { "--preview-fd", "3", "--window" }, {}, "--preview-fd sends the frames to the settings window, not to a window" },
        { { "--preview-fd", "3", "--root" }, {}, "--preview-fd sends the frames to the settings window, not to a window" },
        { { "--display", "" }, {}, "--display needs the name of an X display, such as :0" },
        { { "config", "--addon" }, {}, "--addon needs a path" },
        { { "record" }, {}, "record needs a file name ending in .gif, .webm or .png" },
        { { "record", ".gif" }, {}, "the recording's name must end in .gif, .webm or .png: \".gif\"" },
        { { "record", "out/.GIF" }, {}, "the recording's name must end in .gif, .webm or .png: \"out/.GIF\"" },
        { { "record", "out.mp4" }, {}, "the recording's name must end in .gif, .webm or .png: \"out.mp4\"" },
        { { "record", "a.gif", "b.gif" }, {}, "record takes one file name, not also \"b.gif\"" },
        { { "run", "out.gif" }, {}, "run takes no file name: \"out.gif\"" },
        { { "record", "a.gif", "--window" }, {}, "record has no option \"--window\"" },
        { { "config", "--preview-fd", "3" }, {}, "config has no option \"--preview-fd\"" },
        { { "xscreensaver", "--blanket" }, {}, "xscreensaver has no option \"--blanket\"" },
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.message);
        CommandLine line;
        ParsedCommandLine parsed = ParseCommandLine(c.args, { c.xscreensaverWindow }, &line);
        EXPECT_EQ(parsed.status, 2);
        EXPECT_EQ(parsed.out, "");
        // Only the first line is compared, as a list of options may follow it. If there is no
        // newline, find() returns npos and substr() takes the whole text.
        EXPECT_EQ(parsed.err.substr(0, parsed.err.find('\n')), "whirlpane: " + c.message);
    }
}

TEST(CommandLineTest, TheOptionsNamedForAWrongOneAreThoseItsHelpLists)
{
    CommandLine line;
    ParsedCommandLine parsed = ParseCommandLine({ "record", "a.gif", "--preview-fd", "3" }, {}, &line);
    // The whole text is compared, so the list must match in content and order. It leaves out
    // "--preview-fd", the very option that was refused.
    EXPECT_EQ(parsed.err,
        "whirlpane: record has no option \"--preview-fd\"\n"
        "record takes --seconds N, --cycle-speed N, --drawing-gap N, --drawing-speed N, --blanket, "
        "--addon PATH, --help\n");

    // A long name from outside is cut and escaped; the list after it stays whole.
    parsed = ParseCommandLine({ "--" + std::string(200, '\x1b') }, {}, &line);
    EXPECT_EQ(parsed.status, 2);
    // Only the end of the text is pinned: how much of the 200 escape characters is kept before the
    // "..." stays open.
    const std::string end = "...\"\nrun takes --window, --seconds N, --cycle-speed N, --drawing-gap N, "
                            "--drawing-speed N, --blanket, --addon PATH, --root, --window-id ID, "
                            "--fps, --no-fps, --display NAME, --help\n";
    // An assertion that ends the test, because with a shorter text the subtraction below would
    // wrap round to a huge offset and substr() would throw.
    ASSERT_GT(parsed.err.size(), end.size());
    EXPECT_EQ(parsed.err.substr(parsed.err.size() - end.size()), end);
}

struct HelpCase {
    std::vector<std::string> args;
    // A line of what goes to the standard output.
    std::string shown;
};

TEST(CommandLineTest, HelpAndVersionGoToTheStandardOutputWithTheLimitsInForce)
{
    // A request for help is met wherever it stands, even before an unknown option: "config -help
    // --nonsense" shows the help and is not refused. The limits are spelled out in the expected
    // lines, so changing one in the parser means changing it here too.
    const HelpCase cases[] = {
        { { "--help" }, "usage: whirlpane [COMMAND] [OPTIONS]" },
        { { "help", "record" }, "  --seconds N        the recording's length, 0.01 to 86400; 10 unless given" },
        { { "record", "a.gif", "-h" }, "usage: whirlpane record FILE.gif|FILE.webm|FILE.png [OPTIONS]" },
        { { "run", "--help" }, "  --seconds N        stop after N seconds (0.01 to 86400)" },
        { { "config", "-help", "--nonsense" }, "  --seconds N        close the panel by itself after N seconds (0.01 to 86400)" },
        { { "-version" }, std::string("whirlpane ") + WHIRLPANE_VERSION },
        { { "record", "x.gif", "--version" }, std::string("whirlpane ") + WHIRLPANE_VERSION },
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.shown);
        CommandLine line;
        ParsedCommandLine parsed = ParseCommandLine(c.args, {}, &line);
        EXPECT_EQ(parsed.status, 0);
        EXPECT_EQ(parsed.err, "");
        // The newlines on both sides make the match a whole line and not a part of one. The one
        // put in front of the output lets its first line match as well, which is where a usage
        // line may stand.
        EXPECT_NE(("\n" + parsed.out).find("\n" + c.shown + "\n"), std::string::npos) << parsed.out;
        // Hidden options stay out of every help.
        EXPECT_EQ(parsed.out.find("--preview-fd"), std::string::npos);
        // The space after the name looks for an entry in an option list, where a description would
        // follow.
        EXPECT_EQ(parsed.out.find("--version "), std::string::npos);
    }
}

TEST(CommandLineTest, ReadingTheCommandLineChangesNoEnvironment)
{
    // The last argument overwrites a DISPLAY that is already set, so the check below starts from a
    // known value. The variable stays set for the rest of the process.
    setenv("DISPLAY", ":41", 1);
    CommandLine line;
    ParsedCommandLine parsed = ParseCommandLine({ "--display", ":42" }, {}, &line);
    EXPECT_EQ(parsed.status, -1);
    EXPECT_EQ(line.display, ":42");
    // The two displays differ, so a parser that exported the option's value would leave ":42"
    // here.
    EXPECT_STREQ(std::getenv("DISPLAY"), ":41");
}

} // namespace
