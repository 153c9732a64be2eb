/*
 * Writes one VP9 track as WebM to a descriptor. Start comes first, then AddFrame for each frame,
 * then Finish. Start lays down the header with room for what is not known yet; AddFrame gathers
 * blocks in cluster_, and FlushCluster writes them out behind a cluster head, noting a cue if the
 * cluster began with a keyframe. Finish writes the last cluster and the cues and, in a regular
 * file, goes back to fill the gaps. Positions rest on written_, the count of bytes Write has put
 * out, so nothing else may write to the descriptor in between.
 */
#include "WebmMuxer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Element ids, with their length marker bits, as Matroska numbers them.
enum : uint32 {
    kEbml = 0x1A45DFA3,
    kEbmlVersion = 0x4286,
    kEbmlReadVersion = 0x42F7,
    kEbmlMaxIdLength = 0x42F2,
    kEbmlMaxSizeLength = 0x42F3,
    kDocType = 0x4282,
    kDocTypeVersion = 0x4287,
    kDocTypeReadVersion = 0x4285,
    kSegment = 0x18538067,
    kSeekHead = 0x114D9B74,
    kSeek = 0x4DBB,
    kSeekId = 0x53AB,
    kSeekPosition = 0x53AC,
    kInfo = 0x1549A966,
    kTimecodeScale = 0x2AD7B1,
    kDuration = 0x4489,
    kMuxingApp = 0x4D80,
    kWritingApp = 0x5741,
    kTracks = 0x1654AE6B,
    kTrackEntry = 0xAE,
    kTrackNumber = 0xD7,
    kTrackUid = 0x73C5,
    kTrackType = 0x83,
    kFlagLacing = 0x9C,
    kDefaultDuration = 0x23E383,
    kCodecId = 0x86,
    kVideo = 0xE0,
    kPixelWidth = 0xB0,
    kPixelHeight = 0xBA,
    kCluster = 0x1F43B675,
    kTimecode = 0xE7,
    kSimpleBlock = 0xA3,
    kCues = 0x1C53BB6B,
    kCuePoint = 0xBB,
    kCueTime = 0xB3,
    kCueTrackPositions = 0xB7,
    kCueTrack = 0xF7,
    kCueClusterPosition = 0xF1,
    kVoid = 0xEC,
};

// Block times are 16-bit offsets from their cluster's time, in milliseconds.
const uint64 kMaxClusterMilliseconds = 30000;

// The seek head written at the end: three entries of a 4-byte id and an 8-byte position.
// The same number of bytes is kept free for it at the start as a Void element.
const size_t kSeekHeadSize = 4 + 1 + 3 * (2 + 1 + (2 + 1 + 4) + (2 + 1 + 8));

// Elements are put together here as id, size and body, highest byte first. Since the size stands
// before the body, a master element's content is built in a Bytes of its own and then wrapped.
class Bytes {
public:
    std::vector<uint8> data;

    void Id(uint32 id)
    {
        // An id's value tells its length, so leading zero bytes are left out: 0x4DBB goes out as
        // two bytes, 0xEC as one.
        int length = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
        for (int i = length - 1; i >= 0; i--)
            data.push_back(static_cast<uint8>(id >> (8 * i)));
    }

    // A size as an EBML variable-length number, in `length` bytes (0: as few as fit).
    void Size(uint64 size, int length = 0)
    {
        if (length == 0) {
            length = 1;
            // The - 1 keeps the pattern of all ones free, which EBML reads as "size unknown": 126
            // still fits one byte (0xFE), while 127 takes two (0x40 0x7F).
            while (length < 8 && size >= (uint64(1) << (7 * length)) - 1)
                length++;
        }
        // The marker bit stands just above the 7 * length bits of the value, so a caller that
        // gives `length` must choose one the size fits in.
        uint64 coded = size | (uint64(1) << (7 * length));
        for (int i = length - 1; i >= 0; i--)
            data.push_back(static_cast<uint8>(coded >> (8 * i)));
    }

    void UnsignedBody(uint64 value, int length)
    {
        for (int i = length - 1; i >= 0; i--)
            data.push_back(static_cast<uint8>(value >> (8 * i)));
    }

    // An unsigned element in as few bytes as hold it, or in exactly `length` bytes.
    void Unsigned(uint32 id, uint64 value, int length = 0)
    {
        // Zero still takes one byte; 1000000 takes three (0x0F 0x42 0x40).
        if (length == 0) {
            length = 1;
            while (length < 8 && value >> (8 * length) != 0)
                length++;
        }
        Id(id);
        Size(static_cast<uint64>(length));
        UnsignedBody(value, length);
    }

    void Float(uint32 id, double value)
    {
        // Taking the bits as an integer lets UnsignedBody write them highest byte first, whatever
        // the machine's own order.
        uint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        Id(id);
        Size(8);
        UnsignedBody(bits, 8);
    }

