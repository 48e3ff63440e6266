// Built when Xlib is not available: every X11 request fails cleanly.
#include "platform/gui/backends.h"

PlatNativeWindow* PlatX11CreateChild(PlatWindowHandle, int, int, int, int, PlatEventSink*) { return nullptr; }
PlatNativeWindow* PlatX11CreateTopLevel(const char*, int, int, int, int, PlatEventSink*) { return nullptr; }
bool PlatX11GetCursorPos(int*, int*) { return false; }
bool PlatX11Active() { return false; }
PlatFileResult PlatX11RunFileChooser(PlatNativeWindow*, const PlatFileRequest&)
{
  PlatFileResult r;
  r.status = PlatFileResult::kError;
  r.error = 1;
  return r;
}
