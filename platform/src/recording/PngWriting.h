// Writing a PNG into a file that is already open, for the recorder, which opens its file
// when the screen opens and writes the picture later.
#pragma once

#include "StagedFile.h"

#include <platform/PngFile.h>

namespace platform {

// As WriteIndexedPng, into `file`, which Create opened for `path`: committed once the picture
// is whole, discarded when it cannot be.
bool WriteIndexedPngInto(StagedFile& file, const std::string& path, const uint8* pixels,
    int width, int height, int stride, const PaletteEntry palette[256], std::string* error);

} // namespace platform
