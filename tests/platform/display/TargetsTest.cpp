// Every target on a real display, checked pixel by pixel against the same work done into
// memory (MemoryTarget): X images at depths 8, 16, 24 and 30 on a private Xvfb, Wayland buffers
// on a headless sway, SDL's software renderer on Xvfb, and SDL's window surface on its
// offscreen driver. A screen's row composes a picture with bars on two sides, the pictures of
// two monitors, an overlay over bar and picture, new palettes and a window that changes size,
// and reads back what the display shows after each step; a row of the interface kit's windows
// sends ARGB rows into the target MakeWindowTarget makes (at 8 bits, a colormap of a cube and
// greys). Each row is named after the file that does the job, and runs in a process of its
// own under CTest, with a server of its own.
#include "Compose.h"
#include "DisplayTestSupport.h"
#include "HeadlessSway.h"
#include "MemoryTarget.h"
#include "ShownPixels.h"
#include "XServer.h"
#include "Xvfb.h"
#include "app/UILoop.h"
#include "MonitorLayout.h"
#include "sdl/SdlTargets.h"
#include "video/Target.h"
#include "video/WindowWithoutGL.h"

#include <SDL_syswm.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace display_test;
using platform::Compose;
using platform::PixelFormat;
using platform::Target;
using test::MemoryTarget;

enum class Server { kXvfb, kSway, kOffscreen };
// How the target is made: the game kit's ladder (software path), SDL's software renderer by
// name (the ladder takes it only where nothing else draws), or the interface kit's ladder.
enum class Way { kScreen, kRenderer, kWindow };

struct Row {
    const char* name;
    Server server;
    int depth; // Xvfb's
    Way way;
    const char* kind; // the class of target that must be made
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

const Row kRows[] = {
    { "XImageTarget_8", Server::kXvfb, 8, Way::kScreen, "XImageTarget" },
    { "XImageTarget_16", Server::kXvfb, 16, Way::kScreen, "XImageTarget" },
    { "XImageTarget_24", Server::kXvfb, 24, Way::kScreen, "XImageTarget" },
    { "XImageTarget_30", Server::kXvfb, 30, Way::kScreen, "XImageTarget" },
    { "ShmTarget_sway", Server::kSway, 0, Way::kScreen, "ShmTarget" },
    { "RendererTarget_24", Server::kXvfb, 24, Way::kRenderer, "RendererTarget" },
    { "SurfaceTarget_offscreen", Server::kOffscreen, 0, Way::kScreen, "SurfaceTarget" },
    { "WindowOnXImageTarget_8", Server::kXvfb, 8, Way::kWindow, "XImageTarget" },
    { "WindowOnXImageTarget_16", Server::kXvfb, 16, Way::kWindow, "XImageTarget" },
    { "WindowOnXImageTarget_24", Server::kXvfb, 24, Way::kWindow, "XImageTarget" },
    { "WindowOnXImageTarget_30", Server::kXvfb, 30, Way::kWindow, "XImageTarget" },
    { "WindowOnShmTarget_sway", Server::kSway, 0, Way::kWindow, "ShmTarget" },
    { "WindowOnRendererTarget_offscreen", Server::kOffscreen, 0, Way::kWindow, "RendererTarget" },
};

const int kFrameWidth = 64;
const int kFrameHeight = 48;
// The screen of each server: every window lies on it whole.
const char* const kScreenSize = "640x480";

std::vector<uint8> Frame(int seed)
{
    std::vector<uint8> frame(kFrameWidth * kFrameHeight);
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = static_cast<uint8>(i * 37 + seed);
    return frame;
}

// Colours far from black and white but one black and one white entry, so that every target
// agrees on the darkest and brightest cells of a colormap that holds it.
struct Palette {
    rgb_color entries[256];
    Palette(int darkest, int seed)
    {
        for (int i = 0; i < 256; i++)
            entries[i] = { static_cast<uint8>(40 + (i * 3 + seed) % 180),
                static_cast<uint8>(60 + i * 7 % 150),
                static_cast<uint8>(30 + (i * 11 + seed) % 200),
                255 };
        entries[darkest] = { 0, 0, 0, 255 };
        entries[(darkest + 1) % 256] = { 255, 255, 255, 255 };
    }
};

// White and black squares, as the frame rate is drawn: wide enough to lie over a bar and the
// picture beside it.
struct OverlayImage {
    OverlayImage()
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 80, 12, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < surface->h; y++) {
            auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(surface->pixels)
                + static_cast<size_t>(y) * surface->pitch);
            for (int x = 0; x < surface->w; x++)
                row[x] = (x / 3 + y / 3) % 2 == 0 ? 0xFFFFFFFF : 0xFF000000;
        }
        overlay.image = surface;
        overlay.version = 1;
    }
    ~OverlayImage() { SDL_FreeSurface(surface); }
    SDL_Surface* surface;
    platform::Overlay overlay;
};

