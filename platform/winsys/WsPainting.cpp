// Painting: update regions, the paint pass over the tree, device contexts
// clipped to what of a window can be seen, and what a root's native
// window is given to show.
#include "platform/winsys/WsWindow.h"

#include <algorithm>

#include "internal/WsWindowState.h"

using namespace ws_window;

namespace {

// What of the window can be drawn: its client area inside every ancestor,
// without its visible children and the siblings above it (and above each
// ancestor). Root coordinates.
WsRegion VisibleRegion(const Win* w)
{
  WsRegion r;
  const WsPoint o = OffsetInRoot(w);
  r.rects.push_back(ClientRect(w).Offset(o.x, o.y));
  for (const Win* a = w; a && !IsRoot(a); a = a->parent) {
    const Win* p = a->parent;
    const WsPoint po = OffsetInRoot(p);
    r.Intersect(ClientRect(p).Offset(po.x, po.y));
    for (const Win* s : p->children) {
      if (s == a) break;
      if (s->style & kWsVisible) r.Subtract(s->rect.Offset(po.x, po.y));
    }
  }
  for (const Win* c : w->children)
    if (c->style & kWsVisible) r.Subtract(c->rect.Offset(o.x, o.y));
  return r;
}

void SchedulePaint()
{
  State& s = S();
  if (s.paintScheduled || !s.sysWin) return;
  if (s.sysWin->Post(kSysPaint)) s.paintScheduled = true;
}

void AddPresent(Win* root, const WsRect& r)
{
  if (!root || !root->surface) return;
  root->present = WsUnion(root->present, WsIntersect(r, WsRect{0, 0, root->surface->Width(), root->surface->Height()}));
  SchedulePaint();
}

void PaintTree(WsHwnd h)
{
  Win* w = Alive(h);
  if (!w || w->wrapped) return;
  if (!(w->style & kWsVisible) && !IsRoot(w)) return;
  if (!w->update.IsEmpty()) {
    WsSendMessage(h, kWmPaint, 0, 0);
    w = Alive(h);
    if (!w) return;
    w->update = WsRect{};
    w->erase = false;
  }
  std::vector<WsHwnd> kids;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) kids.push_back((*it)->h);
  for (WsHwnd k : kids) PaintTree(k);
}

}  // namespace

namespace ws_window {

void InvalidateWin(Win* w, const WsRect* rect, bool erase, bool allChildren)
{
  if (!w || w->wrapped) return;
  WsRect r = rect ? WsIntersect(*rect, ClientRect(w)) : ClientRect(w);
  if (!r.IsEmpty()) {
    w->update = WsUnion(w->update, r);
    w->erase = w->erase || erase;
    SchedulePaint();
  }
  if (allChildren)
    for (Win* c : w->children) {
      const WsRect cr = WsIntersect(r, c->rect);
      if (cr.IsEmpty()) continue;
      const WsRect local = cr.Offset(-c->rect.left, -c->rect.top);
      InvalidateWin(c, &local, erase, true);
    }
}

// The area r of w's parent (parent client coordinates) is exposed.
void ExposeInParent(Win* w, const WsRect& r)
{
  if (r.IsEmpty()) return;
  if (w->parent && !w->parent->wrapped) {
    InvalidateWin(w->parent, &r, true, true);
  }
}

void PaintAll()
{
  State& s = S();
  std::vector<WsHwnd> roots;
  for (Win* r : s.roots) {
    if (r->wrapped) {
      for (Win* c : r->children) roots.push_back(c->h);
    } else {
      roots.push_back(r->h);
    }
  }
  for (WsHwnd h : roots) PaintTree(h);
  for (WsHwnd h : roots) {
    Win* r = Alive(h);
    if (!r || !r->native || !r->surface || r->present.IsEmpty()) continue;
    const WsRect p = r->present;
    r->present = WsRect{};
    const WsBitmap& b = *r->surface;
    r->native->Present(b.Pixels(), b.Width(), b.Width(), b.Height(), PlatRect{p.left, p.top, p.right, p.bottom}, p.left,
                       p.top);
  }
}

}  // namespace ws_window

// ---------------------------------------------------------------------------
// Painting.

