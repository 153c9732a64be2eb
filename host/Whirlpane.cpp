#include "Whirlpane.h"

#include "ScreenSaver.h"

#include <Alert.h>
#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <GraphicsDefs.h>
#include <Slider.h>
#include <StringView.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#include <cstdlib>
#include <cstring>

ScreenSaver* saver = nullptr;

BSlider* sl_cycle_speed = nullptr;
BSlider* sl_drawing_gap = nullptr;
BSlider* sl_drawing_speed = nullptr;

const char* right_path = "/boot/home/config/add-ons/Screen Savers/Whirlpane";

namespace {

Settings* NewDefaultRecord()
{
    auto* record = static_cast<Settings*>(std::malloc(sizeof(Settings)));
    if (record != nullptr) {
        record->cycle_speed = defaults.cycle_speed;
        record->drawing_gap = defaults.drawing_gap;
        record->drawing_speed = defaults.drawing_speed;
    }
    return record;
}

} // namespace

extern "C" void module_initialize(void* inSettings, int32 inSettingsSize)
{
    // The host's block is adopted as it is, without looking at its contents.
    if (inSettings != nullptr && inSettingsSize == static_cast<int32>(sizeof(Settings))) {
        put_settings_in_force(static_cast<Settings*>(inSettings));
        return;
    }
    // When memory runs out there is no record, and the readers take the defaults.
    put_settings_in_force(NewDefaultRecord());
}

extern "C" void module_cleanup(void** outSettings, int32* outSettingsSize)
{
    Settings* record = settings_in_force();
    // A host that cleans up without having initialised still gets a record to keep.
    if (record == nullptr && outSettings != nullptr)
        record = NewDefaultRecord();
    if (outSettings != nullptr)
        *outSettings = record;
    if (outSettingsSize != nullptr)
        *outSettingsSize = record != nullptr ? static_cast<int32>(sizeof(Settings)) : 0;
}

extern "C" void module_start_saving(BView*)
{
    if (saver != nullptr)
        return;
    long status = B_ERROR;
    saver = new ScreenSaver(B_8_BIT_640x480, &status);
    if (status != B_OK) {
        delete saver;
        saver = nullptr;
    }
}

extern "C" void module_stop_saving()
{
    if (saver == nullptr)
        return;
    delete saver;
    saver = nullptr;
}

// The credits under the title. Three lines of the plain font fill the 40 units of the text
// view but for the lowest row of descenders: the last line has none.
static const char* const kCredits
    = "Whirlpane: palette-animated pictures\n"
      "that grow ring by ring from the centre.\n"
      "Free software by the Whirlpane team.";

