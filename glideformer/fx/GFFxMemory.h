#pragma once
// Every allocation of the effect section goes through here: one place that
// counts the section's memory and, for tests, can make allocations fail so
// the clean failure path of creation can be exercised. Never called on the
// audio path.
#include <cstddef>

// Aligned block (alignment a power of two, at least 16); null when memory is short.
void* GFFxAlloc(size_t size, size_t alignment = 16);
void GFFxFree(void* p);

// Bytes currently held by the effect section (all processors of the process).
size_t GFFxAllocatedBytes();

// Test hook: the next `count` allocations succeed, every later one fails,
// until called again with a negative count (the default, never fail).
void GFFxFailAllocationsAfter(int count);
