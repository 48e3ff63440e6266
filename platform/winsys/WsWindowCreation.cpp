// Window classes, and windows made and destroyed: roots with their native
// windows and surfaces, stand-ins for the host's native windows, native
// children on request.
#include "platform/winsys/WsWindow.h"

#include <strings.h>

#include <algorithm>

#include "internal/WsWindowState.h"

using namespace ws_window;

// ---------------------------------------------------------------------------
// Classes.

namespace {
std::shared_ptr<ClassRec> FindClass(const char* name)
{
  if (!name) return nullptr;
  for (auto& c : S().classes)
    if (strcasecmp(c->name.c_str(), name) == 0) return c;
  return nullptr;
}
}  // namespace

bool WsRegisterClass(const WsWndClass& cls)
{
  if (!cls.className || !cls.className[0] || FindClass(cls.className)) return false;
  auto rec = std::make_shared<ClassRec>();
  rec->name = cls.className;
  rec->cls = cls;
  rec->cls.className = rec->name.c_str();
  S().classes.push_back(rec);
  return true;
}

bool WsUnregisterClass(const char* className, const void*)
{
  auto& v = S().classes;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (strcasecmp((*it)->name.c_str(), className ? className : "") == 0) {
      v.erase(it);
      return true;
    }
  return false;
}

bool WsGetClassInfo(const char* className, WsWndClass* out)
{
  auto c = FindClass(className);
  if (!c || !out) return false;
  *out = c->cls;
  return true;
}

bool WsIsClassRegistered(const char* className) { return FindClass(className) != nullptr; }

// ---------------------------------------------------------------------------
// Creation and destruction.

namespace {

Win* NewWin()
{
  State& s = S();
  auto* w = new Win();
  std::lock_guard<std::mutex> lock(s.handleMutex);
  w->id = s.nextId++;
  w->h = HandleOf(w->id);
  s.handles[w->id] = w;
  return w;
}

void FreeWin(Win* w)
{
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.handleMutex);
    s.handles.erase(w->id);
  }
  w->msgWin.reset();
  DestroyNative(w);
  delete w;
}

void Unlink(Win* w)
{
  State& s = S();
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  } else {
    s.roots.erase(std::remove(s.roots.begin(), s.roots.end(), w), s.roots.end());
  }
  for (Win* r : s.roots)
    if (r->owner == w) r->owner = nullptr;
  if (s.pointerRoot == w) s.pointerRoot = nullptr;
  if (s.pointerWin == w) s.pointerWin = nullptr;
}

void DestroyTree(Win* w)
{
  State& s = S();
  if (w->destroying) return;
  w->destroying = true;
  // Owned pop-ups go first.
  for (Win* r : std::vector<Win*>(s.roots))
    if (r->owner == w && !r->destroying) DestroyTree(r);
  const WsHwnd h = w->h;
  if (s.capture && Inside(s.capture, w)) {
    Win* old = s.capture;
    s.capture = nullptr;
    if (!old->destroying || old == w) CallProc(old, kWmCaptureChanged, 0, 0);
  }
  if (s.focus && Inside(s.focus, w)) {
    Win* old = s.focus;
    s.focus = nullptr;
    CallProc(old, kWmKillFocus, 0, 0);
  }
  if (s.active == w) s.active = nullptr;
  CallProc(w, kWmDestroy, 0, 0);
  for (Win* c : std::vector<Win*>(w->children)) DestroyTree(c);
  // Children are gone (each freed itself); the window's last message.
  CallProc(w, kWmNcDestroy, 0, 0);
  w->subclasses.clear();
  if (s.focus == w) s.focus = nullptr;
  if (s.capture == w) s.capture = nullptr;
  Unlink(w);
  (void)h;
  FreeWin(w);
}

}  // namespace

