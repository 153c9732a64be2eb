// The screen's frames sent down a stream socket to another process, which shows them: how a
// saver running in a process of its own is shown inside a window of another. Part of the
// platform's interface for hosts; the sending side is MakeFrameStreamPresenter
// (platform/Presenters.h).
//
// Each frame is a 16-byte header ("WPF1", then the width, the height and the flags as 32-bit
// numbers in the machine's order), the 256 palette entries as red, green, blue unless the
// flags say that the palette is the previous frame's, and width x height palette indices,
// rows `width` bytes apart. The only flag is kFrameKeepsPalette; a frame with any other is
// refused, as is a first frame without a palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The largest frame side either end takes.
const int kMaxStreamedFrameSide = 4096;

// The frame's palette is not sent: it is the one that came last.
const uint32_t kFrameKeepsPalette = 1;

// A frame as it comes: its indices, and the palette that holds for it. Read one frame after
// another into the same object: it keeps the palette of the frames before, and its indices'
// memory when the size stays.
struct IndexedFrame {
    int width = 0;
    int height = 0;
    // width x height palette indices, rows `width` apart.
    std::vector<uint8_t> indices;
    // The palette as 0xffRRGGBB, valid once `hasPalette`.
    uint32_t colours[256] = {};
    bool hasPalette = false;
    // Whether this frame brought a palette of its own.
    bool paletteCame = false;
};

// Reads the next whole frame from `fd`, waiting for it: the indices straight into the
// frame's own memory, allocated only after the sizes are checked. False at the end of the
// stream (an empty `error`) or on a stream that breaks the format or cannot be read (the
// reason).
bool ReadIndexedFrame(int fd, IndexedFrame* frame, std::string* error);

struct StreamedFrame {
    int width = 0;
    int height = 0;
    // 0xffRRGGBB, rows `width` apart.
    std::vector<uint32_t> pixels;
    // The frame as read, kept for the palette of the next.
    IndexedFrame read;
};

// ReadIndexedFrame, with the frame turned into full-colour pixels: for a reader that wants
// pixels rather than indices. Read frames one after another into the same object.
bool ReadStreamedFrame(int fd, StreamedFrame* frame, std::string* error);

} // namespace platform
