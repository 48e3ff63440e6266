#include "platform/winsys/WsWindow.h"

#include <strings.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/clock.h"
#include "platform/guard.h"
#include "platform/gui/headless.h"
#include "platform/module.h"
#include "platform/msgloop/PlatMsgLoop.h"
#include "platform/resources.h"
#include "platform/winsys/WsInternal.h"
#include "platform/winsys/WsTransfer.h"

namespace {

// Messages of the system's own hidden window.
constexpr uint32_t kSysInput = kPlatWmUser + 1;
constexpr uint32_t kSysPaint = kPlatWmUser + 2;
constexpr uint32_t kSysCrossSend = kPlatWmUser + 3;
constexpr uint32_t kSysCrossCall = kPlatWmUser + 4;
constexpr uintptr_t kNativePumpTimer = 1;

struct ClassRec {
  std::string name;
  WsWndClass cls;
};

struct Subclass {
  WsSubclassProc proc;
  uintptr_t id;
  uintptr_t ref;
};

struct Win;

// Receives a window's posted messages and timers from the message loop.
class Target final : public PlatMsgTarget {
 public:
  explicit Target(Win* w) : win(w) {}
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  Win* win;
};

class RootSink;

struct Win {
  uint64_t id = 0;
  WsHwnd h = nullptr;
  std::shared_ptr<ClassRec> cls;
  WsWndProc proc = nullptr;
  Win* parent = nullptr;
  Win* owner = nullptr;
  // Layered: the opacity and colour key asked for.
  uint32_t layeredFlags = 0;
  uint8_t layeredAlpha = 255;
  WsColorRef layeredKey = 0;
  std::vector<Win*> children;  // top of the z-order first
  uint32_t style = 0;
  uint32_t exStyle = 0;
  intptr_t ctrlId = 0;
  intptr_t userData = 0;
  std::vector<intptr_t> extra;
  const void* instance = nullptr;
  WsRect rect;
  std::string text;
  WsRect update;
  bool erase = false;
  std::vector<Subclass> subclasses;
  std::unique_ptr<Target> target;
  std::unique_ptr<PlatMsgWindow> msgWin;
  // Roots: the native window, its sink, the surface and what is to be shown.
  std::unique_ptr<RootSink> sink;
  PlatNativeWindow* native = nullptr;
  PlatNativeWindow* input = nullptr;  // typing target of the root
  std::unique_ptr<WsBitmap> surface;
  WsRect present;
  // A native child at the window's place (WsGetNativeHandle).
  PlatNativeWindow* nativeChild = nullptr;
  std::unique_ptr<RootSink> childSink;
  PlatWindowHandle wrapped = nullptr;  // a stand-in for a native window of the host
  bool destroying = false;
  bool nativeResizing = false;
};

struct InputRecord {
  uint64_t target = 0;
  uint32_t message = 0;
  WsWParam wParam = 0;
  WsLParam lParam = 0;
  WsPoint screen;
  uint32_t time = 0;
  unsigned mods = 0;
  unsigned buttons = 0;
  bool mouse = false;
  bool dbl = false;  // a second press in time: a double click where the class wants them
};

struct CrossSend {
  WsHwnd hwnd;
  uint32_t msg;
  WsWParam wParam;
  WsLParam lParam;
  WsResult result = 0;
  void (*call)(void*) = nullptr;
  void* context = nullptr;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
};

class SysTarget final : public PlatMsgTarget {
 public:
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
};

struct HookRec {
  int kind;
  WsHookProc proc;
};

struct State {
  PlatMsgLoop* loop = nullptr;
  std::mutex handleMutex;
  std::unordered_map<uint64_t, Win*> handles;
  uint64_t nextId = 0x10000;
  std::vector<std::shared_ptr<ClassRec>> classes;
  std::vector<Win*> roots;  // windows without a parent, in creation order
  Win* focus = nullptr;
  Win* capture = nullptr;
  Win* active = nullptr;
  WsPoint msgPos;
  uint32_t msgTime = 0;
  unsigned mods = 0;
  unsigned buttons = 0;  // kMkLButton, kMkRButton, kMkMButton
  WsPoint cursorPos;
  Win* pointerRoot = nullptr;
  // The window whose native window delivers the pointer: a root, or a
  // window with a native child of its own.
  Win* pointerWin = nullptr;
  std::unique_ptr<SysTarget> sysTarget;
  std::unique_ptr<PlatMsgWindow> sysWin;
  bool paintScheduled = false;
  std::deque<InputRecord> inputs;
  std::vector<WsMessageFilter*> filters;
  std::vector<WsIdleHandler*> idles;
  std::vector<std::unique_ptr<HookRec>> hooks;
  WsCursor* cursor = nullptr;
  int natives = 0;
  // Natives the loop cannot watch (no descriptor): pumped by a timer.
  std::vector<PlatNativeWindow*> polled;
  // The windows with a native window of their own (roots, native children),
  // so that looking at every native costs no walk through the whole tree.
  std::vector<WsHwnd> nativeHolders;
  int beeps = 0;
  std::vector<int> keysDown;
};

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

WsResult CallProc(Win* w, uint32_t msg, WsWParam wp, WsLParam lp);

// Which subclass procedure a nested WsDefSubclassProc calls next.
struct SubclassFrame {
  uint64_t window;
  size_t next;  // index into subclasses to call next (counting down), or 0 for the window procedure
};
thread_local std::vector<SubclassFrame> tSubclassStack;

// A subclass procedure's frame for the time of its call, however it ends.
class SubclassCall {
 public:
  SubclassCall(uint64_t window, size_t next) { tSubclassStack.push_back(SubclassFrame{window, next}); }
  ~SubclassCall() { tSubclassStack.pop_back(); }
  SubclassCall(const SubclassCall&) = delete;
  SubclassCall& operator=(const SubclassCall&) = delete;
};

// Every window procedure the window system calls runs here. An exception
// of a procedure ends at its window: the message answers as unhandled (a
// creation that threw fails), and the window system goes on.
WsResult CallProc(Win* w, uint32_t msg, WsWParam wp, WsLParam lp)
{
  const WsResult failed = msg == kWmCreate ? -1 : 0;
  return PlatGuard<WsResult>("window procedure", failed, [&]() -> WsResult {
    if (!w->subclasses.empty()) {
      const size_t top = w->subclasses.size();
      SubclassCall frame(w->id, top - 1);
      const Subclass sc = w->subclasses[top - 1];
      return sc.proc(w->h, msg, wp, lp, sc.id, sc.ref);
    }
    WsWndProc proc = w->proc ? w->proc : &WsDefWindowProc;
    return proc(w->h, msg, wp, lp);
  });
}

void Unpoll(PlatNativeWindow* n)
{
  State& s = S();
  s.polled.erase(std::remove(s.polled.begin(), s.polled.end(), n), s.polled.end());
}

void DestroyNative(Win* w)
{
  State& s = S();
  if (w->input) {
    delete w->input;
    w->input = nullptr;
  }
  if (w->nativeChild) {
    const int fd = w->nativeChild->EventFd();
    if (fd >= 0 && s.loop && s.loop->IsOwnerThread()) s.loop->UnwatchFd(fd);
    Unpoll(w->nativeChild);
    delete w->nativeChild;
    w->nativeChild = nullptr;
    --s.natives;
  }
  if (w->native) {
    const int fd = w->native->EventFd();
    if (fd >= 0 && s.loop && s.loop->IsOwnerThread()) s.loop->UnwatchFd(fd);
    Unpoll(w->native);
    delete w->native;
    w->native = nullptr;
    --s.natives;
  }
  if (s.polled.empty() && s.sysWin) s.sysWin->KillTimer(kNativePumpTimer);
  s.nativeHolders.erase(std::remove(s.nativeHolders.begin(), s.nativeHolders.end(), w->h), s.nativeHolders.end());
}

void PumpNatives();

void OnNativeFd(void*) { PumpNatives(); }

void WatchNative(Win* w, PlatNativeWindow* n)
{
  State& s = S();
  ++s.natives;
  if (std::find(s.nativeHolders.begin(), s.nativeHolders.end(), w->h) == s.nativeHolders.end()) s.nativeHolders.push_back(w->h);
  n->SetPumped(true);
  n->SetFullKeyboard(true);
  // The thread that pumps it from now on is this one: known at once, so
  // nobody waits for a first pump that has not happened yet.
  if (s.loop && s.loop->IsOwnerThread()) n->PumpEvents(0);
  // A native with a descriptor is pumped when the loop sees it readable
  // (and, before the loop sleeps, when its connection has queued events
  // already): at rest nothing wakes the thread. Others are pumped by a timer.
  const int fd = n->EventFd();
  if (fd >= 0 && s.loop && s.loop->IsOwnerThread() && s.loop->WatchFd(fd, &OnNativeFd, nullptr)) return;
  s.polled.push_back(n);
  if (s.sysWin && !s.sysWin->HasTimer(kNativePumpTimer)) s.sysWin->SetTimer(kNativePumpTimer, 15);
}

// The loop is about to sleep: natives whose events already wait in their
// connection's queue are pumped first.
bool PumpQueuedNatives(void*)
{
  State& s = S();
  bool pumped = false;
  // By index: a pump may destroy windows (a holder missed then is looked
  // at before the next sleep).
  for (size_t i = 0; i < s.nativeHolders.size(); ++i)
    for (int which = 0; which < 2; ++which) {
      Win* w = i < s.nativeHolders.size() ? Alive(s.nativeHolders[i]) : nullptr;
      PlatNativeWindow* n = w ? (which == 0 ? w->native : w->nativeChild) : nullptr;
      if (n && n->HasQueuedEvents()) {
        n->PumpEvents(0);
        pumped = true;
      }
    }
  return pumped;
}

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

}  // namespace

