#pragma once
// The process-wide wave memory: one 6 MiB block shared by every engine,
// loaded from the library's resource "WAV" 300 by the first engine and
// released after the last one is gone. Loading and counting happen under a
// lock on the threads that create and destroy plug-in instances, never on
// the audio path.
#include <cstdint>

#include "glideformer/voice/GFWaveLayout.h"

// Counts one more user; loads the block when it is not there yet. Null when
// the resource is missing or malformed (voices then stay silent).
const GFWaveBlockView* GFWaveMemoryAcquire();
// Counts one user less; frees the block with the last one.
void GFWaveMemoryRelease();

// For tests: users counted now, and the loaded block (null when none).
int GFWaveMemoryUsers();
const uint8_t* GFWaveMemoryBlock();
