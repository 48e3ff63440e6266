#include "framework/gui/VruCharString.h"

void VruDrawCharString(CVruContext* context, const VruFont& font, int x, int y, const char* text, int count)
{
  if (!context || !font.bitmap || !text) return;
  for (int i = 0; count == 0 || i < count; ++i) {
    const unsigned char code = static_cast<unsigned char>(text[i]);
    if (code == 0) break;
    if (code > 127) continue;
    context->DrawBitmap(x + i * font.glyphWidth, y, font.glyphWidth, font.glyphHeight, font.bitmap, 0,
                        code * font.glyphHeight);
  }
}
