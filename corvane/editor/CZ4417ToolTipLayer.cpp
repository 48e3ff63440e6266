#include "corvane/editor/CZ4417ToolTipLayer.h"

#include <cstring>

CZ4417ToolTipLayer::CZ4417ToolTipLayer(CVruBmp* font, uint32_t backColour, uint32_t frameColour)
    : backColour_(backColour), frameColour_(frameColour)
{
  font_.bitmap = font;
  font_.glyphWidth = 6;
  font_.glyphHeight = 9;
}

bool CZ4417ToolTipLayer::OnCreate()
{
  std::memset(lines_, 0, sizeof lines_);
  RequestRedraw(false);
  return true;
}

int CZ4417ToolTipLayer::BoxWidth() const { return font_.glyphWidth * columns_ + marginLeft_ + marginRight_; }
int CZ4417ToolTipLayer::BoxHeight() const { return 2 * font_.glyphHeight + marginTop_ + marginBottom_; }

void CZ4417ToolTipLayer::Draw()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  const int w = BoxWidth(), h = BoxHeight();
  ctx->ClearRect(0, 0, GetOffscreenWidth(), GetOffscreenHeight());
  ctx->SetPenColor(frameColour_);
  ctx->SetPenWidth(1.0f);
  ctx->DrawRect(0, 0, w, h);
  ctx->SetFillColor(backColour_);
  ctx->FillRect(1, 1, w - 2, h - 2);
  VruDrawCharString(ctx, font_, marginLeft_, marginTop_, lines_[0], columns_);
  VruDrawCharString(ctx, font_, marginLeft_, marginTop_ + font_.glyphHeight, lines_[1], columns_);
  UpdateAll(false);
}

void CZ4417ToolTipLayer::SetText(int line, const char* text, bool redraw)
{
  if (line < 0 || line > 1) return;
  std::memset(lines_[line], 0, sizeof lines_[line]);
  if (text) std::strncpy(lines_[line], text, kColumns);
  if (redraw) SetDirty(true);
}

void CZ4417ToolTipLayer::SetColumns(int columns, bool redraw)
{
  if (columns > kColumns) columns = kColumns;
  if (columns < 1) columns = 1;
  if (columns != columns_) {
    columns_ = columns;
    SetDirty(true);
  }
  if (redraw) SetDirty(true);
}

void CZ4417ToolTipLayer::OnTick(int)
{
  if (suppressed_) return;
  if (redrawRequested_) {
    redrawRequested_ = false;
    dirty_ = false;
    Draw();
  } else if (dirty_) {
    dirty_ = false;
    Draw();
  }
}

void CZ4417ToolTipLayer::RequestRedraw(bool immediate)
{
  redrawRequested_ = true;
  if (immediate) Draw();
}

bool CZ4417ToolTipLayer::DispatchMouse(int, CVruMouse*, int, int, unsigned) { return false; }
