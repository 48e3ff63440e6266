#pragma once
// What the window system's parts share among themselves (not for users).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/com/PlatDataObject.h"
#include "platform/gui/native_window.h"
#include "platform/winsys/WsTypes.h"

// Input from a native window, queued for the window under the point (or the
// capture): msg is a button-down or move message; dbl marks a second press.
void WsInternalMouseEvent(uint32_t msg, bool dbl, WsPoint screen);
// A key from the native window of root (a window record) or, with a null
// root, for the focus window wherever it is.
void WsInternalKeyEvent(void* root, int key, unsigned mods, bool down);
// The backend of new pop-ups without an owner: the one of the last native
// parent the window system was given.
PlatBackend WsInternalDefaultBackend();
void WsInternalNoteNativeParent(PlatWindowHandle native);
void WsInternalSetCursorPos(WsPoint screen);
void WsInternalSetButtons(unsigned mk, unsigned mods);
unsigned WsInternalButtons();
unsigned WsInternalMods();
// The native window the pointer's events come from (null before the first).
PlatNativeWindow* WsInternalPointerNative();
// Descriptors of the native windows (for modal loops to wait on).
std::vector<int> WsInternalNativeFds();
// Owner thread: sleeps until the loop has something to deliver, at most maxMs.
void WsInternalWaitForWork(int maxMs);

// The desktop's clipboard (WsDesktopClipboard.cpp): offering a data object
// (null gives it up), another application's clipboard as a data object
// (false when none is newer than ours), whether one is, and the names the
// clipboard's formats are probed by.
class PlatMsgLoop;
void WsInternalOfferToDesktop(PlatDataObject* object);
bool WsInternalDesktopClipboard(PlatDataObject** out);
bool WsInternalDesktopTaken();
void WsInternalDesktopLoopGone(PlatMsgLoop* loop);
std::vector<std::string> WsInternalClipboardProbeNames();
// Objects over bytes of their own (WsDataCopy.cpp): a read-only stream at
// its start, an enumerator over a list of formats, and a copy of what a
// data object offers that answers as the object did without needing it.
class WsEnumFormatEtc;
PlatStream* WsInternalNewBytesStream(std::vector<uint8_t> bytes);
WsEnumFormatEtc* WsInternalNewFormatEnumerator(std::vector<PlatFormatEtc> list);
PlatResult WsInternalSnapshotData(PlatDataObject* object, PlatDataObject** out);
// Files another application drags over a window (phase 0), drops (1) or
// takes away (2); returns the effect the target accepts.
uint32_t WsInternalExternalDrag(WsPoint screen, const std::vector<std::string>& paths, uint32_t keyState,
                                uint32_t allowed, int phase);

// Little-endian resource bytes (menus, dialogs), read with every length
// checked: a read that would pass the end fails and leaves the place.
struct WsResourceReader {
  const uint8_t* p;
  size_t size;
  size_t at = 0;
  bool U16(uint16_t* v)
  {
    if (size - at < 2) return false;
    *v = static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
    at += 2;
    return true;
  }
  bool I16(int* v)
  {
    uint16_t u = 0;
    if (!U16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool U32(uint32_t* v)
  {
    if (size - at < 4) return false;
    *v = static_cast<uint32_t>(p[at]) | (static_cast<uint32_t>(p[at + 1]) << 8) | (static_cast<uint32_t>(p[at + 2]) << 16) |
         (static_cast<uint32_t>(p[at + 3]) << 24);
    at += 4;
    return true;
  }
  // A 16-bit length and that many bytes; false past the end or over limit.
  bool Text(std::string* s, size_t limit = std::numeric_limits<size_t>::max())
  {
    uint16_t n = 0;
    if (!U16(&n) || size - at < n || n > limit) return false;
    s->assign(reinterpret_cast<const char*>(p + at), n);
    at += n;
    return true;
  }
};
