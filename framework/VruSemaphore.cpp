#include "framework/VruSemaphore.h"

namespace {
int ClampCount(int c) { return c < 0 ? 0 : (c > CVruSemaphore::kMax ? CVruSemaphore::kMax : c); }
}

CVruSemaphore::CVruSemaphore(int initialCount) : sem_(ClampCount(initialCount)), count_(ClampCount(initialCount)) {}

bool CVruSemaphore::Wait()
{
  sem_.acquire();
  count_.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

bool CVruSemaphore::TryWait()
{
  if (!sem_.try_acquire()) return false;
  count_.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

bool CVruSemaphore::Release()
{
  int c = count_.load(std::memory_order_relaxed);
  do {
    if (c >= kMax) return false;
  } while (!count_.compare_exchange_weak(c, c + 1, std::memory_order_relaxed));
  sem_.release();
  return true;
}
