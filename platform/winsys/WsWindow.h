#pragma once
// The window system's windows: a tree of windows with classes and window
// procedures, styles, window longs and z-order; sent and posted messages,
// timers, keyboard focus and mouse capture, painting with update regions.
//
// Every window lives on the thread of one message loop (platform/msgloop):
// the process's user-interface thread in a host, the test's own thread in
// tests. Messages sent on that thread call the procedure at once; sent from
// another thread they wait for the loop's thread. Posted messages, input and
// timers are delivered by the loop in its order: sent before posted, posted
// in order, timers when nothing else is queued. Painting is requested by
// invalidation and done in one pass after the messages queued before it.
//
// A window whose parent is a native window of the host (WsWrapNativeWindow)
// or that has no parent is the root of a surface: its pixels, and those of
// its descendants, are shown through a native window of platform/gui (X11 in
// a host, headless in tests). Only roots and the windows that ask for a
// native handle (WsGetNativeHandle) have native windows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/native_window.h"
#include "platform/winsys/WsGdi.h"
#include "platform/winsys/WsTypes.h"

class PlatMsgLoop;

// ---------------------------------------------------------------------------
// Set-up.

// Binds the window system of this library to loop (the thread that owns the
// loop owns the windows). Windows can be made only while a loop is bound.
// Binding another loop while windows exist fails.
bool WsSetLoop(PlatMsgLoop* loop);
PlatMsgLoop* WsGetLoop();
// True on the thread that owns the windows.
bool WsIsUiThread();
// Runs f on the windows' thread and waits for it (at once on that thread).
void WsRunOnUiThread(void (*f)(void* context), void* context);
template <class F>
void WsRunOnUi(F&& f)
{
  WsRunOnUiThread([](void* c) { (*static_cast<F*>(c))(); }, &f);
}

// Owner thread: delivers everything that is due now (messages, input from
// the native windows, timers, painting) until nothing is left. For tests and
// modal loops; the loop's own thread does this by itself. Returns the number
// of handler calls.
int WsPumpPending();
int WsLiveWindowCount();

// One step of a modal loop (drag and drop, dialogs): delivers what is due,
// or waits a little for the native windows. A test installs a hook that the
// step calls first, to feed input to the loop it runs inside.
void WsRunModalStep();
void WsSetModalStepHook(void (*hook)(void* context), void* context);

// ---------------------------------------------------------------------------
// Classes.

struct WsCursor;

struct WsWndClass {
  uint32_t style = 0;
  WsWndProc proc = nullptr;
  int windowExtra = 0;       // bytes of window longs beside the standard ones
  const void* instance = nullptr;
  WsCursor* cursor = nullptr;
  WsBrush* background = nullptr;
  const char* className = nullptr;
};

// False when the name is registered already (names compare without case).
bool WsRegisterClass(const WsWndClass& cls);
bool WsUnregisterClass(const char* className, const void* instance);
bool WsGetClassInfo(const char* className, WsWndClass* out);  // className points into the registry
bool WsIsClassRegistered(const char* className);

// ---------------------------------------------------------------------------
// Windows.

WsHwnd WsCreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x,
                        int y, int width, int height, WsHwnd parent, uintptr_t menuOrId, const void* instance,
                        void* param);
bool WsDestroyWindow(WsHwnd hwnd);
bool WsIsWindow(WsHwnd hwnd);

// A window that stands for a native window of the host: it can be a parent
// and be measured and resized, but it has no procedure of its own beyond its
// subclasses and the default. Destroyed with WsDestroyWindow (the native
// window stays).
WsHwnd WsWrapNativeWindow(PlatWindowHandle native);
bool WsIsNativeWrapper(WsHwnd hwnd);
// The native handle under which children of other libraries (a hosted
// plug-in's editor) can be made inside hwnd; made on first request and kept
// at the window's place while it lives. Null when there is no native backend.
PlatWindowHandle WsGetNativeHandle(WsHwnd hwnd);
// The native window showing hwnd's surface (its root's).
PlatNativeWindow* WsGetRootNativeWindow(WsHwnd hwnd);

