#include <platform/Presenters.h>
#include <platform/RecordingName.h>

#include "display/FrameSnapshot.h"
#include "display/PresentationError.h"
#include "GifWriter.h"
#include "PngWriting.h"
#include "StagedFile.h"
#include "WebmWriter.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The screen as frames in a file. Frames are taken at fixed times after Show on a thread of
// the recorder's own, so that the file's timing does not depend on how often the module sets
// colours.
class RecordingPresenter final : public ScreenPresenter {
public:
    explicit RecordingPresenter(RecordingOptions options)
        : options_(std::move(options))
    {
    }

    ~RecordingPresenter() override { Close(); }

    status_t Open(const char* title, const uint8* frameBuffer, int width, int height) override;
    void Show() override;
    void PaletteChanged(const rgb_color palette[256]) override;
    void Close() override;

private:
    bool Refuse(const std::string& message);
    void Record(Clock::time_point start);
    void RecordGif(Clock::time_point start, RecordingProgress* progress);
    void RecordWebm(Clock::time_point start, RecordingProgress* progress);
    // The number of frames a GIF or a WebM video of the duration holds.
    int FramesInAll() const;
    void RecordPng(Clock::time_point start, RecordingProgress* progress);
    // Waits until `when`; false, at once, once the screen is closing.
    bool WaitUntil(Clock::time_point when);
    void TakeSample(rgb_color palette[256]);
    void Report(const RecordingProgress& progress);

    const RecordingOptions options_;
    RecordingFormat format_ = RecordingFormat::kGif;
    bool open_ = false; // the caller's own, as is shown_
    bool shown_ = false;
    const uint8* frameBuffer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    GifWriter gif_;
    WebmWriter webm_;
    StagedFile png_;
    std::vector<uint8> frame_; // the recorder's copy of the frame buffer
    std::thread thread_;

    std::mutex lock_;
    std::condition_variable wake_;
    rgb_color palette_[256] = {};
    bool closing_ = false;
};

int RecordingPresenter::FramesInAll() const
{
    // Open keeps the duration within a day, so that this fits with room to spare.
    return std::max(1, static_cast<int>(std::llround(
        static_cast<double>(options_.duration) * options_.framesPerSecond / 1e6)));
}

bool RecordingPresenter::Refuse(const std::string& message)
{
    SetPresentationError(message);
    return false;
}

status_t RecordingPresenter::Open(const char*, const uint8* frameBuffer, int width, int height)
{
    format_ = options_.format;
    if (format_ == RecordingFormat::kFromExtension) {
        std::optional<RecordingFormat> named = RecordingFormatOf(options_.path);
        if (named.has_value())
            format_ = *named;
        else {
            Refuse("cannot tell what to record into " + options_.path
                + ": name it FILE.gif, FILE.webm or FILE.png");
            return B_BAD_VALUE;
        }
    }
    if (format_ != RecordingFormat::kPng
        && (options_.framesPerSecond < 1 || options_.framesPerSecond > 100
            || options_.duration <= 0 || options_.duration > kMaxRecordingDuration)) {
        Refuse("cannot record " + options_.path
            + ": an animation needs a duration of at most a day and 1 to 100 frames a second");
        return B_BAD_VALUE;
    }

    frameBuffer_ = frameBuffer;
    width_ = width;
    height_ = height;
    frame_.assign(static_cast<size_t>(width) * height, 0);

    std::string error;
    if (format_ == RecordingFormat::kGif) {
        if (!gif_.Open(options_.path, width, height, &error)) {
            Refuse(error);
            return B_ERROR;
        }
    } else if (format_ == RecordingFormat::kWebm) {
        if (!webm_.Open(options_.path, width, height, options_.framesPerSecond, FramesInAll(),
                &error)) {
            Refuse(error);
            return B_ERROR;
        }
    } else {
        // The picture is written later, into a file opened now: whether it can be is known
        // at once, and nothing stands under its name until the picture is whole.
        if (!png_.Create(options_.path, &error)) {
            Refuse(error);
            return B_ERROR;
        }
    }
    open_ = true;
    return B_OK;
}

