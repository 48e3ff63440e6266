#include "platform/aligned.h"

#include <cstdlib>

void* PlatAlignedAlloc(size_t size, size_t alignment)
{
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (rounded == 0) rounded = alignment;
  return std::aligned_alloc(alignment, rounded);
}

void PlatAlignedFree(void* p) { std::free(p); }
