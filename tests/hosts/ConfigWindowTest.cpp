// `whirlpane config` on an X server of its own: the panel on the screen as the module draws
// it, sliders set with the pointer and the keys, the credits copied to the clipboard, the
// window resized and closed as a window manager would close it, and the settings in the
// store afterwards, shown again by the next run.

#include "CommandProcess.h"
#include "Config.h"
#include "DisplayTestSupport.h"
#include "Saving.h"
#include "SettingsStore.h"
#include "XServer.h"

#include <Slider.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>
#include <platform/Windows.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace display_test;

namespace {

testing::Environment* const gXServer = testing::AddGlobalTestEnvironment(new XServerEnvironment);

struct Values {
    int32 cycleSpeed, drawingGap, drawingSpeed;
};

// The add-on in this process too, to know what its panel looks like for given values.
struct Module {
    Module()
    {
        handle = dlopen(WHIRLPANE_ADDON_PATH, RTLD_NOW | RTLD_LOCAL);
        initialize = reinterpret_cast<void (*)(void*, int32)>(dlsym(handle, "module_initialize"));
        startConfig = reinterpret_cast<void (*)(BView*)>(dlsym(handle, "module_start_config"));
        stopConfig = reinterpret_cast<void (*)()>(dlsym(handle, "module_stop_config"));
    }
    void* handle;
    void (*initialize)(void*, int32);
    void (*startConfig)(BView*);
    void (*stopConfig)();
};

Module& TheModule()
{
    static Module module;
    return module;
}

// The host's window as `whirlpane config` builds it, never shown: the panel's controls and
// its pixels.
class Replica {
public:
    Replica(Values values, BPoint grow = BPoint(0, 0))
        : window_(new BWindow(kConfigWindowFrame, "replica", B_TITLED_WINDOW, 0))
        , block_ { values.cycleSpeed, values.drawingGap, values.drawingSpeed }
    {
        panel_ = new BView(kConfigPanelFrame, "config view", B_FOLLOW_ALL, B_WILL_DRAW);
        panel_->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
        window_->AddChild(panel_);
        Module& module = TheModule();
        module.initialize(block_, 12);
        module.startConfig(panel_);
        module.stopConfig();
        window_->ResizeTo(window_->Bounds().Width() + grow.x, window_->Bounds().Height() + grow.y);
    }
    ~Replica() { window_->PostMessage(B_QUIT_REQUESTED); }

    BSlider* Slider(int index) { return dynamic_cast<BSlider*>(panel_->ChildAt(2 + index)); }
    BTextView* Credits() { return dynamic_cast<BTextView*>(panel_->ChildAt(1)); }
    void Focus(int slider) { Slider(slider)->MakeFocus(); }

