#pragma once
// "Stereo flanger 1", "Stereo flanger 2" and "Crossover flanger": each
// channel passes a two-stage shelving EQ and is written with feedback into a
// 4,096-frame stereo line, read back through a swept, linearly interpolated
// tap and mixed against the equalized signal. The sweep is a triangle that
// runs at "Ramp Speed", or at speed 0 ("MANUAL") stands where modulation
// slot 1 puts it. An enabled footswitch switches the flanging on and off.
// The crossover type reads each channel's tap from the other channel.
#include "glideformer/fx/GFFxTableEffect.h"

constexpr int kGFFxFlangerFrames = 4096;

struct alignas(16) GFFxFlangerState {
  float depth[2];        // sweep depth per tap
  GFFxShelfEq eq;
  float feedback[2];
  float mix[2];          // output mix, negative inverts the swept signal
  int32_t tapOffset[2];  // frames
  float delayCoef;       // smoothing of the swept delay
  float smoothed;        // swept delay, frames
  float stepFactor;      // how far a sweep tick moves the stepped value
  float stepped;         // stepped sweep, frames
  float range;           // largest sweep, frames
  float leftOffset;      // added to the left tap only
  int32_t position;      // sweep position, 32 units per frame
  int32_t maximum;
  int32_t increment;
  int32_t direction;     // +1 or -1
  int32_t counter;       // frames since the last tick
  int32_t period;        // a tick every period + 1 frames
  uint32_t writeIndex;   // decremented every frame
  int32_t tapLane[2];    // the line lane the left and right tap read
  GFFxStereoFrame* memory;
};

constexpr size_t kGFFxFlangerMemoryOffset = GFFxMemoryOffset(sizeof(GFFxFlangerState));
static_assert(kGFFxFlangerMemoryOffset + kGFFxFlangerFrames * sizeof(GFFxStereoFrame) <= kGFFxEffectAreaBytes);

struct GFFxFlangerType {
  GFFxRange ranges[8];       // parameters 20..27
  GFFxSlotDefault slots[3];  // slot 1 drives the sweep
  float depth[2];            // sweep depth of the left and right tap
  float leftOffset;          // frames added to the left tap
  bool crossed;
};

class CGFFxFlangerEq : public CGFFxTableEffect<CGFFxFlangerEq> {
 public:
  enum { kOwnCount = 8 };
  CGFFxFlangerEq(GFFxWorkBlock* block, int queueCapacity, const GFFxFlangerType& type);

  void Reset() override;
  void Activate() override;

  GFFxFlangerState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateGate(int time);
  void UpdateSweep(int time);

  const GFFxFlangerType& type_;
  GFFxFlangerState* state_ = nullptr;
  int footswitchControl_ = 0;
  int rampStep_ = 0;
};

class CGFFxFlangerEq1 final : public CGFFxFlangerEq {
 public:
  CGFFxFlangerEq1(GFFxWorkBlock* block, int queueCapacity);
};
class CGFFxFlangerEq2 final : public CGFFxFlangerEq {
 public:
  CGFFxFlangerEq2(GFFxWorkBlock* block, int queueCapacity);
};
class CGFFxFlangerEq3 final : public CGFFxFlangerEq {
 public:
  CGFFxFlangerEq3(GFFxWorkBlock* block, int queueCapacity);
};

template <class Form, bool Adding>
void CGFFxFlangerEq::Render(float** in, float** out, int frames, int pair)
{
  constexpr uint32_t kMask = kGFFxFlangerFrames - 1;
  GFFxFlangerState& s = *state_;
  GFFxCommonState& c = Common();
  GFFxStereoFrame* mem = s.memory;
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float x[2] = {GFFxFlushInput<Form>(inCh[0] + i), GFFxFlushInput<Form>(inCh[1] + i)};
    SmoothLevels(c, 2);
    const float y[2] = {s.eq.Run<Form>(0, x[0]), s.eq.Run<Form>(1, x[1])};

    // The sweep moves on every tick; the stepped value follows it in steps
    // of 1/16 and the delay glides after that.
    float factor = 0.0f;
    int32_t move = 0;
    if (s.counter == s.period) {
      s.counter = 0;
      factor = s.stepFactor;
      move = s.direction < 0 ? -s.increment : s.increment;
    } else {
      ++s.counter;
    }
    s.position += move;
    if (s.position < 0) {
      s.position = 0;
      s.direction = -s.direction;
    } else if (s.position > s.maximum) {
      s.position = s.maximum;
      s.direction = -s.direction;
    }
    const float m = s.stepped < s.range ? s.stepped : s.range;
    s.stepped = GFFxBias<Form>(m + (static_cast<float>(s.position >> 5) - m) * factor);
    const float before = s.smoothed;
    s.smoothed = GFFxBias<Form>(before + (s.stepped - before) * s.delayCoef);

    const uint32_t w = s.writeIndex & kMask;
    --s.writeIndex;
    const float tapPos[2] = {before * s.depth[0] + s.leftOffset, s.smoothed * s.depth[1]};
    float delayed[2];
    for (int ch = 0; ch < 2; ++ch) {
      const int32_t n = static_cast<int32_t>(tapPos[ch]);
      const float frac = tapPos[ch] - static_cast<float>(n);
      const uint32_t j = w + static_cast<uint32_t>(s.tapOffset[ch]) + static_cast<uint32_t>(n);
      const int lane = s.tapLane[ch];
      const float a0 = mem[j & kMask].ch[lane];
      delayed[ch] = a0 + (mem[(j + 1u) & kMask].ch[lane] - a0) * frac;
    }
    for (int ch = 0; ch < 2; ++ch)
      mem[w].ch[ch] = GFFxClip(GFFxBias<Form>(y[ch] + s.feedback[ch] * delayed[ch]), -1.0f, kGFFxLineLimit);
    for (int ch = 0; ch < 2; ++ch) {
      const float g = c.level[1] * s.mix[ch];
      const float e = (kGFFxUpper - std::fabs(g)) * y[ch] + g * delayed[ch];
      const float o = kGFFxUpper * x[ch] + c.level[0] * (4.0f * e - x[ch]);
      GFFxStore<Adding>(outCh[ch] + i, GFFxBias<Form>(GFFxClip(o, -1.0f, 1.0f)));
    }
  }
}
