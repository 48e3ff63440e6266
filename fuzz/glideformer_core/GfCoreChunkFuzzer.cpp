// Bank chunks: the raw input as a chunk, and the input spread over a valid
// chunk of each accepted size so that the contents get past the size check.
#include <cstring>
#include <vector>

#include "GfCoreFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CGFSynth& s = FuzzSynth();
  s.setBankChunk(data, size);
  if (size < 4) return 0;
  static const uint32_t kSizes[3] = {kGFChunkFullSize, kGFChunkMiddleSize, kGFChunkCompactSize};
  const uint32_t chunkSize = kSizes[data[0] % 3];
  const uint8_t* base = nullptr;
  s.getBankChunk(&base);
  std::vector<uint8_t> chunk(base, base + chunkSize);
  // Input after the first byte: 3-byte offsets, each followed by 4 bytes to
  // place there.
  for (size_t i = 1; i + 7 <= size; i += 7) {
    const uint32_t at = ((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) % (chunkSize - 4);
    std::memcpy(chunk.data() + (at < 4 ? 4 : at), data + i + 3, 4);
  }
  if (s.setBankChunk(chunk.data(), chunk.size())) ExerciseLoadedBanks(s);
  return 0;
}
