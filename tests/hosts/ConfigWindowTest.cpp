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
#include "Xvfb.h"

#include <Slider.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>
#include <platform/Windows.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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
    Whirlpane(const TempDir& home, std::vector<std::string> args, bool display = true,
        const std::string& program = WHIRLPANE_PROGRAM, bool leakCheck = true)
        : output_(home.Path("output.txt"))
    {
        // Under AddressSanitizer the program's own leak check at exit would report what
        // libdbus and Mesa keep beneath SDL (see tests/platform/display/SanitizerSuppressions.cpp),
        // and the list of a window's children that SDL does not free (tests/sanitizers/lsan.supp).
        std::string suppressions = home.Path("leak-suppressions.txt");
        std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libGLX_mesa.so\nleak:XQueryTree\n";
        pid_ = StartCommand(home, std::move(args), display, output_, suppressions, program,
            leakCheck);
    }
    ~Whirlpane()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Its exit status once it has ended by itself, or -1 if it is still running then.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(20))
    {
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Ended by a signal sent to it, as a user or a desktop's session ends it.
    int KillAndWait(int signal)
    {
        kill(pid_, signal);
        return Wait();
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

class OnDisplay {
public:
    explicit OnDisplay(const std::string& name)
        : kept_(std::getenv("DISPLAY"))
    {
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~OnDisplay() { setenv("DISPLAY", kept_.c_str(), 1); }

private:
    std::string kept_;
};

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

// A file of /proc, whole; empty once its process has gone. Read by hand: a process that
// ends while it is read makes read() fail with ESRCH, which std::ifstream throws as an
// exception.
std::string ReadProcFile(const std::string& path)
{
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(fd);
    return got < 0 ? std::string() : text;
}

// The command line of a process, one argument each; empty once it has gone.
std::vector<std::string> CommandLine(pid_t pid)
{
    std::istringstream in(ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline"));
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

std::string OptionOf(const std::vector<std::string>& args, const std::string& option)
{
    for (size_t i = 0; i + 1 < args.size(); i++) {
        if (args[i] == option)
            return args[i + 1];
    }
    return "";
}

// Whether the process runs (a zombie has ended).
bool Running(pid_t pid)
{
    std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// The preview processes of a settings window: its children that draw into a window of it.
std::vector<pid_t> PreviewsOf(pid_t parent)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string stat = ReadProcFile(entry.path() / "stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        fields >> state >> ppid;
        pid_t pid = std::stoi(name);
        if (ppid == parent && state != 'Z' && !OptionOf(CommandLine(pid), "--window-id").empty())
            found.push_back(pid);
    }
    return found;
}

// How many pixels of the preview's area are lit, and how many differ from `before` (when
// given); the area as the screenshot shows it.
struct PreviewPixels {
    int lit = 0;
    int changed = 0;
};

PreviewPixels LookAtPreview(const OnScreen& window, const Image& shot, const Image* before)
{
    PreviewPixels seen;
    BRect area = kConfigPreviewFrame;
    for (int y = static_cast<int>(area.top); y <= area.bottom; y++) {
        for (int x = static_cast<int>(area.left); x <= area.right; x++) {
            rgb_color pixel = shot.At(window.x + x, window.y + y);
            if (pixel.red + pixel.green + pixel.blue > 48)
                seen.lit++;
            if (before != nullptr) {
                rgb_color old = before->At(window.x + x, window.y + y);
                if (old.red != pixel.red || old.green != pixel.green || old.blue != pixel.blue)
                    seen.changed++;
            }
        }
    }
    return seen;
}

// Waits for the one preview of the settings window to run with these values (cycle speed,
// drawing gap, drawing speed) on its command line, and answers its pid (0 if it never does).
pid_t PreviewWith(pid_t config, Values values)
{
    pid_t found = 0;
    Eventually([&] {
        std::vector<pid_t> previews = PreviewsOf(config);
        if (previews.size() != 1)
            return false;
        std::vector<std::string> args = CommandLine(previews[0]);
        if (OptionOf(args, "--cycle-speed") != std::to_string(values.cycleSpeed)
            || OptionOf(args, "--drawing-gap") != std::to_string(values.drawingGap)
            || OptionOf(args, "--drawing-speed") != std::to_string(values.drawingSpeed))
            return false;
        found = previews[0];
        return true;
    });
    return found;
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
        // (Beyond the panel, short of the preview beside it.)
        BPoint beyond(replica.PanelArea().right + 5, thumb.y);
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
    Xdotool("windowsize --sync " + window.id + " "
        + std::to_string(static_cast<int>(kConfigWindowFrame.Width()) + 101) + " "
        + std::to_string(static_cast<int>(kConfigWindowFrame.Height()) + 61));
    Replica grown({ 5, 5, 5 }, BPoint(100, 60));
    grown.Credits()->Select(0, static_cast<int32>(firstLine.size()));
    ExpectPanelShown(window, grown, "config-grown.png");
    // The preview keeps its size and moves with the window's right edge.
    std::vector<pid_t> previews;
    ASSERT_TRUE(Eventually([&] { return (previews = PreviewsOf(config.Pid())).size() == 1; }));
    std::string previewWindow = OptionOf(CommandLine(previews[0]), "--window-id");
    BRect moved = kConfigPreviewFrame;
    moved.OffsetBy(100, 0);
    std::string expected = "Absolute upper-left X:  "
        + std::to_string(window.x + static_cast<int>(moved.left)) + "\n  Absolute upper-left Y:  "
        + std::to_string(window.y + static_cast<int>(moved.top));
    std::string size = "Width: " + std::to_string(static_cast<int>(moved.Width()) + 1)
        + "\n  Height: " + std::to_string(static_cast<int>(moved.Height()) + 1) + "\n";
    std::string geometry;
    EXPECT_TRUE(Eventually([&] {
        geometry = RunCommand("xwininfo -id " + previewWindow);
        return geometry.find(expected) != std::string::npos && geometry.find(size) != std::string::npos;
    })) << geometry << "\nexpected " << expected;

    CloseWindow(window.id);
    EXPECT_EQ(config.Wait(), 0) << config.Output();
    struct stat info;
    EXPECT_NE(stat(home.Path("config/whirlpane/settings").c_str(), &info), 0)
        << "nothing changed, nothing stored";
}

// On one display a second panel raises the first (below); on two displays, two panels are
// open at once.
TEST(ConfigWindowTest, TwoPanelsAtOnceKeepEachOthersChanges)
{
    TempDir home;
    // A second X server beside the tests' own, for a user with two displays.
    Xvfb otherServer;
    ASSERT_FALSE(otherServer.Display().empty()) << "the second Xvfb did not start";
    Whirlpane first(home, { "config" });
    OnScreen one = FindSettingsWindow();
    ASSERT_FALSE(one.id.empty()) << first.Output();
    std::unique_ptr<Whirlpane> second;
    OnScreen two;
    {
        OnDisplay other(otherServer.Display());
        second = std::make_unique<Whirlpane>(home, std::vector<std::string> { "config", "--blanket" });
        two = FindSettingsWindow();
    }
    ASSERT_FALSE(two.id.empty()) << second->Output();

    // Each panel changes a value of its own, and the one opened first is closed first.
    Xdotool("windowfocus --sync " + one.id);
    Xdotool("key --delay 50 Tab Right");
    CloseWindow(one.id);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
    // Only what was changed is written; the rest stays at the module's defaults.
    ExpectStored(WithDefaults(Stored(home)), { 6, 5, 5 });

    {
        OnDisplay other(otherServer.Display());
        Xdotool("windowfocus --sync " + two.id);
        Xdotool("key --delay 50 Tab Tab Tab Left");
        CloseWindow(two.id);
    }
    EXPECT_EQ(second->Wait(), 0) << second->Output();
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

TEST(ConfigWindowTest, ThePreviewRunsBesideThePanelAndRestartsWhenASliderIsLetGo)
{
    TempDir home;
    Whirlpane config(home, { "config" });
    OnScreen window = FindSettingsWindow();
    ASSERT_FALSE(window.id.empty()) << config.Output();
    pid_t first = PreviewWith(config.Pid(), { 5, 5, 5 });
    ASSERT_NE(first, 0) << config.Output();
    EXPECT_EQ(CommandLine(first)[1], "--root");

    // Drawing: lit pixels in the preview's area, which change as the palette turns.
    Image before, after;
    PreviewPixels seen;
    EXPECT_TRUE(Eventually([&] {
        return Capture("root", &before) && (seen = LookAtPreview(window, before, nullptr)).lit > 2000;
    })) << seen.lit << " pixels lit";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(Capture("root", &after));
    seen = LookAtPreview(window, after, &before);
    EXPECT_GT(seen.changed, 1000) << "the preview stands still";

    // A click on the drawing speed's bar, where 8 lies: restarted on the button's release.
    Replica replica({ 5, 5, 5 });
    Xdotool("mousemove " + At(window, replica.ThumbCentre(2, 8)) + " click 1");
    pid_t second = PreviewWith(config.Pid(), { 5, 5, 8 });
    EXPECT_NE(second, 0);
    EXPECT_FALSE(Running(first)) << "the first preview is still running";
    // A key let go: the cycle speed one step up.
    Xdotool("windowfocus --sync " + window.id);
    Xdotool("key Tab Right");
    pid_t third = PreviewWith(config.Pid(), { 6, 5, 8 });
    EXPECT_NE(third, 0);
    EXPECT_FALSE(Running(second));

    CloseWindow(window.id);
    EXPECT_EQ(config.Wait(), 0) << config.Output();
    EXPECT_FALSE(Running(third)) << "the preview outlived its window";
    ExpectStored(WithDefaults(Stored(home)), { 6, 5, 8 });
}

// The program file removed, then another put in its place, as an upgrade does, while the
// window is open: the preview still restarts, with the program that runs the window. When
// even that cannot run, the window says so.
TEST(ConfigWindowTest, ThePreviewRestartsAfterTheProgramFileIsRemovedOrReplaced)
{
    TempDir home;
    const std::string program = home.Path("whirlpane");
    ASSERT_EQ(std::system(("cp '" WHIRLPANE_PROGRAM "' '" + program + "'").c_str()), 0);
    Whirlpane config(home, { "config" }, true, program);
    OnScreen window = FindSettingsWindow();
    ASSERT_FALSE(window.id.empty()) << config.Output();
    ASSERT_NE(PreviewWith(config.Pid(), { 5, 5, 5 }), 0) << config.Output();

    Replica replica({ 5, 5, 5 });
    ASSERT_EQ(unlink(program.c_str()), 0);
    Xdotool("mousemove " + At(window, replica.ThumbCentre(2, 8)) + " click 1");
    pid_t afterRemoval = PreviewWith(config.Pid(), { 5, 5, 8 });
    EXPECT_NE(afterRemoval, 0) << "no preview once the program file was removed: " << config.Output();

    std::ofstream(program) << "#!/bin/sh\nexit 3\n";
    chmod(program.c_str(), 0755);
    Xdotool("windowfocus --sync " + window.id);
    Xdotool("key Tab Right");
    pid_t afterUpgrade = PreviewWith(config.Pid(), { 6, 5, 8 });
    EXPECT_NE(afterUpgrade, 0) << "no preview once the program file was replaced: " << config.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(afterUpgrade != 0 && Running(afterUpgrade)) << "the preview ended: " << config.Output();

    // The file the window runs, which has no name any more, made impossible to run.
    ASSERT_EQ(chmod(("/proc/" + std::to_string(config.Pid()) + "/exe").c_str(), 0), 0);
    Xdotool("key Right");
    EXPECT_TRUE(Eventually([&] {
        return config.Output().find("whirlpane: no preview: cannot start it (Permission denied)")
            != std::string::npos;
    })) << config.Output();
    EXPECT_TRUE(PreviewsOf(config.Pid()).empty());
    CloseWindow(window.id);
    EXPECT_EQ(config.Wait(), 0) << config.Output();
}

// Closing the window stops its preview with SIGTERM, which the hack ends on within a palette
// step: the window is gone well before the fallback of SIGKILL two seconds later would come.
// The signals the settings window sends are seen with strace.
TEST(ConfigWindowTest, ClosingEndsThePreviewBySigtermAtOnce)
{
    TempDir home;
    // Traced, it can have no leak check in a sanitized build; the other tests look for leaks.
    Whirlpane config(home, { "config" }, true, WHIRLPANE_PROGRAM, false);
    OnScreen window = FindSettingsWindow();
    ASSERT_FALSE(window.id.empty()) << config.Output();
    pid_t preview = PreviewWith(config.Pid(), { 5, 5, 5 });
    ASSERT_NE(preview, 0) << config.Output();
    Image shot;
    EXPECT_TRUE(Eventually([&] {
        return Capture("root", &shot) && LookAtPreview(window, shot, nullptr).lit > 2000;
    }));

    std::string log = home.Path("signals.txt");
    std::string pid = std::to_string(config.Pid());
    pid_t tracer = fork();
    ASSERT_GE(tracer, 0);
    if (tracer == 0) {
        execlp("strace", "strace", "-qq", "-f", "-e", "trace=kill,tkill,tgkill,pidfd_send_signal",
            "-e", "signal=none", "-o", log.c_str(), "-p", pid.c_str(), nullptr);
        _exit(127);
    }
    bool traced = Eventually([&] {
        std::string status = ReadProcFile("/proc/" + pid + "/status");
        size_t at = status.find("TracerPid:");
        return at != std::string::npos && std::atoi(status.c_str() + at + 10) != 0;
    });

    auto start = std::chrono::steady_clock::now();
    CloseWindow(window.id);
    EXPECT_EQ(config.Wait(), 0) << config.Output();
    auto took = std::chrono::steady_clock::now() - start;
    int status = 0;
    waitpid(tracer, &status, 0);
    ASSERT_TRUE(traced) << "strace did not attach";

    EXPECT_LT(took, std::chrono::milliseconds(1200))
        << "closing took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
        << " ms";
    std::string signals = ReadProcFile(log);
    std::string previewPid = std::to_string(preview);
    EXPECT_NE(signals.find("(" + previewPid + ", SIGTERM)"), std::string::npos) << signals;
    EXPECT_EQ(signals.find("SIGKILL"), std::string::npos) << signals;
    EXPECT_FALSE(Running(preview));
}

// However the settings window ends, its preview ends with it: by a signal it stops for, or by
// SIGKILL, which leaves it no time to stop anything.
TEST(ConfigWindowTest, ThePreviewEndsWithAKilledSettingsWindow)
{
    for (int signal : { SIGTERM, SIGKILL }) {
        SCOPED_TRACE(strsignal(signal));
        TempDir home;
        Whirlpane config(home, { "config" });
        OnScreen window = FindSettingsWindow();
        pid_t preview = PreviewWith(config.Pid(), { 5, 5, 5 });
        ASSERT_NE(preview, 0) << config.Output();
        // Killed once the preview draws (before, it would find no window and end by itself).
        Image shot;
        EXPECT_TRUE(Eventually([&] {
            return Capture("root", &shot) && LookAtPreview(window, shot, nullptr).lit > 2000;
        }));
        EXPECT_EQ(config.KillAndWait(signal), 128 + signal) << config.Output();
        EXPECT_TRUE(Eventually([&] { return !Running(preview); }, std::chrono::seconds(5)))
            << "the preview outlived its window";
    }
}

// Escape and Ctrl+W close the window as its close button does, even while a slider has the
// keys.
TEST(ConfigWindowTest, EscapeAndCtrlWCloseTheWindow)
{
    for (const char* key : { "Escape", "ctrl+w" }) {
        SCOPED_TRACE(key);
        TempDir home;
        Whirlpane config(home, { "config" });
        OnScreen window = FindSettingsWindow();
        ASSERT_FALSE(window.id.empty()) << config.Output();
        pid_t preview = PreviewWith(config.Pid(), { 5, 5, 5 });
        Xdotool("windowfocus --sync " + window.id);
        Xdotool("key --delay 50 Tab Right " + std::string(key));
        EXPECT_EQ(config.Wait(std::chrono::seconds(10)), 0) << config.Output();
        EXPECT_FALSE(Running(preview));
        ExpectStored(WithDefaults(Stored(home)), { 6, 5, 5 });
    }
}

TEST(ConfigWindowTest, ASecondConfigRaisesTheFirstAndExits)
{
    TempDir home;
    Whirlpane first(home, { "config" });
    OnScreen window = FindSettingsWindow();
    ASSERT_FALSE(window.id.empty()) << first.Output();
    // Another window over its panel.
    // (Close-on-exec: the commands started later must not hold its input open.)
    FILE* cover = popen(WHIRLPANE_X_WINDOW " 640 300", "we");
    ASSERT_NE(cover, nullptr);
    BPoint inPanel(kConfigPanelFrame.left + 2, kConfigPanelFrame.bottom - 2);
    auto panelShown = [&] {
        Image shot;
        rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
        rgb_color seen = Capture("root", &shot)
            ? shot.At(window.x + static_cast<int>(inPanel.x), window.y + static_cast<int>(inPanel.y))
            : rgb_color {};
        return seen.red == panel.red && seen.green == panel.green && seen.blue == panel.blue;
    };
    EXPECT_TRUE(Eventually([&] { return !panelShown(); })) << "the panel was never covered";

    TempDir otherHome;
    Whirlpane second(otherHome, { "config" });
    EXPECT_EQ(second.Wait(std::chrono::seconds(10)), 0) << second.Output();
    EXPECT_TRUE(Eventually(panelShown)) << "the first settings window was not raised";
    std::istringstream found(Xdotool("search --name '^Whirlpane Settings$'"));
    std::string id, more;
    found >> id >> more;
    EXPECT_EQ(id, window.id);
    EXPECT_EQ(more, "") << "a second settings window is open";
    pclose(cover);

    // Closed, it lets the next one open its own.
    CloseWindow(window.id);
    EXPECT_EQ(first.Wait(), 0) << first.Output();
    Whirlpane third(home, { "config" });
    OnScreen again = FindSettingsWindow();
    EXPECT_FALSE(again.id.empty()) << third.Output();
    EXPECT_EQ(third.KillAndWait(SIGTERM), 128 + SIGTERM);
}

// Started at the same moment, one of the two opens the window and the other raises it.
TEST(ConfigWindowTest, TwoConfigsStartedTogetherShowOneWindow)
{
    TempDir home, otherHome;
    Whirlpane one(home, { "config" });
    Whirlpane two(otherHome, { "config" });
    OnScreen window = FindSettingsWindow();
    ASSERT_FALSE(window.id.empty());
    int firstEnded = -1;
    Eventually([&] { return (firstEnded = one.Wait(std::chrono::seconds(0))) >= 0
        || (firstEnded = two.Wait(std::chrono::seconds(0))) >= 0; });
    EXPECT_EQ(firstEnded, 0) << one.Output() << two.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Xdotool("search --name '^Whirlpane Settings$'"), window.id + "\n");
}

} // namespace
