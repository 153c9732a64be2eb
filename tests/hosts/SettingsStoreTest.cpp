// The host's settings store: what it reads back, what it refuses, and that a failed write
// leaves the old store whole.

#include "SettingsStore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <pwd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>

namespace {

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/whirlpane-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/config/whirlpane/settings";
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    static BMessage Archive(int32 cycle, int32 gap, int32 speed)
    {
        BMessage archive;
        archive.AddInt32("CycleSpeed", cycle);
        archive.AddInt32("DrawingGap", gap);
        archive.AddInt32("DrawingSpeed", speed);
        return archive;
    }

    std::string Contents()
    {
        std::ifstream file(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    void Write(const std::string& bytes)
    {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string folder_;
    std::string path_;
};

TEST_F(SettingsStoreTest, SavedSettingsReadBack)
{
    SettingsStore store(path_);
    std::string warning;
    EXPECT_TRUE(store.Load(&warning).IsEmpty());
    EXPECT_NE(warning.find("no settings stored"), std::string::npos) << warning;

    std::string error;
    ASSERT_TRUE(store.Save(Archive(8, -3, 2147483647), &error)) << error;
    BMessage loaded = store.Load(&warning);
    EXPECT_EQ(warning, "");
    EXPECT_TRUE(SameSettings(loaded, Archive(8, -3, 2147483647)));
    // The folders are the user's alone, and no temporary file is left behind.
    struct stat info;
    ASSERT_EQ(stat((folder_ + "/config/whirlpane").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(std::system(("test $(ls -A '" + folder_ + "/config/whirlpane' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(SettingsStoreTest, DamagedStoresGiveTheDefaultsAndAOneLineWarning)
{
    SettingsStore store(path_);
    std::string error;
    ASSERT_TRUE(store.Save(Archive(1, 2, 3), &error));
    const std::string good = Contents();
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x01;

    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        { "empty", "", "damaged" },
        { "truncated", good.substr(0, good.size() - 3), "damaged" },
        { "a flipped bit", flipped, "damaged" },
        { "text", "CycleSpeed=9\n", "damaged" },
        { "over-long", std::string(SettingsStore::kMaxSize + 1, 'x'), "too large" },
    };
    for (const Case& c : cases) {
        Write(c.bytes);
        std::string warning;
        BMessage loaded = store.Load(&warning);
        EXPECT_TRUE(loaded.IsEmpty()) << c.what;
        EXPECT_NE(warning.find(c.says), std::string::npos) << c.what << ": " << warning;
        EXPECT_EQ(warning.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(Contents(), c.bytes) << c.what << ": reading never rewrites";
    }

    // A huge store is refused after what a store may hold, not read whole first.
    ASSERT_EQ(truncate(path_.c_str(), 256 << 20), 0);
    struct rusage before;
    getrusage(RUSAGE_SELF, &before);
    std::string huge;
    EXPECT_TRUE(store.Load(&huge).IsEmpty());
    struct rusage after;
    getrusage(RUSAGE_SELF, &after);
    EXPECT_NE(huge.find("too large"), std::string::npos) << huge;
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kilobytes more at the peak";

    // Stores that cannot be read at all: what stands in their place is never read, and a FIFO
    // with no writer, or an endless device, does not hold the reader up.
    for (const char* standIn : { "mkdir", "mkfifo", "ln -s /dev/zero", "ln -s /dev/null" }) {
        SCOPED_TRACE(standIn);
        std::string command
            = std::string("rm -rf '") + path_ + "' && " + standIn + " '" + path_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        auto loading = std::async(std::launch::async, [&] {
            std::string warning;
            bool empty = store.Load(&warning).IsEmpty();
            return std::make_pair(empty, warning);
        });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let a reader that waits for a writer go, so that the test can end.
            close(open(path_.c_str(), O_WRONLY | O_NONBLOCK));
            FAIL() << "Load did not return";
        }
        auto [empty, warning] = loading.get();
        EXPECT_TRUE(empty);
        EXPECT_NE(warning.find("cannot read the settings in " + path_), std::string::npos)
            << warning;
    }
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesTheOldStoreWhole)
{
    SettingsStore store(path_);
    std::string error;
    ASSERT_TRUE(store.Save(Archive(4, 4, 4), &error));
    const std::string before = Contents();

    // A full disk: the file size limit makes every write past 8 bytes fail.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &tiny);
    bool saved_ok = store.Save(Archive(9, 9, 9), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(saved_ok);
    EXPECT_NE(error.find(path_ + ": File too large (the stored settings are unchanged)"),
        std::string::npos) << error;
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(std::system(("test $(ls -A '" + folder_ + "/config/whirlpane' | wc -l) -eq 1").c_str()), 0)
        << "the temporary file was removed";

    // A store that cannot be put in place: a folder of that name holds something.
    std::system(("rm -f '" + path_ + "' && mkdir -p '" + path_ + "/inside'").c_str());
    EXPECT_FALSE(store.Save(Archive(9, 9, 9), &error));
    EXPECT_NE(error.find(path_ + ": Is a directory (the stored settings are unchanged)"),
        std::string::npos) << error;
    EXPECT_EQ(std::system(("test $(ls -A '" + folder_ + "/config/whirlpane' | wc -l) -eq 1").c_str()), 0)
        << "the temporary file was removed";

    // A folder that cannot be made: its parent is a file.
    std::ofstream(folder_ + "/blocker") << "x";
    SettingsStore blocked(folder_ + "/blocker/whirlpane/settings");
    EXPECT_FALSE(blocked.Save(Archive(1, 1, 1), &error));
    EXPECT_EQ(error,
        "cannot write the settings to " + folder_ + "/blocker/whirlpane/settings: cannot create "
            + folder_ + "/blocker/whirlpane: Not a directory");
}

TEST_F(SettingsStoreTest, DefaultPathFollowsTheXdgConfigFolder)
{
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), "/somewhere/config/whirlpane/settings");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", "/home/user", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), "/home/user/.config/whirlpane/settings");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::DefaultPath(), "/home/user/.config/whirlpane/settings");
    // Without a usable HOME, the user's home all the same.
    const std::string own = std::string(getpwuid(getuid())->pw_dir) + "/.config/whirlpane/settings";
    setenv("HOME", "relative", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), own);
    unsetenv("HOME");
    EXPECT_EQ(SettingsStore::DefaultPath(), own);
}

} // namespace
