/*
 * Lays out an alert, draws it with its own views and waits for one answer. LayOutAlert computes
 * the geometry from the text and labels before any view exists, and the constructor builds the
 * sign, the text and the buttons from that result. Mouse, keyboard and closing all end in Choose,
 * which stores the first answer under answerLock_ and wakes Ask. Ask runs the event loop itself
 * when called on the UI thread, and otherwise sleeps on a condition variable while the UI thread
 * serves the window.
 */
#include "AlertWindow.h"

#include "NativeWindow.h"

#include <InterfaceDefs.h>
#include <View.h>
#include <platform/EventLoop.h>
#include <platform/SystemColors.h>
#include <platform/Windows.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The parts, in pixels.
constexpr float kMargin = 10;
constexpr float kStripeWidth = 30;
// The icon covers x 18 to 49: its first 12 columns lie over the band, which ends at 29, and the
// text begins 12 pixels after its right edge.
constexpr float kIconLeft = 18;
constexpr float kIconTop = 8;
constexpr float kIconSize = 32;
constexpr float kTextLeftBesideIcon = 62;
constexpr float kMaxTextWidth = 400;
constexpr float kMinWindowWidth = 310;
// Around each button's face, room for the default button's ring.
constexpr float kRing = 3;
constexpr float kButtonGap = 4;
constexpr float kUsualButtonWidth = 75;
constexpr float kLabelPadding = 20;
constexpr float kButtonPadding = 12;
constexpr float kTextToButtons = 14;

// Entries of the system colour map (platform/SystemColors.h).
constexpr int kPanelHighlight = 250;
constexpr int kTabYellow = 251;
constexpr int kDarkKeyline = 253;
constexpr int kLightKeyline = 254;

rgb_color SystemColor(int index)
{
    return SystemColorMap()[index];
}

// The sign an alert of each type shows: the disc's colour, the glyph and its colour.
struct Sign {
    rgb_color disc;
    const char* glyph;
    rgb_color ink;
};

// False for a type without a sign, leaving *sign unset. LayOutAlert and the constructor both ask
// here, so that an icon's place and its view exist together.
bool SignOf(alert_type type, Sign* sign)
{
    const rgb_color white = { 255, 255, 255, 255 };
    const rgb_color black = { 0, 0, 0, 255 };
    switch (type) {
    case B_INFO_ALERT:
        *sign = { keyboard_navigation_color(), "i", white };
        return true;
    case B_IDEA_ALERT:
        *sign = { SystemColor(kTabYellow), "i", black };
        return true;
    case B_WARNING_ALERT:
        *sign = { SystemColor(kTabYellow), "!", black };
        return true;
    case B_STOP_ALERT:
        *sign = { { 204, 0, 0, 255 }, "!", white };
        return true;
    default:
        return false;
    }
}

float LineHeight(const BFont& font)
{
    font_height metrics;
    font.GetHeight(&metrics);
    // Rounded up so that each line starts on a whole pixel: 11.2 + 2.9 + 0.4 = 14.5 gives 15.
    return std::ceil(metrics.ascent + metrics.descent + metrics.leading);
}

// The longest start of `word` (at least one character, whole UTF-8 sequences) that fits.
size_t FittingPrefix(const std::string& word, const BFont& font, float width)
{
    size_t fits = 0;
    for (size_t end = 1; end <= word.size(); end++) {
        // A byte of the form 10xxxxxx continues a character, so a cut before it would split one.
        // In "é" (c3 a9) end 1 is passed over and 2 is the first place to cut.
        if (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xc0) == 0x80)
            continue;
        // The first character is taken without measuring. WrapLine removes what this returns, so a
        // result of 0 would keep it looping forever.
        if (fits > 0 && font.StringWidth(word.c_str(), static_cast<int32>(end)) > width)
            break;
        fits = end;
    }
    return fits;
}

