#pragma once
// "Stereo mod" and "Quadrature mod": a low and a high shelf per channel, then
// each channel moved towards the other under a slow LFO, so the image swings
// between the sides; in type 35 the right channel's LFO runs a quarter cycle
// ahead. Modulation slot 1 moves "Dry/Wet Mix", slot 2 the depth.
#include "glideformer/fx/GFFxTableEffect.h"

// Eight four-word groups.
struct alignas(16) GFFxModPanState {
  float outGain[4];   // 4.0: the two shelves carry a gain of one half each
  float zero[4];      // low L, low R, high L, high R
  float pole[4];      // same order
  float lowGain[4];   // L, R
  float highGain[4];  // L, R
  float prev[4];      // input L, R; low-shelf output L, R
  float highPrev[4];  // high-shelf output L, R
  float phaseScale;   // 1/8192
  uint32_t phase;     // LFO phase
  int32_t increment;  // LFO phase increment per frame
  int32_t quadrature; // right channel's LFO lead in table steps: 0 or 32
};
static_assert(sizeof(GFFxModPanState) == 32 * 4);

class CGFFxStereoModPanEq : public CGFFxTableEffect<CGFFxStereoModPanEq> {
 public:
  enum { kOwnCount = 5 };
  enum Param : int {
    kMix = 20,
    kLfoRate = 21,
    kLfoDepth = 22,
    kLowEq = 23,
    kHighEq = 24,
  };

  void Reset() override;
  void Activate() override;

  GFFxModPanState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  CGFFxStereoModPanEq(GFFxWorkBlock* block, int queueCapacity, int quadrature);
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateWetTarget(int time);
  void UpdateDepthTarget(int time);

  GFFxModPanState* state_ = nullptr;
  int mixStep_ = 0;
  int depthStep_ = 0;
  int quadrature_ = 0;
};

// Type 34 "Stereo mod".
class CGFFxStereoModPanEq1 final : public CGFFxStereoModPanEq {
 public:
  CGFFxStereoModPanEq1(GFFxWorkBlock* block, int queueCapacity);
};
// Type 35 "Quadrature mod".
class CGFFxStereoModPanEq2 final : public CGFFxStereoModPanEq {
 public:
  CGFFxStereoModPanEq2(GFFxWorkBlock* block, int queueCapacity);
};

template <class Form, bool Adding>
void CGFFxStereoModPanEq::Render(float** in, float** out, int frames, int pair)
{
  GFFxModPanState& s = *state_;
  GFFxCommonState& c = Common();
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float x[2] = {GFFxFlushInput<Form>(inCh[0] + i), GFFxFlushInput<Form>(inCh[1] + i)};
    float high[2];
    for (int ch = 0; ch < 2; ++ch) {
      const float low =
          GFFxBias<Form>((x[ch] + s.zero[ch] * s.prev[ch]) * s.lowGain[ch] + s.pole[ch] * s.prev[2 + ch]);
      high[ch] = GFFxBias<Form>((low + s.zero[2 + ch] * s.prev[2 + ch]) * s.highGain[ch] +
                                s.pole[2 + ch] * s.highPrev[ch]);
      s.prev[ch] = x[ch];
      s.prev[2 + ch] = low;
      s.highPrev[ch] = high[ch];
    }
    s.phase += static_cast<uint32_t>(s.increment);
    const uint32_t step = GFFxLfoStep(s.phase);
    const float f = static_cast<float>(s.phase & 8191u) * s.phaseScale;
    const float l1 = GFFxLfoAt(GFFxBumpTable, step, f);
    const float l2 = GFFxLfoAt(GFFxBumpTable, (step + static_cast<uint32_t>(s.quadrature)) & 127u, f);
    // Level 0 the effect level, 1 the pan mix, 2 the pan depth.
    SmoothLevels(c, 3);
    const float m1 = c.level[2] * l1;
    const float m2 = c.level[2] * l2;
    const float pan[2] = {(1.0f - m1) * high[0] + m1 * high[1], (1.0f - m2) * high[1] + m2 * high[0]};
    for (int ch = 0; ch < 2; ++ch) {
      const float wet = ((pan[ch] - high[ch]) * c.level[1] + high[ch] * kGFFxUpper) * s.outGain[ch];
      const float o = GFFxClip((wet - x[ch]) * c.level[0] + x[ch] * kGFFxUpper, -1.0f, 1.0f);
      GFFxStore<Adding>(outCh[ch] + i, GFFxBias<Form>(o));
    }
  }
}
