// The phasers: the stereo phasers (types 31, 32, three all-pass sections per
// channel) and the phaser half of "Delay/phaser" (type 45, twelve sections).
// With the coefficient held, impulse responses against the all-pass chains'
// transfer functions and the notches where the coefficient puts them; with
// the LFO running, the sweep's period and extremes measured from the output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxDelayPhaser.h"
#include "glideformer/fx/GFFxStereoPhaser.h"

namespace {

using Complex = std::complex<double>;
constexpr double kUpper = 0.998046875;

double Curve(int step)
{
  static const double kW[11] = {0, 27, 57, 94, 142, 256, 370, 418, 454, 485, 511};
  return kW[step] / 512.0;
}

// The stereo phaser's response: out = (wet - x) s0 + 0.998046875 x with
// wet = 8 t z4 + g x and z4 = -A^3 (0.125 x + f z4 delayed by a frame).
Complex StereoPhaserResponse(double a, double w, int mix, int feedback, double s0)
{
  const double t = (mix < 0 ? -1.0 : 1.0) * Curve(std::abs(mix));
  const double g = kUpper - Curve(std::abs(mix));
  const double f = -0.966796875 * std::clamp(feedback * 0.01, -kUpper, kUpper);
  const Complex a3 = std::pow(GfFxAllPass(a, w), 3);
  const Complex wet = 8.0 * t * (-0.125 * a3 / (1.0 + f * std::polar(1.0, -w) * a3)) + g;
  return (wet - 1.0) * s0 + kUpper;
}

// The delay/phaser's right half: 0.998046875 x + s0 0.5 (8 z - x) with
// z = A^12 (0.125 x + f z delayed by a frame).
Complex DelayPhaserResponse(double a, double w, int feedback, double s0)
{
  const double f = std::clamp(feedback * 0.01, -kUpper, kUpper);
  const Complex a12 = std::pow(GfFxAllPass(a, w), 12);
  return kUpper + s0 * 0.5 * (a12 / (1.0 - f * std::polar(1.0, -w) * a12) - 1.0);
}

// Impulse responses of both channels after the levels have settled.
void ImpulseResponse(CGFFxAlgorithm* fx, GFFxForm form, std::vector<float>* l, std::vector<float>* r)
{
  GfFxRunSilence(fx, form, 8000);
  l->assign(8192, 0.0f);
  r->assign(8192, 0.0f);
  (*l)[0] = (*r)[0] = 0.5f;
  GfFxRun(fx, form, *l, *r);
}

}  // namespace

class GfFxPhaserForms : public ::testing::TestWithParam<GFFxForm> {};

