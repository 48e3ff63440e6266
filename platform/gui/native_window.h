#pragma once
// Native windows of the suite's user interfaces. One interface, two backends:
// headless (windows in memory, input injected by tests, see headless.h) and X11
// (Xlib, one Display connection per editor). Which backend a child window gets
// follows from its parent handle, so no code changes between tests and hosts.
//
// Threading: a native window belongs to the thread that pumps it (the editor's
// own thread once it runs). Events are delivered to the window's sink only from
// PumpEvents, or synchronously from the capture and focus hand-overs, on the
// calling thread, in the order Windows delivers them.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a host passes to effEditOpen and what a window hands its children: an
// X11 Window id (an integer below 2^32 stored in the pointer) or a headless
// window made by the headless factory.
using PlatWindowHandle = void*;

enum class PlatBackend { kHeadless, kX11 };

struct PlatRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The ten mouse events, in the order of the framework's mouse group.
enum class PlatMouseEvent {
  kLButtonDown,
  kLButtonDblClk,
  kLButtonUp,
  kRButtonDown,
  kRButtonDblClk,
  kRButtonUp,
  kMButtonDown,
  kMButtonDblClk,
  kMButtonUp,
  kMove,
};

enum PlatModifier : unsigned { kPlatModShift = 1, kPlatModCtrl = 2, kPlatModAlt = 4 };

// Virtual-key codes of the keys the framework reacts to.
enum PlatKey : int {
  kPlatKeyBack = 8,
  kPlatKeyReturn = 13,
  kPlatKeyEscape = 27,
  kPlatKeyLeft = 37,
  kPlatKeyUp = 38,
  kPlatKeyRight = 39,
  kPlatKeyDown = 40,
  kPlatKeyDelete = 46,
};

enum class PlatCursor { kArrow, kIBeam, kCross, kWait, kHand, kSizeWE };

// Receiver of a window's events. Every handler has an empty default.
class PlatEventSink {
 public:
  virtual ~PlatEventSink() = default;
  virtual void OnPlatPaint(const PlatRect& /*area*/) {}
  // Client coordinates; double clicks are already made from two presses.
  virtual void OnPlatMouse(PlatMouseEvent /*event*/, int /*x*/, int /*y*/, unsigned /*mods*/) {}
  // The capture left this window (released, or taken by another window).
  virtual void OnPlatCaptureChanged() {}
  virtual void OnPlatKeyDown(int /*key*/, unsigned /*mods*/) {}
  virtual void OnPlatKeyUp(int /*key*/, unsigned /*mods*/) {}
  // Characters, including 8, 13 and 27 for Backspace, Enter and Escape.
  virtual void OnPlatChar(int /*code*/, unsigned /*mods*/) {}
  virtual void OnPlatSetFocus() {}
  virtual void OnPlatKillFocus() {}
  virtual void OnPlatSize(int /*width*/, int /*height*/) {}
  virtual void OnPlatMove(int /*x*/, int /*y*/) {}
  // The user asked to close a top-level window; the sink decides.
  virtual void OnPlatClose() {}
  // A file was dropped on the window (ignored by the editor).
  virtual void OnPlatDropFiles() {}
  // Files that another application drags over the window (client point),
  // drops on it, or takes away again. allowed and the answer are effect bits
  // (1 copy, 2 move, 4 link; 0 refuses). Only windows that accept file drops
  // (AcceptFileDrops) hear these.
  virtual uint32_t OnPlatDragFiles(int x, int y, const std::vector<std::string>& paths, unsigned mods,
                                   uint32_t allowed)
  {
    (void)x, (void)y, (void)paths, (void)mods, (void)allowed;
    return 0;
  }
  virtual uint32_t OnPlatDropFileList(int x, int y, const std::vector<std::string>& paths, unsigned mods,
                                      uint32_t allowed)
  {
    (void)x, (void)y, (void)paths, (void)mods, (void)allowed;
    return 0;
  }
  virtual void OnPlatDragFilesLeave() {}
};

// ---------------------------------------------------------------------------
// Menus, file choosers and message boxes: modal, run inside the caller's pump.

struct PlatMenu;
struct PlatMenuItem {
  int id = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
  bool columnBreak = false;  // the item starts a new column
  bool radio = false;        // the check mark is a dot
  bool separator = false;    // a line; never chosen
  bool title = false;        // a heading of the items below it; never chosen
  const PlatMenu* submenu = nullptr;
};
struct PlatMenu {
  std::vector<PlatMenuItem> items;
  // The look of the menu's windows: a diagonal white-to-silver background,
  // and their opacity (255 opaque).
  bool gradient = false;
  uint8_t alpha = 255;
};

