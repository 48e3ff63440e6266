// Headless backend: windows in memory, input injected by tests, scripted
// answers for the modal loops, screenshots of what was presented.
#include "platform/gui/headless.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include "platform/clock.h"
#include "platform/gui/backends.h"

namespace {

// Where host windows sit on the pretend screen, so that client and screen
// coordinates differ in tests.
constexpr int kHostScreenX = 100;
constexpr int kHostScreenY = 60;
// Safety net only: a pump that never comes back would otherwise hang a test.
constexpr auto kSyncLimit = std::chrono::seconds(20);

struct Event {
  enum Type { kMouse, kKeyDown, kKeyUp, kChar, kPaint, kDrop, kClose } type = kMouse;
  PlatMouseEvent mouse = PlatMouseEvent::kMove;
  int x = 0;
  int y = 0;
  int code = 0;
  unsigned mods = 0;
  PlatRect area;
};

class HeadlessWindow;

std::mutex gWorldMutex;
std::set<HeadlessWindow*>& World()
{
  static std::set<HeadlessWindow*> world;
  return world;
}

// A window another thread is using right now. The thread that pumps a window
// may destroy it (or its children) at any time, while the test side waits
// for it, screenshots it or injects into it: the destructor waits until no
// other thread holds the window, and a window is only taken while it is
// still in the world, so nothing ever reads a freed window.
struct Pin {
  HeadlessWindow* window;
  std::thread::id thread;
};
std::vector<Pin>& Pins()  // guarded by gWorldMutex
{
  static std::vector<Pin> pins;
  return pins;
}
std::condition_variable gUnpinned;  // with gWorldMutex

class WindowUse {
 public:
  explicit WindowUse(HeadlessWindow* window)
  {
    if (!window) return;
    std::lock_guard<std::mutex> lock(gWorldMutex);
    if (!World().count(window)) return;  // gone: never looked at
    Pins().push_back(Pin{window, std::this_thread::get_id()});
    window_ = window;
  }
  ~WindowUse()
  {
    if (!window_) return;
    std::lock_guard<std::mutex> lock(gWorldMutex);
    auto& pins = Pins();
    const std::thread::id self = std::this_thread::get_id();
    for (auto it = pins.begin(); it != pins.end(); ++it)
      if (it->window == window_ && it->thread == self) {
        pins.erase(it);
        break;
      }
    gUnpinned.notify_all();
  }
  WindowUse(const WindowUse&) = delete;
  WindowUse& operator=(const WindowUse&) = delete;
  explicit operator bool() const { return window_ != nullptr; }

 private:
  HeadlessWindow* window_ = nullptr;
};

// Held by a thread other than the caller's; the caller holds gWorldMutex.
bool HeldElsewhereLocked(const HeadlessWindow* window)
{
  const std::thread::id self = std::this_thread::get_id();
  for (const Pin& p : Pins())
    if (p.window == window && p.thread != self) return true;
  return false;
}

// A handler may destroy the window it was called for; whoever delivered
// then must not touch it again. The serial tells a new window at the same
// address from the one that was.
bool StillAlive(const HeadlessWindow* window, uint64_t serial);

std::mutex gScriptMutex;
std::deque<PlatHeadlessMenuAnswer> gMenuAnswers;
std::vector<PlatHeadlessMenuRecord> gMenuLog;
std::deque<PlatHeadlessFileAnswer> gFileAnswers;
std::vector<PlatHeadlessFileRecord> gFileLog;
std::vector<std::shared_ptr<PlatHeadlessDragImageRecord>> gDragImages;
int gCursorX = 0;
int gCursorY = 0;
bool gCursorKnown = false;
std::atomic<int> gCursorQueries{0};

// A drag image in memory: its record in the log, kept up to date.
class HeadlessDragImage final : public PlatDragImage {
 public:
  HeadlessDragImage(const uint32_t* pixels, int width, int height)
      : record_(std::make_shared<PlatHeadlessDragImageRecord>())
  {
    record_->width = width;
    record_->height = height;
    record_->pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    std::lock_guard<std::mutex> lock(gScriptMutex);
    gDragImages.push_back(record_);
  }
  ~HeadlessDragImage() override
  {
    std::lock_guard<std::mutex> lock(gScriptMutex);
    record_->alive = false;
    record_->shown = false;
  }
  void Move(int screenX, int screenY) override
  {
    std::lock_guard<std::mutex> lock(gScriptMutex);
    record_->x = screenX;
    record_->y = screenY;
    ++record_->moves;
  }
  void Show(bool show) override
  {
    std::lock_guard<std::mutex> lock(gScriptMutex);
    record_->shown = show;
  }

