#pragma once
// "Distortion" and "Overdrive": the two channels summed into a resonator of
// two first-order all-pass sections in a feedback loop ("Hot Spot",
// "Resonance"), a one-pole low-pass on the same coefficient, a polynomial
// soft clipper ("Edge"), an output level and a low and a high shelf; the one
// wet signal is blended with each channel's dry input. Modulation slot 1
// moves "Hot Spot", slot 2 "Level"; "Footswitch" ENABLE lets the released
// footswitch bypass the effect.
#include "glideformer/fx/GFFxTableEffect.h"

// Shaper: ceiling - 0.998046875 * (0.998046875 + max(|w| * drive, -0.998046875))^4,
// its sign flipped for a negative w (a zero w counts as positive). The drive
// is never positive, so the result rises from about 0 to the ceiling.
inline float GFFxShape(float w, float drive, float ceiling)
{
  const float t = kGFFxUpper + std::fmax(std::fabs(w) * drive, -kGFFxUpper);
  const float t2 = t * t;
  const float s = ceiling - kGFFxUpper * (t2 * t2);
  uint32_t bits, sign;
  std::memcpy(&bits, &s, sizeof bits);
  std::memcpy(&sign, &w, sizeof sign);
  bits ^= sign & 0x80000000u;
  float r;
  std::memcpy(&r, &bits, sizeof r);
  return r;
}
constexpr float kGFFxShapeCeiling = 0.990234375f;
// Pole of the one-pole low-pass ahead of the shaper: the pole scale's size.
constexpr float kGFFxShaperLowpassPole = -kGFFxPoleScale;

// Drive of "Edge" 1..111: 1 gives -0.998046875, 101 about -15.9, 111 about
// -63.5; the steps above 101 take a boost from GFFxEdgeBoostTable.
extern const float GFFxEdgeBoostTable[11];
float GFFxEdgeDrive(int edge);

struct GFFxDistortionState {
  float resIn;       // 0  previous resonator input u
  float ap1;         // 1  previous output of the first all-pass section
  float ap2;         // 2  previous output of the second all-pass section
  float spare0;      // 3
  float lowZero;     // 4  low-shelf feed-forward coefficient
  float lowPole;     // 5  low-shelf feedback coefficient
  float highZero;    // 6
  float highPole;    // 7
  float lowGain;     // 8
  float highGain;    // 9
  float spare1[2];   // 10, 11
  float eqIn;        // 12 previous shelf input
  float eqLow;       // 13 previous low-shelf output
  float eqHigh;      // 14 previous high-shelf output
  float spare2;      // 15
  float wetAmount;   // 16 from "Dry/Wet Mix"
  float ceiling;     // 17
  float drive;       // 18 never positive
  float resonance;   // 19 resonance feedback
  float lowpass;     // 20 previous output of the one-pole low-pass
  float spare3[3];   // 21..23
};
static_assert(sizeof(GFFxDistortionState) == 24 * 4);

// What a type of the family brings: its own parameter table (20..27) and the
// defaults of modulation slots 1..3.
struct GFFxDistortionVoicing {
  GFFxRange params[8];
  GFFxSlotDefault slots[3];
};

class CGFFxDistortionFilterEq : public CGFFxTableEffect<CGFFxDistortionFilterEq> {
 public:
  enum { kOwnCount = 8 };
  enum Param : int {
    kMix = 20,
    kFootswitch = 21,
    kEdge = 22,
    kHotSpot = 23,
    kResonance = 24,
    kLevel = 25,
    kLowEq = 26,
    kHighEq = 27,
  };

  void UpdateWetLevel(int time) override { QueueWetLevelUnbiased(time); }
  void Reset() override;
  void Activate() override;

  GFFxDistortionState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  CGFFxDistortionFilterEq(GFFxWorkBlock* block, int queueCapacity, const GFFxDistortionVoicing& voicing);
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateHotSpot(int time);
  void UpdateLevel(int time);

  GFFxDistortionState* state_ = nullptr;
  int hotSpot_ = 0;
  int level_ = 0;
  int footswitchEnable_ = 0;
};

// Type 29 "Distortion".
class CGFFxDistortionFilterEq1 final : public CGFFxDistortionFilterEq {
 public:
  CGFFxDistortionFilterEq1(GFFxWorkBlock* block, int queueCapacity);
};
// Type 30 "Overdrive".
class CGFFxDistortionFilterEq2 final : public CGFFxDistortionFilterEq {
 public:
  CGFFxDistortionFilterEq2(GFFxWorkBlock* block, int queueCapacity);
};

template <class Form, bool Adding>
void CGFFxDistortionFilterEq::Render(float** in, float** out, int frames, int pair)
{
  GFFxDistortionState& s = *state_;
  GFFxCommonState& c = Common();
  float* inL = in[pair];
  float* inR = in[pair + 1];
  float* outL = out[pair];
  float* outR = out[pair + 1];
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float xL = GFFxFlushInput<Form>(inL + i);
    const float xR = GFFxFlushInput<Form>(inR + i);
    // Level 0 the wet level, 1 the "Hot Spot" coefficient, 2 the output level.
    SmoothLevelsUnbiased<Form>(c, 3);
    const float cf = c.level[1];
    const float u = GFFxClip(GFFxBias<Form>(xL + xR + s.resonance * s.ap2), -1.0f, kGFFxLineLimit);
    const float y1 = cf * u + s.resIn - GFFxBias<Form>(cf * s.ap1);
    const float y2 = cf * y1 + s.ap1 - GFFxBias<Form>(cf * s.ap2);
    s.resIn = u;
    s.ap1 = y1;
    s.ap2 = y2;
    const float w = GFFxBias<Form>(y2 + cf * (y2 - kGFFxShaperLowpassPole * s.lowpass));
    s.lowpass = w;
    const float z = GFFxShape(w, s.drive, s.ceiling) * c.level[2];
    const float e1 = GFFxBias<Form>((z + s.lowZero * s.eqIn) * s.lowGain + s.lowPole * s.eqLow);
    const float e2 = GFFxBias<Form>((e1 + s.highZero * s.eqLow) * s.highGain + s.highPole * s.eqHigh);
    s.eqIn = z;
    s.eqLow = e1;
    s.eqHigh = e2;
    const float wet = 2.0f * e2;
    const float mix = c.level[0] * s.wetAmount;
    const float oL = GFFxClip(mix * (wet - xL) + kGFFxUpper * xL, -1.0f, 1.0f);
    const float oR = GFFxClip(mix * (wet - xR) + kGFFxUpper * xR, -1.0f, 1.0f);
    GFFxStore<Adding>(outL + i, GFFxBias<Form>(oL));
    GFFxStore<Adding>(outR + i, GFFxBias<Form>(oR));
  }
}
