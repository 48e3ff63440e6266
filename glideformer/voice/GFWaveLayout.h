#pragma once
// Layout of the 6 MiB wave block: two wave areas, each with its sample data in
// the lower 2 MiB and its wave, zone and sample-header tables in the upper
// 1 MiB. The block is ours: the generator in tools/wavegen writes it with
// GFWaveBlockWriter, the engine reads it through GFWaveBlockView. Every field
// is little-endian except the sample header's pitch, which is big-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kGFWaveBlockBytes = 0x600000;
constexpr int kGFWaveAreaCount = 2;
constexpr uint32_t kGFAreaSampleBase[kGFWaveAreaCount] = {0, 0x180000};  // 16-bit units
constexpr uint32_t kGFAreaTableBase[kGFWaveAreaCount] = {0x200000, 0x500000};  // bytes
constexpr uint32_t kGFAreaTableBytes = 0x100000;
constexpr uint32_t kGFAreaSampleLimit = 0x100000;  // samples per area below its tables
constexpr int kGFAreaFirstWave[kGFWaveAreaCount] = {32, 397};
constexpr int kGFAreaWaveCount[kGFWaveAreaCount] = {365, 119};
constexpr uint32_t kGFParkIndex = 0x2FFFFC;  // three silent samples where stopped players wait

constexpr int kGFSet1Stride = 2427;
constexpr int kGFSet2Stride = 1020;
constexpr int kGFSet1ZoneCount = 9;
constexpr int kGFSet2ZoneCount = 8;

enum GFWaveKind : uint8_t { kGFWaveMulti = 0, kGFWaveSet1 = 1, kGFWaveSet2 = 2 };

constexpr int kGFWaveEntryBytes = 14;
constexpr int kGFZoneBytes = 10;
constexpr int kGFSampleHeaderBytes = 14;

// Fixed zone maps of the single-cycle sets.
struct GFCycleZone {
  int top, root, fine, start, length;
};
extern const GFCycleZone kGFSet1Zones[kGFSet1ZoneCount];
extern const GFCycleZone kGFSet2Zones[kGFSet2ZoneCount];

// Area of a wave number 32..515 and its index inside the area; false outside.
inline bool GFWaveArea(int wave, int* area, int* index)
{
  if (wave < 32 || wave > 515) return false;
  *area = wave <= 396 ? 0 : 1;
  *index = wave - kGFAreaFirstWave[*area];
  return true;
}

// What the engine needs to find a wave: table pointers checked against the block.
struct GFWaveAreaView {
  const uint8_t* waves = nullptr;
  const uint8_t* zones = nullptr;
  const uint8_t* headers = nullptr;
  int zoneCapacity = 0;    // entries that fit before the end of the table region
  int headerCapacity = 0;
  int firstCycleIndex = 0;
};

struct GFWaveBlockView {
  const int16_t* samples = nullptr;  // the whole block as 16-bit samples
  GFWaveAreaView area[kGFWaveAreaCount];
  // False when the block is too small or a table lies outside its region.
  bool Parse(const uint8_t* block, size_t size);
};

// Builds a block in the layout above. Table positions are fixed: the wave
// table right after the area header, then room for kZoneCapacity zones and
// kHeaderCapacity sample headers.
class GFWaveBlockWriter {
 public:
  static constexpr int kZoneCapacity = 4096;
  static constexpr int kHeaderCapacity = 4096;

  explicit GFWaveBlockWriter(std::vector<uint8_t>& block);
  void SetFirstCycleIndex(int area, int index);
  void SetWave(int area, int index, int kind, int firstZone, int zoneCount);
  int AddSampleHeader(int area, int pitch, uint32_t start, uint32_t loopStart, uint32_t end, bool looping);
  int AddZone(int area, int header, int top, int fine, int root, int level);
  // Reserves count samples of an area (index within the area) for multisample data.
  uint32_t AllocSamples(int area, uint32_t count);
  // Moves the area's multisample allocation past the single-cycle data.
  void ReserveCycles(int area, uint32_t end);
  int16_t* AreaSamples(int area);
  // Empty when the block is consistent, else what is wrong.
  std::string Validate() const;

 private:
  uint8_t* Table(int area, uint32_t offsetBytes);
  void Fail(const std::string& e)
  {
    if (error_.empty()) error_ = e;
  }
  std::vector<uint8_t>& block_;
  int zoneCount_[kGFWaveAreaCount] = {};
  int headerCount_[kGFWaveAreaCount] = {};
  uint32_t cycleEnd_[kGFWaveAreaCount] = {};
  uint32_t next_[kGFWaveAreaCount] = {};
  std::string error_;
};

// Table offsets inside an area's table region (bytes after the table base).
constexpr uint32_t kGFWaveTableOffset = 64;
constexpr uint32_t kGFZoneTableOffset = 64 + 14 * 368;
constexpr uint32_t kGFHeaderTableOffset = kGFZoneTableOffset + kGFZoneBytes * GFWaveBlockWriter::kZoneCapacity;
