// An add-on that shows a still picture in colours the tests know, so that a screenshot can
// be compared with what each pixel must be. The picture is 640 x 480: the left half index 1,
// the right half index 2 and a 64 x 48 block of index 3 in the top left corner. It is first
// shown all black, and the known palette comes a few frames later, as a palette step: at 8
// bits that is a store into the colormap, not the colormap made for the window. The host
// draws frame 0 only; the step comes from a thread of the add-on's own, as a cycler's would.
// Its panel has three sliders, as the settings window's preview wants of a panel.
#include <AppDefs.h>
#include <DirectWindow.h>
#include <Message.h>
#include <ScreenSaver.h>
#include <Slider.h>
#include <View.h>
#include <Window.h>
#include <WindowScreen.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Channel values that are neither 0 nor 255 and differ from one another, so that a channel
// lost, two channels swapped or a value rounded too coarsely shows.
const rgb_color kKnown[4] = {
    { 0, 0, 0, 255 },
    { 200, 120, 40, 255 },
    { 30, 90, 220, 255 },
    { 250, 180, 100, 255 },
};

class KnownColours : public BScreenSaver {
public:
    KnownColours(BMessage* archive, image_id image)
        : BScreenSaver(archive, image)
    {
    }

    status_t StartSaver(BView*, bool preview) override { return preview ? B_ERROR : B_OK; }

    void Draw(BView* view, int32 frame) override
    {
        if (frame == 0 && screen_ == nullptr)
            Open(view);
    }

    status_t SaveState(BMessage*) const override { return B_OK; }

    void StartConfig(BView* view) override
    {
        BWindow* window = view != nullptr ? view->Window() : nullptr;
        if (window == nullptr || !window->Lock())
            return;
        BRect frame(10, 10, 200, 50);
        for (int i = 0; i < 3; i++) {
            BSlider* slider = new BSlider(frame, nullptr, "value", nullptr, 1, 9);
            slider->SetValue(5);
            view->AddChild(slider, nullptr);
            frame.OffsetBy(0, 50);
        }
        window->Unlock();
    }

    void StopSaver() override
    {
        stop_ = true;
        if (step_.joinable())
            step_.join();
        if (screen_ != nullptr)
            screen_->PostMessage(B_QUIT_REQUESTED, screen_, nullptr);
        screen_ = nullptr;
        if (window_ != nullptr)
            window_->SetFullScreen(true);
    }

private:
    void Open(BView* view)
    {
        window_ = view != nullptr ? dynamic_cast<BDirectWindow*>(view->Window()) : nullptr;
        if (window_ == nullptr)
            return;
        window_->SetFullScreen(false);
        status_t status = B_ERROR;
        screen_ = new BWindowScreen("known colours", B_8_BIT_640x480, &status, false);
        if (status != B_OK) {
            screen_->PostMessage(B_QUIT_REQUESTED, screen_, nullptr);
            screen_ = nullptr;
            return;
        }
        rgb_color black[256] = {};
        for (rgb_color& entry : black)
            entry.alpha = 255;
        screen_->SetColorList(black, 0, 255);
        uint8* frame = static_cast<uint8*>(screen_->CardInfo()->frame_buffer);
        for (int y = 0; y < 480; y++) {
            for (int x = 0; x < 640; x++)
                frame[y * 640 + x] = x < 64 && y < 48 ? 3 : x < 320 ? 1 : 2;
        }
        screen_->Show();
        step_ = std::thread([this] {
            for (int i = 0; i < 5 && !stop_; i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (stop_)
                return;
            rgb_color palette[256] = {};
            std::memcpy(palette, kKnown, sizeof kKnown);
            screen_->SetColorList(palette, 0, 255);
        });
    }

    BDirectWindow* window_ = nullptr;
    BWindowScreen* screen_ = nullptr;
    std::thread step_;
    std::atomic<bool> stop_ { false };
};

} // namespace

extern "C" {

void module_initialize(void*, int32) { }

void module_cleanup(void** settings, int32* size)
{
    *settings = std::calloc(3, sizeof(int32));
    *size = *settings != nullptr ? 3 * sizeof(int32) : 0;
}

void module_start_config(BView*) { }
void module_stop_config() { }
void module_start_saving(BView*) { }
void module_stop_saving() { }

BScreenSaver* instantiate_screen_saver(BMessage* archive, image_id image)
{
    return new KnownColours(archive, image);
}

} // extern "C"
