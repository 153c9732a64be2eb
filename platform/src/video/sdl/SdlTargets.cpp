// The targets of a video driver that SDL serves alone: a GPU's renderer where one may draw,
// else the window's own surface, else SDL's software renderer.
#include "sdl/SdlTargets.h"

#include "BackendTables.h"
#include "video/DisplayFormat.h"

namespace platform {

std::unique_ptr<Target> SdlScreenTarget(SDL_Window* window, bool software, std::string* error)
{
    std::unique_ptr<Target> target;
    if (!software) {
        target = MakeAcceleratedTarget(window, error);
        if (target != nullptr)
            return target;
    }
    target = MakeSurfaceTarget(window, error);
    if (target != nullptr)
        return target;
    return MakeLastResortTarget(window, error);
}

std::unique_ptr<Target> SdlWindowTarget(SDL_Window* window, std::string* error)
{
    std::unique_ptr<Target> target = MakeRendererTarget(window, SDL_RENDERER_SOFTWARE, error);
    if (target == nullptr)
        *error = "cannot open a window: " + WithDisplayFormat(window, SDL_GetError());
    return target;
}

std::unique_ptr<Target> MakeLastResortTarget(SDL_Window* window, std::string* error)
{
    std::unique_ptr<Target> target = MakeRendererTarget(window, SDL_RENDERER_SOFTWARE, error);
    if (target == nullptr)
        *error = WithDisplayFormat(window, *error);
    return target;
}

std::unique_ptr<Target> MakeAcceleratedTarget(SDL_Window* window, std::string* error)
{
    std::unique_ptr<Target> target = MakeRendererTarget(window,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, error);
    // The window's surface is to live in the window's own frame buffer, not on GL.
    if (target == nullptr && !CurrentBackend().surfaceNeedsGL)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return target;
}

} // namespace platform
