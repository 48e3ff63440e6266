#pragma once
// Helpers of the reverb-family tests: stand-alone instances driven the way
// the processor drives them, signals, and measures of a response.
#include <cstdint>
#include <memory>
#include <vector>

#include "GfFxTestUtil.h"

// A stereo signal.
struct GfFxStereo {
  std::vector<float> l, r;
  explicit GfFxStereo(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
  size_t size() const { return l.size(); }
};

// Instances, parameters and the deleter come from GfFxTestUtil.h.

// GfFxRun on a copy of `in`; returns the output.
inline GfFxStereo GfFxRun(CGFFxAlgorithm* fx, GFFxForm form, GfFxStereo in, int block = 32)
{
  GfFxRun(fx, form, in.l, in.r, block);
  return in;
}
// A reference model's output for `in`, frame by frame through
// model.Frame(inL, inR, &outL, &outR).
template <class Model>
GfFxStereo GfFxRunModel(Model& model, const GfFxStereo& in)
{
  GfFxStereo out(in.size());
  for (size_t i = 0; i < in.size(); ++i) model.Frame(in.l[i], in.r[i], &out.l[i], &out.r[i]);
  return out;
}

// Noise in both channels.
GfFxStereo GfFxNoiseSignal(size_t n, float amplitude, uint32_t seed);

// Largest |a - b| over both channels from frame `from` on.
double GfFxMaxDiff(const GfFxStereo& a, const GfFxStereo& b, size_t from = 0);
// Largest |a| over both channels from frame `from` on.
double GfFxPeak(const GfFxStereo& a, size_t from = 0);

// First frame at or after `from` where |x| exceeds `eps`, -1 if none.
int GfFxFirstAbove(const std::vector<float>& x, size_t from, double eps);

// Decay rate of a response in dB per second: the slope of a straight line
// fitted to the energy of 256-frame windows, in dB, between the windows that
// first fall `startDb` and `endDb` below the loudest window after `from` (or
// the last window, when the response is not that far down by then); 0 when
// fewer than 8 windows lie between.
double GfFxDecayDbPerSecond(const std::vector<float>& x, size_t from, double startDb, double endDb);

// The wet level as the base smooths it: the target it computes for a Dry/Wet
// of `percent` (no modulation), stepped in single precision under the form's
// floating-point mode, so that a model's mix sees the very levels the effect
// sees (the smoother's rounding settles some 1e-5 away from the target).
class GfFxRefLevel {
 public:
  GfFxRefLevel(GFFxForm form, int percent) : form_(form) { SetTarget(percent); }
  void SetTarget(int percent);
  double Next();

 private:
  GFFxForm form_;
  float level_ = 0.0f;
  float inc_;
};

// The wet/dry mix of one channel, clipped.
double GfFxRefMix(double in, double wet, double m);

// Every type of the family, in type order.
extern const int kGfFxReverbFamily[16];
