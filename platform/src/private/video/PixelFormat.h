// What a window's pixels are, made once from an SDL format or an X visual, and every
// conversion into them: the palette into a table of pixels for the scaler, and rows of 32-bit
// ARGB (the overlay, the interface kit's windows) into pixels. Either direct colour, 2 or 4
// bytes a pixel in this machine's byte order with a mask for each channel (5-6-5, 8-8-8 and
// 2-10-10-10 among them), or 1 byte a pixel that is a cell of the display's colormap.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <SDL.h>

namespace platform {

class PixelFormat {
public:
    // Cells of a colormap that holds a 6 x 6 x 6 colour cube and then a ramp of 40 greys:
    // what an 8-bit display's ARGB pictures are mapped into, and the palette's indices as
    // they are.
    static PixelFormat Colormap();
    // Direct colour in `bytes` (2 or 4) a pixel; false where that is no such format.
    static bool Direct(int bytes, uint32 redMask, uint32 greenMask, uint32 blueMask,
        PixelFormat* format);
    // SDL's format of 2 or 4 bytes of direct colour; false for any other (palettes, 3 bytes).
    static bool FromSdl(Uint32 sdlFormat, PixelFormat* format);

    int Bytes() const { return bytes_; }
    bool IsColormap() const { return colormap_; }
    uint32 Mask(int channel) const { return masks_[channel]; }

    // The pixel of a colour: a colormap's nearest cell of the cube or the greys.
    uint32 Pixel(uint8 red, uint8 green, uint8 blue) const;
    uint32 PixelOfArgb(uint32 argb) const
    {
        return Pixel((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    // The pixel of each palette entry, for the scaler: in a colormap, the index itself, as
    // the colormap holds the palette.
    void MapPalette(const rgb_color palette[256], uint32 table[256]) const;
    // `width` ARGB pixels into `out`, Bytes() each.
    void MapArgbRow(const uint32* in, int width, uint8* out) const;

    // The colormap's colour cube and greys, 8 bits a channel, cell by cell.
    static void CubeCell(int cell, uint8* red, uint8* green, uint8* blue);

private:
    PixelFormat() = default;

    int bytes_ = 4;
    bool colormap_ = false;
    uint32 masks_[3] = {};
    uint32 opaque_ = 0; // an alpha channel, full: the pixel shown opaque
    // Each 8-bit channel value already placed in its mask.
    uint32 channels_[3][256] = {};
};

} // namespace platform
