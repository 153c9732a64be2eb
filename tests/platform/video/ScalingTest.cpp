// The pieces of presenting a frame that need no window: reading the frame buffer, looking
// indices up and scaling them into pixels of every size, fitting the picture, and telling
// Mesa's software rasterizers from GPUs.
#include "video/RendererChoice.h"
#include "video/Scaling.h"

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
    // turn, going back to earlier ones as a resized window does. 8 and 16-bit pixels land
    // where the 32-bit ones do, the low bytes of their table entries.
    const Case cases[] = {
        { 19, 3, 19, 3 },        // the same size
        { 19, 3, 38, 6 },        // doubled
        { 19, 3, 57, 9 },        // tripled
        { 19, 3, 45, 7 },        // between
        { 19, 3, 10, 2 },        // smaller
        { 19, 3, 10, 7 },        // narrower but taller: rows made aside and copied
        { 19, 3, 76, 2 },        // wider but shorter: rows made in place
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
    platform::FrameScaler byteScaler;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + " x " + std::to_string(test.height) + " into "
            + std::to_string(test.outWidth) + " x " + std::to_string(test.outHeight));
        std::vector<uint8> indices(test.width * test.height);
        for (size_t i = 0; i < indices.size(); i++)
            indices[i] = static_cast<uint8>(i * 37 + 255);
        const int pitch = test.outWidth + 3; // pixels
        const uint32 untouched = 0xDEADBEEF;
        std::vector<uint32> pixels(pitch * test.outHeight, untouched);
        scaler.Scale(4, indices.data(), test.width, test.height, table, pixels.data(),
            pitch * sizeof(uint32), test.outWidth, test.outHeight);
        const uint16 untouchedHalfWord = 0xBEEF;
        std::vector<uint16> halfWords(pitch * test.outHeight, untouchedHalfWord);
        halfWordScaler.Scale(2, indices.data(), test.width, test.height, table,
            halfWords.data(), pitch * sizeof(uint16), test.outWidth, test.outHeight);
        const uint8 untouchedByte = 0xAB;
        std::vector<uint8> bytes(pitch * test.outHeight, untouchedByte);
        byteScaler.Scale(1, indices.data(), test.width, test.height, table, bytes.data(), pitch,
            test.outWidth, test.outHeight);
        int wrong = 0;
        for (int y = 0; y < test.outHeight && wrong < 5; y++) {
            int sourceY = static_cast<int>((y + 0.5) * test.height / test.outHeight);
            for (int x = 0; x < pitch && wrong < 5; x++) {
                int sourceX = static_cast<int>((x + 0.5) * test.width / test.outWidth);
                uint32 expected = x < test.outWidth
                    ? table[indices[sourceY * test.width + sourceX]]
                    : untouched;
                uint8 expectedByte = x < test.outWidth ? static_cast<uint8>(expected)
                                                       : untouchedByte;
                if (pixels[y * pitch + x] != expected) {
                    ADD_FAILURE() << "pixel at " << x << ", " << y;
                    wrong++;
                }
                if (bytes[y * pitch + x] != expectedByte) {
                    ADD_FAILURE() << "8-bit pixel at " << x << ", " << y;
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
