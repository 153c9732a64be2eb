// The frame composed into a target, checked in memory: the picture scaled to each monitor's
// place with black bars around it at every pixel size, the overlay, only what changed sent,
// buffers that are frames behind, and a colormap that takes the palette itself.
#include "Compose.h"

#include "MemoryTarget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Compose;
using platform::PixelFormat;
using test::MemoryTarget;

const int kWidth = 64;
const int kHeight = 48;

bool Same(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::vector<uint8> Frame(int seed)
{
    std::vector<uint8> frame(kWidth * kHeight);
    for (size_t i = 0; i < frame.size(); i++)
        frame[i] = static_cast<uint8>(i * 37 + seed);
    return frame;
}

void Palette(rgb_color palette[256], int darkest)
{
    for (int i = 0; i < 256; i++)
        palette[i] = { static_cast<uint8>(40 + i % 200), static_cast<uint8>(100), 50, 255 };
    palette[darkest] = { 0, 0, 0, 255 };
    palette[(darkest + 1) % 256] = { 255, 255, 255, 255 };
}

struct Formats {
    const char* name;
    PixelFormat format;
};

std::vector<Formats> EveryFormat()
{
    std::vector<Formats> formats;
    PixelFormat format = PixelFormat::Colormap();
    formats.push_back({ "colormap", format });
    PixelFormat::Direct(2, 0xF800, 0x07E0, 0x001F, &format);
    formats.push_back({ "5-6-5", format });
    PixelFormat::Direct(4, 0xFF0000, 0xFF00, 0xFF, &format);
    formats.push_back({ "8-8-8", format });
    PixelFormat::Direct(4, 0x3FF00000, 0xFFC00, 0x3FF, &format);
    formats.push_back({ "2-10-10-10", format });
    return formats;
}

// Every pixel of the shown buffer: the frame's index under its centre, through the palette,
// inside each of `pictures`, black elsewhere.
void ExpectPicturesAndBars(const MemoryTarget& target, const std::vector<uint8>& frame,
    const rgb_color palette[256], const std::vector<SDL_Rect>& pictures, int width,
    int height)
{
    uint32 table[256];
    target.Format().MapPalette(palette, table);
    const uint32 black = 0xFF000000;
    uint8 blackPixel[4] = {};
    target.MapArgbRow(&black, 1, blackPixel);
    uint32 bar = 0;
    std::memcpy(&bar, blackPixel, static_cast<size_t>(target.Format().Bytes()));
    int wrong = 0;
    for (int y = 0; y < height && wrong < 5; y++) {
        for (int x = 0; x < width && wrong < 5; x++) {
            uint32 expected = bar;
            for (const SDL_Rect& p : pictures) {
                if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) {
                    int sx = (2 * (x - p.x) + 1) * kWidth / (2 * p.w);
                    int sy = (2 * (y - p.y) + 1) * kHeight / (2 * p.h);
                    expected = table[frame[sy * kWidth + sx]];
                }
            }
            if (target.Shown(x, y) != expected) {
                ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex
                              << target.Shown(x, y) << " instead of " << expected;
                wrong++;
            }
        }
    }
}

TEST(ComposeTest, EveryPixelSizeShowsEachMonitorsPictureWithBlackAround)
{
    // Two monitors of the layout the several-monitors test uses, at a tenth: 128 x 102
    // beside 102 x 57, the second lower down; the bounding box's corner below the first and
    // above the second shows no monitor.
    const std::vector<SDL_Rect> areas { { 0, 0, 128, 102 }, { 128, 22, 102, 57 } };
    const std::vector<SDL_Rect> pictures { { 0, 3, 128, 96 }, { 141, 22, 76, 57 } };
    for (const Formats& each : EveryFormat()) {
        SCOPED_TRACE(each.name);
        auto owned = std::make_unique<MemoryTarget>(each.format, 230, 102);
        MemoryTarget& target = *owned;
        Compose compose(std::move(owned));
        compose.SetAreas(areas);
        rgb_color palette[256];
        Palette(palette, 3);
        EXPECT_TRUE(compose.SetPalette(palette));
        std::vector<uint8> frame = Frame(1);
        ASSERT_TRUE(compose.Paint(frame.data(), kWidth, kHeight, true, nullptr));
        ExpectPicturesAndBars(target, frame, palette, pictures, 230, 102);
        ASSERT_EQ(target.presents.size(), 1u);
        ASSERT_EQ(target.presents[0].size(), 1u); // the whole buffer, bars and all
        EXPECT_TRUE(Same(target.presents[0][0], { 0, 0, 230, 102 }));

        // The next frame sends the pictures alone.
        frame = Frame(2);
        ASSERT_TRUE(compose.Paint(frame.data(), kWidth, kHeight, false, nullptr));
        ExpectPicturesAndBars(target, frame, palette, pictures, 230, 102);
        ASSERT_EQ(target.presents[1].size(), 2u);
        EXPECT_TRUE(Same(target.presents[1][0], pictures[0]));
        EXPECT_TRUE(Same(target.presents[1][1], pictures[1]));
    }
}