struct PlatFileFilter {
  std::string description;
  std::string patterns;  // ';'-separated, matched case-insensitively ("*.fxb;*.fxp")
};

struct PlatFileRequest {
  bool save = false;
  std::string title;
  std::vector<PlatFileFilter> filters;
  int filterIndex = 0;
  std::string initialName;
  std::string initialFolder;  // empty: the process's working directory (read, never changed)
  // A save's name without an extension gets this one ("fxb", no dot) before
  // anything is judged: whether the file exists and must be confirmed is
  // asked of the name that will be written. Empty: names stay as typed.
  std::string defaultExtension;
  bool mustExist = false;
  bool overwritePrompt = false;
  bool pathMustExist = false;
  // Keep (true) or hide an entry of the shown folder; asked again whenever the
  // folder or the file type changes. Null keeps everything.
  std::function<bool(const std::string& path, bool isFolder, int filterIndex)> browseFilter;
};

struct PlatFileResult {
  enum Status { kOk, kCancel, kError } status = kCancel;
  std::string path;
  int filterIndex = 0;
  int error = 0;  // non-zero with kError
};

struct PlatFolderEntry {
  std::string name;
  bool isFolder = false;
};

// The one listing both backends show: "..", then folders, then the files that
// match the filter's patterns, each sorted by name, hidden entries (leading
// '.') left out, every entry put through the browse filter. False when the
// folder cannot be read.
bool PlatListFolder(const std::string& folder, const PlatFileRequest& request, int filterIndex,
                    std::vector<PlatFolderEntry>* entries);
// The name a save writes: path with "." + extension added when its last part
// has no extension of its own (and extension is not empty).
std::string PlatWithDefaultExtension(const std::string& path, const std::string& extension);
// Case-insensitive match of a name against one filter's ';'-separated patterns.
bool PlatMatchPatterns(const std::string& name, const std::string& patterns);

// ---------------------------------------------------------------------------

class PlatNativeWindow;
enum class PlatKeyEvent { kDown, kUp, kChar };

// A drag image: a small frameless window of pixels beside the pointer while
// a drag of the process runs. It takes neither input nor the focus.
class PlatDragImage {
 public:
  virtual ~PlatDragImage() = default;
  // Its top-left corner, in screen coordinates.
  virtual void Move(int screenX, int screenY) = 0;
  virtual void Show(bool show) = 0;
};
void PlatRouteKey(PlatNativeWindow* window, PlatKeyEvent event, int code, unsigned mods);

class PlatNativeWindow {
 public:
  virtual ~PlatNativeWindow();  // destroys the native window (children first)
  PlatNativeWindow(const PlatNativeWindow&) = delete;
  PlatNativeWindow& operator=(const PlatNativeWindow&) = delete;

  virtual PlatBackend Backend() const = 0;
  // What this window hands to children as their parent.
  virtual PlatWindowHandle Handle() const = 0;

  PlatEventSink* Sink() const { return sink_.load(); }
  void SetSink(PlatEventSink* sink) { sink_.store(sink); }

  virtual bool Show() = 0;
  virtual bool Hide() = 0;
  virtual bool IsVisible() const = 0;
  virtual bool Resize(int width, int height) = 0;
  virtual bool Move(int x, int y) = 0;
  virtual void GetClientSize(int* width, int* height) const = 0;
  virtual bool ClientToScreen(int* x, int* y) const = 0;
  virtual bool ScreenToClient(int* x, int* y) const = 0;
  // The parent's client size and its resizing (the editor's SetClientSize).
  virtual bool GetParentClientSize(int* width, int* height) const = 0;
  virtual bool ResizeParent(int width, int height) = 0;
  // For a host that does not resize its windows around the editor: every
  // window from the parent up to and including its top-level window (the one
  // the desktop frames) grows by dx and dy, nearest first. False when none
  // could be resized.
  virtual bool ResizeAncestors(int dx, int dy)
  {
    int w = 0, h = 0;
    return GetParentClientSize(&w, &h) && ResizeParent(w + dx, h + dy);
  }

