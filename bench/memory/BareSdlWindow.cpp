// The baseline for the peak-memory benchmark: a plain SDL program that shows what the
// measured process shows, with nothing of the saver in it, and runs until SIGTERM.
//
//   bare-sdl-window window [gl-probe]   a 640 x 480 window, its surface filled and shown 30
//                                       times a second
//   bare-sdl-window full [gl-probe]     the same, covering the screen
//   bare-sdl-window panel [gl-probe]    a 320 x 290 window with SDL's software renderer and a
//                                       line of DejaVu Sans at 12 points drawn with SDL_ttf
//
// The saver's window takes the software path on a display without a GPU (Xvfb): its frames go
// straight into the window's own surface, so this does the same, with SDL's framebuffer
// acceleration turned off as the saver turns it off. With gl-probe it first does what the
// platform does once per process to choose that path: it asks SDL's accelerated renderer, on
// a hidden OpenGL window, who draws, and then opens the display afresh. That loads Mesa, whose
// memory stays with the process, so it is the fair baseline for the saver's own share.

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t gStop = 0;

void Stop(int)
{
    gStop = 1;
}

std::string FontFile()
{
    std::string file;
    if (!FcInit())
        return file;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
    if (wanted == nullptr)
        return file;
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(wanted);
    return file;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "bare-sdl-window: %s: %s\n", what, SDL_GetError());
    return 1;
}

// Returns the renderer's name, as the saver's probe would see it.
std::string ProbeAcceleratedRenderer()
{
    std::string name = "none";
    SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
        16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (probe == nullptr)
        return name;
    SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0)
            name = info.name;
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(probe);
    return name;
}

void PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

int RunSurfaceWindow(bool fullScreen)
{
    SDL_Rect place { SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480 };
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        if (SDL_GetDisplayBounds(0, &place) != 0)
            return Fail("no display bounds");
    }
    SDL_Window* window = SDL_CreateWindow("bare", place.x, place.y, place.w, place.h, flags);
    if (window == nullptr)
        return Fail("no window");
    bool sizeSaid = false;
    for (Uint8 shade = 0; !gStop; shade++) {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr)
            return Fail("no window surface");
        // Said once, so that the benchmark can check that a full screen is really full size.
        if (!sizeSaid) {
            std::printf("surface %d x %d\n", surface->w, surface->h);
            std::fflush(stdout);
            sizeSaid = true;
        }
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, shade, 255 - shade, shade / 2));
        SDL_UpdateWindowSurface(window);
        PumpEvents();
        SDL_Delay(33);
    }
    SDL_DestroyWindow(window);
    return 0;
}

int RunPanel()
{
    std::string file = FontFile();
    if (file.empty()) {
        std::fprintf(stderr, "bare-sdl-window: no font found through fontconfig\n");
        return 1;
    }
    if (TTF_Init() != 0)
        return Fail("SDL_ttf");
    TTF_Font* font = TTF_OpenFont(file.c_str(), 12);
    if (font == nullptr)
        return Fail("no font");
    SDL_Window* window = SDL_CreateWindow("bare", 100, 100, 320, 290, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window != nullptr
        ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)
        : nullptr;
    if (renderer == nullptr)
        return Fail("no window");
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, "Cycle speed, drawing gap, drawing speed",
        SDL_Color { 0, 0, 0, 255 });
    SDL_Texture* text = line != nullptr ? SDL_CreateTextureFromSurface(renderer, line) : nullptr;
    if (text == nullptr)
        return Fail("no text");
    SDL_Rect where { 20, 20, line->w, line->h };
    while (!gStop) {
        SDL_SetRenderDrawColor(renderer, 216, 216, 216, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, text, nullptr, &where);
        SDL_RenderPresent(renderer);
        PumpEvents();
        SDL_Delay(33);
    }
    SDL_DestroyTexture(text);
    SDL_FreeSurface(line);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_CloseFont(font);
    TTF_Quit();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc >= 2 ? argv[1] : "";
    bool probe = argc == 3 && std::strcmp(argv[2], "gl-probe") == 0;
    if ((std::strcmp(mode, "window") != 0 && std::strcmp(mode, "full") != 0
            && std::strcmp(mode, "panel") != 0)
        || argc > 3 || (argc == 3 && !probe)) {
        std::fputs("usage: bare-sdl-window window|full|panel [gl-probe]\n", stderr);
        return 2;
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Fail("no display");
    if (probe) {
        std::printf("accelerated renderer: %s\n", ProbeAcceleratedRenderer().c_str());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return Fail("no display after the probe");
    }
    int status = std::strcmp(mode, "panel") == 0 ? RunPanel()
                                                 : RunSurfaceWindow(std::strcmp(mode, "full") == 0);
    SDL_Quit();
    return status;
}
