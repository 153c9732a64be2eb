// The pieces of presenting a frame that need no window: reading the frame buffer, looking
// indices up, scaling them, fitting the picture, and telling Mesa's software rasterizers from
// GPUs.
#include "video/FrameConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TakeFrameTest, CopiesAndTellsWhetherAnythingChanged)
{
    struct Case {
        const char* name;
        size_t size;
        size_t changed; // the index that differs, or size for none
    };
    // 21 bytes: two whole words and a tail of five.
    const Case cases[] = {
        { "identical", 21, 21 },
        { "first byte", 21, 0 },
        { "last whole word", 21, 15 },
        { "tail", 21, 20 },
        { "tail only", 5, 3 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<uint8> shown(test.size, 7);
        std::vector<uint8> copy(test.size, 7);
        if (test.changed < test.size)
            shown[test.changed] = 200;
        EXPECT_EQ(platform::TakeFrame(shown.data(), copy.data(), test.size),
            test.changed < test.size);
        EXPECT_EQ(copy, shown);
        EXPECT_FALSE(platform::TakeFrame(shown.data(), copy.data(), test.size));
    }
}

TEST(ConvertFrameTest, LooksEachIndexUpIntoRowsOfTheGivenPitch)
{
    uint32 table[256];
    for (int i = 0; i < 256; i++)
        table[i] = 0xFF000000u | (i * 0x010203u);
    // Rows of 19: sixteen taken a word at a time, three one by one; every byte position of
    // the words gets an index of its own, the extremes included.
    const int width = 19;
    const int height = 2;
    const int pitch = 21; // pixels
    std::vector<uint8> indices(width * height);
    for (size_t i = 0; i < indices.size(); i++)
        indices[i] = static_cast<uint8>(i * 37 + 255);
    const uint32 untouched = 0xDEADBEEF;
    std::vector<uint32> pixels(pitch * height, untouched);
    platform::ConvertFrame(indices.data(), width, height, table, pixels.data(),
        pitch * sizeof(uint32));
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < pitch; x++) {
            uint32 expected = x < width ? table[indices[y * width + x]] : untouched;
            EXPECT_EQ(pixels[y * pitch + x], expected) << "at " << x << ", " << y;
        }
    }
}

TEST(FrameScalerTest, EachOutputPixelShowsTheIndexUnderItsCentre)
{
    uint32 table[256];
    for (int i = 0; i < 256; i++)
        table[i] = 0xFF000000u | (i * 0x010203u);
    struct Case {
        int width;
        int height;
        int outWidth;
        int outHeight;
    };
    // Rows of 19 take the word-wide loops and their tails; one scaler serves every size in
    // turn, going back to earlier ones as a resized window does. The indices scaled as they
    // are, for a colormap, and 16-bit pixels land where the 32-bit ones do.
    const Case cases[] = {
        { 19, 3, 19, 3 },        // the same size
        { 19, 3, 38, 6 },        // doubled
        { 19, 3, 57, 9 },        // tripled
        { 19, 3, 45, 7 },        // between
        { 19, 3, 10, 2 },        // smaller
        { 19, 3, 76, 12 },       // four times: each pixel's run written eight at a time
        { 19, 3, 190, 9 },       // ten times: runs longer than eight
        { 1, 1, 5, 2 },          // five times, in a row too short for eight at a time
        { 19, 3, 38, 6 },        // doubled again
        { 640, 480, 1440, 1080 }, // a 1920 x 1080 screen
        { 640, 480, 2880, 2160 }, // a 3840 x 2160 screen
        { 19, 3, 45, 7 },
    };
    platform::FrameScaler scaler;
    platform::FrameScaler halfWordScaler;
    std::vector<uint16> columns;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height) + " into "
            + std::to_string(test.outWidth) + " x " + std::to_string(test.outHeight));
        std::vector<uint8> indices(test.width * test.height);
        for (size_t i = 0; i < indices.size(); i++)
            indices[i] = static_cast<uint8>(i * 37 + 255);
        const int pitch = test.outWidth + 3; // pixels
        const uint32 untouched = 0xDEADBEEF;
        std::vector<uint32> pixels(pitch * test.outHeight, untouched);
        scaler.Scale(indices.data(), test.width, test.height, table, pixels.data(),
            pitch * sizeof(uint32), test.outWidth, test.outHeight);
        const uint16 untouchedHalfWord = 0xBEEF;
        std::vector<uint16> halfWords(pitch * test.outHeight, untouchedHalfWord);
        halfWordScaler.ScaleToHalfWords(indices.data(), test.width, test.height, table,
            halfWords.data(), pitch * sizeof(uint16), test.outWidth, test.outHeight);
        const uint8 untouchedIndex = 0xAB;
        std::vector<uint8> scaledIndices(pitch * test.outHeight, untouchedIndex);
        platform::ScaleIndices(indices.data(), test.width, test.height, scaledIndices.data(),
            pitch, test.outWidth, test.outHeight, &columns);
        int wrong = 0;
        for (int y = 0; y < test.outHeight && wrong < 5; y++) {
            int sourceY = static_cast<int>((y + 0.5) * test.height / test.outHeight);
            for (int x = 0; x < pitch && wrong < 5; x++) {
                int sourceX = static_cast<int>((x + 0.5) * test.width / test.outWidth);
                uint32 expected = x < test.outWidth
                    ? table[indices[sourceY * test.width + sourceX]]
                    : untouched;
                uint8 expectedIndex = x < test.outWidth ? indices[sourceY * test.width + sourceX]
                                                        : untouchedIndex;
                if (pixels[y * pitch + x] != expected) {
                    ADD_FAILURE() << "pixel at " << x << ", " << y;
                    wrong++;
                }
                if (scaledIndices[y * pitch + x] != expectedIndex) {
                    ADD_FAILURE() << "index at " << x << ", " << y;
                    wrong++;
                }
                uint16 expectedHalfWord = x < test.outWidth ? static_cast<uint16>(expected)
                                                            : untouchedHalfWord;
                if (halfWords[y * pitch + x] != expectedHalfWord) {
                    ADD_FAILURE() << "16-bit pixel at " << x << ", " << y;
                    wrong++;
                }
            }
        }
    }
}

