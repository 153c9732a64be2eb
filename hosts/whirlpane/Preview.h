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
#include <vector>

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
// until the first one comes. The frames stay palette indices until they are drawn: each is
// scaled through its palette straight into the window's backing store, at the size shown.
class PreviewView : public BView {
public:
    explicit PreviewView(BRect frame);

    // Any thread: takes the frame's indices and palette as the newest. The frame gets the
    // view's previous indices in exchange, to read the next one into, so that no frame is
    // copied here.
    void Receive(platform::IndexedFrame* frame);
    // With the window locked: draws the newest frame now, bars and all.
    void DrawFrame();
    void Draw(BRect updateRect) override;

private:
    std::mutex lock_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> indices_;
    uint32_t colours_[256] = {};
};

// Reads the frames from `stream` and draws each into `view`, of `window`, as it comes,
// until the stream ends (empty) or breaks its format (the reason). For a thread of its own;
// it never waits long for the window, so the window's holder may wait for it to end.
std::string ShowStreamedFrames(int stream, PreviewView* view, BWindow* window);

// A preview drawn over `area`, a view of a window on the screen; call with the window
// locked, on the thread that runs the event loop. The saver runs in a separate process, the
// whirlpane command, so that it can never take the settings window with it, and it ends with
// that window however the window ends. On X11 it runs as a hack drawing into a window
// embedded over the area; where the display has no such windows (Wayland) it sends its
// frames down a socket to a view added to the area. Null, with the reason, when this program
// cannot be found to run it.
std::unique_ptr<Preview> MakePreview(BView* area, const Addon& addon, std::string* error);