// A window's ARGB picture: ramps over all the colours, and rows of greys.
std::vector<uint32> ArgbPicture(int width, int height, int seed)
{
    std::vector<uint32> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint32 red = static_cast<uint32>(x * 255 / (width - 1) + seed) & 0xFF;
            uint32 green = static_cast<uint32>(y * 255 / (height - 1));
            uint32 blue = static_cast<uint32>((x + y) * 2 + seed) & 0xFF;
            if (y % 8 == 0)
                green = blue = red;
            pixels[static_cast<size_t>(y) * width + x]
                = 0xFF000000 | red << 16 | green << 8 | blue;
        }
    }
    return pixels;
}

// What the memory target shows, as colours: a colormap's cells through the palette it holds,
// or through the cube and greys.
ShownPixels ColoursOf(const MemoryTarget& target, int width, int height,
    const rgb_color* palette)
{
    const PixelFormat& format = target.Format();
    ShownPixels shown;
    shown.width = width;
    shown.height = height;
    shown.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const uint32 pixel = target.Shown(x, y);
            Colour& colour = shown.pixels[static_cast<size_t>(y) * width + x];
            if (format.IsColormap() && palette != nullptr) {
                const rgb_color& c = palette[pixel & 0xFF];
                colour = { Wide(c.red), Wide(c.green), Wide(c.blue) };
            } else if (format.IsColormap()) {
                uint8 red, green, blue;
                PixelFormat::CubeCell(static_cast<int>(pixel & 0xFF), &red, &green, &blue);
                colour = { Wide(red), Wide(green), Wide(blue) };
            } else {
                colour = { Channel(pixel, format.Mask(0)), Channel(pixel, format.Mask(1)),
                    Channel(pixel, format.Mask(2)) };
            }
        }
    }
    return shown;
}

// Whether the centre of the picture's pixel `i` of `size` (a place's width or height, for
// `frame` pixels of the frame) falls exactly on the edge between two pixels of the frame.
// A scaler may take either there: ours takes the later, SDL's software renderer the earlier.
bool OnAnEdge(int i, int size, int frame)
{
    return i > 0 && (static_cast<long>(2 * i + 1) * frame) % (2 * size) == 0;
}

// Where a target scales the picture itself, which of the memory's pixels each pixel may also
// show: the one before it in a row or column whose centre lies on an edge of the frame's
// pixels. Everywhere else, and for targets that do not scale, only the pixel itself.
class Leeway {
public:
    Leeway() = default;
    explicit Leeway(std::vector<SDL_Rect> places)
        : places_(std::move(places))
    {
    }

    // Offsets to the pixels that may be shown at x, y besides its own.
    std::vector<SDL_Point> At(int x, int y) const
    {
        for (const SDL_Rect& p : places_) {
            if (x < p.x || x >= p.x + p.w || y < p.y || y >= p.y + p.h)
                continue;
            const bool column = OnAnEdge(x - p.x, p.w, kFrameWidth);
            const bool row = OnAnEdge(y - p.y, p.h, kFrameHeight);
            std::vector<SDL_Point> others;
            if (column)
                others.push_back({ -1, 0 });
            if (row)
                others.push_back({ 0, -1 });
            if (column && row)
                others.push_back({ -1, -1 });
            return others;
        }
        return {};
    }

private:
    std::vector<SDL_Rect> places_;
};