WsHwnd WsCreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                        int width, int height, WsHwnd parent, uintptr_t menuOrId, const void* instance, void* param)
{
  State& s = S();
  if (!s.loop) return nullptr;
  if (!s.loop->IsOwnerThread()) {
    WsHwnd result = nullptr;
    WsRunOnUi([&] {
      result = WsCreateWindowEx(exStyle, className, title, style, x, y, width, height, parent, menuOrId, instance, param);
    });
    return result;
  }
  std::shared_ptr<ClassRec> cls = FindClass(className);
  if (!cls) return nullptr;
  // A window only for messages: no parent, no native window, never shown.
  const bool messageOnly = parent == WsHwndMessage();
  if (messageOnly) {
    parent = nullptr;
    style &= ~(kWsChild | kWsVisible);
  }
  Win* p = Alive(parent);
  const bool child = style & kWsChild;
  if (child && !p) return nullptr;
  if (x == kCwUseDefault) x = 0;
  if (y == kCwUseDefault) y = 0;
  if (width == kCwUseDefault) width = 0;
  if (height == kCwUseDefault) height = 0;
  Win* w = NewWin();
  w->cls = cls;
  w->proc = cls->cls.proc;
  w->style = style & ~kWsVisible;
  w->exStyle = exStyle;
  w->instance = instance;
  w->ctrlId = child ? static_cast<intptr_t>(menuOrId) : 0;
  w->extra.assign(static_cast<size_t>(std::max(0, (cls->cls.windowExtra + 3) / 4)), 0);
  w->rect = WsRect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w->text = title ? title : "";
  w->target = std::make_unique<Target>(w);
  w->msgWin = std::make_unique<PlatMsgWindow>(s.loop, w->target.get());
  if (child) {
    w->parent = p;
    p->children.push_back(w);  // the bottom of the z-order
  } else {
    Win* o = p;
    while (o && o->parent && !o->parent->wrapped) o = o->parent;
    w->owner = o;
    s.roots.push_back(w);
  }
  if (IsRoot(w)) {
    w->sink = std::make_unique<RootSink>(w, nullptr);
    const int nw = std::max(w->rect.Width(), 1), nh = std::max(w->rect.Height(), 1);
    if (child) {
      w->native = PlatCreateChildWindow(p->wrapped, x, y, nw, nh, w->sink.get());
    } else {
      PlatBackend backend = WsInternalDefaultBackend();
      PlatNativeWindow* ownerNative = nullptr;
      if (w->owner) {
        Win* r = RootOf(w->owner);
        if (r && r->native) {
          ownerNative = r->native;
          backend = r->native->Backend();
        }
      }
      if (!messageOnly)
        w->native = PlatCreateOwnedTopLevelWindow(ownerNative, backend, title ? title : "", x, y, nw, nh, w->sink.get());
    }
    if (w->native) {
      w->native->Hide();
      if (!child) w->native->SetResizable((style & kWsThickFrame) != 0);
      WatchNative(w, w->native);
      w->input = PlatCreateInputWindow(w->native, w->sink.get());
    }
    w->surface = std::make_unique<WsBitmap>(w->rect.Width(), w->rect.Height(), 32);
    std::fill(w->surface->Pixels(), w->surface->Pixels() + static_cast<size_t>(w->surface->Width()) * w->surface->Height(),
              0xFF000000u);
  }
  WsCreateStruct cs;
  cs.createParams = param;
  cs.instance = instance;
  cs.menuOrId = menuOrId;
  cs.parent = parent;
  cs.cy = w->rect.Height();
  cs.cx = w->rect.Width();
  cs.y = y;
  cs.x = x;
  cs.style = style;
  cs.name = title;
  cs.className = className;
  cs.exStyle = exStyle;
  const WsHwnd h = w->h;
  if (!CallProc(w, kWmNcCreate, 0, reinterpret_cast<WsLParam>(&cs))) {
    if (Alive(h)) DestroyTree(w);
    return nullptr;
  }
  if (!Alive(h)) return nullptr;
  if (CallProc(w, kWmCreate, 0, reinterpret_cast<WsLParam>(&cs)) == -1) {
    if (Alive(h)) DestroyTree(w);
    return nullptr;
  }
  w = Alive(h);
  if (!w) return nullptr;
  CallProc(w, kWmSize, kSizeRestored, WsMakeLParam(w->rect.Width(), w->rect.Height()));
  if (!(w = Alive(h))) return nullptr;
  CallProc(w, kWmMove, 0, WsMakeLParam(w->rect.left, w->rect.top));
  if (!(w = Alive(h))) return nullptr;
  if (style & kWsVisible) WsShowWindow(h, kSwShow);
  if (!Alive(h)) return nullptr;
  return h;
}

bool WsDestroyWindow(WsHwnd hwnd)
{
  State& s = S();
  if (s.loop && !s.loop->IsOwnerThread()) {
    bool ok = false;
    WsRunOnUi([&] { ok = WsDestroyWindow(hwnd); });
    return ok;
  }
  Win* w = Alive(hwnd);
  if (!w) return false;
  if (w->parent && (w->style & kWsVisible)) ExposeInParent(w, w->rect);
  DestroyTree(w);
  return true;
}

bool WsIsWindow(WsHwnd hwnd) { return Alive(hwnd) != nullptr; }

WsHwnd WsWrapNativeWindow(PlatWindowHandle native)
{
  State& s = S();
  if (!native || !s.loop) return nullptr;
  for (Win* r : s.roots)
    if (r->wrapped == native) return r->h;
  // A host's handle that is no window is refused before anything uses it.
  if (!PlatIsWindowHandle(native)) return nullptr;
  Win* w = NewWin();
  w->wrapped = native;
  w->style = kWsVisible;
  w->target = std::make_unique<Target>(w);
  w->msgWin = std::make_unique<PlatMsgWindow>(s.loop, w->target.get());
  s.roots.push_back(w);
  WsInternalNoteNativeParent(native);
  return w->h;
}

bool WsIsNativeWrapper(WsHwnd hwnd)
{
  Win* w = Alive(hwnd);
  return w && w->wrapped;
}

PlatWindowHandle WsGetNativeHandle(WsHwnd hwnd)
{
  Win* w = Alive(hwnd);
  if (!w) return nullptr;
  if (w->wrapped) return w->wrapped;
  if (IsRoot(w)) return w->native ? w->native->Handle() : nullptr;
  if (!w->nativeChild) {
    Win* root = RootOf(w);
    if (!root || !root->native) return nullptr;
    const WsPoint o = OffsetInRoot(w);
    w->childSink = std::make_unique<RootSink>(root, w);
    w->nativeChild = PlatCreateChildWindow(root->native->Handle(), o.x, o.y, std::max(w->rect.Width(), 1),
                                           std::max(w->rect.Height(), 1), w->childSink.get());
    if (!w->nativeChild) return nullptr;
    WatchNative(w, w->nativeChild);
    PlaceNativeChild(w);
  }
  return w->nativeChild->Handle();
}

PlatNativeWindow* WsGetRootNativeWindow(WsHwnd hwnd)
{
  Win* r = RootOf(Alive(hwnd));
  return r ? r->native : nullptr;
}
