#pragma once
// "Stereo harmonic chorus": each channel is split by a first-order crossover
// at the "Split Point"; only the high band enters a stereo delay line, read
// back by two chorus voices at their own base delays plus a triangle LFO
// offset, the two LFOs a quarter cycle apart. Each output is its low band,
// its high band and both voices from its own lane, so the low frequencies
// stay unmodulated. The LFO steps every 95 frames and glides between steps.
#include "glideformer/fx/GFFxTableEffect.h"

constexpr int kGFFxHarmonicFrames = 16384;

struct alignas(16) GFFxHarmonicState {
  float coef;             // crossover coefficient a
  float u1[2];            // previous scaled input
  float low1[2];          // previous low-band output
  float depth[2];         // LFO depth per voice, frames
  float stepped[2];       // LFO value per voice, moved on step frames
  float smoothed[2];      // the voices' offsets, frames
  float lfoCoef;          // glide between steps
  int32_t delay[4];       // base delays: left voice on the left, right lane; right voice on the left, right lane
  int32_t counter;        // frames since the last step
  int32_t limit;          // a step every limit + 1 frames
  float weightOnStep;     // how far a step moves the LFO value
  uint32_t phase;         // 32768 units per LFO cycle
  int32_t increment;      // per step, never negative
  uint32_t writeCounter;  // decremented every frame
  GFFxStereoFrame* memory;  // the high band
};

constexpr size_t kGFFxHarmonicMemoryOffset = GFFxMemoryOffset(sizeof(GFFxHarmonicState));
static_assert(kGFFxHarmonicMemoryOffset + kGFFxHarmonicFrames * sizeof(GFFxStereoFrame) <= kGFFxEffectAreaBytes);

// Crossover coefficients for "Split Point" 0..18.
extern const float GFFxSplitCoefTable[19];

class CGFFxHarmonicChorus final : public CGFFxTableEffect<CGFFxHarmonicChorus> {
 public:
  enum { kOwnCount = 6 };
  CGFFxHarmonicChorus(GFFxWorkBlock* block, int queueCapacity);

  void Reset() override;
  void Activate() override;

  GFFxHarmonicState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateLfoRate(int time);
  void UpdateLfoDepth(int time);

  GFFxHarmonicState* state_ = nullptr;
  int32_t rateIncrement_ = 0;
  float depthFraction_ = 1.0f;
  int footswitchEnable_ = 0;
};

template <class Form, bool Adding>
void CGFFxHarmonicChorus::Render(float** in, float** out, int frames, int pair)
{
  constexpr uint32_t kMask = kGFFxHarmonicFrames - 1;
  constexpr float kScale = -kGFFxPoleScale;
  GFFxHarmonicState& s = *state_;
  GFFxCommonState& c = Common();
  GFFxStereoFrame* mem = s.memory;
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float x[2] = {GFFxFlushInput<Form>(inCh[0] + i), GFFxFlushInput<Form>(inCh[1] + i)};

    float weight = 0.0f;
    if (s.counter == s.limit) {
      s.counter = 0;
      s.phase += static_cast<uint32_t>(s.increment);
      weight = s.weightOnStep;
    } else {
      ++s.counter;
    }
    // Triangles from the phase; the right voice lags a quarter cycle.
    const float t[2] = {std::fabs(static_cast<float>(s.phase & 32767u) * (1.0f / 16384.0f) - 1.0f),
                        std::fabs(static_cast<float>((s.phase - 8192u) & 32767u) * (1.0f / 16384.0f) - 1.0f)};
    for (int v = 0; v < 2; ++v) {
      s.stepped[v] = GFFxBias<Form>(s.stepped[v] + (s.depth[v] * t[v] - s.stepped[v]) * weight);
      s.smoothed[v] = GFFxBias<Form>(s.stepped[v] + (s.smoothed[v] - s.stepped[v]) * s.lfoCoef);
    }

    float low[2], high[2];
    const GFFxStereoFrame& last = mem[(s.writeCounter + 1u) & kMask];
    for (int ch = 0; ch < 2; ++ch) {
      const float u = c.inputGain[ch] * x[ch];
      const float a = u + kGFFxUpper * s.u1[ch];
      low[ch] = a + s.coef * (kScale * a - GFFxBias<Form>(kScale * s.low1[ch]));
      const float b = u - kGFFxUpper * s.u1[ch];
      high[ch] = b + s.coef * (-kScale * b - GFFxBias<Form>(kScale * last.ch[ch]));
      s.u1[ch] = u;
      s.low1[ch] = low[ch];
    }
    GFFxStereoFrame& wr = mem[s.writeCounter & kMask];
    wr.ch[0] = high[0];
    wr.ch[1] = high[1];

    // Voices: each lane of each voice at its base delay plus the voice's
    // offset, interpolated with the next older frame.
    float voice[4];
    for (int k = 0; k < 4; ++k) {
      const float h = s.smoothed[k / 2];
      const int32_t p = static_cast<int32_t>(h);
      const float frac = h - static_cast<float>(p);
      const uint32_t idx = (s.writeCounter + static_cast<uint32_t>(s.delay[k]) + static_cast<uint32_t>(p)) & kMask;
      const int lane = k & 1;
      const float a0 = mem[idx].ch[lane];
      voice[k] = a0 + (mem[(idx + 1u) & kMask].ch[lane] - a0) * frac;
    }
    const float wet[2] = {low[0] + high[0] + voice[0] + voice[2], low[1] + high[1] + voice[1] + voice[3]};
    SmoothLevels(c, 1);
    for (int ch = 0; ch < 2; ++ch) {
      const float o = c.level[0] * (wet[ch] - x[ch]) + kGFFxUpper * x[ch];
      GFFxStore<Adding>(outCh[ch] + i, GFFxBias<Form>(GFFxClip(o, -1.0f, 1.0f)));
    }
    --s.writeCounter;
  }
}
