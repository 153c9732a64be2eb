#include "ScreenDisplay.h"

namespace platform {

// FIXME: no display backend yet; every screen reports that no display can be opened.
std::unique_ptr<ScreenPresenter> MakeDefaultPresenter()
{
    return nullptr;
}

} // namespace platform
