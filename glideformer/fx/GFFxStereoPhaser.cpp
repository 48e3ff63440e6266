#include "glideformer/fx/GFFxStereoPhaser.h"

namespace {

constexpr uint32_t kSignBit = 0x80000000u;
// The coefficient stays within -0.9765625..0.
constexpr float kSweepLimit = 0.9765625f;

const GFFxPhaserVoicing kPhaser1 = {
    {{-10, 10, -5}, {0, 1, 0}, {0, 100, 40}, {0, 100, 6}, {0, 100, 30}, {-100, 100, 70}},
    {0, 12, 0, 0, 0},  // slot 1 "WH+AT"
    {{-15, 15, 0}, {-15, 15, 5}, {-15, 15, 0}},
    false,
};
const GFFxPhaserVoicing kPhaser2 = {
    {{-10, 10, 5}, {0, 1, 0}, {0, 100, 27}, {0, 100, 20}, {0, 100, 97}, {-100, 100, -30}},
    {0, 12, 0, 0, 0},
    {{-15, 15, 0}, {-15, 15, 2}, {-15, 15, 0}},
    true,
};

const char* const kNames[CGFFxStereoPhaser::kOwnCount] = {"Dry/Wet Mix", "Footswitch", "Center",
                                                          "Lfo Rate",    "Lfo Depth",  "Feedback"};

float DepthFraction(int depth) { return GFFxClip(static_cast<float>(depth) * 0.01f, 0.0f, kSweepLimit); }

}  // namespace

CGFFxStereoPhaser::CGFFxStereoPhaser(GFFxWorkBlock* block, int queueCapacity, const GFFxPhaserVoicing& voicing)
    : CGFFxRangedAlgorithm(block, queueCapacity, voicing.params, kOwnCount), voicing_(voicing)
{
  if (block_) {
    PlaceState();
    LoadTypeDefaults();
  }
}

