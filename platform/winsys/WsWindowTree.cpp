// The window records and their tree: the handle table, roots, offsets and
// visibility through the ancestors, and the relations between windows
// (parents, owners, siblings, children, control ids, texts).
#include "platform/winsys/WsWindow.h"

#include <algorithm>

#include "internal/WsWindowState.h"

using namespace ws_window;

namespace ws_window {

State& S()
{
  static State s;
  return s;
}

WsHwnd HandleOf(uint64_t id) { return reinterpret_cast<WsHwnd>(static_cast<uintptr_t>(id)); }

Win* W(WsHwnd h)
{
  if (!h) return nullptr;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.handleMutex);
  auto it = s.handles.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)));
  return it == s.handles.end() ? nullptr : it->second;
}

Win* Alive(WsHwnd h)
{
  Win* w = W(h);
  return w && !w->destroying ? w : nullptr;
}

bool IsRoot(const Win* w) { return !w->parent || w->parent->wrapped; }

Win* RootOf(Win* w)
{
  while (w && !IsRoot(w)) w = w->parent;
  return w;
}

// The window's client origin in its root's coordinates.
WsPoint OffsetInRoot(const Win* w)
{
  WsPoint p;
  while (w && !IsRoot(w)) {
    p.x += w->rect.left;
    p.y += w->rect.top;
    w = w->parent;
  }
  return p;
}

bool Visible(const Win* w)
{
  for (; w; w = w->parent) {
    if (w->wrapped) return true;
    if (!(w->style & kWsVisible)) return false;
  }
  return true;
}

WsRect ClientRect(const Win* w) { return WsRect{0, 0, w->rect.Width(), w->rect.Height()}; }

bool Inside(const Win* w, const Win* ancestor)
{
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

}  // namespace ws_window

// ---------------------------------------------------------------------------
// Relations.

WsHwnd WsGetParent(WsHwnd hwnd)
{
  Win* w = Alive(hwnd);
  if (!w) return nullptr;
  if (w->style & kWsChild) return w->parent ? w->parent->h : nullptr;
  return w->owner ? w->owner->h : nullptr;
}

WsHwnd WsGetAncestorParent(WsHwnd hwnd)
{
  Win* w = Alive(hwnd);
  return w && w->parent ? w->parent->h : nullptr;
}

WsHwnd WsSetParent(WsHwnd hwnd, WsHwnd parent)
{
  Win* w = Alive(hwnd);
  Win* p = Alive(parent);
  if (!w || !w->parent || !p || IsRoot(w) || Inside(p, w)) return nullptr;
  Win* old = w->parent;
  if (w->style & kWsVisible) ExposeInParent(w, w->rect);
  auto& sib = old->children;
  sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  w->parent = p;
  p->children.insert(p->children.begin(), w);
  InvalidateWin(w, nullptr, true, true);
  PlaceNativeChildren(w);
  return old->h;
}

WsHwnd WsGetWindow(WsHwnd hwnd, int relation)
{
  Win* w = Alive(hwnd);
  if (!w) return nullptr;
  if (relation == kGwChild) return w->children.empty() ? nullptr : w->children.front()->h;
  if (relation == kGwOwner) return w->owner ? w->owner->h : nullptr;
  const std::vector<Win*>& sib = w->parent ? w->parent->children : S().roots;
  auto it = std::find(sib.begin(), sib.end(), w);
  if (it == sib.end()) return nullptr;
  switch (relation) {
    case kGwHwndFirst: return sib.front()->h;
    case kGwHwndLast: return sib.back()->h;
    case kGwHwndNext: return it + 1 == sib.end() ? nullptr : (*(it + 1))->h;
    case kGwHwndPrev: return it == sib.begin() ? nullptr : (*(it - 1))->h;
    default: return nullptr;
  }
}

WsHwnd WsGetDlgItem(WsHwnd parent, int id)
{
  Win* p = Alive(parent);
  if (!p) return nullptr;
  for (Win* c : p->children)
    if (c->ctrlId == id && !c->destroying) return c->h;
  return nullptr;
}

int WsGetDlgCtrlID(WsHwnd hwnd)
{
  Win* w = W(hwnd);
  return w ? static_cast<int>(w->ctrlId) : 0;
}

bool WsIsChild(WsHwnd parent, WsHwnd hwnd)
{
  Win* p = Alive(parent);
  Win* w = Alive(hwnd);
  if (!p || !w) return false;
  for (Win* a = w->parent; a; a = a->parent)
    if (a == p) return true;
  return false;
}

std::string WsGetClassName(WsHwnd hwnd)
{
  Win* w = W(hwnd);
  return w && w->cls ? w->cls->name : std::string();
}

std::vector<WsHwnd> WsGetChildren(WsHwnd hwnd)
{
  std::vector<WsHwnd> out;
  Win* w = Alive(hwnd);
  if (w)
    for (Win* c : w->children) out.push_back(c->h);
  return out;
}

std::string WsGetWindowText(WsHwnd hwnd)
{
  Win* w = W(hwnd);
  if (!w) return std::string();
  if (w->proc || !w->subclasses.empty()) {
    const WsResult n = WsSendMessage(hwnd, kWmGetTextLength, 0, 0);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    const WsResult got = WsSendMessage(hwnd, kWmGetText, text.size(), reinterpret_cast<WsLParam>(text.data()));
    text.resize(static_cast<size_t>(std::max<WsResult>(0, got)));
    return text;
  }
  return w->text;
}

int WsGetWindowTextBuf(WsHwnd hwnd, char* buffer, int size)
{
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!W(hwnd)) return 0;
  return static_cast<int>(WsSendMessage(hwnd, kWmGetText, static_cast<WsWParam>(size), reinterpret_cast<WsLParam>(buffer)));
}

bool WsSetWindowText(WsHwnd hwnd, const char* text)
{
  if (!W(hwnd)) return false;
  return WsSendMessage(hwnd, kWmSetText, 0, reinterpret_cast<WsLParam>(text ? text : "")) != 0;
}
