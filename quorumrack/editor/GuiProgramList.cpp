#include "quorumrack/editor/GuiProgramList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

WsRect GuiProgramList::Slot(int32_t column, int32_t row) const
{
  const int x = (columnWidth_ + columnGap_) * column + margins_.left;
  const int y = (rowHeight_ + rowGap_) * row + margins_.top;
  return WsRect{x, y, x + columnWidth_, y + rowHeight_};
}

WsRect GuiProgramList::ItemRect(int32_t i) const
{
  const int32_t rows = std::max(1, grid_.rows);
  const int32_t local = i - page_ * PerPage();
  return Slot(local / rows, local % rows);
}

int32_t GuiProgramList::HitTest(WsPoint p) const
{
  if (!Usable()) return -1;
  const int dx = p.x - margins_.left, dy = p.y - margins_.top;
  if (dx < 0 || dy < 0) return -1;
  const int32_t c = dx / std::max(1, columnWidth_ + columnGap_);
  const int32_t r = dy / std::max(1, rowHeight_ + rowGap_);
  if (c >= grid_.columns || r >= grid_.rows) return -1;
  if (!Slot(c, r).Contains(p)) return -1;  // in the gap
  const int32_t i = page_ * PerPage() + grid_.rows * c + r;
  if (i >= (page_ + 1) * PerPage() || i >= Count()) return -1;
  return i;
}

std::string GuiProgramList::ItemText(int32_t i)
{
  if (i < 0 || i >= Count()) return std::string();
  const Item& it = items_[static_cast<size_t>(i)];
  if (it.kind == TextKind::kOwned) return it.text.substr(0, 128);
  if (it.kind == TextKind::kNone) return std::string();
  char buffer[128] = {};
  GuiItemNotify n;
  n.hdr.code = GUIN_GETITEMTEXT;
  n.index = i;
  n.buffer = buffer;
  n.bufferSize = sizeof buffer;
  n.data = it.data;
  WsNotifyParent(hwnd_, &n.hdr);
  buffer[sizeof buffer - 1] = 0;  // whatever the parent left, it ends here
  return buffer;
}

std::string GuiProgramList::ItemLabel(int32_t i)
{
  char label[129];
  std::snprintf(label, sizeof label, "%03u:%s", static_cast<unsigned>(i), ItemText(i).c_str());
  return label;
}

void GuiProgramList::SetPage(int32_t page, bool notify, bool redraw)
{
  page = std::clamp(page, 0, LastPage());
  if (page == page_) return;
  page_ = page;
  if (redraw) Redraw();
  if (notify) {
    GuiPageNotify n;
    n.hdr.code = GUIN_PAGECHANGED;
    n.page = page_;
    WsNotifyParent(hwnd_, &n.hdr);
  }
}

void GuiProgramList::MeasureFont()
{
  WsDC* dc = WsGetDC(hwnd_);
  WsFont* old = font_ ? WsSelectFont(dc, font_->GetHandle()) : nullptr;
  WsTextMetrics tm;
  WsGetTextMetrics(dc, &tm);
  if (font_) WsSelectFont(dc, old);
  WsReleaseDC(hwnd_, dc);
  avgWidth_ = tm.aveCharWidth;
  charHeight_ = tm.height;
  textDx_ = textDy_ = 0;
  columnGap_ = 2 * avgWidth_;
  rowGap_ = 0;
  columnWidth_ = 20 * avgWidth_;
  rowHeight_ = charHeight_;
}

bool GuiProgramList::Key(int vk)
{
  if (!Usable()) return false;
  const int64_t v = value_;
  int64_t next;
  switch (vk) {
    case kVkPrior: next = v - PerPage(); break;
    case kVkNext: next = v + PerPage(); break;
    case kVkEnd: next = range_.max; break;
    case kVkHome: next = 0; break;
    case kVkLeft: next = v - grid_.rows; break;
    case kVkUp: next = v - 1; break;
    case kVkRight: next = v + grid_.rows; break;
    case kVkDown: next = v + 1; break;
    default: return false;
  }
  if (next < 0 || next > range_.max) return true;
  SetPage(static_cast<int32_t>(next / PerPage()), true, true);
  SetValue(static_cast<int32_t>(next), true, true);
  return true;
}

