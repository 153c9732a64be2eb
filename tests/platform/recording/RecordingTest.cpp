// Recording a screen with no display: an animated GIF sampled at a fixed rate, or one PNG
// frame, read back with giflib and libpng.
#include "DisplayTestSupport.h"

#include <platform/Presenters.h>

#include <gif_lib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

using namespace display_test;
using Clock = std::chrono::steady_clock;

namespace {

const rgb_color kRed = Rgb(255, 0, 0);
const rgb_color kGreen = Rgb(0, 255, 0);
const rgb_color kBlue = Rgb(0, 0, 255);
const rgb_color kYellow = Rgb(255, 255, 0);
const rgb_color kCyan = Rgb(0, 255, 255);
const rgb_color kWhite = Rgb(255, 255, 255);

// The progress reports of one recording, as the host would see them.
class ProgressLog {
public:
    // The returned callback holds a bare pointer to this log, so the log must outlive the
    // recording that reports to it. The tests declare the log before the screen, which destroys
    // them in the right order.
    std::function<void(const platform::RecordingProgress&)> Reporter()
    {
        // The reports come from the recording while the test thread waits, so the list and the
        // finishing time change under one lock, and every waiter is woken to check its own
        // condition again.
        return [this](const platform::RecordingProgress& progress) {
            std::lock_guard<std::mutex> lock(lock_);
            reports_.push_back(progress);
            if (progress.finished)
                finishedAt_ = Clock::now();
            changed_.notify_all();
        };
    }

    // Also returns true when the recording has finished with fewer frames, so a failed recording
    // ends the wait at once instead of using up the 20 seconds. True therefore doesn't prove that
    // `count` frames exist: callers check the error or the count afterwards. Reports that came
    // before the call count too, as the condition is tested before sleeping.
    bool WaitForFrames(int count)
    {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] {
            return !reports_.empty() && (reports_.back().framesWritten >= count || reports_.back().finished);
        });
    }

    // False means that 20 seconds passed without a finished report. A recording that ended with an
    // error counts as finished, so the error has to be read from the last report.
    bool WaitForEnd()
    {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(20),
            [&] { return !reports_.empty() && reports_.back().finished; });
    }

    // Hands out a copy made under the lock, so the caller can go through it while further reports
    // arrive. It may be empty, so check that before calling back() unless a wait has already
    // succeeded.
    std::vector<platform::RecordingProgress> Reports()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return reports_;
    }

    Clock::time_point FinishedAt()
    {
        std::lock_guard<std::mutex> lock(lock_);
        return finishedAt_;
    }

private:
    // Guards the reports and the finishing time below.
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<platform::RecordingProgress> reports_;
    // Stays at the clock's epoch until a finished report arrives, so it means something only after
    // WaitForEnd has returned true.
    Clock::time_point finishedAt_ {};
};