 private:
  std::shared_ptr<PlatHeadlessDragImageRecord> record_;
};

std::atomic<uint32_t> gTestNow{1000};
uint32_t TestClock() { return gTestNow.load(); }

class HeadlessWindow final : public PlatNativeWindow {
 public:
  HeadlessWindow(HeadlessWindow* parent, bool host, int x, int y, int w, int h, bool visible,
                 PlatEventSink* sink)
      : PlatNativeWindow(sink), parent_(parent), host_(host), x_(x), y_(y), w_(std::max(w, 0)),
        h_(std::max(h, 0)), visible_(visible)
  {
    anchor_.magic = kPlatHeadlessMagic;
    anchor_.version = 2;
    anchor_.reserved = 0;
    anchor_.window = this;
    anchor_.createChild = &AnchorCreateChild;
    anchor_.createTopLevel = &AnchorCreateTopLevel;
    surface_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0xFF000000u);
    std::lock_guard<std::mutex> lock(gWorldMutex);
    static uint64_t made = 0;
    serial_ = ++made;
    World().insert(this);
    if (parent_) parent_->children_.push_back(this);
  }

  ~HeadlessWindow() override
  {
    // Children first, as a native window system destroys them.
    std::vector<HeadlessWindow*> kids;
    {
      std::lock_guard<std::mutex> lock(gWorldMutex);
      kids = children_;
    }
    for (HeadlessWindow* kid : kids) delete kid;
    {
      // Nothing more is delivered; a test waiting for this window's pump
      // stops waiting.
      std::lock_guard<std::mutex> lock(mutex_);
      dying_ = true;
      pumped_ = false;
      queue_.clear();
      cv_.notify_all();
      idleCv_.notify_all();
    }
    std::unique_lock<std::mutex> lock(gWorldMutex);
    World().erase(this);
    anchor_.magic = 0;  // a stale handle no longer looks like a window
    if (parent_) {
      auto& sib = parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    gUnpinned.wait(lock, [this] { return !HeldElsewhereLocked(this); });
  }

  PlatBackend Backend() const override { return PlatBackend::kHeadless; }
  PlatWindowHandle Handle() const override { return const_cast<PlatHeadlessAnchor*>(&anchor_); }
  static PlatNativeWindow* AnchorCreateChild(PlatHeadlessAnchor* parent, int x, int y, int w, int h,
                                             PlatEventSink* sink);
  static PlatNativeWindow* AnchorCreateTopLevel(PlatHeadlessAnchor* world, int x, int y, int w, int h,
                                                PlatEventSink* sink);

  bool Show() override { visible_ = true; return true; }
  bool Hide() override { visible_ = false; return true; }
  bool IsVisible() const override { return visible_; }
  bool Resize(int width, int height) override
  {
    if (width < 0 || height < 0) return false;
    {
      std::lock_guard<std::mutex> lock(surfaceMutex_);
      std::vector<uint32_t> next(static_cast<size_t>(width) * static_cast<size_t>(height),
                                 0xFF000000u);
      for (int y = 0; y < std::min(height, h_); ++y)
        for (int x = 0; x < std::min(width, w_); ++x)
          next[static_cast<size_t>(y) * width + x] = surface_[static_cast<size_t>(y) * w_ + x];
      surface_.swap(next);
      w_ = width;
      h_ = height;
    }
    if (PlatEventSink* sink = Sink()) sink->OnPlatSize(width, height);
    return true;
  }
  bool Move(int x, int y) override
  {
    x_ = x;
    y_ = y;
    if (PlatEventSink* sink = Sink()) sink->OnPlatMove(x, y);
    return true;
  }
  void GetClientSize(int* width, int* height) const override
  {
    if (width) *width = w_;
    if (height) *height = h_;
  }
  void ScreenOrigin(int* x, int* y) const
  {
    int64_t sx = 0, sy = 0;
    for (const HeadlessWindow* w = this; w; w = w->parent_) {
      if (w->host_) {
        sx += kHostScreenX;
        sy += kHostScreenY;
      } else {
        sx += w->x_;
        sy += w->y_;
      }
    }
    *x = Saturate(sx);
    *y = Saturate(sy);
  }
  // Sums held to the range of int: a point far outside every window stays
  // far outside instead of wrapping round.
  static int Saturate(int64_t v)
  {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  bool ClientToScreen(int* x, int* y) const override
  {
    int ox, oy;
    ScreenOrigin(&ox, &oy);
    *x = Saturate(int64_t{*x} + ox);
    *y = Saturate(int64_t{*y} + oy);
    return true;
  }
  bool ScreenToClient(int* x, int* y) const override
  {
    int ox, oy;
    ScreenOrigin(&ox, &oy);
    *x = Saturate(int64_t{*x} - ox);
    *y = Saturate(int64_t{*y} - oy);
    return true;
  }
  bool GetParentClientSize(int* width, int* height) const override
  {
    if (!parent_) return false;
    parent_->GetClientSize(width, height);
    return true;
  }
  bool ResizeParent(int width, int height) override
  {
    return parent_ ? parent_->Resize(width, height) : false;
  }
  bool ResizeAncestors(int dx, int dy) override
  {
    // Headless windows have no frames: the chain ends at the window without a parent.
    std::vector<std::pair<HeadlessWindow*, std::pair<int, int>>> chain;
    for (HeadlessWindow* w = parent_; w; w = w->parent_) chain.push_back({w, {w->w_, w->h_}});
    for (const auto& [w, size] : chain) w->Resize(std::max(size.first + dx, 1), std::max(size.second + dy, 1));
    return !chain.empty();
  }

  void Invalidate(const PlatRect* area) override
  {
    PlatRect r = area ? *area : PlatRect{0, 0, w_, h_};
    std::lock_guard<std::mutex> lock(mutex_);
    // Paint requests are merged, as a window system merges its update region.
    for (Event& e : queue_)
      if (e.type == Event::kPaint) {
        e.area.left = std::min(e.area.left, r.left);
        e.area.top = std::min(e.area.top, r.top);
        e.area.right = std::max(e.area.right, r.right);
        e.area.bottom = std::max(e.area.bottom, r.bottom);
        return;
      }
    Event e;
    e.type = Event::kPaint;
    e.area = r;
    queue_.push_back(e);
    cv_.notify_all();
  }

  void Present(const uint32_t* pixels, int stride, int bufferWidth, int bufferHeight,
               const PlatRect& source, int dstX, int dstY) override
  {
    if (!pixels) return;
    std::lock_guard<std::mutex> lock(surfaceMutex_);
    int sx = std::max(source.left, 0), sy = std::max(source.top, 0);
    dstX += sx - source.left;
    dstY += sy - source.top;
    int ex = std::min(source.right, bufferWidth), ey = std::min(source.bottom, bufferHeight);
    for (int y = sy; y < ey; ++y) {
      int dy = dstY + (y - sy);
      if (dy < 0 || dy >= h_) continue;
      for (int x = sx; x < ex; ++x) {
        int dx = dstX + (x - sx);
        if (dx < 0 || dx >= w_) continue;
        // Alpha is ignored, as a plain copy to a screen ignores it.
        surface_[static_cast<size_t>(dy) * w_ + dx] =
            pixels[static_cast<size_t>(y) * stride + x] | 0xFF000000u;
      }
    }
    ++presents_;
  }

  void SetCursor(PlatCursor cursor) override { cursor_ = cursor; }
  PlatCursor Cursor() const { return cursor_; }
  void SetOpacity(uint8_t alpha) override { opacity_ = alpha; }
  PlatDragImage* CreateDragImage(const uint32_t* pixels, int width, int height) override
  {
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    return new HeadlessDragImage(pixels, width, height);
  }
  uint8_t Opacity() const { return opacity_; }

  void PumpEvents(int timeoutMs) override
  {
    std::unique_lock<std::mutex> lock(mutex_);
    pumpThread_ = std::this_thread::get_id();
    seenTime_ = PlatTimeMs();
    waiting_ = false;
    if (queue_.empty() && !woken_ && timeoutMs > 0) {
      waiting_ = true;
      idleCv_.notify_all();
      cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                   [this] { return !queue_.empty() || woken_; });
      waiting_ = false;
    }
    woken_ = false;
    std::deque<Event> batch;
    batch.swap(queue_);
    lock.unlock();
    if (!DeliverAll(batch)) return;  // a handler destroyed the window
    if (timeoutMs == 0) {
      // A thread that pumps now and then (a window system's timer) never
      // waits here: having delivered everything, it counts as waiting until
      // it pumps again, so a test's Sync sees it idle.
      std::lock_guard<std::mutex> relock(mutex_);
      waiting_ = queue_.empty() && !woken_;
      idleCv_.notify_all();
    }
  }

  void Wake() override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    cv_.notify_all();
  }

