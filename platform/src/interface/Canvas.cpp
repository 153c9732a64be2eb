/*
 * Pixels are drawn into one 32-bit buffer and handed out to whoever shows them, all under a single
 * mutex. A draw cuts its rectangle down to the visible pixels with Span, writes them, and ends in
 * Drew, which widens the changed area and raises the generation. A draw with nothing visible
 * returns before Drew, so it leaves both alone. On the other side, a reader compares generations
 * to learn whether anything is new, and ReadChanges hands over the changed area and starts a new
 * one.
 */
#include "Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The pixels a rectangle with included edges covers, clipped to both rectangles and to the
// canvas: [x0, x1) x [y0, y1).
bool Span(BRect rect, BRect clip, int width, int height, int* x0, int* y0, int* x1, int* y1)
{
    float left = std::max(rect.left, clip.left);
    float top = std::max(rect.top, clip.top);
    float right = std::min(rect.right, clip.right);
    float bottom = std::min(rect.bottom, clip.bottom);
    // Written as a negation so that a NaN edge in `rect` fails too, as do rectangles that do not
    // meet. On this return the outputs are not set.
    if (!(left <= right && top <= bottom))
        return false;
    *x0 = std::max(0, static_cast<int>(std::floor(left)));
    *y0 = std::max(0, static_cast<int>(std::floor(top)));
    *x1 = std::min(width, static_cast<int>(std::floor(right)) + 1);
    *y1 = std::min(height, static_cast<int>(std::floor(bottom)) + 1);
    // Included edges become an excluded end: left 2.6 and right 5.2 give x0 = 2 and x1 = 6, the
    // pixels 2 to 5.
    return *x0 < *x1 && *y0 < *y1;
}

} // namespace

// The buffer starts white and wholly changed, at generation 1, so a reader that starts from 0
// finds something to show. The pixel count uses the clamped members, which are declared before
// pixels_ and therefore set first.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1))
    , height_(std::max(height, 1))
    , pixels_(static_cast<size_t>(width_) * height_, 0xffffffffu)
    , generation_(1)
    , changed_ { 0, 0, width_, height_ }
{
}

void Canvas::Drew(int x0, int y0, int x1, int y1)
{
    SDL_Rect drawn { x0, y0, x1 - x0, y1 - y0 };
    // The union is one bounding box: 10 x 10 areas at (0, 0) and (90, 90) make it 100 x 100. An
    // empty changed_ adds nothing to it.
    SDL_UnionRect(&changed_, &drawn, &changed_);
    generation_++;
}

// Keeps the top-left part that both sizes share and leaves new area white. An unchanged size
// returns early, without a new generation.
void Canvas::Resize(int width, int height)
{
    std::lock_guard<std::mutex> guard(lock_);
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_)
        return;
    std::vector<uint32_t> resized(static_cast<size_t>(width) * height, 0xffffffffu);
    // width_ is still the old row length here, so the members may change only after this copy.
    for (int y = 0; y < std::min(height, height_); y++)
        std::copy_n(&pixels_[static_cast<size_t>(y) * width_], std::min(width, width_),
            &resized[static_cast<size_t>(y) * width]);
    pixels_.swap(resized);
    width_ = width;
    height_ = height;
    // The old area may reach past a smaller canvas, so it is dropped before the whole new one is
    // marked.
    changed_ = SDL_Rect {};
    Drew(0, 0, width_, height_);
}

void Canvas::FillRect(BRect rect, BRect clip, rgb_color color)
{
    std::lock_guard<std::mutex> guard(lock_);
    int x0, y0, x1, y1;
    if (!Span(rect, clip, width_, height_, &x0, &y0, &x1, &y1))
        return;
    uint32_t packed = PackColor(color);
    for (int y = y0; y < y1; y++)
        std::fill(&pixels_[static_cast<size_t>(y) * width_ + x0],
            &pixels_[static_cast<size_t>(y) * width_ + x1], packed);
    Drew(x0, y0, x1, y1);
}

void Canvas::BlendText(const SDL_Surface* text, int x, int y, BRect clip, rgb_color color)
{
    // The rows below are read as 32-bit words, so any other pixel size is turned away.
    if (text == nullptr || text->format->BytesPerPixel != 4)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    // Edges are included, hence the - 1; a surface of zero width gets right < left, which Span
    // rejects.
    BRect area(x, y, x + text->w - 1, y + text->h - 1);
    int x0, y0, x1, y1;
    if (!Span(area, clip, width_, height_, &x0, &y0, &x1, &y1))
        return;
    const SDL_PixelFormat* format = text->format;
    for (int row = y0; row < y1; row++) {
        const auto* source = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(text->pixels) + static_cast<size_t>(row - y) * text->pitch);
        uint32_t* target = &pixels_[static_cast<size_t>(row) * width_];
        for (int column = x0; column < x1; column++) {
            // Only the surface's alpha counts, as coverage; the colour comes from `color`.
            uint32_t alpha = (source[column - x] & format->Amask) >> format->Ashift;
            if (alpha == 0)
                continue;
            uint32_t under = target[column];
            auto mix = [&](uint32_t over, int shift) {
                uint32_t base = (under >> shift) & 0xff;
                // Adding 127 rounds to nearest: 255 over 0 at alpha 128 gives (32640 + 127) / 255
                // = 128. Alpha 255 gives `over` exactly.
                return (over * alpha + base * (255 - alpha) + 127) / 255;
            };
            target[column] = 0xff000000u | (mix(color.red, 16) << 16) | (mix(color.green, 8) << 8)
                | mix(color.blue, 0);
        }
    }
    Drew(x0, y0, x1, y1);
}

