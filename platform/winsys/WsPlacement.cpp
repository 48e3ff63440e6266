// Where windows are and whether they show: showing, enabling, position,
// size and z-order, client and screen coordinates, the window at a point,
// opacity and animated showing.
#include "platform/winsys/WsWindow.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/headless.h"
#include "internal/WsWindowState.h"

using namespace ws_window;

namespace {

void ResizeSurface(Win* w)
{
  const int cw = std::max(w->rect.Width(), 0), ch = std::max(w->rect.Height(), 0);
  if (w->surface && w->surface->Width() == cw && w->surface->Height() == ch) return;
  auto next = std::make_unique<WsBitmap>(cw, ch, 32);
  std::fill(next->Pixels(), next->Pixels() + static_cast<size_t>(cw) * ch, 0xFF000000u);
  if (w->surface)
    for (int y = 0; y < std::min(ch, w->surface->Height()); ++y)
      std::memcpy(next->Pixels() + static_cast<size_t>(y) * cw, w->surface->Pixels() + static_cast<size_t>(y) * w->surface->Width(),
                  sizeof(uint32_t) * static_cast<size_t>(std::min(cw, w->surface->Width())));
  w->surface = std::move(next);
  InvalidateWin(w, nullptr, true, true);
}

// The window that takes the mouse at a point of root (root coordinates).
Win* HitTest(Win* w, WsPoint p, WsPoint screen, int* hit)
{
  // Children first, top of the z-order first.
  for (Win* c : std::vector<Win*>(w->children)) {
    if (!(c->style & kWsVisible) || !c->rect.Contains(p)) continue;
    Win* found = HitTest(c, WsPoint{p.x - c->rect.left, p.y - c->rect.top}, screen, hit);
    if (found) return found;
  }
  if (w->style & kWsDisabled) return nullptr;
  const WsHwnd h = w->h;
  const WsResult r = WsSendMessage(h, kWmNcHitTest, 0, WsMakeLParam(screen.x, screen.y));
  if (!Alive(h)) return nullptr;
  if (r == kHtTransparent) return nullptr;
  if (hit) *hit = static_cast<int>(r);
  return w;
}

}  // namespace

namespace ws_window {

void PlaceNativeChild(Win* w)
{
  if (!w->nativeChild) return;
  Win* root = RootOf(w);
  const WsPoint o = OffsetInRoot(w);
  (void)root;
  w->nativeChild->Move(o.x, o.y);
  if (w->rect.Width() > 0 && w->rect.Height() > 0) w->nativeChild->Resize(w->rect.Width(), w->rect.Height());
  if (Visible(w) && !w->rect.IsEmpty()) w->nativeChild->Show();
  else w->nativeChild->Hide();
}

void PlaceNativeChildren(Win* w)
{
  PlaceNativeChild(w);
  for (Win* c : w->children) PlaceNativeChildren(c);
}

}  // namespace ws_window

// ---------------------------------------------------------------------------
// Placement.

namespace {

void FocusAwayFrom(Win* w)
{
  State& s = S();
  if (s.focus && Inside(s.focus, w)) WsSetFocus(nullptr);
  if (s.capture && Inside(s.capture, w)) WsReleaseCapture();
}

}  // namespace

bool WsShowWindow(WsHwnd hwnd, int command)
{
  Win* w = Alive(hwnd);
  if (!w || w->wrapped) return false;
  const bool was = w->style & kWsVisible;
  const bool show = command != kSwHide;
  if (was == show) return was;
  WsSendMessage(hwnd, kWmShowWindow, show ? 1 : 0, 0);
  if (!Alive(hwnd)) return was;
  uint32_t flags = kSwpNoMove | kSwpNoSize | kSwpNoZOrder | (show ? kSwpShowWindow : kSwpHideWindow);
  if (command == kSwShowNa || command == kSwShowNoActivate) flags |= kSwpNoActivate;
  WsSetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags);
  return was;
}

bool WsIsWindowVisible(WsHwnd hwnd)
{
  Win* w = Alive(hwnd);
  return w && Visible(w);
}

