// The stereo parametric equalizer: sine responses at the shelf corners and
// across the band against the transfer function of its sections, the mid
// band's peak following "Mid Freq", its limits and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxStereoParametricEq.h"

namespace {

using Complex = std::complex<double>;
constexpr double kUpper = 0.998046875;
constexpr double kPole = -0.966796875;

struct EqSetting {
  int highFreq = 20, highLevel = 0, midFreq = 8, midLevel = 0, midWidth = 50, lowFreq = 12, lowLevel = 0;
};

std::unique_ptr<CGFFxStereoParametricEq> MakeEq(const EqSetting& s)
{
  auto fx = GfFxMake<CGFFxStereoParametricEq>();
  const int v[7] = {s.highFreq, s.highLevel, s.midFreq, s.midLevel, s.midWidth, s.lowFreq, s.lowLevel};
  for (int k = 0; k < 7; ++k) GfFxSet(fx.get(), 20 + k, v[k]);
  return fx;
}

// The whole equalizer at frequency f once its levels have settled.
Complex Response(const EqSetting& s, double f)
{
  const Complex zInv = std::polar(1.0, -2 * kGfFxPi * f / kGfFxRate);
  const double m = std::fmin(1.0, std::fmax(0.001953125, s.midFreq * 0.01)) - 1.0;
  const double W = -std::fmin(kUpper, s.midWidth * 0.01);
  const double G = -GFFxMidLevelTable[s.midLevel + 12];
  // Two sections v = K (m u + u' + m v'); the loop u = x + W z' closes
  // through the previous z.
  const Complex A = kPole * (m + zInv) / (1.0 - kPole * m * zInv);
  const Complex mid = 1.0 + G * A * A / (1.0 - W * zInv * A * A);
  const Complex t = mid * GfFxShelfResponse(true, s.lowLevel, s.lowFreq, zInv) *
                    GfFxShelfResponse(false, s.highLevel, s.highFreq, zInv);
  return kUpper * 4.0 * t;  // the wet level settles at 511/512, the dry part cancels
}

double MeasuredGain(CGFFxStereoParametricEq* fx, GFFxForm form, double f, double amplitude = 0.05)
{
  std::vector<float> l, r;
  GfFxFeed(fx, form, 24000, [&](int n, float* a, float* b) { *a = *b = GfFxSine(amplitude, f, n); }, &l, &r);
  // A whole number of periods, so the measure does not leak.
  const double period = kGfFxRate / f;
  const size_t length = static_cast<size_t>(std::floor(16000 / period) * period + 0.5);
  return std::sqrt(2 * GfFxPowerAt(l, l.size() - length, f)) / amplitude;
}

double Db(double g) { return 20 * std::log10(g); }

class GfFxParamEqForms : public ::testing::TestWithParam<GFFxForm> {};

// Each shelf at full boost and full cut, measured at its own corner and an
// octave or so to each side.
TEST_P(GfFxParamEqForms, ShelvesAtTheirCorners)
{
  const double kCorners[30] = {20,   25,   32,   40,   50,   64,   80,   100,  125,   160,  200, 250, 320, 400, 500,
                               640,  800,  1000, 1250, 1600, 2000, 2500, 3200, 4000,  5000, 6400, 8000, 10000, 12500};
  for (int freq : {5, 12, 17, 22, 26}) {
    for (int level : {12, -12, 6}) {
      for (bool low : {true, false}) {
        EqSetting s;
        if (low) {
          s.lowFreq = freq;
          s.lowLevel = level;
        } else {
          s.highFreq = freq;
          s.highLevel = level;
        }
        auto fx = MakeEq(s);
        const double fc = kCorners[freq];
        for (double f : {fc / 3, fc, std::fmin(fc * 3, 14000.0)}) {
          if (f < 30) continue;
          const double expected = std::abs(Response(s, f));
          EXPECT_NEAR(Db(MeasuredGain(fx.get(), GetParam(), f)), Db(expected), 0.05)
              << (low ? "low " : "high ") << freq << " " << level << " at " << f;
        }
      }
    }
  }
}

// What the shelves give where their corners work as corners: about 0.23 of
// the level at the corner, the full level at the far end of the band (1 kHz
// and 3.2 kHz here). (Toward the lowest corners the coefficient limit of
// the shelf formulas flattens the curves; the transfer-function test above
// covers those too.)
TEST(GfFxParamEq, ShelfCornerAndFarEnd)
{
  for (int freq : {17, 22}) {
    const double fc = freq == 17 ? 1000 : 3200;
    for (int level : {12, -12}) {
      for (bool low : {true, false}) {
        EqSetting s;
        (low ? s.lowFreq : s.highFreq) = freq;
        (low ? s.lowLevel : s.highLevel) = level;
        auto fx = MakeEq(s);
        const char* side = low ? "low " : "high ";
        EXPECT_NEAR(Db(MeasuredGain(fx.get(), GFFxForm::SSE2, fc)), 0.228 * level, 0.3) << side << freq << " " << level;
        EXPECT_NEAR(Db(MeasuredGain(fx.get(), GFFxForm::SSE2, low ? 40.0 : 15000.0)), level, 0.5)
            << side << freq << " " << level;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxParamEqForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

// The mid band's peak moves up with "Mid Freq" and sits where its transfer
// function puts it.
TEST(GfFxParamEq, MidPeakFollowsMidFreq)
{
  double previous = 0;
  for (int midFreq : {8, 30, 50, 80}) {
    EqSetting s;
    s.midFreq = midFreq;
    s.midLevel = 12;
    auto fx = MakeEq(s);
    double bestF = 0, best = 0, modelF = 0, model = 0;
    for (double f = 100; f < 12000; f *= 1.03) {
      const double g = MeasuredGain(fx.get(), GFFxForm::SSE2, f, 0.02);
      if (g > best) best = g, bestF = f;
      const double h = std::abs(Response(s, f));
      if (h > model) model = h, modelF = f;
    }
    EXPECT_NEAR(bestF / modelF, 1.0, 0.035) << midFreq;
    EXPECT_GT(bestF, previous) << midFreq;
    EXPECT_GT(Db(best), 6.0) << midFreq;
    previous = bestF;
  }
}

TEST(GfFxParamEq, FlatWithMidLevelZeroAndShelvesAtZero)
{
  auto fx = MakeEq(EqSetting{});
  for (double f : {60.0, 500.0, 2000.0, 9000.0}) EXPECT_NEAR(Db(MeasuredGain(fx.get(), GFFxForm::SSE, f)), 0.0, 0.05) << f;
  // Mid Level 0 ignores the mid band's other settings.
  EqSetting s;
  s.midWidth = 100;
  s.midFreq = 50;
  auto fx2 = MakeEq(s);
  EXPECT_EQ(fx2->State()->midGain[0], 0.0f);
  EXPECT_NEAR(Db(MeasuredGain(fx2.get(), GFFxForm::SSE, 5208)), 0.0, 0.05);
}

TEST(GfFxParamEq, DryIsSlightlyAttenuatedAndLoudPeaksClip)
{
  auto fx = MakeEq(EqSetting{});
  fx->SetParameter(3, 0.0f, 0);
  std::vector<float> l, r;
  GfFxFeed(fx.get(), GFFxForm::X87, 20000, [](int n, float* a, float* b) { *a = GfFxSine(0.5, 440, n), *b = 0.25f; },
           &l, &r);
  for (size_t n = 19000; n < l.size(); ++n) {
    EXPECT_NEAR(l[n], kUpper * GfFxSine(0.5, 440, static_cast<int>(n)), 1e-6);
    EXPECT_NEAR(r[n], kUpper * 0.25, 1e-6);
  }
  EqSetting loud;
  loud.lowLevel = 12;
  auto fx2 = MakeEq(loud);
  l.clear();
  GfFxFeed(fx2.get(), GFFxForm::SSE2, 20000, [](int n, float* a, float* b) { *a = *b = GfFxSine(0.9, 50, n); }, &l,
           nullptr);
  double peak = 0;
  for (float v : l) peak = std::fmax(peak, std::fabs(v));
  EXPECT_EQ(peak, 1.0);
}

TEST(GfFxParamEq, CoefficientLimits)
{
  auto fx = MakeEq(EqSetting{});
  const GFFxCommonState& c = fx->Common();
  GfFxSet(fx.get(), 24, 100);
  EXPECT_EQ(fx->State()->midWidth[1], static_cast<float>(-kUpper));
  GfFxSet(fx.get(), 24, 0);
  EXPECT_EQ(fx->State()->midWidth[0], 0.0f);
  // The coefficient's target is f - 1 with f held within [1/512, 1].
  GfFxSet(fx.get(), 22, 100);
  EXPECT_FLOAT_EQ(c.levelInc[1], 0.0f);
  GfFxSet(fx.get(), 22, 0);
  EXPECT_FLOAT_EQ(c.levelInc[1], (1.0f - kGFFxCoef) * (0.001953125f - 1.0f));
  GfFxSet(fx.get(), 22, 8);
  GfFxSet(fx.get(), 8, 1);
  GfFxSet(fx.get(), 9, 15);
  GfFxSet(fx.get(), 10, 127);
  EXPECT_FLOAT_EQ(c.levelInc[1], 0.0f);  // 0.08 + 0.9921875, held at 1.0
  // No 0.01 bias in this type's wet level.
  fx->SetParameter(3, 0.5f, 0);
  EXPECT_FLOAT_EQ(c.levelInc[0], (1.0f - kGFFxCoef) * 0.5f);
}

TEST(GfFxParamEq, NamesAndDisplays)
{
  auto fx = MakeEq(EqSetting{});
  char t[kGFFxTextSize];
  struct Display {
    int index, value;
    const char* text;
  };
  for (const Display d : {Display{20, 17, "1.00K"}, Display{25, 12, "320.0"}, Display{20, 29, "15.00K"},
                          Display{25, 0, "20.0"}, Display{20, 18, "1.25K"}, Display{21, -12, "    -12"},
                          Display{22, 8, "      8"}}) {
    fx->GetParameterDisplay(d.index, t, fx->ValueToNormal(d.index, d.value));
    EXPECT_STREQ(t, d.text) << d.index << " " << d.value;
  }
  fx->GetParameterDisplay(5, t, 0.2f);
  EXPECT_STREQ(t, "N/A");
  struct Name {
    int index;
    const char* text;
  };
  for (const Name n : {Name{4, "(Reserved)"}, Name{8, "Mid Freq Src"}, Name{9, "Mid Freq Amt"},
                       Name{10, "Mid Freq Value"}, Name{12, "(DMod3 Src)"}, Name{23, "Mid Level"}, Name{27, ""}}) {
    fx->GetParameterName(n.index, t);
    EXPECT_STREQ(t, n.text) << n.index;
  }
  fx->GetParameterLabel(20, t);
  EXPECT_STREQ(t, "Hz");
  fx->GetParameterLabel(24, t);
  EXPECT_STREQ(t, "");
  EXPECT_EQ(GFNormalToStep(fx->GetParameterDefault(8), 15, 0), 12);
  EXPECT_EQ(fx->NormalToValue(9, fx->GetParameterDefault(9)), 6);
  EXPECT_EQ(fx->GetParameterDefault(3), 1.0f);
  EXPECT_EQ(fx->GetParameter(27), 0.0f);
}

}  // namespace