  void SetPumped(bool pumped) override
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pumped_ = pumped;
    if (!pumped) pumpThread_ = std::thread::id();
    idleCv_.notify_all();
  }

  int TrackMenu(const PlatMenu& menu, int x, int y, std::atomic<bool>* cancel) override
  {
    return PlatHeadlessTrackMenu(menu, x, y, cancel);
  }
  PlatFileResult RunFileChooser(const PlatFileRequest& request) override
  {
    return PlatHeadlessRunFileChooser(request);
  }

  // Test side.
  void Inject(const Event& e)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (dying_) return;
    if (!pumped_ || pumpThread_ == std::this_thread::get_id()) {
      lock.unlock();
      Deliver(e);
      return;
    }
    queue_.push_back(e);
    cv_.notify_all();
  }

  // Waits until the pump is idle with nothing queued (and, with minTime, has
  // seen that time); without a pump, delivers what is queued here.
  void Sync(bool useTime, uint32_t minTime)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (dying_) return;
    if (!pumped_ || pumpThread_ == std::this_thread::get_id()) {
      std::deque<Event> batch;
      batch.swap(queue_);
      lock.unlock();
      DeliverAll(batch);
      return;
    }
    if (useTime) {
      woken_ = true;
      cv_.notify_all();
    }
    idleCv_.wait_for(lock, kSyncLimit, [&] {
      if (!pumped_) return true;
      return waiting_ && queue_.empty() && !woken_ &&
             (!useTime || static_cast<int32_t>(seenTime_ - minTime) >= 0);
    });
    if (!pumped_ && !dying_) {
      std::deque<Event> batch;
      batch.swap(queue_);
      lock.unlock();
      DeliverAll(batch);
    }
  }

  bool Pumped()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return pumped_;
  }

  PlatClickTracker& Clicks() { return clicks_; }

  // Own surface with the visible children presented on top.
  void Compose(std::vector<uint32_t>* out, int outW, int outH, int ox, int oy)
  {
    {
      std::lock_guard<std::mutex> lock(surfaceMutex_);
      for (int y = 0; y < h_; ++y) {
        int dy = oy + y;
        if (dy < 0 || dy >= outH) continue;
        for (int x = 0; x < w_; ++x) {
          int dx = ox + x;
          if (dx < 0 || dx >= outW) continue;
          (*out)[static_cast<size_t>(dy) * outW + dx] = surface_[static_cast<size_t>(y) * w_ + x];
        }
      }
    }
    std::vector<HeadlessWindow*> kids;
    {
      std::lock_guard<std::mutex> lock(gWorldMutex);
      kids = children_;
    }
    for (HeadlessWindow* kid : kids) {
      WindowUse use(kid);
      if (use && kid->visible_) kid->Compose(out, outW, outH, ox + kid->x_, oy + kid->y_);
    }
  }

  int Presents() const { return presents_.load(); }
  // The windows of their own on the screen (no parent, no host) that show,
  // in the order they were made; the caller holds gWorldMutex.
  static std::vector<HeadlessWindow*> ShownTopLevelsLocked()
  {
    std::vector<HeadlessWindow*> out;
    for (HeadlessWindow* w : World())
      if (!w->parent_ && !w->host_ && w->visible_) out.push_back(w);
    std::sort(out.begin(), out.end(), [](const HeadlessWindow* a, const HeadlessWindow* b) { return a->serial_ < b->serial_; });
    return out;
  }
  // Draws the window and what shows in it at its place on the screen, over
  // out, which shows the screen from (originX, originY).
  void ComposeAtScreen(std::vector<uint32_t>* out, int outW, int outH, int originX, int originY)
  {
    int sx = 0, sy = 0;
    ScreenOrigin(&sx, &sy);
    Compose(out, outW, outH, Saturate(int64_t{sx} - originX), Saturate(int64_t{sy} - originY));
  }
  std::vector<HeadlessWindow*> Children()
  {
    std::lock_guard<std::mutex> lock(gWorldMutex);
    return children_;
  }

 private:
  friend bool StillAlive(const HeadlessWindow* window, uint64_t serial);

  // False when a handler destroyed the window on the way; the rest is dropped.
  bool DeliverAll(const std::deque<Event>& batch)
  {
    uint64_t serial;
    {
      std::lock_guard<std::mutex> lock(gWorldMutex);
      serial = serial_;
    }
    for (const Event& e : batch) {
      Deliver(e);
      if (!StillAlive(this, serial)) return false;
    }
    return true;
  }

  void Deliver(const Event& e)
  {
    PlatEventSink* sink = Sink();
    switch (e.type) {
      case Event::kMouse:
        if (sink) sink->OnPlatMouse(e.mouse, e.x, e.y, e.mods);
        break;
      case Event::kKeyDown: RouteKey(PlatKeyEvent::kDown, e.code, e.mods); break;
      case Event::kKeyUp: RouteKey(PlatKeyEvent::kUp, e.code, e.mods); break;
      case Event::kChar: RouteKey(PlatKeyEvent::kChar, e.code, e.mods); break;
      case Event::kPaint:
        if (sink) sink->OnPlatPaint(e.area);
        break;
      case Event::kDrop:
        if (sink) sink->OnPlatDropFiles();
        break;
      case Event::kClose:
        if (sink) sink->OnPlatClose();
        break;
    }
  }

  PlatHeadlessAnchor anchor_{};
  HeadlessWindow* parent_;
  bool host_;
  std::vector<HeadlessWindow*> children_;  // guarded by gWorldMutex
  std::atomic<int> x_, y_;
  int w_, h_;
  std::atomic<bool> visible_;
  std::mutex surfaceMutex_;
  std::vector<uint32_t> surface_;
  std::atomic<int> presents_{0};
  uint64_t serial_ = 0;  // the order windows were made in, guarded by gWorldMutex
  std::atomic<PlatCursor> cursor_{PlatCursor::kArrow};
  std::atomic<uint8_t> opacity_{255};

  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable idleCv_;
  std::deque<Event> queue_;
  bool woken_ = false;
  bool waiting_ = false;
  bool pumped_ = false;
  bool dying_ = false;  // being destroyed: nothing is delivered or waited for
  std::thread::id pumpThread_;
  uint32_t seenTime_ = 0;
  PlatClickTracker clicks_;
};

