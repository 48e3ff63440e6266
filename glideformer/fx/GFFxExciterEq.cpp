#include "glideformer/fx/GFFxExciterEq.h"

namespace {

const GFFxRange kRanges[CGFFxExciterEq::kOwnCount] = {
    {1, 11, 11},   // 20 Dry/Wet Mix
    {0, 100, 80},  // 21 Harmonic Density
    {1, 20, 1},    // 22 Hot Spot
    {0, 100, 50},  // 23 Stereo Width
    {0, 100, 25},  // 24 Delay
    {-12, 12, 1},  // 25 Low EQ
    {-12, 12, 1},  // 26 High EQ
};
const char* const kNames[CGFFxExciterEq::kOwnCount] = {
    "Dry/Wet Mix", "Harmonic Density", "Hot Spot", "Stereo Width", "Delay", "Low EQ", "High EQ"};
const char* const kLabels[CGFFxExciterEq::kOwnCount] = {"", "", "", "", "", "dB", "dB"};
// The type's own "Dry/Wet Mix" takes the place of the common mix in the
// editor, so the common one reads as reserved (its values keep their texts).
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, kGFFxCommonMixBits, 0};

}  // namespace

CGFFxExciterEq::CGFFxExciterEq(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts)
{
  if (block_) PlaceState();
}

void CGFFxExciterEq::PlaceState()
{
  state_ = EffectArea<GFFxExciterState>(0);
  state_->history = EffectArea<GFFxExciterHistory>(kGFFxExciterHistoryOffset);
  state_->widener = EffectArea<GFFxExciterWidener>(kGFFxExciterWidenerOffset);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxExciterEq::Reset()
{
  CGFFxAlgorithm::Reset();
  std::memset(state_->history, 0, sizeof(GFFxExciterHistory) * kGFFxExciterHistorySize);
  std::memset(state_->widener, 0, sizeof(GFFxExciterWidener) * kGFFxExciterWidenerSize);
  for (float& v : state_->prev) v = 0.0f;
}

void CGFFxExciterEq::Activate()
{
  CGFFxAlgorithm::Activate();
  std::memset(static_cast<void*>(state_), 0, sizeof(GFFxExciterState));
  for (float& v : state_->outGain) v = 4.0f;
  PlaceState();
  Reset();
}

void CGFFxExciterEq::ApplyOwn(int index, int v, int time)
{
  GFFxExciterState& s = *state_;
  switch (index) {
    case 20:
      QueuePushFloat(time, &s.mix[0], GFFxWetCurve[v - 1]);
      QueuePushFloat(time, &s.mix[1], GFFxWetCurve[v - 1]);
      break;
    case 21: {
      const float rho = GFFxClip(static_cast<float>(v) * 0.01f, 0.0f, kGFFxUpper);
      for (float& d : s.density) QueuePushFloat(time, &d, rho);
      break;
    }
    case 22: QueuePushInt(time, &s.hotSpot, v); break;
    case 23: {
      const float w = GFFxClip(static_cast<float>(v) * 0.01f, 0.0f, kGFFxUpper);
      QueuePushFloat(time, &s.width[0], -w);
      QueuePushFloat(time, &s.width[1], -w);
      break;
    }
    case 24: QueuePushInt(time, &s.delay, v); break;
    case 25:
    case 26: {
      const int stage = index - 25;  // 0 low, 1 high
      const GFFxShelfStage st = GFFxShelf(stage == 0 ? kGFFxLowShelf : kGFFxHighShelf, v);
      float* gain = stage == 0 ? s.g1 : s.g2;
      for (int ch = 0; ch < 2; ++ch) {
        QueuePushFloat(time, &s.k[2 * stage + ch], st.zero);
        QueuePushFloat(time, &s.m[2 * stage + ch], st.pole);
        QueuePushFloat(time, &gain[ch], st.gain);
      }
      break;
    }
    default: break;
  }
}

void CGFFxExciterEq::DisplayOwn(int index, int v, char* out)
{
  if (index == 20)
    GFFxFormatMix(v, 1, 11, out);
  else
    GFFxFormatInt(v, out);
}
