#include "glideformer/fx/GFFxStereoModPanEq.h"

namespace {

// Both types share the table; they differ only in the right channel's lead.
const GFFxRange kRanges[CGFFxStereoModPanEq::kOwnCount] = {
    {1, 11, 11}, {1, 100, 20}, {0, 10, 10}, {-12, 12, 0}, {-12, 12, 0}};

const char* const kNames[CGFFxStereoModPanEq::kOwnCount] = {"Dry/Wet Mix", "Lfo Rate", "Lfo Depth", "Low EQ",
                                                            "High EQ"};
const char* const kLabels[CGFFxStereoModPanEq::kOwnCount] = {"", "Hz", "", "dB", "dB"};
// Modulation slot 1 moves "Dry/Wet Mix", slot 2 the depth.
const GFFxPageTexts kTexts = {kNames, kLabels, {"Dry/Wet Mix", "Depth", nullptr}, kGFFxCommonMixBits,
                              kGFFxCommonMixBits};

constexpr int kQuarterCycle = 32;  // of the 128-step LFO table

}  // namespace

CGFFxStereoModPanEq::CGFFxStereoModPanEq(GFFxWorkBlock* block, int queueCapacity, int quadrature)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts), quadrature_(quadrature)
{
  if (block_) {
    PlaceState();
    LoadTypeDefaults();
  }
}

CGFFxStereoModPanEq1::CGFFxStereoModPanEq1(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxStereoModPanEq(block, queueCapacity, 0)
{
}

CGFFxStereoModPanEq2::CGFFxStereoModPanEq2(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxStereoModPanEq(block, queueCapacity, kQuarterCycle)
{
}

void CGFFxStereoModPanEq::PlaceState() { state_ = EffectArea<GFFxModPanState>(0); }

void CGFFxStereoModPanEq::LoadTypeDefaults()
{
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
  mixStep_ = DefaultStep(kMix);
  depthStep_ = DefaultStep(kLfoDepth);
}

void CGFFxStereoModPanEq::Reset()
{
  CGFFxAlgorithm::Reset();
  for (float& v : state_->prev) v = 0.0f;
  for (float& v : state_->highPrev) v = 0.0f;
}

void CGFFxStereoModPanEq::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxModPanState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  for (float& g : s.outGain) g = 4.0f;
  s.phaseScale = kGFFxPhaseScale;
  s.quadrature = quadrature_;
  Reset();
}

void CGFFxStereoModPanEq::AfterCommon(int index, int time)
{
  if (GFFxIsSlotIndex(index, 1)) UpdateWetTarget(time);
  if (GFFxIsSlotIndex(index, 2)) UpdateDepthTarget(time);
}

void CGFFxStereoModPanEq::ApplyOwn(int index, int v, int time)
{
  GFFxModPanState& s = *state_;
  switch (index) {
    case kMix:
      mixStep_ = v;
      UpdateWetTarget(time);
      break;
    case kLfoRate: QueuePushInt(time, &s.increment, GFFxRateIncrements[v]); break;
    case kLfoDepth:
      depthStep_ = v;
      UpdateDepthTarget(time);
      break;
    case kLowEq:
    case kHighEq: {
      const bool low = index == kLowEq;
      const GFFxShelfStage st = GFFxShelf(low ? kGFFxLowShelf : kGFFxHighShelf, v);
      const int stage = low ? 0 : 2;
      float* gain = low ? s.lowGain : s.highGain;
      for (int ch = 0; ch < 2; ++ch) QueuePushFloat(time, &s.zero[stage + ch], st.zero);
      for (int ch = 0; ch < 2; ++ch) QueuePushFloat(time, &s.pole[stage + ch], st.pole);
      for (int ch = 0; ch < 2; ++ch) QueuePushFloat(time, &gain[ch], st.gain);
      break;
    }
    default: break;
  }
}

// Level 1, the pan mix: "Dry/Wet Mix" on the level curve, moved by slot 1.
void CGFFxStereoModPanEq::UpdateWetTarget(int time)
{
  GFFxCommonState& c = Common();
  const float x = GFFxClip(GFFxWetCurve[mixStep_ - 1] + GFFxModOffset(c, 1), 0.0f, kGFFxUpper);
  SetLevelTarget(1, x, time);
}

// Level 2, the pan depth: "Lfo Depth" in straight tenths, moved by slot 2.
void CGFFxStereoModPanEq::UpdateDepthTarget(int time)
{
  GFFxCommonState& c = Common();
  const float x = GFFxClip(GFFxLinearSteps[depthStep_] + GFFxModOffset(c, 2), 0.0f, kGFFxUpper);
  SetLevelTarget(2, x, time);
}

void CGFFxStereoModPanEq::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case kMix: GFFxFormatMix(v, 1, 11, out); break;
    case kLfoRate: GFFxFormatRate(v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}
