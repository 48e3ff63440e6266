// The X11 backend's windows: top-levels and children of the host's window
// on connections of their own, used from the thread that pumps them; their
// events, painting, cursors, keyboard focus, file drops and drags (XDND),
// drag images, and what a window manager is told of them.
#include "platform/clock.h"
#include "platform/gui/backends.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/font.h"
#include "platform/message_box.h"
#include "internal/x11_shared.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace x11_backend;

namespace {

unsigned Mods(unsigned state)
{
  unsigned m = 0;
  if (state & ShiftMask) m |= kPlatModShift;
  if (state & ControlMask) m |= kPlatModCtrl;
  if (state & Mod1Mask) m |= kPlatModAlt;
  return m;
}

int KeysymToKey(KeySym ks)
{
  switch (ks) {
    case XK_BackSpace: return kPlatKeyBack;
    case XK_Return:
    case XK_KP_Enter: return kPlatKeyReturn;
    case XK_Escape: return kPlatKeyEscape;
    case XK_Left: return kPlatKeyLeft;
    case XK_Up: return kPlatKeyUp;
    case XK_Right: return kPlatKeyRight;
    case XK_Down: return kPlatKeyDown;
    case XK_Delete: return kPlatKeyDelete;
    default: return 0;
  }
}

// Every key a window system needs, as virtual keys.
int KeysymToKeyFull(KeySym ks)
{
  if (int k = KeysymToKey(ks)) return k;
  if (ks >= XK_a && ks <= XK_z) return static_cast<int>('A' + (ks - XK_a));
  if (ks >= XK_A && ks <= XK_Z) return static_cast<int>('A' + (ks - XK_A));
  if (ks >= XK_0 && ks <= XK_9) return static_cast<int>('0' + (ks - XK_0));
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<int>(96 + (ks - XK_KP_0));
  if (ks >= XK_F1 && ks <= XK_F12) return static_cast<int>(112 + (ks - XK_F1));
  switch (ks) {
    case XK_Tab:
    case XK_ISO_Left_Tab: return 9;
    case XK_space: return 32;
    case XK_Prior: return 33;
    case XK_Next: return 34;
    case XK_End: return 35;
    case XK_Home: return 36;
    case XK_Insert: return 45;
    default: return 0;
  }
}

// text/uri-list: one URI a line, comments after '#'; local files only.
std::vector<std::string> ParseUriList(const std::string& text)
{
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < text.size() && paths.size() < 64) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0) continue;
    std::string rest = line.substr(7);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) continue;
    const std::string host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") {
      char name[256] = {};
      gethostname(name, sizeof name - 1);
      if (host != name) continue;
    }
    std::string path;
    for (size_t i = slash; i < rest.size(); ++i) {
      if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
        path.push_back(static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16)));
        i += 2;
      } else {
        path.push_back(rest[i]);
      }
    }
    if (!path.empty() && path.find('\0') == std::string::npos && path.size() < 4096) paths.push_back(path);
  }
  return paths;
}
std::string UriOf(const std::string& path)
{
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-_.~", c)) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

}  // namespace

namespace x11_backend {

void PutPixels(Display* dpy, Window win, GC gc, const uint32_t* pixels, int stride, int bufW, int bufH,
               int sx, int sy, int w, int h, int dx, int dy)
{
  if (w <= 0 || h <= 0) return;
  int screen = DefaultScreen(dpy);
  Visual* visual = DefaultVisual(dpy, screen);
  int depth = DefaultDepth(dpy, screen);
  if (depth < 24) return;  // TrueColor 24/32-bit screens only
  XImage* image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                               static_cast<unsigned>(bufW), static_cast<unsigned>(bufH), 32, stride * 4);
  if (!image) return;
  XPutImage(dpy, win, gc, image, sx, sy, dx, dy, static_cast<unsigned>(w), static_cast<unsigned>(h));
  image->data = nullptr;  // the pixels are the caller's
  XDestroyImage(image);
}

// What a window manager reads before it places a top-level window: the
// place and size we chose (user-given, so it is not overruled), and for a
// window of fixed size the same size as its smallest and largest.
void SetSizeHints(Display* dpy, Window win, int x, int y, int w, int h, bool resizable)
{
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  hints->flags = USPosition | PPosition | USSize | PSize;
  hints->x = x;
  hints->y = y;
  hints->width = w;
  hints->height = h;
  if (!resizable) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = w;
    hints->min_height = hints->max_height = h;
  }
  XSetWMNormalHints(dpy, win, hints);
  XFree(hints);
}

