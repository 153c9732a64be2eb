// The screen's frames sent down a socket to another process: what arrives is the screen with
// its colours, the sender notices the receiver going and never waits on one that stopped
// reading, and the receiver refuses what is not a whole frame of the format.
#include "DisplayTestSupport.h"

#include <platform/FrameStream.h>
#include <platform/Presenters.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

using namespace display_test;
using Clock = std::chrono::steady_clock;

namespace {

// Both ends of a stream socket, closed at the end.
struct SocketPair {
    int sender = -1;
    int receiver = -1;
    explicit SocketPair(int type = SOCK_STREAM)
    {
        int ends[2];
        if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends) == 0) {
            sender = ends[0];
            receiver = ends[1];
        }
    }
    ~SocketPair()
    {
        CloseReceiver();
        if (sender >= 0)
            close(sender);
    }
    void CloseReceiver()
    {
        if (receiver >= 0)
            close(receiver);
        receiver = -1;
    }
};

uint32_t Argb(rgb_color color)
{
    return 0xff000000u | (uint32_t(color.red) << 16) | (uint32_t(color.green) << 8) | color.blue;
}

// A presenter sending the test picture, opened and shown.
struct Sender {
    std::vector<uint8> frame = std::vector<uint8>(640 * 480);
    std::atomic<int> ended { 0 };
    std::unique_ptr<platform::ScreenPresenter> presenter;

    explicit Sender(int socket, int framesPerSecond = 50)
        : presenter(platform::MakeFrameStreamPresenter(socket, framesPerSecond, [this] { ended++; }))
    {
        DrawQuarters(frame.data());
    }
    status_t Open() { return presenter->Open("saver", frame.data(), 640, 480); }
};

TEST(FrameStreamTest, FramesArriveWholeWithTheColoursOfTheMoment)
{
    SocketPair sockets;
    ASSERT_GE(sockets.sender, 0);
    Sender sender(sockets.sender);
    ASSERT_EQ(sender.Open(), B_OK);
    Palette first { { 1, Rgb(255, 0, 0) }, { 2, Rgb(0, 255, 0) }, { 3, Rgb(0, 0, 255) } };
    sender.presenter->PaletteChanged(first.entries);
    sender.presenter->Show();

    platform::StreamedFrame frame;
    std::string error;
    ASSERT_TRUE(platform::ReadStreamedFrame(sockets.receiver, &frame, &error)) << error;
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    ASSERT_EQ(frame.pixels.size(), 640u * 480);
    EXPECT_EQ(frame.pixels[10 * 640 + 10], Argb(first.entries[3]));
    EXPECT_EQ(frame.pixels[200 * 640 + 100], Argb(first.entries[1]));
    EXPECT_EQ(frame.pixels[479 * 640 + 639], Argb(first.entries[2]));

    // New colours alone make a new frame: the palette is what moves in a still picture.
    Palette second { { 1, Rgb(255, 255, 0) }, { 2, Rgb(0, 255, 255) }, { 3, Rgb(0, 0, 255) } };
    sender.presenter->PaletteChanged(second.entries);
    bool recoloured = false;
    for (int i = 0; i < 20 && !recoloured; i++) {
        ASSERT_TRUE(platform::ReadStreamedFrame(sockets.receiver, &frame, &error)) << error;
        recoloured = frame.pixels[200 * 640 + 100] == Argb(second.entries[1]);
    }
    EXPECT_TRUE(recoloured);
    EXPECT_EQ(frame.pixels[479 * 640 + 639], Argb(second.entries[2]));
    sender.presenter->Close();
    EXPECT_EQ(sender.ended, 0) << "closed by its own side, not ended by the receiver";
}

