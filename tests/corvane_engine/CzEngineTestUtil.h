#pragma once
// Helpers of the engine tests: engines with fixed random draws, a playable
// default sound, rendering, and measurements on the output.
#include <cmath>
#include <memory>
#include <vector>

#include "corvane/engine/CorvaneEngine.h"
#include "corvane/engine/CzEngineState.h"

namespace cztest {

inline std::unique_ptr<CCorvaneEngine> MakeEngine(CzEngineBuild build = CzEngineBuild::Scalar,
                                                  float rate = 44100.0f, uint32_t seed = 1234)
{
  CzEngineOptions o;
  o.build = build;
  o.seeded = true;
  o.seed = seed;
  return std::make_unique<CCorvaneEngine>(rate, 6, o);
}

// Six voices, POLY, open filter, full sustain, no effect: a plain saw.
inline void PlainSound(CCorvaneEngine& e)
{
  e.SetParameter(0, ENG_VOICES_TOTAL, 5.0f / 32.0f);  // 6 voices
  e.SetParameter(0, ENG_VOICES_UNISON, 0.0f);
  e.SetParameter(0, ENG_VCO_OCTAVE, 0.5f);            // no octave shift
  e.SetParameter(0, ENG_SUB_OSC, 1.0f);               // off
  e.SetParameter(0, ENG_TUNE, 0.5f);
  e.SetParameter(0, ENG_PITCH_BEND, 0.5f);
  e.SetParameter(0, ENG_EG_SUSTAIN, 1.0f);
  e.SetParameter(0, ENG_CUTOFF, 1.0f);
  e.SetParameter(0, ENG_EG_INTENSITY, 0.5f);         // the envelope leaves the cutoff alone
}

// Lets every smoothed value settle (400 control ticks).
inline void Settle(CCorvaneEngine& e, int frames = 1600)
{
  std::vector<float> l(frames), r(frames);
  float* out[2] = {l.data(), r.data()};
  e.ProcessReplacing(nullptr, out, frames);
}

struct Stereo {
  std::vector<float> left, right;
};

inline Stereo Render(CCorvaneEngine& e, int frames, int block = 256)
{
  Stereo s;
  s.left.assign(frames, 0.0f);
  s.right.assign(frames, 0.0f);
  for (int pos = 0; pos < frames; pos += block) {
    const int n = std::min(block, frames - pos);
    float* out[2] = {s.left.data() + pos, s.right.data() + pos};
    e.ProcessReplacing(nullptr, out, n);
  }
  return s;
}

inline double Rms(const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
  if (to == 0 || to > x.size()) to = x.size();
  double acc = 0.0;
  for (size_t i = from; i < to; ++i) acc += static_cast<double>(x[i]) * x[i];
  return to > from ? std::sqrt(acc / static_cast<double>(to - from)) : 0.0;
}

inline double Peak(const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
  if (to == 0 || to > x.size()) to = x.size();
  double m = 0.0;
  for (size_t i = from; i < to; ++i) m = std::fmax(m, std::fabs(static_cast<double>(x[i])));
  return m;
}

// Fundamental frequency by the mean distance between rising zero crossings
// (interpolated), after removing the mean.
inline double ZeroCrossingFrequency(const std::vector<float>& x, double rate, size_t from = 0)
{
  double mean = 0.0;
  for (size_t i = from; i < x.size(); ++i) mean += x[i];
  mean /= static_cast<double>(x.size() - from);
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (size_t i = from + 1; i < x.size(); ++i) {
    const double a = x[i - 1] - mean, b = x[i] - mean;
    if (a < 0.0 && b >= 0.0) {
      const double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0.0)
        first = t;
      else
        ++crossings;
      last = t;
    }
  }
  if (crossings == 0) return 0.0;
  return rate * crossings / (last - first);
}

// Magnitude of the frequency f in x (single-bin DFT with a Hann window).
inline double ToneLevel(const std::vector<float>& x, double f, double rate, size_t from = 0, size_t to = 0)
{
  if (to == 0 || to > x.size()) to = x.size();
  const double n = static_cast<double>(to - from);
  double re = 0.0, im = 0.0, wsum = 0.0;
  for (size_t i = from; i < to; ++i) {
    const double t = static_cast<double>(i - from);
    const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * t / n);
    re += w * x[i] * std::cos(2.0 * M_PI * f * t / rate);
    im += w * x[i] * std::sin(2.0 * M_PI * f * t / rate);
    wsum += w;
  }
  return 2.0 * std::sqrt(re * re + im * im) / wsum;
}

inline const VoiceBlock& Block(const CCorvaneEngine& e, int voice) { return e.State().voiceBlocks[voice / 4]; }
inline int Lane(int voice) { return voice % 4; }
inline int VoiceState(const CCorvaneEngine& e, int voice) { return Block(e, voice).state[Lane(voice)]; }
inline int VoiceKey(const CCorvaneEngine& e, int voice) { return Block(e, voice).key[Lane(voice)]; }

}  // namespace cztest
