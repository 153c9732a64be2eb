// The calls each driver makes of the add-on, in their order, and the settings it takes
// back. The add-on here only writes down what it is called with: a real module cannot tell
// the host which of its entry points were called, or how often.

#include "ModuleDriver.h"

#include "BlanketBlock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gCalls;
// What module_cleanup hands back: the block it was given, or another record, or nothing.
enum class Handback { kGivenBlock, kNothing, kWrongSize };
Handback gHandback = Handback::kGivenBlock;
BlanketBlock* gBlock = nullptr;
// What the saver object answers.
status_t gInitCheck = B_OK;
status_t gStartSaver = B_OK;

// Joins calls with single spaces and none in front, because the log is compared as one exact
// string: an extra, missing or reordered call fails the case.
void Call(const std::string& call)
{
    gCalls += (gCalls.empty() ? "" : " ") + call;
}

void Initialize(void* settings, int32 size)
{
    gBlock = static_cast<BlanketBlock*>(settings);
    Call("initialize(" + std::to_string(size) + ")");
}

// Writes 9 into the driver's own block even when the handback is then spoiled. Those cases expect
// 3, so the driver must keep the value it was given rather than reread its block.
void Cleanup(void** settings, int32* size)
{
    Call("cleanup");
    // The panel moved the cycle speed.
    if (gBlock != nullptr)
        gBlock->cycle_speed = 9;
    *settings = gHandback == Handback::kNothing ? nullptr : gBlock;
    *size = gHandback == Handback::kWrongSize ? 16 : 12;
}

void StartConfig(BView*) { Call("start_config"); }
void StopConfig() { Call("stop_config"); }
void StartSaving(BView*) { Call("start_saving"); }
void StopSaving() { Call("stop_saving"); }

class RecordingSaver : public BScreenSaver {
public:
    explicit RecordingSaver(BMessage* archive)
        : BScreenSaver(archive, 0)
    {
        archive->FindInt32("CycleSpeed", &cycleSpeed_);
    }
    // Logging the deletion shows when the saver goes: after SaveState in a full round, or straight
    // after a failed start.
    ~RecordingSaver() override { Call("delete"); }
    status_t InitCheck() override { return gInitCheck; }
    status_t StartSaver(BView*, bool preview) override
    {
        Call(preview ? "StartSaver(preview)" : "StartSaver");
        // A preview start is always refused, yet the "class panel" case expects the panel to open:
        // only a refused saving start, set by gStartSaver, fails the round.
        return preview ? B_ERROR : gStartSaver;
    }
    void Draw(BView*, int32 frame) override { Call("Draw(" + std::to_string(frame) + ")"); }
    void StopSaver() override { Call("StopSaver"); }
    void StartConfig(BView*) override { Call("StartConfig"); }
    // Only the panel changes the value, so "class panel" takes back 9 while "class saving" takes
    // back the 3 it gave.
    void StopConfig() override
    {
        Call("StopConfig");
        cycleSpeed_ = 9;
    }
    status_t SaveState(BMessage* into) const override
    {
        Call("SaveState");
        // AddInt32 appends to a name that already exists, and FindInt32 reads the first value.
        // Without the removal, an archive still holding 3 would go on answering 3 after 9 was
        // added.
        into->RemoveName("CycleSpeed");
        into->AddInt32("CycleSpeed", cycleSpeed_);
        return B_OK;
    }

private:
    int32 cycleSpeed_ = 0;
};

// The caller owns the returned saver; the expected logs require the driver to delete it.
BScreenSaver* Instantiate(BMessage* archive, image_id)
{
    Call("instantiate");
    return new RecordingSaver(archive);
}

// Fills in both interfaces at once, so the blanket flag given to MakeModuleDriver decides which is
// used. The path reappears in the expected errors.
Addon RecordingAddon()
{
    Addon addon;
    addon.path = "recording.so";
    addon.initialize = Initialize;
    addon.cleanup = Cleanup;
    addon.startConfig = StartConfig;
    addon.stopConfig = StopConfig;
    addon.startSaving = StartSaving;
    addon.stopSaving = StopSaving;
    addon.instantiate = Instantiate;
    return addon;
}

// The cycle speed of 3 differs from the 9 set by a panel, so a kept value and a changed one can be
// told apart.
BMessage Given()
{
    BMessage archive;
    archive.AddInt32("CycleSpeed", 3);
    archive.AddInt32("DrawingGap", 7);
    archive.AddInt32("DrawingSpeed", 2);
    return archive;
}

