// The window system on its message loop: binding to the loop and running
// on its thread, input delivered to the window it is for, the system's own
// messages (input, painting, calls from other threads), timers, message
// filters, idle handlers and hooks.
#include "platform/winsys/WsWindow.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/winsys/WsTransfer.h"
#include "internal/WsWindowState.h"

using namespace ws_window;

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

}  // namespace

namespace ws_window {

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

}  // namespace ws_window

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
  s.loopShare.Take(loop);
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

void WsInternalWaitForWork(int maxMs)
{
  State& s = S();
  if (!s.loop || !s.loop->IsOwnerThread()) return;
  s.loop->Wait(maxMs);
}