// The factory keeps its own copy of the options: changing them after this call has no effect on
// the recording. The copy still reports to the same ProgressLog.
platform::ScreenPresenterFactory Recorder(platform::RecordingOptions options)
{
    return [options] { return platform::MakeRecordingPresenter(options); };
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        // DGifCloseFile wants somewhere to put an error code. Nothing can be done about one here,
        // and the decoded frames have been used by then.
        int ignored;
        DGifCloseFile(gif, &ignored);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// Decodes the whole file into memory, so the frames can be looked up in any order. On failure it
// marks the test as failed and returns null, but the test goes on, so callers need an ASSERT
// before using the result.
GifFile ReadGif(const std::string& path)
{
    int error = 0;
    GifFile gif(DGifOpenFileName(path.c_str(), &error));
    // The reason sits in two places: an open that fails leaves it in `error`, as there is no
    // GifFileType to hold it, while a failed DGifSlurp leaves it in gif->Error.
    if (gif == nullptr || DGifSlurp(gif.get()) != GIF_OK) {
        ADD_FAILURE() << path << " does not decode: " << GifErrorString(gif ? gif->Error : error);
        return nullptr;
    }
    return gif;
}

// The colour a frame shows at (x, y), through the frame's own colour table.
rgb_color GifColorAt(const GifFileType* gif, int frame, int x, int y)
{
    const SavedImage& image = gif->SavedImages[frame];
    // A frame's own table takes precedence over the file's shared one, as GIF has it.
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap
                                                                     : gif->SColorMap;
    // The raster has one byte per pixel in rows of the frame's own width: (100, 200) in a frame
    // 640 wide is byte 200 * 640 + 100 = 128100. The coordinates count from the frame's corner,
    // which is the screen's corner only when Left and Top are 0.
    const GifColorType& color = map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
    return Rgb(color.Red, color.Green, color.Blue);
}

// Compares red, green and blue alone. The channels are cast to int for the message because a uint8
// would be printed as a character.
MATCHER_P(IsColor, expected, "")
{
    *result_listener << "is (" << int(arg.red) << ", " << int(arg.green) << ", "
                     << int(arg.blue) << ")";
    return arg.red == expected.red && arg.green == expected.green && arg.blue == expected.blue;
}

// Records one second while the palette and the picture change part of the way, then checks the
// timing, the frame count and the colours of the first and last frames. The first must show the
// old state and the last the new one.
TEST(GifRecordingTest, RecordsWholeFramesWithTheirColoursAtTheFixedRate)
{
    TempDir dir;
    ProgressLog log;
    platform::RecordingOptions options;
    options.path = dir.Path("saver.gif");
    // In microseconds: one second at 20 frames per second makes the 20 frames expected below, 50
    // ms apart.
    options.duration = 1000000;
    options.framesPerSecond = 20;
    options.progress = log.Reporter();

    Screen screen(Recorder(options));
    ASSERT_EQ(screen.Status(), B_OK);
    DrawQuarters(screen.FrameBuffer());
    Palette first { { 1, kRed }, { 2, kGreen }, { 3, kBlue } };
    screen->SetColorList(first.entries, 0, 255);
    // Taken before Show, so the measured time can only be longer than the recording's own, and the
    // lower limit below holds on a slow machine too.
    Clock::time_point shown = Clock::now();
    screen->Show();

    // Once some frames are in, the module's threads recolour and draw, as they always do.
    ASSERT_TRUE(log.WaitForFrames(5));
    // Five frames are already written with the first palette, so frame 0 can't pick up these
    // colours, and there are frames left to show them.
    Palette second { { 1, kYellow }, { 2, kCyan }, { 3, kBlue }, { 9, kWhite } };
    screen->SetColorList(second.entries, 0, 255);
    // Fills rows 470 to 479 with index 9. The point (100, 475) lies in them and so goes from red
    // to white, while the other points keep their index and change only through the palette.
    std::memset(screen.FrameBuffer() + 470 * 640, 9, 10 * 640);

    ASSERT_TRUE(log.WaitForEnd());
    // Frame 19 is due 950 ms after Show: the frames were taken over time, not all at once.
    EXPECT_GE(log.FinishedAt() - shown, std::chrono::milliseconds(950));
    screen.Quit();

    auto reports = log.Reports();
    EXPECT_EQ(reports.back().error, "");
    EXPECT_EQ(reports.back().framesWritten, 20);
    EXPECT_EQ(reports.back().framesTotal, 20);

    GifFile gif = ReadGif(options.path);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->SWidth, 640);
    EXPECT_EQ(gif->SHeight, 480);
    ASSERT_EQ(gif->ImageCount, 20);
    int centiseconds = 0;
    for (int i = 0; i < gif->ImageCount; i++) {
        const GifImageDesc& desc = gif->SavedImages[i].ImageDesc;
        EXPECT_EQ(desc.Left, 0);
        EXPECT_EQ(desc.Top, 0);
        EXPECT_EQ(desc.Width, 640);
        EXPECT_EQ(desc.Height, 480);
        // Colours change during the recording, so one table shared by the file could not give both
        // frame 0 and frame 19 their right colours.
        ASSERT_NE(desc.ColorMap, nullptr) << "frame " << i << " has no colour table of its own";
        EXPECT_EQ(desc.ColorMap->ColorCount, 256);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control), GIF_OK);
        centiseconds += control.DelayTime;
    }
    // GIF delays are in hundredths of a second: 20 frames of 50 ms are 20 * 5 = 100, the full
    // second.
    EXPECT_EQ(centiseconds, 100);

    EXPECT_THAT(GifColorAt(gif.get(), 0, 10, 10), IsColor(kBlue));
    EXPECT_THAT(GifColorAt(gif.get(), 0, 100, 200), IsColor(kRed));
    EXPECT_THAT(GifColorAt(gif.get(), 0, 500, 200), IsColor(kGreen));
    EXPECT_THAT(GifColorAt(gif.get(), 0, 100, 475), IsColor(kRed));
    EXPECT_THAT(GifColorAt(gif.get(), 19, 10, 10), IsColor(kBlue));
    EXPECT_THAT(GifColorAt(gif.get(), 19, 100, 200), IsColor(kYellow));
    EXPECT_THAT(GifColorAt(gif.get(), 19, 500, 200), IsColor(kCyan));
    EXPECT_THAT(GifColorAt(gif.get(), 19, 100, 475), IsColor(kWhite));
}

