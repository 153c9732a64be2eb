/*
 * Turns frames of palette indices into pixels in a target's buffer: the pictures scaled to their
 * places, black bars around them and an optional overlay at the bottom left. Paint gets a buffer
 * from Begin, draws the pictures and whatever else that buffer's age makes stale, and gives it
 * back through Present with the rectangles that changed. SetPalette refills the table the scaling
 * goes through and may recolour the bars without a new frame. A target that scales by itself gets
 * the unscaled picture and the places instead, and none of the history is used.
 */
#include "Compose.h"

#include "MonitorLayout.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// How many presents back the places of the overlay are kept: a buffer older than that is
// drawn whole.
const size_t kOverlayHistory = 4;

const uint32 kBlack = 0xFF000000;
const uint32 kWhite = 0xFFFFFFFF;

// The parts of `from` outside `cut`: up to four bands.
void Subtract(const SDL_Rect& from, const SDL_Rect& cut, std::vector<SDL_Rect>* out)
{
    SDL_Rect overlap;
    if (!SDL_IntersectRect(&from, &cut, &overlap)) {
        out->push_back(from);
        return;
    }
    const int right = from.x + from.w;
    const int bottom = from.y + from.h;
    const int overlapRight = overlap.x + overlap.w;
    const int overlapBottom = overlap.y + overlap.h;
    // The bands above and below take the full width, those at the sides only the overlap's height,
    // so no two share a pixel. Cutting 20 x 10 at (40, 20) out of 100 x 50 at (0, 0) leaves 100 x
    // 20 above, 100 x 20 below, and 40 x 10 on either side.
    if (overlap.y > from.y)
        out->push_back({ from.x, from.y, from.w, overlap.y - from.y });
    if (overlapBottom < bottom)
        out->push_back({ from.x, overlapBottom, from.w, bottom - overlapBottom });
    if (overlap.x > from.x)
        out->push_back({ from.x, overlap.y, overlap.x - from.x, overlap.h });
    if (overlapRight < right)
        out->push_back({ overlapRight, overlap.y, right - overlapRight, overlap.h });
}

// Order counts: the same rectangles in another order are a change of layout, which costs one whole
// draw.
bool SamePlaces(const std::vector<SDL_Rect>& a, const std::vector<SDL_Rect>& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
            [](const SDL_Rect& x, const SDL_Rect& y) { return SDL_RectEquals(&x, &y); });
}

} // namespace

// Each picture is cut out of every piece the earlier ones left, so pictures may overlap and the
// pieces never do. With no pictures the result is `bounds` itself.
std::vector<SDL_Rect> RectsAround(const SDL_Rect& bounds, const std::vector<SDL_Rect>& pictures)
{
    std::vector<SDL_Rect> left { bounds };
    for (const SDL_Rect& picture : pictures) {
        if (SDL_RectEmpty(&picture))
            continue;
        std::vector<SDL_Rect> next;
        for (const SDL_Rect& rect : left)
            Subtract(rect, picture, &next);
        left = std::move(next);
    }
    return left;
}

Compose::Compose(std::unique_ptr<Target> target)
    : target_(std::move(target))
{
}

// The colour as the target stores it, its bytes in memory order as Fill copies them back out.
// Bytes beyond the format's size stay zero, so two values can be compared directly.
uint32 Compose::PixelOf(uint32 argb) const
{
    uint8 pixel[4] = {};
    target_->MapArgbRow(&argb, 1, pixel);
    uint32 value = 0;
    std::memcpy(&value, pixel, static_cast<size_t>(target_->Format().Bytes()));
    return value;
}

void Compose::Fill(const TargetBuffer& buffer, const SDL_Rect& rect, uint32 pixel) const
{
    SDL_Rect bounds { 0, 0, buffer.width, buffer.height };
    SDL_Rect place;
    if (!SDL_IntersectRect(&rect, &bounds, &place))
        return;
    const int bytes = target_->Format().Bytes();
    uint8* first = buffer.pixels + static_cast<size_t>(place.y) * buffer.pitch
        + static_cast<size_t>(place.x) * bytes;
    // The first row pixel by pixel, the others copied from it.
    for (int x = 0; x < place.w; x++)
        std::memcpy(first + static_cast<size_t>(x) * bytes, &pixel, static_cast<size_t>(bytes));
    for (int y = 1; y < place.h; y++)
        std::memcpy(first + static_cast<size_t>(y) * buffer.pitch, first,
            static_cast<size_t>(place.w) * bytes);
}