// ---------------------------------------------------------------------------
// The native windows' events.

namespace {

class RootSink final : public PlatEventSink {
 public:
  RootSink(Win* root, Win* child) : root_(root), child_(child) {}
  void OnPlatPaint(const PlatRect& area) override;
  void OnPlatMouse(PlatMouseEvent event, int x, int y, unsigned mods) override;
  void OnPlatKeyDown(int key, unsigned mods) override { Key(key, mods, true); }
  void OnPlatKeyUp(int key, unsigned mods) override { Key(key, mods, false); }
  void OnPlatChar(int code, unsigned mods) override;
  void OnPlatSize(int width, int height) override;
  void OnPlatClose() override;
  void OnPlatDropFiles() override {}
  uint32_t OnPlatDragFiles(int x, int y, const std::vector<std::string>& paths, unsigned mods, uint32_t allowed) override
  {
    return External(x, y, paths, mods, allowed, 0);
  }
  uint32_t OnPlatDropFileList(int x, int y, const std::vector<std::string>& paths, unsigned mods, uint32_t allowed) override
  {
    return External(x, y, paths, mods, allowed, 1);
  }
  void OnPlatDragFilesLeave() override
  {
    PlatGuardRun("file drag", [] { WsInternalExternalDrag(WsPoint{}, {}, 0, 0, 2); });
  }

