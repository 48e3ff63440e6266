#include "glideformer/core/GFRecords.h"

namespace {

constexpr int16_t kTimeTail[19] = {83, 85, 90, 95, 100, 110, 120, 130, 140, 150,
                                   180, 210, 240, 270, 300, 400, 500, 600, 700};

// Time words written by each segment (word index into GFPatch::timeWords).
constexpr int kSegmentWords[4][2] = {{0, 5}, {1, 4}, {2, 3}, {6, -1}};

uint32_t Slope(int from, int to, int t)
{
  const uint32_t mag = static_cast<uint32_t>(to >= from ? to - from : from - to);
  uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(mag) << 24) / static_cast<uint32_t>(t));
  if (to < from) q = 0u - q;
  return q;
}

}  // namespace

int GFTimeTableValue(int index)
{
  index = GFClampIndex(index, 0, 99);
  return index <= 80 ? index + 1 : kTimeTail[index - 81];
}

void GFUpdateMixEnvSegment(GFPatch& p, int segment)
{
  if (segment < 1 || segment > 4) return;
  const int k = segment;
  const int t = GFTimeTableValue(p.times[k - 1]);
  for (int w : kSegmentWords[k - 1])
    if (w >= 0) GFSetBE16(p.timeWords[w], static_cast<uint32_t>(t));
  GFSetBE32(p.xSlope[k - 1], Slope(p.pointX[k - 1], p.pointX[k], t));
  GFSetBE32(p.ySlope[k - 1], Slope(p.pointY[k - 1], p.pointY[k], t));
}

void GFUpdateLfoFade(GFOscillator& o, int lfo)
{
  const GFLfo& l = lfo == 0 ? o.lfo1 : o.lfo2;
  const int32_t a = l.initAmt;
  const int32_t f = l.fadeIn;
  int32_t inc;
  if (f == 0)
    inc = static_cast<int32_t>(static_cast<int64_t>(a) * 0x7FFFFF / 127);
  else
    inc = static_cast<int32_t>(static_cast<int64_t>(a) * 0x7FFFFF / (127 * GFTimeTableValue(f)));
  GFSetBE32(lfo == 0 ? o.lfo1FadeInc : o.lfo2FadeInc, static_cast<uint32_t>(inc));
}
