#pragma once
// The built-in sound data image: the eleven factory banks, the two
// "Init Program" templates and the ROM wave-name table, in this order:
//   for bank 0..10: 50 performances (9,050), 35 patches (14,910),
//                   packed wave sequences (8,784)
//   "Init Program" performance (181), "Init Program" patch (426)
//   484 ROM wave names of 11 bytes (waves 32..515)
// The image is made at build time by the bank generator.
#include <cstddef>
#include <cstdint>

#include "glideformer/core/GFRecords.h"

constexpr size_t kGFFactoryBankBytes =
    sizeof(GFPerformanceBank) + sizeof(GFPatchBank) + sizeof(GFPackedWaveSeqBank);
constexpr size_t kGFFactoryTemplatesOffset = kGFBankCount * kGFFactoryBankBytes;
constexpr size_t kGFFactoryWaveNamesOffset = kGFFactoryTemplatesOffset + sizeof(GFPerformance) + sizeof(GFPatch);
constexpr size_t kGFFactoryImageSize = kGFFactoryWaveNamesOffset + kGFRomWaveCount * kGFRomWaveNameSize;
static_assert(kGFFactoryBankBytes == 32744);

struct GFFactoryImage {
  const uint8_t* data = nullptr;
  size_t size = 0;
  bool valid() const { return data != nullptr && size == kGFFactoryImageSize; }
};

// The image linked into this program by the build (glideformer_factory).
GFFactoryImage GFBuiltInFactoryImage();
