// One palette step shown full screen on a 1280 x 1024 X display, 8-bit PseudoColor against
// 24-bit TrueColor, each on an Xvfb of its own that this program starts. At 8 bits the step
// is the display's own colormap taking the 256 colours (XStoreColors), and no pixel is
// converted or sent; at 24 bits the 307200 indices are looked up in the new colours and
// doubled into the window's 1280 x 960 picture, which goes to the server. Both sides wait
// until the server has done its part (XSync), through the screen's own composition and
// target, as the screen uses them. The median of many steps of each is kept, and their ratio printed; it
// fails nothing.

#include "Compose.h"
#include "video/Backend.h"
#include "video/Target.h"
#include "Xvfb.h"

#include <SDL.h>
#include <SDL_syswm.h>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace {

const int kWidth = 640;
const int kHeight = 480;
const int kSteps = 400;

// The median time of one palette step, painted where the composition asks for it, or a negative
// number with the reason printed.
double MeasureSteps(int depth)
{
    Xvfb server(depth);
    if (server.Display().empty()) {
        std::printf("depth %d: cannot start Xvfb\n", depth);
        return -1;
    }
    setenv("DISPLAY", server.Display().c_str(), 1);
    double median = -1;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::string error;
    if (!platform::StartVideoBackend(&error)) {
        std::printf("depth %d: %s\n", depth, error.c_str());
        return -1;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1280, 1024,
        SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    std::unique_ptr<platform::Target> target = window != nullptr
        ? platform::MakeScreenTarget(window, true, &error)
        : nullptr;
    std::unique_ptr<platform::Compose> compose = target != nullptr
        ? std::make_unique<platform::Compose>(std::move(target))
        : nullptr;
    if (compose == nullptr) {
        std::printf("depth %d: %s\n", depth, window == nullptr ? SDL_GetError() : error.c_str());
    } else {
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        SDL_GetWindowWMInfo(window, &wm);
        Display* display = wm.info.x11.display;

        std::vector<uint8> indices(kWidth * kHeight);
        for (int y = 0; y < kHeight; y++) {
            for (int x = 0; x < kWidth; x++)
                indices[y * kWidth + x] = static_cast<uint8>((x * 7 + y * 3) & 0xFF);
        }
        rgb_color palette[256] = {};
        compose->SetPalette(palette);
        compose->Paint(indices.data(), kWidth, kHeight, true, nullptr);
        XSync(display, False);

        std::vector<double> steps;
        for (int step = 0; step < kSteps; step++) {
            // A ramp rotated by one more entry at each step, as the cycler turns it.
            for (int i = 0; i < 256; i++) {
                uint8 v = static_cast<uint8>((i + step) & 0xFF);
                palette[i] = { v, static_cast<uint8>(255 - v), static_cast<uint8>(v * 3), 255 };
            }
            auto start = std::chrono::steady_clock::now();
            if (compose->SetPalette(palette))
                compose->Paint(indices.data(), kWidth, kHeight, false, nullptr);
            XSync(display, False);
            steps.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::sort(steps.begin(), steps.end());
        median = steps[steps.size() / 2];
    }
    compose.reset();
    if (window != nullptr)
        SDL_DestroyWindow(window);
    platform::StopVideoBackend();
    SDL_ResetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID);
    return median;
}

} // namespace

int main()
{
    double pseudo = MeasureSteps(8);
    double trueColor = MeasureSteps(24);
    std::printf("\nOne palette step shown full screen on a 1280 x 1024 Xvfb, median of %d\n",
        kSteps);
    if (pseudo <= 0 || trueColor <= 0) {
        std::printf("not measured\n");
        return 0;
    }
    std::printf("8-bit PseudoColor (256 colour cells stored, no pixel converted): %.1f us\n",
        pseudo * 1e6);
    std::printf("24-bit TrueColor (the frame converted, doubled and sent): %.1f us\n",
        trueColor * 1e6);
    std::printf("ratio 8-bit / 24-bit: %.3f\n", pseudo / trueColor);
    return 0;
}
