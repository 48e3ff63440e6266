#include "glideformer/fx/GFFxChorusEq.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kShapeHalf[64] = {0,   3,   6,   12,  18,  27,  39,  51,  66,  81,  99,  120, 140, 160, 181, 202,
                                225, 251, 272, 295, 319, 343, 364, 384, 402, 422, 439, 455, 471, 483, 494, 500,
                                507, 509, 511, 508, 503, 499, 490, 476, 463, 445, 427, 407, 384, 363, 336, 312,
                                283, 257, 230, 202, 175, 151, 127, 103, 82,  62,  46,  31,  18,  9,   3,   1};

struct ShapeTable {
  float v[129];
  constexpr ShapeTable() : v()
  {
    for (int i = 0; i < 64; ++i) {
      v[i] = static_cast<float>(kShapeHalf[i]) / 512.0f;
      v[127 - i] = v[i];
    }
    v[128] = 0.0f;
  }
};
constexpr ShapeTable kShape;

// Levels of the delay/chorus types' right lane (dry and tap) and their left
// delay's tap.
constexpr float kDelayChorusLevel = 0.705078125f;

const char* const kChorusNames[CGFFxChorusEq::kOwnCount] = {"(Reserved)", "Footswitch", "Delay Left",
                                                            "(Reserved)", "Delay Right", "Lfo Rate",
                                                            "Lfo Depth",  "Lfo Shape",  "(Reserved)",
                                                            "Low EQ",     "High EQ"};
const char* const kChorusLabels[CGFFxChorusEq::kOwnCount] = {"", "", "mS", "", "mS", "Hz", "", "", "", "dB", "dB"};
// Modulation slot 1 drives the LFO rate.
const GFFxPageTexts kChorusTexts = {kChorusNames,
                                    kChorusLabels,
                                    {"Lfo Rate", nullptr, nullptr},
                                    kGFFxCommonMixBits | GFFxBit(20) | GFFxBit(23) | GFFxBit(28),
                                    kGFFxCommonMixBits | GFFxBit(20) | GFFxBit(23) | GFFxBit(28)};

const char* const kDelayChorusNames[CGFFxChorusEq::kOwnCount] = {
    "[A]Dry/Wet Mix", "(Reserved)", "[A]Delay Time", "[A]Feedback", "[B]Delay Time", "[B]Lfo Rate",
    "[B]Lfo Depth",   "(Reserved)", "[B]Feedback",   "(Reserved)",  "(Reserved)"};
const char* const kDelayChorusLabels[CGFFxChorusEq::kOwnCount] = {"", "", "mS", "", "mS", "Hz", "", "", "", "", ""};
constexpr uint32_t kDelayChorusReserved = kGFFxCommonMixBits | GFFxBit(8) | GFFxBit(9) | GFFxBit(10) | GFFxBit(21) |
                                          GFFxBit(27) | GFFxBit(29) | GFFxBit(30);
const GFFxPageTexts kDelayChorusTexts = {
    kDelayChorusNames, kDelayChorusLabels, {nullptr, nullptr, nullptr}, kDelayChorusReserved, kDelayChorusReserved};

// Parameters 20..30: (reserved), footswitch, delays, feedbacks, rate, depth,
// shape, EQ. The delay/chorus types use the same slots for their left delay
// and right chorus.
const GFFxChorusType kChorus1 = {{{0, 10, 0}, {0, 1, 0}, {0, 500, 11}, {-100, 100, 0}, {0, 500, 23}, {1, 100, 15},
                                  {0, 100, 60}, {-21, 20, 10}, {-100, 100, 0}, {-12, 12, 0}, {-12, 12, 0}},
                                 false, 64, 1.0f, kChorusTexts};
const GFFxChorusType kChorus2 = {{{0, 10, 0}, {0, 1, 0}, {0, 500, 11}, {-100, 100, 0}, {0, 500, 23}, {1, 100, 33},
                                  {0, 100, 50}, {-21, 20, -11}, {-100, 100, 0}, {-12, 12, 0}, {-12, 12, 0}},
                                 false, 32, 1.0f, kChorusTexts};
