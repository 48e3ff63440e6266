#pragma once
// The program list: items numbered "%03u:%s" in a grid of columns and rows,
// one page at a time, one of them selected (the value); texts stored or asked
// of the parent on demand; a drop mark and a whole-list highlight for drags;
// a drag of an item starts when the pointer moves far enough.
#include <string>
#include <vector>

#include "quorumrack/editor/GuiControl.h"

inline constexpr uint32_t kGuiListInsertBar = 1;  // drop mark as a bar (else a box)
inline constexpr uint32_t kGuiListHighlight = 2;  // the whole list outlined

struct GuiGrid {
  int32_t columns = 0;
  int32_t rows = 0;
};

class GuiProgramList final : public GuiControl {
 public:
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;

  int32_t PerPage() const { return std::max(1, grid_.columns * grid_.rows); }
  int32_t LastPage() const { return std::max(0, (range_.max + PerPage() - 1) / PerPage() - 1); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  int32_t Page() const { return page_; }
  int32_t DropMark() const { return dropMark_; }
  WsRect ItemRect(int32_t i) const;
  int32_t HitTest(WsPoint p) const;
  std::string ItemText(int32_t i);
  std::string ItemLabel(int32_t i);  // "%03u:%s"
  void SetPage(int32_t page, bool notify, bool redraw);

 private:
  enum class TextKind { kNone, kOwned, kCallback };
  struct Item {
    TextKind kind = TextKind::kNone;
    std::string text;
    uint32_t data = 0;
  };
  bool Usable() const { return grid_.columns >= 1 && grid_.rows >= 1 && range_.min == 0 && range_.max >= 1; }
  WsRect Slot(int32_t column, int32_t row) const;
  void MeasureFont();
  bool Key(int vk);

  int32_t avgWidth_ = 0;
  int32_t charHeight_ = 0;
  int32_t textDx_ = 0;
  int32_t textDy_ = 0;
  int32_t columnGap_ = 0;
  int32_t rowGap_ = 0;
  int32_t columnWidth_ = 0;
  int32_t rowHeight_ = 0;
  GuiGrid grid_;
  int32_t page_ = 0;
  int32_t dropMark_ = -1;
  std::vector<Item> items_;
  WsPoint pressPoint_;
  int32_t pressedItem_ = -1;
};
