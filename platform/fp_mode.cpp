#include "platform/fp_mode.h"

#include "platform/cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {
#if defined(__x86_64__) || defined(__i386__)
constexpr uint32_t kFtz = 0x8000;
constexpr uint32_t kDaz = 0x0040;
constexpr uint32_t kRoundMask = 0x6000;
constexpr uint32_t kRoundZero = 0x6000;
constexpr uint32_t kAllExceptionsMasked = 0x1F80;

bool DazSupported()
{
  static const bool yes = (PlatCpuFeatures() & kPlatCpuDaz) != 0;
  return yes;
}
#endif
}  // namespace

PlatFpModeGuard::PlatFpModeGuard(const PlatFpMode& mode)
{
#if defined(__x86_64__) || defined(__i386__)
  saved_ = _mm_getcsr();
  // Every exception masked: a host that unmasked one must not trap inside the engines.
  uint32_t csr = (saved_ & ~(kFtz | kDaz | kRoundMask)) | kAllExceptionsMasked;
  if (mode.flushToZero) csr |= kFtz;
  if (mode.denormalsAreZero && DazSupported()) csr |= kDaz;
  if (mode.rounding == PlatRounding::TowardZero) csr |= kRoundZero;
  _mm_setcsr(csr);
#else
  (void)mode;
#endif
}

PlatFpModeGuard::~PlatFpModeGuard()
{
#if defined(__x86_64__) || defined(__i386__)
  _mm_setcsr(saved_);
#endif
}

uint32_t PlatFpControlWord()
{
#if defined(__x86_64__) || defined(__i386__)
  return _mm_getcsr();
#else
  return 0;
#endif
}
