/*
 * Makes the full-screen presenter the one handed out by default.
 */
#include "ScreenDisplay.h"

#include <platform/Presenters.h>

namespace platform {

std::unique_ptr<ScreenPresenter> MakeDefaultPresenter()
{
    return MakeFullScreenPresenter();
}

} // namespace platform
