// Turning the screen's frame buffer of palette indices into pixels that can be shown.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include "FrameSnapshot.h"

#include <SDL.h>

#include <cstddef>

namespace platform {

// The pixel value of each palette entry in `format`.
void BuildPixelTable(const rgb_color palette[256], const SDL_PixelFormat* format,
    uint32 table[256]);

// Looks each index up in `table`: width x height indices, rows `width` apart, into 32-bit
// pixels, rows `pitch` bytes apart.
void ConvertFrame(const uint8* indices, int width, int height, const uint32 table[256],
    void* pixels, int pitch);

// Converts the frame straight into a streaming texture of 32-bit pixels. False when the
// texture cannot be locked.
bool UploadFrame(SDL_Texture* texture, const uint8* indices, int width, int height,
    const uint32 table[256]);

// Where a width x height picture goes in an output of outWidth x outHeight: as large as fits,
// its shape kept, centred.
SDL_Rect FitPicture(int width, int height, int outWidth, int outHeight);

// Whether an OpenGL renderer string names one of Mesa's software rasterizers.
bool IsSoftwareRasterizer(const char* glRenderer);

} // namespace platform
