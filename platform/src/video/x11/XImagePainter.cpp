/*
 * Draws palette-indexed pictures, and an optional overlay at the bottom left, into an X window
 * through an image of the window's own pixels. The image is kept between paints and remade when
 * the window's size changes. A paint writes pictures and then overlay into the image, while bars
 * are filled straight on the window and never enter the image. Sending follows the same order, so
 * that the overlay ends on top. The place of the last overlay is remembered, because the next
 * paint has to clear it.
 */
#include "video/XImagePainter.h"

#include "video/FrameConversion.h"
#include "display/MonitorLayout.h"
#include "XWindowOf.h"

#include <cstring>
#include <memory>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

bool GetXWindowInfo(SDL_Window* window, XWindowInfo* info)
{
    XWindowOf x = FindXWindow(window);
    if (x.display == nullptr)
        return false;
    XWindowAttributes attributes;
    // Zero means the attributes could not be read. Nothing has been written to `info` yet, so on
    // failure the caller's struct keeps what it held.
    if (XGetWindowAttributes(x.display, x.window, &attributes) == 0)
        return false;
    info->display = x.display;
    info->window = x.window;
    info->visual = attributes.visual;
    info->visualClass = attributes.visual->c_class;
    info->depth = attributes.depth;
    info->colormapSize = attributes.visual->map_entries;
    info->colormap = attributes.colormap;
    info->isRoot = attributes.root == x.window;
    info->masks[0] = attributes.visual->red_mask;
    info->masks[1] = attributes.visual->green_mask;
    info->masks[2] = attributes.visual->blue_mask;
    return true;
}

bool IsDirectColour(const XWindowInfo& info)
{
    return info.visualClass == TrueColor || info.visualClass == DirectColor;
}

int WordPixelBytes(const XWindowInfo& info)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(info.display, &count);
    int bitsPerPixel = 0;
    // The visual's depth does not tell how a pixel is stored, so the size comes from the server's
    // format for that depth. Depth 24 kept in 32 bits gives 4 bytes, while depth 24 packed in 24
    // bits gives 0. A depth without a format also ends at 0.
    for (int i = 0; i < count; i++) {
        if (formats[i].depth == info.depth)
            bitsPerPixel = formats[i].bits_per_pixel;
    }
    if (formats != nullptr)
        XFree(formats);
    if (ImageByteOrder(info.display) != LSBFirst || (bitsPerPixel != 16 && bitsPerPixel != 32))
        return 0;
    return bitsPerPixel / 8;
}

XImagePainter::XImagePainter(SDL_Window* window, const XWindowInfo& info)
    : window_(window)
    , info_(info)
{
}

