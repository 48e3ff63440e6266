// The native windows behind roots and native children: watched by the
// loop (or pumped by a timer), their events turned into the window
// system's input, and what the rest of the layer asks of them.
#include "platform/winsys/WsWindow.h"

#include <algorithm>

#include "platform/clock.h"
#include "internal/WsWindowState.h"

using namespace ws_window;

namespace {

void Unpoll(PlatNativeWindow* n)
{
  State& s = S();
  s.polled.erase(std::remove(s.polled.begin(), s.polled.end(), n), s.polled.end());
}

void OnNativeFd(void*) { PumpNatives(); }

void QueueInput(InputRecord rec)
{
  State& s = S();
  s.inputs.push_back(rec);
  if (!s.sysWin || !s.sysWin->Post(kSysInput)) s.inputs.pop_back();
}

}  // namespace

namespace ws_window {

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

void PumpNatives()
{
  State& s = S();
  const std::vector<WsHwnd> hs = s.nativeHolders;
  for (WsHwnd h : hs) {
    if (Win* w = Alive(h); w && w->native) w->native->PumpEvents(0);
    if (Win* w = Alive(h); w && w->nativeChild) w->nativeChild->PumpEvents(0);
  }
}

}  // namespace ws_window

// ---------------------------------------------------------------------------
// The native windows' events.

namespace ws_window {

unsigned MkOf(unsigned mods, unsigned buttons)
{
  unsigned mk = buttons;
  if (mods & kPlatModShift) mk |= kMkShift;
  if (mods & kPlatModCtrl) mk |= kMkControl;
  return mk;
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

}  // namespace ws_window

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
