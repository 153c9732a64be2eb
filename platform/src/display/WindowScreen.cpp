/*
 * Gives a program an 8-bit 640x480 frame buffer to draw into and has a presenter show it.
 * BWindowScreen passes its calls to a ScreenState, which holds the pixels, the palette and, from a
 * successful Open until Close, the presenter. Pixels are written straight into the memory that
 * CardInfo describes, while colours must come through SetColorList to reach the presenter. A
 * process-wide flag keeps a second screen from opening until the first has closed.
 */
#include <WindowScreen.h>

#include <AppDefs.h>
#include <platform/Presentation.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "ScreenState.h"

namespace platform {

namespace {

std::mutex gFactoryLock;
ScreenPresenterFactory gFactory;

// Only one screen may hold the display at a time.
std::atomic<bool> gDisplayTaken { false };

} // namespace

ScreenPresenter::~ScreenPresenter() = default;

void SetScreenPresenterFactory(ScreenPresenterFactory factory)
{
    std::lock_guard<std::mutex> lock(gFactoryLock);
    gFactory = std::move(factory);
}

static std::unique_ptr<ScreenPresenter> MakePresenter()
{
    ScreenPresenterFactory factory;
    {
        std::lock_guard<std::mutex> lock(gFactoryLock);
        // Copied so that the factory runs without the lock held: it may then set another factory
        // without deadlock.
        factory = gFactory;
    }
    if (factory)
        return factory();
    return MakeDefaultPresenter();
}

ScreenState::ScreenState()
    : frameBuffer_(kScreenWidth * kScreenHeight, 0)
{
    std::memset(palette_, 0, sizeof palette_);
}

ScreenState::~ScreenState()
{
    Close();
}

status_t ScreenState::Open(const char* title, uint32 space)
{
    if (space != B_8_BIT_640x480)
        return B_BAD_VALUE;
    bool expected = false;
    if (!gDisplayTaken.compare_exchange_strong(expected, true))
        return B_BUSY;

    presenter_ = MakePresenter();
    status_t status = presenter_ != nullptr
        ? presenter_->Open(title, frameBuffer_.data(), kScreenWidth, kScreenHeight)
        : B_ERROR;
    if (status != B_OK) {
        presenter_.reset();
        gDisplayTaken.store(false);
        return status;
    }
    return B_OK;
}

void ScreenState::Show()
{
    if (presenter_ != nullptr)
        presenter_->Show();
}

void ScreenState::SetColors(const rgb_color* colors, int32 first, int32 last)
{
    if (presenter_ == nullptr || colors == nullptr)
        return;
    // colors[0] is meant for entry first, also when that lies below the palette.
    if (first < 0) {
        // With first = -2, colors moves on by two, so entry 0 takes colors[2].
        colors -= first;
        first = 0;
    }
    if (last > 255)
        last = 255;
    // A range wholly outside the palette ends here: 256 to 300 becomes 256 to 255.
    if (first > last)
        return;
    // Only the setting thread touches palette_; presenters copy what they are handed.
    std::memcpy(palette_ + first, colors, sizeof(rgb_color) * (last - first + 1));
    presenter_->PaletteChanged(palette_);
}

void ScreenState::Close()
{
    if (presenter_ == nullptr)
        return;
    presenter_->Close();
    presenter_.reset();
    // Given back last, so that no other screen can open while this presenter still exists.
    gDisplayTaken.store(false);
}

} // namespace platform

BWindowScreen::BWindowScreen(const char* title, uint32 space, status_t* error, bool)
    : display_(std::make_unique<platform::ScreenState>())
{
    std::memset(&cardInfo_, 0, sizeof cardInfo_);
    status_t status = display_->Open(title != nullptr ? title : "", space);
    // After a failed open the card info stays all zero, with a null frame buffer.
    if (status == B_OK) {
        cardInfo_.version = 2;
        cardInfo_.frame_buffer = display_->FrameBuffer();
        std::memcpy(cardInfo_.rgba_order, "rgba", 4);
        cardInfo_.bits_per_pixel = 8;
        cardInfo_.bytes_per_row = platform::kScreenWidth;
        cardInfo_.width = platform::kScreenWidth;
        cardInfo_.height = platform::kScreenHeight;
    }
    if (error != nullptr)
        *error = status;
}

BWindowScreen::~BWindowScreen() = default;

void BWindowScreen::Show()
{
    display_->Show();
}

graphics_card_info* BWindowScreen::CardInfo()
{
    return &cardInfo_;
}

void BWindowScreen::SetColorList(rgb_color* colors, int32 first, int32 last)
{
    display_->SetColors(colors, first, last);
}

void BWindowScreen::Quit()
{
    display_->Close();
    // The object must come from new, and the caller may not touch it after this.
    delete this;
}
