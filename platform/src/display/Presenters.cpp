// The presenters the host can choose, and the one it gets when it chooses none.
#include <platform/Presenters.h>

#include "ForeignWindowPresenter.h"
#include "OwnWindowPresenter.h"
#include "ScreenState.h"

namespace platform {

std::unique_ptr<ScreenPresenter> MakeDefaultPresenter()
{
    return MakeFullScreenPresenter();
}

// The desktop's own mode, not a mode change: the picture is scaled up to it, which keeps the
// other screens and the desktop's resolution untouched while the saver runs.
std::unique_ptr<ScreenPresenter> MakeFullScreenPresenter()
{
    return std::make_unique<OwnWindowPresenter>(WindowStyle {
        .fullScreen = true,
        .resizable = false,
        .hidePointer = true,
        .width = 640,
        .height = 480,
    });
}

std::unique_ptr<ScreenPresenter> MakeWindowPresenter()
{
    return std::make_unique<OwnWindowPresenter>(WindowStyle {
        .fullScreen = false,
        .resizable = true,
        .hidePointer = false,
        .width = 640,
        .height = 480,
    });
}

std::unique_ptr<ScreenPresenter> MakeForeignWindowPresenter(unsigned long xWindow,
    bool showFrameRate)
{
    return std::make_unique<ForeignWindowPresenter>(xWindow, showFrameRate);
}

} // namespace platform
