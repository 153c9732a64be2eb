#include <platform/Presenters.h>

#include "OwnWindowScreen.h"

namespace platform {

// The desktop's own mode, not a mode change: the picture is scaled up to it, which keeps the
// other screens and the desktop's resolution untouched while the saver runs.
std::unique_ptr<ScreenPresenter> MakeFullScreenPresenter()
{
    return std::make_unique<OwnWindowScreen>(WindowStyle {
        .fullScreen = true,
        .resizable = false,
        .hidePointer = true,
        .width = 640,
        .height = 480,
    });
}

} // namespace platform
