#include "platform/cpu.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

uint32_t PlatCpuFeatures()
{
  uint32_t bits = 0;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    if (d & (1u << 23)) bits |= kPlatCpuMmx;
    if (d & (1u << 25)) bits |= kPlatCpuSse;
    if (d & (1u << 24)) {  // FXSAVE available
      alignas(16) unsigned char area[512];
      memset(area, 0, sizeof area);
      _fxsave(area);
      uint32_t mask = 0;
      memcpy(&mask, area + 28, sizeof mask);
      if (mask & (1u << 6)) bits |= kPlatCpuDaz;
    }
  }
#endif
  return bits;
}
