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
XErrorHandler gPreviousHandler = nullptr;

}  // namespace

namespace x11_backend {

std::atomic<int> gLiveWindows{0};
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

std::mutex gWindowsMutex;
std::vector<X11Window*> gWindows;  // the live windows, newest last (under gWindowsMutex)

}  // namespace x11_backend

namespace {

// The handler is process-wide in Xlib; errors on the host's own connections
// go on to whatever handler the host had installed. Ours are noted per
// connection: an error of one (a clipboard requestor that vanished, a window
// of another editor) never shows as a failure of another.
struct Connection {
  Display* dpy;
  bool failed;            // an error arrived since the connection was opened
  unsigned long serial;   // the request of the latest one
  int code;
};
// Taken by the handler, which Xlib calls holding a connection's own lock
// from whichever thread reads the error: no Xlib call is made under it.
std::mutex gErrorMutex;
std::vector<Connection> gConnections;

int ErrorHandler(Display* dpy, XErrorEvent* e)
{
  {
    std::lock_guard<std::mutex> lock(gErrorMutex);
    for (Connection& c : gConnections)
      if (c.dpy == dpy) {
        c.failed = true;
        c.serial = e->serial;
        c.code = e->error_code;
        return 0;
      }
  }
  return gPreviousHandler ? gPreviousHandler(dpy, e) : 0;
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
  std::lock_guard<std::mutex> lock(gErrorMutex);
  gConnections.push_back(Connection{dpy, false, 0, 0});
}

void ForgetDisplay(Display* dpy)
{
  std::lock_guard<std::mutex> lock(gErrorMutex);
  gConnections.erase(std::remove_if(gConnections.begin(), gConnections.end(), [dpy](const Connection& c) { return c.dpy == dpy; }),
                     gConnections.end());
}

}  // namespace

namespace x11_backend {

ErrorTrap::ErrorTrap(Display* dpy) : dpy_(dpy), first_(NextRequest(dpy)) {}

int ErrorTrap::Error()
{
  XSync(dpy_, False);
  std::lock_guard<std::mutex> lock(gErrorMutex);
  for (const Connection& c : gConnections)
    if (c.dpy == dpy_) return c.failed && c.serial >= first_ ? c.code : 0;
  return 0;
}

void CloseDisplay(Display* dpy)
{
  // The errors of what was asked last (a requestor that went meanwhile)
  // arrive while the connection is still ours, not at the host's handler.
  XSync(dpy, False);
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