bool WsEnableWindow(WsHwnd hwnd, bool enable)
{
  Win* w = Alive(hwnd);
  if (!w) return false;
  const bool wasDisabled = w->style & kWsDisabled;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) w->style &= ~kWsDisabled;
  else w->style |= kWsDisabled;
  if (!enable) FocusAwayFrom(w);
  if (Alive(hwnd)) WsSendMessage(hwnd, kWmEnable, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool WsIsWindowEnabled(WsHwnd hwnd)
{
  Win* w = Alive(hwnd);
  return w && !(w->style & kWsDisabled);
}

bool WsSetWindowPos(WsHwnd hwnd, WsHwnd insertAfter, int x, int y, int cx, int cy, uint32_t flags)
{
  Win* w = Alive(hwnd);
  if (!w) return false;
  if (w->wrapped) {
    // A native window of the host: only its size can be asked for, through
    // one of our roots inside it.
    if (flags & kSwpNoSize) return true;
    for (Win* c : w->children)
      if (c->native) return c->native->ResizeParent(std::max(cx, 1), std::max(cy, 1));
    return false;
  }
  WsWindowPos wp{hwnd, insertAfter, x, y, cx, cy, flags};
  if (!(flags & kSwpNoSendChanging)) {
    WsSendMessage(hwnd, kWmWindowPosChanging, 0, reinterpret_cast<WsLParam>(&wp));
    if (!(w = Alive(hwnd))) return false;
  }
  const WsRect oldRect = w->rect;
  const bool wasVisible = w->style & kWsVisible;
  WsRect next = oldRect;
  if (!(wp.flags & kSwpNoMove)) next = WsRect{wp.x, wp.y, wp.x + next.Width(), wp.y + next.Height()};
  if (!(wp.flags & kSwpNoSize)) next.right = next.left + std::max(wp.cx, 0), next.bottom = next.top + std::max(wp.cy, 0);
  bool zChanged = false;
  if (!(wp.flags & kSwpNoZOrder)) {
    std::vector<Win*>& sib = w->parent ? w->parent->children : S().roots;
    auto it = std::find(sib.begin(), sib.end(), w);
    if (it != sib.end()) {
      const size_t oldIndex = static_cast<size_t>(it - sib.begin());
      sib.erase(it);
      size_t index = 0;
      if (wp.insertAfter == WsHwndBottom()) {
        index = sib.size();
      } else if (Win* a = Alive(wp.insertAfter)) {
        auto at = std::find(sib.begin(), sib.end(), a);
        index = at == sib.end() ? 0 : static_cast<size_t>(at - sib.begin()) + 1;
      }
      sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), w);
      zChanged = index != oldIndex;
    }
  }
  bool visible = wasVisible;
  if (wp.flags & kSwpShowWindow) visible = true;
  if (wp.flags & kSwpHideWindow) visible = false;
  const bool moved = next.left != oldRect.left || next.top != oldRect.top;
  const bool sized = next.Width() != oldRect.Width() || next.Height() != oldRect.Height();
  w->rect = next;
  if (visible) w->style |= kWsVisible;
  else w->style &= ~kWsVisible;
  if (IsRoot(w)) {
    if (sized) ResizeSurface(w);
    if (w->native) {
      w->nativeResizing = true;
      if (moved) w->native->Move(next.left, next.top);
      if (sized && next.Width() > 0 && next.Height() > 0) w->native->Resize(next.Width(), next.Height());
      w->nativeResizing = false;
      if (visible != wasVisible) {
        if (visible) w->native->Show();
        else w->native->Hide();
      }
    }
    if (visible && !wasVisible) InvalidateWin(w, nullptr, true, true);
  } else if (moved || sized || zChanged || visible != wasVisible) {
    if (wasVisible) ExposeInParent(w, oldRect);
    if (visible) {
      ExposeInParent(w, next);
      if (sized || !wasVisible || moved) InvalidateWin(w, nullptr, true, true);
    }
  }
  if (moved || sized || visible != wasVisible) PlaceNativeChildren(w);
  if (!visible && wasVisible) FocusAwayFrom(w);
  if (!Alive(hwnd)) return true;
  if (visible && !wasVisible && !w->parent && !(wp.flags & kSwpNoActivate) && !(w->exStyle & kWsExNoActivate))
    WsSetActiveWindow(hwnd);
  if (!(w = Alive(hwnd))) return true;
  WsWindowPos done = wp;
  done.x = next.left;
  done.y = next.top;
  done.cx = next.Width();
  done.cy = next.Height();
  if (!moved) done.flags |= kSwpNoMove;
  if (!sized) done.flags |= kSwpNoSize;
  if (!(flags & kSwpNoSendChanging) || moved || sized)
    WsSendMessage(hwnd, kWmWindowPosChanged, 0, reinterpret_cast<WsLParam>(&done));
  return true;
}

bool WsMoveWindow(WsHwnd hwnd, int x, int y, int cx, int cy, bool repaint)
{
  return WsSetWindowPos(hwnd, nullptr, x, y, cx, cy, kSwpNoZOrder | kSwpNoActivate | (repaint ? 0 : kSwpNoRedraw));
}

bool WsGetClientRect(WsHwnd hwnd, WsRect* rect)
{
  Win* w = Alive(hwnd);
  if (!w || !rect) return false;
  if (w->wrapped) {
    *rect = WsRect{};
    for (Win* c : w->children)
      if (c->native) {
        int pw = 0, ph = 0;
        if (c->native->GetParentClientSize(&pw, &ph)) *rect = WsRect{0, 0, pw, ph};
        break;
      }
    if (rect->IsEmpty() && PlatHeadlessIsHeadlessHandle(w->wrapped))
      if (PlatNativeWindow* n = PlatHeadlessWindowOf(w->wrapped)) {
        int pw = 0, ph = 0;
        n->GetClientSize(&pw, &ph);
        *rect = WsRect{0, 0, pw, ph};
      }
    return true;
  }
  *rect = ClientRect(w);
  return true;
}