// The recording is set to last a minute, so Quit comes long before its end. The file must still
// decode and hold as many frames as the last report says, even if Show was never called.
TEST(GifRecordingTest, QuittingEarlyFinishesTheFileWithTheFramesSoFar)
{
    for (bool show : { true, false }) {
        SCOPED_TRACE(show ? "shown" : "never shown");
        TempDir dir;
        ProgressLog log;
        platform::RecordingOptions options;
        options.path = dir.Path("short.gif");
        options.duration = 60000000;
        options.progress = log.Reporter();

        Screen screen(Recorder(options));
        ASSERT_EQ(screen.Status(), B_OK);
        if (show) {
            screen->Show();
            ASSERT_TRUE(log.WaitForFrames(3));
        }
        screen.Quit();

        // Quitting waits for the recording to be closed.
        auto reports = log.Reports();
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(reports.back().finished);
        EXPECT_EQ(reports.back().error, "");
        // Without Show there is still one frame, so the file is never a GIF with no picture in it.
        EXPECT_GE(reports.back().framesWritten, show ? 3 : 1);
        GifFile gif = ReadGif(options.path);
        ASSERT_NE(gif, nullptr);
        EXPECT_EQ(gif->ImageCount, reports.back().framesWritten);
    }
}

// The pixels stay palette indices, row after row with no padding, so they can be compared directly
// with a frame buffer. A colour type of -1 means that nothing has been read.
struct PngPicture {
    int width = 0;
    int height = 0;
    int colorType = -1;
    std::vector<uint8> indices;
    std::vector<png_color> palette;
};

// Returns false if the file can't be opened or libpng finds an error in it. The result goes into
// `picture`, whose indices are appended, so pass a new one for each file.
bool ReadPng(const std::string& path, PngPicture* picture)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where setjmp then returns nonzero. It
    // has to come before the first call that reads, and this branch must release everything
    // acquired above it.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // The identity transform leaves the samples as they are stored, so a picture with 8-bit
    // palette indices gives one byte per pixel and the copy below can take `width` bytes from each
    // row.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    picture->width = static_cast<int>(png_get_image_width(png, info));
    picture->height = static_cast<int>(png_get_image_height(png, info));
    picture->colorType = png_get_color_type(png, info);
    // The rows and the palette belong to libpng's structures and go when those are destroyed,
    // hence the copies.
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < picture->height; y++)
        picture->indices.insert(picture->indices.end(), rows[y], rows[y] + picture->width);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count) != 0)
        picture->palette.assign(colors, colors + count);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// The picture and colours change right after Show, well before the frame's time of 500 ms. A