// A dialog's owner for the window manager: the owner's top-level window.
void SetDialogOwner(Display* dpy, Window win, Window ownerTop)
{
  if (ownerTop) XSetTransientForHint(dpy, win, ownerTop);
  const Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(dpy, win, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
}

// The opacity a compositing manager gives a window (255: the property goes,
// the window is opaque).
void SetWindowOpacity(Display* dpy, Window win, uint8_t alpha)
{
  const Atom opacity = XInternAtom(dpy, "_NET_WM_WINDOW_OPACITY", False);
  if (alpha == 255) {
    XDeleteProperty(dpy, win, opacity);
    return;
  }
  // 0..255 spread over the full 32-bit range; Xlib wants format 32 as longs.
  const unsigned long value = static_cast<unsigned long>(alpha) * 0x01010101ul;
  XChangeProperty(dpy, win, opacity, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
}

class X11Window final : public PlatNativeWindow {
 public:
  X11Window(Display* dpy, Window parent, bool topLevel, PlatEventSink* sink)
      : PlatNativeWindow(sink), dpy_(dpy), parent_(parent), topLevel_(topLevel)
  {
    if (pipe(wake_) == 0) {
      fcntl(wake_[0], F_SETFL, O_NONBLOCK);
      fcntl(wake_[1], F_SETFL, O_NONBLOCK);
    }
    ++gLiveWindows;
    PlatSetMessageBoxSink(&MessageBoxSink);
  }

  bool Build(const char* title, int x, int y, int w, int h)
  {
    int screen = DefaultScreen(dpy_);
    // The host's window must be a window of this display before anything
    // is made in it: a parent that is none is refused, never used.
    ErrorTrap trap(dpy_);
    XWindowAttributes pa;
    if (!XGetWindowAttributes(dpy_, parent_, &pa) || trap.Failed()) return false;
    win_ = XCreateSimpleWindow(dpy_, parent_, x, y, static_cast<unsigned>(std::max(w, 1)),
                               static_cast<unsigned>(std::max(h, 1)), 0, BlackPixel(dpy_, screen),
                               BlackPixel(dpy_, screen));
    XSelectInput(dpy_, win_,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                     KeyReleaseMask | FocusChangeMask | StructureNotifyMask | EnterWindowMask | LeaveWindowMask);
    gc_ = XCreateGC(dpy_, win_, 0, nullptr);
    w_ = w;
    h_ = h;
    x_ = x;
    y_ = y;
    InternDndAtoms();
    if (topLevel_) {
      XStoreName(dpy_, win_, title ? title : "");
      SetSizeHints(dpy_, win_, x_, y_, std::max(w, 1), std::max(h, 1), resizable_);
      deleteAtom_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
      XSetWMProtocols(dpy_, win_, &deleteAtom_, 1);
    } else {
      XMapWindow(dpy_, win_);
      visible_ = true;
    }
    if (trap.Failed()) return false;
    {
      std::lock_guard<std::mutex> lock(gWindowsMutex);
      gWindows.push_back(this);
    }
    const char* name = DisplayString(dpy_);
    std::lock_guard<std::mutex> lock(gPointerMutex);
    gPointerDisplay = name ? name : "";
    return true;
  }

  ~X11Window() override
  {
    {
      std::lock_guard<std::mutex> lock(gWindowsMutex);
      gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), this), gWindows.end());
    }
    if (win_) {
      for (auto& c : cursors_)
        if (c) XFreeCursor(dpy_, c);
      if (custom_) XFreeCursor(dpy_, custom_);
      if (gc_) XFreeGC(dpy_, gc_);
      XDestroyWindow(dpy_, win_);
      XSync(dpy_, False);
    }
    CloseDisplay(dpy_);
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
    if (--gLiveWindows == 0) {
      PlatSetMessageBoxSink(nullptr);
      gPointerKnown.store(false);
      PlatX11ClipboardLastWindowGone();
    }
  }

  PlatBackend Backend() const override { return PlatBackend::kX11; }
  PlatWindowHandle Handle() const override
  {
    return reinterpret_cast<PlatWindowHandle>(static_cast<uintptr_t>(win_));
  }
  Window Xid() const { return win_; }
  Display* Dpy() const { return dpy_; }

  bool Show() override
  {
    XMapRaised(dpy_, win_);
    XFlush(dpy_);
    visible_ = true;
    return true;
  }
  bool Hide() override
  {
    XUnmapWindow(dpy_, win_);
    XFlush(dpy_);
    visible_ = false;
    return true;
  }
  bool IsVisible() const override { return visible_; }
  bool Resize(int width, int height) override
  {
    if (width <= 0 || height <= 0) return false;
    if (width == w_ && height == h_) return true;  // nothing to ask the server
    w_ = width;
    h_ = height;
    if (topLevel_) SetSizeHints(dpy_, win_, x_, y_, width, height, resizable_);
    configSerial_ = NextRequest(dpy_);
    XResizeWindow(dpy_, win_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(dpy_);
    if (PlatEventSink* s = Sink()) s->OnPlatSize(width, height);
    return true;
  }
  bool Move(int x, int y) override
  {
    x_ = x;
    y_ = y;
    {
      std::lock_guard<std::mutex> lock(originMutex_);
      originKnown_ = false;
    }
    if (topLevel_) SetSizeHints(dpy_, win_, x_, y_, std::max(w_, 1), std::max(h_, 1), resizable_);
    configSerial_ = NextRequest(dpy_);
    XMoveWindow(dpy_, win_, x, y);
    XFlush(dpy_);
    return true;
  }
  void SetResizable(bool resizable) override
  {
    if (!topLevel_ || resizable == resizable_) return;
    resizable_ = resizable;
    SetSizeHints(dpy_, win_, x_, y_, std::max(w_, 1), std::max(h_, 1), resizable_);
    XFlush(dpy_);
  }
  void SetTransientFor(PlatNativeWindow* owner) override
  {
    if (!topLevel_ || !owner || owner->Backend() != PlatBackend::kX11) return;
    const Window ownerId = static_cast<Window>(reinterpret_cast<uintptr_t>(owner->Handle()));
    SetDialogOwner(dpy_, win_, ownerId ? TopOf(ownerId) : 0);
    XFlush(dpy_);
  }
  void GetClientSize(int* width, int* height) const override
  {
    if (width) *width = w_;
    if (height) *height = h_;
  }
  bool ClientToScreen(int* x, int* y) const override
  {
    int ox = 0, oy = 0;
    if (!Origin(&ox, &oy)) return false;
    *x += ox;
    *y += oy;
    return true;
  }
  bool ScreenToClient(int* x, int* y) const override
  {
    int ox = 0, oy = 0;
    if (!Origin(&ox, &oy)) return false;
    *x -= ox;
    *y -= oy;
    return true;
  }
  bool GetParentClientSize(int* width, int* height) const override
  {
    Window root;
    int x, y;
    unsigned w, h, b, d;
    if (!XGetGeometry(dpy_, parent_, &root, &x, &y, &w, &h, &b, &d)) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
  }
  bool ResizeParent(int width, int height) override
  {
    if (topLevel_ || width <= 0 || height <= 0) return false;
    ErrorTrap trap(dpy_);
    XResizeWindow(dpy_, parent_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    return !trap.Failed();
  }
  bool ResizeAncestors(int dx, int dy) override
  {
    if (topLevel_) return false;
    // Up from the parent to the host's top-level window: the one a window
    // manager marked (WM_STATE), or the child of the root without one.
    const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
    std::vector<std::pair<Window, std::pair<int, int>>> chain;
    ErrorTrap trap(dpy_);
    for (Window w = parent_; w && chain.size() < 32;) {
      Window root = 0, up = 0, *kids = nullptr;
      int x, y;
      unsigned width, height, border, depth, count = 0;
      if (!XGetGeometry(dpy_, w, &root, &x, &y, &width, &height, &border, &depth)) break;
      chain.push_back({w, {static_cast<int>(width), static_cast<int>(height)}});
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(dpy_, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);
      if (data) XFree(data);
      if (type != None || !XQueryTree(dpy_, w, &root, &up, &kids, &count)) break;
      if (kids) XFree(kids);
      if (up == root) break;
      w = up;
    }
    for (const auto& [w, size] : chain)
      XResizeWindow(dpy_, w, static_cast<unsigned>(std::max(size.first + dx, 1)),
                    static_cast<unsigned>(std::max(size.second + dy, 1)));
    return !trap.Failed() && !chain.empty();
  }

  void Invalidate(const PlatRect* area) override
  {
    PlatRect r = area ? *area : PlatRect{0, 0, w_, h_};
    std::lock_guard<std::mutex> lock(paintMutex_);
    if (paintPending_) {
      paint_.left = std::min(paint_.left, r.left);
      paint_.top = std::min(paint_.top, r.top);
      paint_.right = std::max(paint_.right, r.right);
      paint_.bottom = std::max(paint_.bottom, r.bottom);
    } else {
      paint_ = r;
      paintPending_ = true;
    }
    WakeFd();
  }

  void Present(const uint32_t* pixels, int stride, int bufferWidth, int bufferHeight,
               const PlatRect& source, int dstX, int dstY) override
  {
    if (!pixels) return;
    int sx = std::max(source.left, 0), sy = std::max(source.top, 0);
    dstX += sx - source.left;
    dstY += sy - source.top;
    int ex = std::min(source.right, bufferWidth), ey = std::min(source.bottom, bufferHeight);
    PutPixels(dpy_, win_, gc_, pixels, stride, bufferWidth, bufferHeight, sx, sy, ex - sx, ey - sy, dstX, dstY);
    XFlush(dpy_);
  }

  void SetOpacity(uint8_t alpha) override
  {
    SetWindowOpacity(dpy_, win_, alpha);
    XFlush(dpy_);
  }

  void SetCursor(PlatCursor cursor) override
  {
    static const unsigned kShapes[6] = {XC_left_ptr, XC_xterm, XC_crosshair, XC_watch, XC_hand2,
                                        XC_sb_h_double_arrow};
    int i = static_cast<int>(cursor);
    if (i < 0 || i > 5 || i == current_) return;
    if (!cursors_[i]) cursors_[i] = XCreateFontCursor(dpy_, kShapes[i]);
    XDefineCursor(dpy_, win_, cursors_[i]);
    XFlush(dpy_);
    current_ = i;
  }

  int EventFd() const override { return ConnectionNumber(dpy_); }

  void SetCursorImage(int width, int height, int hotX, int hotY, const uint8_t* andMask,
                      const uint8_t* xorMask) override
  {
    if (width <= 0 || height <= 0 || !andMask || !xorMask) return;
    // X takes a shape (the pixels drawn) and a source (their colour): drawn
    // where the AND bit is clear, white where the XOR bit is set.
    const int stride = (width + 7) / 8;
    std::vector<unsigned char> shape(static_cast<size_t>(stride) * height), source(shape.size());
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y) * stride + x / 8;
        const unsigned char bit = static_cast<unsigned char>(0x80 >> (x % 8));
        const bool drawn = !(andMask[i] & bit);
        const bool white = xorMask[i] & bit;
        // XBM bitmaps are least significant bit first.
        const unsigned char xbit = static_cast<unsigned char>(1u << (x % 8));
        if (drawn) shape[i] |= xbit;
        if (white) source[i] |= xbit;
      }
    Window root = DefaultRootWindow(dpy_);
    Pixmap src = XCreateBitmapFromData(dpy_, root, reinterpret_cast<const char*>(source.data()),
                                       static_cast<unsigned>(width), static_cast<unsigned>(height));
    Pixmap mask = XCreateBitmapFromData(dpy_, root, reinterpret_cast<const char*>(shape.data()),
                                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    Cursor c = XCreatePixmapCursor(dpy_, src, mask, &white, &black, static_cast<unsigned>(std::clamp(hotX, 0, width - 1)),
                                   static_cast<unsigned>(std::clamp(hotY, 0, height - 1)));
    XFreePixmap(dpy_, src);
    XFreePixmap(dpy_, mask);
    XDefineCursor(dpy_, win_, c);
    if (custom_) XFreeCursor(dpy_, custom_);
    custom_ = c;
    current_ = -1;
    XFlush(dpy_);
  }

  void PumpEvents(int timeoutMs) override
  {
    ShowQueuedBoxes();
    // A pump that finds nothing costs one poll. Flushing and reading the
    // connection cost system calls even when there is nothing to send or
    // read, so they wait for a reason: a request sent since the last look
    // (to be flushed), or a socket that poll found readable. Events a reply
    // brought along are in the queue already, which costs nothing to ask.
    bool look = false;
    bool queued = false;
    if (SentSinceLook()) {
      queued = XPending(dpy_) > 0;  // flushes, and reads what is there
      lookedAt_.store(XNextRequest(dpy_));
    } else {
      queued = XEventsQueued(dpy_, QueuedAlready) > 0;
    }
    if (timeoutMs > 0 && !queued && !PaintPending() && !woken_.load()) {
      // The clipboard's requests wake a waiting pump too.
      const int clip = PlatDesktopClipboardFd();
      pollfd fds[3] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}, {clip, POLLIN, 0}};
      look = poll(fds, clip >= 0 ? 3 : 2, timeoutMs) > 0 && fds[0].revents != 0;
    } else {
      look = true;
    }
    PlatDesktopClipboardServe();
    if (woken_.exchange(false)) {
      char buf[64];
      while (read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    if (look || queued) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        Dispatch(e);
      }
      lookedAt_.store(XNextRequest(dpy_));
    }
    PlatRect r;
    if (TakePaint(&r))
      if (PlatEventSink* s = Sink()) s->OnPlatPaint(r);
  }

  // Whether a request went out (or waits in the buffer) since the pump last
  // flushed and read the connection.
  bool SentSinceLook() const { return XNextRequest(dpy_) != lookedAt_.load(); }

  void Wake() override { WakeFd(); }

  int TrackMenu(const PlatMenu& menu, int x, int y, std::atomic<bool>* cancel) override
  {
    return RunMenu(dpy_, menu, x, y, cancel, this);
  }
  PlatFileResult RunFileChooser(const PlatFileRequest& request) override
  {
    return RunChooser(dpy_, topLevel_ ? win_ : TopOf(win_), request, this);
  }

  // --- Drag and drop of files with other applications (XDND, version 5) ---

  void AcceptFileDrops(bool accept) override
  {
    if (accept) {
      const long version = 5;
      XChangeProperty(dpy_, win_, dnd_.aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
    } else {
      XDeleteProperty(dpy_, win_, dnd_.aware);
    }
    XFlush(dpy_);
  }

  uint32_t DragFilesOutside(int screenX, int screenY, const std::vector<std::string>& paths, uint32_t allowed) override
  {
    out_.paths = paths;
    out_.allowed = allowed;
    const Window target = AwareWindowAt(screenX, screenY);
    if (target != out_.target) {
      LeaveOutside();
      out_.paths = paths;
      out_.allowed = allowed;
      out_.target = target;
      out_.effect = 0;
      if (target) {
        XSetSelectionOwner(dpy_, dnd_.selection, win_, CurrentTime);
        Send(target, dnd_.enter, static_cast<long>(win_), 5L << 24, static_cast<long>(dnd_.uriList), 0, 0);
      }
    }
    if (!out_.target) return 0;
    Send(out_.target, dnd_.position, static_cast<long>(win_), 0, (static_cast<long>(screenX) << 16) | (screenY & 0xFFFF),
         CurrentTime, static_cast<long>(ActionAtom(PreferredEffect(allowed))));
    XFlush(dpy_);
    // The status comes back asynchronously; what is known so far counts.
    WaitFor([this] { return out_.answered; }, 50);
    out_.answered = false;
    return out_.effect;
  }

  uint32_t DropFilesOutside(int screenX, int screenY, const std::vector<std::string>& paths, uint32_t allowed) override
  {
    DragFilesOutside(screenX, screenY, paths, allowed);
    if (!out_.target || !out_.effect) {
      LeaveOutside();
      return 0;
    }
    out_.finished = false;
    Send(out_.target, dnd_.drop, static_cast<long>(win_), 0, CurrentTime, 0, 0);
    XFlush(dpy_);
    // The target asks for the files (the selection) and says when it is done.
    WaitFor([this] { return out_.finished; }, 3000);
    const uint32_t effect = out_.finished ? out_.finishedEffect : 0;
    out_ = OutgoingDrag{};
    return effect;
  }

  PlatDragImage* CreateDragImage(const uint32_t* pixels, int width, int height) override;

  void LeaveOutside() override
  {
    if (out_.target) {
      Send(out_.target, dnd_.leave, static_cast<long>(win_), 0, 0, 0, 0);
      XFlush(dpy_);
    }
    out_ = OutgoingDrag{};
  }

  void TakeKeyboard(bool take) override
  {
    XSetInputFocus(dpy_, take ? win_ : parent_, RevertToParent, CurrentTime);
    XFlush(dpy_);
  }

  // A structure event of the window or an ancestor: the origin is to be
  // asked again, and after a change of parents the ancestors too.
  void NoteStructure(const XEvent& e)
  {
    const bool ours = e.xany.window == win_;
    std::lock_guard<std::mutex> lock(originMutex_);
    if (!ours && std::find(ancestors_.begin(), ancestors_.end(), e.xany.window) == ancestors_.end()) return;
    if (e.type == ConfigureNotify || e.type == ReparentNotify || e.type == MapNotify || e.type == GravityNotify) originKnown_ = false;
    if (e.type == ReparentNotify) ancestorsWatched_ = false;
  }

  // Events of the editor window while a modal loop of this connection runs.
  void DispatchDuringModal(XEvent& e)
  {
    if (e.xany.window != win_) return;
    if (e.type == Expose || e.type == ConfigureNotify || e.type == DestroyNotify) Dispatch(e);
    // What a menu or chooser uncovered is shown again at once, not when it closes.
    PlatRect r;
    if (e.type == Expose && e.xexpose.count == 0 && TakePaint(&r))
      if (PlatEventSink* s = Sink()) s->OnPlatPaint(r);
  }

 private:
  Window TopOf(Window w) const
  {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window cur = w;
    for (int guard = 0; guard < 32; ++guard) {
      if (!XQueryTree(dpy_, cur, &root, &parent, &kids, &n)) break;
      if (kids) XFree(kids);
      if (parent == root || !parent) return cur;
      cur = parent;
    }
    return cur;
  }

  bool HasQueuedEvents() override { return XEventsQueued(dpy_, QueuedAlready) > 0 || SentSinceLook() || PaintPending(); }

  void WakeFd()
  {
    // One byte until the pump takes it: a window invalidated many times
    // between two pumps writes once.
    if (wake_[1] >= 0 && !woken_.exchange(true)) {
      char c = 1;
      ssize_t r = write(wake_[1], &c, 1);
      (void)r;
    }
  }
  bool PaintPending()
  {
    std::lock_guard<std::mutex> lock(paintMutex_);
    return paintPending_;
  }
  bool TakePaint(PlatRect* r)
  {
    std::lock_guard<std::mutex> lock(paintMutex_);
    if (!paintPending_) return false;
    *r = paint_;
    paintPending_ = false;
    return true;
  }

  void ShowQueuedBoxes()
  {
    for (;;) {
      std::pair<std::string, std::string> box;
      {
        std::lock_guard<std::mutex> lock(gBoxMutex);
        if (gBoxes.empty()) return;
        box = gBoxes.front();
        gBoxes.pop_front();
      }
      ShowBox(dpy_, box.first, box.second);
    }
  }

  // The window's top-left corner on the screen. Asked of the server once and
  // kept until the window or one of its ancestors (the host's windows, a
  // window manager's frame) moves or changes parents, whose structure
  // events this connection watches for that: pages that map points many
  // times a second then cost the server nothing.
  bool Origin(int* x, int* y) const
  {
    std::lock_guard<std::mutex> lock(originMutex_);
    if (!originKnown_) {
      if (!ancestorsWatched_) {
        ancestors_.clear();
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        for (Window cur = win_; cur && ancestors_.size() < 32; cur = parent) {
          if (!XQueryTree(dpy_, cur, &root, &parent, &kids, &n)) break;
          if (kids) XFree(kids);
          if (!parent || parent == root) break;
          ancestors_.push_back(parent);
          XSelectInput(dpy_, parent, StructureNotifyMask);
        }
        ancestorsWatched_ = true;
      }
      Window child;
      if (!XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &originX_, &originY_, &child)) return false;
      originKnown_ = true;
    }
    *x = originX_;
    *y = originY_;
    return true;
  }
  void Dispatch(XEvent& e)
  {
    if (e.type == ConfigureNotify || e.type == ReparentNotify || e.type == MapNotify || e.type == GravityNotify) NoteStructure(e);
    if (e.xany.window != win_) return;
    PlatEventSink* s = Sink();
    switch (e.type) {
      case Expose: {
        PlatRect r{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height};
        Invalidate(&r);
        break;
      }
      case ButtonPress:
      case ButtonRelease: {
        int b = e.xbutton.button == Button1 ? 0 : e.xbutton.button == Button3 ? 1
                                                : e.xbutton.button == Button2 ? 2 : -1;
        NotePointer(e.xbutton.x_root, e.xbutton.y_root);
        if (b < 0) break;  // wheel
        PlatMouseEvent ev = clicks_.Translate(b, e.type == ButtonPress ? 0 : 1, e.xbutton.x, e.xbutton.y);
        if (s) s->OnPlatMouse(ev, e.xbutton.x, e.xbutton.y, Mods(e.xbutton.state));
        break;
      }
      case MotionNotify:
        NotePointer(e.xmotion.x_root, e.xmotion.y_root);
        if (s) s->OnPlatMouse(PlatMouseEvent::kMove, e.xmotion.x, e.xmotion.y, Mods(e.xmotion.state));
        break;
      case EnterNotify:
      case LeaveNotify:
        NotePointer(e.xcrossing.x_root, e.xcrossing.y_root);
        break;
      case KeyPress:
      case KeyRelease: {
        char text[16] = {};
        KeySym ks = 0;
        int n = XLookupString(&e.xkey, text, sizeof text - 1, &ks, nullptr);
        unsigned mods = Mods(e.xkey.state);
        int key = FullKeyboard() ? KeysymToKeyFull(ks) : KeysymToKey(ks);
        if (e.type == KeyPress) {
          if (key) RouteKey(PlatKeyEvent::kDown, key, mods);
          for (int i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == 127) continue;  // Delete is a key, not a character
            RouteKey(PlatKeyEvent::kChar, c, mods);
          }
        } else if (key) {
          // A key held down repeats as release and press at one time stamp:
          // only the real release counts.
          if (FullKeyboard() && XEventsQueued(dpy_, QueuedAfterReading)) {
            XEvent next;
            XPeekEvent(dpy_, &next);
            if (next.type == KeyPress && next.xkey.time == e.xkey.time && next.xkey.keycode == e.xkey.keycode) break;
          }
          RouteKey(PlatKeyEvent::kUp, key, mods);
        }
        break;
      }
      case ConfigureNotify:
        // A report the server made before it took our last move or resize
        // describes a size we have since asked to change: fed back as a new
        // size it would undo that request, and the two would chase each
        // other for ever. Only later reports (a window manager's or the
        // host's own changes among them) are news.
        if (static_cast<long>(e.xconfigure.serial - configSerial_) < 0) break;
        if (e.xconfigure.width != w_ || e.xconfigure.height != h_) {
          w_ = e.xconfigure.width;
          h_ = e.xconfigure.height;
          if (s) s->OnPlatSize(w_, h_);
        }
        break;
      case ClientMessage:
        if (e.xclient.message_type == dnd_.enter || e.xclient.message_type == dnd_.position ||
            e.xclient.message_type == dnd_.leave || e.xclient.message_type == dnd_.drop ||
            e.xclient.message_type == dnd_.status || e.xclient.message_type == dnd_.finished) {
          DndMessage(e.xclient);
          break;
        }
        if (static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom_ && s) s->OnPlatClose();
        break;
      case SelectionRequest:
        AnswerSelection(e.xselectionrequest);
        break;
      default: break;
    }
  }

  struct DndAtoms {
    Atom aware = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0, selection = 0, typeList = 0;
    Atom copy = 0, move = 0, link = 0, uriList = 0, property = 0, targets = 0;
  };
  struct IncomingDrag {
    Window source = 0;
    bool offersFiles = false;
    bool fetched = false;
    std::vector<std::string> paths;
    int x = 0, y = 0;
    uint32_t allowed = 0;
    uint32_t effect = 0;
  };
  struct OutgoingDrag {
    Window target = 0;
    std::vector<std::string> paths;
    uint32_t allowed = 0;
    uint32_t effect = 0;
    bool answered = false;
    bool finished = false;
    uint32_t finishedEffect = 0;
  };

  void InternDndAtoms()
  {
    static const char* const kNames[15] = {"XdndAware",     "XdndEnter",      "XdndPosition",   "XdndStatus",
                                           "XdndLeave",     "XdndDrop",       "XdndFinished",   "XdndSelection",
                                           "XdndTypeList",  "XdndActionCopy", "XdndActionMove", "XdndActionLink",
                                           "text/uri-list", "NIMBRA_XDND",    "TARGETS"};
    Atom a[15];
    XInternAtoms(dpy_, const_cast<char**>(kNames), 15, False, a);
    dnd_ = DndAtoms{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14]};
  }

  Atom ActionAtom(uint32_t effect) const
  {
    if (effect & 1) return dnd_.copy;
    if (effect & 2) return dnd_.move;
    if (effect & 4) return dnd_.link;
    return None;
  }
  uint32_t EffectOf(Atom action) const
  {
    if (action == dnd_.copy) return 1;
    if (action == dnd_.move) return 2;
    if (action == dnd_.link) return 4;
    return 0;
  }
  static uint32_t PreferredEffect(uint32_t allowed)
  {
    if (allowed & 1) return 1;
    if (allowed & 2) return 2;
    return allowed & 4;
  }

  void Send(Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
  {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy_;
    ev.xclient.window = to;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(dpy_, to, False, NoEventMask, &ev);
  }

  // Handles this connection's events until done() or the time is up.
  template <class F>
  void WaitFor(F done, int ms)
  {
    const uint32_t start = PlatTimeMs();
    XFlush(dpy_);
    while (!done()) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        Dispatch(e);
        if (done()) return;
      }
      const int left = ms - static_cast<int>(PlatTimeMs() - start);
      if (left <= 0) return;
      pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&fd, 1, std::min(left, 20));
    }
  }

  // The deepest window under a screen point that takes drops (ours excluded).
  Window AwareWindowAt(int x, int y)
  {
    Window root = DefaultRootWindow(dpy_), cur = root, found = 0;
    for (int depth = 0; depth < 32; ++depth) {
      Window child = 0;
      int cx = 0, cy = 0;
      if (!XTranslateCoordinates(dpy_, root, cur, x, y, &cx, &cy, &child) || !child) break;
      cur = child;
      if (cur == win_) return 0;
      Atom type = 0;
      int format = 0;
      unsigned long n = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(dpy_, cur, dnd_.aware, 0, 1, False, XA_ATOM, &type, &format, &n, &after, &data) == Success) {
        if (data && n == 1 && format == 32) found = cur;
        if (data) XFree(data);
      }
    }
    return found;
  }

  void FetchFiles(Time time)
  {
    in_.fetched = true;
    if (!in_.offersFiles) return;
    XDeleteProperty(dpy_, win_, dnd_.property);
    XConvertSelection(dpy_, dnd_.selection, dnd_.uriList, dnd_.property, win_, time);
    XFlush(dpy_);
    bool got = false;
    XEvent ev{};
    const uint32_t start = PlatTimeMs();
    while (PlatTimeMs() - start < 1000) {
      if (XCheckTypedWindowEvent(dpy_, win_, SelectionNotify, &ev)) {
        got = true;
        break;
      }
      pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
      poll(&fd, 1, 10);
    }
    if (!got || ev.xselection.property == None) return;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // At most 64 KiB of names.
    if (XGetWindowProperty(dpy_, win_, dnd_.property, 0, 16384, True, AnyPropertyType, &type, &format, &n, &after, &data) !=
        Success)
      return;
    if (data && format == 8) in_.paths = ParseUriList(std::string(reinterpret_cast<const char*>(data), n));
    if (data) XFree(data);
  }

  void DndMessage(const XClientMessageEvent& m)
  {
    PlatEventSink* sink = Sink();
    const Atom t = m.message_type;
    if (t == dnd_.status) {
      if (static_cast<Window>(m.data.l[0]) == out_.target) {
        out_.effect = (m.data.l[1] & 1) ? EffectOf(static_cast<Atom>(m.data.l[4])) & out_.allowed : 0;
        if ((m.data.l[1] & 1) && !out_.effect) out_.effect = PreferredEffect(out_.allowed);
        out_.answered = true;
      }
      return;
    }
    if (t == dnd_.finished) {
      if (static_cast<Window>(m.data.l[0]) == out_.target) {
        out_.finished = true;
        out_.finishedEffect = (m.data.l[1] & 1) ? (EffectOf(static_cast<Atom>(m.data.l[2])) ? EffectOf(static_cast<Atom>(m.data.l[2]))
                                                                                             : out_.effect)
                                                : 0;
      }
      return;
    }
    if (t == dnd_.enter) {
      in_ = IncomingDrag{};
      in_.source = static_cast<Window>(m.data.l[0]);
      if (m.data.l[1] & 1) {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(dpy_, in_.source, dnd_.typeList, 0, 64, False, XA_ATOM, &type, &format, &n, &after, &data) ==
                Success && data) {
          const Atom* atoms = reinterpret_cast<const Atom*>(data);
          for (unsigned long i = 0; i < n; ++i) in_.offersFiles = in_.offersFiles || atoms[i] == dnd_.uriList;
          XFree(data);
        }
      } else {
        for (int i = 2; i < 5; ++i) in_.offersFiles = in_.offersFiles || static_cast<Atom>(m.data.l[i]) == dnd_.uriList;
      }
      return;
    }
    if (static_cast<Window>(m.data.l[0]) != in_.source || !in_.source) return;
    unsigned mods = 0;
    {
      Window r, c;
      int rx, ry, wx, wy;
      unsigned mask = 0;
      if (XQueryPointer(dpy_, win_, &r, &c, &rx, &ry, &wx, &wy, &mask)) mods = Mods(mask);
    }
    if (t == dnd_.position) {
      const int rx = static_cast<int>((m.data.l[2] >> 16) & 0xFFFF), ry = static_cast<int>(m.data.l[2] & 0xFFFF);
      Window child;
      XTranslateCoordinates(dpy_, DefaultRootWindow(dpy_), win_, rx, ry, &in_.x, &in_.y, &child);
      if (!in_.fetched) FetchFiles(static_cast<Time>(m.data.l[3]));
      in_.allowed = EffectOf(static_cast<Atom>(m.data.l[4])) | 1;
      in_.effect = (!in_.paths.empty() && sink) ? sink->OnPlatDragFiles(in_.x, in_.y, in_.paths, mods, in_.allowed) & in_.allowed : 0;
      Send(in_.source, dnd_.status, static_cast<long>(win_), (in_.effect ? 1 : 0) | 2, 0, 0,
           static_cast<long>(ActionAtom(in_.effect)));
      XFlush(dpy_);
      return;
    }
    if (t == dnd_.leave) {
      if (sink && !in_.paths.empty()) sink->OnPlatDragFilesLeave();
      in_ = IncomingDrag{};
      return;
    }
    if (t == dnd_.drop) {
      if (!in_.fetched) FetchFiles(static_cast<Time>(m.data.l[2]));
      uint32_t effect = 0;
      if (sink && !in_.paths.empty()) effect = sink->OnPlatDropFileList(in_.x, in_.y, in_.paths, mods, in_.allowed) & in_.allowed;
      Send(in_.source, dnd_.finished, static_cast<long>(win_), effect ? 1 : 0, static_cast<long>(ActionAtom(effect)), 0, 0);
      XFlush(dpy_);
      in_ = IncomingDrag{};
    }
  }

  // Another application asks for the files of our drag.
  void AnswerSelection(const XSelectionRequestEvent& r)
  {
    XEvent reply = SelectionReplyTo(dpy_, r);
    if (r.selection == dnd_.selection && !out_.paths.empty()) {
      const Atom prop = r.property != None ? r.property : r.target;
      if (r.target == dnd_.uriList) {
        std::string list;
        for (const std::string& p : out_.paths) list += UriOf(p) + "\r\n";
        XChangeProperty(dpy_, r.requestor, prop, dnd_.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        reply.xselection.property = prop;
      } else if (r.target == dnd_.targets) {
        const Atom targets[2] = {dnd_.targets, dnd_.uriList};
        XChangeProperty(dpy_, r.requestor, prop, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(targets), 2);
        reply.xselection.property = prop;
      }
    }
    XSendEvent(dpy_, r.requestor, False, NoEventMask, &reply);
    XFlush(dpy_);
  }

  DndAtoms dnd_;
  IncomingDrag in_;
  OutgoingDrag out_;

  Display* dpy_;
  Window parent_;
  bool topLevel_;
  Window win_ = 0;
  GC gc_ = nullptr;
  Atom deleteAtom_ = 0;
  int w_ = 0, h_ = 0;
  int x_ = 0, y_ = 0;  // the place last asked for (top-levels: the hints' place)
  bool resizable_ = true;
  unsigned long configSerial_ = 0;  // the request number of our last move or resize
  mutable std::mutex originMutex_;
  mutable bool originKnown_ = false;
  mutable bool ancestorsWatched_ = false;
  mutable int originX_ = 0, originY_ = 0;
  mutable std::vector<Window> ancestors_;
  bool visible_ = false;
  int wake_[2] = {-1, -1};
  std::atomic<bool> woken_{false};  // a byte waits in the wake pipe
  std::atomic<unsigned long> lookedAt_{0};  // the next request's number when the pump last flushed and read
  Cursor cursors_[6] = {};
  Cursor custom_ = 0;
  int current_ = -1;
  std::mutex paintMutex_;
  bool paintPending_ = false;
  PlatRect paint_;
  PlatClickTracker clicks_;
};

