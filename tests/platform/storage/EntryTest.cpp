#include <Directory.h>
#include <Entry.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

enum class Kind { kNothing, kFile, kFolder };

const char* KindName(Kind kind)
{
    return kind == Kind::kNothing ? "nothing" : kind == Kind::kFile ? "a file" : "a folder";
}

class EntryTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/whirlpane-entry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf '" + root_ + "'").c_str()), 0); }

    // A file holds its text; a folder holds one file of that name, so that it is known again,
    // or with no text nothing: an empty folder is the one rename would replace.
    void Make(const std::string& path, Kind kind, const std::string& text)
    {
        if (kind == Kind::kFile) {
            std::ofstream(path) << text;
        } else if (kind == Kind::kFolder) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
            if (!text.empty())
                std::ofstream(path + "/" + text) << text;
        }
    }

    // What is at `path`: "nothing", "file TEXT" or "folder NAMES".
    static std::string Describe(const std::string& path)
    {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0)
            return "nothing";
        if (S_ISREG(status.st_mode)) {
            std::ostringstream text;
            text << std::ifstream(path).rdbuf();
            return "file " + text.str();
        }
        std::string names;
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (entry->d_name[0] != '.')
                    names += entry->d_name;
            }
            closedir(dir);
        }
        return "folder " + names;
    }

    std::string root_;
};

// A file moves onto nothing or replaces a file when clobbering; a folder is never replaced,
// and never replaces anything; what was refused is left as it was, both source and target.
TEST_F(EntryTest, MovesOntoEachKindOfEntryWithAndWithoutClobber)
{
    struct Case {
        Kind source;
        Kind target;
        bool clobber;
        status_t result;
    };
    const Case cases[] = {
        { Kind::kFile, Kind::kNothing, false, B_OK },
        { Kind::kFile, Kind::kNothing, true, B_OK },
        { Kind::kFile, Kind::kFile, false, B_FILE_EXISTS },
        { Kind::kFile, Kind::kFile, true, B_OK },
        { Kind::kFile, Kind::kFolder, false, B_FILE_EXISTS },
        { Kind::kFile, Kind::kFolder, true, B_FILE_EXISTS },
        { Kind::kFolder, Kind::kNothing, false, B_OK },
        { Kind::kFolder, Kind::kNothing, true, B_OK },
        { Kind::kFolder, Kind::kFile, false, B_FILE_EXISTS },
        { Kind::kFolder, Kind::kFile, true, B_FILE_EXISTS },
        { Kind::kFolder, Kind::kFolder, false, B_FILE_EXISTS },
        { Kind::kFolder, Kind::kFolder, true, B_FILE_EXISTS },
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.source)) + " onto " + KindName(c.target)
            + (c.clobber ? ", clobbering" : ""));
        std::string from = root_ + "/from" + std::to_string(number);
        std::string into = root_ + "/into" + std::to_string(number++);
        ASSERT_EQ(mkdir(from.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(into.c_str(), 0755), 0);
        Make(from + "/entry", c.source, "moved");
        Make(into + "/entry", c.target, "");
        std::string source = Describe(from + "/entry");
        std::string target = Describe(into + "/entry");

        BEntry entry((from + "/entry").c_str());
        BDirectory folder(into.c_str());
        EXPECT_EQ(entry.MoveTo(&folder, nullptr, c.clobber), c.result);
        if (c.result == B_OK) {
            EXPECT_EQ(Describe(from + "/entry"), "nothing");
            EXPECT_EQ(Describe(into + "/entry"), source);
            EXPECT_EQ(entry.NativePath(), into + "/entry");
        } else {
            EXPECT_EQ(Describe(from + "/entry"), source);
            EXPECT_EQ(Describe(into + "/entry"), target);
            EXPECT_EQ(entry.NativePath(), from + "/entry");
        }
    }
}

TEST_F(EntryTest, MovesUnderAnotherNameAndRefusesBadNamesAndFolders)
{
    std::string file = root_ + "/file";
    Make(file, Kind::kFile, "text");
    BDirectory here(root_.c_str());
    BEntry entry(file.c_str());

    for (const char* name : { "", ".", "..", "a/b" })
        EXPECT_EQ(entry.MoveTo(&here, name, true), B_BAD_VALUE) << '"' << name << '"';
    BDirectory missing((root_ + "/missing").c_str());
    EXPECT_EQ(entry.MoveTo(&missing, nullptr, true), B_BAD_VALUE);
    EXPECT_EQ(entry.MoveTo(nullptr, nullptr, true), B_BAD_VALUE);
    EXPECT_EQ(Describe(file), "file text");

    // Onto itself nothing changes; under a new name it is there and no longer here.
    EXPECT_EQ(entry.MoveTo(&here, nullptr, false), B_OK);
    EXPECT_EQ(Describe(file), "file text");
    EXPECT_EQ(entry.MoveTo(&here, "renamed", false), B_OK);
    EXPECT_EQ(Describe(file), "nothing");
    EXPECT_EQ(Describe(root_ + "/renamed"), "file text");

    // Another name of the same file: taken without clobber; with it, that name is the file.
    std::string twin = root_ + "/twin";
    ASSERT_EQ(link((root_ + "/renamed").c_str(), twin.c_str()), 0);
    BEntry linked(twin.c_str());
    EXPECT_EQ(linked.MoveTo(&here, "renamed", false), B_FILE_EXISTS);
    EXPECT_EQ(Describe(twin), "file text");
    EXPECT_EQ(linked.MoveTo(&here, "renamed", true), B_OK);
    EXPECT_EQ(Describe(twin), "nothing");
    EXPECT_EQ(Describe(root_ + "/renamed"), "file text");
    EXPECT_EQ(linked.NativePath(), root_ + "/renamed");

    // A source that is gone is reported as such.
    BEntry gone(file.c_str());
    EXPECT_EQ(gone.InitCheck(), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(gone.MoveTo(&here, "again", true), B_ENTRY_NOT_FOUND);
    EXPECT_EQ(BEntry("").InitCheck(), B_BAD_VALUE);
}

// Across volumes the file is copied: its permission bits come along, but not set-user and
// set-group, which belonged to its owner and would pass to whoever made the copy.
TEST_F(EntryTest, AcrossVolumesTheCopyKeepsItsModeLessSetIdBits)
{
    char pattern[] = "/dev/shm/whirlpane-entry-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        GTEST_SKIP() << "no /dev/shm";
    std::string away = pattern;
    struct stat here;
    struct stat there;
    ASSERT_EQ(stat(root_.c_str(), &here), 0);
    ASSERT_EQ(stat(away.c_str(), &there), 0);
    if (here.st_dev == there.st_dev) {
        rmdir(away.c_str());
        GTEST_SKIP() << "/dev/shm and /tmp are one file system here";
    }
    std::string file = away + "/program";
    Make(file, Kind::kFile, "text");
    ASSERT_EQ(chmod(file.c_str(), 06751), 0);

    BEntry entry(file.c_str());
    BDirectory folder(root_.c_str());
    EXPECT_EQ(entry.MoveTo(&folder, nullptr, false), B_OK);
    EXPECT_EQ(Describe(file), "nothing");
    EXPECT_EQ(Describe(root_ + "/program"), "file text");
    struct stat copy;
    ASSERT_EQ(stat((root_ + "/program").c_str(), &copy), 0);
    EXPECT_EQ(copy.st_mode & 07777, 0751u);
    rmdir(away.c_str());
}

} // namespace