// recorder that took its frame at Show would write the first palette and miss the white band.
TEST(PngRecordingTest, WritesTheFrameAsItIsAtTheGivenTime)
{
    TempDir dir;
    ProgressLog log;
    platform::RecordingOptions options;
    // The extension is in capitals on purpose: the format has to be found in either case.
    options.path = dir.Path("frame.PNG");
    options.frameTime = 500000;
    options.progress = log.Reporter();

    Screen screen(Recorder(options));
    ASSERT_EQ(screen.Status(), B_OK);
    DrawQuarters(screen.FrameBuffer());
    Palette first { { 1, kRed }, { 2, kGreen }, { 3, kBlue } };
    screen->SetColorList(first.entries, 0, 255);
    Clock::time_point shown = Clock::now();
    screen->Show();
    // What the screen shows at the frame's time is what counts, not what it showed at first.
    Palette second { { 1, kYellow }, { 2, kCyan }, { 3, kBlue }, { 9, kWhite } };
    screen->SetColorList(second.entries, 0, 255);
    std::memset(screen.FrameBuffer() + 470 * 640, 9, 10 * 640);

    ASSERT_TRUE(log.WaitForEnd());
    EXPECT_GE(log.FinishedAt() - shown, std::chrono::milliseconds(500));
    screen.Quit();
    auto reports = log.Reports();
    EXPECT_EQ(reports.back().error, "");
    EXPECT_EQ(reports.back().framesWritten, 1);

    PngPicture picture;
    ASSERT_TRUE(ReadPng(options.path, &picture));
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    EXPECT_EQ(picture.colorType, PNG_COLOR_TYPE_PALETTE);
    // Builds the same picture separately, so that every pixel is compared and not just a few
    // points.
    std::vector<uint8> expected(640 * 480);
    DrawQuarters(expected.data());
    std::memset(expected.data() + 470 * 640, 9, 10 * 640);
    EXPECT_TRUE(picture.indices == expected) << "the pixels differ from the frame buffer";
    ASSERT_EQ(picture.palette.size(), 256u);
    // These are the entries the test sets itself. Entry 1 tells the palettes apart: it was red at
    // first and must now be yellow.
    for (int index : { 1, 2, 3, 9 }) {
        const png_color& color = picture.palette[index];
        EXPECT_THAT(Rgb(color.red, color.green, color.blue), IsColor(second.entries[index]))
            << "entry " << index;
    }
}

struct FailureCase {
    const char* name;
    std::string path; // under the test's folder unless absolute
    platform::RecordingFormat format;
    bool opens;          // the failure shows only while writing
    const char* message; // part of the error
};

// GoogleTest finds this overload through the argument's type and uses it to show the parameter,
// instead of dumping the struct's bytes.
void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.path;
}

class RecordingFailureTest : public testing::TestWithParam<FailureCase> {};

// An error shows in one of two places. If the recorder can't open its file, the screen's status is
// bad and LastPresentationError has the reason. If it fails while writing, the last progress
// report has it, and LastPresentationError must say the same.
TEST_P(RecordingFailureTest, IsReportedClearly)
{
    const FailureCase& failure = GetParam();
    TempDir dir;
    std::string path = failure.path[0] == '/' ? failure.path : dir.Path(failure.path);
    if (failure.opens && access(path.c_str(), W_OK) != 0)
        GTEST_SKIP() << path << " cannot be written here";

    ProgressLog log;
    platform::RecordingOptions options;
    options.path = path;
    // /dev/full has no extension to tell the format by, so those cases name it themselves.
    options.format = failure.format;
    options.duration = 1000000;
    // The PNG is due at once, so its failure comes without a wait.
    options.frameTime = 0;
    options.progress = log.Reporter();
    Screen screen(Recorder(options));

    std::string error;
    if (!failure.opens) {
        EXPECT_NE(screen.Status(), B_OK);
        error = platform::LastPresentationError();
    } else {
        ASSERT_EQ(screen.Status(), B_OK);
        screen->Show();
        ASSERT_TRUE(log.WaitForEnd());
        error = log.Reports().back().error;
        EXPECT_EQ(platform::LastPresentationError(), error);
        screen.Quit();
    }
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(failure.message), std::string::npos) << error;

    // A device stays what it is; nothing is left behind in a folder.
    struct stat status;
    // The device must still be a character device: a recorder that moved a finished file over the
    // name would have put a regular file in its place.
    if (failure.path[0] == '/')
        EXPECT_TRUE(stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode));
    else
        EXPECT_NE(stat(path.c_str(), &status), 0) << path << " was left behind";
}