WsResult WsSendMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);
bool WsPostMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);
WsResult WsCallWindowProc(WsWndProc proc, WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);
WsResult WsDefWindowProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);
// Sends WM_NOTIFY with hdr (its hwndFrom and idFrom filled in from hwnd) to
// hwnd's parent and returns the answer.
WsResult WsNotifyParent(WsHwnd hwnd, WsNmHdr* hdr);

intptr_t WsGetWindowLong(WsHwnd hwnd, int index);
intptr_t WsSetWindowLong(WsHwnd hwnd, int index, intptr_t value);  // returns the previous value

// Subclassing with a context: procs run last-installed first; each passes
// messages on with WsDefSubclassProc. Removed at WM_NCDESTROY.
using WsSubclassProc = WsResult (*)(WsHwnd, uint32_t, WsWParam, WsLParam, uintptr_t id, uintptr_t refData);
bool WsSetWindowSubclass(WsHwnd hwnd, WsSubclassProc proc, uintptr_t id, uintptr_t refData);
bool WsRemoveWindowSubclass(WsHwnd hwnd, WsSubclassProc proc, uintptr_t id);
WsResult WsDefSubclassProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);

WsHwnd WsGetParent(WsHwnd hwnd);  // the owner for pop-ups, as the system has it
WsHwnd WsGetAncestorParent(WsHwnd hwnd);  // the parent only
WsHwnd WsSetParent(WsHwnd hwnd, WsHwnd parent);
WsHwnd WsGetWindow(WsHwnd hwnd, int relation);
WsHwnd WsGetDlgItem(WsHwnd parent, int id);
int WsGetDlgCtrlID(WsHwnd hwnd);
bool WsIsChild(WsHwnd parent, WsHwnd hwnd);  // any depth
std::string WsGetClassName(WsHwnd hwnd);
std::vector<WsHwnd> WsGetChildren(WsHwnd hwnd);  // z-order, top first

std::string WsGetWindowText(WsHwnd hwnd);
bool WsSetWindowText(WsHwnd hwnd, const char* text);
// WsGetWindowText into a buffer (at most size - 1 characters, terminated).
int WsGetWindowTextBuf(WsHwnd hwnd, char* buffer, int size);

bool WsShowWindow(WsHwnd hwnd, int command);  // returns whether it was visible
bool WsIsWindowVisible(WsHwnd hwnd);          // it and all its ancestors
bool WsEnableWindow(WsHwnd hwnd, bool enable);  // returns whether it was disabled
bool WsIsWindowEnabled(WsHwnd hwnd);
bool WsSetWindowPos(WsHwnd hwnd, WsHwnd insertAfter, int x, int y, int cx, int cy, uint32_t flags);
bool WsMoveWindow(WsHwnd hwnd, int x, int y, int cx, int cy, bool repaint);

bool WsGetClientRect(WsHwnd hwnd, WsRect* rect);
bool WsGetWindowRect(WsHwnd hwnd, WsRect* rect);  // screen coordinates
// Points of from's client area into to's (null: the screen).
void WsMapWindowPoints(WsHwnd from, WsHwnd to, WsPoint* points, int count);
bool WsClientToScreen(WsHwnd hwnd, WsPoint* point);
bool WsScreenToClient(WsHwnd hwnd, WsPoint* point);
// The deepest visible, enabled window under a screen point, respecting
// WM_NCHITTEST's transparent answer.
WsHwnd WsWindowFromPoint(WsPoint screen);
// The child of parent (direct, visible) under a point of parent's client area.
WsHwnd WsChildWindowFromPoint(WsHwnd parent, WsPoint client);