void RecordingPresenter::Show()
{
    if (!open_ || shown_)
        return;
    shown_ = true;
    thread_ = std::thread(&RecordingPresenter::Record, this, Clock::now());
    pthread_setname_np(thread_.native_handle(), "recorder");
}

void RecordingPresenter::PaletteChanged(const rgb_color palette[256])
{
    std::lock_guard<std::mutex> lock(lock_);
    std::memcpy(palette_, palette, sizeof palette_);
}

void RecordingPresenter::Close()
{
    if (!open_)
        return;
    {
        std::lock_guard<std::mutex> lock(lock_);
        closing_ = true;
        wake_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
    else
        Record(Clock::now()); // never shown: the file still gets the screen as it is
    open_ = false;
}

bool RecordingPresenter::WaitUntil(Clock::time_point when)
{
    std::unique_lock<std::mutex> lock(lock_);
    return !wake_.wait_until(lock, when, [this] { return closing_; });
}

void RecordingPresenter::TakeSample(rgb_color palette[256])
{
    TakeFrame(frameBuffer_, frame_.data(), frame_.size());
    std::lock_guard<std::mutex> lock(lock_);
    std::memcpy(palette, palette_, sizeof palette_);
}

void RecordingPresenter::Report(const RecordingProgress& progress)
{
    if (progress.finished && !progress.error.empty())
        SetPresentationError(progress.error);
    if (options_.progress)
        options_.progress(progress);
}

void RecordingPresenter::Record(Clock::time_point start)
{
    RecordingProgress progress;
    if (format_ == RecordingFormat::kGif)
        RecordGif(start, &progress);
    else if (format_ == RecordingFormat::kWebm)
        RecordWebm(start, &progress);
    else
        RecordPng(start, &progress);
    progress.finished = true;
    Report(progress);
}

void RecordingPresenter::RecordGif(Clock::time_point start, RecordingProgress* progress)
{
    const int rate = options_.framesPerSecond;
    progress->framesTotal = FramesInAll();

    // Frame i is taken at i / rate seconds. GIF delays count in hundredths of a second, so
    // they are rounded such that their sum keeps to the clock.
    auto centiseconds = [rate](int frame) { return (frame * 100 + rate / 2) / rate; };
    for (int i = 0; i < progress->framesTotal; i++) {
        auto when = start + std::chrono::microseconds(1000000LL * i / rate);
        // Closed early: stop, but never with an empty file.
        if (!WaitUntil(when) && i > 0)
            break;
        rgb_color palette[256];
        TakeSample(palette);
        if (!gif_.AddFrame(frame_.data(), palette, centiseconds(i + 1) - centiseconds(i),
                &progress->error)) {
            gif_.Abandon();
            return;
        }
        progress->framesWritten = i + 1;
        Report(*progress);
    }
    gif_.Finish(&progress->error);
}

void RecordingPresenter::RecordWebm(Clock::time_point start, RecordingProgress* progress)
{
    const int rate = options_.framesPerSecond;
    progress->framesTotal = FramesInAll();
    for (int i = 0; i < progress->framesTotal; i++) {
        auto when = start + std::chrono::microseconds(1000000LL * i / rate);
        if (!WaitUntil(when) && i > 0)
            break;
        rgb_color palette[256];
        TakeSample(palette);
        if (!webm_.AddFrame(frame_.data(), palette, &progress->error))
            return;
        progress->framesWritten = i + 1;
        Report(*progress);
    }
    webm_.Finish(&progress->error);
}

void RecordingPresenter::RecordPng(Clock::time_point start, RecordingProgress* progress)
{
    progress->framesTotal = 1;
    WaitUntil(start + std::chrono::microseconds(std::max<bigtime_t>(0, options_.frameTime)));
    rgb_color palette[256];
    TakeSample(palette);
    PaletteEntry entries[256];
    for (int i = 0; i < 256; i++)
        entries[i] = { palette[i].red, palette[i].green, palette[i].blue };
    if (WriteIndexedPngInto(png_, options_.path, frame_.data(), width_, height_, width_, entries,
            &progress->error))
        progress->framesWritten = 1;
}

} // namespace

std::unique_ptr<ScreenPresenter> MakeRecordingPresenter(RecordingOptions options)
{
    return std::make_unique<RecordingPresenter>(std::move(options));
}

} // namespace platform