 private:
  void Key(int key, unsigned mods, bool down);
  uint32_t External(int x, int y, const std::vector<std::string>& paths, unsigned mods, uint32_t allowed, int phase)
  {
    PlatNativeWindow* nat = child_ ? child_->nativeChild : root_->native;
    if (!nat) return 0;
    int sx = x, sy = y;
    nat->ClientToScreen(&sx, &sy);
    uint32_t keys = 0;
    if (mods & kPlatModShift) keys |= kMkShift;
    if (mods & kPlatModCtrl) keys |= kMkControl;
    if (mods & kPlatModAlt) keys |= kMkAlt;
    // The other application waits for an answer: it gets one (none taken)
    // whatever the drop target does.
    return PlatGuard<uint32_t>("file drag", 0, [&] { return WsInternalExternalDrag(WsPoint{sx, sy}, paths, keys, allowed, phase); });
  }
  Win* root_;
  Win* child_;  // the window of a native child, else null
};

unsigned MkOf(unsigned mods, unsigned buttons)
{
  unsigned mk = buttons;
  if (mods & kPlatModShift) mk |= kMkShift;
  if (mods & kPlatModCtrl) mk |= kMkControl;
  return mk;
}

void QueueInput(InputRecord rec)
{
  State& s = S();
  s.inputs.push_back(rec);
  if (!s.sysWin || !s.sysWin->Post(kSysInput)) s.inputs.pop_back();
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

void RootSink::OnPlatPaint(const PlatRect& area)
{
  if (!root_->native || !root_->surface || child_) return;
  const WsBitmap& b = *root_->surface;
  const PlatRect src{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, b.Width()), std::min(area.bottom, b.Height())};
  if (src.right > src.left && src.bottom > src.top)
    root_->native->Present(b.Pixels(), b.Width(), b.Width(), b.Height(), src, src.left, src.top);
}

void RootSink::OnPlatMouse(PlatMouseEvent event, int x, int y, unsigned mods)
{
  State& s = S();
  PlatNativeWindow* nat = child_ ? child_->nativeChild : root_->native;
  if (!nat) return;
  int sx = x, sy = y;
  nat->ClientToScreen(&sx, &sy);
  const WsPoint screen{sx, sy};
  s.cursorPos = screen;
  s.pointerRoot = root_;
  s.pointerWin = child_ ? child_ : root_;
  s.mods = mods;
  uint32_t msg = kWmMouseMove;
  bool dbl = false;
  switch (event) {
    case PlatMouseEvent::kLButtonDown: msg = kWmLButtonDown; s.buttons |= kMkLButton; break;
    case PlatMouseEvent::kLButtonDblClk: msg = kWmLButtonDown; dbl = true; s.buttons |= kMkLButton; break;
    case PlatMouseEvent::kLButtonUp: msg = kWmLButtonUp; s.buttons &= ~kMkLButton; break;
    case PlatMouseEvent::kRButtonDown: msg = kWmRButtonDown; s.buttons |= kMkRButton; break;
    case PlatMouseEvent::kRButtonDblClk: msg = kWmRButtonDown; dbl = true; s.buttons |= kMkRButton; break;
    case PlatMouseEvent::kRButtonUp: msg = kWmRButtonUp; s.buttons &= ~kMkRButton; break;
    case PlatMouseEvent::kMButtonDown: msg = kWmMButtonDown; s.buttons |= kMkMButton; break;
    case PlatMouseEvent::kMButtonDblClk: msg = kWmMButtonDown; dbl = true; s.buttons |= kMkMButton; break;
    case PlatMouseEvent::kMButtonUp: msg = kWmMButtonUp; s.buttons &= ~kMkMButton; break;
    case PlatMouseEvent::kMove: msg = kWmMouseMove; break;
  }
  WsInternalMouseEvent(msg, dbl, screen);
}

void RootSink::Key(int key, unsigned mods, bool down)
{
  State& s = S();
  s.mods = mods;
  WsInternalKeyEvent(root_, key, mods, down);
  (void)s;
}

void RootSink::OnPlatChar(int code, unsigned mods)
{
  State& s = S();
  s.mods = mods;
  Win* target = s.focus && RootOf(s.focus) == root_ ? s.focus : root_;
  InputRecord rec;
  rec.target = target->id;
  rec.message = kWmChar;
  rec.wParam = static_cast<WsWParam>(code & 0xFF);
  rec.lParam = 1;
  rec.screen = s.cursorPos;
  rec.time = PlatTimeMs();
  rec.mods = mods;
  rec.buttons = s.buttons;
  QueueInput(rec);
}

void RootSink::OnPlatSize(int width, int height)
{
  if (child_ || root_->nativeResizing) return;
  // Someone else sized the native window: the window takes it through the
  // usual positioning (its own WM_WINDOWPOSCHANGING may refuse it).
  WsSetWindowPos(root_->h, nullptr, 0, 0, width, height, kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
  Win* w = Alive(root_->h) ? root_ : nullptr;
  if (w && w->native && (w->rect.Width() != width || w->rect.Height() != height) && w->rect.Width() > 0 &&
      w->rect.Height() > 0) {
    w->nativeResizing = true;
    w->native->Resize(w->rect.Width(), w->rect.Height());
    w->nativeResizing = false;
  }
}

void RootSink::OnPlatClose()
{
  if (!child_) WsPostMessage(root_->h, kWmClose, 0, 0);
}

}  // namespace

// The window that takes a pointer message is chosen when it is delivered,
// not when it comes in: a capture taken by an earlier message of the same
// burst holds for the rest of it.
void WsInternalMouseEvent(uint32_t msg, bool dbl, WsPoint screen)
{
  State& s = S();
  InputRecord rec;
  rec.message = msg;
  rec.dbl = dbl;
  rec.screen = screen;
  rec.time = PlatTimeMs();
  rec.mods = s.mods;
  rec.buttons = s.buttons;
  rec.mouse = true;
  QueueInput(rec);
}

void WsInternalKeyEvent(void* rootPtr, int key, unsigned mods, bool down)
{
  State& s = S();
  Win* root = static_cast<Win*>(rootPtr);
  Win* target = s.focus && (!root || RootOf(s.focus) == root) ? s.focus : root;
  if (!target) return;
  auto it = std::find(s.keysDown.begin(), s.keysDown.end(), key);
  const bool wasDown = it != s.keysDown.end();
  if (down && !wasDown) s.keysDown.push_back(key);
  if (!down && wasDown) s.keysDown.erase(it);
  uint32_t data = 1;
  if (wasDown) data |= 1u << 30;
  if (!down) data |= (1u << 30) | (1u << 31);
  const bool alt = mods & kPlatModAlt;
  if (alt) data |= 1u << 29;
  InputRecord rec;
  rec.target = target->id;
  rec.message = down ? (alt ? kWmSysKeyDown : kWmKeyDown) : (alt ? kWmSysKeyUp : kWmKeyUp);
  rec.wParam = static_cast<WsWParam>(key);
  rec.lParam = static_cast<WsLParam>(static_cast<int32_t>(data));
  rec.screen = s.cursorPos;
  rec.time = PlatTimeMs();
  rec.mods = mods;
  rec.buttons = s.buttons;
  QueueInput(rec);
}

// ---------------------------------------------------------------------------
// Message delivery.

namespace {

bool RunHooks(int kind, WsWParam wp, WsLParam lp);

// Where a pointer message goes: the capture, else the window under the
// pointer; during a drag, anywhere.
bool AimMouse(InputRecord& rec)
{
  State& s = S();
  Win* target = s.capture;
  if (!target) target = Alive(WsWindowFromPoint(rec.screen));
  if (!target && WsDragHandlesInput()) target = s.pointerRoot;
  if (!target) return false;
  if (rec.dbl && target->cls && (target->cls->cls.style & kCsDblClks)) rec.message += 2;  // ..DOWN -> ..DBLCLK
  WsPoint p = rec.screen;
  WsScreenToClient(target->h, &p);
  rec.target = target->id;
  rec.wParam = MkOf(rec.mods, rec.buttons);
  rec.lParam = WsMakeLParam(p.x, p.y);
  return true;
}

void DeliverInput(InputRecord rec)
{
  State& s = S();
  if (rec.mouse && !AimMouse(rec)) return;
  Win* w = Alive(HandleOf(rec.target));
  s.msgPos = rec.screen;
  s.msgTime = rec.time;
  s.mods = rec.mods;
  if (WsDragHandlesInput()) {
    s.buttons = rec.buttons;
    if (rec.mouse) {
      uint32_t keys = rec.buttons;
      if (rec.mods & kPlatModShift) keys |= kMkShift;
      if (rec.mods & kPlatModCtrl) keys |= kMkControl;
      if (rec.mods & kPlatModAlt) keys |= kMkAlt;
      WsDragMouse(rec.message, rec.screen, keys);
    } else if (rec.message != kWmChar) {
      WsDragKey(static_cast<int>(rec.wParam), rec.message == kWmKeyDown || rec.message == kWmSysKeyDown);
    }
    return;
  }
  if (!w) return;
  WsMsg m{w->h, rec.message, rec.wParam, rec.lParam, rec.time, rec.screen};
  if (rec.mouse) {
    WsMouseHookInfo info{rec.screen, w->h, static_cast<int>(kHtClient)};
    if (RunHooks(kWhMouse, rec.message, reinterpret_cast<WsLParam>(&info))) return;
  } else if (rec.message != kWmChar) {
    if (RunHooks(kWhKeyboard, rec.wParam, rec.lParam)) return;
  }
  if (WsPreTranslateMessage(&m)) return;
  if (!Alive(m.hwnd)) return;
  if (rec.mouse && !s.capture) {
    // The window under the pointer chooses the cursor.
    WsSendMessage(m.hwnd, kWmSetCursor, reinterpret_cast<WsWParam>(m.hwnd), WsMakeLParam(static_cast<int>(kHtClient), static_cast<int>(m.message)));
    if (!Alive(m.hwnd)) return;
  }
  if (rec.mouse && (rec.message == kWmLButtonDown || rec.message == kWmRButtonDown || rec.message == kWmMButtonDown)) {
    Win* root = RootOf(w);
    if (root && !(root->exStyle & kWsExNoActivate) && root != s.active && !root->parent) WsSetActiveWindow(root->h);
    if (!Alive(m.hwnd)) return;
  }
  WsDispatchMessage(&m);
}

intptr_t Target::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  State& s = S();
  Win* w = win;
  if (!w || w->destroying) return 0;
  s.msgPos = s.cursorPos;
  s.msgTime = PlatTimeMs();
  WsMsg m{w->h, message, wParam, lParam, s.msgTime, s.msgPos};
  if (WsPreTranslateMessage(&m)) return 0;
  if (!Alive(m.hwnd)) return 0;
  WsDispatchMessage(&m);
  return 0;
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

intptr_t SysTarget::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  State& s = S();
  switch (message) {
    case kSysInput:
      if (!s.inputs.empty()) {
        InputRecord rec = s.inputs.front();
        s.inputs.pop_front();
        DeliverInput(rec);
      }
      break;
    case kSysPaint:
      s.paintScheduled = false;
      PaintAll();
      break;
    case kSysCrossSend:
    case kSysCrossCall: {
      auto* cs = reinterpret_cast<CrossSend*>(lParam);
      // The waiting thread is released however the call ends.
      if (message == kSysCrossSend) cs->result = WsSendMessage(cs->hwnd, cs->msg, cs->wParam, cs->lParam);
      else PlatGuardRun("WsRunOnUiThread()", [&] { cs->call(cs->context); });
      std::lock_guard<std::mutex> lock(cs->m);
      cs->done = true;
      cs->cv.notify_all();
      break;
    }
    case kPlatWmTimer:
      if (wParam == kNativePumpTimer) PumpNatives();
      break;
    default: break;
  }
  return 0;
}

void PumpNatives()
{
  State& s = S();
  const std::vector<WsHwnd> hs = s.nativeHolders;
  for (WsHwnd h : hs) {
    if (Win* w = Alive(h); w && w->native) w->native->PumpEvents(0);
    if (Win* w = Alive(h); w && w->nativeChild) w->nativeChild->PumpEvents(0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up.

bool WsSetLoop(PlatMsgLoop* loop)
{
  State& s = S();
  if (loop == s.loop) return true;
  {
    std::lock_guard<std::mutex> lock(s.handleMutex);
    if (!s.handles.empty()) return false;
  }
  if (s.loop) {
    s.loop->SetBeforeWait(nullptr, nullptr);
    WsInternalDesktopLoopGone(s.loop);
  }
  s.sysWin.reset();
  s.sysTarget.reset();
  s.inputs.clear();
  s.paintScheduled = false;
  s.loop = loop;
  if (loop) {
    loop->SetBeforeWait(&PumpQueuedNatives, nullptr);
    s.sysTarget = std::make_unique<SysTarget>();
    s.sysWin = std::make_unique<PlatMsgWindow>(loop, s.sysTarget.get());
  }
  return true;
}

PlatMsgLoop* WsGetLoop() { return S().loop; }

bool WsIsUiThread() { return S().loop && S().loop->IsOwnerThread(); }

void WsRunOnUiThread(void (*f)(void*), void* context)
{
  State& s = S();
  if (!s.loop || s.loop->IsOwnerThread() || !s.sysWin) {
    f(context);
    return;
  }
  CrossSend cs;
  cs.call = f;
  cs.context = context;
  if (!s.sysWin->SendNotify(kSysCrossCall, 0, reinterpret_cast<intptr_t>(&cs))) return;
  std::unique_lock<std::mutex> lock(cs.m);
  cs.cv.wait(lock, [&] { return cs.done; });
}

int WsPumpPending()
{
  State& s = S();
  if (!s.loop || !s.loop->IsOwnerThread()) return 0;
  int total = 0;
  for (int guard = 0; guard < 10000; ++guard) {
    PumpNatives();
    const int n = s.loop->Pump();
    total += n;
    if (n == 0 && s.loop->NextTimeout() != 0 && s.inputs.empty()) break;
  }
  return total;
}

int WsLiveWindowCount()
{
  State& s = S();
  std::lock_guard<std::mutex> lock(s.handleMutex);
  return static_cast<int>(s.handles.size());
}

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

bool Inside(const Win* w, const Win* ancestor)
{
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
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

// ---------------------------------------------------------------------------
// Messages.

WsResult WsSendMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  State& s = S();
  if (s.loop && !s.loop->IsOwnerThread() && s.sysWin) {
    CrossSend cs;
    cs.hwnd = hwnd;
    cs.msg = msg;
    cs.wParam = wParam;
    cs.lParam = lParam;
    if (!s.sysWin->SendNotify(kSysCrossSend, 0, reinterpret_cast<intptr_t>(&cs))) return 0;
    std::unique_lock<std::mutex> lock(cs.m);
    cs.cv.wait(lock, [&] { return cs.done; });
    return cs.result;
  }
  Win* w = W(hwnd);
  if (!w) return 0;
  // A window being destroyed still hears its own messages (WM_DESTROY and
  // what its handlers send to it) until it is freed.
  return CallProc(w, msg, wParam, lParam);
}

bool WsPostMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  State& s = S();
  std::lock_guard<std::mutex> lock(s.handleMutex);
  auto it = s.handles.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hwnd)));
  if (it == s.handles.end() || it->second->destroying || !it->second->msgWin) return false;
  return it->second->msgWin->Post(msg, wParam, lParam);
}