// "" where the shown pixels are the expected ones (or, within the leeway, their
// neighbours'); otherwise how many pixels differ and the first few.
std::string Difference(const ShownPixels& shown, const ShownPixels& expected,
    const Leeway& leeway = {})
{
    if (shown.width != expected.width || shown.height != expected.height)
        return "shown " + std::to_string(shown.width) + " x " + std::to_string(shown.height)
            + ", not " + std::to_string(expected.width) + " x " + std::to_string(expected.height);
    std::ostringstream out;
    int wrong = 0;
    for (int y = 0; y < shown.height; y++) {
        for (int x = 0; x < shown.width; x++) {
            if (shown.At(x, y) == expected.At(x, y))
                continue;
            bool allowed = false;
            for (const SDL_Point& other : leeway.At(x, y))
                allowed = allowed || shown.At(x, y) == expected.At(x + other.x, y + other.y);
            if (allowed)
                continue;
            if (++wrong <= 4)
                out << " at " << x << ", " << y << " " << Describe(shown.At(x, y))
                    << " instead of " << Describe(expected.At(x, y)) << ";";
        }
    }
    if (wrong == 0)
        return "";
    return std::to_string(wrong) + " pixels differ:" + out.str();
}

// The interface kit's way into a target: the ARGB rows mapped into the buffer, and the whole
// window presented at its own size.
bool PresentArgb(Target& target, const std::vector<uint32>& pixels, int width, int height)
{
    platform::TargetBuffer buffer;
    if (!target.Begin(width, height, &buffer))
        return false;
    if (buffer.width != width || buffer.height != height) {
        ADD_FAILURE() << "a buffer of " << buffer.width << " x " << buffer.height << " for a "
                      << width << " x " << height << " window";
        target.Present({});
        return false;
    }
    for (int y = 0; y < height; y++)
        target.MapArgbRow(pixels.data() + static_cast<size_t>(y) * width, width,
            buffer.pixels + static_cast<size_t>(y) * buffer.pitch);
    SDL_Rect all { 0, 0, width, height };
    platform::TargetChanges changes;
    changes.rects = &all;
    changes.count = 1;
    changes.places = &all;
    changes.placeCount = 1;
    return target.Present(changes);
}

// Tries `draw` until the display takes a frame (Wayland's compositor asks for each), serving
// SDL's events meanwhile.
template <typename Draw>
bool WhenWanted(Draw draw)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!draw()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    SDL_PumpEvents();
    return true;
}

// SDL 2.26's Wayland driver keeps what its registry and seat handlers allocate as its video
// starts (tests/sanitizers/wayland-lsan.supp); that is not counted as leaked. The same code of
// ours is checked on X.
bool AcquireVideoOnWayland(std::string* error)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler notLeaks;
#endif
    return platform::AcquireVideo(error);
}

