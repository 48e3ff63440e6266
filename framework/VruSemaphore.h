#pragma once
#include <atomic>
#include <semaphore>

// The framework's lock: a counting semaphore (maximum 32767), not re-entrant.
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
  std::counting_semaphore<kMax> sem_;
  std::atomic<int> count_;
};

// Holds a semaphore for a scope.
class CVruSemaphoreLock {
 public:
  explicit CVruSemaphoreLock(CVruSemaphore& s) : s_(s), held_(s.Wait()) {}
  ~CVruSemaphoreLock() { if (held_) s_.Release(); }
  CVruSemaphoreLock(const CVruSemaphoreLock&) = delete;
  CVruSemaphoreLock& operator=(const CVruSemaphoreLock&) = delete;
 private:
  CVruSemaphore& s_;
  bool held_;
};
