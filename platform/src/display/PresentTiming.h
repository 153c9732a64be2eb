// An optional log of what presenting costs in the running saver, for the benchmarks: with
// WHIRLPANE_PRESENT_TIMING=1 in the environment, each screen times every frame it paints
// (the palette lookup, the scaling and the upload to the display together) and, when it
// closes, writes one line to standard error with the median and the 99th percentile, the
// window's size, and the wall-clock time at which the first frame was on the screen.
// Without the variable nothing is timed.
#pragma once

#include <SupportDefs.h>

#include <chrono>
#include <memory>
#include <vector>

namespace platform {

class PresentTiming {
public:
    using Clock = std::chrono::steady_clock;

    // Null unless the environment asks for the log.
    static std::unique_ptr<PresentTiming> FromEnvironment();

    // One painted frame, from the start of its lookup to the end of its upload.
    void FrameShown(Clock::time_point start, Clock::time_point end);

    // Writes the line; the screen's window was windowWidth x windowHeight.
    void Report(int width, int height, int windowWidth, int windowHeight) const;

private:
    PresentTiming();

    std::vector<float> microseconds_; // a bounded number of frames; later ones are counted
    uint64 frames_ = 0;
    bool firstShown_ = false;
    double firstShownAt_ = 0; // seconds since the epoch
};

} // namespace platform
