// What the platform's own windows need from the UI thread (see platform/EventLoop.h for the
// host's side). Everything here is called on the UI thread only.
#pragma once

#include <platform/EventLoop.h>

#include <SDL.h>

#include <chrono>
#include <string>

namespace platform {

using UIClock = std::chrono::steady_clock;

// Something that lives on the UI thread: it sees every SDL event and is called on each turn
// of the loop.
class UIClient {
public:
    virtual ~UIClient();

    virtual void HandleEvent(const SDL_Event& event) = 0;

    // Does what is due at `now` and answers when it next wants to be called (the loop may
    // call it earlier). UIClock::time_point::max() for "only after an event".
    virtual UIClock::time_point Tick(UIClock::time_point now) = 0;
};

void AddUIClient(UIClient* client);
void RemoveUIClient(UIClient* client);

// SDL's video, initialised while anyone uses it, on a real display only: never SDL's
// offscreen or dummy drivers, which would show nothing. False with the reason when there is
// no display.
bool AcquireVideo(std::string* error);
void ReleaseVideo();

// Called for each window made while video is held: on X, the loop then sleeps on the
// window's display connection, waking for input as it arrives and otherwise only when a
// client is due, rather than looking for events every few milliseconds.
void WaitOnDisplayOf(SDL_Window* window);

// Whether windows should draw with SDL's software renderer: so on a machine whose OpenGL is
// Mesa drawing on the CPU (no GPU), where SDL's GL renderer costs a whole core and the
// software renderer on the X window's own frame buffer a fraction of that. Worked out once
// per process, the first time video is taken, which then also keeps SDL's window surfaces
// off GL (SDL_FRAMEBUFFER_ACCELERATION=0); vsync does nothing on that path, so windows keep
// to the refresh rate by their own clock. Needs video.
bool UseSoftwareRendering();
bool SoftwareRenderingKnown();
// Whether SDL can give a window a surface of pixels only through a GL renderer (Wayland,
// where SDL 2 has no shared-memory surface of its own). Needs video.
bool WindowSurfaceNeedsGL();
// Whether the kernel offers a graphics device; without one the software path is taken
// without asking OpenGL.
bool MachineHasGraphicsDevice();

// Whether LeaveDisplayToProcessEnd has been called. Any thread.
bool DisplayLeftToProcessEnd();

// The user touched a screen. The host's handler runs after the current event has been
// handled, outside every client.
void NotifyUserInput();

// A screen's window went away. The host's handler runs as for NotifyUserInput.
void NotifyScreenLost();

} // namespace platform
