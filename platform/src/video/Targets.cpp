// Which target a window gets, chosen from what its display is.
#include "video/Target.h"

#include "sdl/SdlTargets.h"
#include "app/UILoop.h"
#include "video/DisplayFormat.h"
#include "video/WindowWithoutGL.h"
#include "wayland/ShmTarget.h"
#include "x11/XImageTarget.h"
#include "x11/XWindowFacts.h"

#include <cerrno>
#include <cstdio>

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

namespace {

bool IsXWindow(SDL_Window* window)
{
    XWindowInfo info;
    return GetXWindowInfo(window, &info);
}

} // namespace

std::unique_ptr<Target> MakeScreenTarget(SDL_Window* window, bool software, std::string* error)
{
    std::unique_ptr<Target> target;
    XWindowInfo info;
    const bool onX = GetXWindowInfo(window, &info);
    // The palette as the display's own colormap: nothing else shows a palette step as cheaply.
    if (onX && IsEightBitColormap(info))
        return MakeXImageTarget(window, XColormap::Cells::kPalette, error);
    if (software && WindowSurfaceNeedsGL()) {
        // Without it the window's surface would be a texture drawn by Mesa on the CPU.
        std::string shmError;
        target = MakeShmTarget(window, &shmError);
        if (target != nullptr)
            return target;
        if (MadeWithoutGL(window)) {
            *error = shmError;
            return nullptr;
        }
        std::fprintf(stderr, "%s: %s; drawing through GL instead\n",
            program_invocation_short_name, shmError.c_str());
    }
    if (!software) {
        target = MakeRendererTarget(window,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, error);
        if (target != nullptr)
            return target;
        // The window's surface is to live in the X window's own frame buffer, not on GL.
        if (!WindowSurfaceNeedsGL())
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // On X, an image of our own: SDL's window surface, and its software renderer that draws
    // into it, live in shared memory that SDL makes open to every user of the machine.
    if (onX) {
        target = MakeXImageTarget(window, XColormap::Cells::kPalette, error);
        if (target != nullptr)
            return target;
    } else {
        target = MakeSurfaceTarget(window, error);
        if (target != nullptr)
            return target;
    }
    target = MakeRendererTarget(window, SDL_RENDERER_SOFTWARE, error);
    if (target == nullptr)
        *error = WithDisplayFormat(window, *error);
    return target;
}

std::unique_ptr<Target> MakeWindowTarget(SDL_Window* window, std::string* error)
{
    std::unique_ptr<Target> target;
    // X windows are drawn into by our own means: SDL's window surface, under its software
    // renderer, is shared memory open to every user, and SDL cannot draw 8-bit PseudoColor
    // or 30-bit TrueColor at all.
    if (IsXWindow(window)) {
        target = MakeXImageTarget(window, XColormap::Cells::kCube, error);
        if (target != nullptr)
            return target;
    }
    // SDL's software renderer on Wayland would draw into a texture of Mesa's GL.
    if (WindowSurfaceNeedsGL() && UseSoftwareRendering()) {
        std::string ignored; // the renderer is tried instead
        target = MakeShmTarget(window, &ignored);
        if (target != nullptr)
            return target;
    }
    // One made without GL has nothing else to draw into it.
    if (!MadeWithoutGL(window))
        target = MakeRendererTarget(window, SDL_RENDERER_SOFTWARE, error);
    if (target == nullptr)
        *error = "cannot open a window: " + WithDisplayFormat(window, SDL_GetError());
    return target;
}

} // namespace platform
