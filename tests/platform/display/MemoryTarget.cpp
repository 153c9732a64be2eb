/*
 * Keeps a ring of pixel buffers in memory and hands them out in turn. Begin lends the next buffer
 * without advancing, so Present must follow it to record the changed rectangles, mark that buffer
 * as shown and move on. With takesPalette set, TakePalette has to come before MapArgbRow, which
 * then writes the cell numbers found there.
 */
#include "MemoryTarget.h"

#include <cstring>

namespace test {

MemoryTarget::MemoryTarget(const platform::PixelFormat& format, int width, int height,
    int buffers)
    : format_(format)
    , width_(width)
    , height_(height)
    , buffers_(static_cast<size_t>(buffers))
{
    // Filled with a value other than zero, so a pixel that was never drawn does not read as zero.
    for (Buffer& buffer : buffers_)
        buffer.pixels.assign(static_cast<size_t>(width) * height * format.Bytes(), 0x5A);
}

bool MemoryTarget::Begin(int, int, platform::TargetBuffer* buffer)
{
    Buffer& next = buffers_[next_];
    buffer->pixels = next.pixels.data();
    buffer->pitch = width_ * format_.Bytes();
    buffer->width = buffer->outWidth = width_;
    buffer->height = buffer->outHeight = height_;
    // Age 0 means never presented. With two buffers, after presents 1 and 2 the first has age 2 -
    // 1 + 1 = 2; a single buffer always has age 1 after its first present.
    buffer->age = next.shownAt == 0 ? 0 : static_cast<int>(presentCount_ - next.shownAt + 1);
    return true;
}

bool MemoryTarget::Present(const platform::TargetChanges& changes)
{
    presents.emplace_back(changes.rects, changes.rects + changes.count);
    buffers_[next_].shownAt = ++presentCount_;
    shown_ = next_;
    next_ = (next_ + 1) % buffers_.size();
    return true;
}

bool MemoryTarget::TakePalette(const rgb_color palette[256])
{
    if (!takesPalette)
        return false;
    auto sum = [&](int i) { return palette[i].red + palette[i].green + palette[i].blue; };
    for (int i = 0; i < 256; i++) {
        if (sum(i) < sum(dark_))
            dark_ = i;
        if (sum(i) > sum(bright_))
            bright_ = i;
    }
    return true;
}

void MemoryTarget::MapArgbRow(const uint32* in, int width, uint8* out) const
{
    if (!takesPalette) {
        format_.MapArgbRow(in, width, out);
        return;
    }
    // The mask drops alpha, so black counts as black whatever its alpha.
    for (int x = 0; x < width; x++)
        out[x] = static_cast<uint8>((in[x] & 0xFFFFFF) == 0 ? dark_ : bright_);
}

uint32 MemoryTarget::Shown(int x, int y) const
{
    const int bytes = format_.Bytes();
    uint32 pixel = 0;
    std::memcpy(&pixel,
        buffers_[shown_].pixels.data() + (static_cast<size_t>(y) * width_ + x) * bytes,
        static_cast<size_t>(bytes));
    return pixel;
}

} // namespace test
