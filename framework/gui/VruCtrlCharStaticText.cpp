#include "framework/gui/VruCtrlCharStaticText.h"

#include <cstdlib>
#include <cstring>

#include "framework/VruSystem.h"

void VruDrawTextGrid(CVruContext* context, int left, int top, int height, const char* text,
                     int lines, int columns, CVruBmp* font, int glyphWidth, int glyphHeight,
                     bool lowSeven)
{
  if (!context || !text || !font) return;
  const int h = glyphHeight < height ? glyphHeight : height;
  for (int line = 0; line < lines; ++line) {
    for (int column = 0; column < columns; ++column) {
      const char c = text[static_cast<size_t>(line) * columns + column];
      const int code = lowSeven ? (static_cast<unsigned char>(c) & 0x7F) : static_cast<signed char>(c);
      context->DrawBitmap(left + column * glyphWidth, top + line * h, glyphWidth, h, font, 0,
                          code * glyphHeight);
    }
  }
}

CVruCtrlCharStaticText::CVruCtrlCharStaticText() = default;

CVruCtrlCharStaticText::~CVruCtrlCharStaticText()
{
  if (m_bCreated) Destroy();
  std::free(m_pText);
  m_pText = nullptr;
}

bool CVruCtrlCharStaticText::Create(const CVruCtrlCharStaticTextParam* param, int32_t id1, int32_t id2)
{
  const char* error = nullptr;
  if (!param)
    error = "pParam is invalid.";
  else if (!param->charBitmap)
    error = "m_pBmpChar is invalid.";
  else if (param->columns <= 0)
    error = "m_iColumns is smaller than 0.";
  else if (param->lines <= 0)
    error = "m_iLines is smaller than 0.";
  if (!error) {
    std::free(m_pText);
    m_pText = static_cast<char*>(
        std::calloc(static_cast<size_t>(param->columns + 1) * static_cast<size_t>(param->lines), 1));
    if (!m_pText) error = "Failed to allocate memory for text buffer.";
  }
  if (error) {
    VruTrace("%s", error);
    std::free(m_pText);
    m_pText = nullptr;
    return false;
  }
  m_param = *param;
  if (m_param.glyphWidth == 0) m_param.glyphWidth = m_param.charBitmap->GetWidth();
  if (m_param.glyphHeight == 0) m_param.glyphHeight = m_param.charBitmap->GetHeight() / 128;
  if (m_param.width == 0) m_param.width = m_param.columns * m_param.glyphWidth;
  if (m_param.height == 0) m_param.height = m_param.lines * m_param.glyphHeight;
  VruSetRect(&m_rc, m_param.x, m_param.y, m_param.x + m_param.width, m_param.y + m_param.height);
  m_id1 = id1;
  m_id2 = id2;
  m_bDirty = true;
  m_bCreated = true;
  return true;
}

void CVruCtrlCharStaticText::Destroy()
{
  std::free(m_pText);
  m_pText = nullptr;
  m_param = CVruCtrlCharStaticTextParam{};
  CVruCtrl::Destroy();
}

void CVruCtrlCharStaticText::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  context->ClearRect(m_rc.left, m_rc.top, w, h);
  if (m_param.background)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.background, m_param.backgroundX,
                        m_param.backgroundY);
  VruDrawTextGrid(context, m_rc.left, m_rc.top, h, m_pText, m_param.lines, m_param.columns,
                  m_param.charBitmap, m_param.glyphWidth, m_param.glyphHeight, false);
}

void CVruCtrlCharStaticText::SetText(const char* text, bool redraw)
{
  if (!m_pText) return;
  // Like strncpy: the rest of the first line is cleared.
  const size_t n = static_cast<size_t>(m_param.columns);
  size_t i = 0;
  for (; text && i < n && text[i] != '\0'; ++i) m_pText[i] = text[i];
  for (; i < n; ++i) m_pText[i] = '\0';
  if (redraw) m_bDirty = true;
}
