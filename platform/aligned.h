#pragma once
#include <cstddef>

// Blocks for SIMD work areas; free with PlatAlignedFree. Null on failure.
void* PlatAlignedAlloc(size_t size, size_t alignment = 16);
void PlatAlignedFree(void* p);
