#include "glideformer/fx/GFFxStDelay.h"

#include <cstdio>
#include <cstring>

namespace {

// "L/R Delay Factor" 0..42 as the pair a:b.
struct Ratio {
  int a, b;
};
constexpr Ratio kGFFxDelayRatioTable[43] = {
    {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {2, 3}, {2, 5}, {2, 7},
    {3, 4}, {3, 5}, {3, 7}, {3, 8}, {4, 5}, {4, 7}, {5, 6}, {5, 7}, {5, 8}, {6, 7}, {7, 8},
    {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {3, 2}, {5, 2}, {7, 2}, {4, 3},
    {5, 3}, {7, 3}, {8, 3}, {5, 4}, {7, 4}, {6, 5}, {7, 5}, {8, 5}, {7, 6}, {8, 7}};

const char* const kDualNames[CGFFxStDelay::kOwnCount] = {
    "Dry/Wet Mix",      "[A]Dry/Wet Mix", "[B]Dry/Wet Mix", "[A]Delay Time", "[B]Delay Time",
    "L/R Delay Factor", "[A]Feedback",    "[B]Feedback",    "Low EQ",        "High EQ"};
// The stereo types share one time and one feedback.
const char* const kSharedNames[CGFFxStDelay::kOwnCount] = {
    "Dry/Wet Mix",      "[A]Dry/Wet Mix", "[B]Dry/Wet Mix", "Delay Time", "[B]Delay Time",
    "L/R Delay Factor", "Feedback",       "[B]Feedback",    "Low EQ",     "High EQ"};
const char* const kLabels[CGFFxStDelay::kOwnCount] = {"", "", "", "mS", "mS", "", "", "", "dB", "dB"};

// Wet weight of "[A]/[B]Dry/Wet Mix" 0..11: 0 gives full weight, 1..11 the
// level curve.
float WetWeight(int v) { return v <= 0 ? kGFFxUpper : GFFxWetCurve[v > 11 ? 10 : v - 1]; }

constexpr uint32_t kSharedReserved = kGFFxCommonMixBits | GFFxBit(21) | GFFxBit(22) | GFFxBit(24) | GFFxBit(27) |
                                     GFFxBit(28) | GFFxBit(29);
constexpr uint32_t kDualReserved = kGFFxCommonMixBits | GFFxBit(8) | GFFxBit(9) | GFFxBit(10) | GFFxBit(12) |
                                   GFFxBit(13) | GFFxBit(14) | GFFxBit(16) | GFFxBit(17) | GFFxBit(18) | GFFxBit(20) |
                                   GFFxBit(25) | GFFxBit(28) | GFFxBit(29);
// Modulation slots 1..3 drive the wet mix, the input level and the tap.
const GFFxPageTexts kSharedTexts = {
    kSharedNames, kLabels, {"Dry/Wet Mix", "Input Level", "Delay Time"}, kSharedReserved, kSharedReserved};
const GFFxPageTexts kDualTexts = {
    kDualNames, kLabels, {"Dry/Wet Mix", "Input Level", "Delay Time"}, kDualReserved, kDualReserved};

// Parameters 20..29: mix, [A]/[B] mixes, times, L/R factor, feedbacks, EQ.
const GFFxStDelayType kStereoDelay = {{{0, 100, 40}, {0, 10, 10}, {0, 10, 10}, {0, 500, 256}, {0, 500, 0}, {0, 42, 1},
                                       {-100, 100, 40}, {-100, 100, 0}, {-12, 12, 0}, {-12, 12, 0}},
                                      true, false, kSharedTexts};
const GFFxStDelayType kPingPongDelay = {{{0, 100, 40}, {0, 10, 10}, {0, 10, 10}, {0, 500, 256}, {0, 500, 0}, {0, 42, 0},
                                         {-100, 100, 40}, {-100, 100, 0}, {-12, 12, 0}, {-12, 12, 0}},
                                        true, true, kSharedTexts};
const GFFxStDelayType kDualMonoDelay = {{{0, 100, 100}, {1, 11, 5}, {1, 11, 5}, {0, 500, 200}, {0, 500, 400},
                                         {0, 42, 0}, {-100, 100, 55}, {-100, 100, 45}, {-12, 12, 0}, {-12, 12, 0}},
                                        false, false, kDualTexts};

// Initial state of all three types: zero but for the constants.
GFFxStDelayState MakeTemplate()
{
  GFFxStDelayState t;
  std::memset(static_cast<void*>(&t), 0, sizeof t);
  t.modDepth = 0.82f;
  t.modCoef = 0.0078125f;
  t.maxStep = 7;
  t.period = 94;
  t.tapLane[0] = 0;
  t.tapLane[1] = 1;
  return t;
}
const GFFxStDelayState kTemplate = MakeTemplate();

void FactorsOf(int v, float* factor)
{
  if (v < 0) v = 0;
  if (v > 42) v = 42;
  const Ratio r = kGFFxDelayRatioTable[v];
  if (r.a >= r.b) {
    factor[0] = static_cast<float>(r.b) / static_cast<float>(r.a);
    factor[1] = 1.0f;
  } else {
    factor[0] = 1.0f;
    factor[1] = static_cast<float>(r.a) / static_cast<float>(r.b);
  }
}

}  // namespace

CGFFxStDelay::CGFFxStDelay(GFFxWorkBlock* block, int queueCapacity, const GFFxStDelayType& type)
    : CGFFxTableEffect(block, queueCapacity, type.ranges, kOwnCount, type.texts, 100.0f), type_(type)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

CGFFxStereoDelay::CGFFxStereoDelay(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxStDelay(block, queueCapacity, kStereoDelay)
{
}
CGFFxPingPongDelay::CGFFxPingPongDelay(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxStDelay(block, queueCapacity, kPingPongDelay)
{
}
CGFFxDualMonoDelay::CGFFxDualMonoDelay(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxStDelay(block, queueCapacity, kDualMonoDelay)
{
}

void CGFFxStDelay::PlaceState()
{
  state_ = EffectArea<GFFxStDelayState>(0);
  state_->memory = EffectArea<GFFxStereoFrame>(kGFFxStDelayMemoryOffset);
  GFFxRouteTaps(state_->tapLane, type_.crossed);
}

void CGFFxStDelay::LoadTypeDefaults()
{
  mix_ = DefaultStep(20);
  delayTime_ = DefaultStep(23);
  FactorsOf(DefaultStep(25), factor_);
}

void CGFFxStDelay::Reset()
{
  CGFFxAlgorithm::Reset();
  std::memset(static_cast<void*>(state_->memory), 0, sizeof(GFFxStereoFrame) * kGFFxStDelayFrames);
  state_->eq.ClearHistory();
  state_->modSmoothed = 0.0f;
}

void CGFFxStDelay::Activate()
{
  CGFFxAlgorithm::Activate();
  *state_ = kTemplate;
  PlaceState();
  Reset();
}

// ---------------------------------------------------------------------------
void CGFFxStDelay::UpdateWetMix(int time)
{
  const GFFxCommonState& c = Common();
  const float curve = GFFxWetCurveAt(static_cast<float>(mix_) * 0.1f);
  float target = curve + GFFxSlotScale(c, 1) * kGFFxModScale * c.modCurrent[1];
  target = GFFxClip(target, 0.0f, kGFFxUpper);
  SetLevelTarget(1, target, time);
}

void CGFFxStDelay::SetTapOffset(int ms, int ch, int time)
{
  QueuePushInt(time, &state_->offset[ch], GFFxDelayFrames(ms));
}

void CGFFxStDelay::UpdateTapOffsets(int time)
{
  for (int ch = 0; ch < 2; ++ch) {
    // Whole milliseconds first, then frames.
    const int ms = static_cast<int>(static_cast<float>(delayTime_) * factor_[ch]);
    SetTapOffset(ms, ch, time);
  }
}

void CGFFxStDelay::SetFeedback(int v, int ch, int time)
{
  const float g = GFFxLimitGain(static_cast<float>(v) * 0.01f) * kGFFxFeedbackScale;
  QueuePushFloat(time, &state_->feedback[ch], g);
}

void CGFFxStDelay::UpdateDelayMod(int time)
{
  const GFFxCommonState& c = Common();
  const float amount = GFFxSlotScale(c, 3);
  const float m = kGFFxModScale * c.modCurrent[3];
  const float v = amount >= 0.0f ? amount * m : kGFFxUpper + amount * m;
  int target = static_cast<int>(v * 512.0f);
  if (target > 511) target = 511;
  if (target < 0) target = 0;
  QueuePushInt(time, &state_->modTarget, target);
}

void CGFFxStDelay::AfterCommon(int index, int time)
{
  if (GFFxIsSlotIndex(index, 1)) UpdateWetMix(time);
  if (GFFxIsSlotIndex(index, 2)) UpdateInputLevel(time);
  if (GFFxIsSlotIndex(index, 3)) UpdateDelayMod(time);
}

void CGFFxStDelay::ApplyOwn(int index, int v, int time)
{
  GFFxStDelayState& s = *state_;
  switch (index) {
    case 20:
      mix_ = v;
      UpdateWetMix(time);
      break;
    case 21:
    case 22: QueuePushFloat(time, &s.wet[index - 21], WetWeight(v)); break;
    case 23:
      if (type_.sharedTime) {
        delayTime_ = v;
        UpdateTapOffsets(time);
      } else {
        SetTapOffset(v, 0, time);
      }
      break;
    case 24:
      if (type_.sharedTime)
        Ignore(index);
      else
        SetTapOffset(v, 1, time);
      break;
    case 25:
      if (!type_.sharedTime) {
        Ignore(index);
        break;
      }
      FactorsOf(v, factor_);
      UpdateTapOffsets(time);
      break;
    case 26:
      SetFeedback(v, 0, time);
      if (type_.sharedTime) SetFeedback(v, 1, time);
      break;
    case 27:
      if (type_.sharedTime)
        Ignore(index);
      else
        SetFeedback(v, 1, time);
      break;
    case 28: QueueShelf(s.eq, kGFFxLowShelf, v, time); break;
    case 29: QueueShelf(s.eq, kGFFxHighShelf, v, time); break;
    default: break;
  }
}

void CGFFxStDelay::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case 20: GFFxFormatMix(v, 0, 100, out); break;
    case 21:
    case 22: GFFxFormatMix(v, 1, 11, out); break;
    case 25: {
      const Ratio& r = kGFFxDelayRatioTable[v];
      std::snprintf(out, kGFFxTextSize, "%d:%d", r.a, r.b);
      break;
    }
    default: GFFxFormatInt(v, out); break;
  }
}