TEST(FrameStreamTest, AReceiverThatGoesEndsTheStreamOnce)
{
    SocketPair sockets;
    Sender sender(sockets.sender);
    ASSERT_EQ(sender.Open(), B_OK);
    sender.presenter->Show();
    sockets.CloseReceiver();
    // The picture changes, so that there is always a frame to send.
    std::atomic<bool> drawing { true };
    std::thread draw([&] {
        for (uint8 value = 0; drawing; value++) {
            std::memset(sender.frame.data(), value, 640);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_TRUE(Eventually([&] { return sender.ended > 0; }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    drawing = false;
    draw.join();
    sender.presenter->Close();
    EXPECT_EQ(sender.ended, 1);
}

TEST(FrameStreamTest, AReceiverThatStopsReadingDoesNotHoldUpClosing)
{
    SocketPair sockets;
    Sender sender(sockets.sender, 100);
    ASSERT_EQ(sender.Open(), B_OK);
    Palette palette { { 1, Rgb(9, 9, 9) } };
    sender.presenter->PaletteChanged(palette.entries);
    sender.presenter->Show();
    // Frames are 300 kB, more than the socket holds: the sender is in the middle of one.
    for (int i = 0; i < 20; i++) {
        palette.entries[1].red = static_cast<uint8>(i);
        sender.presenter->PaletteChanged(palette.entries);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto start = Clock::now();
    sender.presenter->Close();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(sender.ended, 0);
}

TEST(FrameStreamTest, OnlyAStreamSocketTakesTheFrames)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    Sender toPipe(pipeEnds[1]);
    EXPECT_NE(toPipe.Open(), B_OK);
    EXPECT_NE(platform::LastPresentationError().find("not a stream socket"), std::string::npos)
        << platform::LastPresentationError();
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    SocketPair datagrams(SOCK_DGRAM);
    ASSERT_GE(datagrams.sender, 0);
    Sender toDatagrams(datagrams.sender);
    EXPECT_NE(toDatagrams.Open(), B_OK);

    Sender toNothing(-1);
    EXPECT_NE(toNothing.Open(), B_OK);
}

// The bytes of a frame's header.
std::vector<uint8_t> Header(const char* magic, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes(16, 0);
    std::memcpy(bytes.data(), magic, 4);
    std::memcpy(bytes.data() + 4, &width, 4);
    std::memcpy(bytes.data() + 8, &height, 4);
    return bytes;
}

TEST(FrameStreamTest, TheReceiverRefusesWhatIsNotAWholeFrame)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error; // empty: a clean end of the stream
    };
    std::vector<uint8_t> cut = Header("WPF1", 4, 2);
    cut.resize(cut.size() + 768 + 3);
    const Case cases[] = {
        { "nothing", {}, "" },
        { "another format", Header("GIF8", 4, 2), "not in the stream's format" },
        { "no width", Header("WPF1", 0, 2), "not in the stream's format" },
        { "too tall", Header("WPF1", 4, 4097), "not in the stream's format" },
        { "huge", Header("WPF1", 0xffffffffu, 0xffffffffu), "not in the stream's format" },
        { "cut short", cut, "ended in the middle" },
        { "half a header", { 'W', 'P', 'F' }, "ended in the middle" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocketPair sockets;
        if (!c.bytes.empty()) {
            ASSERT_EQ(write(sockets.sender, c.bytes.data(), c.bytes.size()),
                static_cast<ssize_t>(c.bytes.size()));
        }
        close(sockets.sender);
        sockets.sender = -1;
        platform::StreamedFrame frame;
        std::string error = "unset";
        EXPECT_FALSE(platform::ReadStreamedFrame(sockets.receiver, &frame, &error));
        if (*c.error == '\0')
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace

namespace {

TEST(FrameStreamTest, ThePaletteGoesOnlyWhenItChanges)
{
    SocketPair sockets;
    Sender sender(sockets.sender);
    ASSERT_EQ(sender.Open(), B_OK);
    Palette palette { { 1, Rgb(255, 0, 0) }, { 2, Rgb(0, 255, 0) }, { 3, Rgb(0, 0, 255) } };
    sender.presenter->PaletteChanged(palette.entries);
    sender.presenter->Show();

    platform::IndexedFrame frame;
    std::string error;
    ASSERT_TRUE(platform::ReadIndexedFrame(sockets.receiver, &frame, &error)) << error;
    EXPECT_TRUE(frame.paletteCame) << "the first frame brings its palette";
    EXPECT_EQ(frame.colours[1], Argb(palette.entries[1]));
    const uint8_t* memory = frame.indices.data();

    // New indices alone: the frame comes without a palette, and the last one holds.
    // (A frame may catch the row half written; the rest follows in the next.)
    std::memset(sender.frame.data(), 1, 640);
    for (int i = 0; i < 3 && frame.indices[0] != 1; i++) {
        ASSERT_TRUE(platform::ReadIndexedFrame(sockets.receiver, &frame, &error)) << error;
        EXPECT_FALSE(frame.paletteCame);
    }
    EXPECT_EQ(frame.indices[0], 1);
    EXPECT_EQ(frame.colours[1], Argb(palette.entries[1]));
    EXPECT_EQ(frame.indices.data(), memory) << "read into the same memory";

    // New colours: they come with the next frame.
    palette.entries[1] = Rgb(10, 20, 30);
    sender.presenter->PaletteChanged(palette.entries);
    frame.paletteCame = false;
    for (int i = 0; i < 3 && !frame.paletteCame; i++)
        ASSERT_TRUE(platform::ReadIndexedFrame(sockets.receiver, &frame, &error)) << error;
    EXPECT_TRUE(frame.paletteCame);
    EXPECT_EQ(frame.colours[1], Argb(palette.entries[1]));
    sender.presenter->Close();
}

// A frame's bytes: a header with these flags, the palette unless it keeps the last one, and
// the indices, all of `index`.
std::vector<uint8_t> Frame(uint32_t width, uint32_t height, uint32_t flags, uint8_t index = 0)
{
    std::vector<uint8_t> bytes = Header("WPF1", width, height);
    std::memcpy(bytes.data() + 12, &flags, 4);
    if ((flags & platform::kFrameKeepsPalette) == 0)
        bytes.resize(bytes.size() + 768, 7);
    bytes.resize(bytes.size() + width * height, index);
    return bytes;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FrameStreamTest, AFrameWithoutAPaletteNeedsOneBeforeIt)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int frames;         // read before the stream ends or is refused
        const char* error;  // empty: a clean end of the stream
    };
    std::vector<uint8_t> cut = Frame(4, 2, platform::kFrameKeepsPalette);
    cut.resize(cut.size() - 1);
    const Case cases[] = {
        { "a palette, then frames that keep it", Joined(Joined(Frame(4, 2, 0),
            Frame(4, 2, platform::kFrameKeepsPalette)), Frame(8, 1, platform::kFrameKeepsPalette)),
            3, "" },
        { "no palette yet", Frame(4, 2, platform::kFrameKeepsPalette), 0, "without its palette" },
        { "a flag of no meaning", Frame(4, 2, 2), 0, "not in the stream's format" },
        { "cut short after the palette", Joined(Frame(4, 2, 0), cut), 1, "ended in the middle" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocketPair sockets;
        ASSERT_EQ(write(sockets.sender, c.bytes.data(), c.bytes.size()),
            static_cast<ssize_t>(c.bytes.size()));
        close(sockets.sender);
        sockets.sender = -1;
        platform::StreamedFrame frame;
        std::string error;
        int frames = 0;
        while (platform::ReadStreamedFrame(sockets.receiver, &frame, &error)) {
            frames++;
            // Index 0 of the palette of sevens.
            EXPECT_EQ(frame.pixels[0], 0xff070707u);
        }
        EXPECT_EQ(frames, c.frames);
        if (*c.error == '\0')
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
