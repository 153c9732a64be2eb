#include "Saving.h"

#include "BlanketBlock.h"
#include "FatalErrors.h"
#include "ScreenSaverCalls.h"
#include "Session.h"

#include <Application.h>
#include <DirectWindow.h>
#include <View.h>
#include <platform/EventLoop.h>
#include <platform/Presenters.h>
#include <platform/SystemFonts.h>
#include <platform/Windows.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::unique_ptr<platform::ScreenPresenter> MakePresenter(const SavingOptions& options)
{
    switch (options.presentation) {
    case Presentation::kWindow:
        return platform::MakeWindowPresenter();
    case Presentation::kRecording: {
        platform::RecordingOptions recording;
        recording.path = options.recordPath;
        bigtime_t length = static_cast<bigtime_t>(std::llround(
            (options.seconds > 0 ? options.seconds : 10) * 1000000));
        recording.duration = length;
        recording.frameTime = length;
        // On a terminal a line counts the frames and is overwritten by the last one; elsewhere
        // (a log, a pipe) only the last line is written, without the terminal's blanks.
        recording.progress = [terminal = isatty(STDERR_FILENO) == 1, shown = 0](
                                 const platform::RecordingProgress& progress) mutable {
            if (progress.finished) {
                std::string last;
                if (progress.error.empty()) {
                    last = "recorded " + std::to_string(progress.framesWritten)
                        + (progress.framesWritten == 1 ? " frame" : " frames");
                    if (terminal && static_cast<int>(last.size()) < shown)
                        last.append(static_cast<size_t>(shown) - last.size(), ' ');
                    std::fprintf(stderr, "%s%s\n", shown > 0 ? "\r" : "", last.c_str());
                } else {
                    std::fprintf(stderr, "%swhirlpane: %s\n", shown > 0 ? "\n" : "",
                        progress.error.c_str());
                }
                Session::Current().Finish(progress.error.empty() ? 0 : 1);
            } else if (terminal) {
                shown = std::fprintf(stderr, "\rrecording: frame %d of %d", progress.framesWritten,
                            progress.framesTotal) - 1;
            }
        };
        return platform::MakeRecordingPresenter(recording);
    }
    case Presentation::kForeignWindow:
        return platform::MakeForeignWindowPresenter(options.foreignWindow, options.showFrameRate);
    case Presentation::kFrameStream:
        // The settings window gone, the preview ends with it.
        return platform::MakeFrameStreamPresenter(options.streamSocket, 30,
            [] { Session::Current().Finish(0); });
    case Presentation::kFullScreen:
    default:
        return platform::MakeFullScreenPresenter();
    }
}

} // namespace

