// The WebM container (Matroska's EBML subset for the web) around one VP9 video track: the
// header, the track, the frames in clusters, and cues for seeking.
//
// Frames are kept in memory until the next keyframe starts a new cluster, so that each
// cluster is written whole with its size. Sizes and positions that are known only at the end
// (the segment's size, the duration, where the cues are) are filled in afterwards where the
// file can be written at any position; into a pipe they stay "unknown", as live streams
// write them, and the file still plays.
#pragma once

#include <SupportDefs.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class WebmMuxer {
public:
    // Writes the header for a track of width x height frames, each `frameNanoseconds` long,
    // the whole `expectedNanoseconds` long (the duration written where it cannot be fixed
    // at the end), into `fd`, which stays the caller's. False with the reason.
    bool Start(int fd, int width, int height, int64 frameNanoseconds,
        int64 expectedNanoseconds, std::string* error);

    // Adds one encoded frame shown from `nanoseconds` on.
    bool AddFrame(const void* data, size_t size, int64 nanoseconds, bool keyframe,
        std::string* error);

    // Writes what is kept, the cues, and the sizes and duration now known, for a track
    // `nanoseconds` long.
    bool Finish(int64 nanoseconds, std::string* error);

private:
    bool FlushCluster(std::string* error);
    bool Write(const std::vector<uint8>& bytes, std::string* error);
    bool WriteAt(uint64 offset, const std::vector<uint8>& bytes, std::string* error);

    struct CuePoint {
        uint64 milliseconds;
        uint64 clusterPosition; // from the start of the segment's data
    };

    int fd_ = -1;
    bool seekable_ = false;
    uint64 written_ = 0;
    uint64 segmentSizeOffset_ = 0; // where the segment's size is
    uint64 segmentDataOffset_ = 0; // where its data begins
    uint64 seekHeadOffset_ = 0;    // the room kept for the seek head
    uint64 infoPosition_ = 0;      // from the start of the segment's data
    uint64 tracksPosition_ = 0;
    uint64 durationOffset_ = 0;    // where the duration's 8 bytes are

    std::vector<uint8> cluster_; // the blocks of the cluster being gathered
    uint64 clusterMilliseconds_ = 0;
    bool clusterHasKeyframe_ = false;
    bool clusterOpen_ = false;
    std::vector<CuePoint> cues_;
};

} // namespace platform
