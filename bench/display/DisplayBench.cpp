// Presenting one frame against its floor: looking the 307200 indices of a 640 x 480 frame up
// in the palette's pixel table and writing them into the streaming texture that is then
// drawn (locked, filled, unlocked), next to a memcpy of the 307200 x 4 bytes that result
// into the same texture, which is the least any upload of the frame costs. Measured side by
// side in one run.
//
// The texture belongs to SDL's software renderer, drawing into a surface of the X window's
// usual format (XRGB8888): the path the screen takes on a machine without a GPU. It needs no
// display. Each side runs in turn, many times; the best time of each is kept, so that a busy
// machine disturbs the ratio as little as it can. The run reports the ratio against its
// target but does not fail on it.

#include "FrameConversion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const int kWidth = 640;
const int kHeight = 480;
const int kPixels = kWidth * kHeight;
const double kTarget = 3.0;

struct Result {
    bool measured = false;
    double presentSeconds = 0;
    double copySeconds = 0;
};

Result result;

double SecondsBetween(std::chrono::steady_clock::time_point start,
    std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double>(end - start).count();
}

void BM_PresentFrame(benchmark::State& state)
{
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1280, 960, 32,
        SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = target != nullptr ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Texture* texture = renderer != nullptr
        ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
            kWidth, kHeight)
        : nullptr;
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
    if (texture == nullptr || format == nullptr) {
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

    std::vector<uint32> converted(kPixels);
    platform::ConvertFrame(indices.data(), kWidth, kHeight, table, converted.data(),
        kWidth * 4);

    double bestPresent = std::numeric_limits<double>::infinity();
    double bestCopy = bestPresent;
    bool failed = false;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        failed |= !platform::UploadFrame(texture, indices.data(), kWidth, kHeight, table);
        auto presented = std::chrono::steady_clock::now();
        void* pixels = nullptr;
        int pitch = 0;
        failed |= SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0 || pitch != kWidth * 4;
        if (!failed)
            std::memcpy(pixels, converted.data(), kPixels * sizeof(uint32));
        SDL_UnlockTexture(texture);
        benchmark::ClobberMemory();
        auto copied = std::chrono::steady_clock::now();
        if (failed) {
            state.SkipWithError("cannot fill the texture");
            break;
        }
        double present = SecondsBetween(start, presented);
        bestPresent = std::min(bestPresent, present);
        bestCopy = std::min(bestCopy, SecondsBetween(presented, copied));
        state.SetIterationTime(present);
    }

    result.measured = true;
    result.presentSeconds = bestPresent;
    result.copySeconds = bestCopy;
    state.counters["present_us"] = bestPresent * 1e6;
    state.counters["memcpy_us"] = bestCopy * 1e6;
    state.counters["ratio"] = bestPresent / bestCopy;

    SDL_FreeFormat(format);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

void PrintSummary()
{
    if (!result.measured)
        return;
    double ratio = result.presentSeconds / result.copySeconds;
    std::printf("\nPresenting one %d x %d frame (palette lookup into the streaming texture) "
                "against a memcpy of its %d x 4 bytes into the texture\n"
                "best of each side: %.1f us against %.1f us, ratio %.3f, target at most %.2f: "
                "%s\n",
        kWidth, kHeight, kPixels, result.presentSeconds * 1e6, result.copySeconds * 1e6,
        ratio, kTarget, ratio <= kTarget ? "PASS" : "OVER TARGET");
    if (ratio > kTarget)
        std::printf("(Not counted as a failure: on a busy machine run it again.)\n");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RegisterBenchmark("display/present_frame", BM_PresentFrame)
        ->Iterations(2000)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
