#pragma once
// The tool tip: a small box of two text lines in the bitmap font, drawn at
// the top-left of its layer; the rest of the layer stays clear. Clicks pass
// through to the layers beneath.
#include <cstdint>

#include "framework/gui/VruCharString.h"
#include "framework/gui/VruWindowLayer.h"

class CZ4417ToolTipLayer : public CVruWindowLayer {
 public:
  static constexpr int kColumns = 32;

  CZ4417ToolTipLayer(CVruBmp* font, uint32_t backColour, uint32_t frameColour);

  virtual void Draw();
  virtual void SetText(int line, const char* text, bool redraw);
  virtual void OnTick(int elapsedMs);
  virtual void SetDirty(bool dirty) { dirty_ = dirty; }
  void SetColumns(int columns, bool redraw);
  void SetSuppressed(bool suppressed) { suppressed_ = suppressed; }
  void RequestRedraw(bool immediate);

  bool OnCreate() override;
  bool DispatchMouse(int event, CVruMouse* mouse, int x, int y, unsigned flags) override;

  const char* GetLine(int line) const { return line >= 0 && line < 2 ? lines_[line] : ""; }
  int GetColumns() const { return columns_; }
  // The box's size in pixels.
  int BoxWidth() const;
  int BoxHeight() const;

 private:
  uint32_t backColour_;
  uint32_t frameColour_;
  VruFont font_;
  char lines_[2][kColumns + 1] = {};
  int marginLeft_ = 3;
  int marginTop_ = 3;
  int marginRight_ = 3;
  int marginBottom_ = 3;
  bool dirty_ = false;
  bool redrawRequested_ = false;
  bool suppressed_ = false;
  int columns_ = kColumns;
};
