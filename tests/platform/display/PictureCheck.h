// Checking screenshots of a shown screen: the test picture (DrawQuarters) through a palette,
// scaled to fit with black bars, found where it should be.
#pragma once

#include "DisplayTestSupport.h"
#include "XServer.h"

#include <string>

namespace display_test {

inline const rgb_color kBlack = Rgb(0, 0, 0);
inline const rgb_color kRed = Rgb(255, 0, 0);
inline const rgb_color kGreen = Rgb(0, 255, 0);
inline const rgb_color kBlue = Rgb(0, 0, 255);
inline const rgb_color kOrange = Rgb(255, 128, 0);
inline const rgb_color kTeal = Rgb(0, 128, 128);
inline const rgb_color kPink = Rgb(255, 128, 192);

inline const Palette kFirst { { 1, kRed }, { 2, kGreen }, { 3, kBlue } };
inline const Palette kSecond { { 1, kOrange }, { 2, kTeal }, { 3, kPink } };

// Where the 640 x 480 picture lies in a screenshot: its top left corner and its scale.
struct Layout {
    int x;
    int y;
    int scale;
};

std::string Describe(rgb_color color);

// "" when the shot shows DrawQuarters through `palette` at `layout`, with black all around;
// otherwise the first difference.
std::string Mismatch(const Image& shot, const Layout& layout, const Palette& palette);

// Waits until the window ("root" for the screen) shows the picture as described; the last
// difference otherwise.
std::string AwaitPicture(const std::string& window, int width, int height, const Layout& layout,
    const Palette& palette);

// The test picture through `palette`, shown.
void ShowPicture(Screen& screen, const Palette& palette);

// Whether SDL's video is open, asked on the UI thread.
bool VideoInUse();

} // namespace display_test
