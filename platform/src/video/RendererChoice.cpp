#include "video/RendererChoice.h"

#include "app/UILoop.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace platform {

namespace {

const unsigned kGlRenderer = 0x1F01; // GL_RENDERER

// Asks SDL's accelerated renderer, on a hidden window of its own (so that no real window has
// to be made again), who draws for it.
bool AcceleratedRendererIsSoftware()
{
    bool software = true; // with no GL at all only the software path is left
    SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
        16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (probe == nullptr)
        return software;
    SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr) {
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (!software && std::strncmp(info.name, "opengl", 6) == 0) {
            using GetString = const unsigned char* (*)(unsigned);
            auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
            software = getString == nullptr
                || IsSoftwareRasterizer(reinterpret_cast<const char*>(getString(kGlRenderer)));
        }
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(probe);
    return software;
}

// Worked out on the UI thread only.
std::optional<bool> gSoftware;

} // namespace

// OpenGL can only be fast through a graphics device the kernel offers: a DRM node (Mesa's
// drivers and most others) or NVIDIA's own. Without one, whatever GL there is draws in
// software, and asking it costs Mesa's libraries, some 70 MB, for the rest of the process.
bool MachineHasGraphicsDevice()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0)
            return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", error);
}

bool UseSoftwareRendering()
{
    if (!gSoftware.has_value())
        gSoftware = !MachineHasGraphicsDevice() || AcceleratedRendererIsSoftware();
    return *gSoftware;
}

bool SoftwareRenderingKnown()
{
    return gSoftware.has_value();
}

bool IsSoftwareRasterizer(const char* glRenderer)
{
    if (glRenderer == nullptr)
        return false;
    std::string name(glRenderer);
    std::transform(name.begin(), name.end(), name.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software : { "llvmpipe", "softpipe", "swrast", "software rasterizer" }) {
        if (name.find(software) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace platform
