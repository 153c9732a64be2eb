/*
 * Gives a Wayland window its pixels from at most three buffers of memory shared with the
 * compositor. Make finds the window's Wayland handles and has Connect bind wl_shm; from then on a
 * frame goes through FrameWanted, Next, the caller's drawing and Show. The compositor's answers
 * wait on a private event queue until FrameWanted or Next dispatches it: a release clears a
 * buffer's `busy`, a frame callback clears frame_. Those two marks decide whether a buffer may be
 * drawn into again and whether a new frame is due.
 */
#include "wayland/WaylandBuffers.h"

#include "video/Backend.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// libwayland keeps the pointer to a listener table rather than a copy, so these tables have static
// lifetime.
const wl_registry_listener kRegistryListener = {
    &WaylandBuffers::Global,
    &WaylandBuffers::GlobalRemove,
};

const wl_buffer_listener kBufferListener = {
    &WaylandBuffers::Released,
};

const wl_callback_listener kFrameListener = {
    &WaylandBuffers::FrameDone,
};

} // namespace

// Also runs on a half-made buffer when MakeBuffer gives up, hence the null checks.
WaylandBuffer::~WaylandBuffer()
{
    if (buffer != nullptr)
        wl_buffer_destroy(buffer);
    if (pixels != nullptr)
        munmap(pixels, size);
}

WaylandBuffers::WaylandBuffers(wl_display* display, wl_surface* surface)
    : display_(display)
    , surface_(surface)
{
}

WaylandBuffers::~WaylandBuffers()
{
    // Reset by hand, since the array itself would be destroyed after this body, when the queue its
    // wl_buffers are attached to is already gone.
    for (auto& buffer : buffers_)
        buffer.reset();
    if (frame_ != nullptr)
        wl_callback_destroy(frame_);
    if (surfaceOnQueue_ != nullptr)
        wl_proxy_wrapper_destroy(surfaceOnQueue_);
    if (shm_ != nullptr)
        wl_shm_destroy(shm_);
    if (registry_ != nullptr)
        wl_registry_destroy(registry_);
    if (queue_ != nullptr)
        wl_event_queue_destroy(queue_);
}

std::unique_ptr<WaylandBuffers> WaylandBuffers::Make(SDL_Window* window, std::string* error)
{
    NativeHandles handles = CurrentBackend().handles(window);
    if (handles.wlDisplay == nullptr || handles.wlSurface == nullptr) {
        *error = std::string("not a Wayland window (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::unique_ptr<WaylandBuffers> buffers(new WaylandBuffers(handles.wlDisplay, handles.wlSurface));
    // On failure the half-connected object is destroyed here; its destructor skips whatever is
    // still null.
    if (!buffers->Connect(error))
        return nullptr;
    return buffers;
}

// Binds the compositor's wl_shm on a queue of our own, so that SDL's dispatching of its own
// queue never runs our listeners, and ours never runs SDL's.
bool WaylandBuffers::Connect(std::string* error)
{
    queue_ = wl_display_create_queue(display_);
    // A proxy is born on the queue of the one that creates it. Through this wrapper the registry
    // starts on queue_, while the display itself stays on the queue SDL uses.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    if (queue_ == nullptr || wrapper == nullptr) {
        if (wrapper != nullptr)
            wl_proxy_wrapper_destroy(wrapper);
        *error = "no memory for a Wayland event queue";
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The compositor announces its globals before it answers the roundtrip, so Global has already
    // run and shm_ is set if wl_shm exists.
    if (wl_display_roundtrip_queue(display_, queue_) < 0 || shm_ == nullptr) {
        *error = "the Wayland compositor offers no shared memory (wl_shm)";
        return false;
    }
    surfaceOnQueue_ = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface_));
    if (surfaceOnQueue_ == nullptr) {
        *error = "no memory for a Wayland surface's wrapper";
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surfaceOnQueue_), queue_);
    return true;
}

void WaylandBuffers::FrameDone(void* data, wl_callback* callback, uint32_t)
{
    auto* buffers = static_cast<WaylandBuffers*>(data);
    wl_callback_destroy(callback);
    if (buffers->frame_ == callback)
        buffers->frame_ = nullptr;
}