bool WsInvalidateRect(WsHwnd hwnd, const WsRect* rect, bool erase)
{
  State& s = S();
  if (s.loop && !s.loop->IsOwnerThread()) {
    WsRect copy = rect ? *rect : WsRect{};
    const bool whole = rect == nullptr;
    WsRunOnUi([&] { WsInvalidateRect(hwnd, whole ? nullptr : &copy, erase); });
    return true;
  }
  Win* w = Alive(hwnd);
  if (!w) return false;
  InvalidateWin(w, rect, erase, false);
  return true;
}

bool WsValidateRect(WsHwnd hwnd, const WsRect* rect)
{
  Win* w = Alive(hwnd);
  if (!w) return false;
  if (!rect || (WsIntersect(*rect, w->update) == w->update)) w->update = WsRect{};
  return true;
}

bool WsRedrawWindow(WsHwnd hwnd, const WsRect* rect, uint32_t flags)
{
  Win* w = Alive(hwnd);
  if (!w) return false;
  if (flags & kRdwInvalidate) InvalidateWin(w, rect, flags & kRdwErase, flags & kRdwAllChildren);
  if (flags & kRdwValidate) WsValidateRect(hwnd, rect);
  if (flags & kRdwUpdateNow) WsUpdateWindow(hwnd);
  return true;
}

bool WsUpdateWindow(WsHwnd hwnd)
{
  Win* w = Alive(hwnd);
  if (!w) return false;
  PaintTree(hwnd);
  Win* r = RootOf(Alive(hwnd));
  if (r && r->native && r->surface && !r->present.IsEmpty()) {
    const WsRect p = r->present;
    r->present = WsRect{};
    r->native->Present(r->surface->Pixels(), r->surface->Width(), r->surface->Width(), r->surface->Height(),
                       PlatRect{p.left, p.top, p.right, p.bottom}, p.left, p.top);
  }
  return true;
}

bool WsGetUpdateRect(WsHwnd hwnd, WsRect* rect)
{
  Win* w = Alive(hwnd);
  if (!w) return false;
  if (rect) *rect = w->update;
  return !w->update.IsEmpty();
}

namespace {

WsDC* WindowDC(Win* w, const WsRect* limit)
{
  Win* root = RootOf(w);
  if (!root || !root->surface) return nullptr;
  WsRegion clip = VisibleRegion(w);
  const WsPoint o = OffsetInRoot(w);
  if (limit) clip.Intersect(limit->Offset(o.x, o.y));
  return WsCreateTargetDC(root->surface.get(), o, clip);
}

}  // namespace

WsDC* WsBeginPaint(WsHwnd hwnd, WsPaintStruct* ps)
{
  Win* w = Alive(hwnd);
  if (!w || !ps) return nullptr;
  ps->paint = WsIntersect(w->update, ClientRect(w));
  ps->erase = w->erase;
  const WsRect area = ps->paint;
  w->update = WsRect{};
  w->erase = false;
  ps->hdc = WindowDC(w, &area);
  if (ps->hdc && ps->erase) {
    if (WsSendMessage(hwnd, kWmEraseBkgnd, reinterpret_cast<WsWParam>(ps->hdc), 0)) ps->erase = false;
  }
  return ps->hdc;
}

void WsEndPaint(WsHwnd hwnd, const WsPaintStruct* ps)
{
  if (!ps || !ps->hdc) return;
  Win* w = Alive(hwnd);
  if (w) {
    const WsPoint o = OffsetInRoot(w);
    AddPresent(RootOf(w), ps->paint.Offset(o.x, o.y));
  }
  WsDeleteDC(ps->hdc);
}

WsDC* WsGetDC(WsHwnd hwnd)
{
  Win* w = Alive(hwnd);
  if (!w) return nullptr;
  return WindowDC(w, nullptr);
}

void WsReleaseDC(WsHwnd hwnd, WsDC* dc)
{
  if (!dc) return;
  Win* w = Alive(hwnd);
  if (w) {
    const WsPoint o = OffsetInRoot(w);
    AddPresent(RootOf(w), ClientRect(w).Offset(o.x, o.y));
  }
  WsDeleteDC(dc);
}

const WsBitmap* WsGetSurface(WsHwnd root)
{
  Win* r = RootOf(Alive(root));
  return r ? r->surface.get() : nullptr;
}
