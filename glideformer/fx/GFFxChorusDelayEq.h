#pragma once
// "Chorus - stereo delay" and "Flanger - stereo delay": the two inputs are
// summed and equalized, then pass two sections in series. The modulated
// section ("[F]") sweeps a delay per channel with a triangle LFO, with
// feedback, and adds the equalized signal in phase (chorus) or in opposite
// phase (flanger). The delay section ("[D]") is a fixed delay per channel
// with feedback and its own mix; an enabled footswitch, released, freezes
// it: its input is gated off and the line keeps recirculating.
#include "glideformer/fx/GFFxTableEffect.h"

constexpr int kGFFxChorusDelayFrames = 16384;

// One frame of both lines.
struct GFFxChorusDelayFrame {
  float mod[2];    // modulated line, left and right
  float delay[2];  // delay line, left and right
};

struct alignas(16) GFFxChorusDelayState {
  float delayWet[2];
  float delayDry[2];
  int32_t modOffset[2];  // modulated line base offset, frames
  float modFeedback[2];
  float sign;            // +1 chorus, -1 flanger
  int32_t delayOffset[2];
  float delayFeedback[2];
  GFFxShelfEq eq;        // mono, channel 0
  float depth[2];        // modulation depth, frames
  uint32_t phase;        // LFO phase, one cycle per 2^20
  int32_t increment;
  int32_t rightOffset;   // table steps the right LFO runs ahead
  uint32_t writeIndex;   // decremented every frame
  GFFxChorusDelayFrame* memory;
};

constexpr size_t kGFFxChorusDelayMemoryOffset = GFFxMemoryOffset(sizeof(GFFxChorusDelayState));
static_assert(kGFFxChorusDelayMemoryOffset + kGFFxChorusDelayFrames * sizeof(GFFxChorusDelayFrame) <=
              kGFFxEffectAreaBytes);

struct GFFxChorusDelayType {
  GFFxRange ranges[10];  // parameters 20..29
  float sign;
};

class CGFFxChorusDelayEq : public CGFFxTableEffect<CGFFxChorusDelayEq> {
 public:
  enum { kOwnCount = 10 };
  CGFFxChorusDelayEq(GFFxWorkBlock* block, int queueCapacity, const GFFxChorusDelayType& type);

  void Reset() override;
  void Activate() override;

  GFFxChorusDelayState* State() const { return state_; }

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
  void QueueFeedback(int v, float* lanes, int time);

  const GFFxChorusDelayType& type_;
  GFFxChorusDelayState* state_ = nullptr;
  int footswitchControl_ = 0;
};

class CGFFxChorusDelayEq1 final : public CGFFxChorusDelayEq {
 public:
  CGFFxChorusDelayEq1(GFFxWorkBlock* block, int queueCapacity);
};
class CGFFxChorusDelayEq2 final : public CGFFxChorusDelayEq {
 public:
  CGFFxChorusDelayEq2(GFFxWorkBlock* block, int queueCapacity);
};

template <class Form, bool Adding>
void CGFFxChorusDelayEq::Render(float** in, float** out, int frames, int pair)
{
  constexpr uint32_t kMask = kGFFxChorusDelayFrames - 1;
  GFFxChorusDelayState& s = *state_;
  GFFxCommonState& c = Common();
  GFFxChorusDelayFrame* mem = s.memory;
  const float* tri = GFFxTriangleTable;
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float x[2] = {GFFxFlushInput<Form>(inCh[0] + i), GFFxFlushInput<Form>(inCh[1] + i)};
    const float y = s.eq.Run<Form>(0, x[0] + x[1]);

    s.phase += static_cast<uint32_t>(s.increment);
    const float f = GFFxLfoFraction(s.phase);
    const uint32_t step = GFFxLfoStep(s.phase);
    const uint32_t k[2] = {step, (step + static_cast<uint32_t>(s.rightOffset)) & 127u};
    const uint32_t w = s.writeIndex & kMask;
    --s.writeIndex;

    float section[2];
    for (int ch = 0; ch < 2; ++ch) {
      const float mod = GFFxLfoAt(tri, k[ch], f) * s.depth[ch];
      const int32_t m = static_cast<int32_t>(mod);
      const float frac = mod - static_cast<float>(m);
      const uint32_t j = static_cast<uint32_t>(s.modOffset[ch]) + w + static_cast<uint32_t>(m);
      const float a0 = mem[j & kMask].mod[ch];
      const float tap = a0 + (mem[(j + 1u) & kMask].mod[ch] - a0) * frac;
      mem[w].mod[ch] = GFFxClip(GFFxBias<Form>(y + s.modFeedback[ch] * tap), -1.0f, kGFFxLineLimit);
      section[ch] = tap + s.sign * y;
    }

    SmoothLevels(c, 2);
    const float gate = c.level[1];
    for (int ch = 0; ch < 2; ++ch) {
      const float d = mem[(static_cast<uint32_t>(s.delayOffset[ch]) + w) & kMask].delay[ch];
      const float v = GFFxClip(GFFxBias<Form>(section[ch] + s.delayFeedback[ch] * d), -1.0f, kGFFxLineLimit);
      // Gated off, the line recirculates what it holds.
      mem[w].delay[ch] = GFFxBias<Form>(kGFFxUpper * d + gate * (v - d));
      const float mix = s.delayDry[ch] * section[ch] + s.delayWet[ch] * d;
      const float o = kGFFxUpper * x[ch] + c.level[0] * (mix - x[ch]);
      GFFxStore<Adding>(outCh[ch] + i, GFFxClip(o, -1.0f, 1.0f));
    }
  }
}
