// The hack added to a ~/.xscreensaver's list of programs: in XScreenSaver's own layout,
// after the hacks already there, every other line as it was, and only once.

#include "XScreenSaverList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// XScreenSaver's layout: the key padded to column 77, each hack from column 32 padded to 75
// and ended by "\n\", a blank line after the last.
const std::string kHeader = "programs:\t\t\t\t\t\t\t\t      \\\n";
const std::string kEntry = "\t\t\t\twhirlpane --root\t\t\t    \\n\\\n";

struct AddCase {
    const char* name;
    std::string before;
    std::string after;
};

TEST(XScreenSaverListTest, TheHackIsAddedAtTheEndOfTheListAndNothingElseChanges)
{
    const AddCase cases[] = {
        { "no file yet", "", kHeader + kEntry + "\n" },
        { "a file without a list", "mode:\t\tone\n", "mode:\t\tone\n\n" + kHeader + kEntry + "\n" },
        { "a last line without its newline", "lock: False", "lock: False\n\n" + kHeader + kEntry + "\n" },
        { "XScreenSaver's own layout",
            "# XScreenSaver Preferences File\nmode:\t\trandom\n\n" + kHeader
                + "\t\t\t\tmaze -root\t\t\t\t\t    \\n\\\n"
                + "  GL:\t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n\n"
                + "pointerHysteresis: 10\n",
            "# XScreenSaver Preferences File\nmode:\t\trandom\n\n" + kHeader
                + "\t\t\t\tmaze -root\t\t\t\t\t    \\n\\\n"
                + "  GL:\t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n" + kEntry + "\n"
                + "pointerHysteresis: 10\n" },
        { "a list on one line that ends in \\n", "programs: maze -root \\n\nmode: one\n",
            "programs: maze -root \\n\t\t\t\t\t\t\t      \\\n" + kEntry + "\nmode: one\n" },
        { "a list whose last hack ends the line", "programs: maze -root\n",
            "programs: maze -root\t\t\t\t\t\t\t      \\n\\\n" + kEntry + "\n" },
        { "an empty list", "programs:\n", kHeader + kEntry + "\n" },
        { "a list of continued lines, the last without \\n",
            "programs: \\\n\t\t\t\tmaze -root \\n\\\n\t\t\t\tdeco -root\n",
            "programs: \\\n\t\t\t\tmaze -root \\n\\\n\t\t\t\tdeco -root\t\t\t\t    \\n\\\n" + kEntry
                + "\n" },
        // "programs:" continued from another entry is part of that one's value.
        { "programs inside another entry", "textLiteral: a \\\nprograms: whirlpane\n",
            "textLiteral: a \\\nprograms: whirlpane\n\n" + kHeader + kEntry + "\n" },
        { "a comment naming it", "# programs: whirlpane --root\n",
            "# programs: whirlpane --root\n\n" + kHeader + kEntry + "\n" },
        { "a hack of a similar name", "Programs: whirlpane-old -root \\n\n",
            "Programs: whirlpane-old -root \\n\t\t\t\t\t      \\\n" + kEntry + "\n" },
        { "another hack given the name", "programs: \"whirlpane\" maze -root \\n\n",
            "programs: \"whirlpane\" maze -root \\n\t\t\t\t\t      \\\n" + kEntry + "\n" },
    };
    for (const AddCase& c : cases) {
        std::string changed;
        EXPECT_EQ(AddToProgramsList(c.before, &changed), ListChange::kAdded) << c.name;
        EXPECT_EQ(changed, c.after) << c.name;
        // The second time there is nothing to do.
        std::string again = "untouched";
        EXPECT_EQ(AddToProgramsList(changed, &again), ListChange::kAlreadyListed) << c.name;
        EXPECT_EQ(again, "untouched") << c.name;
    }
}

TEST(XScreenSaverListTest, AHackOfTheSameProgramCountsAsListedHoweverItIsWritten)
{
    const char* const lists[] = {
        "programs: whirlpane --root\n",
        "programs: \\\n\t\t\t\tmaze -root \\n\\\n-\t\t\t\twhirlpane -root --cycle-speed 9 \\n\\\n\n",
        "programs:   GL: \"Pane\"  /usr/libexec/xscreensaver/Whirlpane -root\n",
        "programs: SDL_VIDEODRIVER=x11 whirlpane -root\n",
        // The last list is the one in force.
        "programs: maze -root\nmode: one\nprograms: whirlpane -root\n",
    };
    for (const char* list : lists) {
        std::string changed;
        EXPECT_EQ(AddToProgramsList(list, &changed), ListChange::kAlreadyListed) << list;
    }
    std::string changed;
    EXPECT_EQ(AddToProgramsList("programs: whirlpane -root\nprograms: maze -root\n", &changed),
        ListChange::kAdded)
        << "an earlier list, overridden";
}

} // namespace
