// Writing an animated GIF of whole 8-bit frames, each with its own colour table.
#pragma once

#include "StagedFile.h"

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <string>

struct GifFileType;
struct ColorMapObject;

namespace platform {

class GifWriter {
public:
    GifWriter() = default;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;
    // A file neither finished nor abandoned is abandoned.
    ~GifWriter();

    // Starts the file for width x height frames that play in a loop. Until Finish it is
    // written beside its destination (see StagedFile), which keeps what it held so far.
    bool Open(const std::string& path, int width, int height, std::string* error);

    // Appends a frame of width x height indices, rows `width` apart, shown for the given
    // time. The indices may be changed on the way (giflib masks them in place).
    bool AddFrame(uint8* indices, const rgb_color palette[256], int delayCentiseconds,
        std::string* error);

    // Ends the file, closes it and puts it in its place.
    bool Finish(std::string* error);

    // Closes the file and removes what was written of it, after a failure. Files that are
    // not regular files (a device, say) are closed but left alone.
    void Abandon();

private:
    bool Failed(const char* what, int gifError, std::string* error);

    GifFileType* gif_ = nullptr;
    ColorMapObject* colors_ = nullptr;
    std::string path_;
    int width_ = 0;
    int height_ = 0;
    StagedFile file_;
};

} // namespace platform
