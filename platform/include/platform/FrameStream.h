// The screen's frames sent down a stream socket to another process, which shows them: how a
// saver running in a process of its own is shown inside a window of another. Part of the
// platform's interface for hosts; the sending side is MakeFrameStreamPresenter
// (platform/Presenters.h).
//
// Each frame is a 16-byte header ("WPF1", then the width and the height as 32-bit numbers in
// the machine's order, then 4 bytes of zero), the 256 palette entries as red, green, blue,
// and width x height palette indices, rows `width` bytes apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The largest frame side either end takes.
const int kMaxStreamedFrameSide = 4096;

struct StreamedFrame {
    int width = 0;
    int height = 0;
    // 0xffRRGGBB, rows `width` apart.
    std::vector<uint32_t> pixels;
};

// Reads the next whole frame from `fd`, waiting for it. False at the end of the stream (an
// empty `error`) or on a stream that breaks the format or cannot be read (the reason).
bool ReadStreamedFrame(int fd, StreamedFrame* frame, std::string* error);

} // namespace platform