// ---------------------------------------------------------------------------
// Drag images.

// An override-redirect window whose background is the image, so the server
// redraws it without us; it selects no input.
class X11DragImage final : public PlatDragImage {
 public:
  X11DragImage(Display* dpy, const uint32_t* pixels, int width, int height) : dpy_(dpy)
  {
    const int screen = DefaultScreen(dpy_);
    const Window root = RootWindow(dpy_, screen);
    pixmap_ = XCreatePixmap(dpy_, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            static_cast<unsigned>(DefaultDepth(dpy_, screen)));
    GC gc = XCreateGC(dpy_, pixmap_, 0, nullptr);
    PutPixels(dpy_, pixmap_, gc, pixels, width, width, height, 0, 0, width, height, 0, 0);
    XFreeGC(dpy_, gc);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixmap = pixmap_;
    win_ = XCreateWindow(dpy_, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent,
                         InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixmap, &a);
    XFlush(dpy_);
  }
  ~X11DragImage() override
  {
    XDestroyWindow(dpy_, win_);
    XFreePixmap(dpy_, pixmap_);
    XFlush(dpy_);
  }
  void Move(int screenX, int screenY) override
  {
    XMoveWindow(dpy_, win_, screenX, screenY);
    if (shown_) XRaiseWindow(dpy_, win_);
    XFlush(dpy_);
  }
  void Show(bool show) override
  {
    if (show == shown_) return;
    shown_ = show;
    if (show) XMapRaised(dpy_, win_);
    else XUnmapWindow(dpy_, win_);
    XFlush(dpy_);
  }

