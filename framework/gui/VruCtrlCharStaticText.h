#pragma once
// Read-only bitmap-font text of lines x columns.
#include <cstdint>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"

struct CVruCtrlCharStaticTextParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;   // 0: columns x glyph width
  int32_t height = 0;  // 0: lines x glyph height
  CVruBmp* charBitmap = nullptr;
  CVruBmp* background = nullptr;
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  int32_t glyphWidth = 1;
  int32_t glyphHeight = 1;
  int32_t lines = 0;
  int32_t columns = 0;
};

class CVruCtrlCharStaticText : public CVruCtrl {
 public:
  CVruCtrlCharStaticText();
  ~CVruCtrlCharStaticText() override;

  bool Create(const CVruCtrlCharStaticTextParam* param, int32_t id1, int32_t id2);
  void Destroy() override;
  void Draw(CVruContext* context) override;
  // Copies at most columns characters.
  void SetText(const char* text, bool redraw) override;

  const char* GetDisplayText() const { return m_pText ? m_pText : ""; }
  const CVruCtrlCharStaticTextParam& GetParam() const { return m_param; }

 private:
  CVruCtrlCharStaticTextParam m_param;
  char* m_pText = nullptr;
};

// Draws lines x columns characters of a display buffer (stride columns) as
// glyphs of font at (left, top); lowSeven keeps only a code's low 7 bits,
// otherwise codes 128..255 draw nothing. Shared by both text controls.
void VruDrawTextGrid(CVruContext* context, int left, int top, int height, const char* text,
                     int lines, int columns, CVruBmp* font, int glyphWidth, int glyphHeight,
                     bool lowSeven);