TEST(PixelTableTest, GivesWhatSdlMapsEachColourToInEachFormat)
{
    rgb_color palette[256];
    for (int i = 0; i < 256; i++) {
        palette[i] = { static_cast<uint8>(i), static_cast<uint8>(255 - i),
            static_cast<uint8>(i * 7), 255 };
    }
    for (Uint32 format : { SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
             SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_RGB565,
             SDL_PIXELFORMAT_RGB555 }) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_PixelFormat* described = SDL_AllocFormat(format);
        ASSERT_NE(described, nullptr);
        uint32 table[256];
        platform::BuildPixelTable(palette, described, table);
        for (int i = 0; i < 256; i++) {
            ASSERT_EQ(table[i],
                SDL_MapRGB(described, palette[i].red, palette[i].green, palette[i].blue))
                << "entry " << i;
        }
        SDL_FreeFormat(described);
    }
}

TEST(FitPictureTest, KeepsTheShapeAndCentresIt)
{
    struct Case {
        int outWidth;
        int outHeight;
        SDL_Rect expected;
    };
    const Case cases[] = {
        { 640, 480, { 0, 0, 640, 480 } },
        { 1280, 1024, { 0, 32, 1280, 960 } }, // 5:4, bars above and below
        { 960, 480, { 160, 0, 640, 480 } },   // wide, bars left and right
        { 1920, 1080, { 240, 0, 1440, 1080 } },
        { 641, 480, { 0, 0, 640, 480 } }, // odd slack: one column left over, on the right
        { 0, 480, { 0, 0, 0, 0 } },
    };
    for (const Case& test : cases) {
        SDL_Rect fit = platform::FitPicture(640, 480, test.outWidth, test.outHeight);
        EXPECT_TRUE(fit.x == test.expected.x && fit.y == test.expected.y
            && fit.w == test.expected.w && fit.h == test.expected.h)
            << test.outWidth << " x " << test.outHeight << " gave " << fit.x << ", " << fit.y
            << ", " << fit.w << " x " << fit.h;
    }
}

TEST(SoftwareRasterizerTest, TellsMesaOnTheCpuFromAGpu)
{
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        { "llvmpipe (LLVM 15.0.6, 256 bits)", true },
        { "softpipe", true },
        { "Software Rasterizer", true },
        { "Mesa X11 swrast", true },
        { "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false },
        // LLVM in the name is AMD's shader compiler, not llvmpipe.
        { "AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false },
        { "NVIDIA GeForce GTX 1080/PCIe/SSE2", false },
        { nullptr, false },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(platform::IsSoftwareRasterizer(test.renderer), test.software)
            << (test.renderer != nullptr ? test.renderer : "(none)");
    }
}

} // namespace