    void String(uint32 id, const char* text)
    {
        // The terminating zero is not stored; the size alone ends the text.
        size_t length = std::strlen(text);
        Id(id);
        Size(length);
        data.insert(data.end(), text, text + length);
    }

    // A master element around what `inner` holds.
    void Master(uint32 id, const Bytes& inner)
    {
        Id(id);
        Size(inner.data.size());
        Append(inner);
    }

    void Append(const Bytes& other) { data.insert(data.end(), other.data.begin(), other.data.end()); }
};

std::string Reason(int failure)
{
    return std::strerror(failure);
}

} // namespace

// Goes on after a partial write until all bytes are out. written_ moves only then, so after a
// failure it may not match the descriptor, and the stream cannot be continued.
bool WebmMuxer::Write(const std::vector<uint8>& bytes, std::string* error)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so EIO stands in for it; going on instead could loop
        // forever.
        if (put <= 0) {
            *error = Reason(put < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    written_ += bytes.size();
    return true;
}

// Replaces bytes written earlier. pwrite moves neither the descriptor's position nor written_;
// `bytes` must be just as long as the room kept at `offset`, or it runs into what follows.
bool WebmMuxer::WriteAt(uint64 offset, const std::vector<uint8>& bytes, std::string* error)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
            static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            *error = Reason(put < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

bool WebmMuxer::Start(int fd, int width, int height, int64 frameNanoseconds,
    int64 expectedNanoseconds, std::string* error)
{
    fd_ = fd;
    written_ = 0;
    struct stat info;
    // Written from its start, so offsets into it are offsets into what was written.
    seekable_ = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && lseek(fd, 0, SEEK_CUR) == 0;

    Bytes header;
    Bytes ebml;
    ebml.Unsigned(kEbmlVersion, 1);
    ebml.Unsigned(kEbmlReadVersion, 1);
    ebml.Unsigned(kEbmlMaxIdLength, 4);
    ebml.Unsigned(kEbmlMaxSizeLength, 8);
    ebml.String(kDocType, "webm");
    ebml.Unsigned(kDocTypeVersion, 4);
    ebml.Unsigned(kDocTypeReadVersion, 2);
    header.Master(kEbml, ebml);

    header.Id(kSegment);
    // Noted between id and size, because Finish replaces only the size, in the same 8 bytes.
    segmentSizeOffset_ = header.data.size();
    header.Size(0xFFFFFFFFFFFFFF, 8); // unknown, until Finish
    segmentDataOffset_ = header.data.size();

    seekHeadOffset_ = header.data.size();
    header.Id(kVoid);
    // The Void's own id and size take 2 of the 68 bytes, which leaves 66 of filling.
    header.Size(kSeekHeadSize - 2, 1);
    header.data.resize(header.data.size() + kSeekHeadSize - 2, 0);

    // Positions count from the segment's data, as seek entries and cues need them; the members
    // named Offset count from the start of the file, for WriteAt.
    infoPosition_ = header.data.size() - segmentDataOffset_;
    Bytes info_;
    info_.Unsigned(kTimecodeScale, 1000000); // block times in milliseconds
    // Must be worked out before the duration is added: 5 bytes of Info's head, 7 of the timecode
    // scale, 3 of the duration's id and size, so the value begins 15 bytes into Info.
    durationOffset_ = header.data.size() + 4 + 1 /* Info's id and size */
        + info_.data.size() + 2 + 1;
    info_.Float(kDuration, static_cast<double>(expectedNanoseconds) / 1e6);
    info_.String(kMuxingApp, "whirlpane");
    info_.String(kWritingApp, "whirlpane");
    // durationOffset_ counts on a one-byte size for Info, and 126 is the largest that fits.
    if (info_.data.size() > 126) {
        *error = "the WebM header came out wrong";
        return false;
    }
    header.Master(kInfo, info_);

    tracksPosition_ = header.data.size() - segmentDataOffset_;
    Bytes video;
    video.Unsigned(kPixelWidth, static_cast<uint64>(width));
    video.Unsigned(kPixelHeight, static_cast<uint64>(height));
    Bytes track;
    track.Unsigned(kTrackNumber, 1);
    track.Unsigned(kTrackUid, 1);
    track.Unsigned(kTrackType, 1); // video
    track.Unsigned(kFlagLacing, 0);
    track.Unsigned(kDefaultDuration, static_cast<uint64>(frameNanoseconds));
    track.String(kCodecId, "V_VP9");
    track.Master(kVideo, video);
    Bytes tracks;
    tracks.Master(kTrackEntry, track);
    header.Master(kTracks, tracks);

    // Nothing of an earlier recording may stay, so that a muxer can be started again.
    cluster_.clear();
    clusterOpen_ = false;
    cues_.clear();
    return Write(header.data, error);
}

bool WebmMuxer::AddFrame(const void* data, size_t size, int64 nanoseconds, bool keyframe,
    std::string* error)
{
    // Rounded down to whole milliseconds: 33333333 ns becomes 33. A negative time counts as 0.
    uint64 milliseconds = static_cast<uint64>(std::max<int64>(0, nanoseconds) / 1000000);
    // A keyframe opens a cluster so that a cue can point at a place where decoding can begin. The
    // limit keeps the offset within a signed 16-bit number (at most 32767). The subtraction is
    // unsigned, so a frame earlier than the cluster's start gives a huge difference and opens a
    // new cluster too.
    if (clusterOpen_
        && (keyframe || milliseconds - clusterMilliseconds_ > kMaxClusterMilliseconds)) {
        if (!FlushCluster(error))
            return false;
    }
    if (!clusterOpen_) {
        clusterOpen_ = true;
        clusterMilliseconds_ = milliseconds;
        clusterHasKeyframe_ = keyframe;
        cluster_.clear();
    }
    Bytes block;
    block.Id(kSimpleBlock);
    // The 4 bytes are the track number (1), the time (2) and the flags (1); a frame of 100 bytes
    // gives a size of 104.
    block.Size(4 + size);
    block.Size(1); // track 1
    uint16 relative = static_cast<uint16>(milliseconds - clusterMilliseconds_);
    block.data.push_back(static_cast<uint8>(relative >> 8));
    block.data.push_back(static_cast<uint8>(relative));
    block.data.push_back(keyframe ? 0x80 : 0x00);
    const uint8* bytes = static_cast<const uint8*>(data);
    block.data.insert(block.data.end(), bytes, bytes + size);
    cluster_.insert(cluster_.end(), block.data.begin(), block.data.end());
    return true;
}

bool WebmMuxer::FlushCluster(std::string* error)
{
    if (!clusterOpen_)
        return true;
    clusterOpen_ = false;
    // written_ is read before Write moves it, so the cue points at the cluster's id. A cluster
    // opened by the time limit alone gets no cue, as its first frame needs earlier ones.
    if (clusterHasKeyframe_)
        cues_.push_back({ clusterMilliseconds_, written_ - segmentDataOffset_ });
    Bytes head;
    Bytes timecode;
    timecode.Unsigned(kTimecode, clusterMilliseconds_);
    head.Id(kCluster);
    head.Size(timecode.data.size() + cluster_.size());
    head.Append(timecode);
    head.data.insert(head.data.end(), cluster_.begin(), cluster_.end());
    cluster_.clear();
    return Write(head.data, error);
}

bool WebmMuxer::Finish(int64 nanoseconds, std::string* error)
{
    if (!FlushCluster(error))
        return false;

    // Taken before the cues go out, so it is where they begin.
    uint64 cuesPosition = written_ - segmentDataOffset_;
    Bytes cues;
    for (const CuePoint& point : cues_) {
        Bytes position;
        position.Unsigned(kCueTrack, 1);
        position.Unsigned(kCueClusterPosition, point.clusterPosition);
        Bytes cue;
        cue.Unsigned(kCueTime, point.milliseconds);
        cue.Master(kCueTrackPositions, position);
        cues.Master(kCuePoint, cue);
    }
    Bytes cuesElement;
    cuesElement.Master(kCues, cues);
    if (!Write(cuesElement.data, error))
        return false;
    // A pipe keeps the unknown size, the expected duration and the Void.
    if (!seekable_)
        return true;

    // Now known: the segment's size, the duration, and where each top-level element is.
    Bytes size;
    size.Size(written_ - segmentDataOffset_, 8);
    if (!WriteAt(segmentSizeOffset_, size.data, error))
        return false;
    Bytes duration;
    duration.Float(kDuration, static_cast<double>(nanoseconds) / 1e6);
    // Only the value is replaced; the 3 bytes of id and size before it are in the file already.
    std::vector<uint8> durationValue(duration.data.end() - 8, duration.data.end());
    if (!WriteAt(durationOffset_, durationValue, error))
        return false;

    Bytes entries;
    const std::pair<uint32, uint64> seeks[] = {
        { kInfo, infoPosition_ }, { kTracks, tracksPosition_ }, { kCues, cuesPosition } };
    for (const auto& [id, position] : seeks) {
        Bytes seekId;
        seekId.Id(kSeekId);
        // Each of the three ids is 4 bytes long, and the position below is fixed at 8, so the seek
        // head's length does not depend on the file's.
        seekId.Size(4);
        seekId.Id(id);
        seekId.Unsigned(kSeekPosition, position, 8);
        entries.Master(kSeek, seekId);
    }
    Bytes seekHead;
    seekHead.Master(kSeekHead, entries);
    // A shorter head would leave stray bytes of the Void behind it, a longer one would overwrite
    // Info.
    if (seekHead.data.size() != kSeekHeadSize) {
        *error = "the WebM seek head came out wrong";
        return false;
    }
    return WriteAt(seekHeadOffset_, seekHead.data, error);
}

} // namespace platform
