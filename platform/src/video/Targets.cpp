// What every target shares, and the way to a window's target: the backend's own.
#include "video/Target.h"

#include "video/Backend.h"

namespace platform {

Target::~Target() = default;

bool Target::TakePalette(const rgb_color[256])
{
    return false;
}

bool Target::FillOnDisplay(const SDL_Rect*, int, uint32)
{
    return false;
}

void Target::MapArgbRow(const uint32* in, int width, uint8* out) const
{
    Format().MapArgbRow(in, width, out);
}

std::unique_ptr<Target> MakeScreenTarget(SDL_Window* window, bool software, std::string* error)
{
    return CurrentBackend().makeScreenTarget(window, software, error);
}

std::unique_ptr<Target> MakeWindowTarget(SDL_Window* window, std::string* error)
{
    return CurrentBackend().makeWindowTarget(window, error);
}

} // namespace platform
