// Keyboard focus, mouse capture, the active window, and the input state as
// messages left it (keys and buttons, the message's place and time).
#include "platform/winsys/WsWindow.h"

#include <strings.h>

#include <algorithm>

#include "platform/clock.h"
#include "internal/WsWindowState.h"

using namespace ws_window;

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
