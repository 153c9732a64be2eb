// A Wayland window's contents in shared-memory buffers of our own, handed to the compositor,
// which reads them directly. SDL 2 gives a Wayland window pixels of its own only through a GL
// renderer, which without a GPU is Mesa's software rasterizer: most of a core and some 150 MB
// to show a picture that is only copied. All of it on the UI thread.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_surface;

namespace platform {

// One buffer: 32-bit pixels as SDL_PIXELFORMAT_RGB888 (Wayland's XRGB8888), rows `pitch`
// bytes apart. It keeps what was last drawn into it, which may be frames behind.
struct WaylandBuffer {
    ~WaylandBuffer();

    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t size = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    bool busy = false;  // the compositor has it and has not released it yet
    uint64_t shownAt = 0; // its user's own: which of its presents showed it last, or 0
};

class WaylandBuffers {
public:
    // For an SDL window on the Wayland driver; null, with the reason, when it is none or the
    // compositor offers no shared memory.
    static std::unique_ptr<WaylandBuffers> Make(SDL_Window* window, std::string* error);
    ~WaylandBuffers();

    // A buffer of that size that the compositor is done with; null when all are still in its
    // hands (the frame can wait for the next turn) or memory ran out.
    WaylandBuffer* Next(int width, int height);
    // Shows the buffer as the window's contents, with the `count` rectangles of it that
    // changed (all of it when none), and asks the compositor to say when it is a good time to
    // show the next. False when the compositor is gone.
    bool Show(WaylandBuffer* buffer, const SDL_Rect* changed = nullptr, int count = 0);
    // Whether the compositor has said so since the last Show (or nothing was shown yet): a
    // frame shown before would only replace one the output has not shown. A window out of
    // sight is never told, and waits.
    bool FrameWanted();

    // libwayland's listeners.
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
        uint32_t version);
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
    static void Released(void* data, wl_buffer* buffer);
    static void FrameDone(void* data, wl_callback* callback, uint32_t time);

private:
    WaylandBuffers(wl_display* display, wl_surface* surface);
    bool Connect(std::string* error);
    WaylandBuffer* MakeBuffer(int width, int height);

    wl_display* const display_;
    wl_surface* const surface_;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_surface* surfaceOnQueue_ = nullptr; // the surface's wrapper that puts its replies on queue_
    wl_callback* frame_ = nullptr;         // the frame callback not yet answered
    std::unique_ptr<WaylandBuffer> buffers_[3];
};

} // namespace platform
