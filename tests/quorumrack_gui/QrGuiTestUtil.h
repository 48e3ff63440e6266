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
// A visible child of parent that clips its children, of a window class of
// the test's own, registered with proc when first asked for.
WsHwnd QrGuiCreateTestWindow(const char* className, WsWndProc proc, WsHwnd parent, int x, int y, int width, int height);

// ---------------------------------------------------------------------------
// The form toolkit on top of the world: templates made in memory, a parent
// window that records the notifications its controls send.

#include <memory>

#include "quorumrack/editor/GuiControl.h"
#include "quorumrack/editor/GuiDefs.h"
#include "quorumrack/editor/GuiManager.h"
#include "quorumrack/editor/GuiTemplate.h"

struct QrGuiRec {
  uint16_t id = 0;
  std::string cls;
  int x = 0, y = 0, w = 0, h = 0;
  uint16_t back = 0, pic = 0;
  uint32_t backColor = 0xFF000000u, textColor = 0xFFFFFFFFu;
  std::string caption, font, attrs;

  QrGuiRec() = default;
  QrGuiRec(uint16_t id_, std::string cls_, int x_ = 0, int y_ = 0, int w_ = 0, int h_ = 0)
      : id(id_), cls(std::move(cls_)), x(x_), y(y_), w(w_), h(h_) {}
  QrGuiRec& Pic(uint16_t p) { return pic = p, *this; }
  QrGuiRec& Back(uint16_t p) { return back = p, *this; }
  QrGuiRec& Colors(uint32_t b, uint32_t t) { return backColor = b, textColor = t, *this; }
  QrGuiRec& Caption(std::string c) { return caption = std::move(c), *this; }
  QrGuiRec& Font(std::string f) { return font = std::move(f), *this; }
  QrGuiRec& Attrs(std::string a) { return attrs = std::move(a), *this; }
};

// A template image built like the compiler builds one, registered while it lives.
class QrGuiTemplate {
 public:
  QrGuiTemplate(const QrGuiRec& form, const std::vector<QrGuiRec>& children);
  ~QrGuiTemplate();
  QrGuiTemplate(const QrGuiTemplate&) = delete;
  QrGuiTemplate& operator=(const QrGuiTemplate&) = delete;
  const FormTemplateRecord* First() const { return first_; }
  // The record of the n-th child (0 based).
  const FormTemplateRecord* Child(size_t n) const;
  size_t Size() const { return size_; }

 private:
  std::unique_ptr<uint32_t[]> words_;  // four-byte aligned, as resources are
  size_t size_ = 0;
  const FormTemplateRecord* first_ = nullptr;
};
std::vector<uint8_t> QrGuiEncodeRecord(const QrGuiRec& r, uint16_t childCount);

struct QrGuiNote {
  uint32_t id;
  int32_t code;
  int32_t value;
  uint32_t tag;
  int32_t extra;  // note (note notifications), page, or item index
  int32_t on;
};

// The parent of the controls under test: a window that records WM_NOTIFY.
class QrGuiPage {
 public:
  explicit QrGuiPage(QrGuiWorld& world, int width = 800, int height = 560);
  ~QrGuiPage();
  WsHwnd Hwnd() const { return hwnd_; }
  std::vector<QrGuiNote> notes;
  WsResult rightClickAnswer = 0;      // answer to NM_RCLICK
  std::string itemText = "item";      // answer to GUIN_GETITEMTEXT ("%d" gets the index)
  int contextMenus = 0;               // WM_CONTEXTMENU that reached the page
  std::vector<int> Codes(uint32_t id) const;
  void Clear() { notes.clear(); }
  // A control made from a record (its template must live meanwhile).
  WsHwnd Create(const FormTemplateRecord* record);

 private:
  static WsResult Proc(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l);
  WsHwnd hwnd_ = nullptr;
  PlatRef<GuiManager> manager_;
};
