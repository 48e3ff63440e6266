// The report list view: columns with a header row, rows whose texts are
// stored or asked for on demand, selection and focus, custom drawing of
// items and sub-items, sub-item hit testing, keys and activation.
#include <cstring>
#include <vector>

#include "platform/winsys/WsControlBase.h"

namespace {

using wsctl::Base;

struct ListView : Base {
  struct Column {
    std::string text;
    int width = 60;
  };
  struct Item {
    std::vector<std::string> texts;  // per column; empty and callback marked below
    std::vector<bool> callback;
    uint32_t state = 0;
    intptr_t lParam = 0;
  };
  std::vector<Column> columns;
  std::vector<int> order;  // display order of the columns
  std::vector<Item> items;
  uint32_t exStyle = 0;
  int rowHeight = 0;  // 0: the font's height + 4
  bool focused = false;
  wsctl::ScrollStrip strip;
  int dragColumn = -1;

  int RowHeight() const { return rowHeight > 0 ? rowHeight : LineHeight() + 4; }
  int HeaderHeight() const { return LineHeight() + 6; }
  int Count() const { return static_cast<int>(items.size()); }
  // The area the scroll strip runs down the right of: all below the header.
  WsRect StripClient() const
  {
    WsRect c = Client();
    c.top += HeaderHeight();
    return c;
  }
  WsRect Rows() const
  {
    WsRect c = Client();
    c.top += HeaderHeight();
    if (strip.Needed()) c.right -= wsctl::ScrollStrip::kWidth;
    return c;
  }
  void Layout()
  {
    const WsRect c = Client();
    strip.page = std::max(1, (c.Height() - HeaderHeight()) / std::max(1, RowHeight()));
    strip.count = Count();
    strip.Clamp();
  }
  int ColumnLeft(int col) const
  {
    int x = 0;
    for (int c : order) {
      if (c == col) return x;
      x += columns[static_cast<size_t>(c)].width;
    }
    return x;
  }
  WsRect SubItemRect(int item, int sub) const
  {
    const WsRect rows = Rows();
    const int y = rows.top + (item - strip.top) * RowHeight();
    if (sub < 0 || sub >= static_cast<int>(columns.size())) {
      int w = 0;
      for (const Column& c : columns) w += c.width;
      return WsRect{rows.left, y, rows.left + w, y + RowHeight()};
    }
    const int x = rows.left + ColumnLeft(sub);
    return WsRect{x, y, x + columns[static_cast<size_t>(sub)].width, y + RowHeight()};
  }
  std::string Text(int item, int sub)
  {
    if (item < 0 || item >= Count()) return std::string();
    Item& it = items[static_cast<size_t>(item)];
    const bool cb = static_cast<size_t>(sub) >= it.callback.size() || it.callback[static_cast<size_t>(sub)];
    if (!cb) return it.texts[static_cast<size_t>(sub)];
    char buf[260] = {};
    WsNmLvDispInfo di;
    di.item.mask = kLvifText;
    di.item.item = item;
    di.item.subItem = sub;
    di.item.text = buf;
    di.item.textMax = sizeof buf;
    di.item.lParam = it.lParam;
    Notify(&di.hdr, kLvnGetDispInfo);
    if (!di.item.text || di.item.text == WsLpStrTextCallback()) return std::string();
    return std::string(di.item.text, strnlen(di.item.text, sizeof buf));
  }
  void SetState(int item, uint32_t state, uint32_t mask)
  {
    auto apply = [&](int i) {
      Item& it = items[static_cast<size_t>(i)];
      const uint32_t old = it.state;
      it.state = (it.state & ~mask) | (state & mask);
      if (it.state == old) return;
      WsNmListView nm;
      nm.item = i;
      nm.newState = it.state;
      nm.oldState = old;
      nm.changed = kLvifState;
      Notify(&nm.hdr, kLvnItemChanged);
    };
    if (item == -1) {
      for (int i = 0; i < Count(); ++i) apply(i);
    } else if (item >= 0 && item < Count()) {
      apply(item);
    }
    Redraw();
  }
  int Next(int start, uint32_t flags) const
  {
    for (int i = start + 1; i < Count(); ++i) {
      const uint32_t s = items[static_cast<size_t>(i)].state;
      if (((flags & kLvniSelected) && (s & kLvisSelected)) || ((flags & kLvniFocused) && (s & kLvisFocused)) || flags == 0)
        return i;
    }
    return -1;
  }
  void Select(int i)
  {
    if (i < 0 || i >= Count()) return;
    if (Style() & kLvsSingleSel) SetState(-1, 0, kLvisSelected | kLvisFocused);
    SetState(i, kLvisSelected | kLvisFocused, kLvisSelected | kLvisFocused);
    Ensure(i);
  }
  void Ensure(int i)
  {
    Layout();
    strip.Reveal(i);
    Redraw();
  }
  WsLvHitTestInfo HitTest(WsPoint p) const
  {
    WsLvHitTestInfo h;
    h.pt = p;
    h.flags = kLvhtNowhere;
    const WsRect rows = Rows();
    if (!rows.Contains(p)) return h;
    const int i = strip.top + (p.y - rows.top) / std::max(1, RowHeight());
    if (i >= Count()) return h;
    int x = rows.left;
    for (int c : order) {
      const int w = columns[static_cast<size_t>(c)].width;
      if (p.x >= x && p.x < x + w) {
        h.item = i;
        h.subItem = c;
        h.flags = kLvhtOnItem;
        return h;
      }
      x += w;
    }
    if (exStyle & kLvsExFullRowSelect) {
      h.item = i;
      h.flags = kLvhtOnItem;
    }
    return h;
  }
  WsResult CustomDraw(WsDC* dc, uint32_t stage, const WsRect& rc, int item, int sub)
  {
    WsNmLvCustomDraw cd;
    cd.drawStage = stage;
    cd.hdc = dc;
    cd.rc = rc;
    cd.itemSpec = static_cast<uintptr_t>(item);
    cd.subItem = sub;
    if (item >= 0 && item < Count()) {
      const uint32_t s = items[static_cast<size_t>(item)].state;
      cd.itemState = ((s & kLvisSelected) ? kCdisSelected : 0) | ((s & kLvisFocused) ? kCdisFocus : 0);
      cd.itemlParam = items[static_cast<size_t>(item)].lParam;
    }
    return Notify(&cd.hdr, kNmCustomDraw);
  }
  void Paint()
  {
    WsPaintStruct ps;
    WsDC* dc = WsBeginPaint(hwnd, &ps);
    if (!dc) return;
    Layout();
    WsSelectFont(dc, font);
    const WsRect c = Client();
    // Around the rows: the window colour.
    WsFillSolid(dc, c, WsGetSysColor(kColorWindow));
    // The header.
    int x = 0;
    WsSetBkMode(dc, kTransparent);
    for (int col : order) {
      WsRect h{c.left + x, c.top, c.left + x + columns[static_cast<size_t>(col)].width, c.top + HeaderHeight()};
      WsFillSolid(dc, h, WsGetSysColor(kColorBtnFace));
      WsRect e = h;
      WsDrawEdge(dc, &e, kEdgeRaised, kBfRect);
      WsSetTextColor(dc, WsGetSysColor(kColorBtnText));
      WsRect t{h.left + 4, h.top, h.right - 2, h.bottom};
      WsDrawText(dc, columns[static_cast<size_t>(col)].text.c_str(), -1, &t, kDtSingleLine | kDtVCenter | kDtNoPrefix | kDtEndEllipsis);
      x += columns[static_cast<size_t>(col)].width;
    }
    const WsRect rows = Rows();
    const WsResult pre = CustomDraw(dc, kCddsPrePaint, c, -1, 0);
    WsIntersectClipRect(dc, rows);
    for (int i = strip.top; i < Count(); ++i) {
      const WsRect row = SubItemRect(i, -1);
      if (row.top >= rows.bottom) break;
      const bool selected = items[static_cast<size_t>(i)].state & kLvisSelected;
      const WsResult ir = (pre & kCdrfNotifyItemDraw) ? CustomDraw(dc, kCddsItemPrePaint, row, i, 0) : kCdrfDoDefault;
      if (ir & kCdrfSkipDefault) continue;
      if (selected && (exStyle & kLvsExFullRowSelect)) WsFillSolid(dc, row, WsGetSysColor(kColorHighlight));
      for (int col : order) {
        const WsRect sr = SubItemRect(i, col);
        if (ir & kCdrfNotifySubItemDraw) {
          if (CustomDraw(dc, kCddsItemPrePaint | kCddsSubItem, sr, i, col) & kCdrfSkipDefault) continue;
        }
        const bool hi = selected && ((exStyle & kLvsExFullRowSelect) || col == 0);
        if (hi && !(exStyle & kLvsExFullRowSelect)) WsFillSolid(dc, sr, WsGetSysColor(kColorHighlight));
        WsSetTextColor(dc, WsGetSysColor(hi ? kColorHighlightText : kColorWindowText));
        WsRect t{sr.left + 2, sr.top, sr.right - 2, sr.bottom};
        const std::string text = Text(i, col);
        WsDrawText(dc, text.c_str(), -1, &t, kDtSingleLine | kDtVCenter | kDtNoPrefix | kDtEndEllipsis);
      }
      if (focused && (items[static_cast<size_t>(i)].state & kLvisFocused) && !(ir & kCdrfNotifySubItemDraw))
        WsDrawFocusRect(dc, row);
    }
    WsIntersectClipRect(dc, c);
    if (strip.Needed()) {
      WsDC* whole = WsGetDC(hwnd);
      strip.Paint(whole, StripClient());
      WsReleaseDC(hwnd, whole);
    }
    WsEndPaint(hwnd, &ps);
  }
  WsResult Handle(uint32_t msg, WsWParam wParam, WsLParam lParam)
  {
    WsResult r = 0;
    if (FontMessage(msg, wParam, lParam, &r)) {
      Layout();
      return r;
    }
    const int index = static_cast<int>(static_cast<intptr_t>(wParam));
    switch (msg) {
      case kWmSize: Layout(); return 0;
      case kWmPaint: Paint(); return 0;
      case kWmEraseBkgnd: return 1;
      case kWmGetDlgCode: return kDlgcWantArrows | kDlgcWantChars;
      case kWmSetFocus: focused = true; Redraw(); return 0;
      case kWmKillFocus: focused = false; Redraw(); return 0;
      case kWmLButtonDown:
      case kWmLButtonDblClk:
      case kWmRButtonDown: {
        WsSetFocus(hwnd);
        if (!WsIsWindow(hwnd)) return 0;
        const WsPoint p{WsGetX(lParam), WsGetY(lParam)};
        const WsRect c = Client();
        if (msg != kWmRButtonDown && strip.PressIn(hwnd, StripClient(), p)) return 0;
        if (p.y < c.top + HeaderHeight()) {
          // The header: a click names the column; with header drag and drop a
          // drag moves it.
          int x = c.left;
          for (int col : order) {
            const int w = columns[static_cast<size_t>(col)].width;
            if (p.x >= x && p.x < x + w) {
              if (exStyle & kLvsExHeaderDragDrop) {
                dragColumn = col;
                WsSetCapture(hwnd);
              }
              WsNmListView nm;
              nm.subItem = col;
              Notify(&nm.hdr, kLvnColumnClick);
              break;
            }
            x += w;
          }
          return 0;
        }
        const WsLvHitTestInfo h = HitTest(p);
        if (h.item >= 0) Select(h.item);
        WsNmItemActivate ia;
        ia.item = h.item;
        ia.subItem = h.subItem;
        if (msg == kWmRButtonDown) return 0;
        Notify(&ia.hdr, msg == kWmLButtonDblClk ? kNmDblClk : kNmClick);
        if (msg == kWmLButtonDblClk && h.item >= 0 && WsIsWindow(hwnd)) {
          WsNmItemActivate act = ia;
          Notify(&act.hdr, kLvnItemActivate);
        }
        return 0;
      }
      case kWmRButtonUp: {
        const WsLvHitTestInfo h = HitTest(WsPoint{WsGetX(lParam), WsGetY(lParam)});
        WsNmItemActivate ia;
        ia.item = h.item;
        ia.subItem = h.subItem;
        if (Notify(&ia.hdr, kNmRClick) == 0) return WsDefWindowProc(hwnd, msg, wParam, lParam);
        return 0;
      }
      case kWmMouseMove: strip.DragIn(hwnd, StripClient(), WsPoint{WsGetX(lParam), WsGetY(lParam)}); return 0;
      case kWmLButtonUp: {
        if (dragColumn >= 0) {
          // The column goes where the pointer was released.
          const int px = WsGetX(lParam);
          auto it = std::find(order.begin(), order.end(), dragColumn);
          if (it != order.end()) {
            order.erase(it);
            int x = 0;
            size_t at = 0;
            while (at < order.size() && x + columns[static_cast<size_t>(order[at])].width / 2 < px) {
              x += columns[static_cast<size_t>(order[at])].width;
              ++at;
            }
            order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), dragColumn);
          }
          dragColumn = -1;
          Redraw();
        }
        strip.dragging = false;
        if (WsGetCapture() == hwnd) WsReleaseCapture();
        return 0;
      }
      case kWmCaptureChanged:
        strip.dragging = false;
        dragColumn = -1;
        return 0;
      case kWmKeyDown: {
        Layout();
        const int cur = Next(-1, kLvniFocused);
        int next = cur;
        switch (static_cast<int>(wParam)) {
          case kVkUp: next = cur - 1; break;
          case kVkDown: next = cur + 1; break;
          case kVkPrior: next = cur - strip.page; break;
          case kVkNext: next = cur + strip.page; break;
          case kVkHome: next = 0; break;
          case kVkEnd: next = Count() - 1; break;
          case kVkReturn: {
            WsNmItemActivate act;
            act.item = cur;
            Notify(&act.hdr, kLvnItemActivate);
            return 0;
          }
          default: {
            WsNmLvKeyDown kd;
            kd.vkey = static_cast<uint16_t>(wParam);
            Notify(&kd.hdr, kLvnKeyDown);
            return 0;
          }
        }
        if (Count() > 0) Select(std::clamp(next, 0, Count() - 1));
        return 0;
      }
      case kLvmInsertColumn: {
        const auto* lc = reinterpret_cast<const WsLvColumn*>(lParam);
        if (!lc) return -1;
        Column col;
        if ((lc->mask & kLvcfText) && lc->text) col.text = lc->text;
        if (lc->mask & kLvcfWidth) col.width = std::max(0, lc->cx);
        const int at = std::clamp(index, 0, static_cast<int>(columns.size()));
        columns.insert(columns.begin() + at, col);
        for (int& o : order)
          if (o >= at) ++o;
        order.push_back(at);
        for (Item& it : items) {
          it.texts.insert(it.texts.begin() + std::min<size_t>(static_cast<size_t>(at), it.texts.size()), std::string());
          it.callback.insert(it.callback.begin() + std::min<size_t>(static_cast<size_t>(at), it.callback.size()), false);
        }
        Redraw();
        return at;
      }
      case kLvmInsertItem: {
        const auto* li = reinterpret_cast<const WsLvItem*>(lParam);
        if (!li) return -1;
        Item it;
        it.texts.assign(std::max<size_t>(1, columns.size()), std::string());
        it.callback.assign(it.texts.size(), false);
        if (li->mask & kLvifText) {
          if (li->text == WsLpStrTextCallback()) it.callback.assign(it.texts.size(), true);
          else if (li->text) it.texts[0] = li->text;
        }
        if (li->mask & kLvifParam) it.lParam = li->lParam;
        if (li->mask & kLvifState) it.state = li->state & li->stateMask;
        const int at = std::clamp(li->item, 0, Count());
        items.insert(items.begin() + at, it);
        Layout();
        Redraw();
        return at;
      }
      case kLvmSetItemCount:
        items.resize(static_cast<size_t>(std::max(0, index)));
        for (Item& it : items)
          if (it.texts.empty()) {
            it.texts.assign(std::max<size_t>(1, columns.size()), std::string());
            it.callback.assign(it.texts.size(), true);
          }
        Layout();
        Redraw();
        return 1;
      case kLvmDeleteAllItems:
        items.clear();
        strip.top = 0;
        Layout();
        Redraw();
        return 1;
      case kLvmGetItemCount: return Count();
      case kLvmGetNextItem: return Next(index, static_cast<uint32_t>(lParam));
      case kLvmSetItemState: {
        const auto* li = reinterpret_cast<const WsLvItem*>(lParam);
        if (li) SetState(index, li->state, li->stateMask);
        return 1;
      }
      case kLvmGetItemState:
        return index >= 0 && index < Count() ? static_cast<WsResult>(items[static_cast<size_t>(index)].state & static_cast<uint32_t>(lParam)) : 0;
      case kLvmEnsureVisible:
        if (index >= 0 && index < Count()) Ensure(index);
        return 1;
      case kLvmRedrawItems: Redraw(); return 1;
      case kLvmGetItemRect: {
        auto* rc = reinterpret_cast<WsRect*>(lParam);
        if (!rc || index < 0 || index >= Count()) return 0;
        *rc = SubItemRect(index, -1);
        return 1;
      }
      case kLvmGetSubItemRect: {
        auto* rc = reinterpret_cast<WsRect*>(lParam);
        if (!rc || index < 0 || index >= Count()) return 0;
        *rc = SubItemRect(index, rc->top);
        return 1;
      }
      case kLvmSubItemHitTest: {
        auto* h = reinterpret_cast<WsLvHitTestInfo*>(lParam);
        if (!h) return -1;
        *h = HitTest(h->pt);
        return h->item;
      }
      case kLvmGetColumnOrderArray: {
        auto* out = reinterpret_cast<int*>(lParam);
        if (!out) return 0;
        const size_t n = std::min<size_t>(static_cast<size_t>(std::max(0, index)), order.size());
        std::copy(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), out);
        return 1;
      }
      case kLvmGetColumnWidth:
        return index >= 0 && index < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(index)].width : 0;
      case kLvmSetColumnWidth:
        if (index >= 0 && index < static_cast<int>(columns.size())) columns[static_cast<size_t>(index)].width = static_cast<int>(lParam);
        Redraw();
        return 1;
      case kLvmGetTopIndex: return strip.top;
      case kLvmSetExtendedStyle: {
        const uint32_t mask = wParam ? static_cast<uint32_t>(wParam) : 0xFFFFFFFFu;
        const uint32_t old = exStyle;
        exStyle = (exStyle & ~mask) | (static_cast<uint32_t>(lParam) & mask);
        Redraw();
        return old;
      }
      case kLvmGetHeaderHeight: return HeaderHeight();
      case kLvmSetRowHeight:
        rowHeight = index;
        Layout();
        Redraw();
        return 1;
      case kLvmEditLabel: {
        // No built-in label editor: the owner is asked, and does its own.
        WsNmLvDispInfo di;
        di.item.item = index;
        Notify(&di.hdr, kLvnBeginLabelEdit);
        return 0;
      }
      default: return WsDefWindowProc(hwnd, msg, wParam, lParam);
    }
  }
};

}  // namespace

WsResult WsListViewProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  return wsctl::Proc<ListView>(hwnd, msg, wParam, lParam);
}
