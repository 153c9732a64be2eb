// The backing store tells the one who shows it what was drawn since it last looked: the part
// drawn, the union of several, nothing when nothing was, and all of it after a resize.
#include "Canvas.h"

#include <gtest/gtest.h>

namespace {

bool Same(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool Empty(const SDL_Rect& rect)
{
    return SDL_RectEmpty(&rect);
}

SDL_Rect Changes(platform::Canvas& canvas)
{
    SDL_Rect seen {};
    canvas.ReadChanges([&](const uint32_t*, int, int, const SDL_Rect& changed) { seen = changed; });
    return seen;
}

TEST(CanvasTest, ReadChangesGivesWhatWasDrawnSinceTheLastLook)
{
    platform::Canvas canvas(100, 50);
    EXPECT_TRUE(Same(Changes(canvas), { 0, 0, 100, 50 })) << "a new canvas is all new";
    EXPECT_TRUE(Empty(Changes(canvas)));

    const BRect everything(0, 0, 99, 49);
    canvas.FillRect(BRect(10, 5, 19, 14), everything, { 1, 2, 3, 255 });
    canvas.FillRect(BRect(30, 20, 39, 24), BRect(0, 0, 34, 49), { 1, 2, 3, 255 }); // clipped
    EXPECT_TRUE(Same(Changes(canvas), { 10, 5, 25, 20 }));
    EXPECT_TRUE(Empty(Changes(canvas)));

    canvas.FillRect(BRect(200, 200, 210, 210), everything, { 1, 2, 3, 255 }); // outside
    EXPECT_TRUE(Empty(Changes(canvas)));

    canvas.Resize(60, 80);
    EXPECT_TRUE(Same(Changes(canvas), { 0, 0, 60, 80 }));
}

} // namespace
