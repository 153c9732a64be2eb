/*
 * Tries up to three painters in turn and returns the first that can be made: an accelerated
 * renderer unless software is asked for, then the window's surface, then SDL's software renderer.
 */
#include "ScreenPainter.h"

#include "DisplayFormat.h"
#include "UIThread.h"

namespace platform {

ScreenPainter::~ScreenPainter() = default;

std::unique_ptr<ScreenPainter> MakeScreenPainter(SDL_Window* window, bool software, int width,
    int height, std::string* error)
{
    std::unique_ptr<ScreenPainter> painter;
    if (!software) {
        painter = MakeRendererPainter(window,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, width, height, error);
        if (painter != nullptr)
            return painter;
        // The window's surface is to live in the X window's own frame buffer, not on GL.
        if (!WindowSurfaceNeedsGL())
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    Uint32 format = SDL_GetWindowPixelFormat(window);
    // Only direct colour of four bytes a pixel suits this painter; a 16-bit window has two, so it
    // goes straight to the software renderer.
    if (SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_INDEXED(format)) {
        painter = MakeSurfacePainter(window, error);
        if (painter != nullptr)
            return painter;
    }
    painter = MakeRendererPainter(window, SDL_RENDERER_SOFTWARE, width, height, error);
    if (painter == nullptr)
        *error = WithDisplayFormat(window, *error);
    return painter;
}

} // namespace platform
