// The frame rate in the corner of the screen, as XScreenSaver's hacks show it with --fps:
// "FPS: 59.9" in small white text on black, worked out from the frames presented in about
// the last second. UI thread only.
#pragma once

#include "video/Target.h"
#include "app/UILoop.h"

#include <string>

namespace platform {

class FrameRateOverlay {
public:
    FrameRateOverlay() = default;
    ~FrameRateOverlay();
    FrameRateOverlay(const FrameRateOverlay&) = delete;
    FrameRateOverlay& operator=(const FrameRateOverlay&) = delete;

    // A frame went to the window at `now`.
    void FrameShown(UIClock::time_point now);

    // Brings the text up to date for a window `windowHeight` pixels tall (the text's size
    // follows it); true when the image changed, so that it is to be shown.
    bool Update(UIClock::time_point now, int windowHeight);

    // Null until there is a rate to show.
    const Overlay* Get() const { return overlay_.image != nullptr ? &overlay_ : nullptr; }
    // What it shows, or "".
    const std::string& Shown() const { return text_; }

    // "FPS: 59.9" for `rate` frames a second.
    static std::string Text(double rate);

private:
    void Render(const std::string& text, float size);

    Overlay overlay_;
    bool counting_ = false;
    UIClock::time_point since_ {};
    int frames_ = 0;
    std::string text_;
    float size_ = 0;
};

} // namespace platform
