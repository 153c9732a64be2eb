// One round of the settings as both commands run it: what the module is given, what of its
// answer reaches the store, and the exit status that follows.

#include "SettingsRound.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Passes small archives through a SettingsRound over a store in a temporary folder, and checks
// what Given() offers the module, what Close() returns and what then lies on disk. Archives are
// compared as one line of text, so an absent key shows as clearly as a wrong value. Each test has
// its own folder, and the store's subfolder does not exist until something creates it.
BMessage Archive(int32 cycle, int32 gap, int32 speed)
{
    BMessage archive;
    archive.AddInt32("CycleSpeed", cycle);
    archive.AddInt32("DrawingGap", gap);
    archive.AddInt32("DrawingSpeed", speed);
    return archive;
}

// An absent key prints as "-", so "9 - -" means that only CycleSpeed was stored.
std::string Described(const BMessage& archive)
{
    std::string text;
    for (const char* key : { "CycleSpeed", "DrawingGap", "DrawingSpeed" }) {
        int32 value = 0;
        text += (text.empty() ? "" : " ")
            + (archive.FindInt32(key, &value) == B_OK ? std::to_string(value) : std::string("-"));
    }
    return text;
}

class SettingsRoundTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/whirlpane-round-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    std::string StorePath() const { return folder_ + "/whirlpane/settings"; }

    // What the store holds now, "missing" when there is none.
    std::string Stored()
    {
        if (access(StorePath().c_str(), F_OK) != 0)
            return "missing";
        SettingsStore store(StorePath());
        std::string warning;
        return Described(store.Load(&warning));
    }

    std::string folder_;
};

TEST_F(SettingsRoundTest, TheModuleIsGivenTheStoredValuesThenThisRunsOwn)
{
    SettingsStore store(StorePath());
    std::string error;
    ASSERT_TRUE(store.Update(Archive(1, 2, 3), &error)) << error;

    EXPECT_EQ(Described(SettingsRound(&store).Given()), "1 2 3");
    // The run's own 9 replaces the stored 2 for DrawingGap alone; the other two values still come
    // from the store.
    EXPECT_EQ(Described(SettingsRound(&store, { { "DrawingGap", 9 } }).Given()), "1 9 3");
    // Without the store: the defaults, and this run's own values.
    EXPECT_EQ(Described(SettingsRound(nullptr, { { "CycleSpeed", -4 } }).Given()), "-4 5 5");
}

struct CloseCase {
    const char* name;
    bool usesStore;
    BMessage handedBack;
    std::string addonError;
    int status;
    int expectedStatus;
    std::string expectedStore;
};

TEST_F(SettingsRoundTest, OnlyWhatAWellBehavedModuleChangedIsStored)
{
    // With no store yet, the module was given 5 5 5, so handing back 9 5 5 changes one key and
    // stores only that one. An add-on error turns status 0 into 1, but a status of 3 stays 3.
    const CloseCase cases[] = {
        { "changed", true, Archive(9, 5, 5), "", 0, 0, "9 - -" },
        { "unchanged: no store is made", true, Archive(5, 5, 5), "", 0, 0, "missing" },
        { "a run that failed still keeps what changed", true, Archive(5, 5, 2), "", 3, 3, "- - 2" },
        { "the add-on misbehaved", true, Archive(9, 9, 9), "it lied", 0, 1, "missing" },
        { "the add-on misbehaved in a failed run", true, Archive(9, 9, 9), "it lied", 3, 3, "missing" },
        { "a hack's run", false, Archive(9, 9, 9), "", 0, 0, "missing" },
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must start without a store, or values kept by the one before would change both
        // what is given and what is found.
        std::system(("rm -rf '" + folder_ + "/whirlpane'").c_str());
        SettingsStore store(StorePath());
        SettingsRound round(c.usesStore ? &store : nullptr);
        EXPECT_EQ(round.Close(c.handedBack, c.addonError, c.status), c.expectedStatus);
        EXPECT_EQ(Stored(), c.expectedStore);
    }
}

TEST_F(SettingsRoundTest, AStoreThatCannotBeWrittenFailsTheRun)
{
    // A file where the store's folder should be.
    ASSERT_EQ(close(creat((folder_ + "/whirlpane").c_str(), 0600)), 0);
    SettingsStore store(StorePath());
    SettingsRound round(&store);
    EXPECT_EQ(round.Close(Archive(9, 5, 5), "", 0), 1);
    // The failed write gives 1 only when the run itself succeeded; an earlier failure keeps its
    // own status.
    EXPECT_EQ(round.Close(Archive(9, 5, 5), "", 3), 3);
}

} // namespace
