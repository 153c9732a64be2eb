// Turning the screen's frame buffer of palette indices into pixels that can be shown.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include "display/FrameSnapshot.h"

#include <SDL.h>

#include <cstddef>
#include <vector>

namespace platform {

// The pixel value of each palette entry in `format`.
void BuildPixelTable(const rgb_color palette[256], const SDL_PixelFormat* format,
    uint32 table[256]);

// Looks each index up in `table`: width x height indices, rows `width` apart, into 32-bit
// pixels, rows `pitch` bytes apart. The indices may be the live frame buffer.
void ConvertFrame(const uint8* indices, int width, int height, const uint32 table[256],
    void* pixels, int pitch);

// Converts the frame straight into a streaming texture of 32-bit pixels. False when the
// texture cannot be locked.
bool UploadFrame(SDL_Texture* texture, const uint8* indices, int width, int height,
    const uint32 table[256]);

// Nearest-neighbour scaling of a frame of indices into 32-bit pixels, each index looked up
// once: width x height indices, rows `width` apart, become outWidth x outHeight pixels, rows
// `pitch` bytes apart. Output pixel (x, y) shows the index under its centre. Doubling and
// copying at the same size have loops of their own; output rows that show the same input row
// are copied from the first (other sizes copy them from a row of the scaler's own, so that
// the output is only written). The indices may be the live frame buffer. Keeps the column map
// of the last size it was asked for.
class FrameScaler {
public:
    void Scale(const uint8* indices, int width, int height, const uint32 table[256],
        void* pixels, int pitch, int outWidth, int outHeight);
    // The same into 16-bit pixels, each the low half of its table entry.
    void ScaleToHalfWords(const uint8* indices, int width, int height, const uint32 table[256],
        void* pixels, int pitch, int outWidth, int outHeight);

private:
    void MapColumns(int width, int outWidth);

    int mappedWidth_ = 0;
    int mappedOutWidth_ = 0;
    std::vector<uint16> columns_; // the input column of each output column
    std::vector<uint16> runs_;    // how many output columns show each input column
};

// FrameScaler's placing for the indices themselves, for a display whose pixels are palette
// indices: each output byte is the index under its centre. `columns` keeps the column map
// between calls.
void ScaleIndices(const uint8* indices, int width, int height, uint8* out, int pitch,
    int outWidth, int outHeight, std::vector<uint16>* columns);

// Where a width x height picture goes in an output of outWidth x outHeight: as large as fits,
// its shape kept, centred.
SDL_Rect FitPicture(int width, int height, int outWidth, int outHeight);

// Whether an OpenGL renderer string names one of Mesa's software rasterizers.
bool IsSoftwareRasterizer(const char* glRenderer);

} // namespace platform
