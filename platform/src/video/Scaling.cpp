#include "video/Scaling.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

#if defined(__SSE2__)
// Four pixels of four indices (the low 32 bits of `indices`), gathered in a vector register:
// one 16-byte store instead of four, with the joining done by the vector units, which the
// lookups leave idle.
WHIRLPANE_FRAME_BUFFER_READ
inline __m128i LookUpFour(const uint32* table, uint64 indices)
{
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(table[indices & 0xFF]));
    __m128i b = _mm_cvtsi32_si128(static_cast<int>(table[(indices >> 8) & 0xFF]));
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(table[(indices >> 16) & 0xFF]));
    __m128i d = _mm_cvtsi32_si128(static_cast<int>(table[(indices >> 24) & 0xFF]));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
}
#endif

// Sixteen pixels a turn: the indices are read eight to a 64-bit word and taken apart with
// shifts, so that the loads left are the table's. About twice as fast here as a loop over
// single bytes.
WHIRLPANE_FRAME_BUFFER_READ
inline void ConvertRow(const uint8* in, int width, const uint32* table, uint32* out)
{
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 16 <= width; x += 16) {
            uint64 a;
            uint64 b;
            __builtin_memcpy(&a, in + x, 8);
            __builtin_memcpy(&b, in + x + 8, 8);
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

// ConvertRow with each pixel written twice, side by side.
WHIRLPANE_FRAME_BUFFER_READ
inline void DoubleRow(const uint8* in, int width, const uint32* table, uint32* out)
{
    int x = 0;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= width; x += 8) {
            uint64 eight;
            __builtin_memcpy(&eight, in + x, 8);
            __m128i low = LookUpFour(table, eight);
            __m128i high = LookUpFour(table, eight >> 32);
            uint32* to = out + 2 * x;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi32(low, low));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4), _mm_unpackhi_epi32(low, low));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpacklo_epi32(high, high));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 12), _mm_unpackhi_epi32(high, high));
        }
    }
#endif
    for (; x < width; x++) {
        uint64 pixel = table[in[x]];
        pixel |= pixel << 32;
        __builtin_memcpy(out + 2 * x, &pixel, 8);
    }
}

// ConvertRow spread over outWidth pixels: input pixel x written runs[x] times, side by side.
// Runs of up to eight are written eight at a time, the next run's stores writing over what
// went past this one; near the end of the row, where that would reach past it, one by one.
WHIRLPANE_FRAME_BUFFER_READ
inline void StretchRow(const uint8* in, int width, const uint32* table, const uint16* runs,
    uint32* out, int outWidth)
{
    int x = 0;
    int at = 0;
#if defined(__SSE2__)
    for (; x < width && at + runs[x] + 8 <= outWidth; x++) {
        const __m128i pixel = _mm_set1_epi32(static_cast<int>(table[in[x]]));
        int written = 0;
        do {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + written), pixel);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + written + 4), pixel);
            written += 8;
        } while (written < runs[x]);
        at += runs[x];
    }
#endif
    for (; x < width; x++) {
        const uint32 pixel = table[in[x]];
        for (int k = 0; k < runs[x]; k++)
            out[at++] = pixel;
    }
}

// The input position whose pixel lies under the centre of output position `at`, when `count`
// input positions are spread over `outCount`.
inline int SourceOf(int at, int count, int outCount)
{
    return static_cast<int>((int64(2) * at + 1) * count / (int64(2) * outCount));
}

} // namespace

void FrameScaler::MapColumns(int width, int outWidth)
{
    if (width == mappedWidth_ && outWidth == mappedOutWidth_)
        return;
    // The input column under each output column, and how many output columns show each
    // input column: a run, as the columns go in order (none where the output skips it).
    columns_.resize(outWidth);
    runs_.assign(width, 0);
    for (int x = 0; x < outWidth; x++) {
        columns_[x] = static_cast<uint16>(SourceOf(x, width, outWidth));
        runs_[columns_[x]]++;
    }
    mappedWidth_ = width;
    mappedOutWidth_ = outWidth;
}

