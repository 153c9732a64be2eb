// One pixel format for every display: the palette and ARGB rows into 5-6-5, 8-8-8 in any
// order, 2-10-10-10 and a colormap's cells, and formats that are no such thing refused.
#include "video/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using platform::PixelFormat;

// An 8-bit channel value in a channel of `bits`, 255 filling it.
uint32 Scaled(int value, int bits)
{
    return static_cast<uint32>((value * ((1u << bits) - 1) + 127) / 255);
}

TEST(PixelFormatTest, MapsThePaletteAndArgbRowsIntoEachDirectFormat)
{
    struct Case {
        const char* name;
        int bytes;
        uint32 masks[3];
        uint32 alpha; // what SDL's format has in its alpha bits, or 0 for an X visual's
        Uint32 sdlFormat; // 0 for an X visual's masks
    };
    const Case cases[] = {
        { "XRGB8888", 4, { 0xFF0000, 0xFF00, 0xFF }, 0, SDL_PIXELFORMAT_RGB888 },
        { "ARGB8888", 4, { 0xFF0000, 0xFF00, 0xFF }, 0xFF000000, SDL_PIXELFORMAT_ARGB8888 },
        { "XBGR8888", 4, { 0xFF, 0xFF00, 0xFF0000 }, 0, SDL_PIXELFORMAT_BGR888 },
        { "RGBA8888", 4, { 0xFF000000, 0xFF0000, 0xFF00 }, 0xFF, SDL_PIXELFORMAT_RGBA8888 },
        { "RGB565", 2, { 0xF800, 0x07E0, 0x001F }, 0, SDL_PIXELFORMAT_RGB565 },
        { "2-10-10-10", 4, { 0x3FF00000, 0xFFC00, 0x3FF }, 0, 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PixelFormat format = PixelFormat::Colormap();
        if (test.sdlFormat != 0)
            ASSERT_TRUE(PixelFormat::FromSdl(test.sdlFormat, &format));
        else
            ASSERT_TRUE(PixelFormat::Direct(test.bytes, test.masks[0], test.masks[1],
                test.masks[2], &format));
        EXPECT_EQ(format.Bytes(), test.bytes);
        EXPECT_FALSE(format.IsColormap());

        rgb_color palette[256];
        uint32 argb[256];
        for (int i = 0; i < 256; i++) {
            palette[i] = { static_cast<uint8>(i), static_cast<uint8>(255 - i),
                static_cast<uint8>(i * 7), 255 };
            // Whatever alpha comes in, what goes out is the format's own: opaque.
            argb[i] = (i % 3 == 0 ? 0 : 0xFF000000u) | (uint32(palette[i].red) << 16)
                | (uint32(palette[i].green) << 8) | palette[i].blue;
        }
        uint32 table[256];
        format.MapPalette(palette, table);
        uint8 row[256 * 4];
        // Rows of any length: several pixels at a time, then the rest one by one.
        format.MapArgbRow(argb, 253, row);
        format.MapArgbRow(argb + 253, 3, row + 253 * test.bytes);
        for (int i = 0; i < 256; i++) {
            uint32 expected = test.alpha;
            const uint8 channels[3] = { palette[i].red, palette[i].green, palette[i].blue };
            for (int c = 0; c < 3; c++) {
                int shift = __builtin_ctz(test.masks[c]);
                int bits = __builtin_popcount(test.masks[c]);
                expected |= Scaled(channels[c], bits) << shift;
            }
            ASSERT_EQ(table[i], expected) << "palette entry " << i;
            uint32 mapped = 0;
            std::memcpy(&mapped, row + i * test.bytes, static_cast<size_t>(test.bytes));
            ASSERT_EQ(mapped, expected) << "ARGB pixel " << i;
        }
    }
}

TEST(PixelFormatTest, AColormapKeepsTheIndicesAndMapsArgbIntoItsCubeAndGreys)
{
    PixelFormat format = PixelFormat::Colormap();
    EXPECT_TRUE(format.IsColormap());
    EXPECT_EQ(format.Bytes(), 1);
    rgb_color palette[256] = {};
    uint32 table[256];
    format.MapPalette(palette, table);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(table[i], static_cast<uint32>(i));
    // Each colour lands in a cell that holds it, or one near it: the cube's corners and the
    // ends of the grey ramp exactly.
    const uint32 colours[] = { 0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
        0xFF808080, 0xFFD8D8D8, 0xFF336699 };
    uint8 cells[8];
    format.MapArgbRow(colours, 8, cells);
    for (int i = 0; i < 8; i++) {
        uint8 red, green, blue;
        PixelFormat::CubeCell(cells[i], &red, &green, &blue);
        const int want[3] = { int(colours[i] >> 16 & 0xFF), int(colours[i] >> 8 & 0xFF),
            int(colours[i] & 0xFF) };
        const int got[3] = { red, green, blue };
        for (int c = 0; c < 3; c++)
            EXPECT_LE(std::abs(want[c] - got[c]), i < 5 ? 0 : 26)
                << "colour " << std::hex << colours[i] << " channel " << c;
    }
}

TEST(PixelFormatTest, RefusesWhatIsNoDirectColourOfTwoOrFourBytes)
{
    PixelFormat format = PixelFormat::Colormap();
    EXPECT_FALSE(PixelFormat::Direct(3, 0xFF0000, 0xFF00, 0xFF, &format));
    EXPECT_FALSE(PixelFormat::Direct(2, 0xFF0000, 0xFF00, 0xFF, &format)); // past 16 bits
    EXPECT_FALSE(PixelFormat::Direct(4, 0xFF0000, 0xFF0000, 0xFF, &format)); // shared bits
    EXPECT_FALSE(PixelFormat::Direct(4, 0xF00F00, 0xFF, 0xF0000000, &format)); // not one run
    EXPECT_FALSE(PixelFormat::Direct(4, 0, 0xFF00, 0xFF, &format));
    EXPECT_FALSE(PixelFormat::FromSdl(SDL_PIXELFORMAT_INDEX8, &format));
    EXPECT_FALSE(PixelFormat::FromSdl(SDL_PIXELFORMAT_RGB24, &format));
    EXPECT_FALSE(PixelFormat::FromSdl(SDL_PIXELFORMAT_YV12, &format));
    EXPECT_TRUE(format.IsColormap()); // untouched by every refusal
}

} // namespace