// A small overlay image: white on black, as the frame rate is drawn.
struct OverlayImage {
    OverlayImage()
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 10, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        uint32* pixels = static_cast<uint32*>(surface->pixels);
        for (int i = 0; i < 40; i++)
            pixels[i] = i % 3 == 0 ? 0xFFFFFFFF : 0xFF000000;
        overlay.image = surface;
        overlay.version = 1;
    }
    ~OverlayImage() { SDL_FreeSurface(surface); }
    SDL_Surface* surface;
    platform::Overlay overlay;
};

TEST(ComposeTest, TheOverlayIsDrawnAndItsPlaceTurnsBlackInEveryBufferOnceItIsGone)
{
    // One buffer that keeps what was drawn (an X image), and three in turn (Wayland's): each
    // buffer that showed the overlay gets its bars back once the overlay is gone.
    for (int buffers : { 1, 3 }) {
        SCOPED_TRACE(std::to_string(buffers) + " buffers");
        PixelFormat format = PixelFormat::Colormap();
        PixelFormat::Direct(4, 0xFF0000, 0xFF00, 0xFF, &format);
        auto owned = std::make_unique<MemoryTarget>(format, 100, 48, buffers);
        MemoryTarget& target = *owned;
        Compose compose(std::move(owned));
        rgb_color palette[256];
        Palette(palette, 0);
        compose.SetPalette(palette);
        OverlayImage image;
        std::vector<uint8> frame = Frame(1);
        // The picture at 18, 0, 64 x 48: the overlay in the left bar, at 0, 44.
        for (int i = 0; i < 4; i++)
            ASSERT_TRUE(compose.Paint(frame.data(), kWidth, kHeight, i == 0, &image.overlay));
        EXPECT_EQ(target.Shown(0, 44), 0xFFFFFFu);
        EXPECT_EQ(target.Shown(1, 44), 0u);
        // Not whole: the pictures and the overlay's place.
        ASSERT_EQ(target.presents.back().size(), 2u);
        EXPECT_TRUE(Same(target.presents.back()[1], { 0, 44, 10, 4 }));
        const std::vector<SDL_Rect> picture { { 18, 0, 64, 48 } };
        for (int i = 0; i < buffers + 1; i++) {
            ASSERT_TRUE(compose.Paint(frame.data(), kWidth, kHeight, false, nullptr));
            ExpectPicturesAndBars(target, frame, palette, picture, 100, 48);
        }
        // The overlay's old place is sent with the picture until no buffer holds it.
        EXPECT_EQ(target.presents[4].size(), 2u);
        EXPECT_EQ(target.presents.back().size(), 1u);
    }
}

TEST(ComposeTest, AColormapThatTakesThePaletteRedrawsOnlyBarsInANewDarkestCell)
{
    auto owned = std::make_unique<MemoryTarget>(PixelFormat::Colormap(), 100, 48);
    MemoryTarget& target = *owned;
    target.takesPalette = true;
    Compose compose(std::move(owned));
    rgb_color palette[256];
    Palette(palette, 7);
    compose.SetPalette(palette);
    std::vector<uint8> frame = Frame(1);
    ASSERT_TRUE(compose.Paint(frame.data(), kWidth, kHeight, true, nullptr));
    EXPECT_EQ(target.Shown(0, 0), 7u);
    const size_t presents = target.presents.size();

    // The same darkest cell: nothing to draw, nothing sent.
    Palette(palette, 7);
    palette[100] = { 1, 2, 3, 255 };
    EXPECT_FALSE(compose.SetPalette(palette));
    EXPECT_EQ(target.presents.size(), presents);

    // Another darkest cell: the bars in it, sent on their own, the picture left as it is.
    Palette(palette, 9);
    EXPECT_FALSE(compose.SetPalette(palette));
    ASSERT_EQ(target.presents.size(), presents + 1);
    ASSERT_EQ(target.presents.back().size(), 2u);
    EXPECT_TRUE(Same(target.presents.back()[0], { 0, 0, 18, 48 }));
    EXPECT_TRUE(Same(target.presents.back()[1], { 82, 0, 18, 48 }));
    ExpectPicturesAndBars(target, frame, palette, { { 18, 0, 64, 48 } }, 100, 48);

    // With an overlay shown in the old cells, the frame is to be painted again.
    OverlayImage image;
    ASSERT_TRUE(compose.Paint(frame.data(), kWidth, kHeight, false, &image.overlay));
    Palette(palette, 11);
    EXPECT_TRUE(compose.SetPalette(palette));
}

TEST(ComposeTest, RectsAroundLeaveOutEveryPicture)
{
    const SDL_Rect bounds { 0, 0, 230, 102 };
    const std::vector<SDL_Rect> pictures { { 0, 3, 128, 96 }, { 141, 22, 76, 57 } };
    std::vector<SDL_Rect> bars = platform::RectsAround(bounds, pictures);
    long area = 0;
    for (const SDL_Rect& bar : bars) {
        area += long(bar.w) * bar.h;
        for (const SDL_Rect& picture : pictures)
            EXPECT_FALSE(SDL_HasIntersection(&bar, &picture));
    }
    EXPECT_EQ(area, 230L * 102 - 128 * 96 - 76 * 57);
    EXPECT_EQ(platform::RectsAround(bounds, {}).size(), 1u);
}

} // namespace
