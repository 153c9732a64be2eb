#include "Saving.h"

#include "FatalErrors.h"
#include "ModuleDriver.h"
#include "Session.h"
#include "SettingsRound.h"

#include <Application.h>
#include <DirectWindow.h>
#include <View.h>
#include <platform/EventLoop.h>
#include <platform/SystemFonts.h>
#include <platform/Windows.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

int RunSaving(const Addon& addon, SettingsStore& store, const SavingOptions& options)
{
    const PresentationTraits& traits = TraitsOf(options.presentation);
    SettingsRound settings(traits.usesStore ? &store : nullptr, options.overrides);
    // The saver needs no font; only the frame counter does, and it is left out without one.
    if (options.showFrameRate) {
        std::string fontError = platform::FontError();
        if (!fontError.empty())
            std::fprintf(stderr, "whirlpane: no frame rate shown: %s\n", fontError.c_str());
    }

    // A recording runs from the moment the module opens a screen.
    auto screenOpened = std::make_shared<std::atomic<bool>>(false);
    platform::SetScreenPresenterFactory([options, screenOpened, make = traits.makePresenter] {
        screenOpened->store(true);
        return make(options);
    });
    Session& session = Session::Current();
    // Off screen, the presenter ends the run: a recording at its length, a stream with its
    // reader.
    session.StopAfter(traits.offScreen ? 0 : options.seconds);
    // A module that opens no screen gives the recorder nothing to end on. The run ends when
    // the whole recording would have been made, and says why nothing was recorded.
    auto nothingRecorded = std::make_shared<std::atomic<bool>>(false);
    if (traits.recordsFile) {
        const double seconds = RecordingSeconds(options);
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
    // A hack leaves input to its host, which stops it with SIGTERM.
    if (traits.givenWindow)
        platform::SetScreenLostHandler([] { Session::Current().Finish(0); });
    if (traits.inputEnds)
        platform::SetUserInputHandler([] { Session::Current().Finish(0); });

    BApplication application("application/x-vnd.whirlpane-host");
    std::unique_ptr<ModuleDriver> module = MakeModuleDriver(addon, options.blanket, settings.Given());
    BDirectWindow* window = nullptr;

    session.Run([&] {
        // The host's window, with the view it hands the module.
        window = new BDirectWindow(BRect(0, 0, 639, 479), "Whirlpane", B_TITLED_WINDOW, 0);
        BView* view = new BView(window->Bounds(), "saver view", B_FOLLOW_ALL, B_WILL_DRAW);
        view->SetViewColor({ 0, 0, 0, 255 });
        window->AddChild(view);
        if (traits.hostWindowFullScreen)
            window->SetFullScreen(true);

        if (!module->StartSaving(view)) {
            session.Fail(1);
            return;
        }
        std::string error = platform::LastPresentationError();
        if (error.empty())
            return;
        if (traits.offScreen) {
            // The message names the recording's file or the stream, and the reason.
            std::fprintf(stderr, "whirlpane: %s\n", error.c_str());
            session.Fail(1);
            return;
        }
        std::fprintf(stderr, "whirlpane: cannot take the display: %s%s\n", error.c_str(),
            LimitsNote().c_str());
        // No display at all fails every mode alike; a refused window fails a hack.
        if (traits.givenWindow) {
            session.Fail(platform::LastPresentationFoundNoDisplay() ? kNoDisplay : 1);
            return;
        }
        // A refused display shows the module's message in the host's window.
        if (traits.hostWindowFullScreen)
            window->Show();
        if (!platform::IsWindowOnScreen(window))
            session.Fail(kNoDisplay);
    });

    // After a signal the process ends as soon as the saver has stopped, and its screen goes
    // with it: a hack is to be gone as soon as it is told.
    if (session.Signal() != 0 && !traits.offScreen)
        platform::LeaveDisplayToProcessEnd();

    // The saver stops first, then the settings go back into the store.
    module->StopSaving();
    if (window != nullptr)
        window->PostMessage(B_QUIT_REQUESTED);
    platform::SetUserInputHandler(nullptr);
    platform::SetScreenLostHandler(nullptr);
    platform::SetScreenPresenterFactory(nullptr);

    // A module that failed to record is treated as one that misbehaved: nothing is stored.
    const BMessage& handedBack = nothingRecorded->load() ? settings.Given() : module->Settings();
    return settings.Close(handedBack, module->Error(), session.ExitStatus());
}