WHIRLPANE_FRAME_BUFFER_READ
void FrameScaler::Scale(const uint8* indices, int width, int height, const uint32 table[256],
    void* pixels, int pitch, int outWidth, int outHeight)
{
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0)
        return;
    const int factor = outWidth == width ? 1 : outWidth == 2 * width ? 2 : 0;
    if (factor == 0)
        MapColumns(width, outWidth);
    uint32* made = static_cast<uint32*>(RowBuffer(height, outWidth, outHeight, sizeof(uint32)));

    const size_t rowBytes = static_cast<size_t>(outWidth) * sizeof(uint32);
    int previousSource = -1;
    for (int y = 0; y < outHeight; y++) {
        uint32* out = reinterpret_cast<uint32*>(
            static_cast<uint8*>(pixels) + static_cast<size_t>(y) * pitch);
        int source = SourceOf(y, height, outHeight);
        if (source == previousSource) {
            std::memcpy(out, made, rowBytes);
            continue;
        }
        previousSource = source;
        const uint8* in = indices + static_cast<size_t>(source) * width;
        uint32* row = made != nullptr ? made : out;
        if (factor == 1) {
            ConvertRow(in, width, table, row);
        } else if (factor == 2) {
            DoubleRow(in, width, table, row);
        } else if (outWidth >= 4 * width) {
            // Four times or more as wide, each input pixel is looked up once and written
            // over the run of output columns that show it; narrower, each output pixel is
            // looked up under its centre.
            StretchRow(in, width, table, runs_.data(), row, outWidth);
        } else {
            for (int x = 0; x < outWidth; x++)
                row[x] = table[in[columns_[x]]];
        }
        if (made != nullptr)
            std::memcpy(out, made, rowBytes);
    }
}

void* FrameScaler::RowBuffer(int height, int outWidth, int outHeight, size_t pixelBytes)
{
    // Taller output shows some input rows more than once: each such row is made once here,
    // where it stays in the first-level cache, and copied to every output row that shows it,
    // so that the output, larger than the caches on large screens, is only written, whole
    // rows at a time: at 3840 x 2160 some 0.94 of the time it took to make the first such
    // row in the output and copy the others from it. Stores that go past the cache were
    // cheaper still for the scaler, but they leave the X server to read the image from
    // memory, and the two together were no cheaper.
    if (outHeight <= height)
        return nullptr;
    made_.resize((static_cast<size_t>(outWidth) * pixelBytes + sizeof(uint32) - 1)
        / sizeof(uint32));
    return made_.data();
}

// Into pixels narrower than a table entry (16 or 8 bits): each output pixel takes the index
// under its centre through the table narrowed to Pixel; rows that show the same input row are
// copied from the first, made aside where the output is taller than the input.
template<typename Pixel>
WHIRLPANE_FRAME_BUFFER_READ
void FrameScaler::ScaleNarrow(const uint8* indices, int width, int height,
    const uint32 table[256], void* pixels, int pitch, int outWidth, int outHeight)
{
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0)
        return;
    MapColumns(width, outWidth);
    const uint16* columns = columns_.data();
    Pixel* made = static_cast<Pixel*>(RowBuffer(height, outWidth, outHeight, sizeof(Pixel)));
    Pixel cells[256];
    for (int i = 0; i < 256; i++)
        cells[i] = static_cast<Pixel>(table[i]);
    const size_t rowBytes = static_cast<size_t>(outWidth) * sizeof(Pixel);
    int previousSource = -1;
    for (int y = 0; y < outHeight; y++) {
        Pixel* out = reinterpret_cast<Pixel*>(
            static_cast<uint8*>(pixels) + static_cast<size_t>(y) * pitch);
        int source = SourceOf(y, height, outHeight);
        if (source == previousSource) {
            std::memcpy(out, made, rowBytes);
            continue;
        }
        previousSource = source;
        const uint8* in = indices + static_cast<size_t>(source) * width;
        Pixel* row = made != nullptr ? made : out;
        for (int x = 0; x < outWidth; x++)
            row[x] = cells[in[columns[x]]];
        if (made != nullptr)
            std::memcpy(out, made, rowBytes);
    }
}

void FrameScaler::Scale(int bytes, const uint8* indices, int width, int height,
    const uint32 table[256], void* pixels, int pitch, int outWidth, int outHeight)
{
    if (bytes == 1)
        ScaleNarrow<uint8>(indices, width, height, table, pixels, pitch, outWidth, outHeight);
    else if (bytes == 2)
        ScaleNarrow<uint16>(indices, width, height, table, pixels, pitch, outWidth, outHeight);
    else
        Scale(indices, width, height, table, pixels, pitch, outWidth, outHeight);
}

SDL_Rect FitPicture(int width, int height, int outWidth, int outHeight)
{
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0)
        return SDL_Rect { 0, 0, 0, 0 };
    int64 fitWidth = outWidth;
    int64 fitHeight = outHeight;
    if (int64(outWidth) * height > int64(outHeight) * width)
        fitWidth = int64(outHeight) * width / height;
    else
        fitHeight = int64(outWidth) * height / width;
    return SDL_Rect { static_cast<int>((outWidth - fitWidth) / 2),
        static_cast<int>((outHeight - fitHeight) / 2), static_cast<int>(fitWidth),
        static_cast<int>(fitHeight) };
}

} // namespace platform