// Fills lines greedily: with room for 8 equal characters, "one two three" becomes "one two" and
// "three". The blank at a break is dropped, and so are blanks at the start of the line, while a
// double blank between words survives as an empty word joined on.
void WrapLine(const std::string& line, const BFont& font, float width,
    std::vector<std::string>* lines)
{
    std::string current;
    size_t at = 0;
    while (at < line.size()) {
        size_t blank = line.find(' ', at);
        std::string word = line.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        at = blank == std::string::npos ? line.size() : blank + 1;
        std::string joined = current.empty() ? word : current + " " + word;
        if (font.StringWidth(joined.c_str()) <= width) {
            current = joined;
            continue;
        }
        if (!current.empty())
            lines->push_back(current);
        // A word wider than the line by itself is cut where it must be.
        while (font.StringWidth(word.c_str()) > width) {
            size_t cut = FittingPrefix(word, font, width);
            lines->push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        // What is left of a cut word begins the next line, and later words may still join it.
        current = word;
    }
    // Pushed even when empty, so that a blank line in the text keeps its height.
    lines->push_back(current);
}

// A button of the alert: a raised face with its label; the default one has a dark ring
// around it, the one with the focus its label underlined.
class AlertButton : public BView {
public:
    AlertButton(BRect frame, const std::string& label, int32 index, bool isDefault,
        AlertWindow* alert)
        : BView(frame, label.c_str(), B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE)
        , label_(label)
        , index_(index)
        , default_(isDefault)
        , alert_(alert)
    {
    }

    // The parent is known only once the button is attached. AlertView sets its colour in its
    // constructor, so it is ready by then.
    void AttachedToWindow() override
    {
        if (Parent() != nullptr)
            SetViewColor(Parent()->ViewColor());
    }

    void Draw(BRect) override
    {
        BRect bounds = Bounds();
        // The ring is two pixels thick and the face starts three pixels in, which leaves one pixel
        // of background between them.
        if (default_) {
            SetHighColor(SystemColor(kDarkKeyline));
            StrokeRect(bounds);
            StrokeRect(BRect(bounds.left + 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1));
        }
        BRect face(bounds.left + kRing, bounds.top + kRing, bounds.right - kRing,
            bounds.bottom - kRing);
        SetHighColor(SystemColor(pressed_ && inside_ ? kLightKeyline : kPanelHighlight));
        FillRect(face);
        SetHighColor(SystemColor(kDarkKeyline));
        StrokeRect(face);

        font_height metrics;
        GetFontHeight(&metrics);
        float width = std::ceil(StringWidth(label_.c_str()));
        // Edges are included, so Width() is one less than the pixels covered. A face from 3 to 77
        // has 75 pixels, and a label of 40 starts at 3 + 35 / 2 = 20.5, floored to 20.
        float left = std::floor(face.left + (face.Width() + 1 - width) / 2);
        float baseline = std::floor(face.top + (face.Height() + 1 - std::ceil(metrics.ascent
                                        + metrics.descent)) / 2 + std::ceil(metrics.ascent));
        SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
        DrawString(label_.c_str(), BPoint(left, baseline));
        if (IsFocus()) {
            SetHighColor(keyboard_navigation_color());
            // The minimum of 1 keeps the rectangle valid when the label is empty.
            FillRect(BRect(left, baseline + 2, left + std::max(width, 1.0f) - 1, baseline + 2));
        }
    }

    void MouseDown(BPoint) override
    {
        // pressed_ lasts from here to the release; inside_ follows the pointer meanwhile, and the
        // face is drawn pushed in only while both hold.
        pressed_ = true;
        inside_ = true;
        Invalidate();
    }

    void MouseMoved(BPoint, uint32 transit, const BMessage*) override
    {
        bool inside = transit == B_INSIDE_VIEW || transit == B_ENTERED_VIEW;
        // Redraws just on a change, not for every move of the pointer.
        if (pressed_ && inside != inside_) {
            inside_ = inside;
            Invalidate();
        }
    }

    // Released over the button, the press chooses it; released elsewhere, nothing.
    void MouseUp(BPoint where) override
    {
        if (!pressed_)
            return;
        pressed_ = false;
        Invalidate();
        // The release is judged by its own position rather than by inside_. The bounds take in the
        // ring, so a release on it counts as well.
        BRect bounds = Bounds();
        if (where.x >= bounds.left && where.x <= bounds.right && where.y >= bounds.top
            && where.y <= bounds.bottom)
            alert_->Choose(index_);
    }

    void KeyDown(const char* bytes, int32 numBytes) override
    {
        // Longer sequences are characters outside ASCII, which mean nothing to a button.
        if (numBytes != 1)
            return;
        switch (bytes[0]) {
        case B_ENTER:
        case B_SPACE:
            alert_->Choose(index_);
            break;
        case B_ESCAPE:
            alert_->Choose(0);
            break;
        case B_LEFT_ARROW:
        case B_RIGHT_ARROW: {
            int32 count = alert_->CountButtons();
            // Adding count - 1 steps back without a negative remainder: with three buttons, left
            // from 0 gives 2 % 3 = 2, and right from 2 gives 3 % 3 = 0.
            int32 next = (index_ + (bytes[0] == B_RIGHT_ARROW ? 1 : count - 1)) % count;
            alert_->ButtonAt(next)->MakeFocus(true);
            break;
        }
        default:
            break;
        }
    }

private:
    std::string label_;
    int32 index_;
    bool default_;
    AlertWindow* alert_;
    bool pressed_ = false;
    bool inside_ = false;
};

// The alert's sign: a disc with a glyph in the bold font, half over the band beside it.
class SignView : public BView {
public:
    // bandRight comes in the window's coordinates and is kept in the view's own: with the band
    // ending at 29 and the frame starting at 18, it is 11.
    SignView(BRect frame, const Sign& sign, float bandRight)
        : BView(frame, "sign", B_FOLLOW_NONE, B_WILL_DRAW)
        , sign_(sign)
        , bandRight_(bandRight - frame.left)
    {
        BFont bold(be_bold_font);
        bold.SetSize(22);
        SetFont(&bold);
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    }

    void Draw(BRect) override
    {
        BRect bounds = Bounds();
        SetHighColor(SystemColor(kLightKeyline));
        FillRect(BRect(bounds.left, bounds.top, std::min(bandRight_, bounds.right), bounds.bottom));

        // The disc, row by row.
        SetHighColor(sign_.disc);
        float radius = (bounds.Width() + 1) / 2;
        for (float y = 0; y <= bounds.bottom; y++) {
            // Each row is measured at its pixels' centre. For a radius of 16, row 0 has dy -15.5
            // and half 3.97, so it runs from 12 to 19; the middle rows run from 0 to 31. The
            // maximum with 0 keeps the root real in rows beyond the circle.
            float dy = y + 0.5f - radius;
            float half = std::sqrt(std::max(0.0f, radius * radius - dy * dy));
            float left = std::round(radius - half);
            float right = std::round(radius + half) - 1;
            if (left <= right)
                FillRect(BRect(left, y, right, y));
        }

        font_height metrics;
        GetFontHeight(&metrics);
        float width = std::ceil(StringWidth(sign_.glyph));
        SetHighColor(sign_.ink);
        // Centres the glyph's ascent and descent together: height 32, ascent 20 and descent 6 put
        // the baseline at 23, with 3 pixels free above and below.
        DrawString(sign_.glyph, BPoint(std::floor((bounds.Width() + 1 - width) / 2),
                                    std::floor((bounds.Height() + 1 + metrics.ascent - metrics.descent) / 2)));
    }

private:
    Sign sign_;
    float bandRight_;
};

// The alert's face: the band behind the sign, and the text.
class AlertView : public BView {
public:
    explicit AlertView(const AlertLayout& layout)
        : BView(layout.window, "alert", B_FOLLOW_ALL, B_WILL_DRAW)
        , layout_(layout)
    {
        SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    }

    void Draw(BRect) override
    {
        // The stripe keeps BRect's invalid default when the alert has no icon.
        if (layout_.stripe.IsValid()) {
            SetHighColor(SystemColor(kLightKeyline));
            FillRect(layout_.stripe);
        }
        font_height metrics;
        GetFontHeight(&metrics);
        SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
        // DrawString takes the baseline, not the top of the line. The lines fit only if the view
        // draws with the plain font that LayOutAlert measured.
        float baseline = layout_.text.top + std::ceil(metrics.ascent);
        for (const std::string& line : layout_.lines) {
            DrawString(line.c_str(), BPoint(layout_.text.left, baseline));
            baseline += layout_.lineHeight;
        }
    }

private:
    AlertLayout layout_;
};

} // namespace

