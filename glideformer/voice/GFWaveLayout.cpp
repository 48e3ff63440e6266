#include "glideformer/voice/GFWaveLayout.h"

#include <cstring>

const GFCycleZone kGFSet1Zones[kGFSet1ZoneCount] = {
    {49, 35, 20, 0, 512},    {54, 41, 20, 514, 362},  {61, 35, 20, 878, 512},
    {66, 41, 20, 1392, 362}, {73, 47, 20, 1756, 256}, {78, 53, 20, 2014, 181},
    {87, 59, 20, 2197, 128}, {99, 71, 20, 2327, 64},  {113, 83, 20, 2393, 32}};
const GFCycleZone kGFSet2Zones[kGFSet2ZoneCount] = {
    {41, 35, 14, 0, 512},    {53, 47, 16, 512, 256}, {65, 59, 17, 768, 128},
    {77, 71, 19, 896, 64},   {89, 83, 20, 960, 32},  {101, 95, 22, 992, 16},
    {113, 107, 23, 1008, 8}, {125, 119, 25, 1016, 4}};

namespace {
uint32_t Le32(const uint8_t* p)
{
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutLe32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(uint8_t* p, uint32_t v)
{
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

bool GFWaveBlockView::Parse(const uint8_t* block, size_t size)
{
  *this = GFWaveBlockView{};
  if (!block || size < kGFWaveBlockBytes) return false;
  for (int a = 0; a < kGFWaveAreaCount; ++a) {
    const uint8_t* base = block + kGFAreaTableBase[a];
    const uint8_t* end = base + kGFAreaTableBytes;
    const uint32_t waveOff = (Le32(base + 16) & 0xFFFFF) * 2;
    const uint32_t zoneOff = (Le32(base + 32) & 0xFFFFF) * 2;
    const uint32_t headOff = (Le32(base + 40) & 0xFFFFF) * 2;
    if (waveOff + kGFWaveEntryBytes * static_cast<uint32_t>(kGFAreaWaveCount[a]) > kGFAreaTableBytes) return false;
    if (zoneOff >= kGFAreaTableBytes || headOff >= kGFAreaTableBytes) return false;
    GFWaveAreaView& v = area[a];
    v.waves = base + waveOff;
    v.zones = base + zoneOff;
    v.headers = base + headOff;
    v.zoneCapacity = static_cast<int>((end - v.zones) / kGFZoneBytes);
    v.headerCapacity = static_cast<int>((end - v.headers) / kGFSampleHeaderBytes);
    v.firstCycleIndex = Le16(base + 22);
  }
  samples = reinterpret_cast<const int16_t*>(block);
  return true;
}

GFWaveBlockWriter::GFWaveBlockWriter(std::vector<uint8_t>& block) : block_(block)
{
  block_.assign(kGFWaveBlockBytes, 0);
  for (int a = 0; a < kGFWaveAreaCount; ++a) {
    uint8_t* h = block_.data() + kGFAreaTableBase[a];
    PutLe32(h + 16, kGFWaveTableOffset / 2);
    PutLe32(h + 32, kGFZoneTableOffset / 2);
    PutLe32(h + 40, kGFHeaderTableOffset / 2);
    // Every wave starts out silent until it is described.
    for (int i = 0; i < kGFAreaWaveCount[a]; ++i) Table(a, kGFWaveTableOffset + 14 * i)[2] = 0xFF;
  }
}

uint8_t* GFWaveBlockWriter::Table(int area, uint32_t offsetBytes)
{
  return block_.data() + kGFAreaTableBase[area] + offsetBytes;
}

void GFWaveBlockWriter::SetFirstCycleIndex(int area, int index)
{
  PutLe16(Table(area, 22), static_cast<uint32_t>(index));
}

void GFWaveBlockWriter::SetWave(int area, int index, int kind, int firstZone, int zoneCount)
{
  if (index < 0 || index >= kGFAreaWaveCount[area]) {
    Fail("wave index outside its area");
    return;
  }
  uint8_t* w = Table(area, kGFWaveTableOffset + 14 * static_cast<uint32_t>(index));
  PutLe16(w, static_cast<uint32_t>(firstZone));
  w[2] = static_cast<uint8_t>(kind);
  w[3] = static_cast<uint8_t>(zoneCount);
}

int GFWaveBlockWriter::AddSampleHeader(int area, int pitch, uint32_t start, uint32_t loopStart, uint32_t end,
                                       bool looping)
{
  if (headerCount_[area] >= kHeaderCapacity) {
    Fail("too many sample headers");
    return 0;
  }
  const int i = headerCount_[area]++;
  uint8_t* h = Table(area, kGFHeaderTableOffset + kGFSampleHeaderBytes * static_cast<uint32_t>(i));
  h[0] = static_cast<uint8_t>(static_cast<uint16_t>(pitch) >> 8);
  h[1] = static_cast<uint8_t>(pitch);
  PutLe32(h + 2, start);
  PutLe32(h + 6, (loopStart & 0xFFFFFF) | (looping ? 0x01000000u : 0u));
  PutLe32(h + 10, end);
  if (!(start <= loopStart && loopStart < end && end + 16 <= next_[area] && start >= cycleEnd_[area]))
    Fail("sample header outside its reserved samples (area " + std::to_string(area) + ", start " + std::to_string(start) + ", end " + std::to_string(end) + ", next " + std::to_string(next_[area]) + ")");
  return i;
}

int GFWaveBlockWriter::AddZone(int area, int header, int top, int fine, int root, int level)
{
  if (zoneCount_[area] >= kZoneCapacity) {
    Fail("too many zones");
    return 0;
  }
  const int i = zoneCount_[area]++;
  uint8_t* z = Table(area, kGFZoneTableOffset + kGFZoneBytes * static_cast<uint32_t>(i));
  PutLe16(z, static_cast<uint32_t>(header));
  z[2] = static_cast<uint8_t>(top);
  z[4] = static_cast<uint8_t>(fine);
  z[5] = static_cast<uint8_t>(root);
  z[6] = static_cast<uint8_t>(level);
  return i;
}

void GFWaveBlockWriter::ReserveCycles(int area, uint32_t end)
{
  cycleEnd_[area] = end;
  if (next_[area] < end) next_[area] = end;
}

uint32_t GFWaveBlockWriter::AllocSamples(int area, uint32_t count)
{
  const uint32_t at = next_[area];
  if (at + count > kGFAreaSampleLimit) {
    Fail("sample data of an area overflow into its tables");
    return at;
  }
  next_[area] = at + count;
  return at;
}

int16_t* GFWaveBlockWriter::AreaSamples(int area)
{
  return reinterpret_cast<int16_t*>(block_.data()) + kGFAreaSampleBase[area];
}

std::string GFWaveBlockWriter::Validate() const
{
  if (!error_.empty()) return error_;
  if (block_.size() != kGFWaveBlockBytes) return "block has the wrong size";
  const int16_t* s = reinterpret_cast<const int16_t*>(block_.data());
  for (uint32_t i = kGFParkIndex; i < kGFParkIndex + 3; ++i)
    if (s[i] != 0) return "the park samples are not silent";
  GFWaveBlockView view;
  if (!view.Parse(block_.data(), block_.size())) return "area tables out of bounds";
  for (int a = 0; a < kGFWaveAreaCount; ++a) {
    const GFWaveAreaView& v = view.area[a];
    int lastCycle = -1;
    for (int i = 0; i < kGFAreaWaveCount[a]; ++i) {
      const uint8_t* w = v.waves + 14 * i;
      const int kind = w[2];
      if (kind == kGFWaveSet1 || kind == kGFWaveSet2) {
        if (i < v.firstCycleIndex) return "single-cycle wave before the first single-cycle index";
        const uint32_t stride = kind == kGFWaveSet1 ? kGFSet1Stride : kGFSet2Stride;
        const uint32_t end = static_cast<uint32_t>(i - v.firstCycleIndex + 1) * stride;
        if (end > cycleEnd_[a]) return "single-cycle data beyond the reserved cycle region";
        if (kind == kGFWaveSet2 && lastCycle >= 0) {
          // Set-2 data must not run into the set-1 waves placed before it.
          const uint32_t begin = static_cast<uint32_t>(i - v.firstCycleIndex) * stride;
          const uint32_t prevEnd = static_cast<uint32_t>(lastCycle - v.firstCycleIndex + 1) * kGFSet1Stride;
          if (begin < prevEnd) return "set-2 cycles overlap set-1 cycles";
        }
        if (kind == kGFWaveSet1) lastCycle = i;
      } else if (kind == kGFWaveMulti) {
        const int first = w[0] | (w[1] << 8);
        const int count = w[3];
        if (count < 1 || first + count > zoneCount_[a]) return "multisample zones out of range";
        const uint8_t* lastZone = v.zones + kGFZoneBytes * (first + count - 1);
        if (static_cast<int8_t>(lastZone[2]) != 127) return "the last zone of a multisample does not reach note 127";
        for (int z = first; z < first + count; ++z) {
          const uint8_t* zp = v.zones + kGFZoneBytes * z;
          if ((zp[0] | (zp[1] << 8)) >= headerCount_[a]) return "zone names a missing sample header";
          if (z > first && static_cast<int8_t>(zp[2]) < static_cast<int8_t>(zp[2 - kGFZoneBytes]))
            return "zones not sorted by top note";
        }
      } else {
        return "wave left undescribed";
      }
    }
  }
  return {};
}
