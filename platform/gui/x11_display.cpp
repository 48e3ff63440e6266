// The X11 backend's connections: every window opens one of its own (never
// the host's), with the backend's error handler in place while the library
// is loaded; the state the windows share (how many live, the pointer as
// their events told it, message boxes waiting to be shown).
#include "platform/gui/backends.h"
#include "internal/x11_shared.h"

#include <unistd.h>

#include <algorithm>

using namespace x11_backend;

namespace {

std::once_flag gInitOnce;

}  // namespace

namespace x11_backend {

std::atomic<int> gLiveWindows{0};
std::atomic<int> gLastError{0};
std::mutex gBoxMutex;
std::deque<std::pair<std::string, std::string>> gBoxes;
std::mutex gPointerMutex;
std::string gPointerDisplay;  // the display name the last window used
// The pointer's screen position as the windows' own events last told it
// (motion, presses, entering and leaving), packed x:y in 32 bits each, so
// asking for it costs the server nothing. gPointerKnown until then is false.
std::atomic<uint64_t> gPointer{0};
std::atomic<bool> gPointerKnown{false};

void NotePointer(int rootX, int rootY)
{
  gPointer.store((static_cast<uint64_t>(static_cast<uint32_t>(rootX)) << 32) | static_cast<uint32_t>(rootY),
                 std::memory_order_relaxed);
  gPointerKnown.store(true, std::memory_order_release);
}

// Recursive: the error handler asks it on the thread of a call made under it.
std::recursive_mutex gDisplayMutex;
std::vector<X11Window*> gWindows;  // the live windows, newest last (under gDisplayMutex)

}  // namespace x11_backend

namespace {

// The handler is process-wide in Xlib; errors on the host's own connections
// go on to whatever handler the host had installed.
std::vector<Display*> gOurDisplays;
XErrorHandler gPreviousHandler = nullptr;

bool IsOurDisplay(Display* dpy)
{
  std::lock_guard<std::recursive_mutex> lock(gDisplayMutex);
  return std::find(gOurDisplays.begin(), gOurDisplays.end(), dpy) != gOurDisplays.end();
}

int ErrorHandler(Display* dpy, XErrorEvent* e)
{
  if (!IsOurDisplay(dpy) && gPreviousHandler) return gPreviousHandler(dpy, e);
  gLastError.store(e->error_code);
  return 0;
}

std::atomic<bool> gHandlerInstalled{false};

void InitOnce()
{
  std::call_once(gInitOnce, [] {
    XInitThreads();
    gPreviousHandler = XSetErrorHandler(&ErrorHandler);
    gHandlerInstalled.store(true);
  });
}

// Xlib keeps its error handler for the whole process, and this code goes
// when the library is unloaded: the handler that was there before is put
// back then, or the host's next X error would call into code that is gone.
// (A handler someone installed after ours stays where it is.)
struct ErrorHandlerRestorer {
  ~ErrorHandlerRestorer()
  {
    if (!gHandlerInstalled.load()) return;
    const XErrorHandler current = XSetErrorHandler(gPreviousHandler);
    if (current != &ErrorHandler) XSetErrorHandler(current);
  }
} gErrorHandlerRestorer;

void RememberDisplay(Display* dpy)
{
  std::lock_guard<std::recursive_mutex> lock(gDisplayMutex);
  gOurDisplays.push_back(dpy);
}

void ForgetDisplay(Display* dpy)
{
  std::lock_guard<std::recursive_mutex> lock(gDisplayMutex);
  gOurDisplays.erase(std::remove(gOurDisplays.begin(), gOurDisplays.end(), dpy), gOurDisplays.end());
}

}  // namespace

namespace x11_backend {

void CloseDisplay(Display* dpy)
{
  ForgetDisplay(dpy);
  XCloseDisplay(dpy);
}

void MessageBoxSink(const char* text, const char* caption)
{
  std::lock_guard<std::mutex> lock(gBoxMutex);
  if (gBoxes.size() < 16) gBoxes.emplace_back(text ? text : "", caption ? caption : "");
}

Display* OpenDisplay(const char* name)
{
  InitOnce();
  // A server that resets when its last client leaves refuses connections for
  // a moment; a few quick retries get past that without hiding a missing server.
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (Display* dpy = XOpenDisplay(name)) {
      RememberDisplay(dpy);
      return dpy;
    }
    usleep(5000);
  }
  return nullptr;
}

}  // namespace x11_backend

_XDisplay* PlatX11OpenConnection()
{
  std::string name;
  {
    std::lock_guard<std::mutex> lock(gPointerMutex);
    name = gPointerDisplay;
  }
  return OpenDisplay(name.empty() ? nullptr : name.c_str());
}

void PlatX11CloseConnection(_XDisplay* dpy)
{
  if (dpy) CloseDisplay(dpy);
}

bool PlatX11Active() { return gLiveWindows.load() > 0; }
