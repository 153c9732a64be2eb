/*
 * Sends a screen's palette indices as a stream of frames over a socket, and reads such a stream
 * back. On the sending side the caller's threads only leave palettes and a closing flag under a
 * lock, while one thread wakes at the frame rate, copies the live frame buffer and writes header,
 * palette when needed, and indices. Open comes before Show, and Close joins the thread. The
 * reading side parses the same layout and carries the last palette from one call to the next, so
 * the same frame object has to be passed each time.
 */
#include <platform/FrameStream.h>
#include <platform/Presenters.h>

#include "display/FrameSnapshot.h"
#include "display/PresentationError.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

const char kMagic[4] = { 'W', 'P', 'F', '1' };
// The magic's 4 bytes and three 32-bit fields, width, height and flags: 4 + 3 * 4 = 16.
const size_t kHeaderSize = 16;
const size_t kPaletteSize = 256 * 3;

// The socket is used but not closed here, so its owner must keep it open until Close has returned.
// The frame buffer given to Open is kept as a pointer and must live as long, since the sending
// thread reads it.
class FrameStreamPresenter final : public ScreenPresenter {
public:
    FrameStreamPresenter(int socket, int framesPerSecond, std::function<void()> ended)
        : socket_(socket)
        , framesPerSecond_(framesPerSecond)
        , ended_(std::move(ended))
    {
    }
    ~FrameStreamPresenter() override { Close(); }

    status_t Open(const char*, const uint8* frameBuffer, int width, int height) override
    {
        struct stat status;
        int type = 0;
        socklen_t length = sizeof type;
        if (fstat(socket_, &status) != 0 || !S_ISSOCK(status.st_mode)
            || getsockopt(socket_, SOL_SOCKET, SO_TYPE, &type, &length) != 0
            || type != SOCK_STREAM) {
            SetPresentationError("cannot send the frames to descriptor " + std::to_string(socket_)
                + ": it is not a stream socket");
            return B_BAD_VALUE;
        }
        if (framesPerSecond_ < 1 || framesPerSecond_ > 100 || width < 1 || height < 1
            || width > kMaxStreamedFrameSide || height > kMaxStreamedFrameSide) {
            SetPresentationError("cannot send frames of that size or at that rate");
            return B_BAD_VALUE;
        }
        // Sent without waiting, so that a receiver that stops reading cannot hold up Close.
        int flags = fcntl(socket_, F_GETFL);
        // The flag belongs to the open socket, not to this descriptor alone: duplicates of it
        // become non-blocking too, and stay so after Close.
        if (flags < 0 || fcntl(socket_, F_SETFL, flags | O_NONBLOCK) != 0) {
            SetPresentationError(std::string("cannot send the frames: ") + std::strerror(errno));
            return B_ERROR;
        }
        frameBuffer_ = frameBuffer;
        width_ = width;
        height_ = height;
        indices_.assign(static_cast<size_t>(width) * height, 0);
        open_ = true;
        return B_OK;
    }

    void Show() override
    {
        // The thread stays joinable after it has ended by itself, so a later Show does not start a
        // second one on a stream whose receiver has gone.
        if (!open_ || thread_.joinable())
            return;
        thread_ = std::thread(&FrameStreamPresenter::Send, this);
        pthread_setname_np(thread_.native_handle(), "frame stream");
    }

    void PaletteChanged(const rgb_color palette[256]) override
    {
        // Written to palette_ rather than sentPalette_, which the sender reads without the lock
        // while a frame goes out. Of several changes between two frames only the last is sent.
        std::lock_guard<std::mutex> lock(lock_);
        for (int i = 0; i < 256; i++) {
            palette_[i * 3] = palette[i].red;
            palette_[i * 3 + 1] = palette[i].green;
            palette_[i * 3 + 2] = palette[i].blue;
        }
        paletteChanged_ = true;
    }

