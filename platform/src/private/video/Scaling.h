// Turning the screen's frame buffer of palette indices into pixels that can be shown, scaled
// to where they are shown.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include "display/FrameSnapshot.h"

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace platform {

// Nearest-neighbour scaling of a frame of indices into pixels of 1, 2 or 4 bytes, each index
// looked up once: width x height indices, rows `width` apart, become outWidth x outHeight
// pixels, rows `pitch` bytes apart. Output pixel (x, y) shows the index under its centre.
// Doubling and copying at the same size have loops of their own; output rows that show the
// same input row are copied from a row of the scaler's own, so that the output is only
// written. The indices may be the live frame buffer. Keeps the column map of the last size
// it was asked for.
class FrameScaler {
public:
    // Into pixels of `bytes` (1, 2 or 4) each, the low bytes of their table entries.
    void Scale(int bytes, const uint8* indices, int width, int height, const uint32 table[256],
        void* pixels, int pitch, int outWidth, int outHeight);

    // Into 32-bit pixels.
    void Scale(const uint8* indices, int width, int height, const uint32 table[256],
        void* pixels, int pitch, int outWidth, int outHeight);

private:
    // Into 16- or 8-bit pixels (a colormap's cells), each the low part of its table entry.
    template<typename Pixel>
    void ScaleNarrow(const uint8* indices, int width, int height, const uint32 table[256],
        void* pixels, int pitch, int outWidth, int outHeight);
    void MapColumns(int width, int outWidth);
    // Where the rows of an output taller than its input are made, or null.
    void* RowBuffer(int height, int outWidth, int outHeight, size_t pixelBytes);

    int mappedWidth_ = 0;
    int mappedOutWidth_ = 0;
    std::vector<uint16> columns_; // the input column of each output column
    std::vector<uint16> runs_;    // how many output columns show each input column
    std::vector<uint32> made_;    // the row being copied to each output row that shows it
};

// Where a width x height picture goes in an output of outWidth x outHeight: as large as fits,
// its shape kept, centred.
SDL_Rect FitPicture(int width, int height, int outWidth, int outHeight);

} // namespace platform
