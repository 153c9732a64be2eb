// The built add-on file run as a program: launched from its installed place it shows the
// about alert; from anywhere else it offers to move itself into the screen-saver folder.
// Without a display the alert asks on the terminal, which these tests are (a pseudo-terminal
// of their own); with neither it answers the first button. Every run ends with status 0.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kPrompt = "Answer with a button's number or name: ";
const char* const kInstallText
    = "Hi! I'm a Blanket screen saver module and usually live in\n\r\n"
      "'/boot/home/config/add-ons/Screen Savers'.";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void WriteFile(const fs::path& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

struct Outcome {
    int status = -1; // the exit status, or -1 when the program did not exit normally
    std::string output; // what it wrote to the terminal (or to standard error)
};

// A scratch folder standing for the user's home, with the boot folder inside it.
class LauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "whirlpane-launcher-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        addon_ = ReadFile(WHIRLPANE_ADDON_PATH);
        ASSERT_FALSE(addon_.empty());
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(home_, ignored);
        for (const fs::path& extra : cleanUp_)
            fs::remove_all(extra, ignored);
    }

    fs::path Folder() const
    {
        return home_ / "data/whirlpane/boot/home/config/add-ons/Screen Savers";
    }

    // A copy of the built add-on at `path`, executable.
    fs::path PlaceAddon(const fs::path& path, fs::perms mode = fs::perms(0755))
    {
        fs::create_directories(path.parent_path());
        WriteFile(path, addon_);
        fs::permissions(path, mode);
        return path;
    }

    std::vector<std::string> Environment() const
    {
        std::vector<std::string> environment = { "HOME=" + home_.string(),
            "XDG_DATA_HOME=" + (home_ / "data").string(),
            "PATH=" + (home_ / "bin").string() + ":/usr/bin:/bin" };
        // The sanitizer builds keep their settings.
        for (const char* name : { "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" }) {
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        }
        return environment;
    }

    // Runs `file` as a program (no shell) with argv[0] `argv0`, or with no arguments at all
    // when it is missing, in `folder`. With an `answer`, standard input and output are a
    // terminal and the answer is typed at the prompt; without one there is no terminal.
    Outcome Launch(const fs::path& file, std::optional<std::string> argv0,
        std::optional<std::string> answer, const fs::path& folder = {})
    {
        std::vector<std::string> environment = Environment();
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        if (argv0)
            argv.push_back(argv0->data());
        argv.push_back(nullptr);
        std::string where = folder.empty() ? home_.string() : folder.string();
        std::string path = file.string();

        int output = -1;
        pid_t child;
        int pipeEnds[2] = { -1, -1 };
        if (answer) {
            // Lines as a person types them, without echo, and output without carriage
            // returns added, so that what the program writes is read back as written.
            termios terminal {};
            terminal.c_iflag = ICRNL;
            terminal.c_cflag = CS8 | CREAD | CLOCAL;
            terminal.c_lflag = ICANON | ISIG;
            terminal.c_cc[VEOF] = 4;
            terminal.c_cc[VINTR] = 3;
            terminal.c_cc[VMIN] = 1;
            cfsetspeed(&terminal, B38400);
            child = forkpty(&output, nullptr, &terminal, nullptr);
        } else {
            if (pipe(pipeEnds) != 0)
                return {};
            child = fork();
            output = pipeEnds[0];
        }
        if (child == 0) {
            if (!answer) {
                int nothing = open("/dev/null", O_RDONLY);
                dup2(nothing, 0);
                dup2(pipeEnds[1], 1);
                dup2(pipeEnds[1], 2);
            }
            if (chdir(where.c_str()) == 0)
                execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        if (pipeEnds[1] >= 0)
            close(pipeEnds[1]);
        if (child < 0)
            return {};

        Outcome run;
        bool answered = !answer;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready { output, POLLIN, 0 };
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                ADD_FAILURE() << "the program did not finish; it wrote:\n" << run.output;
                kill(child, SIGKILL);
                break;
            }
            char buffer[4096];
            ssize_t got = read(output, buffer, sizeof buffer);
            if (got <= 0)
                break; // the program is done with the terminal
            run.output.append(buffer, static_cast<size_t>(got));
            if (!answered && run.output.find(kPrompt) != std::string::npos) {
                std::string typed = *answer + "\n";
                EXPECT_EQ(write(output, typed.data(), typed.size()),
                    static_cast<ssize_t>(typed.size()));
                answered = true;
            }
        }
        close(output);
        int status = 0;
        waitpid(child, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // Whether `path` holds the add-on, executable by its owner.
    ::testing::AssertionResult HoldsAddon(const fs::path& path)
    {
        if (!fs::is_regular_file(fs::symlink_status(path)))
            return testing::AssertionFailure() << path << " is not a file";
        if (ReadFile(path) != addon_)
            return testing::AssertionFailure() << path << " does not hold the add-on";
        if ((fs::status(path).permissions() & fs::perms::owner_exec) == fs::perms::none)
            return testing::AssertionFailure() << path << " is not executable";
        return testing::AssertionSuccess();
    }

    // What the folder holds, by name.
    static std::vector<std::string> Names(const fs::path& folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path home_;
    std::string addon_;
    std::vector<fs::path> cleanUp_;
};

TEST_F(LauncherTest, TheOneFileLoadsAsAnAddOnAndRunsAsAProgram)
{
    void* handle = dlopen(WHIRLPANE_ADDON_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "module_initialize"), nullptr);
    EXPECT_NE(dlsym(handle, "instantiate_screen_saver"), nullptr);
    // The launcher's main and the entry stay inside the file.
    EXPECT_EQ(dlsym(handle, "main"), nullptr);
    EXPECT_EQ(dlsym(handle, "whirlpane_program_start"), nullptr);
    dlclose(handle);

    // Run where it was built, it offers to move; with nobody to ask it stays.
    Outcome run = Launch(WHIRLPANE_ADDON_PATH, WHIRLPANE_ADDON_PATH, std::nullopt);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(kInstallText), std::string::npos) << run.output;
    EXPECT_TRUE(HoldsAddon(WHIRLPANE_ADDON_PATH));
}

