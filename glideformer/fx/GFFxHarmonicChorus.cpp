#include "glideformer/fx/GFFxHarmonicChorus.h"

#include <cstdio>
#include <cstring>

#define GF_512(n) (static_cast<float>(n) / 512.0f)
const float GFFxSplitCoefTable[19] = {GF_512(-511), GF_512(-509), GF_512(-504), GF_512(-497), GF_512(-489),
                                      GF_512(-479), GF_512(-465), GF_512(-451), GF_512(-433), GF_512(-411),
                                      GF_512(-382), GF_512(-350), GF_512(-313), GF_512(-265), GF_512(-214),
                                      GF_512(-154), GF_512(-76),  GF_512(10),   GF_512(118)};
#undef GF_512

namespace {

const GFFxRange kRanges[CGFFxHarmonicChorus::kOwnCount] = {
    {0, 1, 0},      // 20 Footswitch
    {0, 500, 22},   // 21 Delay Left
    {0, 500, 46},   // 22 Delay Right
    {1, 100, 35},   // 23 Lfo Rate
    {0, 100, 100},  // 24 Lfo Depth
    {0, 18, 1},     // 25 Split Point
};
const char* const kNames[CGFFxHarmonicChorus::kOwnCount] = {"Footswitch", "Delay Left", "Delay Right",
                                                            "Lfo Rate",   "Lfo Depth",  "Split Point"};
const char* const kLabels[CGFFxHarmonicChorus::kOwnCount] = {"", "mS", "mS", "Hz", "", "Hz"};
// Modulation slot 1 drives the LFO rate, slot 2 its depth.
const GFFxPageTexts kTexts = {kNames, kLabels, {"Lfo Rate", "Lfo Depth", nullptr}, kGFFxCommonMixBits,
                              kGFFxCommonMixBits};

// Both modulation slots listen to aftertouch ("AT") unless told otherwise.
const GFFxSlotDefault kSlotDefaults[3] = {{2, 7}, {2, -7}, {0, 0}};

// "Split Point" 0..18 are the corners 160 Hz .. 10 kHz.
constexpr int kFirstSplitCorner = 9;

constexpr float kInputGain = 0.5f;

}  // namespace

CGFFxHarmonicChorus::CGFFxHarmonicChorus(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts, 100.0f, kSlotDefaults)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

void CGFFxHarmonicChorus::PlaceState()
{
  state_ = EffectArea<GFFxHarmonicState>(0);
  state_->memory = EffectArea<GFFxStereoFrame>(kGFFxHarmonicMemoryOffset);
}

void CGFFxHarmonicChorus::LoadTypeDefaults()
{
  // The crossover halves its input.
  Common().inputGain[0] = Common().inputGain[1] = kInputGain;
  footswitchEnable_ = DefaultStep(20);
  rateIncrement_ = GFFxRateIncrements[DefaultStep(23)];
  depthFraction_ = static_cast<float>(DefaultStep(24)) * 0.01f;
}

void CGFFxHarmonicChorus::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxHarmonicState& s = *state_;
  std::memset(static_cast<void*>(s.memory), 0, sizeof(GFFxStereoFrame) * kGFFxHarmonicFrames);
  for (int ch = 0; ch < 2; ++ch) s.u1[ch] = s.low1[ch] = s.stepped[ch] = s.smoothed[ch] = 0.0f;
}

void CGFFxHarmonicChorus::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxHarmonicState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.lfoCoef = 0.9921875f;
  s.limit = 94;
  s.weightOnStep = 0.0625f;
  PlaceState();
  Reset();
}

// ---------------------------------------------------------------------------
void CGFFxHarmonicChorus::UpdateLfoRate(int time)
{
  int32_t inc = rateIncrement_ - static_cast<int32_t>(GFFxModOffset(Common(), 1) * -512.0f);
  if (inc < 0) inc = 0;  // a rate pushed to 0 or below freezes the LFO
  QueuePushInt(time, &state_->increment, inc);
}

void CGFFxHarmonicChorus::UpdateLfoDepth(int time)
{
  const float d = GFFxClip(GFFxModOffset(Common(), 2) + depthFraction_, 0.0f, kGFFxUpper) * 256.0f;
  QueuePushFloat(time, &state_->depth[0], d);
  QueuePushFloat(time, &state_->depth[1], d);
}

void CGFFxHarmonicChorus::AfterCommon(int index, int time)
{
  if (index == kGFFxParamFootswitch) ApplyFootswitchBypass(footswitchEnable_, time);
  if (GFFxIsSlotIndex(index, 1)) UpdateLfoRate(time);
  if (GFFxIsSlotIndex(index, 2)) UpdateLfoDepth(time);
}

void CGFFxHarmonicChorus::ApplyOwn(int index, int v, int time)
{
  GFFxHarmonicState& s = *state_;
  switch (index) {
    case 20:
      footswitchEnable_ = v;
      ApplyFootswitchBypass(footswitchEnable_, time);
      break;
    case 21: {
      const int32_t d = GFFxDelayFrames(v);
      QueuePushInt(time, &s.delay[0], d);
      QueuePushInt(time, &s.delay[1], d);
      break;
    }
    case 22: {
      // The right voice's left-lane tap sits one frame further back.
      const int32_t d = GFFxDelayFrames(v);
      QueuePushInt(time, &s.delay[2], d + 1);
      QueuePushInt(time, &s.delay[3], d);
      break;
    }
    case 23:
      rateIncrement_ = GFFxRateIncrements[v];
      UpdateLfoRate(time);
      break;
    case 24:
      depthFraction_ = static_cast<float>(v) * 0.01f;
      UpdateLfoDepth(time);
      break;
    case 25: QueuePushFloat(time, &s.coef, GFFxSplitCoefTable[v]); break;
    default: break;
  }
}

void CGFFxHarmonicChorus::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case 20: GFFxFormatEnable(v, out); break;
    case 23: GFFxFormatRate(v, out); break;
    case 25: GFFxFormatCorner(kFirstSplitCorner + v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}
