// A target whose buffers are memory, for composing a frame where no display is: one buffer
// that keeps what was drawn, as an X image does, or several in turn, as Wayland's are. It
// keeps what each present sent, and can stand for a colormap that takes the palette itself.
#pragma once

#include "video/Target.h"

#include <vector>

namespace test {

class MemoryTarget : public platform::Target {
public:
    MemoryTarget(const platform::PixelFormat& format, int width, int height, int buffers = 1);

    const platform::PixelFormat& Format() const override { return format_; }
    bool Begin(int width, int height, platform::TargetBuffer* buffer) override;
    bool Present(const platform::TargetChanges& changes) override;
    bool TakePalette(const rgb_color palette[256]) override;
    void MapArgbRow(const uint32* in, int width, uint8* out) const override;

    // A colormap of the palette: black is the palette's darkest cell, anything else its
    // brightest (the darkest and brightest by the sum of the channels).
    bool takesPalette = false;

    // The pixel at x, y of the buffer shown last.
    uint32 Shown(int x, int y) const;
    // What each present sent, the last at the back.
    std::vector<std::vector<SDL_Rect>> presents;

private:
    const platform::PixelFormat format_;
    const int width_;
    const int height_;
    struct Buffer {
        std::vector<uint8> pixels;
        uint64 shownAt = 0;
    };
    std::vector<Buffer> buffers_;
    size_t next_ = 0;
    size_t shown_ = 0;
    uint64 presentCount_ = 0;
    int dark_ = 0;
    int bright_ = 0;
};

} // namespace test
