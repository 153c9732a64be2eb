// A window's backing store: 32-bit ARGB pixels that views draw into from any thread, and
// that the UI thread shows. Every change bumps the generation, so the UI thread knows when
// to present.
#pragma once

#include <GraphicsDefs.h>
#include <Rect.h>

#include "video/Scaling.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

struct SDL_Surface;

namespace platform {

class Canvas {
public:
    Canvas(int width, int height);

    void Resize(int width, int height);

    // Fills the rectangle (edges included, window coordinates) clipped to `clip`.
    void FillRect(BRect rect, BRect clip, rgb_color color);
    // Blends an ARGB8888 text surface onto the canvas, tinted with `color`, its top-left
    // corner at (x, y), clipped to `clip`.
    void BlendText(const SDL_Surface* text, int x, int y, BRect clip, rgb_color color);
    // Draws width x height ARGB pixels scaled into `destination` (edges included, window
    // coordinates), each canvas pixel taking the nearest source pixel, clipped to `clip`.
    void DrawScaled(const uint32_t* pixels, int width, int height, BRect destination, BRect clip);
    // Draws width x height palette indices the same way, each looked up in `colours`
    // (0xffRRGGBB) as it is placed: no full-colour copy of the picture at its own size.
    void DrawIndexed(const uint8_t* indices, int width, int height, const uint32_t colours[256],
        BRect destination, BRect clip);

    // A copy of the pixels with their generation.
    uint64_t Snapshot(std::vector<uint32_t>* pixels, int* width, int* height) const;
    // Hands the pixels to `read` while no one draws, without a copy; their generation.
    uint64_t Read(const std::function<void(const uint32_t* pixels, int width, int height)>& read)
        const;
    // The same, with the part drawn since the last call (empty when none), which it forgets:
    // for the one who shows the pixels.
    uint64_t ReadChanges(const std::function<void(const uint32_t* pixels, int width, int height,
            const SDL_Rect& changed)>& read);
    uint64_t Generation() const;

private:
    // A part drawn (x0, y0 up to x1, y1): the next ReadChanges shows it. Called with the lock.
    void Drew(int x0, int y0, int x1, int y1);

    mutable std::mutex lock_;
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    uint64_t generation_;
    SDL_Rect changed_ {}; // since the last ReadChanges
    // Keeps the column map of the size last drawn, which a stream of frames repeats.
    FrameScaler scaler_;
};

inline uint32_t PackColor(rgb_color color)
{
    return 0xff000000u | (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) | color.blue;
}

} // namespace platform
