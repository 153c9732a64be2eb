// The state behind one BWindowScreen: its frame buffer, its palette and the presenter that
// shows them.
#pragma once

#include <GraphicsDefs.h>
#include <platform/Presentation.h>

#include <memory>
#include <vector>

namespace platform {

const int kScreenWidth = 640;
const int kScreenHeight = 480;

class ScreenState {
public:
    ScreenState();
    ~ScreenState();

    status_t Open(const char* title, uint32 space);
    void Show();
    void SetColors(const rgb_color* colors, int32 first, int32 last);
    void Close();

    uint8* FrameBuffer() { return frameBuffer_.data(); }

private:
    std::vector<uint8> frameBuffer_;
    rgb_color palette_[256];
    std::unique_ptr<ScreenPresenter> presenter_;
};

// The presentation used when the host chose none: full screen.
std::unique_ptr<ScreenPresenter> MakeDefaultPresenter();

} // namespace platform
