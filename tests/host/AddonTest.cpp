// The built add-on, loaded with dlopen as a host loads it, driven through both of its host
// interfaces. Its screens are presented by a recorder, so no display is needed.

#include "PaletteLogPresenter.h"

#include <Application.h>
#include <DirectWindow.h>
#include <Message.h>
#include <ScreenSaver.h>
#include <View.h>
#include <platform/Windows.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Settings12 {
    int32 cycle_speed;
    int32 drawing_gap;
    int32 drawing_speed;
};

// The add-on's entry points, as a host finds them.
struct Addon {
    void* handle = nullptr;
    void (*initialize)(void*, int32) = nullptr;
    void (*cleanup)(void**, int32*) = nullptr;
    void (*startConfig)(BView*) = nullptr;
    void (*stopConfig)() = nullptr;
    void (*startSaving)(BView*) = nullptr;
    void (*stopSaving)() = nullptr;
    instantiate_screen_saver_func instantiate = nullptr;

    template<typename F>
    void Find(F* entry, const char* name)
    {
        *entry = reinterpret_cast<F>(dlsym(handle, name));
        ASSERT_NE(*entry, nullptr) << name;
    }
};

class AddonTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fresh copy of the module's state for every test: each test runs in a process of
        // its own, and the add-on is loaded once here.
        addon_.handle = dlopen(WHIRLPANE_ADDON_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(addon_.handle, nullptr) << dlerror();
        addon_.Find(&addon_.initialize, "module_initialize");
        addon_.Find(&addon_.cleanup, "module_cleanup");
        addon_.Find(&addon_.startConfig, "module_start_config");
        addon_.Find(&addon_.stopConfig, "module_stop_config");
        addon_.Find(&addon_.startSaving, "module_start_saving");
        addon_.Find(&addon_.stopSaving, "module_stop_saving");
        addon_.Find(&addon_.instantiate, "instantiate_screen_saver");
        log_ = InstallPaletteLogPresenter();
    }

    void TearDown() override
    {
        platform::SetScreenPresenterFactory(nullptr);
        // Records the module allocated were handed over: as a Blanket host, release them.
        for (void* record : received_)
            std::free(record);
    }

    int Count(const char* event)
    {
        auto events = log_->Events();
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

    // The record the module hands back, read whole.
    Settings12 Record(Settings12** where = nullptr)
    {
        void* block = nullptr;
        int32 size = 0;
        addon_.cleanup(&block, &size);
        EXPECT_EQ(size, 12);
        if (where != nullptr)
            *where = static_cast<Settings12*>(block);
        if (std::find(received_.begin(), received_.end(), block) == received_.end()
            && !hostBlock_(block))
            received_.push_back(block);
        return *static_cast<Settings12*>(block);
    }

    // Which blocks are the test's own (on its stack), not the module's.
    std::function<bool(void*)> hostBlock_ = [](void*) { return false; };
    std::vector<void*> received_;
    Addon addon_;
    std::shared_ptr<PresenterLog> log_;
};

void ExpectSettings(const Settings12& s, int32 cycle, int32 gap, int32 speed)
{
    EXPECT_EQ(s.cycle_speed, cycle);
    EXPECT_EQ(s.drawing_gap, gap);
    EXPECT_EQ(s.drawing_speed, speed);
}

TEST_F(AddonTest, InitializeAdoptsATwelveByteBlockInPlace)
{
    Settings12 block { 3, 7, 2 };
    Settings12 fast { 50, -1, 2147483647 };
    hostBlock_ = [&](void* b) { return b == &block || b == &fast; };
    addon_.initialize(&block, 12);
    Settings12* record = nullptr;
    ExpectSettings(Record(&record), 3, 7, 2);
    EXPECT_EQ(record, &block) << "the host's block itself is the record in force";
    Settings12* again = nullptr;
    Record(&again);
    EXPECT_EQ(again, &block);

    // Values outside the panel's ranges are adopted unchanged.
    addon_.initialize(&fast, 12);
    ExpectSettings(Record(), 50, -1, 2147483647);
}