// The result has at least one line: an empty text gives one empty line, and "a\n" gives "a" and an
// empty line.
std::vector<std::string> WrapText(const std::string& text, const BFont& font, float width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find_first_of("\r\n", start);
        WrapLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start),
            font, width, &lines);
        if (end == std::string::npos)
            break;
        // Skips both characters of a "\r\n" pair, which would otherwise count as two line ends: in
        // "a\r\nb" the end is 1 and the next start 3.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// All sizes are in whole pixels and all rectangles include their edges, hence the many + 1 and -
// 1. The button frames include the ring, while margins and gaps to the text are measured to the
// face, hence the kRing terms.
AlertLayout LayOutAlert(const std::string& text, const std::vector<std::string>& labels,
    button_width widthStyle, alert_type type)
{
    const BFont& font = *be_plain_font;
    AlertLayout layout;
    Sign sign;
    bool hasIcon = SignOf(type, &sign);
    float textLeft = hasIcon ? kTextLeftBesideIcon : kMargin;

    layout.lines = WrapText(text, font, kMaxTextWidth);
    layout.lineHeight = LineHeight(font);
    float textWidth = 0;
    for (const std::string& line : layout.lines)
        textWidth = std::max(textWidth, std::ceil(font.StringWidth(line.c_str())));
    float textHeight = layout.lineHeight * static_cast<float>(layout.lines.size());
    layout.text = BRect(textLeft, kMargin, textLeft + std::max(textWidth, 1.0f) - 1,
        kMargin + textHeight - 1);

    // The faces' widths, by the style asked for.
    std::vector<float> widths;
    float widest = 0;
    for (const std::string& label : labels) {
        // Labels 30 and 90 wide give faces of 50 and 110; the usual style raises the first to 75,
        // and the widest style makes both 110.
        float width = std::ceil(font.StringWidth(label.c_str())) + kLabelPadding;
        if (widthStyle == B_WIDTH_AS_USUAL)
            width = std::max(width, kUsualButtonWidth);
        widths.push_back(width);
        widest = std::max(widest, width);
    }
    if (widthStyle == B_WIDTH_FROM_WIDEST)
        std::fill(widths.begin(), widths.end(), widest);
    float buttonsWidth = 0;
    for (float width : widths)
        buttonsWidth += width + 2 * kRing;
    // Without this test, size() - 1 would wrap round to a huge number when there are no buttons.
    if (!widths.empty())
        buttonsWidth += kButtonGap * static_cast<float>(widths.size() - 1);
    float buttonHeight = layout.lineHeight + kButtonPadding + 2 * kRing;

    // The text and the row of buttons each ask for a width and the larger wins, never less than
    // the minimum. One usual button beside an icon needs 62 + 81 + 10 - 3 = 150, so the window is
    // 310 wide.
    float width = std::max({ kMinWindowWidth, layout.text.right + 1 + kMargin,
        textLeft + buttonsWidth + kMargin - kRing });
    // Starts below the lower of text and icon. One line of 15 ends at 25 but the icon at 40, so
    // the frames start at 40 + 14 - 3 = 51 and the faces at 54.
    float buttonsTop = std::max(layout.text.bottom + 1, hasIcon ? kIconTop + kIconSize : 0.0f)
        + kTextToButtons - kRing;
    float height = buttonsTop + buttonHeight + kMargin - kRing;
    layout.window = BRect(0, 0, width - 1, height - 1);

    // Right-aligned, the default button last.
    float right = width - kMargin + kRing;
    layout.buttons.resize(widths.size());
    // Goes from the last button to the first; testing before the decrement lets the unsigned index
    // stop after 0. In a window 310 wide, a last face of 75 gets the frame 222 to 302, so the face
    // ends at 299 and leaves the margin of 10.
    for (size_t i = widths.size(); i-- > 0;) {
        float outer = widths[i] + 2 * kRing;
        layout.buttons[i] = BRect(right - outer, buttonsTop, right - 1, buttonsTop + buttonHeight - 1);
        right -= outer + kButtonGap;
    }

    if (hasIcon) {
        layout.stripe = BRect(0, 0, kStripeWidth - 1, height - 1);
        layout.icon = BRect(kIconLeft, kIconTop, kIconLeft + kIconSize - 1, kIconTop + kIconSize - 1);
    }
    return layout;
}

