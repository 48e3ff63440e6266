#pragma once
#include <cstdint>

enum : uint32_t {
  kPlatCpuMmx = 1,
  kPlatCpuSse = 4,
  kPlatCpuDaz = 8,  // the MXCSR supports denormals-are-zero
};
uint32_t PlatCpuFeatures();