WsResult WsCallWindowProc(WsWndProc proc, WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  return proc ? proc(hwnd, msg, wParam, lParam) : WsDefWindowProc(hwnd, msg, wParam, lParam);
}

WsResult WsNotifyParent(WsHwnd hwnd, WsNmHdr* hdr)
{
  if (!hdr) return 0;
  hdr->hwndFrom = hwnd;
  hdr->idFrom = static_cast<uintptr_t>(WsGetDlgCtrlID(hwnd));
  return WsSendMessage(WsGetAncestorParent(hwnd), kWmNotify, hdr->idFrom, reinterpret_cast<WsLParam>(hdr));
}

WsResult WsDefWindowProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  Win* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case kWmNcCreate:
      return 1;
    case kWmSetText: {
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return 1;
    }
    case kWmGetText: {
      if (!lParam || wParam == 0) return 0;
      const size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return static_cast<WsResult>(n);
    }
    case kWmGetTextLength:
      return static_cast<WsResult>(w->text.size());
    case kWmPaint: {
      WsPaintStruct ps;
      WsBeginPaint(hwnd, &ps);
      WsEndPaint(hwnd, &ps);
      return 0;
    }
    case kWmEraseBkgnd: {
      if (w->cls && w->cls->cls.background && wParam) {
        WsRect r;
        WsGetClientRect(hwnd, &r);
        WsFillRect(reinterpret_cast<WsDC*>(wParam), r, w->cls->cls.background);
        return 1;
      }
      return 0;
    }
    case kWmNcHitTest:
      return kHtClient;
    case kWmSetCursor: {
      // The parent decides first; then the class cursor over the client area.
      WsHwnd parent = w->parent && !w->parent->wrapped ? w->parent->h : nullptr;
      if (parent && WsSendMessage(parent, kWmSetCursor, wParam, lParam)) return 1;
      if (WsLoWord(static_cast<uintptr_t>(lParam)) == kHtClient) {
        WsSetCursor(w->cls && w->cls->cls.cursor ? w->cls->cls.cursor : WsLoadSystemCursor(WsSystemCursor::kArrow));
        return 1;
      }
      return 0;
    }
    case kWmWindowPosChanged: {
      const auto* wp = reinterpret_cast<const WsWindowPos*>(lParam);
      if (wp && !(wp->flags & kSwpNoSize))
        WsSendMessage(hwnd, kWmSize, kSizeRestored, WsMakeLParam(w->rect.Width(), w->rect.Height()));
      if (wp && !(wp->flags & kSwpNoMove) && Alive(hwnd))
        WsSendMessage(hwnd, kWmMove, 0, WsMakeLParam(w->rect.left, w->rect.top));
      return 0;
    }
    case kWmRButtonUp: {
      WsPoint p{WsGetX(lParam), WsGetY(lParam)};
      WsClientToScreen(hwnd, &p);
      WsSendMessage(hwnd, kWmContextMenu, reinterpret_cast<WsWParam>(hwnd), WsMakeLParam(p.x, p.y));
      return 0;
    }
    case kWmContextMenu: {
      WsHwnd parent = w->parent && !w->parent->wrapped ? w->parent->h : nullptr;
      if (parent && (w->style & kWsChild)) return WsSendMessage(parent, kWmContextMenu, wParam, lParam);
      return 0;
    }
    case kWmClose:
      WsDestroyWindow(hwnd);
      return 0;
    case kWmGetFont:
      return 0;
    case kWmPrintClient:
      return 0;
    default:
      return 0;
  }
}

