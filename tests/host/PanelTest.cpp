// The configuration panel, built by the add-on (loaded with dlopen, as a host loads it) in a
// view of a window that is never shown: where its controls lie, what they hold, and what
// closing the panel writes. Each test runs in a process of its own, so each meets the
// module as loaded.

#include <Message.h>
#include <ScreenSaver.h>
#include <Slider.h>
#include <StringView.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <thread>

namespace {

struct Settings12 {
    int32 cycle_speed;
    int32 drawing_gap;
    int32 drawing_speed;
};

class PanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        handle_ = dlopen(WHIRLPANE_ADDON_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        Find(&initialize_, "module_initialize");
        Find(&cleanup_, "module_cleanup");
        Find(&startConfig_, "module_start_config");
        Find(&stopConfig_, "module_stop_config");
        Find(&instantiate_, "instantiate_screen_saver");
        window_ = new BWindow(BRect(100, 100, 399, 299), "host", B_TITLED_WINDOW, 0);
        view_ = new BView(window_->Bounds(), "config view", B_FOLLOW_ALL, B_WILL_DRAW);
        view_->SetViewColor({ 216, 216, 216, 255 });
        window_->AddChild(view_);
    }

    void TearDown() override
    {
        if (window_ != nullptr)
            window_->PostMessage(B_QUIT_REQUESTED);
    }

    template <typename F>
    void Find(F* entry, const char* name)
    {
        *entry = reinterpret_cast<F>(dlsym(handle_, name));
        ASSERT_NE(*entry, nullptr) << name;
    }

    BSlider* Slider(int index)
    {
        return dynamic_cast<BSlider*>(view_->ChildAt(2 + index));
    }

    // Moves a slider as the user would, with the window locked.
    void SetSlider(int index, int32 value)
    {
        window_->Lock();
        Slider(index)->SetValue(value);
        window_->Unlock();
    }

    Settings12 Record()
    {
        void* block = nullptr;
        int32 size = 0;
        cleanup_(&block, &size);
        EXPECT_EQ(size, 12);
        return *static_cast<Settings12*>(block);
    }

    void* handle_ = nullptr;
    void (*initialize_)(void*, int32) = nullptr;
    void (*cleanup_)(void**, int32*) = nullptr;
    void (*startConfig_)(BView*) = nullptr;
    void (*stopConfig_)() = nullptr;
    instantiate_screen_saver_func instantiate_ = nullptr;
    BWindow* window_ = nullptr;
    BView* view_ = nullptr;
};

