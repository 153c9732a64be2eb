// The configuration panel opened and closed 200 times in one process, through each of the
// add-on's two host interfaces, each time in a new preferences window shown on a private X
// server: no thread, open file or memory may be left behind by a round, closing must not
// hang, and the panel must give back the values it was given.

#include "Config.h"
#include "SoakSupport.h"

#include <Application.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>
#include <platform/Windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

// The preferences window as the whirlpane command shows it: the view for the module's panel,
// and below it the line where the host says that there is no preview.
class PreferencesWindow {
public:
    PreferencesWindow()
        : window_(new BWindow(kConfigWindowFrame, kConfigWindowTitle, B_TITLED_WINDOW,
              B_NOT_ZOOMABLE))
        , panel_(new BView(kConfigPanelFrame, "config view", B_FOLLOW_ALL, B_WILL_DRAW))
        , note_(new BStringView(BRect(17, 266, 309, 280), "preview note", "",
              B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, B_WILL_DRAW))
    {
        panel_->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        window_->AddChild(panel_);
        window_->AddChild(note_);
        window_->Show();
    }
    ~PreferencesWindow() { Close(); }

    bool OnScreen() const { return platform::IsWindowOnScreen(window_); }
    std::string Error() const { return platform::WindowError(window_); }
    BView* Panel() const { return panel_; }
    BView* Note() const { return note_; }
    // Read under the window's lock: the UI thread may be drawing the panel.
    int32 PanelChildren() const
    {
        if (!window_->Lock())
            return -1;
        int32 count = panel_->CountChildren();
        window_->Unlock();
        return count;
    }

    void Close()
    {
        if (window_ != nullptr)
            window_->PostMessage(B_QUIT_REQUESTED);
        window_ = nullptr;
    }

private:
    BWindow* window_;
    BView* panel_;
    BView* note_;
};

TEST(ConfigSoakTest, BlanketEntryPoints)
{
    soak::LoadedAddon addon;
    ASSERT_FALSE(testing::Test::HasFailure());
    BApplication application("application/x-vnd.whirlpane-host");
    auto* block = static_cast<soak::Values*>(std::malloc(sizeof(soak::Values)));
    *block = soak::PlanRound(0, true).values;
    addon.initialize(block, sizeof(soak::Values));

    soak::SoakLoop loop(soak::Rounds(200));
    loop.Run([&](int round) {
        soak::RoundPlan plan = soak::PlanRound(round, true);
        *block = plan.values;
        PreferencesWindow preferences;
        EXPECT_TRUE(preferences.OnScreen()) << preferences.Error();
        loop.Watched("module_start_config", [&] { addon.startConfig(preferences.Panel()); });
        EXPECT_EQ(preferences.PanelChildren(), 5) << "the title, the credits, three sliders";
        std::this_thread::sleep_for(plan.wait);
        loop.Stop("module_stop_config and the window's close", [&] {
            addon.stopConfig();
            preferences.Close();
        });
        soak::ExpectValues(*block, plan.values);
    });

    void* kept = nullptr;
    int32 size = 0;
    addon.cleanup(&kept, &size);
    EXPECT_EQ(kept, block);
    std::free(block);
}

TEST(ConfigSoakTest, ClassInterface)
{
    soak::LoadedAddon addon;
    ASSERT_FALSE(testing::Test::HasFailure());
    BApplication application("application/x-vnd.whirlpane-host");

    soak::SoakLoop loop(soak::Rounds(200));
    loop.Run([&](int round) {
        soak::RoundPlan plan = soak::PlanRound(round, true);
        BMessage archive;
        soak::Archive(plan.values, &archive);
        PreferencesWindow preferences;
        EXPECT_TRUE(preferences.OnScreen()) << preferences.Error();
        BScreenSaver* saver = addon.instantiate(&archive, 0);
        // The preferences ask for a preview first, which this module declines.
        EXPECT_EQ(saver->StartSaver(preferences.Note(), true), B_ERROR);
        loop.Watched("StartConfig", [&] { saver->StartConfig(preferences.Panel()); });
        EXPECT_EQ(preferences.PanelChildren(), 5) << "the title, the credits, three sliders";
        std::this_thread::sleep_for(plan.wait);
        BMessage state;
        loop.Stop("StopConfig, the saver's deletion and the window's close", [&] {
            saver->StopConfig();
            saver->SaveState(&state);
            delete saver;
            preferences.Close();
        });
        soak::ExpectValues(soak::FromArchive(state), plan.values);
    });
}

} // namespace
