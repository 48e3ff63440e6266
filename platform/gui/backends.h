#pragma once
// Entry points of the two backends, for the shared layer only.
#include "platform/gui/native_window.h"

PlatNativeWindow* PlatHeadlessCreateChild(PlatWindowHandle parent, int x, int y, int width,
                                          int height, PlatEventSink* sink);
PlatNativeWindow* PlatHeadlessCreateTopLevel(const char* title, int x, int y, int width,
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
bool PlatX11Active();  // some X11 window exists in this process
PlatFileResult PlatX11RunFileChooser(PlatNativeWindow* owner, const PlatFileRequest& request);
