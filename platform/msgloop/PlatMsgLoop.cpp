#include "platform/msgloop/PlatMsgLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/guard.h"

namespace {

struct Entry {
  uint64_t window = 0;
  PlatMsg msg;
};

// A bounded multi-producer queue with one consumer, after the classic
// sequence-numbered ring: a producer claims a cell with one compare-exchange
// and publishes it with one store, so no producer ever waits for another
// thread, and the cells are allocated once with the ring.
template <size_t N>
class Ring {
  static_assert((N & (N - 1)) == 0, "a power of two");

 public:
  Ring()
  {
    for (size_t i = 0; i < N; ++i) cells_[i].seq.store(i, std::memory_order_relaxed);
  }

  bool Push(const Entry& e)
  {
    size_t pos = head_.load(std::memory_order_relaxed);
    for (;;) {
      Cell& c = cells_[pos & (N - 1)];
      const size_t seq = c.seq.load(std::memory_order_acquire);
      const auto dif = static_cast<intptr_t>(seq) - static_cast<intptr_t>(pos);
      if (dif == 0) {
        if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          c.value = e;
          c.seq.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (dif < 0) {
        return false;  // full
      } else {
        pos = head_.load(std::memory_order_relaxed);
      }
    }
  }

  // Consumer only.
  bool Pop(Entry& out)
  {
    const size_t pos = tail_.load(std::memory_order_relaxed);
    Cell& c = cells_[pos & (N - 1)];
    const size_t seq = c.seq.load(std::memory_order_acquire);
    if (static_cast<intptr_t>(seq) - static_cast<intptr_t>(pos + 1) < 0) return false;
    out = c.value;
    c.seq.store(pos + N, std::memory_order_release);
    tail_.store(pos + 1, std::memory_order_relaxed);
    return true;
  }

  bool Empty() const
  {
    const size_t pos = tail_.load(std::memory_order_relaxed);
    const size_t seq = cells_[pos & (N - 1)].seq.load(std::memory_order_acquire);
    return static_cast<intptr_t>(seq) - static_cast<intptr_t>(pos + 1) < 0;
  }

 private:
  struct Cell {
    std::atomic<size_t> seq;
    Entry value;
  };
  Cell cells_[N];
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

uint64_t SteadyMs(void*)
{
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<uint64_t> gNextWindowId{1};

}  // namespace

struct PlatMsgLoop::Impl {
  using Lane = Ring<kLaneCapacity>;

  struct WindowRow {
    uint64_t id;
    PlatMsgTarget* target;
    int inflight;
    bool dead;
  };
  struct Timer {
    uint64_t window;
    uintptr_t id;
    uint32_t period;
    uint64_t due;
  };
  struct Watch {
    int fd;
    void (*onReadable)(void*);
    void* context;
  };

  std::thread::id owner;
  bool sharedThread = false;

  // Filled by any thread, emptied by the owner.
  Lane incomingSent;
  Lane incomingPosted;
  std::atomic<uint64_t> dropped{0};
  std::atomic<bool> sleeping{false};
  std::atomic<bool> timersChanged{false};
  int wakeFd = -1;

  // Owner only.
  std::deque<Entry> sent;
  std::deque<Entry> posted;
  std::vector<Watch> watches;
  // Set from any thread (a loop is bound before its windows exist).
  std::atomic<bool (*)(void*)> beforeWait{nullptr};
  std::atomic<void*> beforeWaitContext{nullptr};

  // Windows and timers: short critical sections, never held across a handler
  // and never taken by a thread that only queues.
  std::mutex windowMutex;
  std::condition_variable windowIdle;
  std::vector<WindowRow> windows;
  mutable std::mutex timerMutex;
  std::vector<Timer> timers;

  std::atomic<PlatMsgClock> clock{&SteadyMs};
  std::atomic<void*> clockContext{nullptr};

  // The shared thread.
  std::thread thread;
  std::atomic<bool> stop{false};
  bool selfDelete = false;

  uint64_t Now() const { return clock.load()(clockContext.load()); }

  void Wake()
  {
    if (sleeping.exchange(false, std::memory_order_seq_cst) && wakeFd >= 0) {
      const uint64_t one = 1;
      ssize_t r = ::write(wakeFd, &one, sizeof one);
      (void)r;  // a full counter still wakes the reader
    }
  }

  bool Queue(Lane& lane, uint64_t window, const PlatMsg& m)
  {
    if (!lane.Push(Entry{window, m})) {
      dropped.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    Wake();
    return true;
  }

  void Drain()
  {
    Entry e;
    while (incomingSent.Pop(e)) sent.push_back(e);
    while (incomingPosted.Pop(e)) posted.push_back(e);
  }

  // Calls the window's handler unless it has been destroyed; the window
  // cannot go away while the call runs.
  bool Dispatch(uint64_t window, const PlatMsg& m)
  {
    PlatMsgTarget* target = nullptr;
    {
      std::lock_guard<std::mutex> lock(windowMutex);
      for (WindowRow& w : windows)
        if (w.id == window && !w.dead) {
          target = w.target;
          ++w.inflight;
          break;
        }
    }
    if (!target) return false;
    // A handler's exception ends here: the loop's thread and the window's
    // count of running calls stay sound.
    PlatGuardRun("PlatMsgLoop: message handler", [&] { target->OnMessage(m.message, m.wParam, m.lParam); });
    {
      std::lock_guard<std::mutex> lock(windowMutex);
      auto it = std::find_if(windows.begin(), windows.end(), [&](const WindowRow& w) { return w.id == window; });
      if (it != windows.end() && --it->inflight == 0) {
        if (it->dead) windows.erase(it);
        windowIdle.notify_all();
      }
    }
    return true;
  }

  // One due timer, rescheduled; false when none is due.
  bool TakeDueTimer(uint64_t now, uint64_t* window, uintptr_t* id)
  {
    std::lock_guard<std::mutex> lock(timerMutex);
    Timer* best = nullptr;
    for (Timer& t : timers)
      if (t.due <= now && (!best || t.due < best->due)) best = &t;
    if (!best) return false;
    *window = best->window;
    *id = best->id;
    best->due = now + best->period;
    return true;
  }

  int Pump()
  {
    int calls = 0;
    // Bounded, so a handler that keeps queueing to itself cannot hold the
    // thread for ever; what is left waits for the next pump.
    for (int budget = 4 * static_cast<int>(kLaneCapacity); budget > 0; --budget) {
      Drain();
      Entry e;
      if (!sent.empty()) {
        e = sent.front();
        sent.pop_front();
      } else if (!posted.empty()) {
        e = posted.front();
        posted.pop_front();
      } else {
        break;
      }
      if (Dispatch(e.window, e.msg)) ++calls;
    }
    // Timers fire once the queue is empty; each due timer once per pump.
    const uint64_t now = Now();
    size_t count;
    {
      std::lock_guard<std::mutex> lock(timerMutex);
      count = timers.size();
    }
    for (; count > 0; --count) {
      uint64_t window = 0;
      uintptr_t id = 0;
      if (!TakeDueTimer(now, &window, &id)) break;
      if (Dispatch(window, PlatMsg{kPlatWmTimer, id, 0})) ++calls;
    }
    return calls;
  }

  int NextTimeout()
  {
    Drain();
    if (!sent.empty() || !posted.empty()) return 0;
    std::lock_guard<std::mutex> lock(timerMutex);
    if (timers.empty()) return -1;
    const uint64_t now = Now();
    uint64_t next = UINT64_MAX;
    for (const Timer& t : timers) next = std::min(next, t.due);
    if (next <= now) return 0;
    return static_cast<int>(std::min<uint64_t>(next - now, 1u << 30));
  }

  // Sleeps in poll until a message is queued, a watched descriptor is
  // readable or timeout (ms, -1 none) passed; false when it did not sleep.
  // fds holds the wake descriptor and the watches afterwards.
  bool Sleep(int timeout, std::vector<pollfd>& fds, int* ready)
  {
    *ready = 0;
    if (bool (*check)(void*) = beforeWait.load(); check && check(beforeWaitContext.load())) return false;
    sleeping.store(true, std::memory_order_seq_cst);
    if (!incomingSent.Empty() || !incomingPosted.Empty() || timersChanged.load() || stop.load()) {
      sleeping.store(false);
      return false;
    }
    fds.clear();
    fds.push_back(pollfd{wakeFd, POLLIN, 0});
    for (const Watch& w : watches) fds.push_back(pollfd{w.fd, POLLIN, 0});
    *ready = ::poll(fds.data(), fds.size(), timeout);
    sleeping.store(false);
    // A descriptor closed under its watch would wake the loop for ever.
    for (size_t i = 1; *ready > 0 && i < fds.size(); ++i)
      if (fds[i].revents & POLLNVAL) UnwatchClosed(fds[i].fd);
    if (*ready > 0 && (fds[0].revents & POLLIN)) {
      uint64_t count;
      ssize_t n = ::read(wakeFd, &count, sizeof count);
      (void)n;
    }
    return true;
  }

  void UnwatchClosed(int fd)
  {
    watches.erase(std::remove_if(watches.begin(), watches.end(), [fd](const Watch& w) { return w.fd == fd; }), watches.end());
  }

  void Wait(int maxMs)
  {
    timersChanged.store(false);
    int timeout = NextTimeout();
    if (timeout == 0) return;
    if (maxMs >= 0 && (timeout < 0 || timeout > maxMs)) timeout = maxMs;
    std::vector<pollfd> fds;
    int ready = 0;
    Sleep(timeout, fds, &ready);
  }

  void Run()
  {
    std::vector<pollfd> fds;
    while (!stop.load()) {
      Pump();
      timersChanged.store(false);
      const int timeout = NextTimeout();
      if (timeout == 0) continue;
      int r = 0;
      if (!Sleep(timeout, fds, &r) || r <= 0) continue;
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // A callback may change the watch list; find the watch again.
        for (const Watch& w : watches)
          if (w.fd == fds[i].fd) {
            PlatGuardRun("PlatMsgLoop: descriptor watch", [&] { w.onReadable(w.context); });
            break;
          }
      }
    }
  }
};

namespace {

std::mutex gSharedMutex;
PlatMsgLoop* gShared = nullptr;
int gSharedUsers = 0;

}  // namespace

PlatMsgLoop::PlatMsgLoop() : PlatMsgLoop(false) {}

PlatMsgLoop::PlatMsgLoop(bool sharedThread) : impl_(std::make_unique<Impl>())
{
  impl_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  impl_->sharedThread = sharedThread;
  impl_->owner = std::this_thread::get_id();
  if (sharedThread) {
    Impl* impl = impl_.get();
    // The owner is known before the constructor returns, so the first window
    // already sees whether its caller is on the loop's thread.
    std::mutex started;
    std::condition_variable ready;
    bool known = false;
    impl->thread = std::thread([impl, this, &started, &ready, &known] {
      {
        // Notified under the lock: the waiting constructor owns both and
        // may return the moment it sees the flag.
        std::lock_guard<std::mutex> lock(started);
        impl->owner = std::this_thread::get_id();
        known = true;
        ready.notify_one();
      }
      impl->Run();
      if (impl->selfDelete) delete this;
    });
    std::unique_lock<std::mutex> lock(started);
    ready.wait(lock, [&] { return known; });
  }
}

PlatMsgLoop::~PlatMsgLoop()
{
  if (impl_->thread.joinable()) {
    impl_->stop.store(true);
    impl_->sleeping.store(true);
    impl_->Wake();
    if (std::this_thread::get_id() == impl_->thread.get_id())
      impl_->thread.detach();
    else
      impl_->thread.join();
  }
  if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

PlatMsgLoop* PlatMsgLoop::AcquireShared()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!gShared) gShared = new PlatMsgLoop(true);
  ++gSharedUsers;
  return gShared;
}

bool PlatMsgLoop::RetainShared(PlatMsgLoop* loop)
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (!loop || loop != gShared || gSharedUsers <= 0) return false;
  ++gSharedUsers;
  return true;
}

void PlatMsgLoop::ReleaseShared(PlatMsgLoop* loop)
{
  PlatMsgLoop* done = nullptr;
  {
    std::lock_guard<std::mutex> lock(gSharedMutex);
    if (!loop || loop != gShared || gSharedUsers <= 0) return;
    if (--gSharedUsers == 0) {
      done = gShared;
      gShared = nullptr;
    }
  }
  if (!done) return;
  if (done->IsOwnerThread()) {
    // The last user lets go from a handler: the thread finishes the call,
    // leaves its loop and deletes the loop itself.
    done->impl_->selfDelete = true;
    done->impl_->stop.store(true);
    return;
  }
  delete done;
}

bool PlatMsgLoop::IsOwnerThread() const { return std::this_thread::get_id() == impl_->owner; }

int PlatMsgLoop::Pump() { return IsOwnerThread() ? impl_->Pump() : 0; }

int PlatMsgLoop::NextTimeout() { return IsOwnerThread() ? impl_->NextTimeout() : -1; }

bool PlatMsgLoop::WatchFd(int fd, void (*onReadable)(void*), void* context)
{
  if (!IsOwnerThread() || fd < 0 || !onReadable) return false;
  for (auto& w : impl_->watches)
    if (w.fd == fd) {
      w = Impl::Watch{fd, onReadable, context};
      return true;
    }
  impl_->watches.push_back(Impl::Watch{fd, onReadable, context});
  return true;
}

void PlatMsgLoop::Wait(int maxMs)
{
  if (IsOwnerThread()) impl_->Wait(maxMs);
}

void PlatMsgLoop::SetBeforeWait(bool (*check)(void*), void* context)
{
  impl_->beforeWait.store(nullptr);
  impl_->beforeWaitContext.store(check ? context : nullptr);
  impl_->beforeWait.store(check);
}

void PlatMsgLoop::UnwatchFd(int fd)
{
  if (!IsOwnerThread()) return;
  auto& v = impl_->watches;
  v.erase(std::remove_if(v.begin(), v.end(), [fd](const Impl::Watch& w) { return w.fd == fd; }), v.end());
}

void PlatMsgLoop::SetClock(PlatMsgClock clock, void* context)
{
  impl_->clockContext.store(clock ? context : nullptr);
  impl_->clock.store(clock ? clock : &SteadyMs);
}

uint64_t PlatMsgLoop::Now() const { return impl_->Now(); }

uint64_t PlatMsgLoop::Dropped() const { return impl_->dropped.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------------------

PlatMsgWindow::PlatMsgWindow(PlatMsgLoop* loop, PlatMsgTarget* target)
    : loop_(loop), target_(target), id_(0)
{
  if (!loop_ || !target_) return;
  const uint64_t id = gNextWindowId.fetch_add(1, std::memory_order_relaxed);
  PlatMsgLoop::Impl& impl = *loop_->impl_;
  std::lock_guard<std::mutex> lock(impl.windowMutex);
  impl.windows.push_back(PlatMsgLoop::Impl::WindowRow{id, target_, 0, false});
  id_.store(id, std::memory_order_release);
}

PlatMsgWindow::~PlatMsgWindow() { Destroy(); }

void PlatMsgWindow::Destroy()
{
  const uint64_t id = id_.exchange(0, std::memory_order_acq_rel);
  if (!id) return;
  PlatMsgLoop::Impl& impl = *loop_->impl_;
  {
    std::lock_guard<std::mutex> lock(impl.timerMutex);
    auto& t = impl.timers;
    t.erase(std::remove_if(t.begin(), t.end(), [id](const PlatMsgLoop::Impl::Timer& x) { return x.window == id; }),
            t.end());
  }
  const bool owner = loop_->IsOwnerThread();
  std::unique_lock<std::mutex> lock(impl.windowMutex);
  auto find = [&] {
    return std::find_if(impl.windows.begin(), impl.windows.end(),
                        [id](const PlatMsgLoop::Impl::WindowRow& w) { return w.id == id; });
  };
  auto it = find();
  if (it == impl.windows.end()) return;
  it->dead = true;
  if (it->inflight == 0) {
    impl.windows.erase(it);
  } else if (!owner) {
    // Wait for the handler running on the loop's thread; the dispatcher
    // erases the row when it returns.
    impl.windowIdle.wait(lock, [&] { return find() == impl.windows.end(); });
  }
  // Queued messages name a window that no longer exists: the dispatcher
  // drops them.
}

bool PlatMsgWindow::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  const uint64_t id = id_.load(std::memory_order_acquire);
  if (!id) return false;
  return loop_->impl_->Queue(loop_->impl_->incomingPosted, id, PlatMsg{message, wParam, lParam});
}

bool PlatMsgWindow::SendNotify(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  const uint64_t id = id_.load(std::memory_order_acquire);
  if (!id) return false;
  if (loop_->IsOwnerThread()) {
    loop_->impl_->Dispatch(id, PlatMsg{message, wParam, lParam});
    return true;
  }
  return loop_->impl_->Queue(loop_->impl_->incomingSent, id, PlatMsg{message, wParam, lParam});
}

int PlatMsgWindow::RemoveQueued(uint32_t message, void (*visit)(const PlatMsg&, void*), void* context)
{
  const uint64_t id = id_.load(std::memory_order_acquire);
  if (!id || !loop_->IsOwnerThread()) return 0;
  PlatMsgLoop::Impl& impl = *loop_->impl_;
  impl.Drain();
  int removed = 0;
  for (std::deque<Entry>* lane : {&impl.sent, &impl.posted}) {
    for (auto it = lane->begin(); it != lane->end();) {
      if (it->window == id && it->msg.message == message) {
        if (visit) visit(it->msg, context);
        it = lane->erase(it);
        ++removed;
      } else {
        ++it;
      }
    }
  }
  return removed;
}

void PlatMsgWindow::SetTimer(uintptr_t id, uint32_t periodMs)
{
  const uint64_t w = id_.load(std::memory_order_acquire);
  if (!w) return;
  PlatMsgLoop::Impl& impl = *loop_->impl_;
  {
    std::lock_guard<std::mutex> lock(impl.timerMutex);
    const uint64_t due = impl.Now() + periodMs;
    bool found = false;
    for (auto& t : impl.timers)
      if (t.window == w && t.id == id) {
        t.period = periodMs;
        t.due = due;
        found = true;
      }
    if (!found) impl.timers.push_back(PlatMsgLoop::Impl::Timer{w, id, periodMs, due});
  }
  // A sleeping loop recomputes how long it may sleep.
  impl.timersChanged.store(true);
  impl.Wake();
}

void PlatMsgWindow::KillTimer(uintptr_t id)
{
  const uint64_t w = id_.load(std::memory_order_acquire);
  if (!w) return;
  PlatMsgLoop::Impl& impl = *loop_->impl_;
  std::lock_guard<std::mutex> lock(impl.timerMutex);
  auto& t = impl.timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const PlatMsgLoop::Impl::Timer& x) { return x.window == w && x.id == id; }),
          t.end());
}

bool PlatMsgWindow::HasTimer(uintptr_t id) const
{
  const uint64_t w = id_.load(std::memory_order_acquire);
  if (!w) return false;
  PlatMsgLoop::Impl& impl = *loop_->impl_;
  std::lock_guard<std::mutex> lock(impl.timerMutex);
  for (const auto& t : impl.timers)
    if (t.window == w && t.id == id) return true;
  return false;
}
