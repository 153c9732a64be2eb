// The saver running beside the settings panel, as screen-saver preferences show it. The
// module declines a preview through its class interface, so the host runs its own and
// restarts it whenever the panel's values change.
#pragma once

#include "Addon.h"

#include <SupportDefs.h>
#include <View.h>
#include <platform/FrameStream.h>

#include <memory>
#include <mutex>
#include <string>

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
    // those it runs with, or when it has ended. Empty, or why it could not start.
    virtual std::string Show(const PreviewValues& values) = 0;
    // Stops it, and waits until it has gone.
    virtual void Stop() = 0;
};

// Shows the frames a preview's process sends, scaled to fit with their shape kept; black
// until the first one comes.
class PreviewView : public BView {
public:
    explicit PreviewView(BRect frame);

    // Any thread: the newest frame, drawn on the UI thread's next turn.
    void ShowFrame(const platform::StreamedFrame& frame);
    void Draw(BRect updateRect) override;

private:
    std::mutex lock_;
    platform::StreamedFrame frame_;
};

// A preview drawn over `area`, a view of a window on the screen; call with the window
// locked, on the thread that runs the event loop. The saver runs in a separate process, the
// whirlpane command, so that it can never take the settings window with it, and it ends with
// that window however the window ends. On X11 it runs as a hack drawing into a window
// embedded over the area; where the display has no such windows (Wayland) it sends its
// frames down a socket to a view added to the area. Null, with the reason, when this program
// cannot be found to run it.
std::unique_ptr<Preview> MakePreview(BView* area, const Addon& addon, std::string* error);