bool XImagePainter::Paint(const uint8* indices, int width, int height, const uint32 table[256],
    bool whole, const Overlay* overlay)
{
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    if (image_ == nullptr || image_->Width() != windowWidth || image_->Height() != windowHeight) {
        // The old image goes before the new one is made, so two window-sized buffers never exist
        // together. If making the new one fails, `image_` stays null and the next paint tries
        // again.
        image_.reset();
        std::string error;
        auto image = std::make_unique<XWindowImage>(info_.display, info_.window, info_.visual,
            info_.depth, windowWidth, windowHeight, &error);
        if (!image->Valid())
            return false;
        image_ = std::move(image);
        // The remembered place belongs to the old window size. Forcing a whole paint fills all the
        // bars, which covers whatever the old overlay left there.
        overlayPlace_ = SDL_Rect {};
        whole = true;
    }

    // Placed anew at every paint and before FillBars, which fills the window around these very
    // rectangles.
    pictures_ = PicturePlaces(width, height, Areas(), windowWidth, windowHeight);
    if (whole)
        FillBars();

    const int pitch = image_->BytesPerLine();
    const int bytes = image_->BitsPerPixel() / 8;
    unsigned char* pixels = image_->Pixels();
    for (size_t i = 0; i < pictures_.size(); i++) {
        const SDL_Rect& picture = pictures_[i];
        if (SDL_RectEmpty(&picture))
            continue;
        // The index counts skipped empty pictures too, so it stays the picture's position in
        // `pictures_`. The pointer is the picture's top left pixel in the image, and rows are a
        // whole image line apart, not a picture's width.
        DrawPicture(static_cast<int>(i), indices, width, height, table,
            pixels + static_cast<size_t>(picture.y) * pitch
                + static_cast<size_t>(picture.x) * bytes,
            pitch, picture.w, picture.h);
    }

    SDL_Rect previous = overlayPlace_;
    overlayPlace_ = SDL_Rect {};
    // The rows are read as 32-bit words below, so a surface of another pixel size is left out.
    // `overlayPlace_` then stays empty and the previous overlay is still cleared.
    if (overlay != nullptr && overlay->image != nullptr
        && overlay->image->format->BytesPerPixel == 4) {
        // Bottom left of the window, before clipping. An overlay 1200 high in a window 1080 high
        // starts at y = -120; the intersection starts at 0, and `y - place.y` then reads from
        // overlay row 120, so its bottom rows are the ones shown.
        SDL_Rect place { 0, windowHeight - overlay->image->h, overlay->image->w,
            overlay->image->h };
        SDL_Rect bounds { 0, 0, windowWidth, windowHeight };
        if (SDL_IntersectRect(&place, &bounds, &overlayPlace_)) {
            const SDL_Surface* image = overlay->image;
            for (int y = overlayPlace_.y; y < overlayPlace_.y + overlayPlace_.h; y++) {
                const uint32* from = reinterpret_cast<const uint32*>(
                    static_cast<const uint8*>(image->pixels)
                    + static_cast<size_t>(y - place.y) * image->pitch);
                unsigned char* to = pixels + static_cast<size_t>(y) * pitch;
                for (int x = overlayPlace_.x; x < overlayPlace_.x + overlayPlace_.w; x++) {
                    unsigned long pixel = OverlayPixel(from[x - place.x]);
                    if (bytes == 1) {
                        to[x] = static_cast<unsigned char>(pixel);
                    } else if (bytes == 2) {
                        uint16 half = static_cast<uint16>(pixel);
                        std::memcpy(to + 2 * x, &half, 2); // little-endian, as asked for
                    } else {
                        uint32 word = static_cast<uint32>(pixel);
                        std::memcpy(to + 4 * x, &word, 4);
                    }
                }
            }
        }
    }
    // Where the overlay was, the window shows bars again, and then the picture over them.
    if (!SDL_RectEmpty(&previous)) {
        // Needed when the overlay shrinks or goes. In a window 1080 high, going from 60 rows to 40
        // leaves rows 1020 to 1039 to be cleared. The fill may cross a picture, which is why it
        // comes before the pictures are sent.
        const int bar[1][4] = { { previous.x, previous.y, previous.w, previous.h } };
        image_->Fill(BarPixel(), bar, 1);
    }
    // Pictures are sent entire at every paint, with the overlay's pixels already in them where the
    // two overlap.
    for (const SDL_Rect& picture : pictures_)
        image_->Put(picture.x, picture.y, picture.w, picture.h);
    // Sent separately because the overlay may lie over bars, which no picture's rectangle covers.
    if (!SDL_RectEmpty(&overlayPlace_))
        image_->Put(overlayPlace_.x, overlayPlace_.y, overlayPlace_.w, overlayPlace_.h);
    return true;
}

void XImagePainter::FillBars()
{
    // There is no image before the first successful paint, nor after a failed remake.
    if (image_ == nullptr)
        return;
    const size_t count = pictures_.size();
    // Copied into the plain x, y, width, height arrays that FillAround takes. Empty pictures are
    // passed too, and it cuts no hole for them; with no pictures at all the whole window is
    // filled.
    auto pictures = std::make_unique<int[][4]>(count);
    for (size_t i = 0; i < count; i++) {
        const SDL_Rect& p = pictures_[i];
        pictures[i][0] = p.x;
        pictures[i][1] = p.y;
        pictures[i][2] = p.w;
        pictures[i][3] = p.h;
    }
    image_->FillAround(BarPixel(), pictures.get(), static_cast<int>(count));
    // The fill is only queued in Xlib, so it is flushed here instead of waiting for a later
    // request.
    XFlush(info_.display);
}

} // namespace platform