// Answers whether the frame has to be drawn again for the new colours to show properly. Where the
// target does not take the palette, the old colours are in the pixels already drawn, so the answer
// is always yes.
bool Compose::SetPalette(const rgb_color palette[256])
{
    if (!target_->TakePalette(palette)) {
        target_->Format().MapPalette(palette, table_);
        return true;
    }
    target_->Format().MapPalette(palette, table_);
    const uint32 black = PixelOf(kBlack);
    const uint32 white = PixelOf(kWhite);
    const bool overlayShown = !overlays_.empty() && !SDL_RectEmpty(&overlays_.front());
    const bool overlayStale = overlayShown && (black != black_ || white != white_);
    white_ = white;
    if (black == black_ || pictures_.empty())
        return overlayStale;
    // The bars in the new darkest cell; the picture stays as it is. An overlay in the old
    // cells is drawn again with the frame. The display fills them where it can: at each
    // palette step that moves the darkest cell, that is all there is to send.
    std::vector<SDL_Rect> bars = RectsAround({ 0, 0, bufferWidth_, bufferHeight_ }, pictures_);
    if (target_->FillOnDisplay(bars.data(), static_cast<int>(bars.size()), black)) {
        // The buffer keeps the old cell there, which is never sent: only what is drawn afresh
        // is (the pictures, the overlay's places, or everything).
        black_ = black;
        return overlayStale;
    }
    // Only the bars are filled here, so the rest of the buffer must already be what was last
    // presented: age 1 and the same size. Any other buffer is handed back with no changes listed.
    TargetBuffer buffer;
    if (!target_->Begin(0, 0, &buffer) || buffer.age != 1 || buffer.width != bufferWidth_
        || buffer.height != bufferHeight_) {
        if (buffer.pixels != nullptr)
            target_->Present(TargetChanges {});
        sinceLayout_ = 0; // the next frame is drawn whole
        return true;
    }
    for (const SDL_Rect& bar : bars)
        Fill(buffer, bar, black);
    black_ = black;
    TargetChanges changes;
    changes.rects = bars.data();
    changes.count = static_cast<int>(bars.size());
    target_->Present(changes);
    // This present counts in the history as well, with the overlay's place unchanged; otherwise
    // buffer ages would no longer match the positions in overlays_.
    Remember(overlays_.empty() ? SDL_Rect {} : overlays_.front(), false);
    return overlayStale;
}

// The newest present is at the front. sinceLayout_ counts the presents in the current layout, the
// one that changed it included: right after a change it is 1, so a buffer of age 2, from before
// the change, is drawn whole.
void Compose::Remember(const SDL_Rect& overlay, bool layoutChanged)
{
    overlays_.push_front(overlay);
    if (overlays_.size() > kOverlayHistory)
        overlays_.pop_back();
    sinceLayout_ = layoutChanged ? 1 : sinceLayout_ + 1;
}

bool Compose::PaintScaledByTarget(const uint8* indices, int width, int height,
    const Overlay* overlay)
{
    TargetBuffer buffer;
    if (!target_->Begin(width, height, &buffer))
        return false;
    // Source and destination have the same size, so this only turns indices into pixels; the
    // target stretches them to the places, which are reckoned in its output size.
    scalers_.resize(1);
    scalers_[0].Scale(target_->Format().Bytes(), indices, width, height, table_,
        buffer.pixels, buffer.pitch, width, height);
    std::vector<SDL_Rect> places = PicturePlaces(width, height, areas_, buffer.outWidth,
        buffer.outHeight);
    SDL_Rect all { 0, 0, width, height };
    TargetChanges changes;
    changes.rects = &all;
    changes.count = 1;
    changes.places = places.data();
    changes.placeCount = static_cast<int>(places.size());
    changes.overlay = overlay;
    return target_->Present(changes);
}

