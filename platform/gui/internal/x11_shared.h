#pragma once
// What the X11 backend's files share: x11_display.cpp (connections, errors,
// the pointer), x11_window.cpp (windows), x11_message_box.cpp,
// x11_menu.cpp, x11_file_chooser.cpp (the backend's own modal windows) and
// x11_clipboard.cpp (the CLIPBOARD selection). Not for other code; it sits
// outside the folders whose headers are handed out.
//
// Every window opens its own Display connection (never the host's) and is
// used from the thread that pumps it. Menus, message boxes and the file
// chooser are the backend's own windows on that connection, drawn with the
// built-in bitmap font, run as modal loops inside the caller's pump.
// Our headers first: Xlib defines macros (Status, Bool) that would clash.
#include "platform/gui/font.h"
#include "platform/gui/native_window.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;

// A new connection to the display the backend's windows use, with the
// backend's error handling; null when none can be opened. Closed with
// PlatX11CloseConnection.
_XDisplay* PlatX11OpenConnection();
void PlatX11CloseConnection(_XDisplay* dpy);

// The clipboard's part in the windows' life: every pump serves it, and the
// last window of the library going ends the offer unless a loop serves it.
void PlatX11ClipboardLastWindowGone();

// text/uri-list: the local paths of a list (one URI a line, '#' comments,
// other lines skipped), and the URI of a path.
std::vector<std::string> PlatX11ParseUriList(const std::string& text);
std::string PlatX11UriOf(const std::string& path);

namespace x11_backend {

// Colours of the backend's own windows.
constexpr uint32_t kBack = 0xFFE8E8E8u;
constexpr uint32_t kText = 0xFF101010u;
constexpr uint32_t kGrey = 0xFF909090u;
constexpr uint32_t kHigh = 0xFF3060B0u;
constexpr uint32_t kHighText = 0xFFFFFFFFu;
constexpr uint32_t kFrame = 0xFF505050u;
constexpr uint32_t kField = 0xFFFFFFFFu;

// The backend's state (x11_display.cpp).
extern std::atomic<int> gLiveWindows;
// Message boxes asked for on any thread, shown by the next pump.
extern std::mutex gBoxMutex;
extern std::deque<std::pair<std::string, std::string>> gBoxes;
extern std::mutex gPointerMutex;
extern std::string gPointerDisplay;  // the display name the last window used
// The pointer's screen position as the windows' own events last told it;
// gPointerKnown until then is false.
extern std::atomic<uint64_t> gPointer;
extern std::atomic<bool> gPointerKnown;
void NotePointer(int rootX, int rootY);
// Guards the backend's list of windows (a window leaves it before it goes).
// The error handler never takes it.
extern std::mutex gWindowsMutex;
class X11Window;
extern std::vector<X11Window*> gWindows;  // the live windows, newest last (under gWindowsMutex)

// A connection of the backend (with its error handling), and its end.
Display* OpenDisplay(const char* name = nullptr);
void CloseDisplay(Display* dpy);

// The errors of one connection of the backend from here on: Error() waits
// for the server to have answered every request made since and gives the
// code of an error one of them drew (the latest), 0 when none did. Errors
// of earlier requests and of other connections are not counted. Used on
// the connection's own thread.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* dpy);
  int Error();
  bool Failed() { return Error() != 0; }

 private:
  Display* dpy_;
  unsigned long first_;  // the serial of the first request it covers
};
// Where the message boxes of the suite go while an X11 window exists.
void MessageBoxSink(const char* text, const char* caption);

// A pixel canvas that is put on a window with XPutImage.
struct Canvas {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  void Resize(int width, int height)
  {
    w = width;
    h = height;
    px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), kBack);
  }
  void Fill(int x, int y, int ww, int hh, uint32_t c) { PlatFillRect(px.data(), w, w, h, x, y, ww, hh, c); }
  void Frame(int x, int y, int ww, int hh, uint32_t c)
  {
    Fill(x, y, ww, 1, c);
    Fill(x, y + hh - 1, ww, 1, c);
    Fill(x, y, 1, hh, c);
    Fill(x + ww - 1, y, 1, hh, c);
  }
  void Text(int x, int y, const std::string& s, uint32_t c) { PlatFontDrawText(px.data(), w, w, h, x, y, s.c_str(), c); }
};

// Pixels of the caller put on a window or pixmap (x11_window.cpp), and what
// a window manager is told of a window.
void PutPixels(Display* dpy, Window win, GC gc, const uint32_t* pixels, int stride, int bufW, int bufH,
               int sx, int sy, int w, int h, int dx, int dy);
void SetWindowOpacity(Display* dpy, Window win, uint8_t alpha);
void SetSizeHints(Display* dpy, Window win, int x, int y, int w, int h, bool resizable);
void SetDialogOwner(Display* dpy, Window win, Window ownerTop);

// The answer to a selection request as it starts out: a refusal, until the
// property that holds the data is named in it.
inline XEvent SelectionReplyTo(Display* dpy, const XSelectionRequestEvent& r)
{
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = dpy;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  reply.xselection.property = None;
  return reply;
}

// What a modal loop of the backend does with the events of the window that
// opened it, on the same connection (x11_window.cpp): moves noted, its own
// events handled as if it were pumped.
Window X11WindowXid(const X11Window* window);
void X11WindowNoteStructure(X11Window* window, const XEvent& e);
void X11WindowDispatchDuringModal(X11Window* window, XEvent& e);

// The backend's own modal windows.
PlatFileResult RunChooser(Display* dpy, Window transientFor, const PlatFileRequest& request, X11Window* owner = nullptr);
int RunMenu(Display* dpy, const PlatMenu& menu, int sx, int sy, std::atomic<bool>* cancel,
            X11Window* owner);
void ShowBox(Display* dpy, const std::string& text, const std::string& caption);

// A window of the backend's own, with a canvas, on the given connection.
struct ModalWindow {
  Display* dpy = nullptr;
  Window win = 0;
  GC gc = nullptr;
  Canvas canvas;
  ModalWindow(Display* d, int x, int y, int w, int h, bool overrideRedirect, Window transientFor,
              const char* title, uint8_t opacity = 255)
      : dpy(d)
  {
    XSetWindowAttributes a{};
    a.override_redirect = overrideRedirect ? True : False;
    a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                   StructureNotifyMask;
    win = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 1,
                        CopyFromParent, InputOutput, CopyFromParent,
                        CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    if (title) XStoreName(dpy, win, title);
    if (transientFor) SetDialogOwner(dpy, win, transientFor);
    if (!overrideRedirect) {
      SetSizeHints(dpy, win, x, y, w, h, false);
      Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
      XSetWMProtocols(dpy, win, &del, 1);
    }
    if (opacity != 255) SetWindowOpacity(dpy, win, opacity);
    gc = XCreateGC(dpy, win, 0, nullptr);
    canvas.Resize(w, h);
    XMapRaised(dpy, win);
    XFlush(dpy);
  }
  ~ModalWindow()
  {
    XFreeGC(dpy, gc);
    XDestroyWindow(dpy, win);
    XFlush(dpy);
  }
  void Put()
  {
    PutPixels(dpy, win, gc, canvas.px.data(), canvas.w, canvas.w, canvas.h, 0, 0, canvas.w, canvas.h, 0, 0);
    XFlush(dpy);
  }
};

// Waits for the next event of the connection, at most ms.
bool NextEvent(Display* dpy, XEvent* e, int ms);

}  // namespace x11_backend
