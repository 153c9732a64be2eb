// Where a full-screen window and its pictures go when the desktop spans several monitors: one
// window over all of them, and on each monitor the picture scaled to fit, its shape kept.
#pragma once

#include <SDL.h>

#include <vector>

namespace platform {

struct MonitorLayout {
    SDL_Rect bounds {};          // the smallest rectangle that holds every monitor
    std::vector<SDL_Rect> areas; // each monitor that shows a picture, relative to `bounds`
};

// The layout of `monitors` (desktop coordinates). Monitors of no size are left out. Where
// monitors overlap (mirrored, or a smaller one cloned into a corner of a larger one), only the
// largest of them gets a picture of its own, since one picture painted over another would
// spoil both; the others show their part of it.
MonitorLayout LayOutMonitors(const std::vector<SDL_Rect>& monitors);

// Where a width x height picture is drawn in an output of outWidth x outHeight: fitted into
// each of `areas` (clipped to the output), or into the whole output when there are none.
// Areas that lie outside the output get no picture.
std::vector<SDL_Rect> PicturePlaces(int width, int height, const std::vector<SDL_Rect>& areas,
    int outWidth, int outHeight);

} // namespace platform
