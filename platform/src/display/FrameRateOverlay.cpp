/*
 * Counts presented frames and renders their rate into an image that the overlay owns. FrameShown
 * does the counting; Update turns the count into text once at least a second has passed, starts
 * the next count, and calls Render only when the text or its size differs from the last.
 */
#include "FrameRateOverlay.h"

#include "text/Fonts.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

const auto kInterval = std::chrono::seconds(1);
const int kPadding = 3;

} // namespace

FrameRateOverlay::~FrameRateOverlay()
{
    if (overlay_.image != nullptr)
        SDL_FreeSurface(overlay_.image);
}

void FrameRateOverlay::FrameShown(UIClock::time_point now)
{
    // The first frame only starts the clock: counting it too would give one frame more than there
    // were intervals.
    if (!counting_) {
        counting_ = true;
        since_ = now;
        frames_ = 0;
        return;
    }
    frames_++;
}

bool FrameRateOverlay::Update(UIClock::time_point now, int windowHeight)
{
    float size = std::clamp(static_cast<float>(windowHeight) / 48.0f, 10.0f, 20.0f);
    std::string text = text_;
    if (counting_ && now - since_ >= kInterval) {
        double seconds = std::chrono::duration<double>(now - since_).count();
        // Divided by the time that really passed: 60 frames in 1.002 seconds give "FPS: 59.9".
        text = Text(frames_ / seconds);
        since_ = now;
        frames_ = 0;
    }
    // Empty until the first interval is over. A new window height alone also gets here, and draws
    // the old text again in the new size.
    if (text.empty() || (text == text_ && size == size_))
        return false;
    Render(text, size);
    text_ = text;
    size_ = size;
    return true;
}

std::string FrameRateOverlay::Text(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "FPS: %.1f", rate);
    return text;
}

void FrameRateOverlay::Render(const std::string& text, float size)
{
    int ascent = 0;
    SDL_Surface* glyphs = RenderText(false, size, text.c_str(), &ascent);
    if (glyphs == nullptr)
        return;
    SDL_Surface* box = SDL_CreateRGBSurfaceWithFormat(0, glyphs->w + 2 * kPadding,
        glyphs->h + 2 * kPadding, 32, SDL_PIXELFORMAT_ARGB8888);
    if (box != nullptr) {
        SDL_FillRect(box, nullptr, SDL_MapRGBA(box->format, 0, 0, 0, 255));
        SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
        SDL_Rect place { kPadding, kPadding, glyphs->w, glyphs->h };
        SDL_BlitSurface(glyphs, nullptr, box, &place);
        // Drawn as it is: the box is opaque.
        SDL_SetSurfaceBlendMode(box, SDL_BLENDMODE_NONE);
        if (overlay_.image != nullptr)
            SDL_FreeSurface(overlay_.image);
        overlay_.image = box;
        overlay_.version++;
    }
    SDL_FreeSurface(glyphs);
}

} // namespace platform
