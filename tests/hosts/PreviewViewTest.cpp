// The settings window's preview where the frames come down a socket (Wayland): each frame is
// drawn into the window's backing store as it comes, its shape kept, and a stream that breaks
// the format ends with the reason. The window is never shown: its views draw all the same.
#include "Preview.h"

#include <Window.h>
#include <platform/Windows.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

const uint32_t kColours[4] = { 0xff000000u, 0xffc87828u, 0xff1e5adcu, 0xfffab464u };

// A frame of the stream: a 64 x 48 block of index 3 at the top left, the left half 1 and
// the right half 2, as the test add-on draws it; the palette goes unless `keepPalette`.
std::vector<uint8_t> Frame(uint32_t width, uint32_t height, bool keepPalette)
{
    std::vector<uint8_t> bytes(16, 0);
    uint32_t fields[3] = { width, height, keepPalette ? platform::kFrameKeepsPalette : 0 };
    std::memcpy(bytes.data(), "WPF1", 4);
    std::memcpy(bytes.data() + 4, fields, sizeof fields);
    if (!keepPalette) {
        for (uint32_t colour : kColours)
            bytes.insert(bytes.end(), { uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour) });
        bytes.resize(16 + 768, 0);
    }
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            bytes.push_back(x < 64 && y < 48 ? 3 : x < width / 2 ? 1 : 2);
    return bytes;
}

// The settings window's layout: a 320 x 240 preview area at (320, 10), the frames' view in it.
struct PreviewWindow {
    BWindow* window = new BWindow(BRect(0, 0, 649, 289), "settings", B_TITLED_WINDOW, 0);
    PreviewView* view = new PreviewView(BRect(0, 0, 319, 239));

    PreviewWindow()
    {
        BView* area = new BView(BRect(320, 10, 639, 249), "preview", B_FOLLOW_NONE, 0);
        area->SetViewColor({ 0, 0, 0, 255 });
        window->Lock();
        window->AddChild(area);
        area->AddChild(view);
        window->Invalidate();
        window->UpdateIfNeeded();
        window->Unlock();
    }
    ~PreviewWindow() { window->PostMessage(B_QUIT_REQUESTED); }

    // What the backing store shows of the area, as 0xffRRGGBB rows 320 apart.
    std::vector<uint32_t> Area()
    {
        std::vector<uint32_t> pixels, area;
        int width = 0, height = 0;
        platform::ReadWindowPixels(window, &pixels, &width, &height);
        for (int y = 10; y < 250; y++)
            for (int x = 320; x < 640; x++)
                area.push_back(pixels[static_cast<size_t>(y) * width + x]);
        return area;
    }
};

// The frames sent down a socket pair from a thread, then the end; what the reader said.
std::string Stream(PreviewWindow& preview, const std::vector<std::vector<uint8_t>>& frames)
{
    int ends[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    std::thread sender([&] {
        for (const std::vector<uint8_t>& frame : frames)
            if (send(ends[0], frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size()))
                break;
        close(ends[0]);
    });
    std::string error = ShowStreamedFrames(ends[1], preview.view, preview.window);
    // A refused stream leaves the sender in the middle of its frames.
    shutdown(ends[1], SHUT_RDWR);
    sender.join();
    close(ends[1]);
    return error;
}

// Where the area shows something other than the 640 x 480 frame halved.
int WrongPixels(const std::vector<uint32_t>& area)
{
    int wrong = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            wrong += area[y * 320 + x] != kColours[x < 32 && y < 24 ? 3 : x < 160 ? 1 : 2];
    return wrong;
}

TEST(PreviewViewTest, EachFrameIsDrawnAsItComesAtTheSizeShown)
{
    PreviewWindow preview;
    // A wide frame first, its bars black; then the 4:3 frame, its palette kept.
    EXPECT_EQ(Stream(preview, { Frame(640, 240, false), Frame(640, 480, true) }), "");
    EXPECT_EQ(WrongPixels(preview.Area()), 0);

    // From 4:3 to wide again: bars of 60 rows, black above and below a picture 320 x 120.
    EXPECT_EQ(Stream(preview, { Frame(640, 240, false) }), "");
    std::vector<uint32_t> area = preview.Area();
    EXPECT_EQ(area[30 * 320 + 100], kColours[0]) << "the bar above";
    EXPECT_EQ(area[200 * 320 + 100], kColours[0]) << "the bar below";
    EXPECT_EQ(area[61 * 320 + 100], kColours[1]);
    EXPECT_EQ(area[61 * 320 + 10], kColours[3]);
    EXPECT_EQ(area[178 * 320 + 300], kColours[2]);
}

TEST(PreviewViewTest, FramesThatFindTheWindowHeldAreDrawnWithItLater)
{
    // As when the settings window stops the preview, holding the window: the reader never
    // waits for it, and the frame shows at the window's next drawing.
    PreviewWindow preview;
    ASSERT_TRUE(preview.window->Lock());
    std::string error;
    std::thread reader([&] { error = Stream(preview, { Frame(640, 480, false) }); });
    reader.join();
    EXPECT_EQ(error, "");
    preview.window->UpdateIfNeeded();
    preview.window->Unlock();
    EXPECT_EQ(WrongPixels(preview.Area()), 0);
}

TEST(PreviewViewTest, AStreamThatBreaksItsFormatEndsWithTheReason)
{
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> frames;
        const char* error;
    };
    std::vector<uint8_t> huge = Frame(4, 2, false);
    uint32_t side = 1u << 20;
    std::memcpy(huge.data() + 4, &side, 4);
    std::vector<uint8_t> cut = Frame(640, 480, true);
    cut.resize(cut.size() / 2);
    const Case cases[] = {
        { "a size past the limit", { Frame(640, 480, false), huge }, "not in the stream's format" },
        { "no palette yet", { Frame(640, 480, true) }, "without its palette" },
        { "cut short", { Frame(640, 480, false), cut }, "ended in the middle" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewWindow preview;
        std::string error = Stream(preview, c.frames);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
