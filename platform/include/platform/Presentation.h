// How a full-screen display is presented. Part of the platform's interface for hosts: the
// host picks a presentation before the module opens its BWindowScreen; the module never sees
// this. Each mode is one ScreenPresenter, behind the same few entry points.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <functional>
#include <memory>

namespace platform {

class ScreenPresenter {
public:
    virtual ~ScreenPresenter();

    // Takes the display for a frame buffer of width x height indices, rows `width` bytes
    // apart, which stays valid until Close. On failure returns an error status and leaves
    // nothing open; Close is not called then.
    virtual status_t Open(const char* title, const uint8* frameBuffer, int width, int height) = 0;

    // The screen has been shown: from now on the frame buffer is to be visible.
    virtual void Show() = 0;

    // The palette after a change, all 256 entries. Called on the thread that set the
    // colours, while another thread may be writing the frame buffer.
    virtual void PaletteChanged(const rgb_color palette[256]) = 0;

    // Releases the display. Called once, after the last PaletteChanged.
    virtual void Close() = 0;
};

using ScreenPresenterFactory = std::function<std::unique_ptr<ScreenPresenter>()>;

// The presentation for every screen opened from now on. Without a choice, screens are shown
// full screen; a null factory restores that.
void SetScreenPresenterFactory(ScreenPresenterFactory factory);

} // namespace platform
