// The class-based host's side of the module: a BScreenSaver that keeps the settings in the
// host's archive and runs one ScreenSaver while the screen is being saved.

#include "Whirlpane.h"

#include "ScreenSaver.h"

#include <Application.h>
#include <DirectWindow.h>
#include <Message.h>
#include <ScreenSaver.h>
#include <View.h>

class MinimalSaver : public BScreenSaver {
public:
    MinimalSaver(BMessage* archive, image_id image);
    ~MinimalSaver() override;

    status_t StartSaver(BView* view, bool preview) override;
    void StopSaver() override;
    void Draw(BView* view, int32 frame) override;
    void StartConfig(BView* view) override;
    void StopConfig() override;
    status_t SaveState(BMessage* info) const override;

    int32 GetInt32(const BMessage* msg, const char* name, int32 default_int);
    void PutInt32(BMessage* msg, const char* name, int32 value) const;

private:
    void ShowFailure(BView* view);

    ScreenSaver* saver_;
    BDirectWindow* oldDWin_;
    Settings mySettings_;
};

namespace {

const char* kFailureMessage = "Sorry.  Can't run Whirlpane.";
// Where no size fits (a view 100 units wide or less), the search stops here.
const float kSmallestFontSize = 10;

} // namespace

MinimalSaver::MinimalSaver(BMessage* archive, image_id image)
    : BScreenSaver(archive, image)
    , saver_(nullptr)
    , oldDWin_(nullptr)
    , mySettings_ {}
{
    // The record is filled before it is put in force, so that no reader sees it half made.
    // Without an archive every key counts as absent.
    mySettings_.cycle_speed = GetInt32(archive, "CycleSpeed", defaults.cycle_speed);
    mySettings_.drawing_gap = GetInt32(archive, "DrawingGap", defaults.drawing_gap);
    mySettings_.drawing_speed = GetInt32(archive, "DrawingSpeed", defaults.drawing_speed);
    put_settings_in_force(&mySettings_);
}

MinimalSaver::~MinimalSaver()
{
    // The record in force must not outlive this instance: readers fall back to the defaults
    // rather than read freed memory. A record another instance or the host put in force
    // since stays.
    withdraw_settings(&mySettings_);
}

int32 MinimalSaver::GetInt32(const BMessage* msg, const char* name, int32 default_int)
{
    int32 value;
    if (msg != nullptr && msg->FindInt32(name, &value) == B_OK)
        return value;
    return default_int;
}

void MinimalSaver::PutInt32(BMessage* msg, const char* name, int32 value) const
{
    if (msg->HasInt32(name, 0))
        msg->ReplaceInt32(name, value);
    else
        msg->AddInt32(name, value);
}

status_t MinimalSaver::SaveState(BMessage* info) const
{
    if (info == nullptr)
        return B_OK;
    PutInt32(info, "CycleSpeed", read_setting(&Settings::cycle_speed));
    PutInt32(info, "DrawingGap", read_setting(&Settings::drawing_gap));
    PutInt32(info, "DrawingSpeed", read_setting(&Settings::drawing_speed));
    return B_OK;
}

status_t MinimalSaver::StartSaver(BView*, bool preview)
{
    // The small preview stays empty; saving starts in Draw.
    return preview ? B_ERROR : B_OK;
}

void MinimalSaver::Draw(BView* view, int32 frame)
{
    // A second frame 0 while saving would start a second saver that cannot get the display
    // and leave the first one running unreferenced: one start is enough.
    if (frame != 0 || saver_ != nullptr)
        return;

    long status = B_ERROR;
    BDirectWindow* window = view != nullptr ? dynamic_cast<BDirectWindow*>(view->Window()) : nullptr;
    if (window != nullptr) {
        window->SetFullScreen(false);
        saver_ = new ScreenSaver(B_8_BIT_640x480, &status);
    }
    if (status == B_OK) {
        oldDWin_ = window;
        return;
    }

    if (saver_ != nullptr) {
        delete saver_;
        saver_ = nullptr;
    }
    if (window != nullptr)
        window->SetFullScreen(true);
    if (view != nullptr)
        ShowFailure(view);
}

void MinimalSaver::ShowFailure(BView* view)
{
    view->SetLowColor({ 0, 0, 0, 255 });
    view->FillRect(view->Bounds(), B_SOLID_LOW);
    // White text: the view's own high colour is often black, which would not show.
    view->SetHighColor({ 255, 255, 255, 255 });

    float size = 160;
    BRect bounds;
    float width;
    do {
        size -= 10;
        view->SetFontSize(size);
        width = view->StringWidth(kFailureMessage);
        bounds = view->Bounds();
    } while (bounds.right - bounds.left - 100 < width && size > kSmallestFontSize);

    view->MovePenTo(50, size + 50);
    view->DrawString(kFailureMessage);
}

void MinimalSaver::StopSaver()
{
    if (saver_ != nullptr) {
        delete saver_;
        saver_ = nullptr;
    }
    if (oldDWin_ != nullptr)
        oldDWin_->SetFullScreen(true);
    if (be_app != nullptr)
        be_app->ObscureCursor();
}

void MinimalSaver::StartConfig(BView* view)
{
    module_start_config(view);
}

void MinimalSaver::StopConfig()
{
    module_stop_config();
}

extern "C" BScreenSaver* instantiate_screen_saver(BMessage* msg, image_id id)
{
    return new MinimalSaver(msg, id);
}