void ExpectRect(BRect rect, float left, float top, float right, float bottom)
{
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

void ExpectRecord(const Settings12& record, int32 cycle, int32 gap, int32 speed)
{
    EXPECT_EQ(record.cycle_speed, cycle);
    EXPECT_EQ(record.drawing_gap, gap);
    EXPECT_EQ(record.drawing_speed, speed);
}

TEST_F(PanelTest, ControlsLieWhereThePanelPutsThemAndHoldWhatItGivesThem)
{
    Settings12 block { 3, 7, 2 };
    initialize_(&block, 12);
    startConfig_(view_);
    ASSERT_EQ(view_->CountChildren(), 5);
    EXPECT_FALSE(window_->IsLocked()) << "the lock is given back";

    auto* title = dynamic_cast<BStringView*>(view_->ChildAt(0));
    ASSERT_NE(title, nullptr);
    ExpectRect(title->Frame(), 7, 0, 299, 14);
    EXPECT_STREQ(title->Name(), "");
    EXPECT_STREQ(title->Text(), "Whirlpane");
    EXPECT_EQ(title->ResizingMode(), 0x1212u);
    EXPECT_EQ(title->Flags(), 0x20000000u);
    BFont font;
    title->GetFont(&font);
    EXPECT_TRUE(font == *be_bold_font);

    auto* credits = dynamic_cast<BTextView*>(view_->ChildAt(1));
    ASSERT_NE(credits, nullptr);
    ExpectRect(credits->Frame(), 7, 21, 299, 61);
    ExpectRect(credits->TextRect(), 0, 0, 292, 40);
    EXPECT_STREQ(credits->Name(), "");
    EXPECT_EQ(credits->ResizingMode(), 0x1234u);
    EXPECT_EQ(credits->Flags(), 0x20000000u);
    EXPECT_EQ(credits->DrawingMode(), B_OP_OVER);
    credits->GetFont(&font);
    EXPECT_TRUE(font == *be_plain_font);
    EXPECT_FALSE(credits->IsEditable());
    EXPECT_TRUE(credits->IsSelectable());
    EXPECT_TRUE(credits->DoesWordWrap());
    EXPECT_EQ(credits->CountLines(), 3) << "three short lines, each within the text rectangle";
    EXPECT_EQ(credits->ViewColor().red, 216);

    struct Expected {
        const char* label;
        int32 minimum, maximum;
        const char* minLabel;
        const char* maxLabel;
        int32 hashMarks;
        int32 value;
    };
    const Expected expected[] = {
        { "cycle speed: ", 0, 10, "slow", "fast", 11, 3 },
        { "drawing gap (secs): ", 0, 10, "0", "10", 11, 7 },
        { "drawing speed: ", 1, 9, "slow", "fast", 9, 2 },
    };
    // The first is asked for at (7, 71, 299, 111); each takes its preferred height, and the
    // next lies 10 below its real bottom.
    BRect previous;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(expected[i].label);
        BSlider* slider = Slider(i);
        ASSERT_NE(slider, nullptr);
        BRect frame = slider->Frame();
        float width, height;
        slider->GetPreferredSize(&width, &height);
        if (i == 0) {
            ExpectRect(frame, 7, 71, 299, 71 + height);
        } else {
            ExpectRect(frame, previous.left, previous.bottom + 10, previous.right,
                previous.bottom + 10 + height);
        }
        EXPECT_GT(height, 0);
        previous = frame;
        EXPECT_EQ(slider->Name(), std::string()) << "no name";
        EXPECT_STREQ(slider->Label(), expected[i].label);
        int32 minimum, maximum;
        slider->GetLimits(&minimum, &maximum);
        EXPECT_EQ(minimum, expected[i].minimum);
        EXPECT_EQ(maximum, expected[i].maximum);
        EXPECT_STREQ(slider->MinLimitLabel(), expected[i].minLabel);
        EXPECT_STREQ(slider->MaxLimitLabel(), expected[i].maxLabel);
        EXPECT_EQ(slider->HashMarkCount(), expected[i].hashMarks);
        EXPECT_EQ(slider->HashMarks(), B_HASH_MARKS_BOTTOM);
        EXPECT_EQ(slider->Style(), B_BLOCK_THUMB);
        EXPECT_EQ(slider->Message(), nullptr);
        EXPECT_EQ(slider->ResizingMode(), 0x1212u);
        EXPECT_EQ(slider->Flags(), 0x26000000u);
        EXPECT_EQ(slider->Value(), expected[i].value);
    }
}

TEST_F(PanelTest, TheRealBottomPlacesTheNextSliderInAnyView)
{
    // Another origin and width: the rectangles move and stretch with the view's bounds.
    BView* inner = new BView(BRect(20, 30, 219, 329), "inner", B_FOLLOW_ALL, 0);
    window_->AddChild(inner);
    initialize_(nullptr, 0);
    startConfig_(inner);
    ASSERT_EQ(inner->CountChildren(), 5);
    ExpectRect(inner->ChildAt(0)->Frame(), 7, 0, 199, 14);
    ExpectRect(dynamic_cast<BTextView*>(inner->ChildAt(1))->TextRect(), 0, 0, 192, 40);
    for (int i = 3; i < 5; i++) {
        BRect above = inner->ChildAt(i - 1)->Frame();
        BRect frame = inner->ChildAt(i)->Frame();
        EXPECT_EQ(frame.top, above.bottom + 10);
        EXPECT_EQ(frame.left, above.left);
        EXPECT_EQ(frame.right, above.right);
        EXPECT_EQ(frame.Height(), above.Height());
    }
    stopConfig_();
}

