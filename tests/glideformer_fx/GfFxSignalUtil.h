#pragma once
// Helpers for driving one effect instance directly with generated signals
// and measuring what comes out.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "GfFxTestUtil.h"

constexpr double kGfFxPi = 3.14159265358979323846;
constexpr double kGfFxRate = 31250.0;

// A stand-alone instance with its own work block, activated with defaults.
template <class T>
std::unique_ptr<T> GfFxMake()
{
  std::unique_ptr<T> fx(new (std::nothrow) T(nullptr, kGFFxQueueCapacity));
  GfFxActivateWithDefaults(fx.get());
  return fx;
}

// Sets an effect parameter from its integer value, at once.
inline void GfFxSet(CGFFxAlgorithm* fx, int index, int value)
{
  fx->SetParameter(index, fx->ValueToNormal(index, value), 0);
}

// Runs `frames` frames through fx in blocks of 32 on four channels (buses
// A..D, the pair at `pair`, in place as the processor does): gen(n, ch)
// gives channel ch at frame n, called in frame order and for channels 0..3
// within a frame; the pair's outputs are appended.
template <class Gen>
void GfFxFeed4(CGFFxAlgorithm* fx, GFFxForm form, int frames, int pair, Gen gen, std::vector<float>* outL,
               std::vector<float>* outR)
{
  float buf[4][32];
  for (int done = 0; done < frames; done += 32) {
    const int n = std::min(32, frames - done);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c) buf[c][i] = gen(done + i, c);
    float* ch[4] = {buf[0], buf[1], buf[2], buf[3]};
    fx->Run(form, false, ch, ch, n, pair);
    for (int i = 0; i < n; ++i) {
      if (outL) outL->push_back(buf[pair][i]);
      if (outR) outR->push_back(buf[pair + 1][i]);
    }
  }
}

// The same for a stereo signal on pair 0: gen(n, &l, &r).
template <class Gen>
void GfFxFeed(CGFFxAlgorithm* fx, GFFxForm form, int frames, Gen gen, std::vector<float>* outL,
              std::vector<float>* outR)
{
  float l = 0, r = 0;
  int last = -1;
  GfFxFeed4(fx, form, frames, 0, [&](int n, int c) {
    if (n != last) {
      gen(n, &l, &r);
      last = n;
    }
    return c == 0 ? l : (c == 1 ? r : 0.0f);
  }, outL, outR);
}

inline float GfFxSine(double amplitude, double hz, int n, double phase = 0.0)
{
  return static_cast<float>(amplitude * std::sin(2 * kGfFxPi * hz * n / kGfFxRate + phase));
}

// Mean power of x[from..] at frequency f (Goertzel), as amplitude^2 / 2 of
// a sine there.
inline double GfFxPowerAt(const std::vector<float>& x, size_t from, double f)
{
  const double w = 2 * kGfFxPi * f / kGfFxRate;
  const double k = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t n = from; n < x.size(); ++n) {
    const double s = x[n] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double n = static_cast<double>(x.size() - from);
  return 2 * (s1 * s1 + s2 * s2 - k * s1 * s2) / (n * n);
}

inline double GfFxMeanPower(const std::vector<float>& x, size_t from)
{
  double e = 0;
  for (size_t n = from; n < x.size(); ++n) e += static_cast<double>(x[n]) * x[n];
  return e / static_cast<double>(x.size() - from);
}

// Frequency of a sine-like signal over x[from..to) from its rising zero
// crossings, located to a fraction of a frame.
inline double GfFxMeasureFrequency(const std::vector<float>& x, size_t from, size_t to)
{
  double first = -1, last = -1;
  int count = 0;
  for (size_t n = from + 1; n < to; ++n) {
    if (x[n - 1] < 0.0f && x[n] >= 0.0f) {
      const double t = static_cast<double>(n - 1) + x[n - 1] / (x[n - 1] - x[n]);
      if (first < 0) first = t;
      last = t;
      ++count;
    }
  }
  if (count < 2) return 0.0;
  return (count - 1) * kGfFxRate / (last - first);
}
