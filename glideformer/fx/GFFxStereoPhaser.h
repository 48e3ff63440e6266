#pragma once
// "Stereo phaser 1" and "Stereo phaser 2": per channel a chain of three
// first-order all-pass sections on one coefficient, swept by a triangle LFO,
// with feedback from the chain's output and a signed mix of chain and direct
// signal that makes the notches. In type 32 the right channel sweeps the
// other way over the same range. Modulation slot 1 moves the LFO speed (or,
// with the LFO fixed, the sweep position), slot 2 the sweep width;
// "Footswitch" ENABLE lets the released footswitch bypass the effect.
#include "glideformer/fx/GFFxTableEffect.h"

// Eleven four-word groups, left channel in the first word, right in the second.
struct alignas(16) GFFxPhaserState {
  uint32_t negate[4];      // sign masks of the vector forms' negations
  uint32_t invert[4];      // right channel's sweep inverted: words 1 and 3 hold the sign bit
  float centreFloor[4];    // -(0.9765625 - d)
  float sweepOffset[4];    // left, right, left, right
  float chainGain[4];      // 8 * t
  float directGain[4];     // 0.998046875 - |t|
  float centreOffset[4];   // -v
  float z12[4];            // z1 L, z1 R, z2 L, z2 R
  float z34[4];            // z3 L, z3 R, chain output z4 L, R
  float feedback[4];
  float phaseScale;        // 1/8192
  uint32_t phase;          // LFO phase
  int32_t increment;       // LFO phase increment per frame
  int32_t spare;
};
static_assert(sizeof(GFFxPhaserState) == 44 * 4);

struct GFFxPhaserVoicing {
  GFFxRange params[6];
  GFFxSlotDefault slots[3];
  bool invertRight;  // the right channel sweeps the other way
};

class CGFFxStereoPhaser : public CGFFxTableEffect<CGFFxStereoPhaser> {
 public:
  enum { kOwnCount = 6 };
  enum Param : int {
    kMix = 20,
    kFootswitch = 21,
    kCenter = 22,
    kLfoRate = 23,
    kLfoDepth = 24,
    kFeedback = 25,
  };

  void UpdateWetLevel(int time) override { QueueWetLevelUnbiased(time); }
  void Reset() override;
  void Activate() override;

  GFFxPhaserState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  CGFFxStereoPhaser(GFFxWorkBlock* block, int queueCapacity, const GFFxPhaserVoicing& voicing);
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateCenter(int time);
  void UpdateSweepDepth(int time);
  void UpdateLfoRate(int time);
  void UpdateManualSweep(int time);

  const GFFxPhaserVoicing& voicing_;
  GFFxPhaserState* state_ = nullptr;
  int rate_ = 0;
  int center_ = 0;
  int depth_ = 0;
  float depthFraction_ = 0.0f;  // d
  float sweepBound_ = 0.0f;     // u
  int footswitchEnable_ = 0;
};

// Type 31 "Stereo phaser 1".
class CGFFxStereoPhaser1 final : public CGFFxStereoPhaser {
 public:
  CGFFxStereoPhaser1(GFFxWorkBlock* block, int queueCapacity);
};
// Type 32 "Stereo phaser 2".
class CGFFxStereoPhaser2 final : public CGFFxStereoPhaser {
 public:
  CGFFxStereoPhaser2(GFFxWorkBlock* block, int queueCapacity);
};

template <class Form, bool Adding>
void CGFFxStereoPhaser::Render(float** in, float** out, int frames, int pair)
{
  GFFxPhaserState& s = *state_;
  GFFxCommonState& c = Common();
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float x[2] = {GFFxFlushInput<Form>(inCh[0] + i), GFFxFlushInput<Form>(inCh[1] + i)};
    // Level 0 the effect level, 1 the sweep width (never positive), 2 the
    // manual sweep position.
    SmoothLevelsUnbiased<Form>(c, 3);
    s.phase += static_cast<uint32_t>(s.increment);
    const float l =
        GFFxLfoAt(GFFxTriangleTable, GFFxLfoStep(s.phase), static_cast<float>(s.phase & 8191u) * s.phaseScale);
    const float m = c.level[1] * l;
    for (int ch = 0; ch < 2; ++ch) {
      const float mc = s.invert[ch] ? -m : m;
      const float centre = std::fmin(std::fmax(c.level[2] + s.centreOffset[ch], s.centreFloor[ch]), 0.0f);
      const float a = GFFxLimitGain(mc + centre + s.sweepOffset[ch]);
      float& z1 = s.z12[ch];
      float& z2 = s.z12[2 + ch];
      float& z3 = s.z34[ch];
      float& z4 = s.z34[2 + ch];
      // The feedback product counts among the chain's products for the bias
      // step: left out, a decaying loop would sink into denormals in the form
      // without flush-to-zero.
      const float y = GFFxClip(x[ch] * c.inputGain[ch] + GFFxBias<Form>(s.feedback[ch] * z4), -1.0f, kGFFxLineLimit);
      const float u1 = -(y + GFFxBias<Form>(a * z1));
      const float u2 = -(GFFxBias<Form>(a * u1) + z1 + GFFxBias<Form>(a * z2));
      const float u3 = -(GFFxBias<Form>(a * u2) + z2 + GFFxBias<Form>(a * z3));
      const float u4 = GFFxBias<Form>(a * u3) + z3;
      z1 = u1;
      z2 = u2;
      z3 = u3;
      z4 = u4;
      const float wet = s.chainGain[ch] * u4 + s.directGain[ch] * x[ch];
      const float o = GFFxClip((wet - x[ch]) * c.level[0] + x[ch] * kGFFxUpper, -1.0f, 1.0f);
      GFFxStore<Adding>(outCh[ch] + i, GFFxBias<Form>(o));
    }
  }
}
