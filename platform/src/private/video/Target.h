// What a window's pixels are, whatever the display: a buffer to draw into, in one
// PixelFormat, and a way to show the parts of it that changed. One kind for each way a display
// takes pixels (an X image of ours at any depth, Wayland shared-memory buffers, an SDL
// streaming texture that the GPU scales, SDL's own window surface for any other driver). What
// goes into the buffer is the caller's: the game kit's screen composes its frame there
// (display/Compose), the interface kit's windows copy their backing store. UI thread only.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include "video/PixelFormat.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace platform {

// What goes on top of the picture, in the window's bottom left corner: a small image that
// changes now and then (the frame rate). Its version changes whenever its image does.
struct Overlay {
    SDL_Surface* image = nullptr; // 32-bit ARGB, no alpha needed
    uint64 version = 0;
};

// The pixels to draw into for one present.
struct TargetBuffer {
    uint8* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    // How many presents ago these pixels were presented: 1 the last one, as with a single
    // buffer that keeps what was drawn; 0 when what they hold is unknown.
    int age = 0;
    // The window's size in pixels: the buffer's own, unless the target scales the picture.
    int outWidth = 0;
    int outHeight = 0;
};

// What a present shows.
struct TargetChanges {
    // The parts of the buffer drawn since the last present, in buffer pixels.
    const SDL_Rect* rects = nullptr;
    int count = 0;
    // For a target that scales (ScalesPicture): where the buffer goes in the window, one place
    // for each monitor, and what lies in the window's bottom left corner over it.
    const SDL_Rect* places = nullptr;
    int placeCount = 0;
    const Overlay* overlay = nullptr;
};

class Target {
public:
    virtual ~Target();

    virtual const PixelFormat& Format() const = 0;

    // True where the target shows a picture-sized buffer scaled into its places itself (a
    // texture that the GPU scales, with black around); false where the buffer is the whole
    // window at its own size.
    virtual bool ScalesPicture() const { return false; }

    // The buffer of the next present; false, with nothing to draw, while the display wants
    // no frame (Wayland's frame callbacks) or the window has none. `width` x `height` is the
    // picture's size, the buffer's own for a target that scales it.
    virtual bool Begin(int width, int height, TargetBuffer* buffer) = 0;
    // Shows what changed since the last present. False when nothing could be shown.
    virtual bool Present(const TargetChanges& changes) = 0;
    // Whether the display has asked for no frame since the last present: a compositor does
    // not ask while nothing of the window can be seen.
    virtual bool Waiting() { return false; }

    // New colours, for a display that shows the palette itself (an 8-bit colormap). True when
    // it took them: the pixels drawn keep their indices and show the new colours at once.
    virtual bool TakePalette(const rgb_color palette[256]);
    // Fills the rectangles of the window itself with `pixel`, where the display can do that
    // without the buffer (an X server draws them); false where it cannot. The buffer keeps
    // what it held there.
    virtual bool FillOnDisplay(const SDL_Rect* rects, int count, uint32 pixel);
    // `width` ARGB pixels into pixels of the buffer, as Format() maps them unless the display
    // knows better (a colormap of the palette shows black as its darkest cell).
    virtual void MapArgbRow(const uint32* in, int width, uint8* out) const;

    // The renderer lost its textures.
    virtual void Reset() {}
    // Called instead of the destructor when the process is about to end with the target in
    // place (LeaveDisplayToProcessEnd): puts back what would outlive the process, a colormap
    // set on a window that may not be ours.
    virtual void LeaveToProcessEnd() {}
};

// The target for the game kit's screen in `window`. An X window of 8-bit PseudoColor takes
// the palette as its colormap. Otherwise, on the software path, shared-memory buffers on
// Wayland, images of our own on X windows, SDL's window surface elsewhere; where a GPU draws,
// SDL's accelerated renderer with vsync, falling back to the software path. Null, with the
// reason, when none works.
std::unique_ptr<Target> MakeScreenTarget(SDL_Window* window, bool software, std::string* error);

// The target for the interface kit's window, whose pixels are its ARGB backing store: an image
// of ours on X (a colormap of the cube and greys at 8 bits), buffers of ours on Wayland's
// software path, SDL's software renderer elsewhere. Null, with the reason, when none works.
std::unique_ptr<Target> MakeWindowTarget(SDL_Window* window, std::string* error);

} // namespace platform
