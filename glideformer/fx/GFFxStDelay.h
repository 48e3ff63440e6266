#pragma once
// "Stereo Delay", "Ping-pong delay" and "Dual mono delay": per channel an
// input level, a two-stage shelving EQ, a 16,384-frame delay line with one
// linearly interpolated tap and feedback, and a wet/dry mix. The tap moves
// slowly with modulation slot 3; slot 1 modulates the wet mix and slot 2
// the input level. The stereo and ping-pong types share one delay time,
// scaled per channel by an L/R ratio (ping-pong crosses the taps, so every
// echo changes side); the dual-mono type gives each channel its own time,
// feedback and mix.
#include "glideformer/fx/GFFxTableEffect.h"

constexpr int kGFFxStDelayFrames = 16384;

struct alignas(16) GFFxStDelayState {
  GFFxShelfEq eq;
  float feedback[2];
  float wet[2];          // wet weight w per channel
  int32_t offset[2];     // base tap offset per channel, frames
  float modDepth;        // frames of tap travel per stepper unit
  float modCoef;         // smoothing of the stepped modulation
  float modSmoothed;     // stepper units
  int32_t modTarget;     // 0..511
  int32_t modCurrent;    // stepper position
  int32_t maxStep;       // largest move per update
  int32_t counter;       // frames since the last update
  int32_t period;        // an update every period + 1 frames
  uint32_t writePos;     // decremented every frame; older frames lie at higher indices
  int32_t tapLane[2];    // the line lane the left and right tap read
  GFFxStereoFrame* memory;
};

constexpr size_t kGFFxStDelayMemoryOffset = GFFxMemoryOffset(sizeof(GFFxStDelayState));
static_assert(kGFFxStDelayMemoryOffset + kGFFxStDelayFrames * sizeof(GFFxStereoFrame) <= kGFFxEffectAreaBytes);

// What makes one of the three types.
struct GFFxStDelayType {
  GFFxRange ranges[10];  // parameters 20..29
  bool sharedTime;       // one "Delay Time" and one "Feedback" for both channels, scaled by the L/R factor
  bool crossed;          // each tap reads the other channel's lane
  GFFxPageTexts texts;
};

class CGFFxStDelay : public CGFFxTableEffect<CGFFxStDelay> {
 public:
  enum { kOwnCount = 10 };
  CGFFxStDelay(GFFxWorkBlock* block, int queueCapacity, const GFFxStDelayType& type);

  void Reset() override;
  void Activate() override;

  GFFxStDelayState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateWetMix(int time);
  void SetTapOffset(int ms, int ch, int time);
  void UpdateTapOffsets(int time);
  void SetFeedback(int v, int ch, int time);
  void UpdateDelayMod(int time);

  const GFFxStDelayType& type_;
  GFFxStDelayState* state_ = nullptr;
  int mix_ = 0;        // "Dry/Wet Mix" 0..100
  int delayTime_ = 0;  // shared "Delay Time", ms
  float factor_[2] = {1.0f, 1.0f};
};

// Type 15: one delay time, each tap on its own channel.
class CGFFxStereoDelay final : public CGFFxStDelay {
 public:
  CGFFxStereoDelay(GFFxWorkBlock* block, int queueCapacity);
};
// Type 16: as type 15 with crossed taps.
class CGFFxPingPongDelay final : public CGFFxStDelay {
 public:
  CGFFxPingPongDelay(GFFxWorkBlock* block, int queueCapacity);
};
// Type 17: two independent channels.
class CGFFxDualMonoDelay final : public CGFFxStDelay {
 public:
  CGFFxDualMonoDelay(GFFxWorkBlock* block, int queueCapacity);
};

template <class Form, bool Adding>
void CGFFxStDelay::Render(float** in, float** out, int frames, int pair)
{
  constexpr uint32_t kMask = kGFFxStDelayFrames - 1;
  GFFxStDelayState& s = *state_;
  GFFxCommonState& c = Common();
  GFFxStereoFrame* mem = s.memory;
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  // The levels, the equalizer's history and the tap stepper stay in
  // registers through the block; timed changes write only increments,
  // coefficients, gains, offsets and the stepper's target.
  float level[4] = {c.level[0], c.level[1], c.level[2], c.level[3]};
  float x1[2] = {s.eq.x1[0], s.eq.x1[1]}, y1[2] = {s.eq.y1[0], s.eq.y1[1]}, y2h[2] = {s.eq.y2[0], s.eq.y2[1]};
  int32_t counter = s.counter, modCurrent = s.modCurrent;
  float modSmoothed = s.modSmoothed;
  uint32_t writePos = s.writePos;
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float x[2] = {GFFxFlushInput<Form>(inCh[0] + i), GFFxFlushInput<Form>(inCh[1] + i)};
    for (int k = 0; k < 4; ++k) level[k] = GFFxSmooth(level[k], c.levelCoef[k], c.levelInc[k]);
    const float wetLevel = level[0], mixLevel = level[1], inputLevel = level[2];
    float y2[2];
    for (int ch = 0; ch < 2; ++ch) y2[ch] = s.eq.Run<Form>(ch, x[ch] * inputLevel, x1[ch], y1[ch], y2h[ch]);

    // The tap modulation moves in small steps every period + 1 frames and
    // is smoothed in between.
    if (counter == s.period) {
      counter = 0;
      int32_t step = (s.modTarget - modCurrent) >> 3;
      if (step >= 0) ++step;
      if (step > s.maxStep) step = s.maxStep;
      if (step < -s.maxStep) step = -s.maxStep;
      modCurrent += step;
    } else {
      ++counter;
    }
    modSmoothed = GFFxBias<Form>(modSmoothed + (static_cast<float>(modCurrent) - modSmoothed) * s.modCoef);
    const float p = modSmoothed * s.modDepth;
    const uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(p));
    const float f = p - static_cast<float>(static_cast<int32_t>(p));

    float tap[2];
    for (int ch = 0; ch < 2; ++ch) {
      const uint32_t k = (writePos + static_cast<uint32_t>(s.offset[ch]) + n) & kMask;
      const int lane = s.tapLane[ch];
      const float a = mem[k].ch[lane];
      const float b = mem[(k + 1u) & kMask].ch[lane];
      tap[ch] = a + (b - a) * f;
    }
    GFFxStereoFrame& w = mem[writePos & kMask];
    for (int ch = 0; ch < 2; ++ch)
      w.ch[ch] = GFFxClip(GFFxBias<Form>(y2[ch] + s.feedback[ch] * tap[ch]), -1.0f, kGFFxLineLimit);
    for (int ch = 0; ch < 2; ++ch) {
      const float wt = mixLevel * s.wet[ch];
      const float v = 4.0f * wetLevel * ((kGFFxUpper - wt) * y2[ch] + wt * tap[ch]) + (kGFFxUpper - wetLevel) * x[ch];
      GFFxStore<Adding>(outCh[ch] + i, GFFxBias<Form>(GFFxClip(v, -1.0f, 1.0f)));
    }
    --writePos;
  }
  for (int k = 0; k < 4; ++k) c.level[k] = level[k];
  for (int ch = 0; ch < 2; ++ch) {
    s.eq.x1[ch] = x1[ch];
    s.eq.y1[ch] = y1[ch];
    s.eq.y2[ch] = y2h[ch];
  }
  s.counter = counter;
  s.modCurrent = modCurrent;
  s.modSmoothed = modSmoothed;
  s.writePos = writePos;
}
