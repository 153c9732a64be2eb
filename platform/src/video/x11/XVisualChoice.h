// Which X visual the process's windows take, chosen once as SDL's X video starts.
#pragma once

struct _XDisplay;

namespace platform {

// Tells SDL which visual every window of ours is made with on the X display that is about
// to be opened, asked on `display`, a connection of our own to it: the default one where it
// is 8-bit PseudoColor (the palette is then the window's colormap), otherwise a TrueColor
// visual of the screen's depth. Left alone, SDL
// takes a DirectColor visual where the server offers one, whose private colormap shows
// colours a little off and, once a window manager installs it, every other window in false
// colours. A visual the user named stays; without a connection it does nothing.
void ChooseXVisual(_XDisplay* display);

} // namespace platform
