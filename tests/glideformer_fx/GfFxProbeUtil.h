#pragma once
// Measuring instruments for the effect tests: a stand-alone instance of a
// type, runs of whole signals through it, tone amplitudes, frequency
// responses of impulse responses and periods of slow modulations.
#include <complex>
#include <memory>
#include <vector>

#include "GfFxTestUtil.h"
#include "glideformer/fx/GFFxTypes.h"

struct GfFxDeleter {
  void operator()(CGFFxAlgorithm* fx) const { delete fx; }
};
using GfFxPtr = std::unique_ptr<CGFFxAlgorithm, GfFxDeleter>;

// The instance of `type` for `slot` on a block of its own, activated with
// every parameter at its default.
GfFxPtr GfFxMake(int type, int slot = 0);

// Sets effect parameter `index` to the integer `value`.
void GfFxSet(CGFFxAlgorithm* fx, int index, int value, int time = 0);
int GfFxGet(CGFFxAlgorithm* fx, int index);

// Runs the pair (l, r) through the instance in place, in blocks of `block`
// frames, as the processor does (replacing form, pending changes applied at
// the end of every block).
void GfFxRun(CGFFxAlgorithm* fx, GFFxForm form, std::vector<float>& l, std::vector<float>& r, int block = 32);
// Runs `frames` frames of silence (levels settle, lines empty).
void GfFxRunSilence(CGFFxAlgorithm* fx, GFFxForm form, int frames);

// Amplitude of the tone of angular frequency w (radians per frame) in
// x[0..n), n a whole number of its periods.
double GfFxToneAmplitude(const float* x, int n, double w);
// The tone's amplitude in consecutive windows of `window` frames.
std::vector<double> GfFxToneEnvelope(const std::vector<float>& x, int window, double w);
// Sum of h[n] e^(-i w n): the frequency response of an impulse response.
std::complex<double> GfFxResponseAt(const std::vector<float>& h, double w, double scale = 1.0);

// Mean period, in samples, of a slow periodic signal: the spacing of its
// upward crossings of its mean (linearly interpolated). 0 when fewer than
// two crossings.
double GfFxCrossingPeriod(const std::vector<double>& x);

// Phase of the first-order all-pass (a + z^-1) / (1 + a z^-1) at w.
std::complex<double> GfFxAllPass(double a, double w);

constexpr double kGfFxPi = 3.14159265358979323846;
// Angular frequency of f Hz at the effect rate.
inline double GfFxOmega(double hz) { return 2.0 * kGfFxPi * hz / 31250.0; }