 private:
  Display* dpy_;
  Pixmap pixmap_ = 0;
  Window win_ = 0;
  bool shown_ = false;
};

PlatDragImage* X11Window::CreateDragImage(const uint32_t* pixels, int width, int height)
{
  if (!pixels || width <= 0 || height <= 0 || DefaultDepth(dpy_, DefaultScreen(dpy_)) < 24) return nullptr;
  return new X11DragImage(dpy_, pixels, width, height);
}

Window X11WindowXid(const X11Window* window) { return window->Xid(); }
void X11WindowNoteStructure(X11Window* window, const XEvent& e) { window->NoteStructure(e); }
void X11WindowDispatchDuringModal(X11Window* window, XEvent& e) { window->DispatchDuringModal(e); }

}  // namespace x11_backend

std::vector<std::string> PlatX11ParseUriList(const std::string& text) { return ParseUriList(text); }
std::string PlatX11UriOf(const std::string& path) { return UriOf(path); }

namespace {

// X resource ids use the low 29 bits.
bool IsXid(uintptr_t v) { return v != 0 && v <= 0x1FFFFFFFu; }

}  // namespace

bool PlatX11IsWindow(PlatWindowHandle handle)
{
  const uintptr_t xid = reinterpret_cast<uintptr_t>(handle);
  if (!IsXid(xid)) return false;
  Display* dpy = OpenDisplay();
  if (!dpy) return false;
  ErrorTrap trap(dpy);
  XWindowAttributes a;
  const bool window = XGetWindowAttributes(dpy, static_cast<Window>(xid), &a) && !trap.Failed();
  CloseDisplay(dpy);
  return window;
}

