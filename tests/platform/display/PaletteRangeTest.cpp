// SetColorList sets the entries from first to last, colours[0] going to entry first, and no
// entry outside the palette, whatever range it is given.
#include "PaletteLogPresenter.h"

#include <AppDefs.h>
#include <WindowScreen.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PaletteRangeTest, SetsOnlyTheEntriesOfTheRangeThatLieInThePalette)
{
    auto log = InstallPaletteLogPresenter();
    status_t status = B_ERROR;
    auto* screen = new BWindowScreen("test screen", B_8_BIT_640x480, &status);
    ASSERT_EQ(status, B_OK);

    // Far more colours than any range asks for, each telling its place in the list.
    std::vector<rgb_color> given(1024);
    for (size_t i = 0; i < given.size(); i++)
        given[i] = { static_cast<uint8>(i), static_cast<uint8>(i >> 8), 1, 255 };
    std::vector<rgb_color> grey(256, rgb_color { 9, 9, 9, 255 });

    struct Case {
        int32 first;
        int32 last;
        int32 setFrom; // the entries set: setFrom..setTo, each with given[entry - first]
        int32 setTo;
    };
    const Case cases[] = {
        { 0, 255, 0, 255 },
        { 100, 100, 100, 100 },
        { 250, 300, 250, 255 },
        { 255, 1000, 255, 255 },
        { 10, 5, -1, -2 },
        { 256, 300, -1, -2 },
        { -5, 3, 0, 3 },
        { -300, -1, -1, -2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        screen->SetColorList(grey.data(), 0, 255);
        screen->SetColorList(given.data(), c.first, c.last);
        std::lock_guard<std::mutex> guard(log->lock);
        const PresenterLog::Palette& shown = log->palettes.back();
        for (int32 entry = 0; entry < 256; entry++) {
            bool set = entry >= c.setFrom && entry <= c.setTo;
            const rgb_color& expected = set ? given[entry - c.first] : grey[entry];
            ASSERT_TRUE(SameColor(shown[entry], expected)) << "entry " << entry;
        }
    }
    screen->PostMessage(B_QUIT_REQUESTED, screen, nullptr);
    platform::SetScreenPresenterFactory(nullptr);
}

} // namespace