    void Close() override
    {
        if (!open_)
            return;
        {
            // Set under the lock, so that the sender cannot miss the wake-up between testing
            // closing_ and going to sleep.
            std::lock_guard<std::mutex> lock(lock_);
            closing_ = true;
            wake_.notify_all();
        }
        // Once joined, nothing reads the frame buffer any more and the caller may free it.
        if (thread_.joinable())
            thread_.join();
        open_ = false;
    }

private:
    void Send()
    {
        // At 30 frames per second this is 33333 microseconds. Open has refused a rate below 1, so
        // the division is sound.
        const auto interval = std::chrono::microseconds(1000000 / framesPerSecond_);
        // The first frame always carries its palette: the receiver has none before it.
        bool first = true;
        for (auto next = Clock::now();; next += interval) {
            bool newPalette = first;
            {
                std::unique_lock<std::mutex> lock(lock_);
                // A sleep until the next frame is due that Close can cut short. The first deadline
                // is already past, so the first frame goes out at once.
                if (wake_.wait_until(lock, next, [this] { return closing_; }))
                    return;
                if (paletteChanged_) {
                    std::memcpy(sentPalette_, palette_, kPaletteSize);
                    newPalette = true;
                }
                paletteChanged_ = false;
            }
            bool changed = TakeFrame(frameBuffer_, indices_.data(), indices_.size());
            // A still screen sends nothing. A new palette alone still sends the whole frame, as
            // the format has no palette without indices.
            if (!changed && !newPalette)
                continue;
            first = false;
            if (!SendFrame(newPalette)) {
                std::unique_lock<std::mutex> lock(lock_);
                // No call when Close caused the failure. Otherwise ended_ runs on this thread with
                // the lock released, so it may call PaletteChanged, but not Close, which would
                // have the thread join itself.
                if (!closing_ && ended_) {
                    lock.unlock();
                    ended_();
                }
                return;
            }
            // A slow receiver drops frames rather than falling behind.
            if (Clock::now() > next + interval)
                next = Clock::now();
        }
    }

    // The header, the palette when it is new, and the indices, gathered by the socket from
    // where they lie. False when the other end has gone, or once the screen is closing.
    bool SendFrame(bool withPalette)
    {
        uint8 header[kHeaderSize];
        // Copied in the machine's own byte order, and read back the same way, so both ends must
        // agree on it.
        uint32_t fields[3] = { static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
            withPalette ? 0 : kFrameKeepsPalette };
        std::memcpy(header, kMagic, sizeof kMagic);
        std::memcpy(header + sizeof kMagic, fields, sizeof fields);
        iovec parts[3] = {
            { header, sizeof header },
            { sentPalette_, withPalette ? kPaletteSize : 0 },
            { indices_.data(), indices_.size() },
        };
        size_t first = 0;
        while (first < 3) {
            // Passes over the palette's empty part when the receiver keeps the one it has.
            if (parts[first].iov_len == 0) {
                first++;
                continue;
            }
            msghdr message {};
            message.msg_iov = parts + first;
            message.msg_iovlen = 3 - first;
            // MSG_NOSIGNAL turns a vanished receiver into an EPIPE error instead of a SIGPIPE that
            // would end the process.
            ssize_t written = sendmsg(socket_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (written > 0) {
                // Past what went: whole parts, then into the one cut.
                size_t left = static_cast<size_t>(written);
                // For a 320 x 200 frame with its palette, 1000 bytes written use up the header
                // (16) and the palette (768), then 216 of the indices: first becomes 2 and the
                // next call starts at index 216.
                while (left > 0) {
                    size_t taken = std::min(left, parts[first].iov_len);
                    parts[first].iov_base = static_cast<uint8*>(parts[first].iov_base) + taken;
                    parts[first].iov_len -= taken;
                    left -= taken;
                    if (parts[first].iov_len == 0)
                        first++;
                }
                continue;
            }
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd ready = { socket_, POLLOUT, 0 };
                // The condition variable cannot wake a poll, so the wait is kept to 50 ms, after
                // which closing_ is looked at again.
                poll(&ready, 1, 50);
                std::lock_guard<std::mutex> lock(lock_);
                if (closing_)
                    return false;
                continue;
            }
            return false;
        }
        return true;
    }

    const int socket_;
    const int framesPerSecond_;
    const std::function<void()> ended_;
    bool open_ = false;
    const uint8* frameBuffer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    // The sender's copy of the screen, as sent, and of the palette last sent.
    std::vector<uint8> indices_;
    uint8 sentPalette_[kPaletteSize] = {};
    std::thread thread_;

    // Guards the four members that follow it, apart from wake_ itself; the indices and
    // sentPalette_ belong to the sender once it runs.
    std::mutex lock_;
    std::condition_variable wake_;
    uint8 palette_[kPaletteSize] = {};
    bool paletteChanged_ = false;
    bool closing_ = false;
};

