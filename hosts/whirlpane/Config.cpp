#include "Config.h"

#include "BlanketBlock.h"
#include "FatalErrors.h"
#include "Saving.h"
#include "ScreenSaverCalls.h"
#include "Session.h"
#include "StoreLock.h"

#include <Application.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>
#include <platform/SystemFonts.h>
#include <platform/Windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Below the module's view: what the host says about the preview the module declines.
const BRect kNoteFrame(17, 266, 309, 280);
const char* const kNoPreview = "No preview: the saver runs full screen only.";

} // namespace

int RunConfig(const Addon& addon, SettingsStore& store, const ConfigOptions& options)
{
    // The panel is its labels: without a font its sliders would be three unnamed bars.
    std::string fontError = platform::FontError();
    if (!fontError.empty()) {
        std::fprintf(stderr, "whirlpane: cannot show the settings panel: %s\n", fontError.c_str());
        return 1;
    }

    std::string warning;
    BMessage loaded = store.Load(&warning);
    if (!warning.empty())
        std::fprintf(stderr, "whirlpane: %s\n", warning.c_str());
    // What the module is given, and what it hands back when the panel closes.
    BMessage given = WithDefaults(loaded);
    BMessage archive = given;

    Session& session = Session::Current();
    session.StopAfter(options.seconds);
    BApplication application("application/x-vnd.whirlpane-host");

    BWindow* window = nullptr;
    BScreenSaver* saver = nullptr;
    BlanketBlock* block = nullptr;
    bool configuring = false;
    // What the add-on did wrong, if it did: said once, and the panel fails.
    std::string addonError;

    // On the UI thread, which is this one: the loop ends, and the panel is read below.
    platform::SetWindowCloseHandler([&window](BWindow* closed) {
        if (closed == window)
            Session::Current().Finish(0);
    });

    // A panel opened while others are open goes below and right of them, not over them.
    StoreLock panelPlace(store.Path());
    BRect frame = kConfigWindowFrame;
    std::string noFolder;
    if (store.MakeFolder(&noFolder)) {
        float offset = kConfigWindowStep * static_cast<float>(panelPlace.TakePanelPlace());
        frame.OffsetBy(offset, offset);
    }

    session.Run([&] {
        window = new BWindow(frame, kConfigWindowTitle, B_TITLED_WINDOW, B_NOT_ZOOMABLE);
        BView* panel = new BView(kConfigPanelFrame, "config view", B_FOLLOW_ALL, B_WILL_DRAW);
        panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        window->AddChild(panel);
        BStringView* note = new BStringView(kNoteFrame, "preview note", "",
            B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, B_WILL_DRAW);
        note->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        window->AddChild(note);

        window->Show();
        if (!platform::IsWindowOnScreen(window)) {
            std::fprintf(stderr, "whirlpane: cannot show the settings window: %s%s\n",
                platform::WindowError(window).c_str(), LimitsNote().c_str());
            session.Finish(kNoDisplay);
            return;
        }
        BRect shown = window->Frame();
        window->SetSizeLimits(shown.Width(), 10000, shown.Height(), 10000);

        if (options.blanket) {
            block = MakeBlanketBlock(archive);
            addon.initialize(block, block != nullptr ? sizeof(BlanketBlock) : 0);
            addon.startConfig(panel);
        } else {
            saver = addon.instantiate(&archive, 0);
            addonError = CheckScreenSaver(addon, saver);
            if (!addonError.empty()) {
                session.Finish(1);
                return;
            }
            // The preferences ask for a preview first; this module declines it.
            if (saver->StartSaver(note, true) != B_OK && window->Lock()) {
                note->SetText(kNoPreview);
                window->Unlock();
            }
            saver->StartConfig(panel);
        }
        configuring = true;
    });
    platform::SetWindowCloseHandler(nullptr);

    // Closed: the panel's values into the module's record, then from there into the store.
    // The panel's controls are read before its window goes, and the store is written before
    // too: closing the window is the display's work, and a display that goes away meanwhile
    // (the end of the X session closes the window, then the server) ends the process there.
    if (configuring && options.blanket) {
        addon.stopConfig();
        TakeBackBlanketBlock(addon, block, &archive, &addonError);
    } else if (configuring) {
        saver->StopConfig();
        addonError = SaveScreenSaverState(addon, saver, &archive);
    }
    delete saver;

    // Written only when changed, so that a store that could not be read stays as it is until
    // the user has chosen other settings, never what a misbehaving add-on left; and only the
    // values changed in this panel, so that what another panel saved meanwhile stays.
    int status = session.ExitStatus();
    BMessage changes = ChangedSettings(given, archive);
    if (!addonError.empty()) {
        std::fprintf(stderr, "whirlpane: %s\n", addonError.c_str());
        if (status == 0)
            status = 1;
    } else if (configuring && !changes.IsEmpty()) {
        std::string error;
        if (!store.Update(changes, &error)) {
            std::fprintf(stderr, "whirlpane: %s\n", error.c_str());
            if (status == 0)
                status = 1;
        }
    }
    if (window != nullptr)
        window->PostMessage(B_QUIT_REQUESTED);
    return status;
}
