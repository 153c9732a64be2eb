/*
 * Times painted frames and prints one summary line to standard error. FromEnvironment is the sole
 * way to get an object, so a null pointer means that timing is off. FrameShown collects durations
 * up to a fixed number while it counts all frames, and Report works on copies of them, so the
 * collected data keeps its order.
 */
#include "PresentTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

// Two and a half minutes at 60 frames a second; enough for any benchmark run.
const size_t kKeptFrames = 9000;

// Takes the nearest rank, rounded: of 4 values the median has index 0.5 * 3 + 0.5 = 2, the upper
// of the middle two. No values give 0.
double Percentile(std::vector<float> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(fraction * (values.size() - 1) + 0.5);
    return values[index];
}

} // namespace

std::unique_ptr<PresentTiming> PresentTiming::FromEnvironment()
{
    const char* wanted = std::getenv("WHIRLPANE_PRESENT_TIMING");
    if (wanted == nullptr || std::strcmp(wanted, "1") != 0)
        return nullptr;
    return std::unique_ptr<PresentTiming>(new PresentTiming);
}

PresentTiming::PresentTiming()
{
    // Reserved up front so that recording a frame never has to reallocate.
    microseconds_.reserve(kKeptFrames);
}

void PresentTiming::FrameShown(Clock::time_point start, Clock::time_point end)
{
    if (!firstShown_) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        firstShownAt_ = now.tv_sec + now.tv_nsec * 1e-9;
        firstShown_ = true;
    }
    frames_++;
    if (microseconds_.size() < kKeptFrames)
        microseconds_.push_back(std::chrono::duration<float, std::micro>(end - start).count());
}

void PresentTiming::Report(int width, int height, int windowWidth, int windowHeight) const
{
    std::fprintf(stderr,
        "present timing: %d x %d frames in a %d x %d window: %llu frames, median %.1f us, "
        "99th percentile %.1f us, first frame shown at %.6f\n",
        width, height, windowWidth, windowHeight, static_cast<unsigned long long>(frames_),
        Percentile(microseconds_, 0.5), Percentile(microseconds_, 0.99), firstShownAt_);
}

} // namespace platform
