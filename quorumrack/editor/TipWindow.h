#pragma once
// A small two-line tip (class quor_tiptext) that sizes itself from its font
// and places itself beside an anchor rectangle, inside the bounds of its
// owner's frame; clicks pass through it. The owner shows and hides it and
// keeps shown and shownId; the window's text is the tip, its two lines
// separated by the first line feed.
#include <cstdint>

#include "quorumrack/editor/PageBase.h"

class TipWindow final : public QrWindowImpl {
 public:
  TipWindow();
  ~TipWindow() override;

  // Made hidden over owner's editor surface; null on failure.
  WsHwnd Create(WsHwnd owner);
  void Destroy();
  void SetStyle(uint32_t backColor, uint32_t textColor, int margin, int widthChars);
  // A rectangle in screen coordinates.
  void SetAnchor(const WsRect& rect);
  void Layout();
  void ShowTip(bool show);

  uint32_t BackColor() const { return backColor_; }
  uint32_t TextColor() const { return textColor_; }
  int Margin() const { return margin_; }
  int WidthChars() const { return widthChars_; }
  const WsRect& Anchor() const { return anchor_; }
  WsHwnd ReferenceWindow() const { return reference_; }
  // The window's place in screen coordinates.
  WsRect ScreenPlace() const;

  bool shown = false;
  int shownId = -1;

 protected:
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;

 private:
  void Paint(WsDC* dc);

  WsHwnd reference_ = nullptr;
  WsRect anchor_;
  uint32_t backColor_;
  uint32_t textColor_;
  int margin_ = 1;
  int widthChars_ = 16;
  WsFont* font_ = nullptr;
};
