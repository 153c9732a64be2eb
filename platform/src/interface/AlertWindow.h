// The window that BAlert::Go shows: the alert's icon, its text and its buttons, laid out and
// drawn by the interface kit like any other window of it, and the answer the user gives there.
// Return (or Space) takes the button that has the focus, which is the default (last) button
// until Tab, Shift-Tab or the arrow keys move it; Escape takes the first button, and so does
// closing the window.
#pragma once

#include <Alert.h>
#include <Font.h>
#include <Window.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class BView;

namespace platform {

// Where the parts of an alert go, in the window's coordinates.
struct AlertLayout {
    BRect window;                   // the window's bounds
    BRect stripe;                   // the band behind the icon; invalid without an icon
    BRect icon;                     // invalid for B_EMPTY_ALERT
    BRect text;                     // the text's lines, one line height apart
    std::vector<std::string> lines; // the text as it is drawn, line by line
    float lineHeight = 0;
    std::vector<BRect> buttons;     // by index; the last is the default one
};

// The text's lines: a line feed, a carriage return and line feed, or a carriage return alone
// ends each, and a line wider than `width` is wrapped at its blanks, or within a word that
// is wider by itself.
std::vector<std::string> WrapText(const std::string& text, const BFont& font, float width);

AlertLayout LayOutAlert(const std::string& text, const std::vector<std::string>& labels,
    button_width widthStyle, alert_type type);

class AlertWindow : public BWindow {
public:
    AlertWindow(const std::string& title, const std::string& text,
        const std::vector<std::string>& labels, button_width widthStyle, alert_type type);

    // Shows the window and waits for the user: true with the chosen button's index. False at
    // once where the window cannot be shown (no display), with the reason in `why`. On the UI
    // thread it runs the event loop meanwhile.
    bool Ask(int32* answer, std::string* why);

    // The answer so far, or -1. The first answer holds.
    int32 Answer() const;
    void Choose(int32 index);

    const AlertLayout& Layout() const { return layout_; }
    // The button views, by index.
    BView* ButtonAt(int32 index) const;
    int32 CountButtons() const { return static_cast<int32>(buttons_.size()); }

protected:
    // Closing the window answers as Escape does.
    void ClosedByUser() override;

private:
    AlertLayout layout_;
    std::vector<BView*> buttons_;

    mutable std::mutex answerLock_;
    std::condition_variable answered_;
    int32 answer_ = -1;
    // Set while Ask runs the event loop itself, which the answer then ends.
    bool loopRunning_ = false;
};

} // namespace platform