bool StillAlive(const HeadlessWindow* window, uint64_t serial)
{
  std::lock_guard<std::mutex> lock(gWorldMutex);
  return World().count(const_cast<HeadlessWindow*>(window)) && window->serial_ == serial;
}

HeadlessWindow* Find(PlatWindowHandle handle)
{
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> lock(gWorldMutex);
  for (HeadlessWindow* w : World())
    if (w->Handle() == handle) return w;
  return nullptr;
}

PlatNativeWindow* HeadlessWindow::AnchorCreateChild(PlatHeadlessAnchor* parent, int x, int y, int w,
                                                    int h, PlatEventSink* sink)
{
  HeadlessWindow* p = Find(parent);
  WindowUse use(p);
  if (!use || w < 0 || h < 0) return nullptr;
  return new HeadlessWindow(p, false, x, y, w, h, true, sink);
}

PlatNativeWindow* HeadlessWindow::AnchorCreateTopLevel(PlatHeadlessAnchor* world, int x, int y, int w,
                                                       int h, PlatEventSink* sink)
{
  if (!Find(world) || w < 0 || h < 0) return nullptr;
  return new HeadlessWindow(nullptr, false, x, y, w, h, false, sink);
}

HeadlessWindow* AsHeadless(PlatNativeWindow* window)
{
  if (!window) return nullptr;
  if (window->Owner()) window = window->Owner();
  return window->Backend() == PlatBackend::kHeadless ? static_cast<HeadlessWindow*>(window)
                                                      : nullptr;
}