bool WaylandBuffers::FrameWanted()
{
    // Dispatches what has already been read off the connection, without reading or blocking.
    // FrameDone may run inside this call and clear frame_, so it is tested again below.
    if (frame_ != nullptr)
        wl_display_dispatch_queue_pending(display_, queue_);
    return frame_ == nullptr;
}

void WaylandBuffers::Global(void* data, wl_registry* registry, uint32_t name,
    const char* interface, uint32_t)
{
    auto* buffers = static_cast<WaylandBuffers*>(data);
    if (buffers->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0)
        buffers->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void WaylandBuffers::Released(void* data, wl_buffer*)
{
    // The listener's data here is the single buffer, not the WaylandBuffers that the other
    // listeners get.
    static_cast<WaylandBuffer*>(data)->busy = false;
}

WaylandBuffer* WaylandBuffers::MakeBuffer(int width, int height)
{
    auto made = std::make_unique<WaylandBuffer>();
    made->width = width;
    made->height = height;
    made->pitch = width * 4;
    made->size = static_cast<size_t>(made->pitch) * height;
    // wl_shm takes a pool's size as a signed 32-bit number. A 1920 x 1080 window needs a pitch of
    // 7680 and 8294400 bytes.
    if (made->size > static_cast<size_t>(INT32_MAX))
        return nullptr;
    int fd = memfd_create("whirlpane-window", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (ftruncate(fd, static_cast<off_t>(made->size)) != 0) {
        close(fd);
        return nullptr;
    }
    void* pixels = mmap(nullptr, made->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // Stored only once the mapping has succeeded, because the destructor unmaps any non-null
    // pointer, and MAP_FAILED is not null.
    made->pixels = pixels;
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(made->size));
    made->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, made->pitch,
        WL_SHM_FORMAT_XRGB8888);
    // The pool's memory lives on for as long as the buffer made from it.
    wl_shm_pool_destroy(pool);
    // The compositor has its own descriptor once the request is sent.
    wl_display_flush(display_);
    close(fd);
    wl_buffer_add_listener(made->buffer, &kBufferListener, made.get());
    return made.release();
}

WaylandBuffer* WaylandBuffers::Next(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Runs the pending Released calls first, so that the `busy` flags below are current.
    wl_display_dispatch_queue_pending(display_, queue_);
    // Free buffers of a size the window no longer has go; the first free one of its size
    // is taken, or a new one where there is room.
    WaylandBuffer* found = nullptr;
    std::unique_ptr<WaylandBuffer>* room = nullptr;
    // Say the window went from 800 x 600 to 1024 x 768, with slot 0 free, slot 1 busy and slot 2
    // empty. Slot 0 is dropped and becomes the room for a new buffer; slot 1 stays, as the
    // compositor may still read it, and goes in a later call after its release.
    for (auto& buffer : buffers_) {
        if (buffer != nullptr && !buffer->busy
            && (buffer->width != width || buffer->height != height))
            buffer.reset();
        if (buffer == nullptr) {
            if (room == nullptr)
                room = &buffer;
        } else if (!buffer->busy && found == nullptr) {
            found = buffer.get();
        }
    }
    if (found == nullptr && room != nullptr) {
        // If MakeBuffer fails, the slot stays empty and null is returned, so a later call can try
        // again.
        room->reset(MakeBuffer(width, height));
        found = room->get();
    }
    return found;
}

bool WaylandBuffers::Show(WaylandBuffer* buffer, const SDL_Rect* changed, int count)
{
    wl_surface_attach(surface_, buffer->buffer, 0, 0);
    // Our windows are drawn at scale 1, where the surface's coordinates are the buffer's.
    if (count == 0)
        wl_surface_damage(surface_, 0, 0, buffer->width, buffer->height);
    for (int i = 0; i < count; i++)
        wl_surface_damage(surface_, changed[i].x, changed[i].y, changed[i].w, changed[i].h);
    // Must come before the commit, which the callback then belongs to. One still unanswered is
    // kept, so at most one is outstanding.
    if (frame_ == nullptr) {
        frame_ = wl_surface_frame(surfaceOnQueue_);
        if (frame_ != nullptr)
            wl_callback_add_listener(frame_, &kFrameListener, this);
    }
    wl_surface_commit(surface_);
    // From here until Released, Next passes this buffer over.
    buffer->busy = true;
    // A full socket is sent on at SDL's next reading of the display.
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

} // namespace platform