// The last argument makes each case's name part of the test's name, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, RecordingFailureTest,
    testing::Values(
        FailureCase { "GifInMissingFolder", "missing/saver.gif",
            platform::RecordingFormat::kFromExtension, false, "No such file or directory" },
        FailureCase { "PngInMissingFolder", "missing/saver.png",
            platform::RecordingFormat::kFromExtension, false, "No such file or directory" },
        FailureCase { "WebmInMissingFolder", "missing/saver.webm",
            platform::RecordingFormat::kFromExtension, false, "No such file or directory" },
        FailureCase { "UnknownKind", "saver.bmp", platform::RecordingFormat::kFromExtension,
            false, "FILE.gif, FILE.webm or FILE.png" },
        // The video's header is written as it opens.
        FailureCase { "WebmOnFullDisk", "/dev/full", platform::RecordingFormat::kWebm, false,
            "No space left on device" },
        FailureCase { "GifOnFullDisk", "/dev/full", platform::RecordingFormat::kGif, true,
            "No space left on device" },
        FailureCase { "PngOnFullDisk", "/dev/full", platform::RecordingFormat::kPng, true,
            "No space left on device" }),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to make comparisons
    // with a fixed list reliable.
    std::sort(names.begin(), names.end());
    return names;
}

// A file that can't be opened gives an empty string, which differs from kPrevious, so a missing
// recording fails the comparison as a changed one does.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const char* const kPrevious = "the previous recording";

// A long recording of the test picture into `path`, with the screen shown and, for a GIF,
// two frames in.
std::unique_ptr<Screen> StartRecording(const std::string& path, ProgressLog* log)
{
    // Both times are a minute, so a GIF is still being recorded and a PNG's frame isn't due yet
    // when the caller looks at the folder. The caller's Quit is what completes the file.
    platform::RecordingOptions options;
    options.path = path;
    options.duration = 60000000;
    options.frameTime = 60000000;
    options.progress = log->Reporter();
    auto screen = std::make_unique<Screen>(Recorder(options));
    EXPECT_EQ(screen->Status(), B_OK);
    if (screen->Status() != B_OK)
        return nullptr;
    DrawQuarters(screen->FrameBuffer());
    (*screen)->Show();
    // The wait also ends if the recording fails, which lets the test with the file size limit get
    // past here and read the error.
    if (path.ends_with(".gif")) {
        EXPECT_TRUE(log->WaitForFrames(2));
    }
    return screen;
}

// Decodes the file according to its extension. The two GIF frames are those StartRecording waited
// for. A failed ASSERT leaves only this function, not the test that called it.
void ExpectWholeRecording(const std::string& path)
{
    if (path.ends_with(".gif")) {
        GifFile gif = ReadGif(path);
        ASSERT_NE(gif, nullptr);
        EXPECT_GE(gif->ImageCount, 2);
    } else if (path.ends_with(".webm")) {
        // The path stands between single quotes for the shell, so it must not contain one itself.
        // The script's exit status is the result, and its output is dropped.
        std::string check = "python3 '" WHIRLPANE_WEBM_CHECK "' '" + path + "' >/dev/null";
        EXPECT_EQ(std::system(check.c_str()), 0) << path << " is not a whole WebM file";
    } else {
        PngPicture picture;
        EXPECT_TRUE(ReadPng(path, &picture)) << path << " does not decode";
        EXPECT_EQ(picture.width, 640);
    }
}

struct ReplacementCase {
    const char* name;
    const char* file;
    bool throughLink; // the name is a symbolic link to the previous recording
};

void PrintTo(const ReplacementCase& replacement, std::ostream* out)
{
    *out << replacement.name;
}

class RecordingReplacementTest : public testing::TestWithParam<ReplacementCase> {};

