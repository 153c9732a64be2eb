// The X authority file, which Xlib opens when it connects: a FIFO put in its place would
// hold the connection, and with it the whole command, until someone wrote into it.
#pragma once

#include <string>

// Where $XAUTHORITY (or ~/.Xauthority) is there but is not a regular file, points Xlib at
// an empty authority instead, as it would go on with a damaged file, and returns the
// warning to give; otherwise changes nothing and returns an empty string. Call before any
// thread that reads the environment starts.
std::string AvoidSpecialXAuthority();