const GFFxChorusType kChorus3 = {{{0, 10, 0}, {0, 1, 0}, {0, 500, 11}, {-100, 100, 0}, {0, 500, 23}, {1, 100, 33},
                                  {0, 100, 50}, {-21, 20, -11}, {-100, 100, 0}, {-12, 12, 0}, {-12, 12, 0}},
                                 true, 32, 1.0f, kChorusTexts};
const GFFxChorusType kDelayChorus1 = {{{1, 11, 5}, {0, 1, 0}, {0, 500, 250}, {-100, 100, 40}, {0, 500, 50},
                                       {1, 100, 30}, {0, 100, 50}, {-21, 20, -11}, {-100, 100, 0}, {-12, 12, 0},
                                       {-12, 12, 0}},
                                      false, 0, 1.0f, kDelayChorusTexts};
const GFFxChorusType kDelayChorus2 = {{{1, 11, 5}, {0, 1, 0}, {0, 500, 250}, {-100, 100, 40}, {0, 500, 0},
                                       {1, 100, 9}, {0, 100, 50}, {-21, 20, -11}, {-100, 100, 85}, {-12, 12, 0},
                                       {-12, 12, 0}},
                                      false, 0, -1.0f, kDelayChorusTexts};

}  // namespace

const float* const GFFxShapeModTable = kShape.v;

CGFFxChorusEq::CGFFxChorusEq(GFFxWorkBlock* block, int queueCapacity, const GFFxChorusType& type)
    : CGFFxTableEffect(block, queueCapacity, type.ranges, kOwnCount, type.texts, 100.0f), type_(type)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

