#include "x11/XWindowImage.h"

#include "video/XErrorTrap.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace platform {

struct XWindowImage::Shared {
    XShmSegmentInfo segment {};
    bool attached = false;
};

XWindowImage::XWindowImage(Display* display, unsigned long window, void* visual, int depth,
    int width, int height, std::string* error)
    : display_(display)
    , window_(window)
    , width_(width)
    , height_(height)
{
    if (width <= 0 || height <= 0) {
        *error = "the window has no area to draw into";
        return;
    }
    if (!Share(visual, depth)) {
        image_ = XCreateImage(display, static_cast<Visual*>(visual), depth, ZPixmap, 0, nullptr,
            width, height, 32, 0);
        if (image_ != nullptr) {
            image_->data = static_cast<char*>(
                std::calloc(static_cast<size_t>(image_->bytes_per_line), height));
            if (image_->data == nullptr) {
                XDestroyImage(image_);
                image_ = nullptr;
            }
        }
    }
    if (image_ == nullptr) {
        *error = "cannot make an image of " + std::to_string(width) + " x "
            + std::to_string(height) + " pixels at depth " + std::to_string(depth)
            + " for the X window";
        return;
    }
    // Without graphics exposures, as SDL's own GC: a part narrower than the image (the
    // picture between bars on a wide screen) is copied by the server as from a pixmap, and
    // would otherwise have its exposures worked out, for nothing, at every frame.
    XGCValues values {};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display, window, GCGraphicsExposures, &values);
}

bool XWindowImage::Share(void* visual, int depth)
{
    const char* name = DisplayString(display_);
    // Only a server on this machine can see our memory.
    bool local = name != nullptr && (name[0] == ':' || std::string(name).rfind("unix:", 0) == 0);
    if (!local || !XShmQueryExtension(display_))
        return false;
    shared_ = new Shared;
    XImage* image = XShmCreateImage(display_, static_cast<Visual*>(visual), depth, ZPixmap,
        nullptr, &shared_->segment, width_, height_);
    if (image == nullptr) {
        delete shared_;
        shared_ = nullptr;
        return false;
    }
    shared_->segment.shmid = shmget(IPC_PRIVATE,
        static_cast<size_t>(image->bytes_per_line) * height_, IPC_CREAT | 0600);
    if (shared_->segment.shmid >= 0) {
        shared_->segment.shmaddr = static_cast<char*>(shmat(shared_->segment.shmid, nullptr, 0));
        if (shared_->segment.shmaddr == reinterpret_cast<char*>(-1))
            shared_->segment.shmaddr = nullptr;
    }
    if (shared_->segment.shmaddr != nullptr) {
        shared_->segment.readOnly = False;
        // A server on another machine answers the query and then cannot reach the segment:
        // the image then goes by XPutImage.
        shared_->attached = RunCatchingXErrors(
            display_, [this] { XShmAttach(display_, &shared_->segment); });
    }
    // Marked for removal at once: the segment goes with the last process that has it.
    if (shared_->segment.shmid >= 0)
        shmctl(shared_->segment.shmid, IPC_RMID, nullptr);
    if (!shared_->attached) {
        if (shared_->segment.shmaddr != nullptr)
            shmdt(shared_->segment.shmaddr);
        XDestroyImage(image);
        delete shared_;
        shared_ = nullptr;
        return false;
    }
    image->data = shared_->segment.shmaddr;
    image_ = image;
    return true;
}

XWindowImage::~XWindowImage()
{
    if (gc_ != nullptr)
        XFreeGC(display_, gc_);
    if (shared_ != nullptr) {
        XShmDetach(display_, &shared_->segment);
        XSync(display_, False);
        image_->data = nullptr;
        XDestroyImage(image_);
        shmdt(shared_->segment.shmaddr);
        delete shared_;
    } else if (image_ != nullptr) {
        XDestroyImage(image_); // frees the pixels too
    }
}

int XWindowImage::BitsPerPixel() const
{
    return image_->bits_per_pixel;
}

int XWindowImage::BytesPerLine() const
{
    return image_->bytes_per_line;
}

unsigned char* XWindowImage::Pixels()
{
    return reinterpret_cast<unsigned char*>(image_->data);
}

void XWindowImage::Put(int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    if (shared_ != nullptr)
        XShmPutImage(display_, window_, gc_, image_, x, y, x, y, w, h, False);
    else
        XPutImage(display_, window_, gc_, image_, x, y, x, y, w, h);
    XSync(display_, False);
}

void XWindowImage::FillAround(unsigned long pixel, const int (*rects)[4], int count)
{
    Region around = XCreateRegion();
    XRectangle all { 0, 0, static_cast<unsigned short>(width_), static_cast<unsigned short>(height_) };
    XUnionRectWithRegion(&all, around, around);
    for (int i = 0; i < count; i++) {
        if (rects[i][2] <= 0 || rects[i][3] <= 0)
            continue;
        Region hole = XCreateRegion();
        XRectangle r { static_cast<short>(rects[i][0]), static_cast<short>(rects[i][1]),
            static_cast<unsigned short>(rects[i][2]), static_cast<unsigned short>(rects[i][3]) };
        XUnionRectWithRegion(&r, hole, hole);
        XSubtractRegion(around, hole, around);
        XDestroyRegion(hole);
    }
    XSetRegion(display_, gc_, around);
    XSetForeground(display_, gc_, pixel);
    XFillRectangle(display_, window_, gc_, 0, 0, static_cast<unsigned>(width_),
        static_cast<unsigned>(height_));
    XSetClipMask(display_, gc_, 0); // None: the image's copies are not clipped
    XDestroyRegion(around);
}

void XWindowImage::Fill(unsigned long pixel, const int (*rects)[4], int count)
{
    XSetForeground(display_, gc_, pixel);
    for (int i = 0; i < count; i++) {
        if (rects[i][2] > 0 && rects[i][3] > 0)
            XFillRectangle(display_, window_, gc_, rects[i][0], rects[i][1], rects[i][2],
                rects[i][3]);
    }
}

} // namespace platform
