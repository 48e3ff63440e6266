#pragma once
// What the window system's parts share among themselves (not for users).
#include <string>
#include <vector>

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
// Files another application drags over a window (phase 0), drops (1) or
// takes away (2); returns the effect the target accepts.
uint32_t WsInternalExternalDrag(WsPoint screen, const std::vector<std::string>& paths, uint32_t keyState,
                                uint32_t allowed, int phase);
