// SIGTERM and SIGINT at any moment of the whirlpane command: while it starts, while the first
// picture is drawn, between pictures, while the saver stops, while a recording is written or
// finished, while the settings panel is open or saving. Each run must end soon after the
// signal, by that signal, with no sanitizer's report; a recording at the destination must be
// the previous one or a whole new one, never part of one, with nothing left beside it; the
// settings store must stay readable.

#include "CommandProcess.h"
#include "DisplayTestSupport.h"
#include "SettingsStore.h"
#include "XServer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

using namespace display_test;
using Clock = std::chrono::steady_clock;

namespace {

testing::Environment* const gXServer = testing::AddGlobalTestEnvironment(new XServerEnvironment);

// How long a stop may take before it counts as a hang.
constexpr auto kStopBound = std::chrono::seconds(2);

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The file's bytes, or nothing when there is no such file.
std::optional<std::string> IfThere(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return Contents(path);
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One run of the whirlpane command with its own home, signals at their default actions.
class Whirlpane {
public:
    Whirlpane(const TempDir& home, std::vector<std::string> args, bool display)
        : output_(home.Path("output.txt"))
    {
        started_ = Clock::now();
        pid_ = StartCommand(home, std::move(args), display, output_, WHIRLPANE_LSAN_SUPPRESSIONS);
    }
    ~Whirlpane()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return pid_ > 0; }

    void WaitUntil(std::chrono::milliseconds sinceStart)
    {
        std::this_thread::sleep_until(started_ + sinceStart);
    }

    // Sends the signal; answers when, in milliseconds after the start.
    int Signal(int signal)
    {
        signalled_ = Clock::now();
        kill(pid_, signal);
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(signalled_ - started_).count());
    }