// Layered windows (kWsExLayered): the opacity and colour key they are to be
// shown with, kept for the window. A top-level one hands its opacity to its
// native window (the desktop composes it); the colour key, and the opacity
// of a child inside another window's surface, are kept only.
inline constexpr uint32_t kLwaColorKey = 0x1;
inline constexpr uint32_t kLwaAlpha = 0x2;
bool WsSetLayeredWindowAttributes(WsHwnd hwnd, WsColorRef key, uint8_t alpha, uint32_t flags);
bool WsGetLayeredWindowAttributes(WsHwnd hwnd, WsColorRef* key, uint8_t* alpha, uint32_t* flags);
// Shows (or with kAwHide hides) a window as an animation would end: at once.
inline constexpr uint32_t kAwHide = 0x00010000;
inline constexpr uint32_t kAwActivate = 0x00020000;
inline constexpr uint32_t kAwBlend = 0x00080000;
bool WsAnimateWindow(WsHwnd hwnd, uint32_t durationMs, uint32_t flags);

// ---------------------------------------------------------------------------
// Painting.

struct WsPaintStruct {
  WsDC* hdc = nullptr;
  bool erase = false;
  WsRect paint;
};
bool WsInvalidateRect(WsHwnd hwnd, const WsRect* rect, bool erase);
bool WsValidateRect(WsHwnd hwnd, const WsRect* rect);
bool WsRedrawWindow(WsHwnd hwnd, const WsRect* rect, uint32_t flags);
bool WsUpdateWindow(WsHwnd hwnd);  // paints it (and its children) now
bool WsGetUpdateRect(WsHwnd hwnd, WsRect* rect);
WsDC* WsBeginPaint(WsHwnd hwnd, WsPaintStruct* ps);
void WsEndPaint(WsHwnd hwnd, const WsPaintStruct* ps);
WsDC* WsGetDC(WsHwnd hwnd);  // clipped to the visible part of the client area
void WsReleaseDC(WsHwnd hwnd, WsDC* dc);
// The surface of a root (its pixels as last painted), for tests and screenshots.
const WsBitmap* WsGetSurface(WsHwnd root);

// ---------------------------------------------------------------------------
// Focus, capture, input state.

WsHwnd WsSetFocus(WsHwnd hwnd);  // returns the previous focus
WsHwnd WsGetFocus();
WsHwnd WsSetCapture(WsHwnd hwnd);
bool WsReleaseCapture();
WsHwnd WsGetCapture();
WsHwnd WsGetActiveWindow();
WsHwnd WsSetActiveWindow(WsHwnd hwnd);

// Key state as of the message being handled: bit 15 down, bit 0 toggled.
int16_t WsGetKeyState(int vk);
// The screen position and time of the message being handled.
WsPoint WsGetMessagePos();
uint32_t WsGetMessageTime();
bool WsGetCursorPos(WsPoint* screen);
uint32_t WsGetTickCount();

enum WsSystemMetric { kSmCxScreen = 0, kSmCyScreen = 1, kSmCxVScroll = 2, kSmCyHScroll = 3, kSmCxDrag = 68, kSmCyDrag = 69 };
int WsGetSystemMetrics(int index);

// ---------------------------------------------------------------------------
// Timers.

uintptr_t WsSetTimer(WsHwnd hwnd, uintptr_t id, uint32_t elapseMs);  // 0 on failure
bool WsKillTimer(WsHwnd hwnd, uintptr_t id);

// ---------------------------------------------------------------------------
// Cursors.

enum class WsSystemCursor { kArrow, kIBeam, kWait, kCross, kHand, kSizeWE, kNo };
WsCursor* WsLoadSystemCursor(WsSystemCursor which);
// A cursor from two monochrome masks (rows of width bits, most significant
// bit first, rows padded to bytes): the AND mask and the XOR mask.
WsCursor* WsCreateCursor(int width, int height, int hotX, int hotY, const uint8_t* andMask, const uint8_t* xorMask);
// A cursor resource of the library (type 1: a cursor image of our own format).
WsCursor* WsLoadCursorResource(uint32_t id);
void WsDestroyCursor(WsCursor* cursor);
WsCursor* WsSetCursor(WsCursor* cursor);  // returns the previous one
WsCursor* WsGetCursor();
// What the cursor is made of (for tests): the system kind, or custom masks.
struct WsCursorInfo {
  bool custom = false;
  WsSystemCursor system = WsSystemCursor::kArrow;
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint8_t> andMask;
  std::vector<uint8_t> xorMask;
  uint32_t resourceId = 0;
};
bool WsGetCursorInfo(const WsCursor* cursor, WsCursorInfo* info);

