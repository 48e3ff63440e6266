#include "glideformer/fx/GFFxChorusDelayEq.h"

#include <cstring>

namespace {

// Parameters 20..29: [F] time, rate, depth, feedback; [D] mix, time,
// footswitch, feedback; EQ.
const GFFxChorusDelayType kChorusDelay = {{{0, 50, 11}, {1, 100, 30}, {0, 100, 50}, {-100, 100, 10}, {0, 100, 30},
                                           {0, 450, 110}, {0, 1, 0}, {-100, 100, -10}, {-12, 12, 2}, {-12, 12, 2}},
                                          1.0f};
const GFFxChorusDelayType kFlangerDelay = {{{0, 50, 0}, {1, 100, 10}, {0, 100, 50}, {-100, 100, -90}, {0, 100, 50},
                                            {0, 450, 400}, {0, 1, 0}, {-100, 100, 60}, {-12, 12, 0}, {-12, 12, 0}},
                                           -1.0f};

const char* const kNames[CGFFxChorusDelayEq::kOwnCount] = {
    "[F]Delay Time", "[F]Lfo Rate",   "[F]Depth",    "[F]Feedback", "[D]Dry/Wet Mix",
    "[D]Delay Time", "[D]Fsw Sample", "[D]Feedback", "Low EQ",      "High EQ"};
const char* const kLabels[CGFFxChorusDelayEq::kOwnCount] = {"mS", "Hz", "", "", "", "mS", "", "", "dB", "dB"};
// The modulation slots 1..3 drive nothing here; the common mix keeps its
// displays.
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, kGFFxCommonMixBits, 0};

// The right LFO runs three quarters of a cycle ahead.
constexpr int32_t kRightOffset = 96;

}  // namespace

CGFFxChorusDelayEq::CGFFxChorusDelayEq(GFFxWorkBlock* block, int queueCapacity, const GFFxChorusDelayType& type)
    : CGFFxTableEffect(block, queueCapacity, type.ranges, kOwnCount, kTexts, 100.0f), type_(type)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

CGFFxChorusDelayEq1::CGFFxChorusDelayEq1(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxChorusDelayEq(block, queueCapacity, kChorusDelay)
{
}
CGFFxChorusDelayEq2::CGFFxChorusDelayEq2(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxChorusDelayEq(block, queueCapacity, kFlangerDelay)
{
}

void CGFFxChorusDelayEq::PlaceState()
{
  state_ = EffectArea<GFFxChorusDelayState>(0);
  state_->memory = EffectArea<GFFxChorusDelayFrame>(kGFFxChorusDelayMemoryOffset);
}

void CGFFxChorusDelayEq::LoadTypeDefaults()
{
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
  footswitchControl_ = DefaultStep(26);
}

void CGFFxChorusDelayEq::Reset()
{
  CGFFxAlgorithm::Reset();
  std::memset(static_cast<void*>(state_->memory), 0, sizeof(GFFxChorusDelayFrame) * kGFFxChorusDelayFrames);
  state_->eq.ClearHistory();
}

void CGFFxChorusDelayEq::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxChorusDelayState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.sign = type_.sign;
  s.rightOffset = kRightOffset;
  PlaceState();
  Reset();
}

// ---------------------------------------------------------------------------
void CGFFxChorusDelayEq::UpdateGate(int time)
{
  const bool frozen = footswitchControl_ == 1 && Common().footswitch == 0;
  SetLevelTarget(1, frozen ? 0.0f : kGFFxUpper, time);
}

void CGFFxChorusDelayEq::QueueFeedback(int v, float* lanes, int time)
{
  const float f = GFFxLimitGain(static_cast<float>(v) * 0.01f) * kGFFxFeedbackScale;
  QueuePushFloat(time, &lanes[0], f);
  QueuePushFloat(time, &lanes[1], f);
}

void CGFFxChorusDelayEq::AfterCommon(int index, int time)
{
  if (index == kGFFxParamFootswitch) UpdateGate(time);
}

void CGFFxChorusDelayEq::ApplyOwn(int index, int v, int time)
{
  GFFxChorusDelayState& s = *state_;
  switch (index) {
    case 20: {
      const int32_t o = GFFxDelayFrames(v);
      QueuePushInt(time, &s.modOffset[0], o);
      QueuePushInt(time, &s.modOffset[1], o);
      break;
    }
    case 21: QueuePushInt(time, &s.increment, GFFxRateIncrements[v]); break;
    case 22: {
      float d = static_cast<float>(v) * 0.01f;
      if (d >= kGFFxUpper) d = kGFFxUpper;
      QueuePushFloat(time, &s.depth[0], d * 256.0f);
      QueuePushFloat(time, &s.depth[1], d * 256.0f);
      break;
    }
    case 23: QueueFeedback(v, s.modFeedback, time); break;
    case 24: {
      const float w = GFFxWetCurveAt(static_cast<float>(v) * 0.1f);
      for (int ch = 0; ch < 2; ++ch) {
        QueuePushFloat(time, &s.delayWet[ch], w);
        QueuePushFloat(time, &s.delayDry[ch], kGFFxUpper - w);
      }
      break;
    }
    case 25: {
      const int32_t o = GFFxDelayFrames(v);
      QueuePushInt(time, &s.delayOffset[0], o);
      QueuePushInt(time, &s.delayOffset[1], o);
      break;
    }
    case 26:
      footswitchControl_ = v;
      UpdateGate(time);
      break;
    case 27: QueueFeedback(v, s.delayFeedback, time); break;
    case 28: QueueShelf(s.eq, kGFFxLowShelf, v, time, 1); break;
    case 29: QueueShelf(s.eq, kGFFxHighShelf, v, time, 1); break;
    default: break;
  }
}

void CGFFxChorusDelayEq::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case 21: GFFxFormatRate(v, out); break;
    case 24: GFFxFormatMix(v, 0, 100, out); break;
    case 26: GFFxFormatEnable(v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}