void InjectMouse(PlatNativeWindow* window, int button, int action, int x, int y, unsigned mods)
{
  HeadlessWindow* w = AsHeadless(window);
  WindowUse use(w);
  if (!use) return;
  Event e;
  e.type = Event::kMouse;
  e.mouse = w->Clicks().Translate(button, action, x, y);
  e.x = x;
  e.y = y;
  e.mods = mods;
  {
    int sx = x, sy = y;
    w->ClientToScreen(&sx, &sy);
    std::lock_guard<std::mutex> lock(gScriptMutex);
    gCursorX = sx;
    gCursorY = sy;
    gCursorKnown = true;
  }
  w->Inject(e);
}

void InjectSimple(PlatNativeWindow* window, Event::Type type, int code, unsigned mods)
{
  HeadlessWindow* w = AsHeadless(window);
  WindowUse use(w);
  if (!use) return;
  Event e;
  e.type = type;
  e.code = code;
  e.mods = mods;
  // Keys travel through the window that receives them, so a focused input
  // window of this window gets them.
  w->Inject(e);
}

const PlatMenuItem* FindItem(const PlatMenu& menu, const PlatHeadlessMenuAnswer& a, int depth = 0)
{
  if (depth > 16) return nullptr;
  for (const PlatMenuItem& item : menu.items) {
    if (!item.enabled || item.separator || item.title) continue;
    if (item.submenu) {
      if (const PlatMenuItem* sub = FindItem(*item.submenu, a, depth + 1)) return sub;
      continue;  // an item with a submenu opens it; it is no choice itself
    }
    if (a.kind == PlatHeadlessMenuAnswer::kCommand && item.id == a.command) return &item;
    if (a.kind == PlatHeadlessMenuAnswer::kText && item.text == a.text) return &item;
  }
  return nullptr;
}

bool Exists(const std::string& path)
{
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& path)
{
  size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// A name as the user typed it, in folder.
std::string Join(const std::string& folder, const std::string& name)
{
  return (!name.empty() && name[0] == '/') ? name : (folder == "/" ? "/" : folder + "/") + name;
}

// A folder visited, as the chooser shows it.
std::string Resolve(const std::string& folder, const std::string& name)
{
  const std::string joined = Join(folder, name);
  char buffer[PATH_MAX];
  if (realpath(joined.c_str(), buffer)) return buffer;
  return joined;
}

}  // namespace

// ---------------------------------------------------------------------------

PlatNativeWindow* PlatHeadlessCreateChild(PlatWindowHandle parent, int x, int y, int width,
                                          int height, PlatEventSink* sink)
{
  if (Find(parent))
    return HeadlessWindow::AnchorCreateChild(static_cast<PlatHeadlessAnchor*>(parent), x, y, width,
                                             height, sink);
  PlatHeadlessAnchor* foreign = PlatHeadlessForeignAnchor(parent);
  if (!foreign || !foreign->createChild) return nullptr;
  // Made in the parent's copy; keys still follow this library's focus, and
  // its end clears this library's capture and focus.
  PlatNativeWindow* child = foreign->createChild(foreign, x, y, width, height, sink);
  if (child) {
    child->SetKeyRouter(&PlatRouteKey);
    child->SetForgetter(&PlatForgetWindow);
  }
  return child;
}

