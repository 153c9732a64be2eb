// How long destroying a running saver takes at drawing speed 1, against what a stop may
// cost by design: the pause after a ring (18 ms) plus the slowest ring's drawing time, both
// measured in this run. The screens are presented by nothing, so only the saver is timed.
//
// Prints the 99th percentile of 200 stops, the bound, and their ratio (target: at most 1.5).

#include "ScreenSaver.h"
#include "Settings.h"

#include <OS.h>
#include <platform/Presentation.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class NullPresenter : public platform::ScreenPresenter {
public:
    status_t Open(const char*, const uint8*, int, int) override { return B_OK; }
    void Show() override {}
    void PaletteChanged(const rgb_color*) override {}
    void Close() override {}
};

// The drawing thread's only pauses of 2000 x (10 - 1) microseconds are the ones after each
// ring: the time from the end of one such pause to the start of the next is a ring's drawing.
const bigtime_t kRingPause = 18000;
std::mutex gRingLock;
std::vector<double> gRingTimes;
thread_local Clock::time_point tLastPauseEnd;

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(fraction * (values.size() - 1) + 0.5);
    return values[index];
}

} // namespace

// The platform's snooze, timed. The bench links the animation engine statically, so its
// calls come here.
extern "C" status_t snooze(bigtime_t microseconds)
{
    Clock::time_point start = Clock::now();
    if (microseconds == kRingPause && tLastPauseEnd != Clock::time_point()) {
        std::lock_guard<std::mutex> guard(gRingLock);
        gRingTimes.push_back(std::chrono::duration<double, std::milli>(start - tLastPauseEnd).count());
    }
    if (microseconds > 0) {
        timespec duration { static_cast<time_t>(microseconds / 1000000),
            static_cast<long>(microseconds % 1000000) * 1000 };
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &duration, &duration) != 0) {
        }
    }
    if (microseconds == kRingPause)
        tLastPauseEnd = Clock::now();
    return B_OK;
}

int main()
{
    Settings record = defaults;
    record.drawing_speed = 1;
    put_settings_in_force(&record);
    platform::SetScreenPresenterFactory([] { return std::make_unique<NullPresenter>(); });

    const int kStops = 200;
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> runFor(20, 400);
    std::vector<double> stops;
    for (int i = 0; i < kStops; i++) {
        long error = 0;
        auto* saver = new ScreenSaver(1, &error);
        if (error != 0) {
            std::fprintf(stderr, "the display was refused: %ld\n", error);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(runFor(random)));
        Clock::time_point start = Clock::now();
        delete saver;
        stops.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    double slowestRing;
    size_t rings;
    {
        std::lock_guard<std::mutex> guard(gRingLock);
        slowestRing = *std::max_element(gRingTimes.begin(), gRingTimes.end());
        rings = gRingTimes.size();
    }
    double p99 = Percentile(stops, 0.99);
    double bound = kRingPause / 1000.0 + slowestRing;
    double ratio = p99 / bound;
    std::printf("stop latency at drawing speed 1, %d stops:\n", kStops);
    std::printf("  median %.2f ms, 99th percentile %.2f ms, slowest %.2f ms\n",
        Percentile(stops, 0.5), p99, *std::max_element(stops.begin(), stops.end()));
    std::printf("  bound: ring pause 18 ms + slowest ring %.2f ms (of %zu rings) = %.2f ms\n",
        slowestRing, rings, bound);
    std::printf("  ratio %.3f (target at most 1.5): %s\n", ratio, ratio <= 1.5 ? "met" : "NOT MET");
    return 0;
}