// `whole` forces everything to be drawn, whatever the buffer holds. When Begin fails, the
// remembered state stays that of the last frame drawn.
bool Compose::Paint(const uint8* indices, int width, int height, bool whole,
    const Overlay* overlay)
{
    if (target_->ScalesPicture())
        return PaintScaledByTarget(indices, width, height, overlay);

    TargetBuffer buffer;
    if (!target_->Begin(width, height, &buffer))
        return false;
    const SDL_Rect bounds { 0, 0, buffer.width, buffer.height };
    std::vector<SDL_Rect> pictures = PicturePlaces(width, height, areas_, buffer.width,
        buffer.height);
    const uint32 black = PixelOf(kBlack);
    // What the buffer holds is of no use where it is unknown, older than what is remembered
    // or than the last change of layout.
    const bool layoutChanged = whole || buffer.width != bufferWidth_
        || buffer.height != bufferHeight_ || !SamePlaces(pictures, pictures_)
        || black != black_;
    // Both limits apply: after six presents in one layout overlays_ still holds 4 places, so a
    // buffer of age 5 is drawn whole.
    const int remembered = std::min(sinceLayout_, static_cast<int>(overlays_.size()));
    const bool drawAll = layoutChanged || buffer.age <= 0 || buffer.age > remembered;

    // Where the overlay was in the presents since this buffer's, bars again (the pictures
    // are drawn over their part of it next).
    SDL_Rect overlaysGone {};
    if (drawAll) {
        for (const SDL_Rect& bar : RectsAround(bounds, pictures))
            Fill(buffer, bar, black);
    } else {
        // A buffer of age 3 still holds the overlay at overlays_[2], while the last present showed
        // the one at overlays_[0]. Clearing all three places puts both among the changes sent.
        for (int i = 0; i < buffer.age; i++) {
            const SDL_Rect& old = overlays_[static_cast<size_t>(i)];
            if (SDL_RectEmpty(&old))
                continue;
            Fill(buffer, old, black);
            SDL_UnionRect(&overlaysGone, &old, &overlaysGone);
        }
    }

    const int bytes = target_->Format().Bytes();
    scalers_.resize(pictures.size());
    for (size_t i = 0; i < pictures.size(); i++) {
        const SDL_Rect& picture = pictures[i];
        if (SDL_RectEmpty(&picture))
            continue;
        uint8* origin = buffer.pixels + static_cast<size_t>(picture.y) * buffer.pitch
            + static_cast<size_t>(picture.x) * bytes;
        scalers_[i].Scale(bytes, indices, width, height, table_, origin, buffer.pitch,
            picture.w, picture.h);
    }

    SDL_Rect overlayPlace {};
    // The rows are read as 32-bit values, so an image of another pixel size is left out and its
    // place stays empty.
    if (overlay != nullptr && overlay->image != nullptr
        && overlay->image->format->BytesPerPixel == 4) {
        const SDL_Surface* image = overlay->image;
        SDL_Rect place { 0, buffer.height - image->h, image->w, image->h };
        // An image taller than the buffer loses its top rows: 60 rows in a buffer of 40 give
        // place.y = -20, and drawing starts at row 0 with the image's row 20.
        if (SDL_IntersectRect(&place, &bounds, &overlayPlace)) {
            for (int y = overlayPlace.y; y < overlayPlace.y + overlayPlace.h; y++) {
                const uint32* from = reinterpret_cast<const uint32*>(
                    static_cast<const uint8*>(image->pixels)
                    + static_cast<size_t>(y - place.y) * image->pitch);
                target_->MapArgbRow(from + (overlayPlace.x - place.x), overlayPlace.w,
                    buffer.pixels + static_cast<size_t>(y) * buffer.pitch
                        + static_cast<size_t>(overlayPlace.x) * bytes);
            }
        }
    }

    std::vector<SDL_Rect> changed;
    if (drawAll) {
        changed.push_back(bounds);
    } else {
        // The pictures are drawn afresh in each frame. One rectangle around the overlay's old and
        // new places covers the rest, so an overlay that has gone is sent as bars.
        changed = pictures;
        SDL_UnionRect(&overlaysGone, &overlayPlace, &overlaysGone);
        if (!SDL_RectEmpty(&overlaysGone))
            changed.push_back(overlaysGone);
    }
    TargetChanges changes;
    changes.rects = changed.data();
    changes.count = static_cast<int>(changed.size());
    const bool shown = target_->Present(changes);

    // The next Paint and SetPalette compare against these to decide whether a partial draw will
    // do, so they must describe the frame just drawn. The list is moved only now because the
    // drawing above still needed it.
    pictures_ = std::move(pictures);
    bufferWidth_ = buffer.width;
    bufferHeight_ = buffer.height;
    black_ = black;
    white_ = PixelOf(kWhite);
    Remember(overlayPlace, layoutChanged);
    return shown;
}

} // namespace platform
