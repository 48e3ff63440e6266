#pragma once
#include <condition_variable>
#include <mutex>

// The framework's lock: a counting semaphore (maximum 32767), not re-entrant.
// Built on a mutex and a condition variable: the standard library's
// counting_semaphore of this toolchain can miss a wake-up and leave a waiter
// asleep with the count available. The mutex is held only to change the
// count, never while the semaphore itself is held.
class CVruSemaphore {
 public:
  static constexpr int kMax = 32767;
  explicit CVruSemaphore(int initialCount = 1);
  CVruSemaphore(int /*ignored*/, int initialCount) : CVruSemaphore(initialCount) {}
  virtual ~CVruSemaphore() = default;
  CVruSemaphore(const CVruSemaphore&) = delete;
  CVruSemaphore& operator=(const CVruSemaphore&) = delete;

  bool Wait();
  bool TryWait();
  bool Release();  // false past the maximum count

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  int count_;
};

// Holds a semaphore for a scope.
class CVruSemaphoreLock {
 public:
  explicit CVruSemaphoreLock(CVruSemaphore& s) : s_(s), held_(s.Wait()) {}
  ~CVruSemaphoreLock() { if (held_) s_.Release(); }
  CVruSemaphoreLock(const CVruSemaphoreLock&) = delete;
  CVruSemaphoreLock& operator=(const CVruSemaphoreLock&) = delete;
  bool Held() const { return held_; }
 private:
  CVruSemaphore& s_;
  bool held_;
};
