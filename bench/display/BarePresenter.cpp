// The baseline for presenting a frame and for the CPU that presenting costs: a bare SDL
// program that shows, at the saver's frame rate and in a window of the same size, a
// 640 x 480 picture scaled to fit as the saver fits it, by the least work any presenter
// does: a memcpy of ready 32-bit pixels into the window's surface, from memory flushed out
// of the caches first, and the upload of that part of the surface to the X server.
//
//   bare-sdl-presenter [--lean] [--sleepers] window|full|root WINDOW_ID
//
// --lean leaves the flushing out: the pixels are copied from wherever they are, as a
// presenter of ready pixels finds them. The flush is work of the benchmark's own, which
// counts in a comparison of CPU time: there the lean presenter is the fairer floor.
// --sleepers adds two threads that do nothing but sleep at the pace the saver's two workers
// keep at their default speeds (the palette cycler 3 ms, the drawing thread 10 ms between
// rings): what waking at that pace costs, whatever the work.
//
// window: a 640 x 480 window of its own; full: a borderless window covering the screen;
// root: SDL takes the X window WINDOW_ID, as the saver's --root does. It runs until SIGTERM
// and then writes, as the saver's WHIRLPANE_PRESENT_TIMING log does, one line to standard
// error: the window's size, the median and 99th percentile of copy and upload together, and
// the wall-clock time at which the first frame was shown.

#include <SDL.h>

#include <emmintrin.h>
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const int kWidth = 640;
const int kHeight = 480;
// The saver's rate where the display reports none (Xvfb).
const int kFallbackRefreshRate = 30;

volatile std::sig_atomic_t gStop = 0;

void Stop(int)
{
    gStop = 1;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "bare-sdl-presenter: %s: %s\n", what, SDL_GetError());
    return 1;
}

// The saver's placing: the largest rectangle of the picture's shape, centred.
SDL_Rect Fit(int outWidth, int outHeight)
{
    long fitWidth = outWidth;
    long fitHeight = outHeight;
    if (long(outWidth) * kHeight > long(outHeight) * kWidth)
        fitWidth = long(outHeight) * kWidth / kHeight;
    else
        fitHeight = long(outWidth) * kHeight / kWidth;
    return SDL_Rect { static_cast<int>((outWidth - fitWidth) / 2),
        static_cast<int>((outHeight - fitHeight) / 2), static_cast<int>(fitWidth),
        static_cast<int>(fitHeight) };
}

void FlushFromCaches(const std::vector<Uint32>& pixels)
{
    const char* bytes = reinterpret_cast<const char*>(pixels.data());
    size_t size = pixels.size() * sizeof(Uint32);
    for (size_t offset = 0; offset < size; offset += 64)
        _mm_clflush(bytes + offset);
    _mm_mfence();
}

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * (values.size() - 1) + 0.5)];
}

SDL_Window* MakeWindow(const char* mode, const char* windowId)
{
    if (std::strcmp(mode, "root") == 0) {
        char* end = nullptr;
        unsigned long id = windowId != nullptr ? std::strtoul(windowId, &end, 0) : 0;
        if (id == 0 || *end != '\0') {
            SDL_SetError("no window id");
            return nullptr;
        }
        return SDL_CreateWindowFrom(reinterpret_cast<void*>(id));
    }
    SDL_Rect place { SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight };
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (std::strcmp(mode, "full") == 0) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        if (SDL_GetDisplayBounds(0, &place) != 0)
            return nullptr;
    }
    return SDL_CreateWindow("bare", place.x, place.y, place.w, place.h, flags);
}

