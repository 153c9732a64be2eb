// The font files behind BFont, found through fontconfig and drawn with SDL_ttf. FreeType is
// not thread-safe, so every use goes through one lock here.
#pragma once

#include <Font.h>
#include <GraphicsDefs.h>
#include <platform/SystemFonts.h>

#include <string>

struct SDL_Surface;

namespace platform {

float MeasureText(bool bold, float size, const char* text);
void MeasureHeight(bool bold, float size, font_height* height);
// The text rendered in white with its coverage as alpha, or null (empty text, no font).
// The caller frees it with SDL_FreeSurface. `ascent` receives the baseline's offset from
// the surface's top.
SDL_Surface* RenderText(bool bold, float size, const char* text, int* ascent);

} // namespace platform