TEST_F(AddonTest, InitializeWithAMissingOrMisSizedBlockUsesTheDefaults)
{
    char bytes[16] = { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 };
    for (int32 size : { 12, 11, 16, 0, -12 }) {
        void* block = size == 12 ? nullptr : bytes;
        addon_.initialize(block, size);
        Settings12* record = nullptr;
        ExpectSettings(Record(&record), 5, 5, 5);
        EXPECT_NE(static_cast<void*>(record), static_cast<void*>(bytes)) << "size " << size;
    }
}

TEST_F(AddonTest, OneSaverAtATimeThroughTheEntryPoints)
{
    addon_.initialize(nullptr, 0);
    addon_.stopSaving(); // none runs: nothing happens
    EXPECT_EQ(Count("open"), 0);

    addon_.startSaving(nullptr);
    addon_.startSaving(nullptr);
    ASSERT_TRUE(log_->WaitUntil([&] { return log_->palettes.size() > 2; }));
    EXPECT_EQ(Count("open"), 1);
    EXPECT_EQ(log_->title, "saver screen");
    addon_.stopSaving();
    addon_.stopSaving();
    EXPECT_EQ(Count("close"), 1);

    // A refused display leaves nothing running; the next start tries again.
    log_->openStatus = B_ERROR;
    addon_.startSaving(nullptr);
    EXPECT_EQ(Count("open"), 2);
    addon_.stopSaving();
    EXPECT_EQ(Count("close"), 1);
    log_->openStatus = B_OK;
    addon_.startSaving(nullptr);
    EXPECT_EQ(Count("open"), 3);
    addon_.stopSaving();
    EXPECT_EQ(Count("close"), 2);
}

TEST_F(AddonTest, EntryPointsCalledOutOfOrderDoNotCrash)
{
    // Saving and configuring before module_initialize: the defaults serve.
    addon_.startSaving(nullptr);
    ASSERT_TRUE(log_->WaitUntil([&] { return log_->palettes.size() > 2; }));
    addon_.stopSaving();
    addon_.startConfig(nullptr);
    addon_.stopConfig();
    // A clean-up before any initialisation still hands out a record of the defaults.
    ExpectSettings(Record(), 5, 5, 5);
    addon_.cleanup(nullptr, nullptr);
}

