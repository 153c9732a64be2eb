#include "Config.h"

#include "FatalErrors.h"
#include "ModuleDriver.h"
#include "Preview.h"
#include "Saving.h"
#include "Session.h"
#include "SettingsRound.h"
#include "PanelPlace.h"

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
        // A font is memory and a descriptor: a small limit can be why it failed.
        std::fprintf(stderr, "whirlpane: cannot show the settings panel: %s%s\n", fontError.c_str(),
            LimitsNote().c_str());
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

    SettingsRound settings(&store);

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
    std::unique_ptr<ModuleDriver> module = MakeModuleDriver(addon, options.blanket, settings.Given());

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
    PanelPlace panelPlace;
    BRect frame = kConfigWindowFrame;
    std::string noFolder;
    if (store.MakeFolder(&noFolder)) {
        float offset = kConfigWindowStep * static_cast<float>(panelPlace.Take(store.Path()));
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

        if (!module->StartConfig(panel, previewArea)) {
            session.Fail(1);
            return;
        }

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

    // Closed: the panel's values go into the module's record, then into the store. Both
    // happen before the window goes: closing it is the display's work, and a display that
    // goes meanwhile (the end of the X session) ends the process there.
    module->StopConfig();
    int status = settings.Close(module->Settings(), module->Error(), session.ExitStatus());
    store.RemoveFoldersLeftEmpty();
    platform::ReleaseWindowClaim();
    if (window != nullptr)
        window->PostMessage(B_QUIT_REQUESTED);
    return status;
}
