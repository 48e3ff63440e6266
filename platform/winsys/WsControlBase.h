#pragma once
// What the common controls share: the object behind the window (window long
// 0), the font set with WM_SETFONT, the colours the parent hands out with
// WM_CTLCOLOR*, a vertical scroll strip, notifications.
#include <algorithm>
#include <new>
#include <string>

#include "platform/winsys/WsControls.h"

namespace wsctl {

// A control object, made at WM_NCCREATE and deleted after WM_NCDESTROY.
template <class T>
WsResult Proc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  auto* obj = reinterpret_cast<T*>(WsGetWindowLong(hwnd, 0));
  if (msg == kWmNcCreate && !obj) {
    obj = new (std::nothrow) T();
    if (!obj) return 0;
    obj->hwnd = hwnd;
    WsSetWindowLong(hwnd, 0, reinterpret_cast<intptr_t>(obj));
  }
  if (!obj) return WsDefWindowProc(hwnd, msg, wParam, lParam);
  const WsResult r = obj->Handle(msg, wParam, lParam);
  if (msg == kWmNcDestroy) {
    WsSetWindowLong(hwnd, 0, 0);
    delete obj;
  }
  return r;
}

struct Base {
  WsHwnd hwnd = nullptr;
  WsFont* font = nullptr;  // not owned

  uint32_t Style() const { return static_cast<uint32_t>(WsGetWindowLong(hwnd, kGwlStyle)); }
  int Id() const { return WsGetDlgCtrlID(hwnd); }
  WsHwnd Parent() const { return WsGetAncestorParent(hwnd); }
  WsRect Client() const
  {
    WsRect r;
    WsGetClientRect(hwnd, &r);
    return r;
  }
  void Redraw() { WsInvalidateRect(hwnd, nullptr, true); }
  void Command(int code) { WsSendMessage(Parent(), kWmCommand, WsMakeWParam(Id(), code), reinterpret_cast<WsLParam>(hwnd)); }
  WsResult Notify(WsNmHdr* hdr, int code)
  {
    hdr->code = code;
    return WsNotifyParent(hwnd, hdr);
  }
  // Font and colours for drawing: the parent may set colours on the DC and
  // answer a brush for the background.
  const WsBrush* Prepare(WsDC* dc, uint32_t colorMsg, int defaultBack, int defaultText)
  {
    WsSelectFont(dc, font);
    WsSetTextColor(dc, WsGetSysColor(defaultText));
    WsSetBkColor(dc, WsGetSysColor(defaultBack));
    const WsResult brush = WsSendMessage(Parent(), colorMsg, reinterpret_cast<WsWParam>(dc), reinterpret_cast<WsLParam>(hwnd));
    return brush ? reinterpret_cast<const WsBrush*>(brush) : WsGetSysColorBrush(defaultBack);
  }
  // The font messages; true when msg was one.
  bool FontMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult* result)
  {
    if (msg == kWmSetFont) {
      font = reinterpret_cast<WsFont*>(wParam);
      if (lParam) Redraw();
      *result = 0;
      return true;
    }
    if (msg == kWmGetFont) {
      *result = reinterpret_cast<WsResult>(font);
      return true;
    }
    return false;
  }
  int LineHeight() const
  {
    WsFont* f = font ? font : WsDefaultGuiFont();
    return f->Metrics().height;
  }
};

// A vertical scroll strip at the right of a control: first visible row,
// visible rows, total rows.
struct ScrollStrip {
  int top = 0;
  int page = 1;
  int count = 0;
  bool dragging = false;
  int dragOffset = 0;

  static constexpr int kWidth = 15;
  bool Needed() const { return count > page; }
  int MaxTop() const { return std::max(0, count - page); }
  void Clamp() { top = std::clamp(top, 0, MaxTop()); }
  // Scrolls as little as it takes to show `row`.
  void Reveal(int row)
  {
    if (row < top) top = row;
    if (row >= top + page) top = row - page + 1;
    Clamp();
  }
  WsRect Area(const WsRect& client) const { return WsRect{client.right - kWidth, client.top, client.right, client.bottom}; }
  WsRect Thumb(const WsRect& client) const
  {
    const WsRect a = Area(client);
    const int track = std::max(1, a.Height() - 2 * kWidth);
    const int len = count > 0 ? std::max(8, track * page / std::max(count, 1)) : track;
    const int room = std::max(0, track - len);
    const int pos = MaxTop() > 0 ? room * top / MaxTop() : 0;
    return WsRect{a.left, a.top + kWidth + pos, a.right, a.top + kWidth + pos + len};
  }
  void Paint(WsDC* dc, const WsRect& client) const
  {
    const WsRect a = Area(client);
    WsFillSolid(dc, a, WsGetSysColor(kColorScrollBar));
    WsRect up{a.left, a.top, a.right, a.top + kWidth}, down{a.left, a.bottom - kWidth, a.right, a.bottom};
    WsFillSolid(dc, up, WsGetSysColor(kColorBtnFace));
    WsFillSolid(dc, down, WsGetSysColor(kColorBtnFace));
    WsDrawEdge(dc, &up, kEdgeRaised, kBfRect);
    WsDrawEdge(dc, &down, kEdgeRaised, kBfRect);
    const int cx = a.left + kWidth / 2;
    for (int i = 0; i < 4; ++i) {
      WsFillSolid(dc, WsRect{cx - i, a.top + 5 + i, cx + i + 1, a.top + 6 + i}, 0);
      WsFillSolid(dc, WsRect{cx - i, a.bottom - 6 - i, cx + i + 1, a.bottom - 5 - i}, 0);
    }
    WsRect t = Thumb(client);
    WsFillSolid(dc, t, WsGetSysColor(kColorBtnFace));
    WsDrawEdge(dc, &t, kEdgeRaised, kBfRect);
  }
  // A press in the strip: scrolls and returns true.
  bool Press(const WsRect& client, WsPoint p)
  {
    const WsRect a = Area(client);
    if (!Needed() || !a.Contains(p)) return false;
    const WsRect t = Thumb(client);
    if (p.y < a.top + kWidth) --top;
    else if (p.y >= a.bottom - kWidth) ++top;
    else if (p.y < t.top) top -= page;
    else if (p.y >= t.bottom) top += page;
    else {
      dragging = true;
      dragOffset = p.y - t.top;
    }
    Clamp();
    return true;
  }
  void Drag(const WsRect& client, WsPoint p)
  {
    if (!dragging) return;
    const WsRect a = Area(client);
    const WsRect t = Thumb(client);
    const int track = std::max(1, a.Height() - 2 * kWidth);
    const int room = std::max(1, track - t.Height());
    top = (p.y - dragOffset - a.top - kWidth) * MaxTop() / room;
    Clamp();
  }
  // The mouse on the strip of the control `owner`: a press scrolls, or
  // grabs the thumb and takes the mouse; a move drags the thumb. Either
  // repaints the owner and returns true when the strip took it.
  bool PressIn(WsHwnd owner, const WsRect& client, WsPoint p)
  {
    if (!Press(client, p)) return false;
    if (dragging) WsSetCapture(owner);
    WsInvalidateRect(owner, nullptr, true);
    return true;
  }
  bool DragIn(WsHwnd owner, const WsRect& client, WsPoint p)
  {
    if (!dragging) return false;
    Drag(client, p);
    WsInvalidateRect(owner, nullptr, true);
    return true;
  }
};

}  // namespace wsctl
