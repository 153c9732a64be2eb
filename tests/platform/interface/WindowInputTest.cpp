// What a window does with input beyond handing it to its views: the keys that close it, and
// the moment the host hears that the user let go of a button or a key.

#include "InterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace interface_test;

namespace {

// A view that keeps the keys it is given.
class KeyView : public BView {
public:
    KeyView()
        : BView(BRect(0, 0, 99, 99), "keys", B_FOLLOW_NONE, B_NAVIGABLE)
    {
    }
    void KeyDown(const char* bytes, int32 numBytes) override { keys.append(bytes, numBytes); }
    std::string keys;
};

TEST(WindowInputTest, CtrlWClosesEveryWindowAndEscapeTheWindowsThatAskForIt)
{
    struct Case {
        const char* name;
        char byte;
        uint32 modifiers;
        uint32 flags;
        bool closes;
    } cases[] = {
        { "Escape, window closes on Escape", B_ESCAPE, 0, B_CLOSE_ON_ESCAPE, true },
        { "Escape, a window that keeps it for its views", B_ESCAPE, 0, 0, false },
        { "Shift+Escape", B_ESCAPE, B_SHIFT_KEY, B_CLOSE_ON_ESCAPE, false },
        { "Ctrl+W", 'w', B_CONTROL_KEY, 0, true },
        { "Ctrl+Shift+W", 'w', B_CONTROL_KEY | B_SHIFT_KEY, B_CLOSE_ON_ESCAPE, false },
        { "Alt+W", 'w', B_COMMAND_KEY, 0, false },
        { "w typed", 'w', 0, B_CLOSE_ON_ESCAPE, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TestWindow window(BRect(0, 0, 199, 199), test.flags);
        KeyView* view = window.Add(new KeyView);
        window->Lock();
        view->MakeFocus();
        window->Unlock();
        std::vector<BWindow*> closed;
        platform::SetWindowCloseHandler([&](BWindow* which) {
            // As for the close button: the window is not locked while the host decides.
            EXPECT_FALSE(which->IsLocked());
            closed.push_back(which);
        });
        window.Key(test.byte, test.modifiers);
        platform::SetWindowCloseHandler(nullptr);

        EXPECT_EQ(closed, test.closes ? std::vector<BWindow*> { window.Get() } : std::vector<BWindow*> {});
        // A key that closes the window is not typed into its focus view too.
        EXPECT_EQ(view->keys, test.closes ? "" : std::string(1, test.byte));
    }
}

TEST(WindowInputTest, TheHostHearsOfEachButtonAndKeyLetGoWithTheWindowLocked)
{
    TestWindow window;
    BView* view = window.Add(new BView(BRect(0, 0, 99, 99), "view", B_FOLLOW_NONE, 0));
    std::vector<std::string> heard;
    std::string step;
    platform::SetInputEndedHandler([&](BWindow* which) {
        EXPECT_EQ(which, window.Get());
        EXPECT_TRUE(which->IsLocked());
        heard.push_back(step);
    });
    step = "press";
    window.Press(view, BPoint(10, 10));
    step = "move";
    window.Move(view, BPoint(20, 10));
    step = "release";
    window.Release(view, BPoint(20, 10));
    step = "key down";
    window.Key(B_RIGHT_ARROW);
    step = "key up";
    window.KeyUp();
    platform::SetInputEndedHandler(nullptr);
    EXPECT_EQ(heard, (std::vector<std::string> { "release", "key up" }));
}

} // namespace
