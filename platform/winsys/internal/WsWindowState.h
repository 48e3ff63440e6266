#pragma once
// The records behind the window system's windows, shared by the files that
// make it up (WsWindowTree.cpp, WsMessages.cpp, WsMessageLoop.cpp,
// WsNativeWindows.cpp, WsWindowCreation.cpp, WsPlacement.cpp,
// WsPainting.cpp, WsFocus.cpp, WsCursors.cpp, WsSystem.cpp): a window, the
// process's state, and the helpers more than one of them uses. Not for
// other code; it sits outside the folders whose headers are handed out.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/guard.h"
#include "platform/msgloop/PlatMsgLoop.h"
#include "platform/winsys/WsInternal.h"
#include "platform/winsys/WsWindow.h"

namespace ws_window {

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

// The window system's own acquisition of the shared loop it is bound to.
// The windows' message windows live on that loop, and the library's statics
// (this state among them) go only when the library is unloaded or the
// process ends, which can be after the loop's other users have let go of it:
// holding a share keeps the loop alive for as long as any of them can.
class LoopShare {
 public:
  LoopShare() = default;
  LoopShare(const LoopShare&) = delete;
  LoopShare& operator=(const LoopShare&) = delete;
  ~LoopShare() { Drop(); }
  void Take(PlatMsgLoop* loop)
  {
    Drop();
    if (PlatMsgLoop::RetainShared(loop)) held_ = loop;
  }
  void Drop()
  {
    if (PlatMsgLoop* loop = held_) {
      held_ = nullptr;
      PlatMsgLoop::ReleaseShared(loop);
    }
  }

 private:
  PlatMsgLoop* held_ = nullptr;
};

struct State {
  PlatMsgLoop* loop = nullptr;
  // Declared before everything that lives on the loop, so it is given back
  // after them.
  LoopShare loopShare;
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

// The process's window system.
State& S();
WsHwnd HandleOf(uint64_t id);
// The window of a handle (one being destroyed too), or a live one only.
Win* W(WsHwnd h);
Win* Alive(WsHwnd h);

// The tree (WsWindowTree.cpp).
bool IsRoot(const Win* w);
Win* RootOf(Win* w);
// The window's client origin in its root's coordinates.
WsPoint OffsetInRoot(const Win* w);
bool Visible(const Win* w);
WsRect ClientRect(const Win* w);
bool Inside(const Win* w, const Win* ancestor);

// Window procedures (WsMessages.cpp): every call the window system makes.
WsResult CallProc(Win* w, uint32_t msg, WsWParam wp, WsLParam lp);

// Native windows (WsNativeWindows.cpp).
void WatchNative(Win* w, PlatNativeWindow* n);
void DestroyNative(Win* w);
void PumpNatives();
bool PumpQueuedNatives(void*);
unsigned MkOf(unsigned mods, unsigned buttons);

// Placement (WsPlacement.cpp): native children follow their windows.
void PlaceNativeChild(Win* w);
void PlaceNativeChildren(Win* w);

// Painting (WsPainting.cpp).
void InvalidateWin(Win* w, const WsRect* rect, bool erase, bool allChildren);
// The area r of w's parent (parent client coordinates) is exposed.
void ExposeInParent(Win* w, const WsRect& r);
void PaintAll();

}  // namespace ws_window