// ---------------------------------------------------------------------------
// The message loop's extras: filters that see each message taken from the
// queue before it is delivered, idle handlers, hooks.

struct WsMsg {
  WsHwnd hwnd = nullptr;
  uint32_t message = 0;
  WsWParam wParam = 0;
  WsLParam lParam = 0;
  uint32_t time = 0;
  WsPoint pt;
};

class WsMessageFilter {
 public:
  virtual bool PreTranslateMessage(WsMsg* msg) = 0;

 protected:
  ~WsMessageFilter() = default;
};
class WsIdleHandler {
 public:
  virtual bool OnIdle() = 0;

 protected:
  ~WsIdleHandler() = default;
};

bool WsAddMessageFilter(WsMessageFilter* filter);
bool WsRemoveMessageFilter(WsMessageFilter* filter);
bool WsAddIdleHandler(WsIdleHandler* handler);
bool WsRemoveIdleHandler(WsIdleHandler* handler);
// Asks the filters, last added first, until one takes the message.
bool WsPreTranslateMessage(WsMsg* msg);
// Calls every idle handler once, in the order they were added.
void WsRunIdleHandlers();
// Delivers msg to its window (the loop's own delivery, for filters that
// take a message and deliver it themselves).
WsResult WsDispatchMessage(const WsMsg* msg);

// Hooks on the windows' thread: mouse messages and keystrokes are shown to
// them as they are taken from the queue; an answer other than 0 drops the
// message. The procedure passes the call on with WsCallNextHook.
inline constexpr int kWhKeyboard = 2;
inline constexpr int kWhMouse = 7;
inline constexpr int kHcAction = 0;
struct WsMouseHookInfo {
  WsPoint pt;           // screen
  WsHwnd hwnd = nullptr;
  int hitTest = 0;
};
using WsHookProc = WsResult (*)(int code, WsWParam wParam, WsLParam lParam);
struct WsHook;
WsHook* WsSetWindowsHook(int kind, WsHookProc proc);
bool WsUnhookWindowsHook(WsHook* hook);
WsResult WsCallNextHook(WsHook* hook, int code, WsWParam wParam, WsLParam lParam);

// Accelerators: key (virtual key, or a character) with modifiers to a command.
inline constexpr uint8_t kFVirtKey = 0x01;
inline constexpr uint8_t kFShift = 0x04;
inline constexpr uint8_t kFControl = 0x08;
inline constexpr uint8_t kFAlt = 0x10;
struct WsAccel {
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
};
struct WsAccelTable {
  std::vector<WsAccel> entries;
};
// Reads an accelerator resource (type 9) of the library; null when missing.
WsAccelTable* WsLoadAccelerators(uint32_t id);
void WsDestroyAcceleratorTable(WsAccelTable* table);
// Sends WM_COMMAND (high word 1) to hwnd when msg is a key of the table.
bool WsTranslateAccelerator(WsHwnd hwnd, const WsAccelTable* table, const WsMsg* msg);

// A warning sound (recorded; the test reads the count).
void WsMessageBeep(uint32_t type);
int WsBeepCount();

// ---------------------------------------------------------------------------
// For the window system's own controls and tests.

// The module handle the library's classes register with.
const void* WsModule();
// Text of an entry of the library's string table (resource type 6, name 1),
// empty when missing.
std::string WsLoadString(uint32_t id);
// A text of the library's version resource (type 16, name 1: "Key=text"
// lines), such as "FileDescription" or "FileVersion"; empty when missing.
std::string WsGetVersionString(const char* key);
