// What the display tests share: screens opened through the host's choice of presentation,
// palettes and frame patterns, waiting for a condition, and a throwaway folder.
#pragma once

#include <GraphicsDefs.h>
#include <WindowScreen.h>
#include <platform/Presentation.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace display_test {

// A screen opened by the module's rules; closed, as the module closes it, when it goes.
class Screen {
public:
    explicit Screen(platform::ScreenPresenterFactory factory, uint32 space = B_8_BIT_640x480)
    {
        platform::SetScreenPresenterFactory(std::move(factory));
        screen_ = new BWindowScreen("saver screen", space, &status_, false);
        platform::SetScreenPresenterFactory(nullptr);
    }
    ~Screen() { Quit(); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    status_t Status() const { return status_; }
    BWindowScreen* operator->() { return screen_; }
    uint8* FrameBuffer() { return static_cast<uint8*>(screen_->CardInfo()->frame_buffer); }

    void Quit()
    {
        if (screen_ != nullptr)
            screen_->PostMessage(B_QUIT_REQUESTED, screen_, nullptr);
        screen_ = nullptr;
    }

private:
    status_t status_ = B_ERROR;
    BWindowScreen* screen_ = nullptr;
};

inline rgb_color Rgb(uint8 red, uint8 green, uint8 blue)
{
    return rgb_color { red, green, blue, 255 };
}

struct Palette {
    rgb_color entries[256] = {};
    Palette() = default;
    Palette(std::initializer_list<std::pair<int, rgb_color>> set)
    {
        for (auto& [index, color] : set)
            entries[index] = color;
    }
};

// The test picture: the left half index 1, the right half index 2, and a 64 x 48 block of
// index 3 in the top left corner.
inline void DrawQuarters(uint8* frame)
{
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++)
            frame[y * 640 + x] = x < 64 && y < 48 ? 3 : x < 320 ? 1 : 2;
    }
}

// Polls `condition` until it holds or `timeout` has passed; answers the last result.
inline bool Eventually(const std::function<bool()>& condition,
    std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A fresh folder under the system's temporary folder, removed with its files at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string Path(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace display_test