    // A point of a control, in the window's coordinates.
    BPoint InWindow(BView* view, BPoint where) { return view->ConvertToWindow(where); }
    BPoint ThumbCentre(int slider, int32 value)
    {
        BSlider* control = Slider(slider);
        int32 kept = control->Value();
        control->SetValue(value);
        BRect thumb = control->ThumbFrame();
        control->SetValue(kept);
        return InWindow(control, BPoint((thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2));
    }

    // The panel's area of the window.
    BRect PanelArea() { return panel_->ConvertToWindow(panel_->Bounds()); }
    uint32_t PixelAt(int x, int y)
    {
        window_->Invalidate();
        window_->UpdateIfNeeded();
        platform::ReadWindowPixels(window_, &pixels_, &width_, &height_);
        return pixels_[static_cast<size_t>(y) * width_ + x];
    }
    const std::vector<uint32_t>& Pixels()
    {
        PixelAt(0, 0);
        return pixels_;
    }
    int Width() const { return width_; }

private:
    BWindow* window_;
    BView* panel_;
    int32 block_[3];
    std::vector<uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

// One run of the whirlpane command.
class Whirlpane {
public:
    Whirlpane(const TempDir& home, std::vector<std::string> args, bool display = true)
        : output_(home.Path("output.txt"))
    {
        // Under AddressSanitizer the program's own leak check at exit would report what
        // libdbus and Mesa keep beneath SDL (see tests/platform/display/SanitizerSuppressions.cpp).
        std::string suppressions = home.Path("leak-suppressions.txt");
        std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libGLX_mesa.so\n";
        pid_ = StartCommand(home, std::move(args), display, output_, suppressions);
    }
    ~Whirlpane()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return pid_ > 0; }

    // Its exit status once it has ended by itself, or -1 if it is still running then.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(20))
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    std::string Output() const
    {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string output_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

struct OnScreen {
    std::string id;
    int x = 0;
    int y = 0;
};

// Where the inside of the window `id` lies on the screen.
OnScreen Locate(const std::string& id)
{
    OnScreen window;
    window.id = id;
    std::istringstream geometry(RunCommand("xdotool getwindowgeometry --shell " + window.id));
    std::string line;
    while (std::getline(geometry, line)) {
        if (line.rfind("X=", 0) == 0)
            window.x = std::stoi(line.substr(2));
        if (line.rfind("Y=", 0) == 0)
            window.y = std::stoi(line.substr(2));
    }
    return window;
}

// The settings window once it is mapped.
OnScreen FindSettingsWindow()
{
    std::string id;
    Eventually([&] { return !(id = FindWindow(kConfigWindowTitle)).empty(); });
    return id.empty() ? OnScreen() : Locate(id);
}

// A settings window other than `known`, once it is mapped.
OnScreen FindAnotherSettingsWindow(const OnScreen& known)
{
    std::string id;
    Eventually([&] {
        std::istringstream ids(RunCommand(
            std::string("xdotool search --onlyvisible --name '^") + kConfigWindowTitle + "$'"));
        while (ids >> id) {
            if (id != known.id)
                return true;
        }
        id.clear();
        return false;
    });
    return id.empty() ? OnScreen() : Locate(id);
}

// How many pixels of the panel's area differ between the screen and the replica, and where
// the first one is.
std::string PanelDifference(const OnScreen& window, Replica& replica, Image* shot)
{
    if (!Capture("root", shot))
        return "no screenshot";
    const std::vector<uint32_t>& expected = replica.Pixels();
    BRect area = replica.PanelArea();
    int differing = 0;
    std::string first;
    for (int y = static_cast<int>(area.top); y <= area.bottom; y++) {
        for (int x = static_cast<int>(area.left); x <= area.right; x++) {
            uint32_t want = expected[static_cast<size_t>(y) * replica.Width() + x];
            rgb_color seen = shot->At(window.x + x, window.y + y);
            uint32_t got = 0xff000000u | (uint32_t(seen.red) << 16) | (uint32_t(seen.green) << 8)
                | seen.blue;
            if (got != want && differing++ == 0) {
                std::ostringstream where;
                where << "(" << x << ", " << y << ") is " << std::hex << got << " not " << want;
                first = where.str();
            }
        }
    }
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ, first " + first;
}

// Waits until the panel on the screen is the replica's, pixel for pixel. With
// WHIRLPANE_SCREENSHOTS naming a folder, the screen is kept there under `name`, to be looked
// at.
void ExpectPanelShown(const OnScreen& window, Replica& replica, const std::string& name = "")
{
    Image shot;
    std::string difference;
    Eventually([&] { return (difference = PanelDifference(window, replica, &shot)).empty(); });
    EXPECT_EQ(difference, "");
    const char* folder = std::getenv("WHIRLPANE_SCREENSHOTS");
    if (folder != nullptr && *folder != '\0' && !name.empty())
        RunCommand("import -window root '" + std::string(folder) + "/" + name + "'");
}

// Asks the window to close, as a window manager does for its close button.
void CloseWindow(const std::string& id)
{
    std::string command = std::string(WHIRLPANE_X_CLOSE) + " " + id;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string Xdotool(const std::string& commands)
{
    return RunCommand("xdotool " + commands);
}

std::string At(const OnScreen& window, BPoint point)
{
    return std::to_string(window.x + static_cast<int>(point.x)) + " "
        + std::to_string(window.y + static_cast<int>(point.y));
}

BMessage Stored(const TempDir& home)
{
    std::string warning;
    BMessage archive = SettingsStore(home.Path("config/whirlpane/settings")).Load(&warning);
    EXPECT_EQ(warning, "");
    return archive;
}

void ExpectStored(const BMessage& archive, Values values)
{
    int32 stored[3] = { -1, -1, -1 };
    archive.FindInt32("CycleSpeed", &stored[0]);
    archive.FindInt32("DrawingGap", &stored[1]);
    archive.FindInt32("DrawingSpeed", &stored[2]);
    EXPECT_EQ(stored[0], values.cycleSpeed);
    EXPECT_EQ(stored[1], values.drawingGap);
    EXPECT_EQ(stored[2], values.drawingSpeed);
}

TEST(ConfigWindowTest, SlidersMovedOnTheScreenAreStoredAndShownByTheNextRun)
{
    TempDir home;
    {
        Whirlpane config(home, { "config" });
        ASSERT_TRUE(config.Started());
        OnScreen window = FindSettingsWindow();
        ASSERT_FALSE(window.id.empty()) << config.Output();
        Replica replica({ 5, 5, 5 });
        ExpectPanelShown(window, replica, "config-defaults.png");

        // The cycle speed's thumb dragged past the right end of its bar.
        BPoint thumb = replica.ThumbCentre(0, 5);
        BPoint beyond(replica.PanelArea().right + 40, thumb.y);
        Xdotool("mousemove " + At(window, thumb) + " mousedown 1 mousemove "
            + At(window, BPoint(thumb.x + 50, thumb.y)) + " mousemove " + At(window, beyond)
            + " mouseup 1");
        // A click on the drawing speed's bar, where 8 lies.
        Xdotool("mousemove " + At(window, replica.ThumbCentre(2, 8)) + " click 1");
        // The drawing gap moved with the keys: Tab to the second slider, three steps left.
        Xdotool("windowfocus --sync " + window.id);
        Xdotool("key --delay 50 Tab Tab Left Left Left");

        Replica moved({ 10, 2, 8 });
        moved.Focus(1);
        ExpectPanelShown(window, moved, "config-moved.png");
        CloseWindow(window.id);
        EXPECT_EQ(config.Wait(), 0) << config.Output();
    }
    BMessage stored = Stored(home);
    ExpectStored(stored, { 10, 2, 8 });

    // The next run, through the C entry points this time, shows the stored values; closed
    // unchanged, it leaves the store as it was.
    struct stat before;
    ASSERT_EQ(stat(home.Path("config/whirlpane/settings").c_str(), &before), 0);
    {
        Whirlpane config(home, { "config", "--blanket" });
        OnScreen window = FindSettingsWindow();
        ASSERT_FALSE(window.id.empty()) << config.Output();
        Replica replica({ 10, 2, 8 });
        ExpectPanelShown(window, replica);
        CloseWindow(window.id);
        EXPECT_EQ(config.Wait(), 0) << config.Output();
    }
    struct stat after;
    ASSERT_EQ(stat(home.Path("config/whirlpane/settings").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the store was written again";
    ExpectStored(Stored(home), { 10, 2, 8 });
}

TEST(ConfigWindowTest, CreditsSelectedWithThePointerAreCopiedAndTheWindowFollowsAResize)
{
    TempDir home;
    Whirlpane config(home, { "config" });
    OnScreen window = FindSettingsWindow();
    ASSERT_FALSE(window.id.empty()) << config.Output();
    Replica replica({ 5, 5, 5 });
    ExpectPanelShown(window, replica);

    // Across the first line of the credits, from its start to beyond its end.
    BTextView* credits = replica.Credits();
    float height = 0;
    BPoint start = credits->PointAt(0, &height);
    start = replica.InWindow(credits, BPoint(start.x + 1, start.y + height / 2));
    BPoint end(replica.PanelArea().right - 2, start.y);
    std::string firstLine(credits->Text(), credits->OffsetAt(1) - 1);
    Xdotool("mousemove " + At(window, start) + " mousedown 1 mousemove "
        + At(window, BPoint((start.x + end.x) / 2, start.y)) + " mousemove " + At(window, end)
        + " mouseup 1");
    Xdotool("windowfocus --sync " + window.id);
    Xdotool("key ctrl+c");
    std::string copied;
    Eventually([&] { return (copied = RunCommand("xclip -o -selection clipboard")) == firstLine; });
    EXPECT_EQ(copied, firstLine);

    // Made larger by the user: the panel's view grows with the window, and its controls
    // follow their resizing modes.
    Xdotool("windowsize --sync " + window.id + " 420 350");
    Replica grown({ 5, 5, 5 }, BPoint(100, 60));
    grown.Credits()->Select(0, static_cast<int32>(firstLine.size()));
    ExpectPanelShown(window, grown, "config-grown.png");

    CloseWindow(window.id);
    EXPECT_EQ(config.Wait(), 0) << config.Output();
    struct stat info;
    EXPECT_NE(stat(home.Path("config/whirlpane/settings").c_str(), &info), 0)
        << "nothing changed, nothing stored";
}

TEST(ConfigWindowTest, TwoPanelsAtOnceOpenApartAndKeepEachOthersChanges)
{
    TempDir home;
    Whirlpane first(home, { "config" });
    OnScreen one = FindSettingsWindow();
    ASSERT_FALSE(one.id.empty()) << first.Output();
    Whirlpane second(home, { "config", "--blanket" });
    OnScreen two = FindAnotherSettingsWindow(one);
    ASSERT_FALSE(two.id.empty()) << second.Output();
    EXPECT_TRUE(one.x != two.x || one.y != two.y) << "both windows at " << one.x << ", " << one.y;

    // Each panel changes a value of its own, and the one opened first is closed first.
    Xdotool("windowfocus --sync " + one.id);
    Xdotool("key --delay 50 Tab Right");
    CloseWindow(one.id);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
    // Only what was changed is written; the rest stays at the module's defaults.
    ExpectStored(WithDefaults(Stored(home)), { 6, 5, 5 });

    Xdotool("windowfocus --sync " + two.id);
    Xdotool("key --delay 50 Tab Tab Tab Left");
    CloseWindow(two.id);
    EXPECT_EQ(second.Wait(), 0) << second.Output();
    ExpectStored(WithDefaults(Stored(home)), { 6, 5, 4 });

    // Both gone: the next panel opens where the first did.
    Whirlpane third(home, { "config" });
    OnScreen three = FindSettingsWindow();
    ASSERT_FALSE(three.id.empty()) << third.Output();
    EXPECT_EQ(three.x, one.x);
    EXPECT_EQ(three.y, one.y);
    CloseWindow(three.id);
    EXPECT_EQ(third.Wait(), 0) << third.Output();
}

TEST(ConfigWindowTest, WithoutADisplayItSaysSoAndFails)
{
    TempDir home;
    Whirlpane config(home, { "config" }, false);
    EXPECT_EQ(config.Wait(), kNoDisplay);
    EXPECT_NE(config.Output().find("no display"), std::string::npos) << config.Output();
    struct stat info;
    EXPECT_NE(stat(home.Path("config/whirlpane/settings").c_str(), &info), 0);
}

} // namespace
