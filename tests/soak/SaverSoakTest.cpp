// The saver started and stopped 500 times in one process, through each of the add-on's two
// host interfaces, its screens in real SDL windows on a private X server: no thread, open
// file or memory may be left behind by a round, and no stop may hang, wherever it lands.

#include "SoakSupport.h"

#include <Application.h>
#include <DirectWindow.h>
#include <Message.h>
#include <View.h>
#include <platform/Presenters.h>
#include <platform/Windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

// The host's window and the view it hands the module: shown full screen when it saves the
// whole screen, as a host may (the whirlpane command keeps it off the screen unless the
// display is refused), hidden when the saver is shown in a window of its own.
class HostWindow {
public:
    explicit HostWindow(bool shownFullScreen)
        : window_(new BDirectWindow(BRect(0, 0, 639, 479), "Whirlpane", B_TITLED_WINDOW, 0))
        , view_(new BView(window_->Bounds(), "saver view", B_FOLLOW_ALL, B_WILL_DRAW))
    {
        view_->SetViewColor({ 0, 0, 0, 255 });
        window_->AddChild(view_);
        if (shownFullScreen) {
            window_->Show();
            window_->SetFullScreen(true);
        }
    }
    ~HostWindow() { window_->PostMessage(B_QUIT_REQUESTED); }

    BDirectWindow* Window() const { return window_; }
    BView* View() const { return view_; }

private:
    BDirectWindow* window_;
    BView* view_;
};

// The saver left running long enough has set colours: its threads really ran.
void ExpectCycled(const soak::RoundPlan& plan, long palettesBefore, long palettesAfter)
{
    if (plan.wait >= soak::kLongWait) {
        EXPECT_GT(palettesAfter, palettesBefore) << "the saver ran without cycling its colours";
    }
}

TEST(SaverSoakTest, BlanketEntryPoints)
{
    soak::LoadedAddon addon;
    ASSERT_FALSE(testing::Test::HasFailure());
    BApplication application("application/x-vnd.whirlpane-host");
    // The host's window stays hidden, so the screen's window is the only one: every round
    // opens SDL's video, and with it the connection to the X server, and closes it again.
    HostWindow host(false);
    soak::CountedScreens screens;

    // The host's block, adopted in place as the record in force: the host writes each
    // round's values into it while no saver runs.
    auto* block = static_cast<soak::Values*>(std::malloc(sizeof(soak::Values)));
    *block = soak::PlanRound(0).values;
    addon.initialize(block, sizeof(soak::Values));

    soak::SoakLoop loop(soak::Rounds(500));
    loop.Run([&](int round) {
        soak::RoundPlan plan = soak::PlanRound(round);
        *block = plan.values;
        loop.Watched("module_start_saving", [&] { addon.startSaving(host.View()); });
        EXPECT_EQ(screens.Opened(), round + 1)
            << "no screen for the saver: " << platform::LastPresentationError();
        long palettes = screens.Palettes();
        std::this_thread::sleep_for(plan.wait);
        loop.Stop("module_stop_saving", [&] { addon.stopSaving(); });
        EXPECT_EQ(screens.Closed(), round + 1) << "the stop left the screen open";
        ExpectCycled(plan, palettes, screens.Palettes());
    });

    void* kept = nullptr;
    int32 size = 0;
    addon.cleanup(&kept, &size);
    EXPECT_EQ(kept, block);
    EXPECT_EQ(size, static_cast<int32>(sizeof(soak::Values)));
    soak::ExpectValues(*block, soak::PlanRound(loop.Rounds() - 1).values);
    std::free(block);
}

TEST(SaverSoakTest, ClassInterface)
{
    soak::LoadedAddon addon;
    ASSERT_FALSE(testing::Test::HasFailure());
    BApplication application("application/x-vnd.whirlpane-host");
    soak::CountedScreens screens;

    soak::SoakLoop loop(soak::Rounds(500));
    loop.Run([&](int round) {
        soak::RoundPlan plan = soak::PlanRound(round);
        // A window of the host's own for each run, as the whirlpane command makes one. Every
        // twentieth run saves the whole screen: the host's window is shown full screen, Draw
        // of frame 0 takes it out of full screen for the saver's screen, and StopSaver puts
        // it back. The others show the saver in a window, the host's own staying hidden.
        // (Without a window manager, SDL waits out each change of full screen, about a tenth
        // of a second, which is why it is not every run.)
        bool wholeScreen = round % 20 == 5;
        screens.UseFullScreen(wholeScreen);
        HostWindow host(wholeScreen);
        if (wholeScreen) {
            EXPECT_TRUE(platform::IsWindowOnScreen(host.Window()))
                << platform::WindowError(host.Window());
        }

        BMessage archive;
        soak::Archive(plan.values, &archive);
        BScreenSaver* saver = addon.instantiate(&archive, 0);
        EXPECT_EQ(saver->StartSaver(host.View(), false), B_OK);
        loop.Watched("Draw(view, 0)", [&] { saver->Draw(host.View(), 0); });
        EXPECT_EQ(screens.Opened(), round + 1)
            << "no screen for the saver: " << platform::LastPresentationError();
        EXPECT_FALSE(host.Window()->IsFullScreen());
        long palettes = screens.Palettes();
        std::this_thread::sleep_for(plan.wait);
        loop.Stop("StopSaver", [&] { saver->StopSaver(); });
        EXPECT_EQ(screens.Closed(), round + 1) << "the stop left the screen open";
        EXPECT_TRUE(host.Window()->IsFullScreen());
        ExpectCycled(plan, palettes, screens.Palettes());

        BMessage state;
        saver->SaveState(&state);
        soak::ExpectValues(soak::FromArchive(state), plan.values);
        loop.Watched("deleting the saver", [&] { delete saver; });
    });
}

} // namespace
