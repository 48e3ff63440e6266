// "Stereo mod" (34) and "Quadrature mod" (35): the shelves' response, and
// the cross-panning measured from the outputs with one side fed: how much of
// each input reaches the other side over time, at which rate and depth, and
// the quarter-cycle lead of the right channel in type 35.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxStereoModPanEq.h"
#include "paramvalues/ParamValues.h"

namespace {

using Complex = std::complex<double>;
constexpr double kUpper = 0.998046875;
}  // namespace

class GfFxModPanForms : public ::testing::TestWithParam<GFFxForm> {};

// Without panning (depth 0, or "Dry/Wet Mix" 1) the output is the input
// through the two shelves and the output gain of 4, blended with the dry
// input by the wet level; both ways give the same samples.
TEST_P(GfFxModPanForms, WithoutPanningTheOutputIsTheEqualisedInput)
{
  struct Case {
    int type, low, high;
  };
  const Case cases[] = {{34, 0, 0}, {34, 6, -6}, {35, -12, 12}, {35, 3, 9}};
  for (const Case& c : cases) {
    auto still = GfFxMake(c.type), dry = GfFxMake(c.type);
    GfFxSet(still.get(), CGFFxStereoModPanEq::kLfoDepth, 0);
    GfFxSet(still.get(), CGFFxStereoModPanEq::kLfoRate, 100);
    GfFxSet(dry.get(), CGFFxStereoModPanEq::kMix, 1);
    for (CGFFxAlgorithm* fx : {still.get(), dry.get()}) {
      GfFxSet(fx, CGFFxStereoModPanEq::kLowEq, c.low);
      GfFxSet(fx, CGFFxStereoModPanEq::kHighEq, c.high);
      GfFxRunSilence(fx, GetParam(), 8000);
    }
    std::vector<float> l(8192, 0.0f), r(8192, 0.0f);
    l[0] = 0.25f;
    r[1] = -0.25f;
    std::vector<float> l2 = l, r2 = r;
    GfFxRun(still.get(), GetParam(), l, r);
    GfFxRun(dry.get(), GetParam(), l2, r2);
    EXPECT_EQ(l, l2) << "type " << c.type;
    EXPECT_EQ(r, r2) << "type " << c.type;
    const double s0 = still->WetLevel();
    double worst = 0.0;
    for (int k = 1; k < 64; ++k) {
      const double w = kGfFxPi * k / 64.0;
      const Complex zInv = std::polar(1.0, -w);
      const Complex eq =
          4.0 * kUpper * GfFxShelfResponse(true, c.low, 17, zInv) * GfFxShelfResponse(false, c.high, 17, zInv);
      const Complex want = (eq - 1.0) * s0 + kUpper;
      worst = std::max(worst, std::abs(GfFxResponseAt(l, w, 0.25) - want));
      worst = std::max(worst, std::abs(GfFxResponseAt(r, w, -0.25) - want * std::polar(1.0, -w)));
    }
    EXPECT_LT(worst, 1e-4) << "type " << c.type << " low " << c.low << " high " << c.high;
    if (c.low == 0 && c.high == 0) {
      // Flat at 0 dB: the gains of 0.998046875 on the way are all that is left.
      EXPECT_NEAR(std::abs(GfFxResponseAt(l, 0.3, 0.25)), kUpper * kUpper, 5e-4);
    }
  }
}

