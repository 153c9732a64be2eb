// Putting the hack in the user's list of XScreenSaver's programs. XScreenSaver shows the
// "programs" list of ~/.xscreensaver, and adds to it only what its own app-defaults file
// lists, a file of XScreenSaver's package that no other package may change: a hack
// installed beside it is listed once the user's file names it.
#pragma once

#include <string>

// The entry written: XScreenSaver runs it through its PATH, which holds its folder of hacks,
// and finds the hack's settings dialog (whirlpane.xml) by the program's plain name.
extern const char* const kXScreenSaverEntry;

enum class ListChange {
    kAdded,
    kAlreadyListed,
};

// `text` is a ~/.xscreensaver file (empty if there is none). Whether the programs list
// already holds a hack whose program is named "whirlpane" (in any case, enabled or not);
// if not, `changed` becomes the file with kXScreenSaverEntry added at the end of that list,
// in XScreenSaver's own layout, every other line as it was (a new programs list at the end
// when the file has none).
ListChange AddToProgramsList(const std::string& text, std::string* changed);

// `whirlpane xscreensaver`: adds the hack to the user's ~/.xscreensaver, or says that it is
// there already; written to a temporary file and renamed over the old one, which keeps
// its mode. A link, anything but a regular file, or a file another user owns is refused.
// Says what it did on stdout, or why not on stderr; returns the exit status (0 or 1).
int AddHackToXScreenSaver();
