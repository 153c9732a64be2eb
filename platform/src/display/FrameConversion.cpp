/*
 * Turns palette indices into 32-bit pixels through a 256-entry table, and works out where the
 * scaled picture goes. BuildPixelTable fills the table in one format's pixel layout, so it has to
 * be built again when the palette or the format changes. ConvertFrame then needs one lookup for
 * each pixel, and UploadFrame runs it straight on a locked texture's memory. Nothing is kept
 * between calls.
 */
#include "FrameConversion.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

void BuildPixelTable(const rgb_color palette[256], const SDL_PixelFormat* format,
    uint32 table[256])
{
    for (int i = 0; i < 256; i++)
        table[i] = SDL_MapRGB(format, palette[i].red, palette[i].green, palette[i].blue);
}

namespace {

#if defined(__SSE2__)
// Four pixels of four indices (the low 32 bits of `indices`), gathered in a vector register:
// one 16-byte store instead of four, with the joining done by the vector units, which the
// lookups leave idle.
inline __m128i LookUpFour(const uint32* table, uint64 indices)
{
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(table[indices & 0xFF]));
    __m128i b = _mm_cvtsi32_si128(static_cast<int>(table[(indices >> 8) & 0xFF]));
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(table[(indices >> 16) & 0xFF]));
    __m128i d = _mm_cvtsi32_si128(static_cast<int>(table[(indices >> 24) & 0xFF]));
    // Joins a with b and c with d, then the two pairs, so that the pixel of the lowest index byte
    // lands at the lowest address.
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
}
#endif

// Sixteen pixels a turn: the indices are read eight to a 64-bit word and taken apart with
// shifts, so that the loads left are the table's. About twice as fast here as a loop over
// single bytes.
inline void ConvertRow(const uint8* in, int width, const uint32* table, uint32* out)
{
    int x = 0;
    // Only on a little-endian machine is a word's lowest byte the first pixel; elsewhere the
    // single-byte loop below does the whole row. A width of 20 takes one turn here and leaves four
    // pixels to that loop.
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 16 <= width; x += 16) {
            uint64 a;
            uint64 b;
            std::memcpy(&a, in + x, 8);
            std::memcpy(&b, in + x + 8, 8);
#if defined(__SSE2__)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), LookUpFour(table, a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), LookUpFour(table, a >> 32));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8), LookUpFour(table, b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 12), LookUpFour(table, b >> 32));
#else
            for (int byte = 0; byte < 8; byte++) {
                out[x + byte] = table[(a >> (8 * byte)) & 0xFF];
                out[x + 8 + byte] = table[(b >> (8 * byte)) & 0xFF];
            }
#endif
        }
    }
    for (; x < width; x++)
        out[x] = table[in[x]];
}

} // namespace

void ConvertFrame(const uint8* indices, int width, int height, const uint32 table[256],
    void* pixels, int pitch)
{
    for (int y = 0; y < height; y++) {
        // `pitch` counts bytes and may be more than width * 4, so the output is stepped by it and
        // not by the width.
        ConvertRow(indices + static_cast<size_t>(y) * width, width, table,
            reinterpret_cast<uint32*>(static_cast<uint8*>(pixels) + static_cast<size_t>(y) * pitch));
    }
}

bool UploadFrame(SDL_Texture* texture, const uint8* indices, int width, int height,
    const uint32 table[256])
{
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
        return false;
    ConvertFrame(indices, width, height, table, pixels, pitch);
    SDL_UnlockTexture(texture);
    return true;
}

SDL_Rect FitPicture(int width, int height, int outWidth, int outHeight)
{
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0)
        return SDL_Rect { 0, 0, 0, 0 };
    int64 fitWidth = outWidth;
    int64 fitHeight = outHeight;
    // The shapes are compared by cross-multiplying, in 64 bits against overflow. For 640 x 480 in
    // 1920 x 1080, 921600 > 691200: the height limits, the width becomes 1440, and 240 pixels stay
    // free on either side.
    if (int64(outWidth) * height > int64(outHeight) * width)
        fitWidth = int64(outHeight) * width / height;
    else
        fitHeight = int64(outWidth) * height / width;
    return SDL_Rect { static_cast<int>((outWidth - fitWidth) / 2),
        static_cast<int>((outHeight - fitHeight) / 2), static_cast<int>(fitWidth),
        static_cast<int>(fitHeight) };
}

bool IsSoftwareRasterizer(const char* glRenderer)
{
    if (glRenderer == nullptr)
        return false;
    std::string name(glRenderer);
    // tolower is undefined for negative values, which a plain char may hold, hence the unsigned
    // char.
    std::transform(name.begin(), name.end(), name.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : { "llvmpipe", "softpipe", "swrast", "software rasterizer" }) {
        if (name.find(software) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace platform