// Reads exactly `size` bytes; false at the end of the stream (`ended`) or on an error (with
// errno). `done` counts the bytes read.
bool ReadAll(int fd, uint8_t* into, size_t size, bool* ended, size_t* done)
{
    *done = 0;
    // A read may bring less than asked, so it goes on from where the last one stopped. The
    // descriptor should be a blocking one: EAGAIN counts as an error here.
    while (*done < size) {
        ssize_t got = read(fd, into + *done, size - *done);
        if (got > 0) {
            *done += static_cast<size_t>(got);
        } else if (got == 0) {
            *ended = true;
            return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<ScreenPresenter> MakeFrameStreamPresenter(int socket, int framesPerSecond,
    std::function<void()> ended)
{
    return std::make_unique<FrameStreamPresenter>(socket, framesPerSecond, std::move(ended));
}

// False with an empty error means the stream ended cleanly between two frames; false with a text
// means it broke.
bool ReadIndexedFrame(int fd, IndexedFrame* frame, std::string* error)
{
    error->clear();
    bool ended = false;
    size_t done = 0;
    // The stream may end between frames; anywhere else it is cut short.
    auto broken = [&](bool between) {
        // Relies on errno as ReadAll left it. If the stream ends after 10 of the header's 16
        // bytes, done is 10 and the frame counts as cut; at 0 it is a plain end.
        if (!ended)
            *error = std::string("cannot read the frames: ") + std::strerror(errno);
        else if (!between)
            *error = "the frames ended in the middle of one";
        return false;
    };
    uint8_t header[kHeaderSize];
    if (!ReadAll(fd, header, sizeof header, &ended, &done))
        return broken(done == 0);
    uint32_t fields[3];
    std::memcpy(fields, header + sizeof kMagic, sizeof fields);
    const uint32_t width = fields[0];
    const uint32_t height = fields[1];
    const uint32_t flags = fields[2];
    // Checked before the sizes are used, so that a damaged header cannot ask for a huge buffer.
    // Unknown flag bits are refused too.
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || width < 1 || height < 1
        || width > static_cast<uint32_t>(kMaxStreamedFrameSide)
        || height > static_cast<uint32_t>(kMaxStreamedFrameSide)
        || (flags & ~kFrameKeepsPalette) != 0) {
        *error = "the frames are not in the stream's format";
        return false;
    }
    const bool paletteCame = (flags & kFrameKeepsPalette) == 0;
    if (!paletteCame && !frame->hasPalette) {
        *error = "the frames' first one came without its palette";
        return false;
    }
    if (paletteCame) {
        // Read into a local first, so a palette cut short leaves the earlier colours whole.
        uint8_t palette[kPaletteSize];
        if (!ReadAll(fd, palette, sizeof palette, &ended, &done))
            return broken(false);
        for (int i = 0; i < 256; i++) {
            // Opaque ARGB: red 1, green 2, blue 3 become 0xff010203.
            frame->colours[i] = 0xff000000u | (uint32_t(palette[i * 3]) << 16)
                | (uint32_t(palette[i * 3 + 1]) << 8) | palette[i * 3 + 2];
        }
        frame->hasPalette = true;
    }
    frame->paletteCame = paletteCame;
    // Within the limits checked above: at most 16 MiB, and the same memory while the size
    // stays.
    frame->width = static_cast<int>(width);
    frame->height = static_cast<int>(height);
    frame->indices.resize(static_cast<size_t>(width) * height);
    if (!ReadAll(fd, frame->indices.data(), frame->indices.size(), &ended, &done))
        return broken(false);
    return true;
}

// The palette lives on in frame->read between calls. On failure the pixels and size of the last
// good frame stay as they were.
bool ReadStreamedFrame(int fd, StreamedFrame* frame, std::string* error)
{
    IndexedFrame& read = frame->read;
    if (!ReadIndexedFrame(fd, &read, error))
        return false;
    frame->width = read.width;
    frame->height = read.height;
    frame->pixels.resize(read.indices.size());
    for (size_t i = 0; i < read.indices.size(); i++)
        frame->pixels[i] = read.colours[read.indices[i]];
    return true;
}

} // namespace platform
