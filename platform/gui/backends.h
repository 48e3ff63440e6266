#pragma once
// Entry points of the two backends, for the shared layer only.
#include "platform/gui/native_window.h"

PlatNativeWindow* PlatHeadlessCreateChild(PlatWindowHandle parent, int x, int y, int width,
                                          int height, PlatEventSink* sink);
PlatNativeWindow* PlatHeadlessCreateTopLevel(const char* title, int x, int y, int width,
                                             int height, PlatEventSink* sink);
// A top-level window in the world of owner, a window another copy of this
// layer made; null when owner is this copy's own or can't make one.
PlatNativeWindow* PlatHeadlessCreateTopLevelBeside(PlatWindowHandle owner, int x, int y, int width,
                                                   int height, PlatEventSink* sink);
bool PlatHeadlessGetCursorPos(int* x, int* y);
PlatFileResult PlatHeadlessRunFileChooser(const PlatFileRequest& request);
int PlatHeadlessTrackMenu(const PlatMenu& menu, int screenX, int screenY,
                          std::atomic<bool>* cancel);

// X11: null / false when no display can be opened or the backend is not built.
PlatNativeWindow* PlatX11CreateChild(PlatWindowHandle parent, int x, int y, int width, int height,
                                     PlatEventSink* sink);
PlatNativeWindow* PlatX11CreateTopLevel(const char* title, int x, int y, int width, int height,
                                        PlatEventSink* sink);
bool PlatX11GetCursorPos(int* x, int* y);
bool PlatX11IsWindow(PlatWindowHandle handle);  // a window of the display
bool PlatX11Active();  // some X11 window exists in this process
PlatFileResult PlatX11RunFileChooser(PlatNativeWindow* owner, const PlatFileRequest& request);

// What a headless window handle points at. Plain data with one function
// pointer, so that a copy of this layer in another library (a plug-in hosted
// by a host built with its own copy) can create children in the window's
// world: the child is made, and lives, in the copy that made the parent.
// From version 2 a top-level window (a dialog of what the window hosts) can
// be made in that world too, where the host's screenshots see it.
struct PlatHeadlessAnchor {
  uint64_t magic;
  uint32_t version;
  uint32_t reserved;
  PlatNativeWindow* window;
  PlatNativeWindow* (*createChild)(PlatHeadlessAnchor* parent, int x, int y, int width, int height,
                                   PlatEventSink* sink);
  PlatNativeWindow* (*createTopLevel)(PlatHeadlessAnchor* world, int x, int y, int width, int height,
                                      PlatEventSink* sink);
};
constexpr uint64_t kPlatHeadlessMagic = 0x4E4D42524857494Eull;
// The anchor behind a handle made by another copy, or null. Handles below
// 2^32 are X11 window ids and are never read.
PlatHeadlessAnchor* PlatHeadlessForeignAnchor(PlatWindowHandle handle);