PlatNativeWindow* PlatHeadlessCreateTopLevelBeside(PlatWindowHandle owner, int x, int y, int width,
                                                   int height, PlatEventSink* sink)
{
  if (Find(owner)) return nullptr;
  PlatHeadlessAnchor* foreign = PlatHeadlessForeignAnchor(owner);
  if (!foreign || foreign->version < 2 || !foreign->createTopLevel) return nullptr;
  PlatNativeWindow* top = foreign->createTopLevel(foreign, x, y, width, height, sink);
  if (top) {
    top->SetKeyRouter(&PlatRouteKey);
    top->SetForgetter(&PlatForgetWindow);
  }
  return top;
}

namespace {

// A copy of size bytes at from, or false where the process may not read
// them. A handle a host passes may point anywhere: the bytes go through a
// pipe, where memory that cannot be read is an error of the call, not the
// end of the process.
bool CopyIfReadable(const void* from, void* to, size_t size)
{
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const auto n = static_cast<ssize_t>(size);
  const bool ok = write(fds[1], from, size) == n && read(fds[0], to, size) == n;
  close(fds[0]);
  close(fds[1]);
  return ok;
}

}  // namespace

PlatHeadlessAnchor* PlatHeadlessForeignAnchor(PlatWindowHandle handle)
{
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  if (v <= 0xFFFFFFFFu || (v % alignof(PlatHeadlessAnchor)) != 0) return nullptr;
  PlatHeadlessAnchor copy{};
  if (!CopyIfReadable(handle, &copy, sizeof copy)) return nullptr;
  return copy.magic == kPlatHeadlessMagic && copy.version >= 1 ? static_cast<PlatHeadlessAnchor*>(handle) : nullptr;
}

PlatNativeWindow* PlatHeadlessCreateTopLevel(const char*, int x, int y, int width, int height,
                                             PlatEventSink* sink)
{
  return new HeadlessWindow(nullptr, false, x, y, width, height, false, sink);
}

bool PlatHeadlessGetCursorPos(int* x, int* y)
{
  gCursorQueries.fetch_add(1);
  std::lock_guard<std::mutex> lock(gScriptMutex);
  *x = gCursorX;
  *y = gCursorY;
  return gCursorKnown;
}

int PlatHeadlessCursorQueries() { return gCursorQueries.load(); }

PlatWindowHandle PlatHeadlessCreateHostWindow(int width, int height)
{
  return (new HeadlessWindow(nullptr, true, 0, 0, width, height, true, nullptr))->Handle();
}

void PlatHeadlessDestroyHostWindow(PlatWindowHandle host)
{
  if (HeadlessWindow* w = Find(host)) delete w;
}

bool PlatHeadlessIsHeadlessHandle(PlatWindowHandle handle)
{
  return Find(handle) != nullptr || PlatHeadlessForeignAnchor(handle) != nullptr;
}

PlatNativeWindow* PlatHeadlessWindowOf(PlatWindowHandle handle)
{
  if (HeadlessWindow* w = Find(handle)) return w;
  PlatHeadlessAnchor* a = PlatHeadlessForeignAnchor(handle);
  return a ? a->window : nullptr;
}

std::vector<PlatNativeWindow*> PlatHeadlessChildren(PlatWindowHandle parent)
{
  std::vector<PlatNativeWindow*> out;
  HeadlessWindow* w = Find(parent);
  WindowUse use(w);
  if (use)
    for (HeadlessWindow* kid : w->Children()) out.push_back(kid);
  return out;
}

int PlatHeadlessLiveWindowCount()
{
  std::lock_guard<std::mutex> lock(gWorldMutex);
  return static_cast<int>(World().size());
}

void PlatHeadlessPress(PlatNativeWindow* w, int button, int x, int y, unsigned mods)
{
  InjectMouse(w, button, 0, x, y, mods);
}
void PlatHeadlessRelease(PlatNativeWindow* w, int button, int x, int y, unsigned mods)
{
  InjectMouse(w, button, 1, x, y, mods);
}
void PlatHeadlessMoveMouse(PlatNativeWindow* w, int x, int y, unsigned mods)
{
  InjectMouse(w, -1, 2, x, y, mods);
}
void PlatHeadlessClick(PlatNativeWindow* w, int button, int x, int y, unsigned mods)
{
  InjectMouse(w, button, 0, x, y, mods);
  InjectMouse(w, button, 1, x, y, mods);
}
void PlatHeadlessKey(PlatNativeWindow* w, int key, unsigned mods)
{
  InjectSimple(w, Event::kKeyDown, key, mods);
  InjectSimple(w, Event::kKeyUp, key, mods);
}
void PlatHeadlessChar(PlatNativeWindow* w, int code, unsigned mods)
{
  InjectSimple(w, Event::kChar, code, mods);
}
void PlatHeadlessExpose(PlatNativeWindow* window, const PlatRect* area)
{
  HeadlessWindow* w = AsHeadless(window);
  WindowUse use(w);
  if (use) w->Invalidate(area);
}
void PlatHeadlessDropFiles(PlatNativeWindow* w) { InjectSimple(w, Event::kDrop, 0, 0); }

