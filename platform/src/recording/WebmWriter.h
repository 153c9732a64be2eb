// Writing a WebM video of 8-bit frames, each with its own palette: VP9 through libvpx, in a
// container of our own (WebmMuxer). Much smaller than a GIF of the same frames, since VP9
// codes what changed from the frame before, and every browser plays it.
#pragma once

#include "StagedFile.h"
#include "WebmMuxer.h"

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {

class WebmWriter {
public:
    WebmWriter();
    WebmWriter(const WebmWriter&) = delete;
    WebmWriter& operator=(const WebmWriter&) = delete;
    // A file neither finished nor abandoned is abandoned.
    ~WebmWriter();

    // Starts the file for width x height frames (even numbers), `framesPerSecond` of them a
    // second, about `expectedFrames` in all. Until Finish it is written beside its
    // destination (see StagedFile).
    bool Open(const std::string& path, int width, int height, int framesPerSecond,
        int64 expectedFrames, std::string* error);

    // Appends the next frame: width x height indices, rows `width` apart, in the colours of
    // `palette`.
    bool AddFrame(const uint8* indices, const rgb_color palette[256], std::string* error);

    // Ends the video, closes the file and puts it in its place.
    bool Finish(std::string* error);

    // Closes the file and removes what was written of it, after a failure.
    void Abandon();

private:
    struct Encoder;

    bool Failed(const std::string& what, std::string* error);
    // Hands the encoder's finished frames to the muxer.
    bool Drain(std::string* error);

    std::unique_ptr<Encoder> encoder_;
    std::string path_;
    int width_ = 0;
    int height_ = 0;
    int framesPerSecond_ = 0;
    int64 frames_ = 0; // given to the encoder so far
    StagedFile file_;
    WebmMuxer muxer_;
};

} // namespace platform
