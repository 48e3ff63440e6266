#include "glideformer/fx/GFFxStereoPhaser.h"

namespace {

constexpr uint32_t kSignBit = 0x80000000u;
// The coefficient stays within -0.9765625..0.
constexpr float kSweepLimit = 0.9765625f;

const GFFxPhaserVoicing kPhaser1 = {
    {{-10, 10, -5}, {0, 1, 0}, {0, 100, 40}, {0, 100, 6}, {0, 100, 30}, {-100, 100, 70}},
    {{12, 5}, {0, 0}, {0, 0}},  // slot 1 "WH+AT"
    false,
};
const GFFxPhaserVoicing kPhaser2 = {
    {{-10, 10, 5}, {0, 1, 0}, {0, 100, 27}, {0, 100, 20}, {0, 100, 97}, {-100, 100, -30}},
    {{12, 2}, {0, 0}, {0, 0}},
    true,
};

const char* const kNames[CGFFxStereoPhaser::kOwnCount] = {"Dry/Wet Mix", "Footswitch", "Center",
                                                          "Lfo Rate",    "Lfo Depth",  "Feedback"};
const char* const kLabels[CGFFxStereoPhaser::kOwnCount] = {"", "", "", "Hz", "", ""};
// Modulation slot 1 moves the LFO speed (or the sweep by hand), slot 2 the
// sweep width.
const GFFxPageTexts kTexts = {kNames, kLabels, {"Lfo Rate", "Lfo Depth", nullptr}, kGFFxCommonMixBits,
                              kGFFxCommonMixBits};

float DepthFraction(int depth) { return GFFxClip(static_cast<float>(depth) * 0.01f, 0.0f, kSweepLimit); }

}  // namespace

CGFFxStereoPhaser::CGFFxStereoPhaser(GFFxWorkBlock* block, int queueCapacity, const GFFxPhaserVoicing& voicing)
    : CGFFxTableEffect(block, queueCapacity, voicing.params, kOwnCount, kTexts, 100.0f, voicing.slots),
      voicing_(voicing)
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

void CGFFxStereoPhaser::PlaceState() { state_ = EffectArea<GFFxPhaserState>(0); }

// The common input gains scale both chain inputs by 1/8, which the chain
// gain of 8 * t gives back.
void CGFFxStereoPhaser::LoadTypeDefaults()
{
  Common().inputGain[0] = Common().inputGain[1] = 0.125f;
  rate_ = DefaultStep(kLfoRate);
  center_ = DefaultStep(kCenter);
  depth_ = DefaultStep(kLfoDepth);
  footswitchEnable_ = DefaultStep(kFootswitch);
  depthFraction_ = DepthFraction(depth_);
  const float v = GFFxClip(static_cast<float>(100 - center_) * 0.01f, 0.0f, kSweepLimit - depthFraction_);
  sweepBound_ = kSweepLimit - v;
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

void CGFFxStereoPhaser::AfterCommon(int index, int time)
{
  if (index == kGFFxParamFootswitch) ApplyFootswitchBypass(footswitchEnable_, time);
  if (GFFxIsSlotIndex(index, 1)) {
    UpdateLfoRate(time);
    UpdateManualSweep(time);
  }
  if (GFFxIsSlotIndex(index, 2)) UpdateSweepDepth(time);
}

void CGFFxStereoPhaser::ApplyOwn(int index, int v, int time)
{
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
      ApplyFootswitchBypass(footswitchEnable_, time);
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
      const float fb = GFFxLimitGain(static_cast<float>(v) * 0.01f) * kGFFxPoleScale;
      QueuePushFloat(time, &s.feedback[0], fb);
      QueuePushFloat(time, &s.feedback[1], fb);
      break;
    }
    default: break;
  }
}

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

void CGFFxStereoPhaser::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case kMix:
      // Below 0 the chain is subtracted: "-WET" at -10, "%d/%d" of (-10 - v, -v).
      if (v >= 0)
        GFFxFormatMix(v, 0, 10, out);
      else if (v == -10)
        GFFxCopyText(out, "-WET");
      else
        std::snprintf(out, kGFFxTextSize, "%d/%d", -10 - v, -v);
      break;
    case kFootswitch: GFFxFormatEnable(v, out); break;
    case kLfoRate: GFFxFormatRate(v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}