TEST_F(PanelTest, StopCopiesTheSlidersIntoTheHostsBlockOnce)
{
    // The Blanket round trip: the host's block, the panel, the cycle speed set to 9.
    Settings12 block { 3, 7, 2 };
    initialize_(&block, 12);
    startConfig_(view_);
    SetSlider(0, 9);
    ExpectRecord(block, 3, 7, 2); // nothing is written while the panel is open
    stopConfig_();
    ExpectRecord(block, 9, 7, 2);
    void* kept = nullptr;
    int32 size = 0;
    cleanup_(&kept, &size);
    EXPECT_EQ(kept, &block);

    // The panel is closed: its sliders are forgotten, and a second stop changes nothing.
    SetSlider(2, 9);
    SetSlider(1, 0);
    stopConfig_();
    ExpectRecord(block, 9, 7, 2);

    // A second panel, the drawing speed moved to 9.
    startConfig_(view_);
    window_->Lock();
    ASSERT_EQ(view_->CountChildren(), 10);
    dynamic_cast<BSlider*>(view_->ChildAt(9))->SetValue(9);
    window_->Unlock();
    stopConfig_();
    ExpectRecord(block, 9, 7, 9);
}

TEST_F(PanelTest, AValueOutsideTheRangeIsLimitedByTheSlider)
{
    // As restored from an archive by the class-based interface, through StartConfig.
    BMessage archive;
    archive.AddInt32("CycleSpeed", 50);
    archive.AddInt32("DrawingGap", -4);
    archive.AddInt32("DrawingSpeed", 12);
    BScreenSaver* saver = instantiate_(&archive, 0);
    saver->StartConfig(view_);
    EXPECT_EQ(Slider(0)->Value(), 10);
    EXPECT_EQ(Slider(1)->Value(), 0);
    EXPECT_EQ(Slider(2)->Value(), 9);
    saver->StopConfig();
    BMessage state;
    saver->SaveState(&state);
    int32 values[3] = {};
    state.FindInt32("CycleSpeed", &values[0]);
    state.FindInt32("DrawingGap", &values[1]);
    state.FindInt32("DrawingSpeed", &values[2]);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 9);
    delete saver;
}

TEST_F(PanelTest, BeforeAnyRecordThePanelShowsTheDefaultsAndWritesNothing)
{
    // Out of order: no module_initialize yet, so there is no record to take the values.
    startConfig_(view_);
    ASSERT_EQ(view_->CountChildren(), 5);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Slider(i)->Value(), 5);
    SetSlider(0, 1);
    stopConfig_();
    // The defaults are untouched: a record made from them now still holds 5, 5, 5.
    initialize_(nullptr, 12);
    ExpectRecord(Record(), 5, 5, 5);
}

TEST_F(PanelTest, WithoutAWindowToLockNothingIsBuilt)
{
    Settings12 block { 3, 7, 2 };
    initialize_(&block, 12);
    BView loose(BRect(0, 0, 299, 199), "loose", B_FOLLOW_ALL, 0);
    startConfig_(&loose);
    startConfig_(nullptr);
    EXPECT_EQ(loose.CountChildren(), 0);
    stopConfig_();
    ExpectRecord(block, 3, 7, 2);
}

TEST_F(PanelTest, AWindowClosedWhileThePanelWaitsForItsLockGetsNothingBuilt)
{
    Settings12 block { 3, 7, 2 };
    initialize_(&block, 12);
    // Another thread holds the window; the panel waits for the lock in a host thread.
    ASSERT_TRUE(window_->Lock());
    std::atomic<bool> returned { false };
    std::thread host([&] {
        startConfig_(view_);
        returned = true;
    });
    while (window_->CountLockRequests() < 2)
        std::this_thread::yield();
    EXPECT_FALSE(returned);
    EXPECT_EQ(view_->CountChildren(), 0) << "the panel built before it had the lock";
    // The holder closes the window: the waiting panel is refused the lock and builds nothing.
    window_->Quit();
    window_ = nullptr;
    host.join();
    EXPECT_TRUE(returned);
    stopConfig_();
    ExpectRecord(block, 3, 7, 2);
}

} // namespace