// "Lfo Rate" 0 holds the coefficient at the centre, -(100 - Center) / 100,
// moved by hand through modulation slot 1. The responses follow the chain
// and the mix; with a mix of +-5 and no feedback the notch lies where the
// three sections turn the phase by a whole turn (+5) or by half a turn (-5).
TEST_P(GfFxPhaserForms, HeldCoefficientGivesTheChainsResponse)
{
  struct Case {
    int type, center, mix, feedback, manualAmount, manualValue;
    double a;
  };
  const Case cases[] = {
      {31, 100, 5, 0, 0, 0, 0.0},          {31, 50, 5, 0, 0, 0, -0.5},
      {32, 20, -5, 0, 0, 0, -0.8},         {31, 0, 10, 0, 0, 0, -0.9765625},
      {31, 70, -10, 70, 0, 0, -0.3},       {32, 60, 3, -100, 0, 0, -0.4},
      {31, 50, 5, 0, 8, 127, -0.00390625}, {32, 50, -5, 0, -8, 64, -0.5 - 0.5 * 0.9921875 * 64 / 127},
      {31, 100, 0, 0, 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    GfFxSet(fx.get(), CGFFxStereoPhaser::kLfoRate, 0);
    GfFxSet(fx.get(), CGFFxStereoPhaser::kCenter, c.center);
    GfFxSet(fx.get(), CGFFxStereoPhaser::kMix, c.mix);
    GfFxSet(fx.get(), CGFFxStereoPhaser::kFeedback, c.feedback);
    if (c.manualAmount != 0) {
      GfFxSet(fx.get(), 8, 1);  // "WHEEL"
      GfFxSet(fx.get(), 9, c.manualAmount);
      GfFxSet(fx.get(), 10, c.manualValue);
    }
    std::vector<float> l, r;
    ImpulseResponse(fx.get(), GetParam(), &l, &r);
    const double s0 = fx->WetLevel();
    double worst = 0.0;
    for (int k = 1; k < 64; ++k) {
      const double w = kGfFxPi * k / 64.0;
      const Complex want = StereoPhaserResponse(c.a, w, c.mix, c.feedback, s0);
      worst = std::max({worst, std::abs(GfFxResponseAt(l, w, 0.5) - want), std::abs(GfFxResponseAt(r, w, 0.5) - want)});
    }
    EXPECT_LT(worst, 2e-3) << "type " << c.type << " center " << c.center << " mix " << c.mix << " feedback "
                           << c.feedback;
    if (std::abs(c.mix) == 5 && c.feedback == 0) {
      const double ratio = (1.0 + c.a) / (1.0 - c.a);
      const double notch = 2.0 * std::atan((c.mix > 0 ? std::sqrt(3.0) : 1.0 / std::sqrt(3.0)) * ratio);
      EXPECT_LT(std::abs(GfFxResponseAt(l, notch, 0.5)), 0.005) << "no notch at " << notch * 31250 / (2 * kGfFxPi)
                                                                 << " Hz, a " << c.a;
      // Half an octave off the notch the response is well up again.
      EXPECT_GT(std::abs(GfFxResponseAt(l, notch * 0.7, 0.5)), 0.05);
    }
  }
}

// With "Lfo Depth" 0 the delay/phaser's coefficient rests at
// -min((100 - Center) / 100, 0.9765625); at Center 100 it is 0 and the
// twelve sections are a pure twelve-frame delay.
TEST_P(GfFxPhaserForms, DelayPhaserAtRestIsTwelveAllPassStages)
{
  {
    auto fx = GfFxMake(45);
    GfFxSet(fx.get(), CGFFxDelayPhaser::kCenter, 100);
    GfFxSet(fx.get(), CGFFxDelayPhaser::kLfoDepth, 0);
    GfFxSet(fx.get(), CGFFxDelayPhaser::kPhaserFeedback, 0);
    std::vector<float> l, r;
    ImpulseResponse(fx.get(), GetParam(), &l, &r);
    const double s0 = fx->WetLevel();
    for (size_t n = 0; n < 200; ++n) {
      const double want = n == 0 ? (kUpper - 0.5 * s0) * 0.5 : (n == 12 ? 0.5 * s0 * 0.5 : 0.0);
      ASSERT_NEAR(r[n], want, 1e-6) << "frame " << n;
    }
  }
  struct Case {
    int center, feedback;
    double a;
  };
  const Case cases[] = {{50, 0, -0.5}, {0, 0, -0.9765625}, {80, 50, -0.2}, {65, -90, -0.35}};
  for (const Case& c : cases) {
    auto fx = GfFxMake(45);
    GfFxSet(fx.get(), CGFFxDelayPhaser::kCenter, c.center);
    GfFxSet(fx.get(), CGFFxDelayPhaser::kLfoDepth, 0);
    GfFxSet(fx.get(), CGFFxDelayPhaser::kPhaserFeedback, c.feedback);
    std::vector<float> l, r;
    ImpulseResponse(fx.get(), GetParam(), &l, &r);
    const double s0 = fx->WetLevel();
    double worst = 0.0;
    for (int k = 1; k < 128; ++k) {
      const double w = kGfFxPi * k / 128.0;
      worst = std::max(worst, std::abs(GfFxResponseAt(r, w, 0.5) - DelayPhaserResponse(c.a, w, c.feedback, s0)));
    }
    EXPECT_LT(worst, 2e-3) << "center " << c.center << " feedback " << c.feedback;
    if (c.feedback == 0) {
      // Notches where the chain turns the phase by an odd number of half turns.
      const double ratio = (1.0 + c.a) / (1.0 - c.a);
      for (int k = 0; k < 3; ++k) {
        const double notch = 2.0 * std::atan(std::tan(kGfFxPi * (2 * k + 1) / 24.0) * ratio);
        EXPECT_LT(std::abs(GfFxResponseAt(r, notch, 0.5)), 0.003) << "notch " << k << " center " << c.center;
      }
    }
  }
}

// The running LFO: a probe tone's envelope at the output repeats with the
// LFO period 2^20 / increment, and its extremes are the responses at the two
// ends of the sweep, the upper end (LFO at 0) and 63/64 of the width below.
TEST_P(GfFxPhaserForms, SweepRateAndDepthMeasuredAtTheOutput)
{
  struct Case {
    int type, center, depth, rate;
    int slot, amount, value;  // a modulation slot with "WHEEL" at value (slot 0: none)
    int increment;
    double top, width;  // the coefficient's upper end and the sweep width
    double hz;          // probe tone, a whole number of periods per window
    int window;
  };
  const Case cases[] = {
      {31, 100, 50, 30, 0, 0, 0, 33, 0.0, 0.5, 500, 125},
      {32, 100, 50, 30, 0, 0, 0, 33, 0.0, 0.5, 500, 125},
      {31, 70, 20, 60, 0, 0, 0, 142, -0.3, 0.2, 500, 125},
      {31, 100, 25, 30, 2, 8, 127, 33, 0.0, 0.25 + 0.5 * 0.9921875, 500, 125},
      {31, 100, 50, 30, 1, 15, 127, 33 + 127, 0.0, 0.5, 500, 125},
      {32, 100, 50, 5, 1, -15, 127, 0, 0.0, 0.5, 500, 125},  // the increment stops at 0
      {45, 100, 30, 20, 0, 0, 0, 20, 0.0, 0.3, 500, 125},
      {45, 60, 30, 40, 0, 0, 0, 53, -0.4, 0.3, 125, 250},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    const bool delay = c.type == 45;
    if (delay) {
      GfFxSet(fx.get(), CGFFxDelayPhaser::kCenter, c.center);
      GfFxSet(fx.get(), CGFFxDelayPhaser::kLfoDepth, c.depth);
      GfFxSet(fx.get(), CGFFxDelayPhaser::kLfoRate, c.rate);
      GfFxSet(fx.get(), CGFFxDelayPhaser::kPhaserFeedback, 0);
    } else {
      GfFxSet(fx.get(), CGFFxStereoPhaser::kMix, 5);
      GfFxSet(fx.get(), CGFFxStereoPhaser::kFeedback, 0);
      GfFxSet(fx.get(), CGFFxStereoPhaser::kCenter, c.center);
      GfFxSet(fx.get(), CGFFxStereoPhaser::kLfoDepth, c.depth);
      GfFxSet(fx.get(), CGFFxStereoPhaser::kLfoRate, c.rate);
      if (c.slot > 0) {
        GfFxSet(fx.get(), 4 + 4 * c.slot, 1);
        GfFxSet(fx.get(), 5 + 4 * c.slot, c.amount);
        GfFxSet(fx.get(), 6 + 4 * c.slot, c.value);
      }
    }
    GfFxRunSilence(fx.get(), GetParam(), 8000);
    const double period = c.increment > 0 ? 1048576.0 / c.increment : 0.0;
    const int frames = c.increment > 0 ? static_cast<int>(4.2 * period) / c.window * c.window : 40 * c.window;
    const double w = GfFxOmega(c.hz);
    std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
    for (int n = 0; n < frames; ++n) l[n] = r[n] = static_cast<float>(0.4 * std::sin(w * n));
    GfFxRun(fx.get(), GetParam(), l, r);
    const double s0 = fx->WetLevel();
    auto response = [&](double a) {
      return std::abs(delay ? DelayPhaserResponse(a, w, 0, s0) : StereoPhaserResponse(a, w, 5, 0, s0));
    };
    for (int ch = delay ? 1 : 0; ch < 2; ++ch) {
      std::vector<double> env = GfFxToneEnvelope(ch == 0 ? l : r, c.window, w);
      env.erase(env.begin(), env.begin() + 2);  // the tone's onset
      for (double& v : env) v /= 0.4;
      const auto [lo, hi] = std::minmax_element(env.begin(), env.end());
      const std::string what = "type " + std::to_string(c.type) + " channel " + std::to_string(ch) +
                               " rate " + std::to_string(c.rate) + " depth " + std::to_string(c.depth);
      // Type 32 sweeps its right channel the other way, from the lower end
      // (top - width) up to top - width / 64.
      const bool inverted = c.type == 32 && ch == 1;
      if (c.increment == 0) {  // the LFO rests at 0
        EXPECT_LT(*hi - *lo, 1e-4) << what << ": the LFO should stand still";
        EXPECT_NEAR(*lo, response(inverted ? c.top - c.width : c.top), 2e-3) << what;
        continue;
      }
      EXPECT_NEAR(GfFxPeriod(env) * c.window, period, period * 5e-3) << what;
      const double upper = inverted ? c.top - c.width / 64.0 : c.top;
      const double lower = inverted ? c.top - c.width : c.top - c.width * 63.0 / 64.0;
      const double e1 = response(upper), e2 = response(lower);
      EXPECT_NEAR(*lo, std::min(e1, e2), 0.015 * std::max(e1, e2)) << what;
      EXPECT_NEAR(*hi, std::max(e1, e2), 0.015 * std::max(e1, e2)) << what;
    }
    if (c.type != 45 && c.increment > 0) {
      // Type 31 sweeps both channels alike; type 32 in opposition.
      std::vector<double> el = GfFxToneEnvelope(l, c.window, w), er = GfFxToneEnvelope(r, c.window, w);
      double ml = 0.0, mr = 0.0;
      for (size_t i = 0; i < el.size(); ++i) {
        ml += el[i];
        mr += er[i];
      }
      ml /= static_cast<double>(el.size());
      mr /= static_cast<double>(er.size());
      double sxy = 0.0, sxx = 0.0, syy = 0.0;
      for (size_t i = 2; i < el.size(); ++i) {
        sxy += (el[i] - ml) * (er[i] - mr);
        sxx += (el[i] - ml) * (el[i] - ml);
        syy += (er[i] - mr) * (er[i] - mr);
      }
      const double correlation = sxy / std::sqrt(sxx * syy);
      if (c.type == 31)
        EXPECT_GT(correlation, 0.999);
      else
        EXPECT_LT(correlation, -0.9);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxPhaserForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);