  // Asks for a paint event of the area (null: the whole window) at the next pump.
  virtual void Invalidate(const PlatRect* area) = 0;
  // Shows pixels (BGRA words, alpha ignored; stride in pixels) at once: the
  // source rectangle of the buffer goes to (dstX, dstY) of the window. Any thread.
  virtual void Present(const uint32_t* pixels, int stride, int bufferWidth, int bufferHeight,
                       const PlatRect& source, int dstX, int dstY) = 0;
  virtual void SetCursor(PlatCursor cursor) = 0;
  // Top-level windows: whether the user may change the size. A fixed window
  // tells a window manager that its smallest and largest sizes are the size
  // it has (X11: WM_NORMAL_HINTS), so the manager keeps the size asked for.
  virtual void SetResizable(bool resizable) { (void)resizable; }
  // Top-level windows: the window this one belongs to (a dialog's owner); a
  // window manager keeps it above that window and treats it as a dialog.
  virtual void SetTransientFor(PlatNativeWindow* owner) { (void)owner; }
  // The window's constant opacity (255 opaque), for top-level windows the
  // desktop composes (X11: _NET_WM_WINDOW_OPACITY for a compositing manager).
  virtual void SetOpacity(uint8_t alpha) { (void)alpha; }
  // A cursor of two monochrome masks (rows of width bits, most significant
  // bit first, each row padded to a byte): pixels with the AND bit clear take
  // the XOR bit as black (0) or white (1); with it set they are transparent.
  // Backends without custom cursors keep the arrow.
  virtual void SetCursorImage(int width, int height, int hotX, int hotY, const uint8_t* andMask,
                              const uint8_t* xorMask)
  {
    (void)width, (void)height, (void)hotX, (void)hotY, (void)andMask, (void)xorMask;
    SetCursor(PlatCursor::kArrow);
  }

  // Delivers pending events to the sink; waits for one at most timeoutMs
  // (0: do not wait). Returns when Wake was called, at the time-out or after
  // delivering what was pending. Only the thread that owns the window calls it.
  virtual void PumpEvents(int timeoutMs) = 0;
  // Makes a waiting PumpEvents return. Any thread.
  virtual void Wake() = 0;
  // The owner tells the window whether a thread now pumps it (tests that inject
  // input wait for that thread; without one they deliver on their own thread).
  virtual void SetPumped(bool pumped) { (void)pumped; }
  // A descriptor that becomes readable when events wait, for a loop that
  // watches it and then pumps (-1: none; pump now and then instead).
  virtual int EventFd() const { return -1; }
  // Events that are waiting without the descriptor saying so (a connection
  // read them into its own queue while answering a call): a loop that
  // watches EventFd asks this before it sleeps. Owner thread.
  virtual bool HasQueuedEvents() { return false; }
  // Key codes for every key a window system needs (Tab, Space, Page Up and
  // Down, Home, End, Insert, letters and digits as virtual keys), not only
  // the few the framework reacts to. Off by default.
  void SetFullKeyboard(bool full) { fullKeyboard_ = full; }

  // Drag and drop of files with other applications (X11: the XDND
  // protocol). A window that accepts file drops tells its sink about files
  // dragged over it. While a drag of ours leaves the process's windows, the
  // files it carries are offered to the window under the screen point;
  // the answers are the effect that window takes (0 none).
  virtual void AcceptFileDrops(bool accept) { (void)accept; }
  virtual uint32_t DragFilesOutside(int screenX, int screenY, const std::vector<std::string>& paths,
                                    uint32_t allowed)
  {
    (void)screenX, (void)screenY, (void)paths, (void)allowed;
    return 0;
  }
  virtual uint32_t DropFilesOutside(int screenX, int screenY, const std::vector<std::string>& paths,
                                    uint32_t allowed)
  {
    (void)screenX, (void)screenY, (void)paths, (void)allowed;
    return 0;
  }
  virtual void LeaveOutside() {}
  // A drag image on this window's screen (BGRA words, width x height, no
  // stride padding), hidden until shown; null where there is none.
  virtual PlatDragImage* CreateDragImage(const uint32_t* pixels, int width, int height)
  {
    (void)pixels, (void)width, (void)height;
    return nullptr;
  }
  bool FullKeyboard() const { return fullKeyboard_; }

  // Modal loops, run on the owning thread. Screen coordinates for the menu.
  // Result: the chosen command id, 0 when nothing was chosen; polls cancel.
  virtual int TrackMenu(const PlatMenu& menu, int screenX, int screenY,
                        std::atomic<bool>* cancel) = 0;
  virtual PlatFileResult RunFileChooser(const PlatFileRequest& request) = 0;

  // Gives the keyboard to this window while it or one of its input windows has
  // the framework's focus (X11: XSetInputFocus), and back to the parent.
  virtual void TakeKeyboard(bool take) { (void)take; }

  PlatNativeWindow* Owner() const { return owner_; }  // input windows: the real window