// A variable of the process's environment, put back as it was when this goes: each row points
// DISPLAY or WAYLAND_DISPLAY at a server of its own.
class Environment {
public:
    explicit Environment(const char* name)
        : name_(name)
    {
        if (const char* value = std::getenv(name))
            value_ = value;
    }
    ~Environment()
    {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* const name_;
    std::optional<std::string> value_;
};

class TargetsTest : public testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        const Row& row = GetParam();
        std::string error;
        switch (row.server) {
        case Server::kXvfb: {
            std::string display;
            xvfb_ = std::make_unique<Xvfb>(row.depth, kScreenSize);
            display = xvfb_->Display();
            ASSERT_FALSE(display.empty()) << "Xvfb did not start at depth " << row.depth;
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            ASSERT_TRUE(platform::AcquireVideo(&error)) << error;
            video_ = true;
            break;
        }
        case Server::kSway: {
            sway_ = std::make_unique<HeadlessSway>(kScreenSize);
            if (sway_->Skipped())
                GTEST_SKIP() << "no headless sway here: " << sway_->Trouble().substr(5);
            ASSERT_TRUE(sway_->Running()) << sway_->Trouble();
            const std::string& socket = sway_->Socket();
            setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", socket.substr(0, socket.rfind('/')).c_str(), 1);
            unsetenv("DISPLAY");
            ASSERT_TRUE(AcquireVideoOnWayland(&error)) << error;
            video_ = true;
            if (row.way == Way::kWindow && !platform::UseSoftwareRendering())
                GTEST_SKIP() << "a GPU draws the interface kit's windows here, not ShmTarget";
            break;
        }
        case Server::kOffscreen:
            // The platform's own start of video refuses a driver that shows nothing. The
            // window's surface is plain memory, as on the software path: SDL would otherwise
            // make it a texture of a GL renderer.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            offscreen_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            ASSERT_TRUE(offscreen_) << SDL_GetError();
            break;
        }
    }

    void TearDown() override
    {
        if (video_)
            platform::ReleaseVideo();
        if (offscreen_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (GetParam().server == Server::kOffscreen)
            SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        sway_.reset();
        xvfb_.reset();
    }

    SDL_Window* OpenWindow(const std::string& title, int width, int height)
    {
        SDL_Window* window = platform::CreateWindowForSoftwarePath(title.c_str(), 0, 0, width,
            height, SDL_WINDOW_SHOWN);
        EXPECT_NE(window, nullptr) << SDL_GetError();
        SDL_PumpEvents();
        return window;
    }

    std::unique_ptr<Target> MakeTarget(SDL_Window* window)
    {
        std::string error;
        std::unique_ptr<Target> target;
        switch (GetParam().way) {
        case Way::kScreen: // the software path: no GPU draws here
            target = platform::MakeScreenTarget(window, true, &error);
            break;
        case Way::kRenderer:
            target = platform::MakeRendererTarget(window, SDL_RENDERER_SOFTWARE, &error);
            break;
        case Way::kWindow:
            target = platform::MakeWindowTarget(window, &error);
            break;
        }
        EXPECT_NE(target, nullptr) << error;
        if (target != nullptr) {
            const std::string kind = typeid(*target).name();
            EXPECT_NE(kind.find(GetParam().kind), std::string::npos) << kind;
        }
        return target;
    }

    static unsigned long XWindowOf(SDL_Window* window)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
            return 0;
        return info.info.x11.window;
    }

    // An 8-bit window's colormap, before its target gives it one of its own.
    unsigned long ColormapBefore(SDL_Window* window)
    {
        if (GetParam().server != Server::kXvfb || GetParam().depth != 8)
            return 0;
        const unsigned long colormap = ColormapOf(XWindowOf(window));
        EXPECT_NE(colormap, 0u);
        return colormap;
    }

    // Once its target is gone, the window has that colormap back, and the screen's default
    // one is installed.
    void ExpectColormapGivenBack(SDL_Window* window, unsigned long before)
    {
        if (before != 0) {
            EXPECT_EQ(ColormapsGivenBack(XWindowOf(window), before), "");
        }
    }

    // What the display shows of the window now.
    bool Read(SDL_Window* window, const std::string& title, ShownPixels* shown,
        std::string* error)
    {
        switch (GetParam().server) {
        case Server::kXvfb: {
            const unsigned long x = XWindowOf(window);
            if (x == 0) {
                *error = "no X window";
                return false;
            }
            return ReadXWindow(x, shown, error);
        }
        case Server::kSway: {
            SDL_Rect place;
            if (!PlaceOnSway(title, &place)) {
                *error = "sway does not show the window";
                return false;
            }
            return ReadWaylandOutput(place, shown, error);
        }
        case Server::kOffscreen:
            return ReadWindowSurface(window, shown, error);
        }
        return false;
    }

    // Waits until the display shows `expected` in the window; the last difference otherwise.
    std::string AwaitShown(SDL_Window* window, const std::string& title,
        const ShownPixels& expected, const Leeway& leeway = {})
    {
        std::string difference;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            ShownPixels shown;
            std::string error;
            difference = Read(window, title, &shown, &error)
                ? Difference(shown, expected, leeway)
                : error;
            if (difference.empty() || std::chrono::steady_clock::now() > end)
                return difference;
            SDL_PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Where sway shows the window of that title on its output.
    bool PlaceOnSway(const std::string& title, SDL_Rect* place)
    {
        std::istringstream rect(RunCommand("swaymsg -s '" + sway_->Ipc()
            + "' -t get_tree | jq -r '.. | objects | select(.name? == \"" + title
            + "\") | .rect | \"\\(.x) \\(.y) \\(.width) \\(.height)\"'"));
        return static_cast<bool>(rect >> place->x >> place->y >> place->w >> place->h);
    }

    std::unique_ptr<Xvfb> xvfb_;
    std::unique_ptr<HeadlessSway> sway_;
    bool video_ = false;
    bool offscreen_ = false;
    Environment display_ { "DISPLAY" };
    Environment wayland_ { "WAYLAND_DISPLAY" };
    Environment runtime_ { "XDG_RUNTIME_DIR" };
};