intptr_t WsGetWindowLong(WsHwnd hwnd, int index)
{
  Win* w = W(hwnd);
  if (!w) return 0;
  switch (index) {
    case kGwlStyle: return static_cast<intptr_t>(w->style);
    case kGwlExStyle: return static_cast<intptr_t>(w->exStyle);
    case kGwlId: return w->ctrlId;
    case kGwlUserData: return w->userData;
    case kGwlWndProc: return reinterpret_cast<intptr_t>(w->proc);
    case kGwlInstance: return reinterpret_cast<intptr_t>(w->instance);
    default:
      if (index >= 0 && static_cast<size_t>(index / 4) < w->extra.size() && index % 4 == 0)
        return w->extra[static_cast<size_t>(index / 4)];
      return 0;
  }
}

intptr_t WsSetWindowLong(WsHwnd hwnd, int index, intptr_t value)
{
  Win* w = W(hwnd);
  if (!w) return 0;
  intptr_t old = 0;
  switch (index) {
    case kGwlStyle: {
      old = static_cast<intptr_t>(w->style);
      const uint32_t next = static_cast<uint32_t>(value);
      const bool visChange = (w->style ^ next) & kWsVisible;
      w->style = next;
      if (visChange) {
        if (w->parent) ExposeInParent(w, w->rect);
        InvalidateWin(w, nullptr, true, true);
      }
      break;
    }
    case kGwlExStyle: old = static_cast<intptr_t>(w->exStyle); w->exStyle = static_cast<uint32_t>(value); break;
    case kGwlId: old = w->ctrlId; w->ctrlId = value; break;
    case kGwlUserData: old = w->userData; w->userData = value; break;
    case kGwlWndProc:
      old = reinterpret_cast<intptr_t>(w->proc);
      w->proc = reinterpret_cast<WsWndProc>(value);
      break;
    case kGwlInstance: old = reinterpret_cast<intptr_t>(w->instance); w->instance = reinterpret_cast<const void*>(value); break;
    default:
      if (index >= 0 && static_cast<size_t>(index / 4) < w->extra.size() && index % 4 == 0) {
        old = w->extra[static_cast<size_t>(index / 4)];
        w->extra[static_cast<size_t>(index / 4)] = value;
      }
      break;
  }
  return old;
}

