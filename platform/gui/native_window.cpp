// Backend-independent parts of the native-window layer: capture and focus
// emulation, key routing, double-click synthesis, input windows, the shared
// folder listing, and the choice of backend from a parent handle.
#include "platform/gui/native_window.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/clock.h"
#include "platform/gui/backends.h"
#include "platform/gui/headless.h"
#include "platform/guard.h"

namespace {

std::mutex gInputMutex;
PlatNativeWindow* gCapture = nullptr;
PlatNativeWindow* gFocus = nullptr;

// The window that really receives keys for w (an input window's owner).
PlatNativeWindow* RealWindow(PlatNativeWindow* w)
{
  if (!w) return nullptr;
  return w->Owner() ? w->Owner() : w;
}

// The invisible typing target of a text field.
class InputWindow final : public PlatNativeWindow {
 public:
  InputWindow(PlatNativeWindow* owner, PlatEventSink* sink) : PlatNativeWindow(sink, owner) {}
  PlatBackend Backend() const override { return Owner()->Backend(); }
  PlatWindowHandle Handle() const override { return const_cast<InputWindow*>(this); }
  bool Show() override { return false; }
  bool Hide() override { return true; }
  bool IsVisible() const override { return false; }
  bool Resize(int, int) override { return true; }
  bool Move(int, int) override { return true; }
  void GetClientSize(int* w, int* h) const override
  {
    if (w) *w = 0;
    if (h) *h = 0;
  }
  bool ClientToScreen(int* x, int* y) const override { return Owner()->ClientToScreen(x, y); }
  bool ScreenToClient(int* x, int* y) const override { return Owner()->ScreenToClient(x, y); }
  bool GetParentClientSize(int* w, int* h) const override { return Owner()->GetClientSize(w, h), true; }
  bool ResizeParent(int, int) override { return false; }
  void Invalidate(const PlatRect*) override {}
  void Present(const uint32_t*, int, int, int, const PlatRect&, int, int) override {}
  void SetCursor(PlatCursor) override {}
  void PumpEvents(int) override {}
  void Wake() override {}
  int TrackMenu(const PlatMenu& menu, int x, int y, std::atomic<bool>* cancel) override
  {
    return Owner()->TrackMenu(menu, x, y, cancel);
  }
  PlatFileResult RunFileChooser(const PlatFileRequest& request) override
  {
    return Owner()->RunFileChooser(request);
  }
};

bool IsDirectory(const std::string& path)
{
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

PlatNativeWindow::~PlatNativeWindow()
{
  PlatForgetWindow(this);
  if (forgetter_ && forgetter_ != &PlatForgetWindow) forgetter_(this);
}

void PlatForgetWindow(PlatNativeWindow* window)
{
  // A destroyed window silently stops being the capture or focus window; a
  // focused input window of this window goes with it.
  std::lock_guard<std::mutex> lock(gInputMutex);
  if (gCapture == window) gCapture = nullptr;
  if (gFocus == window || (gFocus && gFocus->Owner() == window)) gFocus = nullptr;
}

void PlatSetCapture(PlatNativeWindow* window)
{
  PlatNativeWindow* old;
  {
    std::lock_guard<std::mutex> lock(gInputMutex);
    old = gCapture;
    if (old == window) return;  // already there: no change report
    gCapture = window;
  }
  if (old)
    if (PlatEventSink* sink = old->Sink()) sink->OnPlatCaptureChanged();
}

void PlatReleaseCapture()
{
  PlatNativeWindow* old;
  {
    std::lock_guard<std::mutex> lock(gInputMutex);
    old = gCapture;
    gCapture = nullptr;
  }
  if (old)
    if (PlatEventSink* sink = old->Sink()) sink->OnPlatCaptureChanged();
}

PlatNativeWindow* PlatGetCapture()
{
  std::lock_guard<std::mutex> lock(gInputMutex);
  return gCapture;
}

void PlatSetFocus(PlatNativeWindow* window)
{
  PlatNativeWindow* old;
  {
    std::lock_guard<std::mutex> lock(gInputMutex);
    old = gFocus;
    if (old == window) return;
    gFocus = window;
  }
  // Only typing (an input window holding the focus) takes the keyboard from
  // the host; a click on the editor itself leaves the host's keys alone.
  PlatNativeWindow* oldTyping = old && old->Owner() ? old->Owner() : nullptr;
  PlatNativeWindow* newTyping = window && window->Owner() ? window->Owner() : nullptr;
  if (old)
    if (PlatEventSink* sink = old->Sink()) sink->OnPlatKillFocus();
  if (oldTyping && oldTyping != newTyping) oldTyping->TakeKeyboard(false);
  if (newTyping && newTyping != oldTyping) newTyping->TakeKeyboard(true);
  if (window) {
    // The old window's handler may have moved the focus again meanwhile.
    bool still;
    {
      std::lock_guard<std::mutex> lock(gInputMutex);
      still = gFocus == window;
    }
    if (still)
      if (PlatEventSink* sink = window->Sink()) sink->OnPlatSetFocus();
  }
}

PlatNativeWindow* PlatGetFocus()
{
  std::lock_guard<std::mutex> lock(gInputMutex);
  return gFocus;
}

void PlatRouteKey(PlatNativeWindow* window, PlatKeyEvent event, int code, unsigned mods)
{
  if (!window) return;
  PlatNativeWindow* target = window;
  {
    std::lock_guard<std::mutex> lock(gInputMutex);
    if (gFocus && (gFocus == window || gFocus->Owner() == window)) target = gFocus;
  }
  PlatEventSink* sink = target->Sink();
  if (!sink) return;
  switch (event) {
    case PlatKeyEvent::kDown: sink->OnPlatKeyDown(code, mods); break;
    case PlatKeyEvent::kUp: sink->OnPlatKeyUp(code, mods); break;
    case PlatKeyEvent::kChar: sink->OnPlatChar(code, mods); break;
  }
}

PlatMouseEvent PlatClickTracker::Translate(int button, int action, int x, int y)
{
  static const PlatMouseEvent kDown[3] = {PlatMouseEvent::kLButtonDown, PlatMouseEvent::kRButtonDown,
                                          PlatMouseEvent::kMButtonDown};
  static const PlatMouseEvent kDbl[3] = {PlatMouseEvent::kLButtonDblClk,
                                         PlatMouseEvent::kRButtonDblClk,
                                         PlatMouseEvent::kMButtonDblClk};
  static const PlatMouseEvent kUp[3] = {PlatMouseEvent::kLButtonUp, PlatMouseEvent::kRButtonUp,
                                        PlatMouseEvent::kMButtonUp};
  if (action == 2 || button < 0 || button > 2) return PlatMouseEvent::kMove;
  if (action == 1) return kUp[button];
  uint32_t now = PlatTimeMs();
  // The distance in 64 bits: points at the ends of the int range are far apart, not overflowing.
  bool dbl = !lastWasDouble_ && button == lastButton_ && now - lastTime_ <= 500 &&
             std::llabs(int64_t{x} - lastX_) <= 4 && std::llabs(int64_t{y} - lastY_) <= 4;
  lastButton_ = button;
  lastX_ = x;
  lastY_ = y;
  lastTime_ = now;
  // A third press starts a new pair: down, up, double click, up, down ...
  lastWasDouble_ = dbl;
  return dbl ? kDbl[button] : kDown[button];
}

PlatBackend PlatBackendOfHandle(PlatWindowHandle parent)
{
  return PlatHeadlessIsHeadlessHandle(parent) ? PlatBackend::kHeadless : PlatBackend::kX11;
}

bool PlatIsWindowHandle(PlatWindowHandle handle)
{
  return handle && (PlatHeadlessIsHeadlessHandle(handle) || PlatX11IsWindow(handle));
}

PlatNativeWindow* PlatCreateChildWindow(PlatWindowHandle parent, int x, int y, int width,
                                        int height, PlatEventSink* sink)
{
  if (!parent) return nullptr;
  if (PlatHeadlessIsHeadlessHandle(parent))
    return PlatHeadlessCreateChild(parent, x, y, width, height, sink);
  return PlatX11CreateChild(parent, x, y, width, height, sink);
}

PlatNativeWindow* PlatCreateTopLevelWindow(PlatBackend backend, const char* title, int x, int y,
                                           int width, int height, PlatEventSink* sink)
{
  if (x == 0 && y == 0 && width == 0 && height == 0) {
    x = 40;
    y = 40;
    width = 640;
    height = 480;
  }
  if (backend == PlatBackend::kHeadless)
    return PlatHeadlessCreateTopLevel(title, x, y, width, height, sink);
  return PlatX11CreateTopLevel(title, x, y, width, height, sink);
}

PlatNativeWindow* PlatCreateOwnedTopLevelWindow(PlatNativeWindow* owner, PlatBackend backend, const char* title,
                                                int x, int y, int width, int height, PlatEventSink* sink)
{
  if (owner && owner->Backend() == PlatBackend::kHeadless && backend == PlatBackend::kHeadless) {
    const bool unplaced = x == 0 && y == 0 && width == 0 && height == 0;
    if (PlatNativeWindow* top = PlatHeadlessCreateTopLevelBeside(owner->Handle(), unplaced ? 40 : x, unplaced ? 40 : y,
                                                                 unplaced ? 640 : width, unplaced ? 480 : height, sink))
      return top;
  }
  PlatNativeWindow* top = PlatCreateTopLevelWindow(backend, title, x, y, width, height, sink);
  if (top && owner) top->SetTransientFor(RealWindow(owner));
  return top;
}

PlatNativeWindow* PlatCreateInputWindow(PlatNativeWindow* owner, PlatEventSink* sink)
{
  if (!owner) return nullptr;
  return new InputWindow(RealWindow(owner), sink);
}

bool PlatGetCursorPos(int* x, int* y)
{
  if (!x || !y) return false;
  if (PlatX11GetCursorPos(x, y)) return true;
  return PlatHeadlessGetCursorPos(x, y);
}

PlatFileResult PlatRunFileChooser(PlatNativeWindow* owner, const PlatFileRequest& request)
{
  if (owner) return owner->RunFileChooser(request);
  if (PlatX11Active()) return PlatX11RunFileChooser(nullptr, request);
  return PlatHeadlessRunFileChooser(request);
}

int PlatTrackMenu(PlatNativeWindow* owner, const PlatMenu& menu, int screenX, int screenY,
                  std::atomic<bool>* cancel)
{
  if (owner) return owner->TrackMenu(menu, screenX, screenY, cancel);
  return PlatHeadlessTrackMenu(menu, screenX, screenY, cancel);
}

// ---------------------------------------------------------------------------
// Folder listing shared by the choosers.

std::string PlatWithDefaultExtension(const std::string& path, const std::string& extension)
{
  if (extension.empty() || path.empty() || path.back() == '/') return path;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
  return path + "." + extension;
}

bool PlatMatchPatterns(const std::string& name, const std::string& patterns)
{
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string pattern = patterns.substr(start, end - start);
    // Trim blanks around each pattern.
    while (!pattern.empty() && pattern.front() == ' ') pattern.erase(pattern.begin());
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    if (!pattern.empty()) {
      // "*.*" means every file, as it did on the original system, even without a dot.
      if (pattern == "*.*" || pattern == "*") return true;
      // Case-insensitive glob with '*' and '?'.
      const char* p = pattern.c_str();
      const char* s = name.c_str();
      const char* star = nullptr;
      const char* mark = nullptr;
      while (*s) {
        if (*p == '*') {
          star = p++;
          mark = s;
        } else if (*p == '?' || std::tolower(static_cast<unsigned char>(*p)) ==
                                    std::tolower(static_cast<unsigned char>(*s))) {
          ++p;
          ++s;
        } else if (star) {
          p = star + 1;
          s = ++mark;
        } else {
          break;
        }
      }
      if (!*s) {
        while (*p == '*') ++p;
        if (!*p) return true;
      }
    }
    if (end == patterns.size()) break;
    start = end + 1;
  }
  return false;
}

bool PlatListFolder(const std::string& folder, const PlatFileRequest& request, int filterIndex,
                    std::vector<PlatFolderEntry>* entries)
{
  if (!entries) return false;
  entries->clear();
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  const std::string* patterns = nullptr;
  if (filterIndex >= 0 && filterIndex < static_cast<int>(request.filters.size()))
    patterns = &request.filters[static_cast<size_t>(filterIndex)].patterns;
  std::vector<PlatFolderEntry> folders;
  std::vector<PlatFolderEntry> files;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;
    std::string path = base + name;
    bool isFolder = IsDirectory(path);
    if (!isFolder) {
      struct stat st {};
      if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;  // no devices, sockets
      if (patterns && !PlatMatchPatterns(name, *patterns)) continue;
    }
    // The caller's filter runs inside the chooser: one that throws hides the entry.
    if (request.browseFilter &&
        !PlatGuard("file chooser filter", false, [&] { return request.browseFilter(path, isFolder, filterIndex); }))
      continue;
    (isFolder ? folders : files).push_back({name, isFolder});
  }
  closedir(dir);
  auto byName = [](const PlatFolderEntry& a, const PlatFolderEntry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  if (base != "/") entries->push_back({"..", true});
  entries->insert(entries->end(), folders.begin(), folders.end());
  entries->insert(entries->end(), files.begin(), files.end());
  return true;
}