TEST_F(LauncherTest, FromItsInstalledPlaceItShowsWhoMadeItAndTouchesNothing)
{
    fs::path installed = PlaceAddon(Folder() / "Whirlpane");
    struct stat before;
    ASSERT_EQ(stat(installed.c_str(), &before), 0);

    Outcome run = Launch(installed, installed.string(), "0");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Whirlpane V1.0\nby the team that writes its source\n"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("  0  Oh\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("  1  "), std::string::npos) << "one button only:\n" << run.output;

    struct stat after;
    ASSERT_EQ(stat(installed.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(HoldsAddon(installed));
    EXPECT_EQ(Names(Folder()), std::vector<std::string> { "Whirlpane" });
}

// Launched from another folder and answered on the terminal.
struct Answer {
    const char* what;
    const char* folder; // where the file lies, inside the home folder
    const char* name;
    const char* answer;
    bool moves;
};

void PrintTo(const Answer& answer, std::ostream* out)
{
    *out << answer.what;
}

class LauncherAnswerTest : public LauncherTest, public testing::WithParamInterface<Answer> {
};

TEST_P(LauncherAnswerTest, MovesTheFileOnlyWhenToldToGoThere)
{
    const Answer& c = GetParam();
    fs::path file = PlaceAddon(home_ / c.folder / c.name);
    Outcome run = Launch(file, file.string(), c.answer);

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(kInstallText), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  0  Oh\n  1  Go there\n"), std::string::npos) << run.output;
    if (c.moves) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << "still at its old place";
        EXPECT_TRUE(HoldsAddon(Folder() / c.name));
        EXPECT_EQ(Names(Folder()), std::vector<std::string> { c.name });
        // A folder that others may read, as add-on folders are, less the umask.
        mode_t mask = umask(0);
        umask(mask);
        struct stat folder;
        ASSERT_EQ(stat(Folder().c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0755u & ~mask);
    } else {
        EXPECT_TRUE(HoldsAddon(file));
        EXPECT_FALSE(fs::exists(Folder()));
    }
    // Nothing that the path's characters could mean to a shell was done.
    for (const auto& entry : fs::recursive_directory_iterator(home_))
        EXPECT_NE(entry.path().filename(), "pwned") << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Answers, LauncherAnswerTest,
    testing::Values(Answer { "OhByName", "elsewhere", "Whirlpane", "Oh", false },
        Answer { "OhByNumber", "elsewhere", "Whirlpane", " 0 ", false },
        Answer { "EndOfInputIsTheFirstButton", "elsewhere", "Whirlpane", "\x04", false },
        Answer { "GoThereByNumber", "elsewhere", "Whirlpane", "1", true },
        Answer { "GoThereAnyCase", "elsewhere", "Whirlpane", "go THERE", true },
        Answer { "AnotherNameIsKept", "elsewhere", "My Saver", "1", true },
        Answer { "UnknownAnswersAreAskedAgain", "elsewhere", "Whirlpane", "yes\n2\n1", true },
        Answer { "ShellCharactersInThePath", "a \"quoted\" $HOME `touch pwned` folder",
            "Whirl \"pane\" $(touch pwned) `id` 'x'", "1", true }),
    [](const testing::TestParamInfo<Answer>& info) { return info.param.what; });

TEST_F(LauncherTest, WithNoDisplayAndNoTerminalTheFirstButtonAnswers)
{
    fs::path file = PlaceAddon(home_ / "elsewhere/Whirlpane");
    Outcome run = Launch(file, file.string(), std::nullopt);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("answered \"Oh\""), std::string::npos) << run.output;
    EXPECT_TRUE(HoldsAddon(file));
    EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(LauncherTest, AFileOfThatNameIsReplaced)
{
    fs::create_directories(Folder());
    WriteFile(Folder() / "Whirlpane", "an older module");
    fs::path file = PlaceAddon(home_ / "elsewhere/Whirlpane", fs::perms(0750));

    Outcome run = Launch(file, file.string(), "1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(HoldsAddon(Folder() / "Whirlpane"));
    EXPECT_EQ(fs::status(Folder() / "Whirlpane").permissions(), fs::perms(0750));
}

TEST_F(LauncherTest, TheMovedFileRunsFromItsNewPlace)
{
    // The add-on finds the platform library through an absolute path, wherever it lies.
    fs::path file = PlaceAddon(home_ / "elsewhere/Whirlpane");
    ASSERT_EQ(Launch(file, file.string(), "1").status, 0);
    fs::path installed = Folder() / "Whirlpane";
    ASSERT_TRUE(HoldsAddon(installed));

    Outcome run = Launch(installed, installed.string(), "Oh", "/");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Whirlpane V1.0"), std::string::npos) << run.output;
}

// Other forms of the installed path are not the installed path: they get the install
// alert, and going there leaves the installed file as it is.
TEST_F(LauncherTest, OtherFormsOfTheInstalledPathKeepTheInstalledFile)
{
    fs::path installed = PlaceAddon(Folder() / "Whirlpane");
    fs::path link = home_ / "elsewhere/Whirlpane";
    fs::create_directories(link.parent_path());
    fs::create_symlink(installed, link);

    struct Form {
        fs::path file;
        std::string argv0;
        fs::path folder;
    };
    for (const Form& form : { Form { installed, "./Whirlpane", Folder() },
             Form { installed, "../Screen Savers/Whirlpane", Folder() },
             Form { link, link.string(), home_ } }) {
        SCOPED_TRACE(form.argv0);
        Outcome run = Launch(form.file, form.argv0, "Go there", form.folder);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(kInstallText), std::string::npos) << run.output;
        EXPECT_TRUE(HoldsAddon(installed));
        EXPECT_EQ(Names(Folder()), std::vector<std::string> { "Whirlpane" });
    }
}

// Launched through a link and told to go there, the file itself moves, under the link's
// name: the folder holds the add-on, not a link that leads back to where it was.
TEST_F(LauncherTest, LaunchedThroughALinkTheFileItselfMoves)
{
    struct Form {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // made in order: link, target
    };
    for (const Form& form : {
             Form { "absolute", { { "bin/Whirlpane", "REAL" } } },
             Form { "relative", { { "bin/Whirlpane", "../real/Saver" } } },
             Form { "a link to a link", { { "bin/step", "../real/Saver" }, { "bin/Whirlpane", "step" } } },
         }) {
        SCOPED_TRACE(form.name);
        fs::remove_all(home_ / "bin");
        fs::remove_all(Folder());
        fs::path real = PlaceAddon(home_ / "real/Saver");
        fs::create_directories(home_ / "bin");
        for (const auto& [link, target] : form.links)
            fs::create_symlink(target == "REAL" ? real.string() : target, home_ / link);
        fs::path launched = home_ / "bin/Whirlpane";

        Outcome run = Launch(launched, launched.string(), "Go there");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(fs::exists(fs::symlink_status(real))) << "the file is still at its old place";
        fs::path moved = Folder() / "Whirlpane";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(moved))) << moved << " is not the file";
        EXPECT_TRUE(HoldsAddon(moved));
        EXPECT_EQ(Names(Folder()), std::vector<std::string> { "Whirlpane" });
    }
}