bool WsSetWindowSubclass(WsHwnd hwnd, WsSubclassProc proc, uintptr_t id, uintptr_t refData)
{
  Win* w = Alive(hwnd);
  if (!w || !proc) return false;
  for (Subclass& sc : w->subclasses)
    if (sc.proc == proc && sc.id == id) {
      sc.ref = refData;
      return true;
    }
  w->subclasses.push_back(Subclass{proc, id, refData});
  return true;
}

bool WsRemoveWindowSubclass(WsHwnd hwnd, WsSubclassProc proc, uintptr_t id)
{
  Win* w = W(hwnd);
  if (!w) return false;
  for (size_t i = 0; i < w->subclasses.size(); ++i)
    if (w->subclasses[i].proc == proc && w->subclasses[i].id == id) {
      w->subclasses.erase(w->subclasses.begin() + static_cast<std::ptrdiff_t>(i));
      // Frames of calls in progress keep pointing at the procedures below.
      for (SubclassFrame& f : tSubclassStack)
        if (f.window == w->id && f.next >= i && f.next > 0) --f.next;
      return true;
    }
  return false;
}

WsResult WsDefSubclassProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  Win* w = W(hwnd);
  if (!w) return 0;
  // The frame of the subclass procedure that is calling.
  for (auto it = tSubclassStack.rbegin(); it != tSubclassStack.rend(); ++it) {
    if (it->window != w->id) continue;
    const size_t current = it->next;
    if (current == 0 || current > w->subclasses.size()) break;
    const size_t below = current - 1;
    const Subclass sc = w->subclasses[below];
    SubclassCall frame(w->id, below);
    return sc.proc(hwnd, msg, wParam, lParam, sc.id, sc.ref);
  }
  WsWndProc proc = w->proc ? w->proc : &WsDefWindowProc;
  return proc(hwnd, msg, wParam, lParam);
}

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

// ---------------------------------------------------------------------------
// Focus, capture, activation.

WsHwnd WsSetFocus(WsHwnd hwnd)
{
  State& s = S();
  Win* t = hwnd ? Alive(hwnd) : nullptr;
  if (hwnd && !t) return nullptr;
  Win* old = s.focus;
  const WsHwnd oldH = old ? old->h : nullptr;
  if (old == t) return oldH;
  if (old) {
    s.focus = nullptr;
    WsSendMessage(oldH, kWmKillFocus, reinterpret_cast<WsWParam>(hwnd), 0);
    // The handler may have moved the focus itself.
    if (s.focus) return oldH;
  }
  if (hwnd && !(t = Alive(hwnd))) return oldH;
  s.focus = t;
  if (t) {
    Win* r = RootOf(t);
    if (r && r->native) {
      const bool typing = t->cls && strcasecmp(t->cls->name.c_str(), "EDIT") == 0;
      PlatSetFocus(typing && r->input ? r->input : r->native);
    }
    WsSendMessage(hwnd, kWmSetFocus, reinterpret_cast<WsWParam>(oldH), 0);
  } else {
    PlatNativeWindow* f = PlatGetFocus();
    for (Win* r : s.roots)
      if (f && (f == r->native || f == r->input)) PlatSetFocus(nullptr);
  }
  return oldH;
}

WsHwnd WsGetFocus()
{
  Win* f = S().focus;
  return f ? f->h : nullptr;
}

WsHwnd WsSetCapture(WsHwnd hwnd)
{
  State& s = S();
  Win* t = Alive(hwnd);
  Win* old = s.capture;
  const WsHwnd oldH = old ? old->h : nullptr;
  if (!t || old == t) return oldH;
  s.capture = t;
  if (old) WsSendMessage(oldH, kWmCaptureChanged, 0, reinterpret_cast<WsLParam>(hwnd));
  return oldH;
}

bool WsReleaseCapture()
{
  State& s = S();
  Win* old = s.capture;
  if (!old) return true;
  s.capture = nullptr;
  WsSendMessage(old->h, kWmCaptureChanged, 0, 0);
  return true;
}

WsHwnd WsGetCapture()
{
  Win* c = S().capture;
  return c ? c->h : nullptr;
}

WsHwnd WsGetActiveWindow()
{
  Win* a = S().active;
  return a ? a->h : nullptr;
}

WsHwnd WsSetActiveWindow(WsHwnd hwnd)
{
  State& s = S();
  Win* t = Alive(hwnd);
  Win* old = s.active;
  const WsHwnd oldH = old ? old->h : nullptr;
  if (t == old) return oldH;
  s.active = t;
  if (old) {
    WsSendMessage(oldH, kWmNcActivate, 0, 0);
    WsSendMessage(oldH, kWmActivate, kWaInactive, reinterpret_cast<WsLParam>(hwnd));
  }
  if (t && Alive(hwnd)) {
    WsSendMessage(hwnd, kWmNcActivate, 1, 0);
    WsSendMessage(hwnd, kWmActivate, kWaActive, reinterpret_cast<WsLParam>(oldH));
  }
  return oldH;
}

int16_t WsGetKeyState(int vk)
{
  State& s = S();
  bool down = false;
  switch (vk) {
    case kVkShift: down = s.mods & kPlatModShift; break;
    case kVkControl: down = s.mods & kPlatModCtrl; break;
    case kVkMenu: down = s.mods & kPlatModAlt; break;
    case kVkLButton: down = s.buttons & kMkLButton; break;
    case kVkRButton: down = s.buttons & kMkRButton; break;
    case kVkMButton: down = s.buttons & kMkMButton; break;
    default: down = std::find(s.keysDown.begin(), s.keysDown.end(), vk) != s.keysDown.end(); break;
  }
  return down ? static_cast<int16_t>(0x8000) : 0;
}

