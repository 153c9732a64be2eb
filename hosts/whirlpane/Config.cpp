#include "Config.h"

#include "BlanketBlock.h"
#include "FatalErrors.h"
#include "Preview.h"
#include "Saving.h"
#include "ScreenSaverCalls.h"
#include "Session.h"
#include "StoreLock.h"

#include <Application.h>
#include <Slider.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>
#include <platform/SystemFonts.h>
#include <platform/Windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Below the preview: why there is none, when there is none.
const BRect kNoteFrame(320, 256, 639, 270);

// The values the panel's sliders show now, in the module's order: cycle speed, drawing gap,
// drawing speed. The module's sliders send no messages: the host reads them. With the
// window locked.
bool ShownValues(BView* panel, PreviewValues* values)
{
    int32 found[3];
    int count = 0;
    for (int32 i = 0; i < panel->CountChildren() && count < 3; i++) {
        if (BSlider* slider = dynamic_cast<BSlider*>(panel->ChildAt(i)))
            found[count++] = slider->Value();
    }
    if (count < 3)
        return false;
    *values = { found[0], found[1], found[2] };
    return true;
}

} // namespace

int RunConfig(const Addon& addon, SettingsStore& store, const ConfigOptions& options)
{
    // The panel is its labels: without a font its sliders would be three unnamed bars.
    std::string fontError = platform::FontError();
    if (!fontError.empty()) {
        std::fprintf(stderr, "whirlpane: cannot show the settings panel: %s\n", fontError.c_str());
        return 1;
    }

    // One settings window at a time where the display can tell: a second one raises the
    // first instead of opening over it.
    switch (platform::ClaimWindowKind("SETTINGS")) {
    case platform::WindowClaim::kRaisedOther:
        return 0;
    case platform::WindowClaim::kHeldElsewhere:
        std::fprintf(stderr, "whirlpane: another settings window is being opened; "
                             "it has not appeared yet\n");
        return 1;
    case platform::WindowClaim::kOurs:
    case platform::WindowClaim::kNoClaim:
        break;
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
    BView* panel = nullptr;
    std::unique_ptr<Preview> preview;
    BStringView* note = nullptr;
    // Runs the preview with the panel's values; the note below it says why, when it cannot.
    // With the window locked.
    auto showPreview = [&] {
        PreviewValues values;
        if (preview == nullptr || !ShownValues(panel, &values))
            return;
        std::string why = preview->Show(values);
        note->SetText(why.empty() ? "" : ("No preview: " + why).c_str());
    };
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
    // A slider let go, by the pointer or a key: the preview runs with what the panel shows.
    // With the window locked.
    platform::SetInputEndedHandler([&](BWindow* where) {
        if (where == window)
            showPreview();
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
        window = new BWindow(frame, kConfigWindowTitle, B_TITLED_WINDOW,
            B_NOT_ZOOMABLE | B_CLOSE_ON_ESCAPE);
        panel = new BView(kConfigPanelFrame, "config view", B_FOLLOW_ALL, B_WILL_DRAW);
        panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        window->AddChild(panel);
        // The panel widens with the window; the preview keeps its size beside it.
        BView* previewArea = new BView(kConfigPreviewFrame, "preview",
            B_FOLLOW_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW);
        previewArea->SetViewColor({ 0, 0, 0, 255 });
        window->AddChild(previewArea);
        note = new BStringView(kNoteFrame, "preview note", "",
            B_FOLLOW_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW);
        note->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        window->AddChild(note);

        platform::FloatAsDialog(window);
        window->Show();
        if (!platform::IsWindowOnScreen(window)) {
            std::fprintf(stderr, "whirlpane: cannot show the settings window: %s%s\n",
                platform::WindowError(window).c_str(), LimitsNote().c_str());
            session.Fail(kNoDisplay);
            return;
        }
        BRect shown = window->Frame();
        window->SetSizeLimits(shown.Width(), 10000, shown.Height(), 10000);
        platform::PublishClaimedWindow(window);

        if (options.blanket) {
            block = MakeBlanketBlock(archive);
            addon.initialize(block, block != nullptr ? sizeof(BlanketBlock) : 0);
            addon.startConfig(panel);
        } else {
            saver = addon.instantiate(&archive, 0);
            addonError = CheckScreenSaver(addon, saver);
            if (!addonError.empty()) {
                session.Fail(1);
                return;
            }
            // The preferences ask for a preview first. This module declines it, and the
            // host's own preview below shows the saver instead.
            saver->StartSaver(previewArea, true);
            saver->StartConfig(panel);
        }
        configuring = true;

        if (window->Lock()) {
            std::string why;
            preview = MakePreview(previewArea, addon, &why);
            if (preview != nullptr)
                showPreview();
            else
                note->SetText(("No preview: " + why).c_str());
            window->Unlock();
        }
    });
    platform::SetInputEndedHandler(nullptr);
    platform::SetWindowCloseHandler(nullptr);
    // The preview goes first, with the window: closing it stops the saver in it.
    if (preview != nullptr)
        preview->Stop();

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
    store.RemoveFoldersLeftEmpty();
    platform::ReleaseWindowClaim();
    if (window != nullptr)
        window->PostMessage(B_QUIT_REQUESTED);
    return status;
}
