// Writing an 8-bit indexed picture as a PNG file with its palette. Part of the platform's
// interface for hosts; the module itself never writes files.
#pragma once

#include <SupportDefs.h>

#include <string>

namespace platform {

struct PaletteEntry {
    uint8 red;
    uint8 green;
    uint8 blue;
};

// Writes width x height indices, rows `stride` bytes apart, with a 256-entry palette. The
// file takes the place of one already there only once it is whole. Returns false and
// describes the failure in `error` when the file cannot be written; a file of that name is
// then as it was.
bool WriteIndexedPng(const std::string& path, const uint8* pixels, int width, int height,
    int stride, const PaletteEntry palette[256], std::string* error);

} // namespace platform
