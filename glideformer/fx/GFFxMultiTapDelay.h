#pragma once
// "Multi-tap delay 1".."3": per channel an input level and a two-stage
// shelving EQ into a 16,384-frame stereo line with two taps. Tap 2 feeds the
// line back and gives half of the echo, tap 1 the other half. The types
// differ in their routing: whether every write swaps the channels
// (ping-pong) and whether tap 1 is heard on the same or the opposite side.
// "Dry/Wet Mix" (modulated by slot 1) sets the echo level, slot 2 the input
// level.
#include "glideformer/fx/GFFxTableEffect.h"

constexpr int kGFFxMultiTapFrames = 16384;

struct alignas(16) GFFxMultiTapState {
  float outGain;         // 4.0: makes up the quarter level of the equalizer
  bool writeStraight;    // left written as stored channel 0 (else swapped)
  bool tap1Straight;     // the left output hears stored channel 0 of tap 1 (else channel 1)
  GFFxShelfEq eq;
  float feedback[2];
  int32_t tapOffset[2];  // tap 2, tap 1, frames
  uint32_t writeIndex;   // decremented every frame
  GFFxStereoFrame* memory;
};

constexpr size_t kGFFxMultiTapMemoryOffset = GFFxMemoryOffset(sizeof(GFFxMultiTapState));
static_assert(kGFFxMultiTapMemoryOffset + kGFFxMultiTapFrames * sizeof(GFFxStereoFrame) <= kGFFxEffectAreaBytes);

struct GFFxMultiTapType {
  GFFxRange ranges[6];  // parameters 20..25
  bool writeStraight;
  bool tap1Straight;
};

class CGFFxMultiTapDelay : public CGFFxTableEffect<CGFFxMultiTapDelay> {
 public:
  enum { kOwnCount = 6 };
  CGFFxMultiTapDelay(GFFxWorkBlock* block, int queueCapacity, const GFFxMultiTapType& type);

  void Reset() override;
  void Activate() override;

  GFFxMultiTapState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  // The echo level, level 1, from "Dry/Wet Mix" and modulation slot 1.
  void UpdateEchoLevel(int time);

  const GFFxMultiTapType& type_;
  GFFxMultiTapState* state_ = nullptr;
  int mixStep_ = 0;
};

// Type 18: both taps on the side they came from.
class CGFFxMultiTapDelay1 final : public CGFFxMultiTapDelay {
 public:
  CGFFxMultiTapDelay1(GFFxWorkBlock* block, int queueCapacity);
};
// Type 19: tap 2 on the same side, tap 1 on the other.
class CGFFxMultiTapDelay2 final : public CGFFxMultiTapDelay {
 public:
  CGFFxMultiTapDelay2(GFFxWorkBlock* block, int queueCapacity);
};
// Type 20: every pass through the line changes side.
class CGFFxMultiTapDelay3 final : public CGFFxMultiTapDelay {
 public:
  CGFFxMultiTapDelay3(GFFxWorkBlock* block, int queueCapacity);
};

template <class Form, bool Adding>
void CGFFxMultiTapDelay::Render(float** in, float** out, int frames, int pair)
{
  constexpr uint32_t kMask = kGFFxMultiTapFrames - 1;
  GFFxMultiTapState& s = *state_;
  GFFxCommonState& c = Common();
  GFFxStereoFrame* mem = s.memory;
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  const int w0 = s.writeStraight ? 0 : 1;  // stored channel of the left write
  const int p0 = s.tap1Straight ? 0 : 1;   // stored channel of tap 1 heard on the left
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float x[2] = {GFFxFlushInput<Form>(inCh[0] + i), GFFxFlushInput<Form>(inCh[1] + i)};
    SmoothLevels(c, 3);
    const float wetLevel = c.level[0], echoLevel = c.level[1], inputLevel = c.level[2];
    const float y[2] = {s.eq.Run<Form>(0, x[0] * inputLevel), s.eq.Run<Form>(1, x[1] * inputLevel)};

    const uint32_t w = s.writeIndex & kMask;
    --s.writeIndex;
    const GFFxStereoFrame& t2 = mem[(static_cast<uint32_t>(s.tapOffset[0]) + w) & kMask];
    const GFFxStereoFrame& t1 = mem[(static_cast<uint32_t>(s.tapOffset[1]) + w) & kMask];
    const float tap2[2] = {t2.ch[0], t2.ch[1]};
    const float tap1[2] = {t1.ch[p0], t1.ch[1 - p0]};
    float v[2];
    for (int ch = 0; ch < 2; ++ch)
      v[ch] = GFFxClip(GFFxBias<Form>(y[ch] + s.feedback[ch] * tap2[ch]), -1.0f, kGFFxLineLimit);
    mem[w].ch[w0] = v[0];
    mem[w].ch[1 - w0] = v[1];
    for (int ch = 0; ch < 2; ++ch) {
      const float mix = kGFFxUpper * y[ch] + echoLevel * (tap1[ch] + tap2[ch] - y[ch]);
      const float o = kGFFxUpper * x[ch] + wetLevel * (s.outGain * mix - x[ch]);
      GFFxStore<Adding>(outCh[ch] + i, GFFxClip(o, -1.0f, 1.0f));
    }
  }
}
