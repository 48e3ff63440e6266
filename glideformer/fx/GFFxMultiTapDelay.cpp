#include "glideformer/fx/GFFxMultiTapDelay.h"

#include <cstring>

namespace {

const char* const kNames[CGFFxMultiTapDelay::kOwnCount] = {"Dry/Wet Mix", "Delay Time 1", "Delay Time 2",
                                                           "Feedback",    "Low EQ",       "High EQ"};
const char* const kLabels[CGFFxMultiTapDelay::kOwnCount] = {"", "mS", "mS", "", "dB", "dB"};
// Modulation slot 1 drives the echo level, slot 2 the input level.
const GFFxPageTexts kTexts = {kNames, kLabels, {"Dry/Wet Mix", "Input Level", nullptr}, kGFFxCommonMixBits,
                              kGFFxCommonMixBits};

// The three types differ in "Delay Time 1" (type 19) and in their routing.
const GFFxMultiTapType kMultiTap1 = {
    {{0, 100, 50}, {0, 500, 300}, {0, 500, 400}, {-100, 100, 50}, {-12, 12, 0}, {-12, 12, 0}}, true, true};
const GFFxMultiTapType kMultiTap2 = {
    {{0, 100, 50}, {0, 500, 267}, {0, 500, 400}, {-100, 100, 50}, {-12, 12, 0}, {-12, 12, 0}}, true, false};
const GFFxMultiTapType kMultiTap3 = {
    {{0, 100, 50}, {0, 500, 300}, {0, 500, 400}, {-100, 100, 50}, {-12, 12, 0}, {-12, 12, 0}}, false, true};

}  // namespace

CGFFxMultiTapDelay::CGFFxMultiTapDelay(GFFxWorkBlock* block, int queueCapacity, const GFFxMultiTapType& type)
    : CGFFxTableEffect(block, queueCapacity, type.ranges, kOwnCount, kTexts, 100.0f), type_(type)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

CGFFxMultiTapDelay1::CGFFxMultiTapDelay1(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxMultiTapDelay(block, queueCapacity, kMultiTap1)
{
}
CGFFxMultiTapDelay2::CGFFxMultiTapDelay2(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxMultiTapDelay(block, queueCapacity, kMultiTap2)
{
}
CGFFxMultiTapDelay3::CGFFxMultiTapDelay3(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxMultiTapDelay(block, queueCapacity, kMultiTap3)
{
}

void CGFFxMultiTapDelay::PlaceState()
{
  state_ = EffectArea<GFFxMultiTapState>(0);
  state_->memory = EffectArea<GFFxStereoFrame>(kGFFxMultiTapMemoryOffset);
}

void CGFFxMultiTapDelay::LoadTypeDefaults() { mixStep_ = DefaultStep(20); }

void CGFFxMultiTapDelay::Reset()
{
  CGFFxAlgorithm::Reset();
  std::memset(static_cast<void*>(state_->memory), 0, sizeof(GFFxStereoFrame) * kGFFxMultiTapFrames);
  state_->eq.ClearHistory();
}

void CGFFxMultiTapDelay::Activate()
{
  CGFFxAlgorithm::Activate();
  // The type's template: zero but for the output gain and the routing.
  std::memset(static_cast<void*>(state_), 0, sizeof(GFFxMultiTapState));
  state_->outGain = 4.0f;
  state_->writeStraight = type_.writeStraight;
  state_->tap1Straight = type_.tap1Straight;
  PlaceState();
  Reset();
}

void CGFFxMultiTapDelay::UpdateEchoLevel(int time)
{
  const GFFxCommonState& c = Common();
  float w = GFFxWetCurveAt(static_cast<float>(mixStep_) * 0.1f) + GFFxSlotScale(c, 1) * kGFFxModScale * c.modCurrent[1];
  w = GFFxClip(w, 0.0f, kGFFxUpper);
  SetLevelTarget(1, w, time);
}

void CGFFxMultiTapDelay::AfterCommon(int index, int time)
{
  if (GFFxIsSlotIndex(index, 1)) UpdateEchoLevel(time);
  if (GFFxIsSlotIndex(index, 2)) UpdateInputLevel(time);
}

void CGFFxMultiTapDelay::ApplyOwn(int index, int v, int time)
{
  GFFxMultiTapState& s = *state_;
  switch (index) {
    case 20:
      mixStep_ = v;
      UpdateEchoLevel(time);
      break;
    case 21: QueuePushInt(time, &s.tapOffset[1], GFFxDelayFrames(v)); break;
    case 22: QueuePushInt(time, &s.tapOffset[0], GFFxDelayFrames(v)); break;
    case 23: {
      const float f = GFFxLimitGain(static_cast<float>(v) * 0.01f);
      QueuePushFloat(time, &s.feedback[0], f);
      QueuePushFloat(time, &s.feedback[1], f);
      break;
    }
    case 24: QueueShelf(s.eq, kGFFxLowShelf, v, time); break;
    case 25: QueueShelf(s.eq, kGFFxHighShelf, v, time); break;
    default: break;
  }
}
