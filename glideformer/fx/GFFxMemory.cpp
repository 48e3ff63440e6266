#include "glideformer/fx/GFFxMemory.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/aligned.h"

namespace {

std::atomic<size_t> gAllocated{0};
std::atomic<int> gFailAfter{-1};

// Each block carries its size in a 16-byte header so that the count can be
// kept without a table.
constexpr size_t kHeader = 16;

}  // namespace

void* GFFxAlloc(size_t size, size_t alignment)
{
  if (alignment < kHeader) alignment = kHeader;
  int left = gFailAfter.load(std::memory_order_relaxed);
  if (left == 0) return nullptr;
  if (left > 0) gFailAfter.store(left - 1, std::memory_order_relaxed);
  if (size > SIZE_MAX - alignment) return nullptr;
  // The header sits just below the aligned start; with alignment >= 16 the
  // offset of one alignment unit leaves room for it.
  unsigned char* raw = static_cast<unsigned char*>(PlatAlignedAlloc(size + alignment, alignment));
  if (!raw) return nullptr;
  unsigned char* start = raw + alignment;
  size_t info[2] = {size, alignment};
  std::memcpy(start - kHeader, info, sizeof info);
  gAllocated.fetch_add(size + alignment, std::memory_order_relaxed);
  return start;
}

void GFFxFree(void* p)
{
  if (!p) return;
  unsigned char* start = static_cast<unsigned char*>(p);
  size_t info[2];
  std::memcpy(info, start - kHeader, sizeof info);
  gAllocated.fetch_sub(info[0] + info[1], std::memory_order_relaxed);
  PlatAlignedFree(start - info[1]);
}

size_t GFFxAllocatedBytes() { return gAllocated.load(std::memory_order_relaxed); }

void GFFxFailAllocationsAfter(int count) { gFailAfter.store(count, std::memory_order_relaxed); }
