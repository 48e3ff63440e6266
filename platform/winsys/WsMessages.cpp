// Messages to windows: sending (across threads too) and posting, window
// procedures and their subclasses, the default procedure, window longs.
#include "platform/winsys/WsWindow.h"

#include <algorithm>
#include <cstring>

#include "internal/WsWindowState.h"

using namespace ws_window;

namespace {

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

}  // namespace

namespace ws_window {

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

}  // namespace ws_window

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
