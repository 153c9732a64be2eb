// The saver running beside the settings panel, as screen-saver preferences show it. The
// module declines a preview through its class interface, so the host runs one of its own
// and restarts it whenever the panel's values change.
#pragma once

#include "Addon.h"

#include <SupportDefs.h>

#include <memory>
#include <string>

class BView;

struct PreviewValues {
    int32 cycleSpeed;
    int32 drawingGap;
    int32 drawingSpeed;

    bool operator==(const PreviewValues&) const = default;
};

class Preview {
public:
    virtual ~Preview() = default;
    // Runs the saver with these values from now on: started anew when they differ from
    // those it runs with, or when it has ended.
    virtual void Show(const PreviewValues& values) = 0;
    // Stops it, and waits until it has gone.
    virtual void Stop() = 0;
};

// A preview drawn over `area`, a view of a window on the screen; call with the window
// locked, on the thread that runs the event loop. On X11 the saver runs in a process of its
// own, the whirlpane command as a hack drawing into a window embedded over the area, so that
// it can never take the settings window with it, and it ends with that window however the
// window ends. Null, with the reason, where there is no such window.
// FIXME: where the display has no child windows (Wayland), run the saver in this process
// into the area instead.
std::unique_ptr<Preview> MakePreview(BView* area, const Addon& addon, std::string* error);
