// The resources' source: a text that names each resource and gives its contents.
//
//   # a comment, to the end of the line
//   resource 'TYPE' ID "NAME"
//       string "TEXT"             the text and a terminating zero byte
//       icon FILE                 the pixels of an icon file, relative to the source's folder
//       version MAJOR MIDDLE MINOR VARIETY INTERNAL "SHORT" "LONG"
//                                 one version block
//
// A resource holds what its lines give, one after the other. Texts are in double quotes,
// with \" \\ \n \r \t and \xHH. An 'ICON' must be 32 x 32 pixels, an 'MICN' 16 x 16.
//
// An icon file gives its size, the colour index that each character stands for, and then
// its rows of pixels, top row first, one character a pixel:
//
//   size 16 16
//   legend . 255
//   legend a 0x2d
//   pixels
//   ....aaaa........
//   ...
#pragma once

#include "ResourceFile.h"

#include <string>
#include <vector>

namespace resources {

// The resources of the source file at `path`; false with the reason (file and line) when
// it cannot be read or is not well formed.
bool CompileSource(const std::string& path, std::vector<Resource>* resources,
    std::string* error);

// The pixels of the icon file at `path`, width x height colour indices, top row first.
bool ReadIconFile(const std::string& path, int* width, int* height, std::vector<uint8>* pixels,
    std::string* error);

} // namespace resources
