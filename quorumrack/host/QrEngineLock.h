#pragma once
// The engine lock: a recursive lock that also knows whether the calling
// thread holds it. A hosted plug-in calls back on whatever thread it likes;
// a callback that runs inside the holder of the engine lock (the audio thread
// rendering, or any thread that has shut the audio thread out) may use the
// engine's own records, any other must not touch them and must not take the
// lock either: the holder may be calling into that very plug-in, which may be
// waiting for a lock of its own that the calling thread holds.
//
// Only the holder writes the owner, and only ever its own id or none, so a
// thread that reads its own id back is the holder (it cannot see its own id
// once it has cleared it). The check costs a relaxed load and a thread id;
// taking and releasing the lock, a relaxed store more on the outermost level.
#include <atomic>
#include <mutex>
#include <thread>

class QrEngineLock {
 public:
  void lock()
  {
    mutex_.lock();
    Entered();
  }
  bool try_lock()
  {
    if (!mutex_.try_lock()) return false;
    Entered();
    return true;
  }
  void unlock()
  {
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }
  bool HeldByThisThread() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

 private:
  void Entered()
  {
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }

  std::recursive_mutex mutex_;
  int depth_ = 0;  // the holder's nesting; only the holder touches it
  std::atomic<std::thread::id> owner_{};
};
