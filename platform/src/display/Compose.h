// The game kit's frame composed into a target, the same way on every display: the picture on
// each monitor the window spans (MonitorLayout), scaled in one pass through the palette's
// table into the target's own pixels, black bars around it, the overlay in the window's bottom
// left corner, and only the rectangles that changed presented. A buffer that still holds an
// earlier frame (its age) gets only what changed since; the bars are drawn again only where
// the buffer lost them, the layout changed, or black is another cell of a colormap. UI thread
// only.
#pragma once

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include "video/Scaling.h"
#include "video/Target.h"

#include <deque>
#include <memory>
#include <vector>

namespace platform {

class Compose {
public:
    explicit Compose(std::unique_ptr<Target> target);

    Target& TargetOf() { return *target_; }

    // The parts of the window that each show the picture, in window pixels: one for each
    // monitor a full-screen window spans. None: the whole window shows one picture.
    void SetAreas(std::vector<SDL_Rect> areas) { areas_ = std::move(areas); }

    // New colours. True when the frame is to be painted again to show them; false when the
    // display took them itself (its own colormap) and what it shows is already right.
    bool SetPalette(const rgb_color palette[256]);

    // Draws the width x height indices (rows `width` apart). `whole`: the window's contents
    // are gone (shown, exposed, resized), so everything is drawn and sent. False when nothing
    // could be drawn (the display wants no frame yet).
    bool Paint(const uint8* indices, int width, int height, bool whole, const Overlay* overlay);

    void Reset() { target_->Reset(); }
    void LeaveToProcessEnd() { target_->LeaveToProcessEnd(); }

private:
    bool PaintScaledByTarget(const uint8* indices, int width, int height,
        const Overlay* overlay);
    uint32 PixelOf(uint32 argb) const;
    void Fill(const TargetBuffer& buffer, const SDL_Rect& rect, uint32 pixel) const;
    void Remember(const SDL_Rect& overlay, bool layoutChanged);

    const std::unique_ptr<Target> target_;
    std::vector<SDL_Rect> areas_;
    uint32 table_[256] = {};
    std::vector<FrameScaler> scalers_; // one for each place the picture is shown
    // What the last present showed: the pictures' places, the buffer's size, and the pixels
    // of black and white then.
    std::vector<SDL_Rect> pictures_;
    int bufferWidth_ = 0;
    int bufferHeight_ = 0;
    uint32 black_ = 0;
    uint32 white_ = 0;
    // Where the overlay was in each of the last presents, the newest first (empty where there
    // was none), and how many presents ago the layout last changed: a buffer older than that
    // is drawn whole.
    std::deque<SDL_Rect> overlays_;
    int sinceLayout_ = 0; // 0: never
};

// The parts of `bounds` that none of `pictures` covers (the bars), as rectangles.
std::vector<SDL_Rect> RectsAround(const SDL_Rect& bounds, const std::vector<SDL_Rect>& pictures);

} // namespace platform