TEST_P(TargetsTest, ShowsWhatTheSameWorkDrawsInMemory)
{
    const Row& row = GetParam();
    if (row.way == Way::kWindow) {
        // The interface kit's windows: their ARGB backing store, row by row.
        const int width = 240;
        const int height = 180;
        const std::string title = std::string("targets ") + row.name;
        SDL_Window* window = OpenWindow(title, width, height);
        ASSERT_NE(window, nullptr);
        const unsigned long colormap = ColormapBefore(window);
        {
            std::unique_ptr<Target> target = MakeTarget(window);
            ASSERT_NE(target, nullptr);
            MemoryTarget memory(target->Format(), width, height);
            for (int seed : { 0, 77 }) {
                SCOPED_TRACE("picture " + std::to_string(seed));
                const std::vector<uint32> picture = ArgbPicture(width, height, seed);
                ASSERT_TRUE(PresentArgb(memory, picture, width, height));
                ASSERT_TRUE(WhenWanted(
                    [&] { return PresentArgb(*target, picture, width, height); }))
                    << "the display took no frame";
                EXPECT_EQ(AwaitShown(window, title, ColoursOf(memory, width, height, nullptr)),
                    "");
            }
        }
        ExpectColormapGivenBack(window, colormap);
        SDL_DestroyWindow(window);
        return;
    }

    const struct {
        int width;
        int height;
        std::vector<SDL_Rect> areas;
        const char* what;
    } cases[] = {
        { 400, 200, {}, "wider than 4:3, bars left and right" },
        { 200, 300, {}, "taller than 4:3, bars above and below" },
        // A monitor beside a smaller one placed lower, as on two real ones: the bounding
        // box's corners that no monitor shows are bars too.
        { 400, 200, { { 0, 0, 240, 200 }, { 240, 50, 160, 100 } }, "two monitors" },
    };
    // A colormap that holds the palette shows the picture's indices through it.
    const bool paletteInColormap = row.server == Server::kXvfb && row.depth == 8;
    int made = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string title = std::string("targets ") + row.name + " " + std::to_string(made++);
        SDL_Window* window = OpenWindow(title, each.width, each.height);
        ASSERT_NE(window, nullptr);
        const unsigned long colormap = ColormapBefore(window);
        {
            std::unique_ptr<Target> target = MakeTarget(window);
            ASSERT_NE(target, nullptr);
            auto ownedMemory = std::make_unique<MemoryTarget>(target->Format(), each.width,
                each.height);
            MemoryTarget& memory = *ownedMemory;
            memory.takesPalette = paletteInColormap;
            const Leeway leeway = target->ScalesPicture()
                ? Leeway(platform::PicturePlaces(kFrameWidth, kFrameHeight, each.areas,
                      each.width, each.height))
                : Leeway();
            Compose shown(std::move(target));
            Compose inMemory(std::move(ownedMemory));
            shown.SetAreas(each.areas);
            inMemory.SetAreas(each.areas);

            OverlayImage overlay;
            const Palette first(5, 0);
            const Palette second(200, 9);
            const Palette third(200, 50); // the same darkest and brightest cells
            const struct {
                const char* what;
                const Palette* palette; // set before the frame, where there is one
                int seed;               // the frame's; 0: no new frame, as after a palette step
                bool whole;
                const platform::Overlay* overlay;
            } steps[] = {
                { "the first frame, whole", &first, 1, true, nullptr },
                { "a new frame, with the overlay", nullptr, 2, false, &overlay.overlay },
                { "a new palette, the overlay gone", &second, 3, false, nullptr },
                // Where a display takes turns with several buffers, one that still holds
                // the overlay two frames back.
                { "another frame, the overlay gone from every buffer", nullptr, 4, false,
                    nullptr },
                // The frame painted again only where Compose asks for it: a colormap that
                // holds the palette shows the new colours by itself.
                { "a palette step alone", &third, 0, false, nullptr },
            };
            const rgb_color* palette = nullptr;
            std::vector<uint8> frame;
            for (const auto& step : steps) {
                SCOPED_TRACE(step.what);
                bool paint = step.seed != 0;
                if (step.palette != nullptr) {
                    palette = step.palette->entries;
                    const bool again = inMemory.SetPalette(palette);
                    EXPECT_EQ(shown.SetPalette(palette), again);
                    paint = paint || again;
                }
                if (step.seed != 0)
                    frame = Frame(step.seed);
                if (paint) {
                    ASSERT_TRUE(inMemory.Paint(frame.data(), kFrameWidth, kFrameHeight,
                        step.whole, step.overlay));
                    ASSERT_TRUE(WhenWanted([&] {
                        return shown.Paint(frame.data(), kFrameWidth, kFrameHeight, step.whole,
                            step.overlay);
                    })) << "the display took no frame";
                }
                EXPECT_EQ(AwaitShown(window, title,
                              ColoursOf(memory, each.width, each.height,
                                  paletteInColormap ? palette : nullptr),
                              leeway),
                    "");
            }
        }
        ExpectColormapGivenBack(window, colormap);
        SDL_DestroyWindow(window);
    }
}

