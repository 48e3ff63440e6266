#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<PlatTimeSource> gSource{nullptr};

uint32_t SystemMs()
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}
}  // namespace

uint32_t PlatTimeMs()
{
  PlatTimeSource s = gSource.load(std::memory_order_acquire);
  return s ? s() : SystemMs();
}

void PlatSetTimeSource(PlatTimeSource source) { gSource.store(source, std::memory_order_release); }
