#include "video/ScreenPainter.h"

#include "video/DisplayFormat.h"
#include "video/FrameConversion.h"
#include "video/XImagePainter.h"
#include "app/UILoop.h"
#include "video/WindowWithoutGL.h"

#include <cerrno>
#include <cstdio>

namespace platform {

ScreenPainter::~ScreenPainter() = default;

bool ScreenPainter::SetPalette(const rgb_color palette[256], uint32 table[256])
{
    BuildPixelTable(palette, Format(), table);
    return true;
}

std::unique_ptr<ScreenPainter> MakeScreenPainter(SDL_Window* window, bool software, int width,
    int height, std::string* error)
{
    std::unique_ptr<ScreenPainter> painter = MakeColormapPainter(window);
    if (painter != nullptr)
        return painter;
    if (software && WindowSurfaceNeedsGL()) {
        // Without it the window's surface would be a texture drawn by Mesa on the CPU.
        std::string shmError;
        painter = MakeWaylandShmPainter(window, &shmError);
        if (painter != nullptr)
            return painter;
        if (MadeWithoutGL(window)) {
            *error = shmError;
            return nullptr;
        }
        std::fprintf(stderr, "%s: %s; drawing through GL instead\n",
            program_invocation_short_name, shmError.c_str());
    }
    if (!software) {
        painter = MakeRendererPainter(window,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC, width, height, error);
        if (painter != nullptr)
            return painter;
        // The window's surface is to live in the X window's own frame buffer, not on GL.
        if (!WindowSurfaceNeedsGL())
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // On X, an image of our own: SDL's window surface, and its software renderer that draws
    // into it, live in shared memory that SDL makes open to every user of the machine.
    painter = MakeDirectColorPainter(window);
    if (painter != nullptr)
        return painter;
    Uint32 format = SDL_GetWindowPixelFormat(window);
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
