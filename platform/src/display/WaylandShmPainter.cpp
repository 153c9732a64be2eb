// The frame drawn into shared-memory buffers of our own that the Wayland compositor shows
// as the window's contents. SDL 2 gives a Wayland window a surface of pixels only through a
// GL renderer, which without a GPU is Mesa's software rasterizer: most of a core and some
// 150 MB to show a picture that is only copied. Here each index is looked up once and
// written, scaled, into a buffer the compositor reads directly: the way for the software
// path on Wayland, as the window's own surface is on X.
#include "FrameConversion.h"
#include "ScreenPainter.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// One frame on the way to the screen and another being drawn, and one spare for a
// compositor that holds on to the one it shows until the next arrives.
const int kMaxBuffers = 3;

struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t size = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;
    bool busy = false;    // the compositor has it and has not released it yet
    bool drawn = false;   // its bars are black already
    SDL_Rect overlay {};  // where the overlay was drawn into it, or empty
};

void DestroyBuffer(ShmBuffer* shm)
{
    if (shm->buffer != nullptr)
        wl_buffer_destroy(shm->buffer);
    if (shm->pixels != nullptr)
        munmap(shm->pixels, shm->size);
    delete shm;
}

class WaylandShmPainter final : public ScreenPainter {
public:
    WaylandShmPainter(SDL_Window* window, wl_display* display, wl_surface* surface)
        : window_(window)
        , display_(display)
        , surface_(surface)
        , format_(SDL_AllocFormat(SDL_PIXELFORMAT_RGB888))
        , black_(SDL_MapRGB(format_, 0, 0, 0))
    {
    }

    ~WaylandShmPainter() override
    {
        for (ShmBuffer* shm : buffers_)
            DestroyBuffer(shm);
        if (shm_ != nullptr)
            wl_shm_destroy(shm_);
        if (registry_ != nullptr)
            wl_registry_destroy(registry_);
        if (queue_ != nullptr)
            wl_event_queue_destroy(queue_);
        SDL_FreeFormat(format_);
    }

    // Binds the compositor's wl_shm on a queue of our own, so that SDL's dispatching of its
    // own queue never runs our listeners, and ours never runs SDL's.
    bool Connect(std::string* error);

    const SDL_PixelFormat* Format() const override { return format_; }

    bool Paint(const uint8* indices, int width, int height, const uint32 table[256],
        bool whole, const Overlay* overlay) override;

    // libwayland's listeners.
    static void Global(void* data, wl_registry* registry, uint32_t name,
        const char* interface, uint32_t version);
    static void GlobalRemove(void*, wl_registry*, uint32_t) {}
    static void Released(void* data, wl_buffer* buffer);

private:
    ShmBuffer* FreeBuffer(int width, int height);
    ShmBuffer* MakeBuffer(int width, int height);

    SDL_Window* const window_;
    wl_display* const display_;
    wl_surface* const surface_;
    SDL_PixelFormat* const format_;
    const uint32 black_;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    std::vector<ShmBuffer*> buffers_;
    FrameScaler scaler_;
};

const wl_registry_listener kRegistryListener = {
    &WaylandShmPainter::Global,
    &WaylandShmPainter::GlobalRemove,
};