void PlatHeadlessUseTestClock(bool use, uint32_t startMs)
{
  if (use) {
    gTestNow.store(startMs);
    PlatSetTimeSource(&TestClock);
  } else {
    PlatSetTimeSource(nullptr);
  }
}

uint32_t PlatHeadlessNow() { return gTestNow.load(); }

void PlatHeadlessAdvance(uint32_t ms)
{
  do {
    uint32_t step = std::min<uint32_t>(ms, 16);
    ms -= step;
    uint32_t now = gTestNow.fetch_add(step) + step;
    std::vector<HeadlessWindow*> windows;
    {
      std::lock_guard<std::mutex> lock(gWorldMutex);
      windows.assign(World().begin(), World().end());
    }
    // One window at a time: waiting for a pump while holding another window
    // would stall that pump's thread if it came to destroy the one held.
    for (HeadlessWindow* w : windows) {
      WindowUse use(w);
      if (use && w->Pumped()) w->Sync(true, now);
    }
  } while (ms > 0);
}

void PlatHeadlessSync(PlatNativeWindow* window)
{
  HeadlessWindow* w = AsHeadless(window);
  WindowUse use(w);
  if (use) w->Sync(false, 0);
}

namespace {

std::vector<uint32_t> ScreenshotOf(HeadlessWindow* w, int* width, int* height)
{
  std::vector<uint32_t> out;
  WindowUse use(w);
  int ww = 0, hh = 0;
  if (use) {
    w->GetClientSize(&ww, &hh);
    out.assign(static_cast<size_t>(ww) * static_cast<size_t>(hh), 0xFF000000u);
    w->Compose(&out, ww, hh, 0, 0);
  }
  if (width) *width = ww;
  if (height) *height = hh;
  return out;
}

}  // namespace

std::vector<uint32_t> PlatHeadlessScreenshot(PlatNativeWindow* window, int* width, int* height)
{
  return ScreenshotOf(AsHeadless(window), width, height);
}

std::vector<uint32_t> PlatHeadlessScreenshot(PlatWindowHandle handle, int* width, int* height)
{
  return ScreenshotOf(Find(handle), width, height);
}

std::vector<uint32_t> PlatHeadlessScreenshotWithPopups(PlatWindowHandle handle, int* width, int* height)
{
  int ww = 0, hh = 0;
  std::vector<uint32_t> out = PlatHeadlessScreenshot(handle, &ww, &hh);
  HeadlessWindow* w = Find(handle);
  WindowUse use(w);
  if (use) {
    int ox = 0, oy = 0;
    w->ScreenOrigin(&ox, &oy);
    std::vector<HeadlessWindow*> tops;
    {
      std::lock_guard<std::mutex> lock(gWorldMutex);
      tops = HeadlessWindow::ShownTopLevelsLocked();
    }
    for (HeadlessWindow* top : tops) {
      WindowUse shown(top);
      if (shown && top != w) top->ComposeAtScreen(&out, ww, hh, ox, oy);
    }
  }
  if (width) *width = ww;
  if (height) *height = hh;
  return out;
}

int PlatHeadlessPresentCount(PlatNativeWindow* window)
{
  HeadlessWindow* w = AsHeadless(window);
  WindowUse use(w);
  return use ? w->Presents() : 0;
}

PlatCursor PlatHeadlessCursor(PlatNativeWindow* window)
{
  HeadlessWindow* w = AsHeadless(window);
  WindowUse use(w);
  return use ? w->Cursor() : PlatCursor::kArrow;
}

uint8_t PlatHeadlessOpacity(PlatNativeWindow* window)
{
  HeadlessWindow* w = AsHeadless(window);
  WindowUse use(w);
  return use ? w->Opacity() : 255;
}

void PlatHeadlessPushMenuAnswer(const PlatHeadlessMenuAnswer& answer)
{
  std::lock_guard<std::mutex> lock(gScriptMutex);
  gMenuAnswers.push_back(answer);
}

std::vector<PlatHeadlessMenuRecord> PlatHeadlessMenuLog()
{
  std::lock_guard<std::mutex> lock(gScriptMutex);
  return gMenuLog;
}

namespace {

// The submenus of a recorded menu, copied so the record stays readable once
// the caller's menus are gone. A deque keeps the copies where they are.
void CopySubmenus(PlatMenu& menu, std::deque<PlatMenu>& into, int depth)
{
  for (PlatMenuItem& item : menu.items) {
    if (!item.submenu) continue;
    if (depth >= 32) {
      item.submenu = nullptr;
      continue;
    }
    into.push_back(*item.submenu);
    item.submenu = &into.back();
    CopySubmenus(into.back(), into, depth + 1);
  }
}

PlatHeadlessMenuRecord RecordOf(const PlatMenu& menu, int screenX, int screenY, int result)
{
  auto submenus = std::make_shared<std::deque<PlatMenu>>();
  PlatHeadlessMenuRecord record{menu, screenX, screenY, result, nullptr};
  CopySubmenus(record.menu, *submenus, 0);
  record.submenus = std::move(submenus);
  return record;
}

}  // namespace