    // The wait status once it has ended; false if it runs on past the bound.
    bool WaitForEnd(int* status)
    {
        auto end = signalled_ + kStopBound;
        while (Clock::now() < end) {
            if (waitpid(pid_, status, WNOHANG) == pid_) {
                ended_ = true;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string Output() const { return Contents(output_); }

private:
    std::string output_;
    pid_t pid_ = -1;
    bool ended_ = false;
    Clock::time_point started_;
    Clock::time_point signalled_;
};

std::string Describe(int status)
{
    if (WIFSIGNALED(status))
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

struct MemoryReader {
    const std::string* bytes;
    size_t position = 0;

    static int Read(GifFileType* gif, GifByteType* into, int length)
    {
        auto* reader = static_cast<MemoryReader*>(gif->UserData);
        size_t count = std::min(static_cast<size_t>(length), reader->bytes->size() - reader->position);
        std::memcpy(into, reader->bytes->data() + reader->position, count);
        reader->position += count;
        return static_cast<int>(count);
    }
};

// A GIF that giflib reads to its end, its trailer last.
bool WholeGif(const std::string& bytes, std::string* problem)
{
    if (bytes.size() < 7 || bytes.rfind("GIF89a", 0) != 0 || bytes.back() != 0x3B) {
        *problem = "cut short (" + std::to_string(bytes.size()) + " bytes, no trailer)";
        return false;
    }
    MemoryReader reader { &bytes };
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, &MemoryReader::Read, &error);
    bool read = gif != nullptr && DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1;
    if (!read)
        *problem = std::string("not readable: ") + GifErrorString(gif != nullptr ? gif->Error : error);
    if (gif != nullptr)
        DGifCloseFile(gif, &error);
    return read;
}

// A PNG that libpng reads whole, its IEND chunk last.
bool WholePng(const std::string& bytes, std::string* problem)
{
    static const char kEnd[] = "\0\0\0\0IEND\xAE\x42\x60\x82";
    if (bytes.size() < 20 || bytes.compare(bytes.size() - 12, 12, kEnd, 12) != 0) {
        *problem = "cut short (" + std::to_string(bytes.size()) + " bytes, no IEND chunk)";
        return false;
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        *problem = std::string("not readable: ") + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    *problem = read ? "not 640 x 480" : std::string("not readable: ") + image.message;
    png_image_free(&image);
    return read && image.width == 640 && image.height == 480;
}

// A WebM video that FFmpeg decodes to its end without a complaint, with at least one frame.
bool WholeWebm(const std::string& bytes, std::string* problem)
{
    TempDir folder;
    std::string path = folder.Path("video.webm");
    std::ofstream(path, std::ios::binary) << bytes;
    std::string report = folder.Path("report");
    std::string command = "ffmpeg -nostdin -v error -i '" + path + "' -f null - >'" + report
        + "' 2>&1 && ffprobe -v error -count_frames -select_streams v:0 -show_entries "
          "stream=nb_read_frames -of csv=p=0 '" + path + "' >>'" + report + "' 2>&1";
    int status = std::system(command.c_str());
    std::string said = Contents(report);
    bool whole = status == 0 && !said.empty() && said.find_first_not_of("0123456789\n") == std::string::npos
        && said != "0\n";
    if (!whole)
        *problem = "not a whole video (" + std::to_string(bytes.size()) + " bytes): " + said;
    return whole;
}

// Whether the bytes of the recording at `path` are a whole picture of its kind.
bool WholeRecording(const std::string& path, const std::string& bytes, std::string* problem)
{
    if (path.ends_with(".png"))
        return WholePng(bytes, problem);
    return path.ends_with(".webm") ? WholeWebm(bytes, problem) : WholeGif(bytes, problem);
}

enum class Kind {
    kSaver,     // run: nothing is written
    kRecording, // record FILE: the file at FILE
    kSettings,  // config: the store
};

struct SignalCase {
    const char* name;
    std::vector<std::string> args;
    Kind kind;
    // When to signal, in milliseconds after the start; SIGTERM and SIGINT take turns.
    std::vector<int> delays;
    // From when on it may have ended by itself (0: never); a signal sent after that may come
    // too late to count.
    int endsByItself = 0;
};

void PrintTo(const SignalCase& signalCase, std::ostream* out)
{
    *out << signalCase.name;
}

const char* const kPrevious = "the previous recording";

class SignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, EndsAtOnceByTheSignalAndLeavesNothingHalfWritten)
{
    const SignalCase& signalCase = GetParam();
    for (size_t i = 0; i < signalCase.delays.size(); i++) {
        int delay = signalCase.delays[i];
        int signal = i % 2 == 0 ? SIGTERM : SIGINT;
        // Every other pair of runs records over an earlier recording.
        bool previous = (i / 2) % 2 == 0;
        SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(delay) + " ms");

        TempDir home;
        std::vector<std::string> args = signalCase.args;
        std::string recording;
        if (signalCase.kind == Kind::kRecording) {
            ASSERT_EQ(mkdir(home.Path("out").c_str(), 0755), 0);
            recording = home.Path("out/" + args[1]);
            args[1] = recording;
            if (previous)
                std::ofstream(recording) << kPrevious;
        }
        SettingsStore store(home.Path("config/whirlpane/settings"));
        if (signalCase.kind == Kind::kSettings) {
            // A cycle speed beyond the slider's end: the panel hands back 10, and the store is
            // written as the panel closes.
            BMessage archive;
            archive.AddInt32("CycleSpeed", 50);
            std::string error;
            ASSERT_TRUE(store.Save(archive, &error)) << error;
        }

        Whirlpane whirlpane(home, args, signalCase.kind != Kind::kRecording);
        ASSERT_TRUE(whirlpane.Started());
        whirlpane.WaitUntil(std::chrono::milliseconds(delay));
        // What stands under the recording's name at that moment, were the process to die.
        std::optional<std::string> seen;
        if (signalCase.kind == Kind::kRecording)
            seen = IfThere(recording);
        int sent = whirlpane.Signal(signal);
        int status = 0;
        ASSERT_TRUE(whirlpane.WaitForEnd(&status))
            << "still running " << kStopBound.count() << " s after the signal\n"
            << whirlpane.Output();
        std::string output = whirlpane.Output();

        bool bySignal = (WIFSIGNALED(status) && WTERMSIG(status) == signal)
            || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal);
        bool byItself = signalCase.endsByItself > 0 && sent >= signalCase.endsByItself
            && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(bySignal || byItself)
            << Describe(status) << ", signalled " << sent << " ms after the start\n" << output;
        EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
        EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;

        if (signalCase.kind == Kind::kRecording) {
            // What stood before (the previous recording, or no file), or a whole new recording
            // that the recorder finished before the process went; the same at the moment of
            // the signal; nothing beside it.
            std::string name = recording.substr(recording.rfind('/') + 1);
            std::optional<std::string> before;
            if (previous)
                before = kPrevious;
            std::optional<std::string> left = IfThere(recording);
            EXPECT_EQ(FilesIn(home.Path("out")),
                left ? std::vector<std::string> { name } : std::vector<std::string> {});
            auto expected = [&](const std::optional<std::string>& bytes, std::string* problem) {
                *problem = bytes ? "another file" : "missing";
                return bytes == before || (bytes && WholeRecording(recording, *bytes, problem));
            };
            std::string problem;
            EXPECT_TRUE(expected(seen, &problem))
                << "under its name at the signal, " << name << " was " << problem;
            EXPECT_TRUE(expected(left, &problem))
                << "left under its name, " << name << " is " << problem;
            bool finished = output.find("recorded ") != std::string::npos;
            EXPECT_EQ(left != before, finished)
                << (finished ? "recorded, but not put in place\n"
                             : "replaced, yet the recording was never finished\n")
                << output;
        }
        if (signalCase.kind == Kind::kSettings) {
            std::string warning;
            BMessage stored = store.Load(&warning);
            int32 cycleSpeed = 0;
            EXPECT_EQ(warning, "");
            EXPECT_EQ(stored.FindInt32("CycleSpeed", &cycleSpeed), B_OK);
            EXPECT_TRUE(cycleSpeed == 50 || cycleSpeed == 10) << cycleSpeed;
            EXPECT_EQ(FilesIn(home.Path("config/whirlpane")), std::vector<std::string> { "settings" });
        }
        if (HasFailure())
            return;
    }
}

const std::vector<int> kSpread = { 0, 5, 20, 50, 100, 300, 1000 };

INSTANTIATE_TEST_SUITE_P(Moments, SignalTest,
    testing::Values(
        // Each picture drawn ring by ring for seconds: the signal comes during the first one.
        SignalCase { "WindowWhileDrawing", { "run", "--window" }, Kind::kSaver, kSpread },
        // Each picture drawn at once: the signal comes in the gap after it.
        SignalCase { "WindowBetweenPictures",
            { "run", "--window", "--drawing-speed", "11", "--drawing-gap", "10" }, Kind::kSaver,
            { 50, 300, 1000 } },
        SignalCase { "WindowThroughTheBlanketEntryPoints", { "run", "--window", "--blanket" },
            Kind::kSaver, { 20, 300 } },
        SignalCase { "FullScreen", { "run" }, Kind::kSaver, { 0, 20, 100, 300, 1000 } },
        // Around the moment it stops by itself.
        SignalCase { "WindowWhileStopping", { "run", "--window", "--seconds", "0.4" },
            Kind::kSaver, { 380, 400, 410, 420, 450 }, 400 },
        SignalCase { "SettingsPanel", { "config", "--seconds", "0.6" }, Kind::kSettings,
            { 0, 5, 20, 50, 100, 300, 580, 600, 610, 620, 650 }, 600 },
        // The last frame is due 50 ms before the end; the file is finished after it.
        SignalCase { "GifRecording", { "record", "out.gif", "--seconds", "1.2" },
            Kind::kRecording, { 0, 5, 20, 50, 100, 300, 1000, 1130, 1150, 1160, 1170, 1200 },
            1150 },
        SignalCase { "WebmRecording", { "record", "out.webm", "--seconds", "1.2" },
            Kind::kRecording, { 0, 20, 300, 1000, 1150, 1170, 1200 }, 1150 },
        SignalCase { "PngRecording", { "record", "out.png", "--seconds", "1.2" },
            Kind::kRecording, { 0, 5, 20, 50, 100, 300, 1000, 1180, 1200, 1210, 1220, 1250 },
            1200 }),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

} // namespace