void WaylandShmPainter::Global(void* data, wl_registry* registry, uint32_t name,
    const char* interface, uint32_t)
{
    auto* painter = static_cast<WaylandShmPainter*>(data);
    if (painter->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0)
        painter->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

const wl_buffer_listener kBufferListener = {
    &WaylandShmPainter::Released,
};

void WaylandShmPainter::Released(void* data, wl_buffer*)
{
    static_cast<ShmBuffer*>(data)->busy = false;
}

bool WaylandShmPainter::Connect(std::string* error)
{
    queue_ = wl_display_create_queue(display_);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    if (queue_ == nullptr || wrapper == nullptr) {
        if (wrapper != nullptr)
            wl_proxy_wrapper_destroy(wrapper);
        *error = "cannot draw into the screen's window: no memory for a Wayland event queue";
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    if (wl_display_roundtrip_queue(display_, queue_) < 0 || shm_ == nullptr) {
        *error = "cannot draw into the screen's window: the Wayland compositor offers no "
                 "shared memory (wl_shm)";
        return false;
    }
    return true;
}

ShmBuffer* WaylandShmPainter::MakeBuffer(int width, int height)
{
    auto* shm = new ShmBuffer;
    shm->width = width;
    shm->height = height;
    shm->pitch = width * 4;
    shm->size = static_cast<size_t>(shm->pitch) * height;
    int fd = memfd_create("whirlpane-frame", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(shm->size)) != 0) {
        if (fd >= 0)
            close(fd);
        delete shm;
        return nullptr;
    }
    shm->pixels = mmap(nullptr, shm->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (shm->pixels == MAP_FAILED) {
        shm->pixels = nullptr;
        close(fd);
        delete shm;
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(shm->size));
    shm->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, shm->pitch,
        WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(shm->buffer, &kBufferListener, shm);
    return shm;
}

// A buffer of that size that the compositor is done with, made if there is room for one;
// null when all are still on screen, and the frame waits for the next refresh.
ShmBuffer* WaylandShmPainter::FreeBuffer(int width, int height)
{
    wl_display_dispatch_queue_pending(display_, queue_);
    ShmBuffer* found = nullptr;
    for (size_t i = 0; i < buffers_.size();) {
        ShmBuffer* shm = buffers_[i];
        if (!shm->busy && (shm->width != width || shm->height != height)) {
            DestroyBuffer(shm); // of a size the window no longer has
            buffers_.erase(buffers_.begin() + static_cast<long>(i));
            continue;
        }
        if (!shm->busy && found == nullptr)
            found = shm;
        i++;
    }
    if (found == nullptr && buffers_.size() < kMaxBuffers) {
        found = MakeBuffer(width, height);
        if (found != nullptr)
            buffers_.push_back(found);
    }
    return found;
}

bool WaylandShmPainter::Paint(const uint8* indices, int width, int height,
    const uint32 table[256], bool whole, const Overlay* overlay)
{
    int outWidth = 0;
    int outHeight = 0;
    SDL_GetWindowSize(window_, &outWidth, &outHeight);
    if (outWidth <= 0 || outHeight <= 0)
        return false;
    ShmBuffer* shm = FreeBuffer(outWidth, outHeight);
    if (shm == nullptr)
        return false;

    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(shm->pixels, shm->width,
        shm->height, 32, shm->pitch, format_->format);
    if (target == nullptr)
        return false;
    // Each buffer keeps what was last drawn into it: the bars once, and the picture and the
    // overlay at every frame, since the buffer may be frames behind.
    if (whole || !shm->drawn)
        SDL_FillRect(target, nullptr, black_);
    else if (!SDL_RectEmpty(&shm->overlay))
        SDL_FillRect(target, &shm->overlay, black_);
    shm->drawn = true;
    shm->overlay = SDL_Rect {};

    SDL_Rect picture = FitPicture(width, height, shm->width, shm->height);
    uint8* origin = static_cast<uint8*>(shm->pixels)
        + static_cast<size_t>(picture.y) * shm->pitch
        + static_cast<size_t>(picture.x) * sizeof(uint32);
    scaler_.Scale(indices, width, height, table, origin, shm->pitch, picture.w, picture.h);
    if (overlay != nullptr && overlay->image != nullptr) {
        SDL_Rect place { 0, shm->height - overlay->image->h, overlay->image->w,
            overlay->image->h };
        if (SDL_BlitSurface(overlay->image, nullptr, target, &place) == 0)
            shm->overlay = place;
    }
    SDL_FreeSurface(target);

    wl_surface_attach(surface_, shm->buffer, 0, 0);
    wl_surface_damage(surface_, 0, 0, shm->width, shm->height);
    wl_surface_commit(surface_);
    shm->busy = true;
    // A compositor that is gone shows up in SDL's own reading of the display.
    return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

} // namespace

std::unique_ptr<ScreenPainter> MakeWaylandShmPainter(SDL_Window* window, std::string* error)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND
        || info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
        *error = std::string("cannot draw into the screen's window: not a Wayland window (")
            + SDL_GetError() + ")";
        return nullptr;
    }
    auto painter = std::make_unique<WaylandShmPainter>(window, info.info.wl.display,
        info.info.wl.surface);
    if (!painter->Connect(error))
        return nullptr;
    return painter;
}

} // namespace platform
