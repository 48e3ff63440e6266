#pragma once
// Measuring instruments for the effect tests: generated tones, the strength
// of a tone in a signal, frequency responses of impulse responses, periods
// of slow modulations, echoes of impulses and steps.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "GfFxTestUtil.h"

constexpr double kGfFxPi = 3.14159265358979323846;
constexpr double kGfFxRate = 31250.0;
// Angular frequency of f Hz at the effect rate, radians per frame.
inline double GfFxOmega(double hz) { return 2.0 * kGfFxPi * hz / kGfFxRate; }

inline float GfFxSine(double amplitude, double hz, int n, double phase = 0.0)
{
  return static_cast<float>(amplitude * std::sin(2 * kGfFxPi * hz * n / kGfFxRate + phase));
}

// Amplitude of the tone of angular frequency w (radians per frame) in
// x[0..n), n a whole number of its periods.
double GfFxToneAmplitude(const float* x, int n, double w);
// The tone's amplitude in consecutive windows of `window` frames.
std::vector<double> GfFxToneEnvelope(const std::vector<float>& x, int window, double w);
// Mean power of x[from..] at frequency f, as amplitude^2 / 2 of a sine there.
double GfFxPowerAt(const std::vector<float>& x, size_t from, double f);
double GfFxMeanPower(const std::vector<float>& x, size_t from);
// Frequency of a sine-like signal over x[from..to) from its rising zero
// crossings, located to a fraction of a frame.
double GfFxMeasureFrequency(const std::vector<float>& x, size_t from, size_t to);
// Amplitude ratio output/input of a sine of `hz` through one channel of the
// instance (both inputs fed), measured after a settling time.
double GfFxSineGain(CGFFxAlgorithm* fx, double hz, int channel, float amplitude = 0.05f);

// Sum of h[n] e^(-i w n): the frequency response of an impulse response.
std::complex<double> GfFxResponseAt(const std::vector<float>& h, double w, double scale = 1.0);
// Phase of the first-order all-pass (a + z^-1) / (1 + a z^-1) at w.
std::complex<double> GfFxAllPass(double a, double w);
// One shelf stage e = (x + zero x') gain + pole e' in double precision, low
// or high, at gain step dB and corner index `corner` (17 = 1 kHz): zero = c,
// gain = d + 1 and pole = -0.966796875 b of the coefficient set.
struct GfFxShelfModel {
  double zero, pole, gain;
};
GfFxShelfModel GfFxShelfCoefs(bool low, int dB, int corner = 17);
// Response of such a stage at z^-1 = zInv; zInv = 1 gives its gain at 0 Hz.
std::complex<double> GfFxShelfResponse(bool low, int dB, int corner, std::complex<double> zInv);

// Times at which a sampled curve rises through its own mean (linearly
// interpolated); `step` is the spacing of the samples.
std::vector<double> GfFxRises(const std::vector<double>& curve, double step = 1.0);
// Mean period of a sampled curve, from its rising crossings; -1 when fewer
// than two.
double GfFxPeriod(const std::vector<double>& curve, double step = 1.0);

// Where an echo of a single impulse lies: the centroid of |v| over
// [from, to), as a fractional frame index; -1 if the window is silent.
double GfFxCentroid(const std::vector<float>& v, int from, int to);
// Echoes of an impulse train: an impulse of `amplitude` every `spacing`
// frames, from frame `spacing` on, into input `in`; each echo is looked for
// in [lo, hi) frames behind its impulse on output `out`. With `integrate`
// the centroid is taken of the running sum over the window, around its
// peak, which turns the echo of a differenced signal (a high band) back
// into a pulse.
struct GfFxEchoes {
  std::vector<double> delay;  // centroid behind the impulse, frames
  std::vector<int> impulse;   // frame of the impulse
};
GfFxEchoes GfFxImpulseEchoes(CGFFxAlgorithm* fx, int count, int spacing, int in, int out, int lo, int hi,
                             float amplitude = 0.5f, GFFxForm form = GFFxForm::SSE2, bool integrate = false);
// First frame n >= from where v[n] differs from v[n - 1] by more than eps.
int GfFxFirstChange(const std::vector<float>& v, int from, float eps = 1e-6f);
// Step responses: a constant input makes every pass through a delay line a
// step in the output, whose first frame is exact and whose height does not
// depend on where between two frames the tap reads.
struct GfFxResponse {
  std::vector<float> out[2];
};
// Settles the instance with silence, then feeds constant inputs.
GfFxResponse GfFxStepResponse(CGFFxAlgorithm* fx, int frames, float left, float right,
                              GFFxForm form = GFFxForm::SSE2);
struct GfFxEcho {
  int frame;
  int channel;
  double gain;  // height of the step in units
};
// Checks each echo: the output is flat up to its frame, steps there, and the
// step is `gain` units high.
void GfFxExpectEchoes(const GfFxResponse& r, const std::vector<GfFxEcho>& echoes, double unit, const std::string& what);
// The channels with no echo listed stay flat from frame 90 to `until`.
void GfFxExpectFlat(const GfFxResponse& r, const std::vector<GfFxEcho>& echoes, int until, const std::string& what);
