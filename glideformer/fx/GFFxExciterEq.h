#pragma once
// "Stereo enhancer": a low and a high shelf, a harmonic exciter (the
// difference of the signal with itself a few frames back, weighted by
// "Harmonic Density" and "Hot Spot") and a widener that feeds each channel
// the inverted, delayed signal of the other.
#include "glideformer/fx/GFFxTableEffect.h"

struct GFFxExciterHistory {
  float y2[2];  // high-shelf output L, R
  float e[2];   // comb difference L, R
};
struct GFFxExciterWidener {
  float p[2];  // exciter output L, R
};

// State record at the start of the work block's effect area.
struct alignas(16) GFFxExciterState {
  float k[4];        // shelf "c" coefficients: low L, R, high L, R
  float m[4];        // shelf feedback coefficients: low L, R, high L, R
  float g1[4];       // low-shelf input gains L, R (lanes 2, 3 unused)
  float g2[4];       // high-shelf input gains L, R
  float prev[4];     // previous input L, R; previous low-shelf output L, R
  float density[4];  // rho
  float mix[4];      // exciter mix mu L, R
  float outGain[4];  // 4.0
  float width[4];    // -w L, R
  int32_t hotSpot;   // H, frames
  int32_t delay;     // D, frames
  uint32_t counter;  // frame counter, decreasing; only its low bits matter
  int32_t pad;
  GFFxExciterHistory* history;  // 32 entries
  GFFxExciterWidener* widener;  // 128 entries
};

constexpr size_t kGFFxExciterHistoryOffset = 832 - 432;  // in the effect area
constexpr int kGFFxExciterHistorySize = 32;
constexpr int kGFFxExciterWidenerSize = 128;
constexpr size_t kGFFxExciterWidenerOffset =
    kGFFxExciterHistoryOffset + kGFFxExciterHistorySize * sizeof(GFFxExciterHistory);
static_assert(sizeof(GFFxExciterState) <= kGFFxExciterHistoryOffset);

class CGFFxExciterEq : public CGFFxTableEffect<CGFFxExciterEq> {
 public:
  enum { kOwnCount = 7 };
  CGFFxExciterEq(GFFxWorkBlock* block, int queueCapacity);

  void Reset() override;
  void Activate() override;

  GFFxExciterState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  GFFxExciterState* state_ = nullptr;
};

template <class Form, bool Adding>
void CGFFxExciterEq::Render(float** in, float** out, int frames, int pair)
{
  GFFxExciterState& s = *state_;
  GFFxCommonState& c = Common();
  GFFxExciterHistory* hist = s.history;
  GFFxExciterWidener* wide = s.widener;
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const uint32_t n = s.counter;
    const GFFxExciterHistory& last = hist[(n + 1u) & 31u];
    const GFFxExciterHistory o = hist[(n + static_cast<uint32_t>(s.hotSpot)) & 31u];
    float x[2], y2[2], e[2], p[2];
    for (int ch = 0; ch < 2; ++ch) {
      x[ch] = GFFxFlushInput<Form>(inCh[ch] + i);
      const float y1Old = s.prev[2 + ch];
      float y1 = (x[ch] + s.k[ch] * s.prev[ch]) * s.g1[ch] + s.m[ch] * y1Old;
      y1 = GFFxBias<Form>(y1);
      s.prev[ch] = x[ch];
      s.prev[2 + ch] = y1;
      float y = (y1 + s.k[2 + ch] * y1Old) * s.g2[ch] + s.m[2 + ch] * last.y2[ch];
      y2[ch] = GFFxBias<Form>(y);
      e[ch] = y2[ch] - o.y2[ch];
    }
    GFFxExciterHistory& now = hist[n & 31u];
    for (int ch = 0; ch < 2; ++ch) {
      now.y2[ch] = y2[ch];
      now.e[ch] = e[ch];
      p[ch] = ((((e[ch] * s.density[ch]) - (o.e[ch] * s.density[ch]) + o.y2[ch] - y2[ch]) * s.mix[ch]) +
               y2[ch] * kGFFxUpper) *
              s.outGain[ch];
    }
    wide[n & 127u].p[0] = p[0];
    wide[n & 127u].p[1] = p[1];
    const GFFxExciterWidener& d = wide[(n + static_cast<uint32_t>(s.delay)) & 127u];
    const float wet[2] = {p[0] + s.width[1] * d.p[1], p[1] + s.width[0] * d.p[0]};
    c.level[0] = GFFxSmooth(c.level[0], c.levelCoef[0], c.levelInc[0]);
    const float g = c.level[0];
    for (int ch = 0; ch < 2; ++ch) {
      float v = (wet[ch] - x[ch]) * g + x[ch] * kGFFxUpper;
      v = GFFxBias<Form>(GFFxClip(v, -1.0f, 1.0f));
      GFFxStore<Adding>(outCh[ch] + i, v);
    }
    s.counter = n - 1u;
  }
}
