#pragma once
// "Delay/distortion" and "Delay/overdrive": two halves side by side. The
// left input runs through a mono feedback delay (up to 500 ms) onto the left
// output; the right input, doubled, through the distortion's resonator,
// low-pass and soft clipper, then a level and a one-pole post filter, onto
// the right output. Each half is blended with its own dry input.
#include "glideformer/fx/GFFxDistortionFilterEq.h"

constexpr int kGFFxDelayDistortionLine = 16384;  // frames, a power of two

struct GFFxDelayDistortionState {
  float feedback;     // 0  delay feedback
  float resonance;    // 1  resonance feedback
  float spare0[2];    // 2, 3
  float coef;         // 4  "Hot Spot" coefficient c on the filter inputs
  float coefFb;       // 5  the same value, on the fed-back second all-pass output
  float spare1[2];    // 6, 7
  float resIn;        // 8  previous resonator input u
  float ap1;          // 9  previous output of the first all-pass section
  float ap2;          // 10 previous output of the second all-pass section
  float spare2;       // 11
  float ceiling;      // 12
  float delayWet;     // 13 wet amount of the delay half
  float drive;        // 14 never positive
  float level;        // 15 output level of the distortion half
  float lowpass;      // 16 previous output of the pre-shaper low-pass
  float post;         // 17 previous output of the post filter
  int32_t delay;      // 18 frames
  uint32_t counter;   // 19 write position, decreasing
  float* memory;      // the delay line
};

class CGFFxDelayDistortion : public CGFFxTableEffect<CGFFxDelayDistortion> {
 public:
  enum { kOwnCount = 7 };
  enum Param : int {
    kMix = 20,
    kDelayTime = 21,
    kFeedback = 22,
    kEdge = 23,
    kHotSpot = 24,
    kResonance = 25,
    kLevel = 26,
  };

  void Reset() override;
  void Activate() override;

  GFFxDelayDistortionState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  CGFFxDelayDistortion(GFFxWorkBlock* block, int queueCapacity, const GFFxRange* params);
  void ApplyOwn(int index, int v, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  GFFxDelayDistortionState* state_ = nullptr;
};

// Type 43 "Delay/distortion".
class CGFFxDelayDistortion1 final : public CGFFxDelayDistortion {
 public:
  CGFFxDelayDistortion1(GFFxWorkBlock* block, int queueCapacity);
};
// Type 44 "Delay/overdrive".
class CGFFxDelayDistortion2 final : public CGFFxDelayDistortion {
 public:
  CGFFxDelayDistortion2(GFFxWorkBlock* block, int queueCapacity);
};

template <class Form, bool Adding>
void CGFFxDelayDistortion::Render(float** in, float** out, int frames, int pair)
{
  GFFxDelayDistortionState& s = *state_;
  GFFxCommonState& c = Common();
  float* line = s.memory;
  constexpr uint32_t kMask = kGFFxDelayDistortionLine - 1;
  float* inL = in[pair];
  float* inR = in[pair + 1];
  float* outL = out[pair];
  float* outR = out[pair + 1];
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float xL = GFFxFlushInput<Form>(inL + i);
    const float xR = GFFxFlushInput<Form>(inR + i);
    const uint32_t w = s.counter;
    // Delay half.
    const float tap = line[(w + static_cast<uint32_t>(s.delay)) & kMask];
    line[w & kMask] = GFFxClip(GFFxBias<Form>(c.inputGain[0] * xL + s.feedback * tap), -1.0f, kGFFxLineLimit);
    // Distortion half.
    const float cf = s.coef;
    const float u = GFFxClip(GFFxBias<Form>(c.inputGain[1] * xR + s.resonance * s.ap2), -1.0f, kGFFxLineLimit);
    const float y1 = cf * u + s.resIn - GFFxBias<Form>(cf * s.ap1);
    const float y2 = cf * y1 + s.ap1 - GFFxBias<Form>(s.coefFb * s.ap2);
    s.resIn = u;
    s.ap1 = y1;
    s.ap2 = y2;
    const float p = GFFxBias<Form>(y2 + cf * (y2 - kGFFxShaperLowpassPole * s.lowpass));
    s.lowpass = p;
    const float shaped = GFFxShape(p, s.drive, s.ceiling) * s.level;
    const float q = GFFxBias<Form>(shaped + cf * (shaped - s.post));
    s.post = q;
    c.level[0] = GFFxSmooth(c.level[0], c.levelCoef[0], c.levelInc[0]);
    const float g = c.level[0];
    const float oL = GFFxClip((g * s.delayWet) * (tap - xL) + kGFFxUpper * xL, -1.0f, 1.0f);
    const float oR = GFFxClip(g * (q - xR) + kGFFxUpper * xR, -1.0f, 1.0f);
    GFFxStore<Adding>(outL + i, GFFxBias<Form>(oL));
    GFFxStore<Adding>(outR + i, GFFxBias<Form>(oR));
    s.counter = w - 1u;
  }
}
