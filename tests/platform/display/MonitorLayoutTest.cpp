// Where full screen puts its window and its pictures over several monitors: laid out from the
// monitors' places on the desktop, then each picture fitted into its monitor.
#include "MonitorLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes rectangles as WxH+X+Y, separated by spaces. A negative place brings its own minus sign,
// so { -800, 0, 2720, 1080 } gives "2720x1080-800+0". An empty list gives "".
std::string Describe(const std::vector<SDL_Rect>& rects)
{
    std::string text;
    for (const SDL_Rect& r : rects) {
        text += (text.empty() ? "" : " ") + std::to_string(r.w) + "x" + std::to_string(r.h)
            + (r.x < 0 ? "" : "+") + std::to_string(r.x) + (r.y < 0 ? "" : "+")
            + std::to_string(r.y);
    }
    return text;
}

TEST(MonitorLayoutTest, OneWindowOverAllMonitorsAndOnePictureForEachThatStandsApart)
{
    struct Case {
        const char* name;
        std::vector<SDL_Rect> monitors;
        std::string bounds;
        std::string areas;
    };
    // Bounds are in desktop coordinates, areas are relative to the top left corner of the bounds.
    // With a monitor at -800, 100 the bounds start at -800, so that monitor's area moves to 0, 100
    // and the one at 0, 0 moves to 800, 0. Areas keep the order of the monitors, and one that lies
    // within another gets no area of its own.
    const Case cases[] = {
        { "one", { { 0, 0, 1280, 1024 } }, "1280x1024+0+0", "1280x1024+0+0" },
        { "side by side, the second lower down",
            { { 0, 0, 1280, 1024 }, { 1280, 224, 1024, 576 } }, "2304x1024+0+0",
            "1280x1024+0+0 1024x576+1280+224" },
        { "the second left of the first, so the desktop starts below zero",
            { { 0, 0, 1920, 1080 }, { -800, 100, 800, 600 } }, "2720x1080-800+0",
            "1920x1080+800+0 800x600+0+100" },
        { "mirrored", { { 0, 0, 1024, 768 }, { 0, 0, 1024, 768 } }, "1024x768+0+0",
            "1024x768+0+0" },
        { "a smaller one cloned into the corner of a larger, listed first",
            { { 0, 0, 800, 600 }, { 0, 0, 1280, 1024 } }, "1280x1024+0+0", "1280x1024+0+0" },
        { "one of no size", { { 0, 0, 0, 0 }, { 0, 0, 1280, 1024 } }, "1280x1024+0+0",
            "1280x1024+0+0" },
        { "none", {}, "0x0+0+0", "" },
    };
    for (const Case& test : cases) {
        platform::MonitorLayout layout = platform::LayOutMonitors(test.monitors);
        EXPECT_EQ(Describe({ layout.bounds }), test.bounds) << test.name;
        EXPECT_EQ(Describe(layout.areas), test.areas) << test.name;
    }
}

TEST(PicturePlacesTest, FitsThePictureIntoEachAreaThatTheWindowShows)
{
    struct Case {
        const char* name;
        std::vector<SDL_Rect> areas;
        int outWidth;
        int outHeight;
        std::string places;
    };
    // In the 1024x576 area the height decides: 576 * 4 / 3 = 768 wide, and half of the 256 columns
    // left over puts it at 1280 + 128 = 1408. Cut at 1792 the same area is 512 wide, so the width
    // decides: 384 high, with 96 rows above, at 224 + 96 = 320. An area wholly outside gives no
    // place.
    const Case cases[] = {
        { "no areas: the whole window", {}, 1280, 1024, "1280x960+0+32" },
        { "bars above and below on one, left and right on the other",
            { { 0, 0, 1280, 1024 }, { 1280, 224, 1024, 576 } }, 2304, 1024,
            "1280x960+0+32 768x576+1408+224" },
        // A window that has not (yet) the size asked for shows what fits of each monitor.
        { "an area cut by the window's edge", { { 0, 0, 1280, 1024 }, { 1280, 224, 1024, 576 } },
            1792, 1024, "1280x960+0+32 512x384+1280+320" },
        { "an area outside the window", { { 0, 0, 640, 480 }, { 700, 0, 640, 480 } }, 640, 480,
            "640x480+0+0" },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Describe(platform::PicturePlaces(640, 480, test.areas, test.outWidth,
                      test.outHeight)),
            test.places)
            << test.name;
    }
}

} // namespace