PlatNativeWindow* PlatX11CreateChild(PlatWindowHandle parent, int x, int y, int width, int height,
                                     PlatEventSink* sink)
{
  uintptr_t xid = reinterpret_cast<uintptr_t>(parent);
  if (!IsXid(xid)) return nullptr;
  Display* dpy = OpenDisplay();
  if (!dpy) return nullptr;
  auto* w = new X11Window(dpy, static_cast<Window>(xid), false, sink);
  if (!w->Build(nullptr, x, y, width, height)) {
    delete w;
    return nullptr;
  }
  return w;
}

PlatNativeWindow* PlatX11CreateTopLevel(const char* title, int x, int y, int width, int height,
                                        PlatEventSink* sink)
{
  Display* dpy = OpenDisplay();
  if (!dpy) return nullptr;
  auto* w = new X11Window(dpy, DefaultRootWindow(dpy), true, sink);
  if (!w->Build(title, x, y, width, height)) {
    delete w;
    return nullptr;
  }
  return w;
}

bool PlatX11GetCursorPos(int* x, int* y)
{
  if (gLiveWindows.load() == 0) return false;
  // Known from the windows' own events: nothing to ask, nothing sent.
  if (!gPointerKnown.load(std::memory_order_acquire)) {
    // Not seen yet: asked once, on the connection of a window of ours,
    // which cannot go meanwhile (the error handler takes another lock).
    std::lock_guard<std::mutex> lock(gWindowsMutex);
    if (gWindows.empty()) return false;
    X11Window* w = gWindows.back();
    Window root, child;
    int rx = 0, ry = 0, cx, cy;
    unsigned mask;
    if (!XQueryPointer(w->Dpy(), DefaultRootWindow(w->Dpy()), &root, &child, &rx, &ry, &cx, &cy, &mask)) return false;
    if (!gPointerKnown.load(std::memory_order_acquire)) NotePointer(rx, ry);
    // The reply may have brought that window's events along; its pump
    // looks again.
    w->Wake();
  }
  const uint64_t p = gPointer.load(std::memory_order_relaxed);
  *x = static_cast<int32_t>(static_cast<uint32_t>(p >> 32));
  *y = static_cast<int32_t>(static_cast<uint32_t>(p));
  return true;
}