WsPoint WsGetMessagePos() { return S().msgPos; }
uint32_t WsGetMessageTime() { return S().msgTime; }

bool WsGetCursorPos(WsPoint* screen)
{
  if (!screen) return false;
  *screen = S().cursorPos;
  return true;
}

uint32_t WsGetTickCount() { return PlatTimeMs(); }

int WsGetSystemMetrics(int index)
{
  switch (index) {
    case kSmCxScreen: return 1920;
    case kSmCyScreen: return 1080;
    case kSmCxVScroll: return 15;
    case kSmCyHScroll: return 15;
    case kSmCxDrag: return 4;
    case kSmCyDrag: return 4;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Timers.

uintptr_t WsSetTimer(WsHwnd hwnd, uintptr_t id, uint32_t elapseMs)
{
  Win* w = Alive(hwnd);
  if (!w || !w->msgWin) return 0;
  w->msgWin->SetTimer(id, std::max<uint32_t>(elapseMs, 10));
  return id ? id : 1;
}

bool WsKillTimer(WsHwnd hwnd, uintptr_t id)
{
  Win* w = W(hwnd);
  if (!w || !w->msgWin) return false;
  const bool had = w->msgWin->HasTimer(id);
  w->msgWin->KillTimer(id);
  return had;
}

// ---------------------------------------------------------------------------
// Filters, idle handlers, hooks, accelerators.

bool WsAddMessageFilter(WsMessageFilter* filter)
{
  auto& v = S().filters;
  if (!filter || std::find(v.begin(), v.end(), filter) != v.end()) return false;
  v.push_back(filter);
  return true;
}

bool WsRemoveMessageFilter(WsMessageFilter* filter)
{
  auto& v = S().filters;
  auto it = std::find(v.begin(), v.end(), filter);
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

bool WsAddIdleHandler(WsIdleHandler* handler)
{
  auto& v = S().idles;
  if (!handler || std::find(v.begin(), v.end(), handler) != v.end()) return false;
  v.push_back(handler);
  return true;
}

bool WsRemoveIdleHandler(WsIdleHandler* handler)
{
  auto& v = S().idles;
  auto it = std::find(v.begin(), v.end(), handler);
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

bool WsPreTranslateMessage(WsMsg* msg)
{
  // A filter may remove itself (or others) while it runs.
  std::vector<WsMessageFilter*> v = S().filters;
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    auto& live = S().filters;
    if (std::find(live.begin(), live.end(), *it) == live.end()) continue;
    // A filter that throws has not taken the message.
    if (PlatGuard("message filter", false, [&] { return (*it)->PreTranslateMessage(msg); })) return true;
  }
  return false;
}

void WsRunIdleHandlers()
{
  std::vector<WsIdleHandler*> v = S().idles;
  for (WsIdleHandler* h : v) {
    auto& live = S().idles;
    if (std::find(live.begin(), live.end(), h) != live.end())
      PlatGuardRun("idle handler", [&] { h->OnIdle(); });  // one that throws keeps the others running
  }
}

WsResult WsDispatchMessage(const WsMsg* msg)
{
  if (!msg) return 0;
  return WsSendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

struct WsHook {
  int kind;
  WsHookProc proc;
};

namespace {
std::vector<WsHook*>& Hooks()
{
  static std::vector<WsHook*> hooks;
  return hooks;
}

bool RunHooks(int kind, WsWParam wp, WsLParam lp)
{
  auto& v = Hooks();
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if ((*it)->kind == kind) return PlatGuard<WsResult>("hook procedure", 0, [&] { return (*it)->proc(kHcAction, wp, lp); }) != 0;
  return false;
}
}  // namespace

WsHook* WsSetWindowsHook(int kind, WsHookProc proc)
{
  if (!proc || (kind != kWhMouse && kind != kWhKeyboard)) return nullptr;
  auto* h = new WsHook{kind, proc};
  Hooks().push_back(h);
  return h;
}

bool WsUnhookWindowsHook(WsHook* hook)
{
  auto& v = Hooks();
  auto it = std::find(v.begin(), v.end(), hook);
  if (it == v.end()) return false;
  v.erase(it);
  delete hook;
  return true;
}

WsResult WsCallNextHook(WsHook* hook, int code, WsWParam wParam, WsLParam lParam)
{
  auto& v = Hooks();
  auto it = std::find(v.begin(), v.end(), hook);
  if (it == v.end()) return 0;
  // The next hook of the same kind below this one.
  while (it != v.begin()) {
    --it;
    if ((*it)->kind == hook->kind) return (*it)->proc(code, wParam, lParam);
  }
  return 0;
}

WsAccelTable* WsLoadAccelerators(uint32_t id)
{
  const PlatResource* r = PlatFindResource(PlatResName::Id(9), PlatResName::Id(id));
  if (!r || r->size % 8 != 0) return nullptr;
  auto* t = new WsAccelTable();
  for (size_t i = 0; i + 8 <= r->size; i += 8) {
    const uint8_t* p = r->data + i;
    WsAccel a;
    a.flags = p[0];
    a.key = static_cast<uint16_t>(p[2] | (p[3] << 8));
    a.command = static_cast<uint16_t>(p[4] | (p[5] << 8));
    t->entries.push_back(a);
  }
  return t;
}

void WsDestroyAcceleratorTable(WsAccelTable* table) { delete table; }

bool WsTranslateAccelerator(WsHwnd hwnd, const WsAccelTable* table, const WsMsg* msg)
{
  if (!table || !msg || !hwnd) return false;
  const bool keyDown = msg->message == kWmKeyDown || msg->message == kWmSysKeyDown;
  const bool charMsg = msg->message == kWmChar;
  if (!keyDown && !charMsg) return false;
  const bool shift = WsGetKeyState(kVkShift) < 0, ctrl = WsGetKeyState(kVkControl) < 0, alt = WsGetKeyState(kVkMenu) < 0;
  for (const WsAccel& a : table->entries) {
    if (a.flags & kFVirtKey) {
      if (!keyDown || a.key != msg->wParam) continue;
      if (((a.flags & kFShift) != 0) != shift || ((a.flags & kFControl) != 0) != ctrl || ((a.flags & kFAlt) != 0) != alt)
        continue;
    } else {
      if (!charMsg || a.key != msg->wParam) continue;
    }
    WsSendMessage(hwnd, kWmCommand, (1u << 16) | a.command, 0);
    return true;
  }
  return false;
}

void WsMessageBeep(uint32_t) { ++S().beeps; }
int WsBeepCount() { return S().beeps; }

const void* WsModule() { return PlatModuleHandle(); }

namespace {
uint32_t Rd32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
}  // namespace

std::string WsLoadString(uint32_t id)
{
  // The library's string table: a count, then {id, length, bytes} entries.
  const PlatResource* r = PlatFindResource(PlatResName::Id(6), PlatResName::Id(1));
  if (!r || r->size < 4) return std::string();
  const uint8_t* p = r->data;
  const uint32_t count = Rd32(p);
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (r->size - at < 8) break;
    const uint32_t sid = Rd32(p + at), len = Rd32(p + at + 4);
    at += 8;
    if (len > r->size - at) break;
    if (sid == id) return std::string(reinterpret_cast<const char*>(p + at), len);
    at += len;
  }
  return std::string();
}

std::string WsGetVersionString(const char* key)
{
  const PlatResource* r = PlatFindResource(PlatResName::Id(16), PlatResName::Id(1));
  if (!r || !key) return std::string();
  const std::string text(reinterpret_cast<const char*>(r->data), r->size);
  const std::string want = std::string(key) + "=";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, want.size(), want) == 0) return text.substr(start + want.size(), end - start - want.size());
    start = end + 1;
  }
  return std::string();
}

