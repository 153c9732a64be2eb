// The other side of a foreign window: windows that the test makes, resizes and destroys on
// an X connection of its own, as XScreenSaver does with its hacks' windows, and what the
// test watches on the X server meanwhile. Xlib stays out of the header: its macros (Status,
// Screen ...) clash with the test code's names.
#pragma once

#include <string>
#include <vector>

struct _XDisplay;

namespace display_test {

class WindowOwner {
public:
    WindowOwner();
    ~WindowOwner();
    WindowOwner(const WindowOwner&) = delete;
    WindowOwner& operator=(const WindowOwner&) = delete;

    bool Connected() const { return display_ != nullptr; }
    _XDisplay* Connection() const { return display_; }

    // A mapped window with a grey background (so that black bars can only be the screen's),
    // or an input-only one.
    unsigned long MakeWindow(int width, int height, bool inputOnly = false);
    void Resize(unsigned long window, int width, int height);
    void Destroy(unsigned long window);
    bool IsMapped(unsigned long window);

    // From now on, every window mapped on the screen is noted.
    void WatchMaps();
    std::vector<unsigned long> Mapped();

    // Frees a pixmap that does not exist: an X error that is nobody's but this connection's.
    void FreeMissingPixmap(unsigned long id);

private:
    _XDisplay* display_;
};

// "0x..." as xdotool and ImageMagick take it.
std::string WindowName(unsigned long window);

// Installs an X error handler that notes the resource of each error it gets: for a handler
// installed before a screen's, the errors that the screen let through.
void RecordXErrors();
std::vector<unsigned long> RecordedXErrors();

} // namespace display_test