CGFFxStereoPhaser1::CGFFxStereoPhaser1(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxStereoPhaser(block, queueCapacity, kPhaser1)
{
}

CGFFxStereoPhaser2::CGFFxStereoPhaser2(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxStereoPhaser(block, queueCapacity, kPhaser2)
{
}

void CGFFxStereoPhaser::PlaceState() { state_ = reinterpret_cast<GFFxPhaserState*>(block_->effect); }

// The common input gains scale both chain inputs by 1/8, which the chain
// gain of 8 * t gives back.
void CGFFxStereoPhaser::LoadTypeDefaults()
{
  Common().inputGain[0] = Common().inputGain[1] = 0.125f;
  rate_ = voicing_.params[kLfoRate - kMix].def;
  center_ = voicing_.params[kCenter - kMix].def;
  depth_ = voicing_.params[kLfoDepth - kMix].def;
  footswitchEnable_ = voicing_.params[kFootswitch - kMix].def;
  depthFraction_ = DepthFraction(depth_);
  const float v = GFFxClip(static_cast<float>(100 - center_) * 0.01f, 0.0f, kSweepLimit - depthFraction_);
  sweepBound_ = kSweepLimit - v;
}

void CGFFxStereoPhaser::AttachWorkBlock(GFFxWorkBlock* block)
{
  CGFFxAlgorithm::AttachWorkBlock(block);
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

void CGFFxStereoPhaser::Reset()
{
  CGFFxAlgorithm::Reset();
  for (float& v : state_->z12) v = 0.0f;
  for (float& v : state_->z34) v = 0.0f;
}

void CGFFxStereoPhaser::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxPhaserState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  for (uint32_t& m : s.negate) m = kSignBit;
  if (voicing_.invertRight) s.invert[1] = s.invert[3] = kSignBit;
  s.phaseScale = kGFFxPhaseScale;
  Reset();
}

float CGFFxStereoPhaser::SetParameter(int index, float x, int time)
{
  if (index < kGFFxParamFirstOwn) {
    const float r = CGFFxAlgorithm::SetParameter(index, x, time);
    if (index == kGFFxParamFootswitch) UpdateFootswitch(time);
    if (index >= 8 && index <= 10) {
      UpdateLfoRate(time);
      UpdateManualSweep(time);
    }
    if (index >= 12 && index <= 14) UpdateSweepDepth(time);
    return r;
  }
  const int k = OwnSlot(index);
  if (k < 0) return x;
  const int v = StoreOwn(k, x);
  GFFxPhaserState& s = *state_;
  switch (index) {
    case kMix: {
      // Negative steps subtract the chain: the notches move by half a turn.
      const float w = GFFxWetCurve[v < 0 ? -v : v];
      const float t = v < 0 ? -w : w;
      for (int ch = 0; ch < 2; ++ch) {
        QueuePushFloat(time, &s.chainGain[ch], 8.0f * t);
        QueuePushFloat(time, &s.directGain[ch], kGFFxUpper - w);
      }
      break;
    }
    case kFootswitch:
      footswitchEnable_ = v;
      UpdateFootswitch(time);
      break;
    case kCenter:
      center_ = v;
      UpdateCenter(time);
      UpdateSweepDepth(time);
      break;
    case kLfoRate:
      rate_ = v;
      UpdateLfoRate(time);
      UpdateSweepDepth(time);
      UpdateCenter(time);
      break;
    case kLfoDepth:
      depth_ = v;
      UpdateSweepDepth(time);
      UpdateCenter(time);
      break;
    case kFeedback: {
      const float fb = GFFxLimitGain(static_cast<float>(v) * 0.01f) * -kGFFxPoleScale;
      QueuePushFloat(time, &s.feedback[0], fb);
      QueuePushFloat(time, &s.feedback[1], fb);
      break;
    }
    default: break;
  }
  return values_[k];
}

void CGFFxStereoPhaser::UpdateFootswitch(int time) { ApplyFootswitchSetting(footswitchEnable_, time); }

// Center sets the upper end of the sweep; the bound u keeps its lower end at
// or above -0.9765625.
void CGFFxStereoPhaser::UpdateCenter(int time)
{
  const float v = GFFxClip(static_cast<float>(100 - center_) * 0.01f, 0.0f, kSweepLimit - depthFraction_);
  sweepBound_ = kSweepLimit - v;
  GFFxPhaserState& s = *state_;
  for (int w = 0; w < 4; ++w) {
    QueuePushFloat(time, &s.centreOffset[w], -v);
    QueuePushFloat(time, &s.centreFloor[w], -(kSweepLimit - depthFraction_));
  }
}

void CGFFxStereoPhaser::UpdateSweepDepth(int time)
{
  GFFxCommonState& c = Common();
  float x = 0.0f;
  if (rate_ <= 0) {
    depthFraction_ = 0.0f;
  } else {
    depthFraction_ = DepthFraction(depth_);
    x = GFFxClip(GFFxModOffset(c, 2) + depthFraction_, 0.0f, sweepBound_);
  }
  QueuePushFloat(time, &c.levelInc[1], (1.0f - c.levelCoef[1]) * -x);
  GFFxPhaserState& s = *state_;
  for (int ch = 0; ch < 2; ++ch) {
    const float offset = s.invert[ch] ? -x : 0.0f;
    QueuePushFloat(time, &s.sweepOffset[ch], offset);
    QueuePushFloat(time, &s.sweepOffset[2 + ch], offset);
  }
}

void CGFFxStereoPhaser::UpdateLfoRate(int time)
{
  int32_t increment = 0;
  if (rate_ > 0) {
    const GFFxCommonState& c = Common();
    const int q = GFNormalToStep(c.modCurrent[1], 128, 0);
    increment = GFFxRateIncrements[rate_] + ((GFFxWidenAmount(GFFxAmountStep(c, 1)) * q) >> 4);
    if (increment < 0) increment = 0;
  }
  QueuePushInt(time, &state_->increment, increment);
}

// With the LFO fixed, slot 1 moves the coefficient by hand instead.
void CGFFxStereoPhaser::UpdateManualSweep(int time)
{
  GFFxCommonState& c = Common();
  const float x = rate_ > 0 ? 0.0f : GFFxModOffset(c, 1);
  QueuePushFloat(time, &c.levelInc[2], (1.0f - c.levelCoef[2]) * x);
}

float CGFFxStereoPhaser::CommonDefault(int index)
{
  return GFFxModSlotDefault(index, voicing_.modSource, voicing_.modAmount, CGFFxAlgorithm::GetParameterDefault(index));
}

const char* CGFFxStereoPhaser::OwnName(int k) { return kNames[k]; }

const char* CGFFxStereoPhaser::OwnLabel(int k) { return k + kMix == kLfoRate ? "Hz" : ""; }

const char* CGFFxStereoPhaser::ModTargetName(int slot)
{
  return slot == 1 ? "Lfo Rate" : (slot == 2 ? "Lfo Depth" : nullptr);
}

void CGFFxStereoPhaser::OwnDisplay(int k, int v, char* out)
{
  switch (k + kMix) {
    case kMix:
      if (v == -10)
        std::snprintf(out, kGFFxTextSize, "-WET");
      else if (v == 0)
        std::snprintf(out, kGFFxTextSize, "DRY");
      else if (v == 10)
        std::snprintf(out, kGFFxTextSize, "WET");
      else if (v > 0)
        std::snprintf(out, kGFFxTextSize, "%d/%d", 10 - v, v);
      else
        std::snprintf(out, kGFFxTextSize, "%d/%d", -10 - v, -v);
      break;
    case kFootswitch: std::snprintf(out, kGFFxTextSize, "%s", v == 1 ? "ENABLE" : "DISABLE"); break;
    case kLfoRate: GFFxFormatRate(v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}