bool WsClientToScreen(WsHwnd hwnd, WsPoint* point)
{
  Win* w = Alive(hwnd);
  if (!w || !point) return false;
  if (w->wrapped) return true;
  const WsPoint o = OffsetInRoot(w);
  point->x += o.x;
  point->y += o.y;
  Win* r = RootOf(w);
  if (r && r->native) return r->native->ClientToScreen(&point->x, &point->y);
  if (r) {
    point->x += r->rect.left;
    point->y += r->rect.top;
  }
  return true;
}

bool WsScreenToClient(WsHwnd hwnd, WsPoint* point)
{
  Win* w = Alive(hwnd);
  if (!w || !point) return false;
  if (w->wrapped) return true;
  Win* r = RootOf(w);
  if (r && r->native) r->native->ScreenToClient(&point->x, &point->y);
  else if (r) {
    point->x -= r->rect.left;
    point->y -= r->rect.top;
  }
  const WsPoint o = OffsetInRoot(w);
  point->x -= o.x;
  point->y -= o.y;
  return true;
}

bool WsGetWindowRect(WsHwnd hwnd, WsRect* rect)
{
  Win* w = Alive(hwnd);
  if (!w || !rect) return false;
  WsPoint tl{0, 0};
  WsClientToScreen(hwnd, &tl);
  WsRect c;
  WsGetClientRect(hwnd, &c);
  *rect = WsRect{tl.x, tl.y, tl.x + c.Width(), tl.y + c.Height()};
  return true;
}

void WsMapWindowPoints(WsHwnd from, WsHwnd to, WsPoint* points, int count)
{
  for (int i = 0; points && i < count; ++i) {
    if (from) WsClientToScreen(from, &points[i]);
    if (to) WsScreenToClient(to, &points[i]);
  }
}

WsHwnd WsWindowFromPoint(WsPoint screen)
{
  State& s = S();
  // Pop-ups above windows made earlier.
  std::vector<Win*> roots;
  for (Win* r : s.roots) {
    if (r->wrapped) {
      for (Win* c : r->children) roots.push_back(c);
    } else {
      roots.push_back(r);
    }
  }
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    Win* r = *it;
    if (!(r->style & kWsVisible)) continue;
    WsPoint p = screen;
    if (r->native) r->native->ScreenToClient(&p.x, &p.y);
    else p = WsPoint{p.x - r->rect.left, p.y - r->rect.top};
    if (!ClientRect(r).Contains(p)) continue;
    int hit = 0;
    Win* found = HitTest(r, p, screen, &hit);
    if (found) return found->h;
  }
  return nullptr;
}

WsHwnd WsChildWindowFromPoint(WsHwnd parent, WsPoint client)
{
  Win* p = Alive(parent);
  if (!p) return nullptr;
  for (Win* c : p->children)
    if ((c->style & kWsVisible) && c->rect.Contains(client)) return c->h;
  return ClientRect(p).Contains(client) ? parent : nullptr;
}

bool WsSetLayeredWindowAttributes(WsHwnd hwnd, WsColorRef key, uint8_t alpha, uint32_t flags)
{
  Win* w = W(hwnd);
  if (!w || !(w->exStyle & kWsExLayered)) return false;
  w->layeredFlags = flags & (kLwaColorKey | kLwaAlpha);
  w->layeredAlpha = alpha;
  w->layeredKey = key;
  // A window with a native window of its own is shown at its opacity there;
  // a stand-in for a host's window is never changed.
  if (w->native && !w->wrapped && IsRoot(w)) w->native->SetOpacity(w->layeredFlags & kLwaAlpha ? alpha : 255);
  return true;
}

bool WsGetLayeredWindowAttributes(WsHwnd hwnd, WsColorRef* key, uint8_t* alpha, uint32_t* flags)
{
  Win* w = W(hwnd);
  if (!w || !(w->exStyle & kWsExLayered)) return false;
  if (key) *key = w->layeredKey;
  if (alpha) *alpha = w->layeredAlpha;
  if (flags) *flags = w->layeredFlags;
  return true;
}

bool WsAnimateWindow(WsHwnd hwnd, uint32_t, uint32_t flags)
{
  if (!W(hwnd)) return false;
  const bool hide = (flags & kAwHide) != 0;
  if (hide == !WsIsWindowVisible(hwnd)) return false;
  WsShowWindow(hwnd, hide ? kSwHide : (flags & kAwActivate) ? kSwShow : kSwShowNa);
  return true;
}