// kStopOnly calls both stop methods on a driver that was never started, and expects an empty log.
enum class Round { kSaving, kConfig, kStopOnly };

struct DriverCase {
    const char* name;
    bool blanket;
    Round round;
    Handback handback;
    status_t initCheck;
    status_t startSaver;
    bool started;
    std::string calls;
    // The cycle speed taken back, and the start of what went wrong.
    int32 cycleSpeed;
    std::string error;
};

TEST(ModuleDriverTest, EachInterfaceIsCalledInItsOrderAndItsSettingsTakenBack)
{
    const DriverCase cases[] = {
        { "blanket saving", true, Round::kSaving, Handback::kGivenBlock, B_OK, B_OK, true,
            "initialize(12) start_saving stop_saving cleanup", 9, "" },
        { "blanket panel", true, Round::kConfig, Handback::kGivenBlock, B_OK, B_OK, true,
            "initialize(12) start_config stop_config cleanup", 9, "" },
        // Nothing may be called before module_initialize.
        { "blanket stop without a start", true, Round::kStopOnly, Handback::kGivenBlock, B_OK, B_OK,
            true, "", 3, "" },
        { "blanket cleanup hands back nothing", true, Round::kConfig, Handback::kNothing, B_OK, B_OK,
            true, "initialize(12) start_config stop_config cleanup", 3,
            "the add-on \"recording.so\" handed back no settings" },
        { "blanket cleanup hands back 16 bytes", true, Round::kSaving, Handback::kWrongSize, B_OK,
            B_OK, true, "initialize(12) start_saving stop_saving cleanup", 3,
            "the add-on \"recording.so\" handed back settings of 16 bytes" },
        { "class saving", false, Round::kSaving, Handback::kGivenBlock, B_OK, B_OK, true,
            "instantiate StartSaver Draw(0) StopSaver SaveState delete", 3, "" },
        { "class panel", false, Round::kConfig, Handback::kGivenBlock, B_OK, B_OK, true,
            "instantiate StartSaver(preview) StartConfig StopConfig SaveState delete", 9, "" },
        { "class saver not ready", false, Round::kConfig, Handback::kGivenBlock, B_ERROR, B_OK, false,
            "instantiate delete", 3, "the add-on \"recording.so\" could not set up its screen saver" },
        { "class saving refused", false, Round::kSaving, Handback::kGivenBlock, B_OK, B_ERROR, false,
            "instantiate StartSaver delete", 3, "the add-on \"recording.so\" refused to start saving" },
        { "class stop without a start", false, Round::kStopOnly, Handback::kGivenBlock, B_OK, B_OK,
            true, "", 3, "" },
    };
    const Addon addon = RecordingAddon();
    for (const DriverCase& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        gHandback = c.handback;
        gInitCheck = c.initCheck;
        gStartSaver = c.startSaver;
        std::unique_ptr<ModuleDriver> driver = MakeModuleDriver(addon, c.blanket, Given());
        bool started = true;
        if (c.round == Round::kSaving) {
            started = driver->StartSaving(nullptr);
            // Called even when the start failed: "class saving refused" expects nothing in the log
            // after "delete", so a stop after a failed start must do nothing.
            driver->StopSaving();
        } else if (c.round == Round::kConfig) {
            started = driver->StartConfig(nullptr, nullptr);
            driver->StopConfig();
        } else {
            driver->StopSaving();
            driver->StopConfig();
        }
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(gCalls, c.calls);
        // Starts at -1, which no case expects, so settings that lost the key fail the comparison.
        int32 cycleSpeed = -1;
        driver->Settings().FindInt32("CycleSpeed", &cycleSpeed);
        EXPECT_EQ(cycleSpeed, c.cycleSpeed);
        // No entry point touches this value, so 7 must survive every round, failed ones included.
        int32 gap = -1;
        driver->Settings().FindInt32("DrawingGap", &gap);
        EXPECT_EQ(gap, 7);
        EXPECT_EQ(driver->Error().substr(0, c.error.size()), c.error);
        // The prefix comparison passes for any text when the expected error is empty, so emptiness
        // is checked separately.
        EXPECT_EQ(driver->Error().empty(), c.error.empty()) << driver->Error();
        // The pointer must not outlive this round's driver, or a later Cleanup without an
        // Initialize would write through it.
        gBlock = nullptr;
    }
}

} // namespace
