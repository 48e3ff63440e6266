#pragma once
// What the host test plug-ins log for the tests to read back through the
// symbols they export (looked up with HostPlugin::Symbol).
#include <cstdint>

struct HostTestEventLog {
  int64_t frame;        // absolute: frames processed before the block + delta
  int32_t delta;        // offset inside the block
  int32_t blockFrames;  // length of the block the event arrived for
  uint8_t data[3];
};

struct HostTestTimeLog {
  double samplePos;
  double ppqPos;
  double tempo;
  int32_t flags;
  int32_t processLevel;
};

using HostTestEventsFn = int (*)(void* effect, HostTestEventLog* out, int max);
using HostTestTimesFn = int (*)(void* effect, HostTestTimeLog* out, int max);