  // A window may be made by another library of the suite (a headless parent
  // from the host's copy of this layer); key events then still go through
  // the focus of the library that uses the window.
  using KeyRouter = void (*)(PlatNativeWindow*, PlatKeyEvent, int, unsigned);
  void SetKeyRouter(KeyRouter router) { keyRouter_ = router ? router : &PlatRouteKey; }
  void RouteKey(PlatKeyEvent event, int code, unsigned mods) { keyRouter_(this, event, code, mods); }
  // Likewise its end: the using library's capture and focus must let go of
  // the window too, not only those of the copy that made it.
  using Forgetter = void (*)(PlatNativeWindow*);
  void SetForgetter(Forgetter forget) { forgetter_ = forget; }

 protected:
  explicit PlatNativeWindow(PlatEventSink* sink, PlatNativeWindow* owner = nullptr)
      : sink_(sink), owner_(owner) {}

 private:
  std::atomic<PlatEventSink*> sink_;
  PlatNativeWindow* owner_;
  KeyRouter keyRouter_ = &PlatRouteKey;
  Forgetter forgetter_ = nullptr;
  bool fullKeyboard_ = false;
};

// A child window inside parent at (x, y), width x height, visible. The backend
// follows from the parent handle: a headless window made by the headless
// factory gives a headless child, anything else is taken as an X11 Window id.
// Null on failure (no display, bad parent).
PlatNativeWindow* PlatCreateChildWindow(PlatWindowHandle parent, int x, int y, int width,
                                        int height, PlatEventSink* sink);
// A top-level window (hidden until Show) of the given backend. x, y, width and
// height all 0 choose a default place and size.
PlatNativeWindow* PlatCreateTopLevelWindow(PlatBackend backend, const char* title, int x, int y,
                                           int width, int height, PlatEventSink* sink);
// The same for a window of owner's (a dialog, a pop-up; owner may be null).
// A headless owner that another copy of this layer made has it made in that
// copy's world, beside the windows its host sees.
PlatNativeWindow* PlatCreateOwnedTopLevelWindow(PlatNativeWindow* owner, PlatBackend backend, const char* title,
                                                int x, int y, int width, int height, PlatEventSink* sink);
// The backend of a parent handle, without creating anything.
PlatBackend PlatBackendOfHandle(PlatWindowHandle parent);
// Whether a handle a host passed is a window: a live headless window, or a
// window of the X display (asked of the server). What is neither is never
// read through.
bool PlatIsWindowHandle(PlatWindowHandle handle);

// An invisible window that only takes the keyboard focus (the text field's
// typing target). Its keys are those that reach owner while it has the focus.
PlatNativeWindow* PlatCreateInputWindow(PlatNativeWindow* owner, PlatEventSink* sink);

// ---------------------------------------------------------------------------
// Capture and focus, per process, with the synchronous hand-over order of
// Windows: the window that loses the capture gets OnPlatCaptureChanged, the
// one that loses the focus OnPlatKillFocus before the new one OnPlatSetFocus,
// all on the calling thread before the call returns. A destroyed window loses
// both silently.

void PlatSetCapture(PlatNativeWindow* window);
void PlatReleaseCapture();
PlatNativeWindow* PlatGetCapture();

void PlatSetFocus(PlatNativeWindow* window);  // null clears the focus
PlatNativeWindow* PlatGetFocus();

// Routes a key event that arrived at window to the focused window when that is
// window or one of its input windows, else to window's own sink. Backends
// reach it through PlatNativeWindow::RouteKey.
void PlatRouteKey(PlatNativeWindow* window, PlatKeyEvent event, int code, unsigned mods);
// Forgets window as capture and focus window of this library (it is being destroyed).
void PlatForgetWindow(PlatNativeWindow* window);

// Pointer position in screen coordinates (X11: the pointer of the display the
// last editor used; headless: the last injected position).
bool PlatGetCursorPos(int* x, int* y);

// Modal loops without an owner window (a file dialog opened without a window):
// the headless script, or an X11 chooser on its own connection when X11 windows exist.
PlatFileResult PlatRunFileChooser(PlatNativeWindow* owner, const PlatFileRequest& request);
int PlatTrackMenu(PlatNativeWindow* owner, const PlatMenu& menu, int screenX, int screenY,
                  std::atomic<bool>* cancel);

// Mouse input shared by both backends: turns presses, releases and moves into
// the ten events, a second press of the same button within 500 ms (PlatTimeMs)
// and 4 pixels becoming a double click.
class PlatClickTracker {
 public:
  // button 0 left, 1 right, 2 middle; action 0 press, 1 release, 2 move.
  PlatMouseEvent Translate(int button, int action, int x, int y);

 private:
  int lastButton_ = -1;
  int lastX_ = 0;
  int lastY_ = 0;
  uint32_t lastTime_ = 0;
  bool lastWasDouble_ = false;
};
