// A full-screen indexed display: a 640 x 480 frame buffer of palette indices, shown through
// a 256-entry palette. The host chooses how it is presented (full screen, a window, a foreign
// X window, or a recording with no display) before the module takes it.
#pragma once

#include <GraphicsDefs.h>
#include <Looper.h>
#include <SupportDefs.h>

#include <memory>

struct graphics_card_info {
    int16 version;
    int16 id;
    void* frame_buffer;
    char rgba_order[4];
    int16 flags;
    int16 bits_per_pixel;
    int16 bytes_per_row;
    int16 width;
    int16 height;
};

namespace platform {
class ScreenState;
}

class BWindowScreen : public BLooper {
public:
    // Takes the display. `error` receives B_OK, or a failure: no display can be opened,
    // another BWindowScreen holds it, or `space` is not B_8_BIT_640x480. After a failure
    // nothing is open, and the screen is to be closed with PostMessage(B_QUIT_REQUESTED).
    BWindowScreen(const char* title, uint32 space, status_t* error, bool debugEnable = false);

    // Makes the frame buffer visible through the palette.
    void Show();

    // The frame buffer: 640 x 480 bytes, rows 640 bytes apart. Null after a failure.
    graphics_card_info* CardInfo();

    // Replaces palette entries first..last; the new colours apply to the pixels already
    // shown. Safe to call from any one thread while another writes the frame buffer.
    void SetColorList(rgb_color* colors, int32 first = 0, int32 last = 255);

protected:
    // Screens are closed with a quit request, never deleted by their users.
    ~BWindowScreen() override;
    void Quit() override;

private:
    std::unique_ptr<platform::ScreenState> display_;
    graphics_card_info cardInfo_;
};
