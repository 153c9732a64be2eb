/*
 * Makes a presenter with a resizable 640x480 window, not full screen, that leaves the mouse
 * pointer visible.
 */
#include <platform/Presenters.h>

#include "OwnWindowScreen.h"

namespace platform {

std::unique_ptr<ScreenPresenter> MakeWindowPresenter()
{
    return std::make_unique<OwnWindowScreen>(WindowStyle {
        .fullScreen = false,
        .resizable = true,
        .hidePointer = false,
        .width = 640,
        .height = 480,
    });
}

} // namespace platform
