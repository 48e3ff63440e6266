#pragma once
// Millisecond clock. Tests replace the source to make holds, blinks and
// repeats deterministic.
#include <cstdint>

using PlatTimeSource = uint32_t (*)();

uint32_t PlatTimeMs();                        // monotonic, wraps at 2^32
void PlatSetTimeSource(PlatTimeSource source); // null restores the system clock
