#pragma once
// "Delay/phaser": the left input through a plain feedback delay (up to
// 500 ms) onto the left output, the right input through a twelve-stage
// all-pass phaser with feedback, swept by a triangle LFO, onto the right
// output, each half against a fixed half of its dry input. Nothing crosses
// between the halves.
#include "glideformer/fx/GFFxTableEffect.h"

constexpr int kGFFxDelayPhaserLine = 16384;  // frames, a power of two
constexpr int kGFFxDelayPhaserStages = 12;

struct alignas(16) GFFxDelayPhaserState {
  float mix[4];                              // delay mix, phaser mix 0.5
  float feedback[4];                         // delay, phaser
  float stage[kGFFxDelayPhaserStages];       // all-pass memories s1..s12
  float outGain;                             // 8.0
  float last;                                // previous phaser output z
  float offset;                              // coefficient offset, from Center and Depth
  float sweep;                               // sweep depth, -Depth
  int32_t delay;                             // frames
  float phaseScale;                          // 1/8192
  uint32_t phase;                            // LFO phase
  int32_t rate;                              // LFO phase increment per frame
  uint32_t counter;                          // write position, decreasing
  float* line;                               // the delay line
};

class CGFFxDelayPhaser : public CGFFxTableEffect<CGFFxDelayPhaser> {
 public:
  enum { kOwnCount = 7 };
  enum Param : int {
    kMix = 20,
    kDelayTime = 21,
    kDelayFeedback = 22,
    kCenter = 23,
    kLfoRate = 24,
    kLfoDepth = 25,
    kPhaserFeedback = 26,
  };

  CGFFxDelayPhaser(GFFxWorkBlock* block, int queueCapacity);

  void Reset() override;
  void Activate() override;

  GFFxDelayPhaserState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateSweep(int time);
  GFFxDelayPhaserState* state_ = nullptr;
  int center_ = 0;
  float depth_ = 0.0f;
};

template <class Form, bool Adding>
void CGFFxDelayPhaser::Render(float** in, float** out, int frames, int pair)
{
  GFFxDelayPhaserState& s = *state_;
  GFFxCommonState& c = Common();
  float* line = s.line;
  constexpr uint32_t kMask = kGFFxDelayPhaserLine - 1;
  float* inL = in[pair];
  float* inR = in[pair + 1];
  float* outL = out[pair];
  float* outR = out[pair + 1];
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float xL = GFFxFlushInput<Form>(inL + i);
    const float xR = GFFxFlushInput<Form>(inR + i);
    s.phase += static_cast<uint32_t>(s.rate);
    const float l =
        GFFxLfoAt(GFFxTriangleTable, GFFxLfoStep(s.phase), static_cast<float>(s.phase & 8191u) * s.phaseScale);
    const float a = GFFxLimitGain(s.offset + s.sweep * l);
    // Delay side.
    const uint32_t w = s.counter;
    const float tap = line[(w + static_cast<uint32_t>(s.delay)) & kMask];
    line[w & kMask] = GFFxClip(GFFxBias<Form>(c.inputGain[0] * xL + s.feedback[0] * tap), -1.0f, kGFFxLineLimit);
    // Phaser side: stage k is (a + z^-1) / (1 + a z^-1).
    float u = GFFxClip(GFFxBias<Form>(c.inputGain[1] * xR + s.feedback[1] * s.last), -1.0f, kGFFxLineLimit);
    for (int k = 0; k < kGFFxDelayPhaserStages; ++k) {
      const float v = u - GFFxBias<Form>(a * s.stage[k]);
      u = s.stage[k] + a * v;
      s.stage[k] = v;
    }
    s.last = u;
    const float ph = s.outGain * u;
    c.level[0] = GFFxSmooth(c.level[0], c.levelCoef[0], c.levelInc[0]);
    const float g = c.level[0];
    const float oL = GFFxClip(kGFFxUpper * xL + g * s.mix[0] * (tap - xL), -1.0f, 1.0f);
    const float oR = GFFxClip(kGFFxUpper * xR + g * s.mix[1] * (ph - xR), -1.0f, 1.0f);
    GFFxStore<Adding>(outL + i, GFFxBias<Form>(oL));
    GFFxStore<Adding>(outR + i, GFFxBias<Form>(oR));
    s.counter = w - 1u;
  }
}
