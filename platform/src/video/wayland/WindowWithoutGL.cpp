#include "video/WindowWithoutGL.h"

#include "app/UILoop.h"

#include <SDL_vulkan.h>

#include <dlfcn.h>

#include <string>

namespace platform {

namespace {

// The loader's file, built and installed beside the platform library.
const char* const kWindowLoaderName = "whirlpane-window-loader.so";

// The loader beside the library this code is in: found from our own file, never from the
// environment. Empty where that file's path is not absolute.
const std::string& LoaderPath()
{
    static const std::string path = [] {
        Dl_info info {};
        if (dladdr(reinterpret_cast<void*>(&CreateWindowForSoftwarePath), &info) == 0
            || info.dli_fname == nullptr || info.dli_fname[0] != '/')
            return std::string();
        std::string library = info.dli_fname;
        return library.substr(0, library.rfind('/') + 1) + kWindowLoaderName;
    }();
    return path;
}

} // namespace

SDL_Window* CreateWindowForSoftwarePath(const char* title, int x, int y, int width, int height,
    Uint32 flags)
{
    bool withoutGL = WindowSurfaceNeedsGL() && UseSoftwareRendering()
        && (flags & (SDL_WINDOW_OPENGL | SDL_WINDOW_VULKAN)) == 0 && !LoaderPath().empty()
        && SDL_Vulkan_LoadLibrary(LoaderPath().c_str()) == 0;
    if (!withoutGL)
        return SDL_CreateWindow(title, x, y, width, height, flags);
    // The window takes a hold of its own on the loader, which it lets go when destroyed.
    SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_VULKAN);
    SDL_Vulkan_UnloadLibrary();
    return window;
}

bool MadeWithoutGL(SDL_Window* window)
{
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_VULKAN) != 0;
}

} // namespace platform