// A window that changes size: the target's buffer follows it, and the next frame, drawn whole
// as the screen draws it after a resize, fills the new size with nothing left of the old.
TEST_P(TargetsTest, FollowsTheWindowToANewSize)
{
    const Row& row = GetParam();
    const std::string title = std::string("targets resized ") + row.name;
    SDL_Window* window = OpenWindow(title, 400, 200);
    ASSERT_NE(window, nullptr);
    {
        std::unique_ptr<Target> target = MakeTarget(window);
        ASSERT_NE(target, nullptr);
        const PixelFormat format = target->Format();
        const bool paletteInColormap = row.server == Server::kXvfb && row.depth == 8
            && row.way != Way::kWindow;
        const bool scales = target->ScalesPicture();
        Compose shown(std::move(target));
        const Palette palette(5, 0);
        const std::vector<uint8> frame = Frame(1);
        if (row.way == Way::kWindow) {
            ASSERT_TRUE(WhenWanted([&] {
                return PresentArgb(shown.TargetOf(), ArgbPicture(400, 200, 0), 400, 200);
            }));
        } else {
            shown.SetPalette(palette.entries);
            ASSERT_TRUE(WhenWanted([&] {
                return shown.Paint(frame.data(), kFrameWidth, kFrameHeight, true, nullptr);
            }));
        }

        SDL_SetWindowSize(window, 200, 300);
        ASSERT_TRUE(Eventually([&] {
            SDL_PumpEvents();
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(window, &width, &height);
            return width == 200 && height == 300;
        })) << "the window kept its size";

        auto ownedMemory = std::make_unique<MemoryTarget>(format, 200, 300);
        MemoryTarget& memory = *ownedMemory;
        memory.takesPalette = paletteInColormap;
        if (row.way == Way::kWindow) {
            const std::vector<uint32> picture = ArgbPicture(200, 300, 33);
            ASSERT_TRUE(PresentArgb(memory, picture, 200, 300));
            ASSERT_TRUE(
                WhenWanted([&] { return PresentArgb(shown.TargetOf(), picture, 200, 300); }));
            EXPECT_EQ(AwaitShown(window, title, ColoursOf(memory, 200, 300, nullptr)), "");
        } else {
            Compose inMemory(std::move(ownedMemory));
            inMemory.SetPalette(palette.entries);
            const std::vector<uint8> next = Frame(2);
            ASSERT_TRUE(inMemory.Paint(next.data(), kFrameWidth, kFrameHeight, true, nullptr));
            ASSERT_TRUE(WhenWanted([&] {
                return shown.Paint(next.data(), kFrameWidth, kFrameHeight, true, nullptr);
            }));
            const Leeway leeway = scales
                ? Leeway(platform::PicturePlaces(kFrameWidth, kFrameHeight, {}, 200, 300))
                : Leeway();
            const rgb_color* cells = paletteInColormap ? palette.entries : nullptr;
            EXPECT_EQ(AwaitShown(window, title, ColoursOf(memory, 200, 300, cells), leeway), "");
        }
    }
    SDL_DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetsTest, testing::ValuesIn(kRows),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