// One side fed with a steady level, the other silent: the share m of each
// input that a side hands to the other follows the LFO, read back from both
// outputs. Its period is 2^20 / increment, its peak the depth times 511/512;
// in type 34 both sides share one LFO (the image moves, the sum stays), in
// type 35 the right side's LFO leads by a quarter cycle.
TEST_P(GfFxModPanForms, CrossPanningFollowsTheLfo)
{
  struct Case {
    int type, rate, depth, mix;
    int slot, amount, value;  // a modulation slot on "WHEEL" (0: none)
    int increment;
    double depthLevel, panMix;  // the settled pan depth and pan mix
  };
  const Case cases[] = {
      {34, 60, 10, 11, 0, 0, 0, 142, 511.0 / 512, 511.0 / 512},
      {34, 100, 5, 11, 0, 0, 0, 1007, 256.0 / 512, 511.0 / 512},
      {35, 60, 10, 11, 0, 0, 0, 142, 511.0 / 512, 511.0 / 512},
      {35, 45, 3, 8, 0, 0, 0, 68, 154.0 / 512, 418.0 / 512},
      {34, 60, 0, 11, 2, 8, 127, 142, 0.5 * 0.9921875, 511.0 / 512},
      {35, 60, 10, 11, 1, -4, 127, 142, 511.0 / 512, 511.0 / 512 - 0.25 * 0.9921875},
  };
  for (const Case& c : cases) {
    const double period = 1048576.0 / c.increment;
    const int frames = static_cast<int>(6.0 * period);
    std::vector<double> lfo1, lfo2;  // the left and right side's shares, from the left-fed run
    for (int fed = 0; fed < 2; ++fed) {
      auto fx = GfFxMake(c.type);
      GfFxSet(fx.get(), CGFFxStereoModPanEq::kLfoRate, c.rate);
      GfFxSet(fx.get(), CGFFxStereoModPanEq::kLfoDepth, c.depth);
      GfFxSet(fx.get(), CGFFxStereoModPanEq::kMix, c.mix);
      if (c.slot > 0) {
        GfFxSet(fx.get(), 4 + 4 * c.slot, 1);
        GfFxSet(fx.get(), 5 + 4 * c.slot, c.amount);
        GfFxSet(fx.get(), 6 + 4 * c.slot, c.value);
      }
      GfFxRunSilence(fx.get(), GetParam(), 8000);
      EXPECT_NEAR(fx->Common().level[2], c.depthLevel, 1e-4) << "type " << c.type;
      EXPECT_NEAR(fx->Common().level[1], c.panMix, 1e-4) << "type " << c.type;
      std::vector<float> l(static_cast<size_t>(frames), 0.0f), r = l;
      std::vector<float>& in = fed == 0 ? l : r;
      std::fill(in.begin(), in.end(), 0.5f);
      GfFxRun(fx.get(), GetParam(), l, r);
      const double s0 = fx->WetLevel();
      // The shelved input.
      const double h = 0.5 * std::abs(GfFxShelfResponse(true, 0, 17, 1.0) * GfFxShelfResponse(false, 0, 17, 1.0));
      const std::vector<float>& fedOut = fed == 0 ? l : r;
      const std::vector<float>& otherOut = fed == 0 ? r : l;
      // The other side: s0 * 4 * panMix * m * h. The fed side:
      // (4 h (0.998046875 - panMix * m) - 0.5) s0 + 0.5 * 0.998046875.
      std::vector<double> given, kept;
      for (int n = 4000; n < frames; ++n) {
        given.push_back(otherOut[n] / (s0 * 4.0 * c.panMix * h));
        kept.push_back((kUpper - (fedOut[n] - 0.5 * kUpper + 0.5 * s0) / (4.0 * s0 * h)) / c.panMix);
      }
      const std::string what = "type " + std::to_string(c.type) + " fed " + std::to_string(fed) + " rate " +
                               std::to_string(c.rate) + " depth " + std::to_string(c.depth);
      const auto [lo, hi] = std::minmax_element(given.begin(), given.end());
      EXPECT_NEAR(*hi, c.depthLevel * 511.0 / 512.0, 2e-3) << what;
      EXPECT_NEAR(*lo, 0.0, 2e-3) << what;
      EXPECT_NEAR(GfFxPeriod(given), period, period * 2e-3) << what;
      // The fed side loses what the other gains, by its own LFO: in type 34
      // the same one, so the two outputs' sum holds still.
      if (c.type == 34) {
        double worst = 0.0;
        for (size_t i = 0; i < given.size(); ++i) worst = std::max(worst, std::fabs(given[i] - kept[i]));
        EXPECT_LT(worst, 1e-4) << what;
      }
      if (fed == 0) {
        lfo1 = kept;   // the left side hands over by the left LFO
        lfo2 = given;  // the right side takes in by the right LFO
      }
    }
    // The two LFOs' phases at the LFO frequency.
    const double w = 2.0 * kGfFxPi / period;
    const size_t n = static_cast<size_t>(std::floor(static_cast<double>(lfo1.size()) / period) * period);
    Complex m1 = 0.0, m2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
      m1 += lfo1[i] * std::polar(1.0, -w * static_cast<double>(i));
      m2 += lfo2[i] * std::polar(1.0, -w * static_cast<double>(i));
    }
    const double lead = std::arg(m2 / m1);
    EXPECT_NEAR(lead, c.type == 35 ? kGfFxPi / 2 : 0.0, 0.02) << "type " << c.type << " rate " << c.rate;
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxModPanForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);