// Follows one replacement from start to end: the old bytes stay readable during the recording, and
// after Quit the name holds a whole new file with the old permissions and nothing beside it.
TEST_P(RecordingReplacementTest, ThePreviousRecordingStaysUntilTheNewOneIsWhole)
{
    const ReplacementCase& replacement = GetParam();
    TempDir dir;
    std::string path = dir.Path(replacement.file);
    // `path` is what the recorder is given, `target` is the file that holds the bytes, and
    // `folder` is where the unfinished file is expected. Without a link the first two are the
    // same. With one, the target is in "kept", so the link isn't counted among the folder's files.
    std::string target = path;
    std::string folder = dir.Path("");
    if (replacement.throughLink) {
        folder = dir.Path("kept");
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        target = folder + "/" + replacement.file;
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    }
    std::ofstream(target) << kPrevious;
    // A mode that no usual umask gives a new file.
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);

    ProgressLog log;
    std::unique_ptr<Screen> screen = StartRecording(path, &log);
    ASSERT_NE(screen, nullptr);
    // While the new one is being written, beside it under another name, the previous one is
    // there as it was.
    EXPECT_TRUE(Contents(target) == kPrevious) << target << " changed before the end";
    // The previous recording and the unfinished new one.
    EXPECT_EQ(FilesIn(folder).size(), 2u);
    // The new file takes the old one's place by the time this returns. A PNG is written here too,
    // although its frame time is still far off.
    screen->Quit();
    ASSERT_FALSE(log.Reports().empty());
    EXPECT_EQ(log.Reports().back().error, "");

    ExpectWholeRecording(target);
    struct stat status;
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(status.st_mode & 07777, 0604u) << "the replaced file's permissions are not kept";
    EXPECT_EQ(FilesIn(folder), std::vector<std::string> { replacement.file });
    if (replacement.throughLink) {
        // lstat looks at the link itself, where stat would follow it to the target and could not
        // tell whether the link is still there.
        ASSERT_EQ(lstat(path.c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced, not the file it names";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordingReplacementTest,
    testing::Values(ReplacementCase { "Gif", "saver.gif", false },
        ReplacementCase { "Png", "saver.png", false },
        ReplacementCase { "Webm", "saver.webm", false },
        ReplacementCase { "GifThroughALink", "saver.gif", true }),
    [](const testing::TestParamInfo<ReplacementCase>& info) { return info.param.name; });

// A file size limit makes the writing fail part of the way, as a full disk would.
TEST(RecordingFailureTest, LeavesThePreviousRecordingAsItWas)
{
    for (const char* file : { "saver.gif", "saver.png" }) {
        SCOPED_TRACE(file);
        TempDir dir;
        std::string path = dir.Path(file);
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the limit is set.
        std::ofstream(path) << kPrevious;

        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        // Only the soft limit is lowered, so the process may raise it again afterwards. At 2000
        // bytes, the 22 bytes of the previous recording fit but the new one doesn't.
        small.rlim_cur = 2000;
        // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit
        // fails with EFBIG instead, which is the error looked for below. This has to come before
        // the limit is set.
        void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ProgressLog log;
        std::unique_ptr<Screen> screen = StartRecording(path, &log);
        if (screen != nullptr)
            screen->Quit();
        // The limit and the signal handling apply to the whole process, so both are put back once
        // Quit has finished the writing and before any assertion can leave the loop.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        ASSERT_FALSE(log.Reports().empty());

        std::string error = log.Reports().back().error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
        EXPECT_TRUE(Contents(path) == kPrevious) << path << " was changed";
        // The unfinished file must be gone as well: the previous recording is alone in the folder.
        EXPECT_EQ(FilesIn(dir.Path("")), std::vector<std::string> { file });
    }
}

// Each pass needs the one before it to have let go of everything, or the new screen's status would
// not be B_OK. Quit follows Show at once, and even so each file must hold at least one frame.
TEST(RecordingScreenTest, EachQuitFreesTheDisplayForTheNextScreen)
{
    // A saver is started and stopped many times in one process.
    TempDir dir;
    for (int run = 0; run < 5; run++) {
        platform::RecordingOptions options;
        options.path = dir.Path("run" + std::to_string(run) + ".gif");
        Screen screen(Recorder(options));
        ASSERT_EQ(screen.Status(), B_OK) << "run " << run;
        DrawQuarters(screen.FrameBuffer());
        screen->Show();
        screen.Quit();
        GifFile gif = ReadGif(options.path);
        ASSERT_NE(gif, nullptr);
        EXPECT_GE(gif->ImageCount, 1);
    }
}

} // namespace
