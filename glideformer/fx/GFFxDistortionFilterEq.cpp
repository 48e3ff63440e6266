#include "glideformer/fx/GFFxDistortionFilterEq.h"

const float GFFxEdgeBoostTable[11] = {0.0f,         0.08203125f, 0.19921875f,  0.30078125f,
                                      0.400390625f, 0.5f,        0.599609375f, 0.69921875f,
                                      0.80078125f,  0.900390625f, 0.998046875f};

float GFFxEdgeDrive(int edge)
{
  int e = edge - 1;
  if (e < 0) e = 0;
  if (e > 110) e = 110;
  const int k = e < 100 ? e : 100;
  const float g = 1.0f + GFFxLimitGain(static_cast<float>(k) * 0.01f);
  const float h = 1.0f + GFFxEdgeBoostTable[e - k];
  const float g2 = g * g;
  return -kGFFxUpper * (g2 * g2) * (h * h);
}

namespace {

const GFFxDistortionVoicing kDistortion = {
    {{0, 10, 10}, {0, 1, 0}, {1, 111, 111}, {0, 100, 5}, {0, 100, 80}, {0, 100, 10}, {-12, 12, 2}, {-12, 12, -12}},
    {{5, 5}, {0, 0}, {0, 0}},  // slot 1 "ENV"
};
const GFFxDistortionVoicing kOverdrive = {
    {{0, 10, 10}, {0, 1, 0}, {1, 111, 50}, {0, 100, 45}, {0, 100, 0}, {0, 100, 20}, {-12, 12, 3}, {-12, 12, -3}},
    {{0, 0}, {0, 0}, {0, 0}},
};

const char* const kNames[CGFFxDistortionFilterEq::kOwnCount] = {
    "Dry/Wet Mix", "Footswitch", "Edge", "Hot Spot", "Resonance", "Level", "Low EQ", "High EQ"};
const char* const kLabels[CGFFxDistortionFilterEq::kOwnCount] = {"", "", "", "", "", "", "dB", "dB"};
// Modulation slot 1 moves "Hot Spot", slot 2 "Level"; the type's own mix
// takes the common one's place.
const GFFxPageTexts kTexts = {kNames, kLabels, {"Hot Spot", "Level", nullptr}, kGFFxCommonMixBits,
                              kGFFxCommonMixBits};

}  // namespace

CGFFxDistortionFilterEq::CGFFxDistortionFilterEq(GFFxWorkBlock* block, int queueCapacity,
                                                 const GFFxDistortionVoicing& voicing)
    : CGFFxTableEffect(block, queueCapacity, voicing.params, kOwnCount, kTexts, 100.0f, voicing.slots)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

CGFFxDistortionFilterEq1::CGFFxDistortionFilterEq1(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxDistortionFilterEq(block, queueCapacity, kDistortion)
{
}

CGFFxDistortionFilterEq2::CGFFxDistortionFilterEq2(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxDistortionFilterEq(block, queueCapacity, kOverdrive)
{
}

void CGFFxDistortionFilterEq::PlaceState()
{
  state_ = EffectArea<GFFxDistortionState>(0);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxDistortionFilterEq::LoadTypeDefaults()
{
  hotSpot_ = DefaultStep(kHotSpot);
  level_ = DefaultStep(kLevel);
  footswitchEnable_ = DefaultStep(kFootswitch);
}

void CGFFxDistortionFilterEq::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxDistortionState& s = *state_;
  s.resIn = s.ap1 = s.ap2 = s.spare0 = 0.0f;
  s.eqIn = s.eqLow = s.eqHigh = s.spare2 = 0.0f;
  s.lowpass = 0.0f;
}

void CGFFxDistortionFilterEq::Activate()
{
  CGFFxAlgorithm::Activate();
  std::memset(static_cast<void*>(state_), 0, sizeof(GFFxDistortionState));
  state_->ceiling = kGFFxShapeCeiling;
  Reset();
}

void CGFFxDistortionFilterEq::AfterCommon(int index, int time)
{
  if (index == kGFFxParamFootswitch) ApplyFootswitchBypass(footswitchEnable_, time);
  if (GFFxIsSlotIndex(index, 1)) UpdateHotSpot(time);
  if (GFFxIsSlotIndex(index, 2)) UpdateLevel(time);
}

void CGFFxDistortionFilterEq::ApplyOwn(int index, int v, int time)
{
  GFFxDistortionState& s = *state_;
  switch (index) {
    case kMix: QueuePushFloat(time, &s.wetAmount, GFFxWetCurve[v]); break;
    case kFootswitch:
      footswitchEnable_ = v;
      ApplyFootswitchBypass(footswitchEnable_, time);
      break;
    case kEdge: QueuePushFloat(time, &s.drive, GFFxEdgeDrive(v)); break;
    case kHotSpot:
      hotSpot_ = v;
      UpdateHotSpot(time);
      break;
    case kResonance: QueuePushFloat(time, &s.resonance, -GFFxLimitGain(static_cast<float>(v) * 0.01f)); break;
    case kLevel:
      level_ = v;
      UpdateLevel(time);
      break;
    case kLowEq:
    case kHighEq: {
      const bool low = index == kLowEq;
      const GFFxShelfStage st = GFFxShelf(low ? kGFFxLowShelf : kGFFxHighShelf, v);
      QueuePushFloat(time, low ? &s.lowZero : &s.highZero, st.zero);
      QueuePushFloat(time, low ? &s.lowPole : &s.highPole, st.pole);
      QueuePushFloat(time, low ? &s.lowGain : &s.highGain, st.gain);
      break;
    }
    default: break;
  }
}

void CGFFxDistortionFilterEq::UpdateHotSpot(int time)
{
  const float h = GFFxClip(GFFxModOffset(Common(), 1) + static_cast<float>(hotSpot_) * 0.01f, 0.001953125f, 1.0f);
  GFFxCommonState& c = Common();
  QueuePushFloat(time, &c.levelInc[1], (1.0f - c.levelCoef[1]) * (h - 1.0f));
}

void CGFFxDistortionFilterEq::UpdateLevel(int time)
{
  GFFxCommonState& c = Common();
  const float l = GFFxClip(GFFxWetCurveAt(static_cast<float>(level_) * 0.1f) + GFFxModOffset(c, 2), 0.0f, kGFFxUpper);
  QueuePushFloat(time, &c.levelInc[2], (1.0f - c.levelCoef[2]) * l);
}

void CGFFxDistortionFilterEq::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case kMix: GFFxFormatMix(v, 0, 10, out); break;
    case kFootswitch: GFFxFormatEnable(v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}
