#include "glideformer/fx/GFFxFlangerEq.h"

#include <cstring>

namespace {

const GFFxFlangerType kFlanger1 = {
    {{0, 200, 5}, {0, 1, 0}, {0, 100, 100}, {0, 100, 20}, {-10, 10, -8}, {-100, 100, -85}, {-12, 12, 0}, {-12, 12, 0}},
    {{12, 2}, {0, 0}, {0, 0}},  // "WH+AT"
    {0.41f, 0.41f},
    0.0f,
    false};
// The left tap starts 256 frames back and sweeps toward the front.
const GFFxFlangerType kFlanger2 = {
    {{0, 200, 10}, {0, 1, 0}, {0, 100, 100}, {0, 100, 20}, {-10, 10, 5}, {-100, 100, 85}, {-12, 12, 0}, {-12, 12, 0}},
    {{0, 0}, {0, 0}, {0, 0}},
    {-0.41f, 0.41f},
    256.0f,
    false};
const GFFxFlangerType kFlanger3 = {
    {{0, 200, 50}, {0, 1, 0}, {0, 100, 100}, {0, 100, 0}, {-10, 10, -5}, {-100, 100, 85}, {-12, 12, 3}, {-12, 12, 3}},
    {{5, -15}, {0, 0}, {0, 0}},  // "ENV"
    {0.41f, 0.41f},
    0.0f,
    true};

const char* const kNames[CGFFxFlangerEq::kOwnCount] = {"Top Delay",  "Footswitch", "Range",  "Ramp Speed",
                                                       "Output Mix", "Resonance",  "Low EQ", "High EQ"};
const char* const kLabels[CGFFxFlangerEq::kOwnCount] = {"", "", "", "", "", "", "dB", "dB"};
// Modulation slot 1 drives the sweep; the common mix keeps its displays.
const GFFxPageTexts kTexts = {kNames, kLabels, {"Ramp Speed", nullptr, nullptr}, kGFFxCommonMixBits, 0};

}  // namespace

CGFFxFlangerEq::CGFFxFlangerEq(GFFxWorkBlock* block, int queueCapacity, const GFFxFlangerType& type)
    : CGFFxTableEffect(block, queueCapacity, type.ranges, kOwnCount, kTexts, 100.0f, type.slots), type_(type)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

CGFFxFlangerEq1::CGFFxFlangerEq1(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxFlangerEq(block, queueCapacity, kFlanger1)
{
}
CGFFxFlangerEq2::CGFFxFlangerEq2(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxFlangerEq(block, queueCapacity, kFlanger2)
{
}
CGFFxFlangerEq3::CGFFxFlangerEq3(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxFlangerEq(block, queueCapacity, kFlanger3)
{
}

void CGFFxFlangerEq::PlaceState()
{
  state_ = EffectArea<GFFxFlangerState>(0);
  state_->memory = EffectArea<GFFxStereoFrame>(kGFFxFlangerMemoryOffset);
  GFFxRouteTaps(state_->tapLane, type_.crossed);
}

void CGFFxFlangerEq::LoadTypeDefaults()
{
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
  footswitchControl_ = DefaultStep(21);
  rampStep_ = DefaultStep(23);
}

void CGFFxFlangerEq::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxFlangerState& s = *state_;
  std::memset(static_cast<void*>(s.memory), 0, sizeof(GFFxStereoFrame) * kGFFxFlangerFrames);
  s.eq.ClearHistory();
  s.smoothed = 0.0f;
  s.stepped = 0.0f;
}

void CGFFxFlangerEq::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxFlangerState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.depth[0] = type_.depth[0];
  s.depth[1] = type_.depth[1];
  s.leftOffset = type_.leftOffset;
  s.delayCoef = 1.0f / 128.0f;
  s.stepFactor = 1.0f / 16.0f;
  s.direction = 1;
  s.period = 94;
  PlaceState();
  Reset();
}

// ---------------------------------------------------------------------------
void CGFFxFlangerEq::UpdateGate(int time)
{
  const bool off = footswitchControl_ == 1 && Common().footswitch == 0;
  SetLevelTarget(1, off ? 0.0f : kGFFxUpper, time);
}

void CGFFxFlangerEq::UpdateSweep(int time)
{
  const GFFxCommonState& c = Common();
  const int a = GFFxWidenAmount(GFFxAmountStep(c, 1));
  const int v = GFNormalToStep(c.modCurrent[1], 128, 0);
  int32_t p = (v * a) >> 2;
  if (rampStep_ > 0) {
    int32_t inc = GFFxRateIncrements[rampStep_] + p;
    if (inc < 0) inc = 0;
    QueuePushInt(time, &state_->increment, inc);
  } else {
    // "MANUAL": the source places the sweep; a negative amount runs it down
    // from the top.
    if (a < 0) p += 511;
    QueuePushInt(time, &state_->position, p * 32);
    QueuePushInt(time, &state_->increment, 0);
  }
}

void CGFFxFlangerEq::AfterCommon(int index, int time)
{
  if (index == kGFFxParamFootswitch) UpdateGate(time);
  if (GFFxIsSlotIndex(index, 1)) UpdateSweep(time);
}

void CGFFxFlangerEq::ApplyOwn(int index, int v, int time)
{
  GFFxFlangerState& s = *state_;
  switch (index) {
    case 20:
      QueuePushInt(time, &s.tapOffset[0], 4 * v + 2);
      QueuePushInt(time, &s.tapOffset[1], 4 * v + 2);
      break;
    case 21:
      footswitchControl_ = v;
      UpdateGate(time);
      break;
    case 22: {
      // 5.12 as a float is a little short of it, and the product is taken
      // wider before truncating: steps 25, 50, 75, 100 give 127, 255, 383, 511.
      int r = static_cast<int>(static_cast<double>(v) * static_cast<double>(5.12f));
      if (r < 0) r = 0;
      if (r > 511) r = 511;
      QueuePushInt(time, &s.maximum, r * 32);
      QueuePushFloat(time, &s.range, static_cast<float>(r));
      UpdateSweep(time);
      break;
    }
    case 23:
      rampStep_ = v;
      UpdateSweep(time);
      break;
    case 24: {
      const float m = v >= 0 ? GFFxWetCurve[v] : -GFFxWetCurve[-v];
      QueuePushFloat(time, &s.mix[0], m);
      QueuePushFloat(time, &s.mix[1], m);
      break;
    }
    case 25: {
      const float f = GFFxLimitGain(static_cast<float>(v) * 0.01f) * kGFFxFeedbackScale;
      QueuePushFloat(time, &s.feedback[0], f);
      QueuePushFloat(time, &s.feedback[1], f);
      break;
    }
    case 26: QueueShelf(s.eq, kGFFxLowShelf, v, time); break;
    case 27: QueueShelf(s.eq, kGFFxHighShelf, v, time); break;
    default: break;
  }
}

void CGFFxFlangerEq::DisplayOwn(int index, int v, char* out)
{
  if (index == 21)
    GFFxFormatEnable(v, out);
  else if (index == 23 && v == 0)
    GFFxCopyText(out, "MANUAL");
  else
    GFFxFormatInt(v, out);
}