int RunSaving(const Addon& addon, SettingsStore& store, const SavingOptions& options)
{
    // A hack runs with the values its host gives on the command line and the defaults for
    // the rest: XScreenSaver's settings dialog leaves out an option that stands at its
    // default, so a stored value would run in its place. The store is neither read nor
    // written by a hack.
    const bool hack = options.presentation == Presentation::kForeignWindow
        || options.presentation == Presentation::kFrameStream;
    BMessage loaded;
    if (!hack) {
        std::string warning;
        loaded = store.Load(&warning);
        if (!warning.empty())
            std::fprintf(stderr, "whirlpane: %s\n", warning.c_str());
    }
    // The saver itself needs no text; only the counter does, and it is left out.
    if (options.showFrameRate) {
        std::string fontError = platform::FontError();
        if (!fontError.empty())
            std::fprintf(stderr, "whirlpane: no frame rate shown: %s\n", fontError.c_str());
    }

    // Whether the module has opened a screen: a recording runs from then on, and ends by
    // itself.
    auto screenOpened = std::make_shared<std::atomic<bool>>(false);
    platform::SetScreenPresenterFactory([options, screenOpened] {
        screenOpened->store(true);
        return MakePresenter(options);
    });
    Session& session = Session::Current();
    const bool headless = options.presentation == Presentation::kRecording
        || options.presentation == Presentation::kFrameStream;
    session.StopAfter(headless ? 0 : options.seconds);
    // A module that opens no screen gives the recorder nothing to end on: by the time the
    // whole recording would have been made, the run ends, and says why nothing was recorded.
    auto nothingRecorded = std::make_shared<std::atomic<bool>>(false);
    if (options.presentation == Presentation::kRecording) {
        const double seconds = options.seconds > 0 ? options.seconds : 10;
        session.After(seconds, [screenOpened, nothingRecorded, seconds, path = addon.path] {
            if (screenOpened->load())
                return;
            nothingRecorded->store(true);
            std::fprintf(stderr,
                "whirlpane: the add-on \"%s\" opened no screen within the recording's length (%g s): "
                "nothing was recorded\n",
                path.c_str(), seconds);
            Session::Current().Fail(1);
        });
    }
    // A hack leaves input to XScreenSaver, which stops it with SIGTERM; it ends by itself
    // only when its window goes.
    if (options.presentation == Presentation::kForeignWindow)
        platform::SetScreenLostHandler([] { Session::Current().Finish(0); });
    else if (!headless)
        platform::SetUserInputHandler([] { Session::Current().Finish(0); });

    BApplication application("application/x-vnd.whirlpane-host");
    // What the module is given: the stored values with this run's own over them.
    BMessage given = WithDefaults(loaded);
    for (const auto& [key, value] : options.overrides)
        given.ReplaceInt32(key.c_str(), value);
    BMessage archive = given;
    BScreenSaver* saver = nullptr;
    bool saverStarted = false;
    BlanketBlock* block = nullptr;
    BDirectWindow* window = nullptr;
    BView* view = nullptr;
    // What the add-on did wrong, if it did: said once, and the run fails.
    std::string addonError;

    session.Run([&] {
        // The host's own window, full screen, with the view it hands the module.
        window = new BDirectWindow(BRect(0, 0, 639, 479), "Whirlpane", B_TITLED_WINDOW, 0);
        view = new BView(window->Bounds(), "saver view", B_FOLLOW_ALL, B_WILL_DRAW);
        view->SetViewColor({ 0, 0, 0, 255 });
        window->AddChild(view);
        // Full screen, it stays off the desktop while the saver's own screen covers it: only
        // a refused display brings it out, to show the module's message.
        if (options.presentation == Presentation::kFullScreen)
            window->SetFullScreen(true);

        if (options.blanket) {
            block = MakeBlanketBlock(archive);
            addon.initialize(block, block != nullptr ? sizeof(BlanketBlock) : 0);
            addon.startSaving(view);
        } else {
            saver = addon.instantiate(&archive, 0);
            addonError = StartScreenSaver(addon, saver, view);
            if (!addonError.empty()) {
                session.Fail(1);
                return;
            }
            saverStarted = true;
            saver->Draw(view, 0);
        }
        // A refused display shows the module's message in the host's window; without any
        // display there is nothing to show, and the host says so and ends.
        std::string error = platform::LastPresentationError();
        if (!error.empty()) {
            if (headless) {
                // The recording's own file or the stream: its message names it and the reason.
                std::fprintf(stderr, "whirlpane: %s\n", error.c_str());
                session.Fail(1);
            } else {
                std::fprintf(stderr, "whirlpane: cannot take the display: %s%s\n", error.c_str(),
                    LimitsNote().c_str());
                // A hack's window that is refused fails the hack; no display at all is
                // the same for every mode.
                if (options.presentation == Presentation::kForeignWindow) {
                    session.Fail(platform::LastPresentationFoundNoDisplay() ? kNoDisplay : 1);
                    return;
                }
                if (options.presentation == Presentation::kFullScreen)
                    window->Show();
                if (!platform::IsWindowOnScreen(window))
                    session.Fail(kNoDisplay);
            }
        }
    });

    // Stopped by a signal, the process ends once the saver has stopped: its screen need not
    // be taken down piece by piece first (a hack is to be gone as soon as it is told).
    if (session.Signal() != 0 && !headless)
        platform::LeaveDisplayToProcessEnd();

    // Stopped: the saver first, then the settings back into the store.
    if (options.blanket) {
        addon.stopSaving();
        TakeBackBlanketBlock(addon, block, &archive, &addonError);
    } else if (saverStarted) {
        saver->StopSaver();
        addonError = SaveScreenSaverState(addon, saver, &archive);
    }
    delete saver;
    if (window != nullptr)
        window->PostMessage(B_QUIT_REQUESTED);
    platform::SetUserInputHandler(nullptr);
    platform::SetScreenLostHandler(nullptr);
    platform::SetScreenPresenterFactory(nullptr);

    // Nothing a misbehaving add-on handed back is stored.
    if (!addonError.empty()) {
        std::fprintf(stderr, "whirlpane: %s\n", addonError.c_str());
        archive = given;
    }

    // A module that failed to record is treated as one that misbehaved: nothing is stored.
    if (nothingRecorded->load())
        archive = given;
    // Only values changed while running are written (this run's own values are not kept):
    // a store that could not be read is left as it is until the user has other settings.
    BMessage changes = ChangedSettings(given, archive);
    if (!hack && !changes.IsEmpty()) {
        std::string error;
        if (!store.Update(changes, &error)) {
            std::fprintf(stderr, "whirlpane: %s\n", error.c_str());
            return session.ExitStatus() == 0 ? 1 : session.ExitStatus();
        }
    }
    if (!addonError.empty() && session.ExitStatus() == 0)
        return 1;
    return session.ExitStatus();
}
