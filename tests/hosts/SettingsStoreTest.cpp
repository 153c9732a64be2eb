// The host's settings store: what it reads back, what it refuses, and that a failed write
// leaves the old store whole.

#include "SettingsStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <pwd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <vector>

namespace {

// What this process has fsynced, in order: the store calls this one, which also syncs.
std::vector<struct stat> gSynced;

} // namespace

extern "C" int fsync(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) == 0)
        gSynced.push_back(info);
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

// Runs SettingsStore against real files, in a new folder under /tmp for each test that is removed
// afterwards. The tests build messages with Archive, pass them through Save, Update and Load, and
// compare them with SameSettings; Contents and Write reach the stored bytes without going through
// the store, to damage them or to show they are unchanged. Several tests also change state of the
// whole process, such as a resource limit, a signal's action or environment variables, or fork
// writers of their own, so the order of steps inside them matters.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal; afterwards it holds the folder's real name.
        char pattern[] = "/tmp/whirlpane-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Neither folder above the file exists yet, so the first Save of a test has to create
        // both.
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

    // A missing file gives an empty string here too, just like an empty one.
    std::string Contents()
    {
        std::ifstream file(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Creates no folders, so a Save must have come first. The unnamed stream closes at the end of
    // the statement, so the bytes are in the file before the next Load.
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
    // Nothing stored yet is a first run, not a fault: nothing to warn of.
    EXPECT_EQ(warning, "");

    std::string error;
    // A negative value and the largest int32 show that sign and full width survive the round trip.
    ASSERT_TRUE(store.Save(Archive(8, -3, 2147483647), &error)) << error;
    BMessage loaded = store.Load(&warning);
    EXPECT_EQ(warning, "");
    EXPECT_TRUE(SameSettings(loaded, Archive(8, -3, 2147483647)));
    // The folders are the user's alone, and no temporary file is left behind.
    struct stat info;
    ASSERT_EQ(stat((folder_ + "/config/whirlpane").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // ls -A also counts names that begin with a dot, so a hidden leftover would make the count 2;
    // the one entry allowed is the store itself.
    EXPECT_EQ(std::system(("test $(ls -A '" + folder_ + "/config/whirlpane' | wc -l) -eq 1").c_str()), 0);
}

// A power cut after a save brings back the new store only if both the file and the name the
// rename gave it, in the folder, reached the disk.
TEST_F(SettingsStoreTest, ASaveSyncsTheFileAndThenItsFolder)
{
    SettingsStore store(path_);
    std::string error;
    gSynced.clear();
    ASSERT_TRUE(store.Save(Archive(1, 2, 3), &error)) << error;
    struct stat file;
    struct stat folder;
    ASSERT_EQ(stat(path_.c_str(), &file), 0);
    ASSERT_EQ(stat((folder_ + "/config/whirlpane").c_str(), &folder), 0);
    ASSERT_EQ(gSynced.size(), 2u);
    EXPECT_EQ(gSynced[0].st_ino, file.st_ino);
    EXPECT_EQ(gSynced[1].st_ino, folder.st_ino);
    EXPECT_TRUE(S_ISDIR(gSynced[1].st_mode));
}

TEST_F(SettingsStoreTest, DamagedStoresGiveTheDefaultsAndAOneLineWarning)
{
    SettingsStore store(path_);
    std::string error;
    ASSERT_TRUE(store.Save(Archive(1, 2, 3), &error));
    const std::string good = Contents();
    std::string flipped = good;
    // One bit of the middle byte changes and the length stays the same, so the size alone cannot
    // give the damage away.
    flipped[flipped.size() / 2] ^= 0x01;

    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    // The bytes are written as they stand, and the warning must contain the third member. The last
    // case is one byte longer than kMaxSize and expects a different warning from the damaged ones.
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
    // The truncate above lengthens the file to 256 MiB without writing data. ru_maxrss is a peak
    // that never falls, counted in kilobytes on Linux, so the difference shows only new growth:
    // reading the whole file into memory would add about 262144, far over the 32768 allowed below.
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
        // Load runs on another thread so that the wait below can give up on it; called directly, a
        // blocked Load would hang the whole test program.
        auto loading = std::async(std::launch::async, [&] {
            std::string warning;
            bool empty = store.Load(&warning).IsEmpty();
            return std::make_pair(empty, warning);
        });
        // The destructor of a future from std::async waits for its thread, so returning through
        // FAIL with the reader still blocked would hang as well. That is why the FIFO is opened
        // for writing and closed first.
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
    // By default this signal kills the process when a write passes the limit; ignored, the write
    // fails with EFBIG instead, whose text is the "File too large" expected below.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Only the soft limit drops. The hard limit stays as it was, so the process may raise the soft
    // one again without privileges.
    tiny.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &tiny);
    bool saved_ok = store.Save(Archive(9, 9, 9), &error);
    // Put back before any check, because the limit holds for the whole process and would also cut
    // off failure messages if the test's output goes to a file.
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
    // The folder now standing at path_ is the one entry counted; ls does not list what is inside
    // it.
    EXPECT_EQ(std::system(("test $(ls -A '" + folder_ + "/config/whirlpane' | wc -l) -eq 1").c_str()), 0)
        << "the temporary file was removed";

    // A folder that cannot be made: its parent is a file.
    std::ofstream(folder_ + "/blocker") << "x";
    SettingsStore blocked(folder_ + "/blocker/whirlpane/settings");
    EXPECT_FALSE(blocked.Save(Archive(1, 1, 1), &error));
    // Compared whole, unlike the errors above: it names both the store and the folder that could
    // not be made, and says nothing of stored settings.
    EXPECT_EQ(error,
        "cannot write the settings to " + folder_ + "/blocker/whirlpane/settings: cannot create "
            + folder_ + "/blocker/whirlpane: Not a directory");
}

TEST_F(SettingsStoreTest, UpdatesFromManyProcessesAtOnceKeepEachOthersValues)
{
    // A key of the store's that no setting uses stays too.
    BMessage first = Archive(0, 0, 0);
    first.AddInt32("SomeoneElses", 42);
    std::string error;
    ASSERT_TRUE(SettingsStore(path_).Save(first, &error)) << error;

    // Each process changes one setting of its own, over and over, through a store it opened
    // before the others wrote: without the lock, one writes back what another just replaced.
    const char* keys[] = { "CycleSpeed", "DrawingGap", "DrawingSpeed" };
    // Each writer counts its own key from 1 to 40, so whatever the order of the processes, the
    // store must end at 40, 40, 40.
    const int kRounds = 40;
    std::vector<pid_t> writers;
    for (const char* key : keys) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SettingsStore store(path_);
            bool ok = true;
            for (int round = 1; round <= kRounds && ok; round++) {
                BMessage change;
                change.AddInt32(key, round);
                std::string failure;
                ok = store.Update(change, &failure);
            }
            // The child reports through its exit status, since a failed check recorded in its copy
            // of the test program would never reach the parent. _exit also keeps it from running
            // on into the rest of the test or flushing output buffers copied from the parent.
            _exit(ok ? 0 : 1);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }
    std::string warning;
    BMessage stored = SettingsStore(path_).Load(&warning);
    EXPECT_EQ(warning, "");
    EXPECT_TRUE(SameSettings(stored, Archive(kRounds, kRounds, kRounds)));
    // Looked up separately, because SameSettings is expected to hold above although the other
    // archive lacks this key.
    int32 kept = 0;
    EXPECT_EQ(stored.FindInt32("SomeoneElses", &kept), B_OK);
    EXPECT_EQ(kept, 42);
}

TEST_F(SettingsStoreTest, OnlyChangedSettingsAreChanges)
{
    BMessage partial;
    partial.AddInt32("DrawingGap", 2);
    struct Case {
        BMessage before;
        BMessage after;
        std::vector<std::pair<const char*, int32>> changes;
    };
    // A key absent before counts as changed, a key absent after does not. With only DrawingGap 2
    // before and 1, 2, 3 after, the gap is equal and the other two are changes; the other way
    // round there are none.
    const Case cases[] = {
        { Archive(1, 2, 3), Archive(1, 2, 3), {} },
        { Archive(1, 2, 3), Archive(1, 7, 3), { { "DrawingGap", 7 } } },
        { Archive(1, 2, 3), Archive(4, 2, 9), { { "CycleSpeed", 4 }, { "DrawingSpeed", 9 } } },
        { partial, Archive(1, 2, 3), { { "CycleSpeed", 1 }, { "DrawingSpeed", 3 } } },
        { Archive(1, 2, 3), partial, {} },
    };
    for (const Case& c : cases) {
        BMessage changes = ChangedSettings(c.before, c.after);
        // The count catches keys that should not be there; the loop below looks only for the
        // expected ones.
        EXPECT_EQ(changes.CountNames(B_ANY_TYPE), static_cast<int32>(c.changes.size()));
        for (const auto& [key, value] : c.changes) {
            int32 found = 0;
            EXPECT_EQ(changes.FindInt32(key, &found), B_OK) << key;
            EXPECT_EQ(found, value) << key;
        }
    }
}

TEST_F(SettingsStoreTest, ASaveRemovesWhatAKilledSaveLeftAndNothingElse)
{
    std::string error;
    SettingsStore store(path_);
    ASSERT_TRUE(store.Save(Archive(1, 1, 1), &error)) << error;
    std::string folder = folder_ + "/config/whirlpane/";
    // Each file planted beside the store, a minute old unless it is young.
    enum Kind { kFile, kYoung, kOthers, kLink, kFolder };
    struct Planted {
        const char* name;
        Kind kind;
        bool removed;
        const char* what;
    };
    // A leftover goes only if everything fits: the store's name, ".whirlpane-", exactly six
    // letters or digits, a regular file of this user's, not recent and not locked. Each file kept
    // misses in one respect. Names such as "locked", "linked" and "folder" have six letters on
    // purpose, so that the name alone would not spare them.
    const Planted planted[] = {
        { "settings.whirlpane-Ab3xY9", kFile, true, "a killed save's" },
        { "settings.whirlpane-000000", kFile, true, "a killed save's, digits only" },
        { "settings.whirlpane-young1", kYoung, false, "changed just now: its writer may not hold it yet" },
        { "settings.whirlpane-locked", kFile, false, "held by a running writer" },
        { "settings.whirlpane-nobody", kOthers, false, "another user's" },
        { "settings.whirlpane-linked", kLink, false, "a link" },
        { "settings.whirlpane-folder", kFolder, false, "a folder" },
        { "settings.whirlpane-Ab3xY", kFile, false, "five characters" },
        { "settings.whirlpane-Ab3xY9z", kFile, false, "seven characters" },
        { "settings.whirlpane-Ab-xY9", kFile, false, "not a letter or digit" },
        { "settings.backup", kFile, false, "the user's own" },
        { "settingsX.whirlpane-Ab3xY9", kFile, false, "another file's" },
    };
    for (const Planted& file : planted) {
        std::string path = folder + file.name;
        if (file.kind == kLink) {
            // The target is relative to the link's own folder, so the link points at the store
            // itself.
            ASSERT_EQ(symlink("settings", path.c_str()), 0);
        } else if (file.kind == kFolder) {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        } else {
            std::ofstream(path) << "part of a store";
        }
        if (file.kind == kOthers) {
            // Giving a file to another user needs privileges on Linux, so an ordinary user's run
            // stops here.
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
        if (file.kind != kYoung) {
            // Set after the file is written, as writing would renew its time. AT_SYMLINK_NOFOLLOW
            // ages the link itself; without it, the store behind the link would be aged instead.
            struct timespec old[2] = { { time(nullptr) - 60, 0 }, { time(nullptr) - 60, 0 } };
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
        }
    }
    // A writer that is still at work holds its file locked.
    int ready[2];
    // The child writes one byte once it has tried to lock, and the parent's read waits for it;
    // otherwise Save could run before the lock is held and find the file free.
    ASSERT_EQ(pipe(ready), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int fd = open((folder + "settings.whirlpane-locked").c_str(), O_RDWR);
        bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
        char byte = locked ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        // An flock lock goes when the process holding it ends, so the child stays alive until the
        // parent kills it after the Save.
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1) << "the writer could not lock its file";

    EXPECT_TRUE(store.Save(Archive(2, 2, 2), &error)) << error;
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    for (const Planted& file : planted) {
        struct stat status;
        // lstat looks at the link itself, so the answer does not depend on whether its target
        // exists.
        bool there = lstat((folder + file.name).c_str(), &status) == 0;
        EXPECT_EQ(there, !file.removed) << file.name << ", " << file.what;
    }
    std::string warning;
    EXPECT_TRUE(SameSettings(store.Load(&warning), Archive(2, 2, 2))) << warning;
}

TEST_F(SettingsStoreTest, DefaultPathFollowsTheXdgConfigFolder)
{
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), "/somewhere/config/whirlpane/settings");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // With a relative XDG_CONFIG_HOME the path must come from HOME, and the same path is expected
    // once the variable is unset.
    setenv("HOME", "/home/user", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), "/home/user/.config/whirlpane/settings");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::DefaultPath(), "/home/user/.config/whirlpane/settings");

    // No usable HOME: the password database's home, never a folder below /.
    std::string passwordHome = getpwuid(getuid())->pw_dir;
    // XDG_CONFIG_HOME is still unset here, so HOME is what counts; none of these values is an
    // absolute path.
    for (const char* home : { "", "relative", "./home" }) {
        setenv("HOME", home, 1);
        EXPECT_EQ(SettingsStore::DefaultPath(), passwordHome + "/.config/whirlpane/settings")
            << "HOME=\"" << home << "\"";
    }
    // An unset HOME is a case apart from an empty one, since getenv then returns a null pointer.
    unsetenv("HOME");
    EXPECT_EQ(SettingsStore::DefaultPath(), passwordHome + "/.config/whirlpane/settings");
}

} // namespace
