#pragma once
// Saves the floating-point control state of the calling thread, sets what the
// engines compute with, and restores the host's state on destruction, so a
// host's audio thread is always left as it was.
#include <cstdint>

enum class PlatRounding : uint8_t { Nearest, TowardZero };

struct PlatFpMode {
  PlatRounding rounding = PlatRounding::Nearest;
  bool flushToZero = true;        // results that would be denormal become 0
  bool denormalsAreZero = false;  // denormal inputs read as 0 (where supported)
};

class PlatFpModeGuard {
 public:
  explicit PlatFpModeGuard(const PlatFpMode& mode);
  ~PlatFpModeGuard();
  PlatFpModeGuard(const PlatFpModeGuard&) = delete;
  PlatFpModeGuard& operator=(const PlatFpModeGuard&) = delete;

 private:
  uint32_t saved_ = 0;
};

// The current control word (MXCSR on x86), for tests.
uint32_t PlatFpControlWord();
