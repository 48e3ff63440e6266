// SysEx import: the raw input, and the input as the data of each dump kind
// with correct framing and checksum, so that the contents get imported.
#include <vector>

#include "GfCoreFuzzSupport.h"
#include "glideformer/core/GFSysEx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CGFSynth& s = FuzzSynth();
  s.importSysEx(data, size, -1, -1, -1);
  if (size < 3) return 0;
  const GFSysExKindInfo* info = GFSysExKindTable(data[0] % kGFSysExKindCount);
  std::vector<uint8_t> m = {0xF0, kGFSysExManufacturer, 0x30, kGFSysExModel, info->function};
  for (size_t i = 5; i < info->header; ++i) m.push_back(data[1] % 4);
  const size_t start = m.size();
  size_t i = 2;
  while (m.size() < info->size - 2) m.push_back(i < size ? data[i++] & 0x0F : 0);
  unsigned sum = 0;
  for (size_t k = start; k < m.size(); ++k) sum += m[k];
  m.push_back(static_cast<uint8_t>(sum & 127));
  m.push_back(0xF7);
  // The rest of the input rides along as chained messages.
  if (i < size) m.insert(m.end(), data + i, data + size);
  s.importSysEx(m.data(), m.size(), -1, -1, -1);
  ExerciseLoadedBanks(s);
  return 0;
}
