/*
 * Wraps an X window that already exists in a presenter the caller owns.
 */
#include <platform/Presenters.h>

#include "ForeignWindowScreen.h"

namespace platform {

std::unique_ptr<ScreenPresenter> MakeForeignWindowPresenter(unsigned long xWindow,
    bool showFrameRate)
{
    return std::make_unique<ForeignWindowScreen>(xWindow, showFrameRate);
}

} // namespace platform
