#include "glideformer/fx/GFFxStereoModPanEq.h"

namespace {

// Both types share the table; they differ only in the right channel's lead.
const GFFxRange kRanges[CGFFxStereoModPanEq::kOwnCount] = {
    {1, 11, 11}, {1, 100, 20}, {0, 10, 10}, {-12, 12, 0}, {-12, 12, 0}};

const char* const kNames[CGFFxStereoModPanEq::kOwnCount] = {"Dry/Wet Mix", "Lfo Rate", "Lfo Depth", "Low EQ",
                                                            "High EQ"};

constexpr int kQuarterCycle = 32;  // of the 128-step LFO table

}  // namespace

CGFFxStereoModPanEq::CGFFxStereoModPanEq(GFFxWorkBlock* block, int queueCapacity, int quadrature)
    : CGFFxRangedAlgorithm(block, queueCapacity, kRanges, kOwnCount), quadrature_(quadrature)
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

void CGFFxStereoModPanEq::PlaceState() { state_ = reinterpret_cast<GFFxModPanState*>(block_->effect); }

void CGFFxStereoModPanEq::LoadTypeDefaults()
{
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
  mixStep_ = kRanges[kMix - kMix].def;
  depthStep_ = kRanges[kLfoDepth - kMix].def;
}

void CGFFxStereoModPanEq::AttachWorkBlock(GFFxWorkBlock* block)
{
  CGFFxAlgorithm::AttachWorkBlock(block);
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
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

float CGFFxStereoModPanEq::SetParameter(int index, float x, int time)
{
  if (index < kGFFxParamFirstOwn) {
    const float r = CGFFxAlgorithm::SetParameter(index, x, time);
    if (index >= 8 && index <= 10) UpdateWetTarget(time);
    if (index >= 12 && index <= 14) UpdateDepthTarget(time);
    return r;
  }
  const int k = OwnSlot(index);
  if (k < 0) return x;
  const int v = StoreOwn(k, x);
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
      const GFFxShelfStage st = GFFxShelf(low, v);
      const int stage = low ? 0 : 2;
      float* gain = low ? s.lowGain : s.highGain;
      for (int ch = 0; ch < 2; ++ch) QueuePushFloat(time, &s.zero[stage + ch], st.zero);
      for (int ch = 0; ch < 2; ++ch) QueuePushFloat(time, &s.pole[stage + ch], st.pole);
      for (int ch = 0; ch < 2; ++ch) QueuePushFloat(time, &gain[ch], st.gain);
      break;
    }
    default: break;
  }
  return values_[k];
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

const char* CGFFxStereoModPanEq::OwnName(int k) { return kNames[k]; }

const char* CGFFxStereoModPanEq::OwnLabel(int k)
{
  if (k + kMix == kLfoRate) return "Hz";
  if (k + kMix >= kLowEq) return "dB";
  return "";
}

const char* CGFFxStereoModPanEq::ModTargetName(int slot)
{
  return slot == 1 ? "Dry/Wet Mix" : (slot == 2 ? "Depth" : nullptr);
}

void CGFFxStereoModPanEq::OwnDisplay(int k, int v, char* out)
{
  switch (k + kMix) {
    case kMix: GFFxFormatMix(v, 1, 11, out); break;
    case kLfoRate: GFFxFormatRate(v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}
