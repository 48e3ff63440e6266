#pragma once
// Chorus with EQ: "Stereo chorus", "Quadrature chorus", "Crossover chorus",
// and on the same signal path "Delay/chorus" and "Delay/flanger". Each
// channel passes a two-stage shelving EQ and feeds one lane of a stereo
// 16,384-frame line, read back at a base delay plus an LFO offset (sine or
// triangle, its flanks shaped by a modifier wave), fed back into its lane and
// mixed with the equalized signal. The right LFO runs a fixed number of table
// steps ahead of the left; the crossover type reads each channel's echo from
// the other lane. The delay/chorus types make the left channel a plain
// feedback delay and the right a chorus (or a flanger with inverted tap).
#include "glideformer/fx/GFFxTableEffect.h"

constexpr int kGFFxChorusFrames = 16384;

struct alignas(16) GFFxChorusState {
  GFFxShelfEq eq;
  float depth[2];         // LFO depth per lane, frames (0 .. 255.5)
  float shape[2];         // shape amount per lane
  float feedback[2];
  float wetGain;          // 4.0: makes up the quarter level of the equalizer
  int32_t delay[2];       // base delay per lane, frames
  int32_t crossed;        // each tap reads the other lane
  int32_t triangle;       // 0 sine (bump) wave, 1 triangle
  int32_t rightOffset;    // table steps the right LFO runs ahead
  uint32_t phase;         // LFO phase, one cycle per 2^20
  int32_t increment;      // per frame, never negative
  uint32_t writeCounter;  // decremented every frame; older frames lie at higher indices
  GFFxStereoFrame* memory;
};

constexpr size_t kGFFxChorusMemoryOffset = GFFxMemoryOffset(sizeof(GFFxChorusState));
static_assert(kGFFxChorusMemoryOffset + kGFFxChorusFrames * sizeof(GFFxStereoFrame) <= kGFFxEffectAreaBytes);

// Modifier wave added to the LFO wave to round or sharpen its flanks; 129
// entries read like the LFO tables.
extern const float* const GFFxShapeModTable;

struct GFFxChorusType {
  GFFxRange ranges[11];  // parameters 20..30
  bool crossed;
  int32_t rightOffset;
  float tapSign;  // delay/chorus types: sign of the right tap (+1 chorus, -1 flanger)
  const GFFxPageTexts& texts;
};

class CGFFxChorusEq : public CGFFxTableEffect<CGFFxChorusEq> {
 public:
  enum { kOwnCount = 11 };
  CGFFxChorusEq(GFFxWorkBlock* block, int queueCapacity, const GFFxChorusType& type);

  void Reset() override;
  void Activate() override;

  GFFxChorusState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void SetDelayTime(int ms, int lane, int time);
  void SetFeedback(int v, int lane, int time);
  void UpdateMixWeights(int time);
  void UpdateLfoRate(int time);
  void SetDepth(int v, int firstLane, int time);
  void SetShape(int v, int time);
  void DisplayOwn(int index, int v, char* out) override;

  const GFFxChorusType& type_;
  GFFxChorusState* state_ = nullptr;
  int rateStep_ = 1;
  int footswitchEnable_ = 0;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
};

// Types 21-23.
class CGFFxChorusEq1 final : public CGFFxChorusEq {
 public:
  CGFFxChorusEq1(GFFxWorkBlock* block, int queueCapacity);
};
class CGFFxChorusEq2 final : public CGFFxChorusEq {
 public:
  CGFFxChorusEq2(GFFxWorkBlock* block, int queueCapacity);
};
class CGFFxChorusEq3 final : public CGFFxChorusEq {
 public:
  CGFFxChorusEq3(GFFxWorkBlock* block, int queueCapacity);
};

// Types 41-42: the left lane a plain delay with its own mix, the right lane
// a chorus or flanger; the footswitch does nothing here.
class CGFFxDelayChorus : public CGFFxChorusEq {
 public:
  using CGFFxChorusEq::CGFFxChorusEq;

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
};
class CGFFxDelayChorus1 final : public CGFFxDelayChorus {
 public:
  CGFFxDelayChorus1(GFFxWorkBlock* block, int queueCapacity);
};
class CGFFxDelayChorus2 final : public CGFFxDelayChorus {
 public:
  CGFFxDelayChorus2(GFFxWorkBlock* block, int queueCapacity);
};