CGFFxChorusEq1::CGFFxChorusEq1(GFFxWorkBlock* block, int queueCapacity) : CGFFxChorusEq(block, queueCapacity, kChorus1)
{
}
CGFFxChorusEq2::CGFFxChorusEq2(GFFxWorkBlock* block, int queueCapacity) : CGFFxChorusEq(block, queueCapacity, kChorus2)
{
}
CGFFxChorusEq3::CGFFxChorusEq3(GFFxWorkBlock* block, int queueCapacity) : CGFFxChorusEq(block, queueCapacity, kChorus3)
{
}
CGFFxDelayChorus1::CGFFxDelayChorus1(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxDelayChorus(block, queueCapacity, kDelayChorus1)
{
}
CGFFxDelayChorus2::CGFFxDelayChorus2(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxDelayChorus(block, queueCapacity, kDelayChorus2)
{
}

void CGFFxChorusEq::PlaceState()
{
  state_ = EffectArea<GFFxChorusState>(0);
  state_->memory = EffectArea<GFFxStereoFrame>(kGFFxChorusMemoryOffset);
}

void CGFFxChorusEq::LoadTypeDefaults()
{
  rateStep_ = DefaultStep(25);
  footswitchEnable_ = DefaultStep(21);
}

void CGFFxChorusEq::Reset()
{
  CGFFxAlgorithm::Reset();
  std::memset(static_cast<void*>(state_->memory), 0, sizeof(GFFxStereoFrame) * kGFFxChorusFrames);
  state_->eq.ClearHistory();
}

void CGFFxChorusEq::Activate()
{
  CGFFxAlgorithm::Activate();
  // The type's template: zero but for the wet gain, the tap routing and the
  // right LFO's offset.
  std::memset(static_cast<void*>(state_), 0, sizeof(GFFxChorusState));
  state_->wetGain = 4.0f;
  state_->crossed = type_.crossed ? 1 : 0;
  state_->rightOffset = type_.rightOffset;
  PlaceState();
  Reset();
}

// ---------------------------------------------------------------------------
void CGFFxChorusEq::SetDelayTime(int ms, int lane, int time)
{
  QueuePushInt(time, &state_->delay[lane], GFFxDelayFrames(ms));
}

void CGFFxChorusEq::SetFeedback(int v, int lane, int time)
{
  // A positive setting feeds the tap back inverted.
  QueuePushFloat(time, &state_->feedback[lane], -GFFxLimitGain(static_cast<float>(v) * 0.01f));
}

void CGFFxChorusEq::UpdateMixWeights(int time)
{
  // While an enabled footswitch is released the chorus passes the
  // equalized signal alone.
  const float w = (footswitchEnable_ == 1 && Common().footswitch == 0) ? 0.0f : 0.5f;
  SetLevelTarget(1, kGFFxUpper - w, time);
  SetLevelTarget(2, w, time);
  SetLevelTarget(3, w, time);
}

void CGFFxChorusEq::UpdateLfoRate(int time)
{
  const GFFxCommonState& c = Common();
  const int m = GFNormalToStep(c.modCurrent[1], 128, 0);
  const int a = GFFxAmountStep(c, 1);  // not widened here
  int32_t inc = GFFxRateIncrements[rateStep_] + ((a * m) >> 4);
  if (inc < 0) inc = 0;  // a rate pushed below 0 stops the LFO
  QueuePushInt(time, &state_->increment, inc);
}

void CGFFxChorusEq::SetDepth(int v, int firstLane, int time)
{
  const float d = (static_cast<float>(v) * 0.01f < kGFFxUpper ? static_cast<float>(v) * 0.01f : kGFFxUpper) * 256.0f;
  for (int lane = firstLane; lane < 2; ++lane) QueuePushFloat(time, &state_->depth[lane], d);
}

void CGFFxChorusEq::SetShape(int v, int time)
{
  const int triangle = v < 0 ? 1 : 0;
  const float amount = static_cast<float>(v >= 0 ? v - 10 : -11 - v) / 32.0f;
  QueuePushInt(time, &state_->triangle, triangle);
  QueuePushFloat(time, &state_->shape[0], amount);
  QueuePushFloat(time, &state_->shape[1], amount);
}

void CGFFxChorusEq::AfterCommon(int index, int time)
{
  if (index == kGFFxParamFootswitch) UpdateMixWeights(time);
  if (GFFxIsSlotIndex(index, 1)) UpdateLfoRate(time);
}

void CGFFxChorusEq::ApplyOwn(int index, int v, int time)
{
  GFFxChorusState& s = *state_;
  switch (index) {
    case 20: Ignore(index); break;
    case 21:
      footswitchEnable_ = v;
      UpdateMixWeights(time);
      break;
    case 22: SetDelayTime(v, 0, time); break;
    case 24: SetDelayTime(v, 1, time); break;
    case 23: SetFeedback(v, 0, time); break;
    case 28: SetFeedback(v, 1, time); break;
    case 25:
      rateStep_ = v;
      UpdateLfoRate(time);
      break;
    case 26: SetDepth(v, 0, time); break;
    case 27: SetShape(v, time); break;
    case 29: QueueShelf(s.eq, kGFFxLowShelf, v, time); break;
    case 30: QueueShelf(s.eq, kGFFxHighShelf, v, time); break;
    default: break;
  }
}

// The delay/chorus types show their reserved parameters as "N/A", so one
// text set serves both.
void CGFFxChorusEq::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case 20: GFFxFormatMix(v, 1, 11, out); break;
    case 21: GFFxFormatEnable(v, out); break;
    case 25: GFFxFormatRate(v, out); break;
    case 27:
      if (v >= 0)
        std::snprintf(out, kGFFxTextSize, "SINE %d", v - 10);
      else
        std::snprintf(out, kGFFxTextSize, "TRIANGLE %d", -11 - v);
      break;
    default: GFFxFormatInt(v, out); break;
  }
}

// ---------------------------------------------------------------------------
// The footswitch reaches the base only: the mix weights are those of
// "[A]Dry/Wet Mix".
void CGFFxDelayChorus::AfterCommon(int index, int time)
{
  if (index != kGFFxParamFootswitch) CGFFxChorusEq::AfterCommon(index, time);
}

void CGFFxDelayChorus::ApplyOwn(int index, int v, int time)
{
  switch (index) {
    case 20:
      SetLevelTarget(1, kDelayChorusLevel, time);
      SetLevelTarget(2, GFFxWetCurve[v - 1], time);
      SetLevelTarget(3, kDelayChorusLevel * type_.tapSign, time);
      break;
    case 21: Ignore(index); break;
    case 26: SetDepth(v, 1, time); break;  // the left lane keeps depth 0
    default: CGFFxChorusEq::ApplyOwn(index, v, time); break;
  }
}
