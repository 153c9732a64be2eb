/*
 * Places the window over the monitors, and the pictures within the window. LayOutMonitors takes
 * the monitors largest first, so that of two that overlap the larger is kept, and gives the areas
 * relative to the bounds; PicturePlaces then fits a picture into each such area.
 */
#include "MonitorLayout.h"

#include "video/Scaling.h"

#include <algorithm>

namespace platform {

namespace {

long long Size(const SDL_Rect& rect)
{
    return static_cast<long long>(rect.w) * rect.h;
}

} // namespace

MonitorLayout LayOutMonitors(const std::vector<SDL_Rect>& monitors)
{
    std::vector<SDL_Rect> shown;
    for (const SDL_Rect& monitor : monitors) {
        if (!SDL_RectEmpty(&monitor))
            shown.push_back(monitor);
    }
    // The largest first, each keeping its place among those of its size.
    std::stable_sort(shown.begin(), shown.end(),
        [](const SDL_Rect& a, const SDL_Rect& b) { return Size(a) > Size(b); });

    MonitorLayout layout;
    std::vector<SDL_Rect> kept;
    for (const SDL_Rect& monitor : shown) {
        // The first monitor has nothing to overlap and is kept, so this holds on the first turn
        // only.
        if (kept.empty())
            layout.bounds = monitor;
        else
            SDL_UnionRect(&layout.bounds, &monitor, &layout.bounds);
        bool overlaps = std::any_of(kept.begin(), kept.end(),
            [&](const SDL_Rect& other) { return SDL_HasIntersection(&monitor, &other); });
        if (!overlaps)
            kept.push_back(monitor);
    }
    for (SDL_Rect area : kept) {
        // Monitors at x -1920 and 0 give bounds starting at -1920, and so areas at 0 and 1920.
        area.x -= layout.bounds.x;
        area.y -= layout.bounds.y;
        layout.areas.push_back(area);
    }
    return layout;
}

std::vector<SDL_Rect> PicturePlaces(int width, int height, const std::vector<SDL_Rect>& areas,
    int outWidth, int outHeight)
{
    std::vector<SDL_Rect> places;
    if (areas.empty()) {
        places.push_back(FitPicture(width, height, outWidth, outHeight));
        return places;
    }
    const SDL_Rect output { 0, 0, outWidth, outHeight };
    for (const SDL_Rect& area : areas) {
        SDL_Rect visible;
        if (!SDL_IntersectRect(&area, &output, &visible))
            continue;
        SDL_Rect place = FitPicture(width, height, visible.w, visible.h);
        // FitPicture centres within the visible part, so its result is moved to where that part
        // begins.
        place.x += visible.x;
        place.y += visible.y;
        places.push_back(place);
    }
    return places;
}

} // namespace platform
