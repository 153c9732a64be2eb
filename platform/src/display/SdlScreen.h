// A screen shown in an SDL window, full screen or not: what the full-screen and the window
// presenters share. All of its SDL work happens on the UI thread.
#pragma once

#include <platform/Presentation.h>

#include "UIThread.h"

#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct WindowStyle {
    bool fullScreen;
    bool resizable;
    bool hidePointer;
    int width; // the window's first size, unless full screen
    int height;
};

class SdlScreen final : public ScreenPresenter, private UIClient {
public:
    explicit SdlScreen(const WindowStyle& style);
    ~SdlScreen() override;

    status_t Open(const char* title, const uint8* frameBuffer, int width, int height) override;
    void Show() override;
    void PaletteChanged(const rgb_color palette[256]) override;
    void Close() override;

private:
    bool OpenOnUIThread(const char* title, std::string* error);
    bool CreateTexture(std::string* error);
    void CloseOnUIThread();

    void HandleEvent(const SDL_Event& event) override;
    UIClock::time_point Tick(UIClock::time_point now) override;
    bool IsOurs(Uint32 windowID) const;
    void FollowPointer(int x, int y);
    void Present();

    const WindowStyle style_;
    bool opened_ = false; // the caller's own: Open succeeded and Close has not run
    const uint8* frameBuffer_ = nullptr;
    int width_ = 0;
    int height_ = 0;

    // Handed over by the thread that sets the colours.
    std::mutex paletteLock_;
    rgb_color palette_[256] = {};
    uint64 paletteGeneration_ = 0;

    // The UI thread's own.
    bool holdsVideo_ = false;
    bool open_ = false;
    bool shown_ = false;
    bool redraw_ = true;
    bool pointerHidden_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_PixelFormat* format_ = nullptr;
    std::vector<uint8> frame_; // the indices last presented
    uint64 shownGeneration_ = 0;
    uint32 pixelTable_[256] = {};
    UIClock::duration period_ {};
    UIClock::time_point nextPresent_ {};
    bool pointerAnchored_ = false;
    int anchorX_ = 0;
    int anchorY_ = 0;
};

} // namespace platform