extern "C" void module_start_config(BView* view)
{
    // A view outside any window has no lock to take: like a refused lock, nothing is built.
    BWindow* window = view != nullptr ? view->Window() : nullptr;
    if (window == nullptr || !window->Lock())
        return;

    BRect bounds = view->Bounds();
    BRect frame(bounds.left + 7, bounds.top, bounds.right, bounds.top + 14);
    BStringView* title = new BStringView(frame, B_EMPTY_STRING, "Whirlpane",
        B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
    view->AddChild(title, nullptr);
    title->SetViewColor(view->ViewColor());
    title->SetFont(be_bold_font, B_FONT_ALL);

    frame.top = frame.bottom + 7;
    frame.bottom = frame.top + 40;
    BRect textRect = frame;
    textRect.OffsetTo(B_ORIGIN);
    BTextView* credits = new BTextView(frame, B_EMPTY_STRING, textRect, B_FOLLOW_ALL, B_WILL_DRAW);
    credits->SetText(kCredits, nullptr);
    view->AddChild(credits, nullptr);
    credits->SetViewColor(view->ViewColor());
    credits->SetDrawingMode(B_OP_OVER);
    credits->SetFont(be_plain_font, B_FONT_ALL);
    credits->MakeEditable(false);
    credits->MakeSelectable(true);
    credits->SetWordWrap(true);

    window->UpdateIfNeeded();

    // Each slider lies 10 below the real bottom of the one before, once that one has taken
    // its preferred size, and as wide.
    struct SliderSetup {
        BSlider** global;
        const char* label;
        int32 minimum;
        int32 maximum;
        const char* minLabel;
        const char* maxLabel;
        int32 hashMarks;
        int32 Settings::*field;
    };
    const SliderSetup sliders[] = {
        { &sl_cycle_speed, "cycle speed: ", 0, 10, "slow", "fast", 11, &Settings::cycle_speed },
        { &sl_drawing_gap, "drawing gap (secs): ", 0, 10, "0", "10", 11, &Settings::drawing_gap },
        { &sl_drawing_speed, "drawing speed: ", 1, 9, "slow", "fast", 9,
            &Settings::drawing_speed },
    };
    frame.top = frame.bottom + 10;
    frame.bottom = frame.top + 40;
    for (const SliderSetup& setup : sliders) {
        BSlider* slider = new BSlider(frame, nullptr, setup.label, nullptr, setup.minimum,
            setup.maximum, B_BLOCK_THUMB, B_FOLLOW_LEFT | B_FOLLOW_TOP,
            B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
        slider->ResizeToPreferred();
        slider->SetLimitLabels(setup.minLabel, setup.maxLabel);
        slider->SetHashMarkCount(setup.hashMarks);
        slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
        slider->SetValue(read_setting(setup.field));
        *setup.global = slider;
        view->AddChild(slider, nullptr);
        BRect placed = slider->Frame();
        frame = BRect(placed.left, placed.bottom + 10, placed.right, placed.bottom + 50);
    }

    window->Unlock();
}

extern "C" void module_stop_config()
{
    // The values go into the record in force. Before a host has chosen one there is none to
    // take them (the defaults are never written), and they are dropped with the panel.
    Settings* record = settings_in_force();
    auto copy = [record](BSlider*& slider, int32 Settings::*field) {
        if (slider == nullptr)
            return;
        if (record != nullptr)
            write_setting(record, field, slider->Value());
        slider = nullptr;
    };
    copy(sl_cycle_speed, &Settings::cycle_speed);
    copy(sl_drawing_gap, &Settings::drawing_gap);
    copy(sl_drawing_speed, &Settings::drawing_speed);
}

// The file launched as an application: it tells where it belongs and offers to go there, or,
// already there, shows who made it.

namespace {

const char* const kScreenSaverFolder = "/boot/home/config/add-ons/Screen Savers";

const char* const kAboutText = "Whirlpane V1.0\nby the team that writes its source";

const char* const kInstallText
    = "Hi! I'm a Blanket screen saver module and usually live in\n\r\n"
      "'/boot/home/config/add-ons/Screen Savers'.";

} // namespace

int main(int, char** argv)
{
    BApplication* app = new BApplication("application/x-vnd.Be-peexecutable");

    // argv[0] is the path the file was launched by, as the boot volume names it.
    if (std::strcmp(argv[0], right_path) == 0) {
        BAlert* about = new BAlert("Whirlpane", kAboutText, "Oh", nullptr, nullptr,
            B_WIDTH_AS_USUAL, B_INFO_ALERT);
        about->Go();
    } else {
        BAlert* install = new BAlert("Whirlpane", kInstallText, "Oh", "Go there", nullptr,
            B_WIDTH_AS_USUAL, B_INFO_ALERT);
        if (install->Go() == 1) {
            // argv[0] is handed to the file system as one path; the outcome is not examined.
            create_directory(kScreenSaverFolder, 0755);
            BDirectory folder(kScreenSaverFolder);
            // Launched through a link, the file itself goes, not the link, under the name
            // it was launched by.
            const char* slash = std::strrchr(argv[0], '/');
            BEntry entry(argv[0], true);
            entry.MoveTo(&folder, slash != nullptr ? slash + 1 : argv[0], true);
        }
    }

    delete app;
    return 0;
}
