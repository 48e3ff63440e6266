#include "framework/VruSemaphore.h"

namespace {
int ClampCount(int c) { return c < 0 ? 0 : (c > CVruSemaphore::kMax ? CVruSemaphore::kMax : c); }
}

CVruSemaphore::CVruSemaphore(int initialCount) : count_(ClampCount(initialCount)) {}

bool CVruSemaphore::Wait()
{
  std::unique_lock<std::mutex> lock(mutex_);
  available_.wait(lock, [this] { return count_ > 0; });
  --count_;
  return true;
}

bool CVruSemaphore::TryWait()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ == 0) return false;
  --count_;
  return true;
}

bool CVruSemaphore::Release()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ >= kMax) return false;
    ++count_;
  }
  available_.notify_one();
  return true;
}