bool GuiProgramList::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam,
                                          WsResult& result, uint32_t mapId)
{
  if (mapId != 0) return false;
  switch (msg) {
    case kWmGetDlgCode:
      result = kDlgcWantArrows;
      return true;
    case kWmLButtonDown: {
      if (HandleCommon(msg, wParam, lParam, result)) return true;
      WsSetFocus(hwnd);
      const WsPoint p{WsGetX(lParam), WsGetY(lParam)};
      const int32_t i = HitTest(p);
      result = 0;
      if (i < 0) return true;
      SetValue(i, true, true);
      if (!WsIsWindow(hwnd)) return true;
      WsSetCapture(hwnd);
      pressedItem_ = i;
      pressPoint_ = p;
      return true;
    }
    case kWmMouseMove: {
      if (WsGetCapture() != hwnd) return HandleCommon(msg, wParam, lParam, result);
      const WsPoint p{WsGetX(lParam), WsGetY(lParam)};
      if (std::abs(p.x - pressPoint_.x) >= WsGetSystemMetrics(kSmCxDrag) ||
          std::abs(p.y - pressPoint_.y) >= WsGetSystemMetrics(kSmCyDrag)) {
        WsReleaseCapture();
        char buffer[128] = {};
        const std::string text = ItemText(pressedItem_);
        std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
        GuiItemNotify n;
        n.hdr.code = GUIN_BEGINDRAG;
        n.index = pressedItem_;
        n.buffer = buffer;
        n.bufferSize = sizeof buffer;
        n.data = pressedItem_ >= 0 && pressedItem_ < Count() ? items_[static_cast<size_t>(pressedItem_)].data : 0;
        WsNotifyParent(hwnd, &n.hdr);
      }
      result = 0;
      return true;
    }
    case kWmLButtonUp:
    case kWmDestroy:
      if (WsGetCapture() == hwnd) WsReleaseCapture();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmLButtonDblClk:
      NotifyDoubleClick();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmSetCursor:
      if (HandleCommon(msg, wParam, lParam, result)) return true;
      if (HitTest(CursorInClient()) >= 0) {
        WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kHand));
        result = 1;
        return true;
      }
      return false;
    case kWmKeyDown:
      if (Key(static_cast<int>(wParam))) {
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case GUIM_APPLYTEMPLATE: {
      const std::string type = TemplateType(reinterpret_cast<const FormTemplateRecord*>(lParam));
      WsSendMessage(hwnd, GUIM_SETSTYLE, kGuiListInsertBar, type.find("hiliteinsert") != std::string::npos ? kGuiListInsertBar : 0);
      return HandleCommon(msg, wParam, lParam, result);
    }
    case GUIM_SETFONT:
      HandleCommon(msg, wParam, lParam, result);
      MeasureFont();
      return true;
    case GUIM_SETRANGE: {
      const GuiRange r = wParam ? *reinterpret_cast<const GuiRange*>(wParam) : GuiRange{};
      if (r.min != 0 || r.max < 0) {
        result = 0;
        return true;
      }
      SetRange(&r, false, lParam != 0);
      items_.resize(static_cast<size_t>(r.max) + 1);
      SetPage(page_, false, false);
      page_ = std::clamp(page_, 0, LastPage());
      result = 1;
      return true;
    }
    case GLM_GETGRID:
      if (wParam) *reinterpret_cast<GuiGrid*>(wParam) = grid_;
      result = 1;
      return true;
    case GLM_SETGRID: {
      if (wParam) {
        const GuiGrid g = *reinterpret_cast<const GuiGrid*>(wParam);
        if (g.columns != grid_.columns || g.rows != grid_.rows) {
          grid_ = g;
          page_ = std::clamp(page_, 0, LastPage());
          if (lParam) Redraw();
        }
      }
      result = 1;
      return true;
    }
    case GLM_GETPAGE:
      result = page_;
      return true;
    case GLM_SETPAGE:
      SetPage(static_cast<int32_t>(wParam), false, lParam != 0);
      result = 1;
      return true;
    case GLM_PAGETOSELECTION:
      SetPage(value_ / PerPage(), true, lParam != 0);
      result = 1;
      return true;
    case GLM_GETDROPMARK:
      result = dropMark_;
      return true;
    case GLM_SETDROPMARK: {
      int32_t m = static_cast<int32_t>(static_cast<intptr_t>(wParam));
      if (m < Lo() || m > Hi()) m = -1;
      if (m != dropMark_) {
        dropMark_ = m;
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    }
    case GLM_GETITEM: {
      auto* li = reinterpret_cast<GuiListItem*>(wParam);
      if (!li || li->index < 0 || li->index >= Count()) {
        result = 0;
        return true;
      }
      const Item& it = items_[static_cast<size_t>(li->index)];
      if (it.kind == TextKind::kCallback) {
        li->text = GuiCallbackText();
      } else if (li->text && li->text != GuiCallbackText() && li->bufferSize > 0) {
        const size_t n = std::min(it.text.size(), static_cast<size_t>(li->bufferSize) - 1);
        std::memcpy(li->text, it.text.data(), n);
        li->text[n] = 0;
      }
      li->data = it.data;
      result = 1;
      return true;
    }
    case GLM_SETITEM: {
      const auto* li = reinterpret_cast<const GuiListItem*>(wParam);
      if (!li || li->index < 0 || li->index >= Count()) {
        result = 0;
        return true;
      }
      Item& it = items_[static_cast<size_t>(li->index)];
      if (li->text == GuiCallbackText()) {
        it.kind = TextKind::kCallback;
        it.text.clear();
      } else if (!li->text) {
        it.kind = TextKind::kNone;
        it.text.clear();
      } else {
        it.kind = TextKind::kOwned;
        it.text = li->text;
      }
      it.data = li->data;
      if (lParam) Redraw();
      result = 1;
      return true;
    }
    case GLM_GETITEMRECT: {
      auto* r = reinterpret_cast<WsRect*>(lParam);
      if (!r) {
        result = 0;
        return true;
      }
      *r = WsRect{};
      const int32_t i = static_cast<int32_t>(static_cast<intptr_t>(wParam));
      if (i < 0 || i >= Count()) {
        result = 0;
        return true;
      }
      *r = ItemRect(i);
      result = 1;
      return true;
    }
    case GLM_HITTEST: {
      auto* out = reinterpret_cast<int*>(lParam);
      if (out) *out = -1;
      const auto* p = reinterpret_cast<const WsPoint*>(wParam);
      const int32_t i = p ? HitTest(*p) : -1;
      if (i >= 0 && out) *out = i;
      result = i >= 0 ? 1 : 0;
      return true;
    }
    case GLM_GETDRAGIMAGE: {
      auto* img = reinterpret_cast<GuiDragImage*>(lParam);
      if (!img) {
        result = 0;
        return true;
      }
      const int32_t i = static_cast<int32_t>(static_cast<intptr_t>(wParam));
      const int w = columnWidth_ + 2, h = rowHeight_ + 2;
      WsBitmap* bmp = WsCreateCompatibleBitmap(nullptr, w, h);
      WsDC* dc = WsCreateCompatibleDC(nullptr);
      WsSelectBitmap(dc, bmp);
      WsFont* old = font_ ? WsSelectFont(dc, font_->GetHandle()) : nullptr;
      WsSetBkColor(dc, GuiColor(textColor_));
      WsSetTextColor(dc, GuiColor(backColor_));
      const std::string label = ItemLabel(i);
      const WsRect all{0, 0, w, h};
      WsExtTextOut(dc, textDx_ + 1, textDy_ + 1, kEtoOpaque | kEtoClipped, &all, label.c_str(), -1);
      if (font_) WsSelectFont(dc, old);
      WsDeleteDC(dc);
      img->size = WsSize{w, h};
      img->offset = WsPoint{0, 0};
      img->bitmap = bmp;
      img->colorKey = 0;
      result = 1;
      return true;
    }
    default:
      return HandleCommon(msg, wParam, lParam, result);
  }
}

