/*
 * Turns 8-bit red, green and blue into pixel values, either for a 256-entry colormap or for 16-
 * and 32-bit pixels described by channel masks. Direct checks the masks and fills one 256-entry
 * table per channel, so that Pixel needs just three lookups and an OR. FromSdl goes through Direct
 * and then adds the alpha bits. In colormap mode colours go to a 6x6x6 cube followed by 40 greys,
 * and CubeCell gives the colour that each cell stands for.
 */
#include "video/PixelFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

const int kCubeSide = 6;
const int kCubeCells = kCubeSide * kCubeSide * kCubeSide;
const int kGreys = 256 - kCubeCells;
// A colour whose channels lie this close together is shown as a grey.
const int kGreyTolerance = 12;

// Whether the mask's bits are one run, as a channel's are.
bool OneRun(uint32 mask)
{
    // Zero has to go first: countr_zero would give 32, and shifting a 32-bit value that far is
    // undefined.
    if (mask == 0)
        return false;
    // Shifted down, a single run is all ones from bit 0, so adding one clears it: 0xF800 becomes
    // 0x1F, and 0x1F & 0x20 is 0.
    uint32 run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

int Level(int value, int levels)
{
    // Adding 127 rounds to the nearest level: with 6 levels, 25 gives 252 / 255 = 0 and 26 gives
    // 257 / 255 = 1.
    return (value * (levels - 1) + 127) / 255;
}

uint8 CubeCellOf(uint8 red, uint8 green, uint8 blue)
{
    int low = std::min({ red, green, blue });
    int high = std::max({ red, green, blue });
    // Near-greys take the finer ramp after the cube: white becomes 216 + 39 = 255, the last cell,
    // while pure red becomes 5 * 36 = 180.
    if (high - low <= kGreyTolerance)
        return static_cast<uint8>(kCubeCells + Level((red + green + blue) / 3, kGreys));
    return static_cast<uint8>(
        (Level(red, kCubeSide) * kCubeSide + Level(green, kCubeSide)) * kCubeSide
        + Level(blue, kCubeSide));
}

} // namespace

PixelFormat PixelFormat::Colormap()
{
    PixelFormat format;
    format.bytes_ = 1;
    format.colormap_ = true;
    return format;
}

bool PixelFormat::Direct(int bytes, uint32 redMask, uint32 greenMask, uint32 blueMask,
    PixelFormat* format)
{
    const uint32 masks[3] = { redMask, greenMask, blueMask };
    const uint64 limit = bytes == 2 ? 0xFFFF : 0xFFFFFFFF;
    if ((bytes != 2 && bytes != 4) || (redMask & greenMask) != 0 || (redMask & blueMask) != 0
        || (greenMask & blueMask) != 0)
        return false;
    // Built aside, so that the caller's format stays untouched when a mask is refused.
    PixelFormat made;
    made.bytes_ = bytes;
    for (int channel = 0; channel < 3; channel++) {
        uint32 mask = masks[channel];
        // Each channel one run of bits inside the pixel.
        if (!OneRun(mask) || mask > limit)
            return false;
        made.masks_[channel] = mask;
        int shift = std::countr_zero(mask);
        // The channel's largest value. For mask 0xF800 it is 31, so v = 128 gives 4095 / 255 = 16,
        // stored as 16 << 11 = 0x8000. The product is 64 bits wide because a wide mask would
        // overflow 32.
        uint32 top = (mask >> shift);
        for (int v = 0; v < 256; v++)
            made.channels_[channel][v] = static_cast<uint32>((v * uint64(top) + 127) / 255)
                << shift;
    }
    *format = made;
    return true;
}

bool PixelFormat::FromSdl(Uint32 sdlFormat, PixelFormat* format)
{
    int bits = 0;
    Uint32 red = 0, green = 0, blue = 0, alpha = 0;
    if (SDL_ISPIXELFORMAT_INDEXED(sdlFormat) || SDL_ISPIXELFORMAT_FOURCC(sdlFormat)
        || !SDL_PixelFormatEnumToMasks(sdlFormat, &bits, &red, &green, &blue, &alpha))
        return false;
    if (!Direct(SDL_BYTESPERPIXEL(sdlFormat), red, green, blue, format))
        return false;
    // Set after Direct, which replaces the whole object. Every alpha bit is on, or none where the
    // format has no alpha.
    format->opaque_ = alpha;
    return true;
}

uint32 PixelFormat::Pixel(uint8 red, uint8 green, uint8 blue) const
{
    if (colormap_)
        return CubeCellOf(red, green, blue);
    // The masks don't overlap, so OR joins the channels without carries.
    return channels_[0][red] | channels_[1][green] | channels_[2][blue] | opaque_;
}

void PixelFormat::MapPalette(const rgb_color palette[256], uint32 table[256]) const
{
    // With a colormap the pixel is the palette index itself, and the palette's colours are not
    // read.
    for (int i = 0; i < 256; i++)
        table[i] = colormap_ ? static_cast<uint32>(i)
                             : Pixel(palette[i].red, palette[i].green, palette[i].blue);
}

void PixelFormat::MapArgbRow(const uint32* in, int width, uint8* out) const
{
    if (colormap_) {
        for (int x = 0; x < width; x++)
            out[x] = static_cast<uint8>(PixelOfArgb(in[x]));
        return;
    }
    if (bytes_ == 2) {
        for (int x = 0; x < width; x++) {
            uint16 pixel = static_cast<uint16>(PixelOfArgb(in[x]));
            std::memcpy(out + 2 * x, &pixel, 2);
        }
        return;
    }
    if (masks_[0] == 0xFF0000 && masks_[1] == 0xFF00 && masks_[2] == 0xFF) {
        // ARGB's own channels: only the alpha byte is the format's. A window's whole picture
        // goes through here each frame, so four pixels a step.
        const uint32 keep = 0xFFFFFF | opaque_;
        int x = 0;
#if defined(__SSE2__)
        const __m128i keepFour = _mm_set1_epi32(static_cast<int>(keep));
        const __m128i opaqueFour = _mm_set1_epi32(static_cast<int>(opaque_));
        for (; x + 4 <= width; x += 4) {
            __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            four = _mm_or_si128(_mm_and_si128(four, keepFour), opaqueFour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), four);
        }
#endif
        // The last zero to three pixels after the vector loop, or the whole row without SSE2.
        for (; x < width; x++) {
            uint32 pixel = (in[x] & keep) | opaque_;
            std::memcpy(out + 4 * x, &pixel, 4);
        }
        return;
    }
    for (int x = 0; x < width; x++) {
        uint32 pixel = PixelOfArgb(in[x]);
        std::memcpy(out + 4 * x, &pixel, 4);
    }
}

void PixelFormat::CubeCell(int cell, uint8* red, uint8* green, uint8* blue)
{
    // Undoes the cube's numbering: cell 180 is 180 / 36 = 5 in red, hence 255, with green and blue
    // 0. Cells from 216 on are greys, 216 black and 255 white.
    if (cell < kCubeCells) {
        *red = static_cast<uint8>(cell / (kCubeSide * kCubeSide) * 255 / (kCubeSide - 1));
        *green = static_cast<uint8>(cell / kCubeSide % kCubeSide * 255 / (kCubeSide - 1));
        *blue = static_cast<uint8>(cell % kCubeSide * 255 / (kCubeSide - 1));
        return;
    }
    *red = *green = *blue = static_cast<uint8>((cell - kCubeCells) * 255 / (kGreys - 1));
}

} // namespace platform