TEST_F(AddonTest, ArchiveRestoresEachKeyOrItsDefault)
{
    struct Case {
        const char* what;
        std::function<void(BMessage&)> fill;
        Settings12 expected;
    };
    const Case cases[] = {
        { "empty", [](BMessage&) {}, { 5, 5, 5 } },
        { "CycleSpeed only", [](BMessage& m) { m.AddInt32("CycleSpeed", 8); }, { 8, 5, 5 } },
        { "all three", [](BMessage& m) {
              m.AddInt32("CycleSpeed", 0);
              m.AddInt32("DrawingGap", 10);
              m.AddInt32("DrawingSpeed", 9);
          },
            { 0, 10, 9 } },
        { "another type counts as absent", [](BMessage& m) {
              m.AddString("CycleSpeed", "8");
              m.AddInt32("DrawingGap", -7);
          },
            { 5, -7, 5 } },
        { "the first of several values", [](BMessage& m) {
              m.AddInt32("DrawingSpeed", 3);
              m.AddInt32("DrawingSpeed", 4);
          },
            { 5, 5, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BMessage archive;
        c.fill(archive);
        BScreenSaver* saver = addon_.instantiate(&archive, 7);
        BMessage state;
        EXPECT_EQ(saver->SaveState(&state), B_OK);
        int32 values[3];
        ASSERT_EQ(state.FindInt32("CycleSpeed", &values[0]), B_OK);
        ASSERT_EQ(state.FindInt32("DrawingGap", &values[1]), B_OK);
        ASSERT_EQ(state.FindInt32("DrawingSpeed", &values[2]), B_OK);
        EXPECT_EQ(values[0], c.expected.cycle_speed);
        EXPECT_EQ(values[1], c.expected.drawing_gap);
        EXPECT_EQ(values[2], c.expected.drawing_speed);
        delete saver;
    }
    BScreenSaver* saver = addon_.instantiate(nullptr, 0);
    BMessage state;
    saver->SaveState(&state);
    int32 value = 0;
    EXPECT_EQ(state.FindInt32("DrawingGap", &value), B_OK);
    EXPECT_EQ(value, 5);
    delete saver;
}

TEST_F(AddonTest, SaveStateAddsThenReplacesAndAlwaysAnswersOk)
{
    BMessage archive;
    archive.AddInt32("DrawingGap", 2);
    BScreenSaver* saver = addon_.instantiate(&archive, 0);
    BMessage state;
    EXPECT_EQ(saver->SaveState(&state), B_OK);
    EXPECT_EQ(state.CountNames(), 3);
    EXPECT_EQ(saver->SaveState(&state), B_OK);
    for (const char* key : { "CycleSpeed", "DrawingGap", "DrawingSpeed" }) {
        type_code type;
        int32 count;
        ASSERT_EQ(state.GetInfo(key, &type, &count), B_OK);
        EXPECT_EQ(type, B_INT32_TYPE);
        EXPECT_EQ(count, 1) << key << ": never two values under one key";
    }
    // A message that refuses a field (it holds the key with another type).
    BMessage refusing;
    refusing.AddString("DrawingGap", "two");
    EXPECT_EQ(saver->SaveState(&refusing), B_OK);
    const char* text = nullptr;
    EXPECT_EQ(refusing.FindString("DrawingGap", &text), B_OK);
    EXPECT_STREQ(text, "two");
    EXPECT_TRUE(refusing.HasInt32("CycleSpeed"));
    EXPECT_EQ(saver->SaveState(nullptr), B_OK);
    delete saver;
}

TEST_F(AddonTest, TheLatestInstanceOwnsTheSettings)
{
    BMessage first;
    first.AddInt32("CycleSpeed", 1);
    BMessage second;
    second.AddInt32("CycleSpeed", 2);
    BScreenSaver* a = addon_.instantiate(&first, 0);
    BScreenSaver* b = addon_.instantiate(&second, 0);
    BMessage state;
    a->SaveState(&state);
    int32 value = 0;
    state.FindInt32("CycleSpeed", &value);
    EXPECT_EQ(value, 2) << "SaveState reads the record in force: the second instance's";
    // Deleting an instance whose record is not in force changes nothing; deleting the one in
    // force leaves no pointer to its freed record (AddressSanitizer would see the read).
    delete a;
    BMessage again;
    b->SaveState(&again);
    again.FindInt32("CycleSpeed", &value);
    EXPECT_EQ(value, 2);
    delete b;
    ExpectSettings(Record(), 5, 5, 5);
}

TEST_F(AddonTest, StartSaverOnlyRefusesThePreview)
{
    BScreenSaver* saver = addon_.instantiate(nullptr, 0);
    EXPECT_EQ(saver->StartSaver(nullptr, true), B_ERROR);
    EXPECT_EQ(saver->StartSaver(nullptr, false), B_OK);
    EXPECT_EQ(Count("open"), 0);
    delete saver;
}

// The host's side of the class interface: its application, its full-screen window and the
// view it hands the module.
class HostWindowTest : public AddonTest {
protected:
    void SetUp() override
    {
        AddonTest::SetUp();
        window_ = new BDirectWindow(BRect(0, 0, 1023, 767), "host", B_TITLED_WINDOW, 0);
        view_ = new BView(window_->Bounds(), "saver view", B_FOLLOW_ALL, B_WILL_DRAW);
        window_->AddChild(view_);
        window_->SetFullScreen(true);
    }
    void TearDown() override
    {
        window_->PostMessage(B_QUIT_REQUESTED);
        AddonTest::TearDown();
    }

    BApplication app_ { "application/x-vnd.test-host" };
    BDirectWindow* window_ = nullptr;
    BView* view_ = nullptr;
};

TEST_F(HostWindowTest, DrawOfFrameZeroSavesUntilStopSaver)
{
    BScreenSaver* saver = addon_.instantiate(nullptr, 0);
    ASSERT_EQ(saver->StartSaver(view_, false), B_OK);
    saver->Draw(view_, 1); // before frame 0: nothing
    EXPECT_EQ(Count("open"), 0);

    saver->Draw(view_, 0);
    EXPECT_EQ(Count("open"), 1);
    EXPECT_FALSE(window_->IsFullScreen()) << "the host's window leaves full screen first";
    ASSERT_TRUE(log_->WaitUntil([&] { return log_->palettes.size() > 2; }));
    saver->Draw(view_, 1);
    saver->Draw(view_, 0); // already saving
    EXPECT_EQ(Count("open"), 1);

    saver->StopSaver();
    EXPECT_EQ(Count("close"), 1);
    EXPECT_TRUE(window_->IsFullScreen());
    EXPECT_TRUE(app_.IsCursorHidden());
    saver->StopSaver();
    EXPECT_EQ(Count("close"), 1);
    delete saver;
}

// The failure message in the view's pixels: where its ink lies.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int others = 0; // pixels that are neither black nor ink-coloured background
};

Ink FindInk(BWindow* window, BRect area)
{
    std::vector<uint32_t> pixels;
    int width, height;
    platform::ReadWindowPixels(window, &pixels, &width, &height);
    Ink ink;
    for (int y = static_cast<int>(area.top); y <= area.bottom && y < height; y++) {
        for (int x = static_cast<int>(area.left); x <= area.right && x < width; x++) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            if (p == 0xff000000u)
                continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

TEST_F(HostWindowTest, RefusedDisplayPaintsTheFailureMessage)
{
    log_->openStatus = B_ERROR;
    BScreenSaver* saver = addon_.instantiate(nullptr, 0);
    saver->Draw(view_, 0);
    EXPECT_EQ(Count("open"), 1);
    EXPECT_EQ(Count("close"), 0);
    EXPECT_TRUE(window_->IsFullScreen()) << "full screen given back";

    // The size: the first of 150, 140, ... at which the message is at most 924 wide.
    const char* message = "Sorry.  Can't run Whirlpane.";
    BFont font(be_plain_font);
    float size = 150;
    for (;; size -= 10) {
        font.SetSize(size);
        if (font.StringWidth(message) <= 924)
            break;
    }
    ASSERT_GT(size, 10);
    font.SetSize(size + 10);
    ASSERT_GT(font.StringWidth(message), 924) << "the next larger size must not fit";
    font.SetSize(size);
    float width = font.StringWidth(message);

    Ink ink = FindInk(window_, window_->Bounds());
    ASSERT_GE(ink.right, 0) << "no text drawn";
    // Starts at x = 50 (up to the first glyph's side bearing) and is as wide as measured.
    EXPECT_NEAR(ink.left, 50, size * 0.1);
    EXPECT_NEAR(ink.right - ink.left + 1, width, size * 0.15);
    // The baseline at y = size + 50: capitals rise about 0.73 em above it, and the y of
    // "Sorry" descends about 0.24 em below it.
    float baseline = size + 50;
    EXPECT_NEAR(ink.top, baseline - 0.73 * size, size * 0.06);
    EXPECT_NEAR(ink.bottom, baseline + 0.24 * size, size * 0.06);
    // Everything else is opaque black, the corners included.
    std::vector<uint32_t> pixels;
    int w, h;
    platform::ReadWindowPixels(window_, &pixels, &w, &h);
    EXPECT_EQ(pixels[0], 0xff000000u);
    EXPECT_EQ(pixels.back(), 0xff000000u);
    EXPECT_EQ(pixels[static_cast<size_t>(h - 1) * w], 0xff000000u);
    delete saver;
}

TEST_F(HostWindowTest, NoDirectWindowPaintsTheFailureMessageAndTouchesNoDisplay)
{
    BWindow* plain = new BWindow(BRect(0, 0, 399, 299), "plain", B_TITLED_WINDOW, 0);
    BView* view = new BView(plain->Bounds(), "view", B_FOLLOW_ALL, 0);
    plain->AddChild(view);
    BScreenSaver* saver = addon_.instantiate(nullptr, 0);
    saver->Draw(view, 0);
    EXPECT_EQ(Count("open"), 0);
    Ink ink = FindInk(plain, plain->Bounds());
    EXPECT_GE(ink.right, 0);
    EXPECT_LE(ink.right, 399 - 50 + 10) << "fits the view";
    saver->StopSaver(); // nothing remembered: only the cursor
    EXPECT_TRUE(app_.IsCursorHidden());

    // A view 100 wide or less fits no size: the search ends at its lower bound.
    BView* narrow = new BView(BRect(0, 0, 99, 99), "narrow", B_FOLLOW_NONE, 0);
    plain->AddChild(narrow);
    saver->Draw(narrow, 0);
    saver->Draw(nullptr, 0);
    delete saver;
    plain->PostMessage(B_QUIT_REQUESTED);
}

} // namespace
