#pragma once
// Text from a bitmap font of 128 glyphs stacked vertically (code c at source
// y = c x glyph height), for layers that draw their own text.
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruContext.h"

struct VruFont {
  CVruBmp* bitmap = nullptr;
  int glyphWidth = 6;
  int glyphHeight = 9;
};

// Draws count characters of text (all up to the terminating zero when count
// is 0) at (x, y), character i at x + i x glyph width. Codes 0 to 127 are
// drawn; any other code leaves its place untouched.
void VruDrawCharString(CVruContext* context, const VruFont& font, int x, int y, const char* text, int count);
