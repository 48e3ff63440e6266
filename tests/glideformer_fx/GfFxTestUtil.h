#pragma once
// Small helpers shared by the effect-section tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "glideformer/fx/GFFxAlgorithm.h"
#include "glideformer/fx/GFFxProcessor.h"

// Deterministic noise in [-amplitude, amplitude].
class GfFxNoise {
 public:
  explicit GfFxNoise(uint32_t seed = 12345u) : state_(seed) {}
  float Next(float amplitude)
  {
    state_ = state_ * 1664525u + 1013904223u;
    return amplitude * (static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f);
  }

 private:
  uint32_t state_;
};

// Brings a stand-alone instance to the state the processor gives it at
// activation: its block attached, reset, activated, every parameter at its
// default.
void GfFxActivateWithDefaults(CGFFxAlgorithm* fx);

// A created processor with four input and four output channels.
struct GfFxRig {
  static constexpr int kMax = 4096;
  CGFFxProcessor fx;
  std::vector<float> in[4];
  std::vector<float> out[4];
  float* inP[4];
  float* outP[4];
  bool created = false;

  GfFxRig();
  void Fill(float a, float b, float c, float d, int frames = kMax);
  void Block(int frames = 32, bool adding = false);
  // Runs 32-frame blocks of the current inputs until the smoothers settle.
  void Settle(int blocks = 160);
  // Runs blocks until pred() holds or `limit` blocks passed; the count.
  template <class Pred>
  int BlocksUntil(Pred pred, int limit = 1000)
  {
    for (int n = 1; n <= limit; ++n) {
      Block();
      if (pred()) return n;
    }
    return -1;
  }
};

// Frames a smoother starting at `level` takes to reach 0.01 or less when its
// target is 0, computed the way the loops do under `form`.
int GfFxFramesToQuiet(float level, GFFxForm form);
PlatFpMode GfFxModeOf(GFFxForm form);

// ---------------------------------------------------------------------------
// Stand-alone instances of effect types, for measuring one algorithm.

// An instance of `type` (FX1 slot) on a work block of its own, activated as
// the processor does it, every parameter at its default.
std::unique_ptr<CGFFxAlgorithm> GfFxMakeType(int type);
// Sets parameter `index` of the instance to the integer value `value`.
void GfFxSet(CGFFxAlgorithm* fx, int index, int value);
// Runs a stereo signal through the instance in place, in 32-frame blocks with
// the queue emptied after each block (the processor's way).
void GfFxRun(CGFFxAlgorithm* fx, std::vector<float>& l, std::vector<float>& r, GFFxForm form = GFFxForm::SSE2);
// Runs `frames` frames of silence, so that the smoothed levels settle.
void GfFxSettle(CGFFxAlgorithm* fx, int frames = 6000, GFFxForm form = GFFxForm::SSE2);

// Where an echo of a single impulse lies: the centroid of |v| over
// [from, to), as a fractional frame index; -1 if the window is silent.
double GfFxCentroid(const std::vector<float>& v, int from, int to);
// Times at which a sampled curve rises through its own mean (linearly
// interpolated); `step` is the spacing of the samples.
std::vector<double> GfFxRises(const std::vector<double>& curve, double step);
// Average period of a sampled curve, from its rising crossings.
double GfFxPeriod(const std::vector<double>& curve, double step);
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

// Amplitude ratio output/input of a sine of `hz` through one channel of the
// instance (both inputs fed), measured after a settling time.
double GfFxSineGain(CGFFxAlgorithm* fx, double hz, int channel, float amplitude = 0.05f);

// What a type's page shows: the name and label of a parameter and the
// display of one of its values (label null: not checked).
struct GfFxText {
  int type, index, value;
  const char* name;
  const char* display;
  const char* label;
};
void GfFxExpectTexts(const std::vector<GfFxText>& texts);
// A type's default of a parameter, as an integer value; also checks that the
// common Dry/Wet defaults to 100 (these types mix by their own parameters).
struct GfFxDefault {
  int type, index, value;
};
void GfFxExpectDefaults(const std::vector<GfFxDefault>& defaults);

// Names the forms in parameterised test names.
std::string GfFxFormName(const ::testing::TestParamInfo<GFFxForm>& info);
