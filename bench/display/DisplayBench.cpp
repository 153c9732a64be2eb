// Presenting one frame on the software path against its floor: the 307200 indices of a
// 640 x 480 frame looked up in the palette's pixel table and written, scaled, into the
// window's surface, next to a memcpy of the pixels that result into the same surface, which
// is the least any upload of the frame costs. Measured side by side in one run, for a
// 640 x 480 window (no scaling), for a 1280 x 1024 screen (the picture doubled to
// 1280 x 960) and for a 3840 x 2160 screen (scaled by 4.5 to 2880 x 2160).
//
// The surface stands for the X window's own frame buffer, in its usual format (XRGB8888):
// what the screen draws into on a machine without a GPU. It needs no display. Each side runs
// in turn, many times; the best time of each is kept, so that a busy machine disturbs the
// ratio as little as it can. The run reports the ratios against their target but does not
// fail on them.

#include "FrameConversion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

const int kWidth = 640;
const int kHeight = 480;
const int kPixels = kWidth * kHeight;
const double kTarget = 3.0;

struct Result {
    const char* name = nullptr;
    int outWidth = 0;
    int outHeight = 0;
    double presentSeconds = 0;
    double copySeconds = 0;
};

std::vector<Result> results;

double SecondsBetween(std::chrono::steady_clock::time_point start,
    std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

void PresentFrame(benchmark::State& state, const char* name, int outWidth, int outHeight)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, outWidth, outHeight, 32,
        SDL_PIXELFORMAT_RGB888);
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr || format == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }

    // A picture's worth of indices, in no order the lookup could profit from.
    std::vector<uint8> indices(kPixels);
    uint32 seed = 12345;
    for (uint8& index : indices) {
        seed = seed * 1103515245u + 12345u;
        index = static_cast<uint8>(seed >> 23);
    }
    rgb_color palette[256];
    for (int i = 0; i < 256; i++)
        palette[i] = { static_cast<uint8>(i), static_cast<uint8>(255 - i),
            static_cast<uint8>(i * 7), 255 };
    uint32 table[256];
    platform::BuildPixelTable(palette, format, table);

    platform::FrameScaler scaler;
    const size_t bytes = static_cast<size_t>(surface->pitch) * outHeight;
    std::vector<uint8> presented(bytes);
    scaler.Scale(indices.data(), kWidth, kHeight, table, presented.data(), surface->pitch,
        outWidth, outHeight);

    double bestPresent = std::numeric_limits<double>::infinity();
    double bestCopy = bestPresent;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        scaler.Scale(indices.data(), kWidth, kHeight, table, surface->pixels, surface->pitch,
            outWidth, outHeight);
        benchmark::ClobberMemory();
        auto scaled = std::chrono::steady_clock::now();
        std::memcpy(surface->pixels, presented.data(), bytes);
        benchmark::ClobberMemory();
        auto copied = std::chrono::steady_clock::now();
        double present = SecondsBetween(start, scaled);
        bestPresent = std::min(bestPresent, present);
        bestCopy = std::min(bestCopy, SecondsBetween(scaled, copied));
        state.SetIterationTime(present);
    }
    if (std::memcmp(surface->pixels, presented.data(), bytes) != 0)
        state.SkipWithError("the floor's copy differs from the frame");

    results.push_back({ name, outWidth, outHeight, bestPresent, bestCopy });
    state.counters["present_us"] = bestPresent * 1e6;
    state.counters["memcpy_us"] = bestCopy * 1e6;
    state.counters["ratio"] = bestPresent / bestCopy;

    SDL_FreeFormat(format);
    SDL_FreeSurface(surface);
}

void PrintSummary()
{
    if (results.empty())
        return;
    std::printf("\nPresenting one %d x %d frame on the software path (palette lookup and scaling "
                "into the window's surface) against a memcpy of the pixels it makes\n",
        kWidth, kHeight);
    bool over = false;
    for (const Result& result : results) {
        double ratio = result.presentSeconds / result.copySeconds;
        over |= ratio > kTarget;
        std::printf("%s, %d x %d pixels: best of each side %.1f us against %.1f us, ratio "
                    "%.3f, target at most %.2f: %s\n",
            result.name, result.outWidth, result.outHeight, result.presentSeconds * 1e6,
            result.copySeconds * 1e6, ratio, kTarget, ratio <= kTarget ? "PASS" : "OVER TARGET");
    }
    if (over)
        std::printf("(Not counted as a failure: on a busy machine run it again.)\n");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    const struct {
        const char* name;
        int outWidth;
        int outHeight;
        int iterations; // the largest takes some milliseconds a turn
    } sizes[] = {
        { "a 640 x 480 window", 640, 480, 2000 },
        { "a 1280 x 1024 screen", 1280, 960, 2000 },
        { "a 3840 x 2160 screen", 2880, 2160, 300 },
    };
    for (const auto& size : sizes) {
        benchmark::RegisterBenchmark(
            (std::string("display/present_frame/") + std::to_string(size.outWidth) + "x"
                + std::to_string(size.outHeight))
                .c_str(),
            [size](benchmark::State& state) {
                PresentFrame(state, size.name, size.outWidth, size.outHeight);
            })
            ->Iterations(size.iterations)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
