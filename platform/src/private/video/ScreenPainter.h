// Drawing a screen's frame of indices into its SDL window, scaled to fit with its shape kept
// and black around it. Three ways: through an SDL renderer (a streaming texture drawn scaled,
// for a GPU), or by our own scaling loop straight into the window's own surface on X, or into
// shared-memory buffers handed to the compositor on Wayland (the software path, where that
// saves the texture and the renderer's scaled copy). All of it on the UI thread.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// What goes on top of the picture, in the window's bottom left corner: a small image that
// changes now and then (the frame rate). Its version changes whenever its image does.
struct Overlay {
    SDL_Surface* image = nullptr; // 32-bit ARGB, no alpha needed
    uint64 version = 0;
};

class ScreenPainter {
public:
    virtual ~ScreenPainter();

    // The format that pixel tables for Paint are to be built in.
    virtual const SDL_PixelFormat* Format() const = 0;

    // New colours: builds `table` for Paint (in Format() unless the painter knows better).
    // True when the picture is to be painted again to show them; false when the display took
    // them itself (its own colormap), and only new pixels need painting.
    virtual bool SetPalette(const rgb_color palette[256], uint32 table[256]);

    // Draws the width x height indices (rows `width` apart) looked up in `table`. `whole`:
    // the window's contents are gone (shown, exposed, resized), so the bars are drawn too.
    // False when nothing could be drawn.
    virtual bool Paint(const uint8* indices, int width, int height, const uint32 table[256],
        bool whole, const Overlay* overlay) = 0;

    // The renderer lost its textures.
    virtual void Reset() {}

    // Called instead of the destructor when the process is about to end with the painter in
    // place (LeaveDisplayToProcessEnd): puts back what would outlive the process, a colormap
    // set on a window that may not be ours.
    virtual void LeaveToProcessEnd() {}

    // The parts of the window that each show the picture, in window pixels: one for each
    // monitor that a full-screen window spans. None: the whole window shows one picture.
    void SetAreas(std::vector<SDL_Rect> areas) { areas_ = std::move(areas); }

protected:
    const std::vector<SDL_Rect>& Areas() const { return areas_; }

private:
    std::vector<SDL_Rect> areas_;
};

// Chooses the way for `window`. An X window of 8-bit PseudoColor takes the palette as its
// colormap. Otherwise, on the software path, shared-memory buffers on Wayland, images of our
// own on X windows of direct colour, the window's surface when its pixels are 32-bit, then
// SDL's software renderer; elsewhere SDL's accelerated renderer with vsync, falling back to
// the software path. Null, with the reason, when none works.
std::unique_ptr<ScreenPainter> MakeScreenPainter(SDL_Window* window, bool software,
    int width, int height, std::string* error);

// The three ways, for MakeScreenPainter. `flags` are SDL_CreateRenderer's.
std::unique_ptr<ScreenPainter> MakeRendererPainter(SDL_Window* window, Uint32 flags, int width,
    int height, std::string* error);
std::unique_ptr<ScreenPainter> MakeSurfacePainter(SDL_Window* window, std::string* error);
std::unique_ptr<ScreenPainter> MakeWaylandShmPainter(SDL_Window* window, std::string* error);

} // namespace platform