template <class Form, bool Adding>
void CGFFxChorusEq::Render(float** in, float** out, int frames, int pair)
{
  constexpr uint32_t kMask = kGFFxChorusFrames - 1;
  GFFxChorusState& s = *state_;
  GFFxCommonState& c = Common();
  GFFxStereoFrame* mem = s.memory;
  const float* wave = s.triangle ? GFFxTriangleTable : GFFxBumpTable;
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  // The levels, the equalizer's history, the LFO phase and the write
  // position stay in registers through the block; timed changes write only
  // increments, coefficients, depths, shapes, feedbacks and delays.
  float level[4] = {c.level[0], c.level[1], c.level[2], c.level[3]};
  float x1[2] = {s.eq.x1[0], s.eq.x1[1]}, y1[2] = {s.eq.y1[0], s.eq.y1[1]}, y2[2] = {s.eq.y2[0], s.eq.y2[1]};
  uint32_t phase = s.phase;
  uint32_t writeCounter = s.writeCounter;
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float x[2] = {GFFxFlushInput<Form>(inCh[0] + i), GFFxFlushInput<Form>(inCh[1] + i)};
    float y[2];
    for (int ch = 0; ch < 2; ++ch) y[ch] = s.eq.Run<Form>(ch, x[ch], x1[ch], y1[ch], y2[ch]);

    phase += static_cast<uint32_t>(s.increment);
    const uint32_t step = GFFxLfoStep(phase);
    const float f = GFFxLfoFraction(phase);
    const uint32_t k[2] = {step, (step + static_cast<uint32_t>(s.rightOffset)) & 127u};
    float tap[2];
    for (int ch = 0; ch < 2; ++ch) {
      const float w = GFFxLfoAt(wave, k[ch], f);
      const float m = GFFxLfoAt(GFFxShapeModTable, k[ch], f);
      const float pos = s.depth[ch] * (w + s.shape[ch] * m);
      const int32_t p = static_cast<int32_t>(pos);
      const float frac = pos - static_cast<float>(p);
      const uint32_t t = (writeCounter + static_cast<uint32_t>(s.delay[ch]) + static_cast<uint32_t>(p)) & kMask;
      const int lane = s.crossed ? 1 - ch : ch;
      const float a = mem[t].ch[lane];
      tap[ch] = a + (mem[(t + 1u) & kMask].ch[lane] - a) * frac;
    }
    GFFxStereoFrame& wr = mem[writeCounter & kMask];
    for (int ch = 0; ch < 2; ++ch)
      wr.ch[ch] = GFFxClip(GFFxBias<Form>(y[ch] + s.feedback[ch] * tap[ch]), -1.0f, kGFFxLineLimit);

    for (int n = 0; n < 4; ++n) level[n] = GFFxSmooth(level[n], c.levelCoef[n], c.levelInc[n]);
    const float wet = level[0], w1 = level[1], w2 = level[2], w3 = level[3];
    const float g = wet * s.wetGain;
    const float l = g * ((kGFFxUpper - w2) * y[0] + w2 * tap[0]) + (kGFFxUpper - wet) * x[0];
    const float r = g * (w1 * y[1] + w3 * tap[1]) + (kGFFxUpper - wet) * x[1];
    GFFxStore<Adding>(outCh[0] + i, GFFxBias<Form>(GFFxClip(l, -1.0f, 1.0f)));
    GFFxStore<Adding>(outCh[1] + i, GFFxBias<Form>(GFFxClip(r, -1.0f, 1.0f)));
    --writeCounter;
  }
  for (int n = 0; n < 4; ++n) c.level[n] = level[n];
  for (int ch = 0; ch < 2; ++ch) {
    s.eq.x1[ch] = x1[ch];
    s.eq.y1[ch] = y1[ch];
    s.eq.y2[ch] = y2[ch];
  }
  s.phase = phase;
  s.writeCounter = writeCounter;
}
