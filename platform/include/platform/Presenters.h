// The presentation modes a host can choose for the screens the module opens. Part of the
// platform's interface for hosts; install one with SetScreenPresenterFactory, for instance
//     platform::SetScreenPresenterFactory([] { return platform::MakeWindowPresenter(); });
#pragma once

#include <SupportDefs.h>
#include <platform/Presentation.h>

#include <functional>
#include <memory>
#include <string>

namespace platform {

// The whole display, the picture scaled to fit with its 4:3 shape kept and black around it,
// the pointer hidden. This is what screens get when the host chooses nothing.
std::unique_ptr<ScreenPresenter> MakeFullScreenPresenter();

// A resizable 640 x 480 window; the picture is scaled to fit it as in full screen.
std::unique_ptr<ScreenPresenter> MakeWindowPresenter();

// An X window that exists already, as XScreenSaver hands its hacks one (0: the display's root
// window). The picture fills it, scaled to fit as in full screen, and follows its size. The
// window stays its owner's: it is not mapped, moved or resized, no window of our own is
// shown, and its keys and clicks are not reported as the user's input (the owner stops the
// saver). When its owner destroys it, the screen stops drawing and the screen-lost handler
// (platform/EventLoop.h) is called; close the screen then. With `showFrameRate` the frames
// presented per second are shown in its bottom left corner ("FPS: 59.9"), as hacks do with
// --fps. Opening fails when the window does not exist or cannot be drawn into.
std::unique_ptr<ScreenPresenter> MakeForeignWindowPresenter(unsigned long xWindow,
    bool showFrameRate);

enum class RecordingFormat {
    kFromExtension, // ".gif", ".webm" or ".png", either case
    kGif,
    kWebm, // VP9 video
    kPng,
};

// The longest animation recorded: a day.
const bigtime_t kMaxRecordingDuration = 86400LL * 1000000;

struct RecordingProgress {
    int framesWritten = 0;
    int framesTotal = 0;
    // Set once, with the last report: the file is complete and closed, or `error` says why
    // not.
    bool finished = false;
    std::string error;
};

struct RecordingOptions {
    std::string path;
    RecordingFormat format = RecordingFormat::kFromExtension;
    // Animated GIF and WebM video: how long to record, from Show on (at most
    // kMaxRecordingDuration), and at how many frames a second.
    bigtime_t duration = 10000000;
    int framesPerSecond = 20;
    // PNG: when, after Show, the one frame is taken. A screen closed earlier is taken as it
    // is when it closes.
    bigtime_t frameTime = 5000000;
    // Called on the recorder's own thread after each frame written and once at the end
    // (finished set). Keep it short; it must not close the screen itself.
    std::function<void(const RecordingProgress&)> progress;
};

// No display: the frames go to a file, sampled at fixed times on a thread of the recorder's
// own, whatever the callers do. Opening fails when the file cannot be created. A recording
// that reaches its end finishes the file and then ignores the screen; closing the screen
// earlier finishes the file with the frames so far.
std::unique_ptr<ScreenPresenter> MakeRecordingPresenter(RecordingOptions options);

// No display: the frames go down `socket`, a stream socket this process holds the end of, to
// a process that shows them (platform/FrameStream.h), at most `framesPerSecond` (1 to 100)
// a second and only when the screen changed, on a thread of the presenter's own. When the
// other end goes, `ended` is called once on that thread and nothing more is sent; it must
// not close the screen itself. Opening fails when `socket` is not a stream socket.
std::unique_ptr<ScreenPresenter> MakeFrameStreamPresenter(int socket, int framesPerSecond,
    std::function<void()> ended);

// What went wrong in the last presenter that failed, to open or to write its file; empty if
// none has. Any thread.
std::string LastPresentationError();

// Whether that failure was for want of any display to open (none set, or none that answers),
// rather than a display that refused the screen. Any thread.
bool LastPresentationFoundNoDisplay();

} // namespace platform