// argv[0] names no file or another file than the one run: the file that was run moves, and
// nothing else does.
TEST_F(LauncherTest, TheFileThatRanMovesWhateverArgv0Says)
{
    fs::path decoy = home_ / "decoy/Whirlpane";
    fs::create_directories(decoy.parent_path());
    WriteFile(decoy, "someone else's file");

    struct Form {
        const char* what;
        std::optional<std::string> argv0;
    };
    for (const Form& form : { Form { "found on PATH", "Whirlpane" },
             Form { "another file's path", decoy.string() },
             Form { "no arguments at all", std::nullopt } }) {
        SCOPED_TRACE(form.what);
        fs::path file = PlaceAddon(home_ / "bin/Whirlpane");
        Outcome run = Launch(file, form.argv0, "1", decoy.parent_path());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(HoldsAddon(Folder() / "Whirlpane"));
        EXPECT_EQ(ReadFile(decoy), "someone else's file");
    }
}

TEST_F(LauncherTest, AcrossFileSystemsTheFileIsCopiedWithItsModeAndRemoved)
{
    std::string pattern = "/dev/shm/whirlpane-launcher-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        GTEST_SKIP() << "no /dev/shm to launch from";
    fs::path away = pattern;
    cleanUp_.push_back(away);
    fs::create_directories(home_ / "data");
    struct stat shm;
    struct stat data;
    ASSERT_EQ(stat(away.c_str(), &shm), 0);
    ASSERT_EQ(stat((home_ / "data").c_str(), &data), 0);
    if (shm.st_dev == data.st_dev)
        GTEST_SKIP() << "/dev/shm and " << home_ << " are one file system here";

    // Over an older file, which goes only once the copy is whole.
    fs::create_directories(Folder());
    WriteFile(Folder() / "Whirlpane", "an older module");
    fs::path file = PlaceAddon(away / "Whirlpane", fs::perms(0750));

    Outcome run = Launch(file, file.string(), "1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(file));
    fs::path installed = Folder() / "Whirlpane";
    EXPECT_TRUE(HoldsAddon(installed));
    EXPECT_EQ(fs::status(installed).permissions(), fs::perms(0750));
    EXPECT_EQ(Names(Folder()), std::vector<std::string> { "Whirlpane" }) << "no copy left behind";

    Outcome again = Launch(installed, installed.string(), "0");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("Whirlpane V1.0"), std::string::npos) << again.output;
}

} // namespace