void Canvas::DrawScaled(
    const uint32_t* pixels, int width, int height, BRect destination, BRect clip)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    int x0, y0, x1, y1;
    if (!Span(destination, clip, width_, height_, &x0, &y0, &x1, &y1))
        return;
    // The destination's whole pixels, of which the clipped span is a part.
    const double left = std::floor(destination.left);
    const double top = std::floor(destination.top);
    // Scaling is measured on the unclipped destination, so a clipped draw picks the same source
    // pixels as a full one. Span succeeded, so this is at least 1.
    const double across = std::floor(destination.right) - left + 1;
    const double down = std::floor(destination.bottom) - top + 1;
    std::vector<int> columns(static_cast<size_t>(x1 - x0));
    // Samples at pixel centres: 2 source columns over 4 pixels give 0.25, 0.75, 1.25 and 1.75, so
    // columns 0, 0, 1, 1. The min keeps rounding from stepping past the last column.
    for (int x = x0; x < x1; x++)
        columns[x - x0] = std::min(width - 1, static_cast<int>((x - left + 0.5) * width / across));
    for (int y = y0; y < y1; y++) {
        int row = std::min(height - 1, static_cast<int>((y - top + 0.5) * height / down));
        const uint32_t* source = pixels + static_cast<size_t>(row) * width;
        uint32_t* target = &pixels_[static_cast<size_t>(y) * width_];
        for (int x = x0; x < x1; x++)
            target[x] = 0xff000000u | source[columns[x - x0]];
    }
    Drew(x0, y0, x1, y1);
}

void Canvas::DrawIndexed(const uint8_t* indices, int width, int height,
    const uint32_t colours[256], BRect destination, BRect clip)
{
    if (indices == nullptr || width <= 0 || height <= 0)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    int x0, y0, x1, y1;
    if (!Span(destination, clip, width_, height_, &x0, &y0, &x1, &y1))
        return;
    const int left = static_cast<int>(std::floor(destination.left));
    const int top = static_cast<int>(std::floor(destination.top));
    const int across = static_cast<int>(std::floor(destination.right)) - left + 1;
    const int down = static_cast<int>(std::floor(destination.bottom)) - top + 1;
    // True only when clipping removed nothing. The scaler keeps state between calls, so it too
    // relies on the lock held here.
    if (x0 == left && y0 == top && x1 - x0 == across && y1 - y0 == down) {
        // All of it shows: the scaler writes it row by row, each index looked up once.
        scaler_.Scale(indices, width, height, colours,
            &pixels_[static_cast<size_t>(y0) * width_ + x0],
            width_ * static_cast<int>(sizeof(uint32_t)), across, down);
    } else {
        // Cut by the clip or the canvas: the part that shows, each pixel taking the index
        // under its centre, as the scaler would.
        auto source = [](int at, int count, int outCount) {
            // (at + 0.5) * count / outCount in whole numbers: 3 columns over 2 pixels give 3 / 4 =
            // 0 and 9 / 4 = 2. As `at` stays below outCount, the result stays below count without
            // a clamp; 64 bits keep the product from overflowing.
            return static_cast<int>((int64_t(2) * at + 1) * count / (int64_t(2) * outCount));
        };
        std::vector<int> columns(static_cast<size_t>(x1 - x0));
        for (int x = x0; x < x1; x++)
            columns[x - x0] = source(x - left, width, across);
        for (int y = y0; y < y1; y++) {
            const uint8_t* in = indices + static_cast<size_t>(source(y - top, height, down)) * width;
            uint32_t* target = &pixels_[static_cast<size_t>(y) * width_];
            for (int x = x0; x < x1; x++)
                target[x] = colours[in[columns[x - x0]]];
        }
    }
    Drew(x0, y0, x1, y1);
}

uint64_t Canvas::Snapshot(std::vector<uint32_t>* pixels, int* width, int* height) const
{
    // One lock covers the copy and the generation, so the number returned belongs to exactly these
    // pixels.
    std::lock_guard<std::mutex> guard(lock_);
    *pixels = pixels_;
    *width = width_;
    *height = height_;
    return generation_;
}

uint64_t Canvas::Read(
    const std::function<void(const uint32_t* pixels, int width, int height)>& read) const
{
    std::lock_guard<std::mutex> guard(lock_);
    // `read` runs with the lock held: calling a method of this canvas from it would lock the mutex
    // twice. The pointer must not be kept, since Resize replaces the buffer.
    read(pixels_.data(), width_, height_);
    return generation_;
}

uint64_t Canvas::ReadChanges(const std::function<void(const uint32_t* pixels, int width,
        int height, const SDL_Rect& changed)>& read)
{
    std::lock_guard<std::mutex> guard(lock_);
    SDL_Rect changed = changed_;
    // Forgotten before `read` runs, whatever comes of it. A reader that fails to show the area
    // must remember it itself, as NativeWindow does in unshown_.
    changed_ = SDL_Rect {};
    read(pixels_.data(), width_, height_, changed);
    return generation_;
}

uint64_t Canvas::Generation() const
{
    // The counter is a plain integer that drawing threads raise, so even this read needs the lock.
    std::lock_guard<std::mutex> guard(lock_);
    return generation_;
}

} // namespace platform
