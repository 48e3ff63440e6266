#pragma once
// Message queues and timers for hidden windows, the way a window system's
// thread queue delivers them. Linux hosts give a plug-in no message loop of
// its own, so the process gets one user-interface thread (started when the
// first window needs it, stopped when the last one goes) that owns the queue
// and runs every handler; tests own a loop on their own thread and pump it by
// hand.
//
// Delivery rules, as window code has always relied on them:
//   - SendNotify on the loop's own thread calls the handler at once; from any
//     other thread it queues the message and returns without waiting.
//   - Post always queues.
//   - Queued sent messages are handled before queued posted ones; each kind
//     in the order it was queued.
//   - A handler can remove further queued messages of one kind for its window
//     (duplicates), looking at each as it goes.
//   - Timers repeat until killed; a due timer is delivered as kPlatWmTimer
//     with its id when nothing else is queued.
//
// Any thread may queue, including a real-time audio thread: queueing takes no
// lock and never allocates (each lane is a preallocated ring; a full lane
// refuses the message and Post/SendNotify answer false). Waking the loop's
// thread is one eventfd write, and only while it sleeps.
//
// The loop's thread can also watch file descriptors, so a window system can
// later run its own connection on the same thread and its windows and these
// handlers never race.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

inline constexpr uint32_t kPlatWmTimer = 275;   // wParam: the timer id
inline constexpr uint32_t kPlatWmUser = 0x400;  // first message number free for windows

struct PlatMsg {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// The handler of one window. Called only on the loop's thread.
class PlatMsgTarget {
 public:
  virtual intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

 protected:
  ~PlatMsgTarget() = default;
};

// Milliseconds from any fixed origin; tests inject their own.
using PlatMsgClock = uint64_t (*)(void* context);

class PlatMsgWindow;

class PlatMsgLoop {
 public:
  static constexpr size_t kLaneCapacity = 4096;  // queued messages per lane (sent, posted)

  // The process's user-interface thread, started on the first call. Each
  // acquisition is given back with ReleaseShared; the thread ends with the
  // last one.
  static PlatMsgLoop* AcquireShared();
  static void ReleaseShared(PlatMsgLoop* loop);
  // One more acquisition of a loop already acquired, for whoever keeps
  // windows on it (given back with ReleaseShared); false, and nothing taken,
  // for any loop but the shared one.
  static bool RetainShared(PlatMsgLoop* loop);

  // A loop owned by the calling thread, which pumps it.
  PlatMsgLoop();
  ~PlatMsgLoop();
  PlatMsgLoop(const PlatMsgLoop&) = delete;
  PlatMsgLoop& operator=(const PlatMsgLoop&) = delete;

  bool IsOwnerThread() const;

  // Owner thread: delivers what is queued (sent, then posted), then the due
  // timers. Returns the number of handler calls.
  int Pump();
  // Owner thread: milliseconds until the next timer is due; 0 when messages
  // are queued; -1 when there is nothing at all.
  int NextTimeout();

  // Owner thread, for modal loops run inside a handler: sleeps until there
  // is something to pump (a queued message, a readable watched descriptor,
  // a due timer) or maxMs passed (-1: no limit). It calls no handler and no
  // watch callback; the before-wait check (below) comes first.
  void Wait(int maxMs);
  // Asked on the owner thread each time the loop is about to sleep: work
  // that a descriptor does not announce (events a connection has already
  // read into its own queue). Answering true (it did something) makes the
  // loop pump again instead of sleeping. Null removes it. Any thread.
  void SetBeforeWait(bool (*check)(void* context), void* context);

  // Watches a descriptor on the shared thread: onReadable(context) runs on
  // that thread whenever it is readable. Call on the owner thread.
  bool WatchFd(int fd, void (*onReadable)(void* context), void* context);
  void UnwatchFd(int fd);

  void SetClock(PlatMsgClock clock, void* context);  // null restores the steady clock
  uint64_t Now() const;

  // Messages refused because a lane was full (for diagnostics and tests).
  uint64_t Dropped() const;

  struct Impl;

 private:
  friend class PlatMsgWindow;
  explicit PlatMsgLoop(bool sharedThread);
  std::unique_ptr<Impl> impl_;
};

// A hidden window: an address for messages and timers on one loop.
class PlatMsgWindow {
 public:
  PlatMsgWindow(PlatMsgLoop* loop, PlatMsgTarget* target);
  ~PlatMsgWindow();  // Destroy()
  PlatMsgWindow(const PlatMsgWindow&) = delete;
  PlatMsgWindow& operator=(const PlatMsgWindow&) = delete;

  // Any thread. When it returns, no handler of this window runs or will run
  // (a call from inside the handler on the owner thread lets that call end).
  // Messages still queued and its timers are dropped.
  void Destroy();
  bool IsAlive() const { return id_.load(std::memory_order_acquire) != 0; }

  PlatMsgLoop* Loop() const { return loop_; }
  bool IsOwnerThread() const { return loop_ && loop_->IsOwnerThread(); }

  bool Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Direct call on the owner thread (answering true), else queued as sent.
  bool SendNotify(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

  // Owner thread: removes every queued message of this kind for this window,
  // oldest first, handing each to visit (optional). Returns how many.
  int RemoveQueued(uint32_t message, void (*visit)(const PlatMsg& msg, void* context) = nullptr,
                   void* context = nullptr);
  template <class F>
  int RemoveQueuedWith(uint32_t message, F&& visit)
  {
    return RemoveQueued(
        message, [](const PlatMsg& m, void* c) { (*static_cast<F*>(c))(m); }, &visit);
  }

  // Any thread but the audio thread: (re)starts a repeating timer.
  void SetTimer(uintptr_t id, uint32_t periodMs);
  void KillTimer(uintptr_t id);
  bool HasTimer(uintptr_t id) const;

 private:
  PlatMsgLoop* loop_;
  PlatMsgTarget* target_;
  std::atomic<uint64_t> id_;  // 0 once destroyed
};