int PlatHeadlessTrackMenu(const PlatMenu& menu, int screenX, int screenY,
                          std::atomic<bool>* cancel)
{
  PlatHeadlessMenuAnswer answer;
  {
    std::lock_guard<std::mutex> lock(gScriptMutex);
    if (!gMenuAnswers.empty()) {
      answer = gMenuAnswers.front();
      gMenuAnswers.pop_front();
    }
  }
  int result = 0;
  if (answer.kind != PlatHeadlessMenuAnswer::kDismiss)
    if (const PlatMenuItem* item = FindItem(menu, answer)) result = item->id;
  if (answer.cancelWhileOpen && cancel) cancel->store(true);
  PlatHeadlessMenuRecord record = RecordOf(menu, screenX, screenY, result);
  std::lock_guard<std::mutex> lock(gScriptMutex);
  if (gMenuLog.size() < 1000) gMenuLog.push_back(std::move(record));
  return result;
}

void PlatHeadlessPushFileAnswer(const PlatHeadlessFileAnswer& answer)
{
  std::lock_guard<std::mutex> lock(gScriptMutex);
  gFileAnswers.push_back(answer);
}

std::vector<PlatHeadlessFileRecord> PlatHeadlessFileLog()
{
  std::lock_guard<std::mutex> lock(gScriptMutex);
  return gFileLog;
}

PlatFileResult PlatHeadlessRunFileChooser(const PlatFileRequest& request)
{
  PlatHeadlessFileAnswer answer;
  {
    std::lock_guard<std::mutex> lock(gScriptMutex);
    if (!gFileAnswers.empty()) {
      answer = gFileAnswers.front();
      gFileAnswers.pop_front();
    }
  }
  PlatHeadlessFileRecord record;
  record.request = request;
  std::string folder = request.initialFolder;
  if (folder.empty()) {
    char cwd[PATH_MAX];
    folder = getcwd(cwd, sizeof cwd) ? cwd : ".";
  }
  int filter = request.filterIndex;
  if (filter < 0 || filter >= static_cast<int>(request.filters.size())) filter = 0;
  auto list = [&] {
    PlatHeadlessFileListing listing;
    listing.folder = folder;
    listing.filterIndex = filter;
    PlatListFolder(folder, request, filter, &listing.entries);
    record.listings.push_back(std::move(listing));
  };
  list();
  if (answer.filterIndex >= 0 && answer.filterIndex != filter &&
      answer.filterIndex < static_cast<int>(std::max<size_t>(request.filters.size(), 1))) {
    filter = answer.filterIndex;
    list();  // a new file type lists the same folder again
  }
  for (const std::string& v : answer.visit) {
    folder = Resolve(folder, v);
    list();
  }
  PlatFileResult result;
  result.filterIndex = filter;
  switch (answer.kind) {
    case PlatHeadlessFileAnswer::kCancel: result.status = PlatFileResult::kCancel; break;
    case PlatHeadlessFileAnswer::kError:
      result.status = PlatFileResult::kError;
      result.error = answer.error ? answer.error : 1;
      break;
    case PlatHeadlessFileAnswer::kOk: {
      // Passed on as written, as the X11 chooser does: a link is the
      // asker's to follow or not.
      std::string path = Join(folder, answer.name);
      if (request.save) path = PlatWithDefaultExtension(path, request.defaultExtension);
      result.status = PlatFileResult::kOk;
      // The checks the chooser makes before it lets the user confirm.
      if (answer.name.empty()) result.status = PlatFileResult::kCancel;
      else if (request.mustExist && !Exists(path)) result.status = PlatFileResult::kCancel;
      else if (request.pathMustExist && !Exists(ParentOf(path))) result.status = PlatFileResult::kCancel;
      else if (request.save && request.overwritePrompt && Exists(path)) {
        record.overwriteAsked = true;
        if (!answer.confirmOverwrite) result.status = PlatFileResult::kCancel;
      }
      if (result.status == PlatFileResult::kOk) result.path = path;
      break;
    }
  }
  record.result = result;
  // The filter's code belongs to the library that asked, which may be
  // unloaded long before the log goes: the log keeps no code of it.
  record.request.browseFilter = nullptr;
  std::lock_guard<std::mutex> lock(gScriptMutex);
  if (gFileLog.size() < 1000) gFileLog.push_back(std::move(record));
  return result;
}

void PlatHeadlessReset()
{
  std::lock_guard<std::mutex> lock(gScriptMutex);
  gMenuAnswers.clear();
  gMenuLog.clear();
  gFileAnswers.clear();
  gFileLog.clear();
  gDragImages.clear();
  gCursorKnown = false;
}

std::vector<PlatHeadlessDragImageRecord> PlatHeadlessDragImages()
{
  std::lock_guard<std::mutex> lock(gScriptMutex);
  std::vector<PlatHeadlessDragImageRecord> out;
  for (const auto& r : gDragImages) out.push_back(*r);
  return out;
}