// The base window is made before the layout is known, so it starts without a size and is resized
// afterwards.
AlertWindow::AlertWindow(const std::string& title, const std::string& text,
    const std::vector<std::string>& labels, button_width widthStyle, alert_type type)
    : BWindow(BRect(0, 0, 0, 0), title.c_str(), B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
    , layout_(LayOutAlert(text, labels, widthStyle, type))
{
    Native().SetDialog(true);
    // ResizeTo takes right minus left, as Width() gives it, not the number of pixels.
    ResizeTo(layout_.window.Width(), layout_.window.Height());
    Lock();
    BView* face = new AlertView(layout_);
    AddChild(face);
    Sign sign;
    // The layout was made for the same type, so the icon's rectangle is valid whenever this
    // succeeds.
    if (SignOf(type, &sign))
        face->AddChild(new SignView(layout_.icon, sign, layout_.stripe.right));
    for (size_t i = 0; i < labels.size(); i++) {
        auto* button = new AlertButton(layout_.buttons[i], labels[i], static_cast<int32>(i),
            i + 1 == labels.size(), this);
        face->AddChild(button);
        // The view tree owns the buttons; this list only finds them by index.
        buttons_.push_back(button);
    }
    // Return takes the default button until the user moves the focus.
    if (!buttons_.empty())
        buttons_.back()->MakeFocus(true);
    Unlock();
}

BView* AlertWindow::ButtonAt(int32 index) const
{
    if (index < 0 || index >= CountButtons())
        return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

int32 AlertWindow::Answer() const
{
    std::lock_guard<std::mutex> guard(answerLock_);
    return answer_;
}

void AlertWindow::Choose(int32 index)
{
    std::lock_guard<std::mutex> guard(answerLock_);
    // A later answer is dropped, so a click and a close in quick succession cannot overwrite each
    // other.
    if (answer_ >= 0 || index < 0 || index >= CountButtons())
        return;
    answer_ = index;
    answered_.notify_all();
    // Read under the same lock as the answer. When Ask sleeps on the condition instead, the event
    // loop belongs to others and must go on.
    if (loopRunning_)
        QuitEventLoop();
}

void AlertWindow::ClosedByUser()
{
    Choose(0);
}

bool AlertWindow::Ask(int32* answer, std::string* why)
{
    Show();
    if (!IsWindowOnScreen(this)) {
        *why = WindowError(this);
        return false;
    }
    if (IsUIThread()) {
        // Nobody else would handle the window's input: serve it here until it is answered.
        {
            // The lock is released before the loop starts, because Choose takes it from inside the
            // loop.
            std::lock_guard<std::mutex> guard(answerLock_);
            loopRunning_ = true;
        }
        RunEventLoop();
        std::lock_guard<std::mutex> guard(answerLock_);
        loopRunning_ = false;
        if (answer_ < 0) {
            // The loop was told to end for another reason: the alert answers as Escape
            // does, and the loop it ran inside is told to end as well.
            answer_ = 0;
            QuitEventLoop();
        }
        *answer = answer_;
    } else {
        std::unique_lock<std::mutex> guard(answerLock_);
        // The test covers an answer that came before the wait began, as well as wake-ups without
        // one.
        answered_.wait(guard, [this] { return answer_ >= 0; });
        *answer = answer_;
    }
    return true;
}

} // namespace platform
