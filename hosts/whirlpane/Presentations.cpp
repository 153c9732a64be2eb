/*
 * Chooses where the saver's screens go and builds the presenter for it. One table ties each
 * presentation to the request flag that picks it, its traits and its factory function.
 * PresentationFor walks the table in order to turn a request into a presentation, and TraitsOf
 * finds that presentation's row, whose makePresenter takes the run's options. Recordings and frame
 * streams also get callbacks that finish the current session.
 */
#include "Presentations.h"

#include "Saving.h"
#include "Session.h"

#include <platform/Presenters.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::unique_ptr<platform::ScreenPresenter> MakeFullScreen(const SavingOptions&)
{
    return platform::MakeFullScreenPresenter();
}

std::unique_ptr<platform::ScreenPresenter> MakeWindow(const SavingOptions&)
{
    return platform::MakeWindowPresenter();
}

std::unique_ptr<platform::ScreenPresenter> MakeRecording(const SavingOptions& options)
{
    platform::RecordingOptions recording;
    recording.path = options.recordPath;
    recording.format = options.recordFormat;
    // Seconds become whole microseconds, rounded rather than cut: 2.5 gives 2500000.
    bigtime_t length = static_cast<bigtime_t>(std::llround(RecordingSeconds(options) * 1000000));
    recording.duration = length;
    // A PNG takes the frame at the end.
    recording.frameTime = length;
    // A terminal gets a frame counter that the last line overwrites. A log or a pipe gets
    // only the last line, without the blanks that overwrite.
    recording.progress = [terminal = isatty(STDERR_FILENO) == 1, shown = 0](
                             const platform::RecordingProgress& progress) mutable {
        if (progress.finished) {
            std::string last;
            if (progress.error.empty()) {
                last = "recorded " + std::to_string(progress.framesWritten)
                    + (progress.framesWritten == 1 ? " frame" : " frames");
                // Blanks cover what the longer counter would leave behind: "recorded 60 frames"
                // has 18 characters, so after a counter of 25 it gets 7 blanks.
                if (terminal && static_cast<int>(last.size()) < shown)
                    last.append(static_cast<size_t>(shown) - last.size(), ' ');
                std::fprintf(stderr, "%s%s\n", shown > 0 ? "\r" : "", last.c_str());
            } else {
                // An error starts on a new line, so the last counter stays readable above it.
                std::fprintf(stderr, "%swhirlpane: %s\n", shown > 0 ? "\n" : "",
                    progress.error.c_str());
            }
            // The session finishes here, with status 1 when the recording failed.
            Session::Current().Finish(progress.error.empty() ? 0 : 1);
        } else if (terminal) {
            // The count fprintf returns includes the carriage return, which takes no column, hence
            // the 1 taken off.
            shown = std::fprintf(stderr, "\rrecording: frame %d of %d", progress.framesWritten,
                        progress.framesTotal) - 1;
        }
    };
    return platform::MakeRecordingPresenter(recording);
}

std::unique_ptr<platform::ScreenPresenter> MakeForeignWindow(const SavingOptions& options)
{
    return platform::MakeForeignWindowPresenter(options.foreignWindow, options.showFrameRate);
}

std::unique_ptr<platform::ScreenPresenter> MakeFrameStream(const SavingOptions& options)
{
    // The preview ends with the settings window that shows it.
    return platform::MakeFrameStreamPresenter(options.streamSocket, 30,
        [] { Session::Current().Finish(0); });
}

using Request = PresentationRequest;

// In the order the command line's flags pick them; the default last.
// clang-format off
const PresentationTraits kPresentations[] = {
    // presentation                 picked by         store  input  full   given  off    file
    { Presentation::kRecording,     &Request::record, true,  false, false, false, true,  true,  MakeRecording },
    { Presentation::kFrameStream,   &Request::stream, false, false, false, false, true,  false, MakeFrameStream },
    { Presentation::kForeignWindow, &Request::hack,   false, false, false, true,  false, false, MakeForeignWindow },
    { Presentation::kWindow,        &Request::window, true,  true,  false, false, false, false, MakeWindow },
    { Presentation::kFullScreen,    nullptr,          true,  true,  true,  false, false, false, MakeFullScreen },
};
// clang-format on

} // namespace

// The reference points into the static table, so it stays valid for the whole run. A value without
// a row gets the last one, full screen.
const PresentationTraits& TraitsOf(Presentation presentation)
{
    for (const PresentationTraits& traits : kPresentations) {
        if (traits.presentation == presentation)
            return traits;
    }
    return kPresentations[std::size(kPresentations) - 1];
}

Presentation PresentationFor(const PresentationRequest& request)
{
    for (const PresentationTraits& traits : kPresentations) {
        // The null test must come first, as a null member pointer cannot be applied to the
        // request. It also matches every request, so a row placed after the default would never be
        // picked. With both record and window set, the recording row is met first and wins.
        if (traits.pickedBy == nullptr || request.*traits.pickedBy)
            return traits.presentation;
    }
    return kPresentations[std::size(kPresentations) - 1].presentation;
}