// ---------------------------------------------------------------------------
// Cursors.

struct WsCursor {
  WsCursorInfo info;
  bool stock = false;
};

WsCursor* WsLoadSystemCursor(WsSystemCursor which)
{
  static WsCursor cursors[7];
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 7; ++i) {
      cursors[i].info.system = static_cast<WsSystemCursor>(i);
      cursors[i].stock = true;
    }
  });
  const int i = static_cast<int>(which);
  return &cursors[i >= 0 && i < 7 ? i : 0];
}

WsCursor* WsCreateCursor(int width, int height, int hotX, int hotY, const uint8_t* andMask, const uint8_t* xorMask)
{
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andMask || !xorMask) return nullptr;
  auto* c = new WsCursor();
  c->info.custom = true;
  c->info.width = width;
  c->info.height = height;
  c->info.hotX = hotX;
  c->info.hotY = hotY;
  const size_t bytes = static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
  c->info.andMask.assign(andMask, andMask + bytes);
  c->info.xorMask.assign(xorMask, xorMask + bytes);
  return c;
}

WsCursor* WsLoadCursorResource(uint32_t id)
{
  // Our cursor resources: u16 width, height, hot x, hot y, then the AND and
  // the XOR mask, rows padded to bytes.
  const PlatResource* r = PlatFindResource(PlatResName::Id(1), PlatResName::Id(id));
  if (!r || r->size < 8) return nullptr;
  const uint8_t* p = r->data;
  const int w = p[0] | (p[1] << 8), h = p[2] | (p[3] << 8);
  const int hx = p[4] | (p[5] << 8), hy = p[6] | (p[7] << 8);
  if (w <= 0 || h <= 0 || w > 256 || h > 256) return nullptr;
  const size_t bytes = static_cast<size_t>((w + 7) / 8) * static_cast<size_t>(h);
  if (r->size < 8 + 2 * bytes) return nullptr;
  WsCursor* c = WsCreateCursor(w, h, hx, hy, p + 8, p + 8 + bytes);
  if (c) c->info.resourceId = id;
  return c;
}

void WsDestroyCursor(WsCursor* cursor)
{
  if (!cursor || cursor->stock) return;
  if (S().cursor == cursor) S().cursor = nullptr;
  delete cursor;
}

WsCursor* WsSetCursor(WsCursor* cursor)
{
  State& s = S();
  WsCursor* old = s.cursor;
  s.cursor = cursor;
  if (cursor == old) return old;
  PlatNativeWindow* n = WsInternalPointerNative();
  if (n && cursor) {
    if (cursor->info.custom) {
      n->SetCursorImage(cursor->info.width, cursor->info.height, cursor->info.hotX, cursor->info.hotY,
                                cursor->info.andMask.data(), cursor->info.xorMask.data());
    } else {
      static const PlatCursor kMap[7] = {PlatCursor::kArrow, PlatCursor::kIBeam, PlatCursor::kWait, PlatCursor::kCross,
                                         PlatCursor::kHand, PlatCursor::kSizeWE, PlatCursor::kArrow};
      n->SetCursor(kMap[static_cast<int>(cursor->info.system)]);
    }
  }
  return old;
}

WsCursor* WsGetCursor() { return S().cursor; }

bool WsGetCursorInfo(const WsCursor* cursor, WsCursorInfo* info)
{
  if (!cursor || !info) return false;
  *info = cursor->info;
  return true;
}

// ---------------------------------------------------------------------------
// Internal.

namespace {
PlatBackend gDefaultBackend = PlatBackend::kHeadless;
}

PlatBackend WsInternalDefaultBackend() { return gDefaultBackend; }

void WsInternalNoteNativeParent(PlatWindowHandle native) { gDefaultBackend = PlatBackendOfHandle(native); }

void WsInternalSetCursorPos(WsPoint screen) { S().cursorPos = screen; }

void WsInternalSetButtons(unsigned mk, unsigned mods)
{
  S().buttons = mk & (kMkLButton | kMkRButton | kMkMButton);
  S().mods = mods;
}

unsigned WsInternalButtons() { return S().buttons; }

void WsInternalWaitForWork(int maxMs)
{
  State& s = S();
  if (!s.loop || !s.loop->IsOwnerThread()) return;
  s.loop->Wait(maxMs);
}

std::vector<int> WsInternalNativeFds()
{
  std::vector<int> fds;
  for (WsHwnd h : S().nativeHolders) {
    Win* w = Alive(h);
    if (!w) continue;
    for (PlatNativeWindow* n : {w->native, w->nativeChild})
      if (n && n->EventFd() >= 0) fds.push_back(n->EventFd());
  }
  return fds;
}
unsigned WsInternalMods() { return S().mods; }

PlatNativeWindow* WsInternalPointerNative()
{
  const Win* w = S().pointerWin;
  if (!w) return nullptr;
  return w->nativeChild ? w->nativeChild : w->native;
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
