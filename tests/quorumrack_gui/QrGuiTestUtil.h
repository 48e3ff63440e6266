#pragma once
// What the form GUI tests share: a message loop on the test's own thread
// with the window system bound to it, a headless host window, the test clock
// and a recording window class.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/gui/headless.h"
#include "platform/msgloop/PlatMsgLoop.h"
#include "platform/winsys/WsWindow.h"

class QrGuiWorld {
 public:
  explicit QrGuiWorld(int hostWidth = 900, int hostHeight = 700)
  {
    PlatHeadlessReset();
    PlatHeadlessUseTestClock(true, 1000);
    loop_.SetClock([](void*) -> uint64_t { return PlatTimeMs(); }, nullptr);
    ok_ = WsSetLoop(&loop_);
    host_ = PlatHeadlessCreateHostWindow(hostWidth, hostHeight);
    hostWin_ = WsWrapNativeWindow(host_);
  }
  ~QrGuiWorld()
  {
    for (WsHwnd h : WsGetChildren(hostWin_)) WsDestroyWindow(h);
    WsDestroyWindow(hostWin_);
    Pump();
    WsSetLoop(nullptr);
    PlatHeadlessDestroyHostWindow(host_);
    PlatHeadlessUseTestClock(false);
  }
  QrGuiWorld(const QrGuiWorld&) = delete;
  QrGuiWorld& operator=(const QrGuiWorld&) = delete;

  bool Ok() const { return ok_ && hostWin_; }
  WsHwnd Host() const { return hostWin_; }
  PlatWindowHandle HostHandle() const { return host_; }
  int Pump() { return WsPumpPending(); }
  // Advances the test clock in steps of at most 10 ms, delivering what
  // becomes due after each step.
  void Advance(uint32_t ms)
  {
    while (ms > 0) {
      const uint32_t step = ms < 10 ? ms : 10;
      PlatHeadlessAdvance(step);
      ms -= step;
      Pump();
    }
  }

 private:
  PlatMsgLoop loop_;
  bool ok_ = false;
  PlatWindowHandle host_ = nullptr;
  WsHwnd hostWin_ = nullptr;
};

// Input on a window of the window system at a point of its client area.
inline PlatNativeWindow* QrGuiNativeOf(WsHwnd hwnd) { return WsGetRootNativeWindow(hwnd); }
inline WsPoint QrGuiRootPoint(WsHwnd hwnd, int x, int y)
{
  WsPoint p{x, y};
  WsClientToScreen(hwnd, &p);
  PlatNativeWindow* n = QrGuiNativeOf(hwnd);
  if (n) n->ScreenToClient(&p.x, &p.y);
  return p;
}
inline void QrGuiPress(WsHwnd hwnd, int x, int y, unsigned mods = 0, int button = 0)
{
  const WsPoint p = QrGuiRootPoint(hwnd, x, y);
  PlatHeadlessPress(QrGuiNativeOf(hwnd), button, p.x, p.y, mods);
  WsPumpPending();
}
inline void QrGuiRelease(WsHwnd hwnd, int x, int y, unsigned mods = 0, int button = 0)
{
  const WsPoint p = QrGuiRootPoint(hwnd, x, y);
  PlatHeadlessRelease(QrGuiNativeOf(hwnd), button, p.x, p.y, mods);
  WsPumpPending();
}
inline void QrGuiMove(WsHwnd hwnd, int x, int y, unsigned mods = 0)
{
  const WsPoint p = QrGuiRootPoint(hwnd, x, y);
  PlatHeadlessMoveMouse(QrGuiNativeOf(hwnd), p.x, p.y, mods);
  WsPumpPending();
}
inline void QrGuiClick(WsHwnd hwnd, int x, int y, unsigned mods = 0)
{
  QrGuiPress(hwnd, x, y, mods);
  QrGuiRelease(hwnd, x, y, mods);
}
inline void QrGuiKey(WsHwnd anyInRoot, int vk, unsigned mods = 0)
{
  PlatHeadlessKey(QrGuiNativeOf(anyInRoot), vk, mods);
  WsPumpPending();
}
inline void QrGuiChar(WsHwnd anyInRoot, int code, unsigned mods = 0)
{
  PlatHeadlessChar(QrGuiNativeOf(anyInRoot), code, mods);
  WsPumpPending();
}

// A window class whose procedure records every message it gets.
struct QrGuiRecord {
  WsHwnd hwnd;
  uint32_t msg;
  WsWParam wParam;
  WsLParam lParam;
};
std::vector<QrGuiRecord>& QrGuiLog();
bool QrGuiRegisterRecorder(const char* className, uint32_t classStyle = 0);
// The recorded message numbers of one window, in order, leaving out the
// ones in skip.
std::vector<uint32_t> QrGuiMessagesOf(WsHwnd hwnd, const std::vector<uint32_t>& skip = {});