int Run(SDL_Window* window, bool lean)
{
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    int rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0
        ? mode.refresh_rate
        : 0;
    if (rate <= 0)
        rate = kFallbackRefreshRate;
    const Clock::duration period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(1)) / rate;

    std::vector<Uint32> ready;
    std::vector<double> microseconds;
    double firstShownAt = 0;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    SDL_Rect picture {};
    Clock::time_point next = Clock::now();
    for (Uint32 frame = 0; !gStop; frame++) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr || surface->format->BytesPerPixel != 4)
            return Fail("no 32-bit window surface");
        if (surface->w != surfaceWidth || surface->h != surfaceHeight) {
            surfaceWidth = surface->w;
            surfaceHeight = surface->h;
            picture = Fit(surfaceWidth, surfaceHeight);
            ready.assign(static_cast<size_t>(picture.w) * picture.h, 0);
            for (size_t i = 0; i < ready.size(); i++)
                ready[i] = static_cast<Uint32>(i * 2654435761u) & 0xffffff;
            SDL_FillRect(surface, nullptr, 0);
            SDL_UpdateWindowSurface(window);
        }
        if (!lean)
            FlushFromCaches(ready);

        Clock::time_point start = Clock::now();
        Uint8* row = static_cast<Uint8*>(surface->pixels)
            + static_cast<size_t>(picture.y) * surface->pitch + picture.x * sizeof(Uint32);
        for (int y = 0; y < picture.h; y++, row += surface->pitch)
            std::memcpy(row, ready.data() + static_cast<size_t>(y) * picture.w,
                picture.w * sizeof(Uint32));
        if (SDL_UpdateWindowSurfaceRects(window, &picture, 1) != 0)
            return Fail("no upload");
        Clock::time_point end = Clock::now();
        if (microseconds.empty()) {
            timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            firstShownAt = now.tv_sec + now.tv_nsec * 1e-9;
        }
        microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        // A different picture each frame, as the turning palette makes one.
        ready[frame % ready.size()] ^= 0x10101;

        next += period;
        if (next <= Clock::now())
            next = Clock::now() + period;
        std::this_thread::sleep_until(next);
    }
    std::fprintf(stderr,
        "present timing: %d x %d frames in a %d x %d window: %zu frames, median %.1f us, "
        "99th percentile %.1f us, first frame shown at %.6f\n",
        picture.w, picture.h, surfaceWidth, surfaceHeight, microseconds.size(),
        Percentile(microseconds, 0.5), Percentile(microseconds, 0.99), firstShownAt);
    return 0;
}

std::atomic<bool> gSleeping { true };

// Sleeps `period` at a time until the presenting ends, as the saver's workers sleep: with a
// twentieth of the sleep as the kernel's timer slack, so that the two threads' wake-ups may
// meet, as theirs do.
void Sleeper(std::chrono::microseconds period)
{
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(period.count()) * 1000 / 20);
    const timespec pause { 0, static_cast<long>(period.count()) * 1000 };
    while (gSleeping.load(std::memory_order_relaxed))
        clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    bool lean = false;
    bool sleepers = false;
    for (; argc >= 2 && std::strncmp(argv[1], "--", 2) == 0; argc--, argv++) {
        if (std::strcmp(argv[1], "--lean") == 0) {
            lean = true;
        } else if (std::strcmp(argv[1], "--sleepers") == 0) {
            sleepers = true;
        } else {
            argc = 0; // the usage below
            break;
        }
    }
    const char* mode = argc >= 2 ? argv[1] : "";
    bool root = std::strcmp(mode, "root") == 0;
    if (!(root ? argc == 3
               : argc == 2 && (std::strcmp(mode, "window") == 0 || std::strcmp(mode, "full") == 0))) {
        std::fputs("usage: bare-sdl-presenter [--lean] [--sleepers] window|full|root WINDOW_ID\n",
            stderr);
        return 2;
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Fail("no display");
    SDL_Window* window = MakeWindow(mode, root ? argv[2] : nullptr);
    if (window == nullptr)
        return Fail("no window");
    std::vector<std::thread> workers;
    if (sleepers) {
        workers.emplace_back(Sleeper, std::chrono::microseconds(3000));
        workers.emplace_back(Sleeper, std::chrono::microseconds(10000));
    }
    int status = Run(window, lean);
    gSleeping = false;
    for (std::thread& worker : workers)
        worker.join();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