void GuiProgramList::Paint(WsDC* dc, const WsRect& clip)
{
  PaintBackground(dc, clip);
  if (!Usable()) return;
  WsFont* old = font_ ? WsSelectFont(dc, font_->GetHandle()) : nullptr;
  WsSetBkMode(dc, kTransparent);
  for (int32_t c = 0; c < grid_.columns; ++c)
    for (int32_t r = 0; r < grid_.rows; ++r) {
      const int32_t i = page_ * PerPage() + grid_.rows * c + r;
      if (i >= Count()) break;
      const WsRect slot = Slot(c, r);
      const std::string label = ItemLabel(i);
      if (i == value_) {
        WsSetBkColor(dc, GuiColor(textColor_));
        WsSetTextColor(dc, GuiColor(backColor_));
        WsExtTextOut(dc, slot.left + textDx_, slot.top + textDy_, kEtoOpaque | kEtoClipped, &slot, label.c_str(), -1);
      } else {
        WsSetTextColor(dc, GuiColor(textColor_));
        WsExtTextOut(dc, slot.left + textDx_, slot.top + textDy_, kEtoClipped, &slot, label.c_str(), -1);
      }
    }
  const WsColorRef mark = GuiColor(textColor_);
  if (dropMark_ >= 0 && dropMark_ / PerPage() == page_) {
    const WsRect s = ItemRect(dropMark_);
    if (style_ & kGuiListInsertBar) WsFillSolid(dc, WsRect{s.left, s.top - 1, s.right, s.top + 1}, mark);
    else WsFrameRect(dc, s, mark);
  }
  if (style_ & kGuiListHighlight) {
    WsRect c;
    WsGetClientRect(hwnd_, &c);
    WsFrameRect(dc, WsRect{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2}, mark);
  }
  if (font_) WsSelectFont(dc, old);
}
