// The two pitch shifters: frequency ratios measured on sines, base delays,
// the frozen grains of "Max Shift" 0, depth limits, the 11-step Dry/Wet and
// the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxModPitchShiftDelay.h"
#include "glideformer/fx/GFFxStereoPitchShifter.h"

namespace {

constexpr double kUpper = 0.998046875;

// Output frequencies of both channels for a sine of f0 on both inputs.
template <class T>
void MeasureRatio(T* fx, GFFxForm form, double f0, double* left, double* right)
{
  std::vector<float> l, r;
  GfFxFeed(fx, form, 90000, [&](int n, float* a, float* b) { *a = *b = GfFxSine(0.4, f0, n); }, &l, &r);
  *left = GfFxMeasureFrequency(l, 30000, l.size()) / f0;
  *right = GfFxMeasureFrequency(r, 30000, r.size()) / f0;
}

class GfFxPitchForms : public ::testing::TestWithParam<GFFxForm> {};

// Left up, right down by increment / 2048. The two grains of a channel read
// 256 frames apart; a tone with a whole number of periods in 256 frames
// keeps them in phase, so the crossfade leaves the frequency alone.
TEST_P(GfFxPitchForms, PitchShifterRatioIsOnePlusMinusIncrementOver2048)
{
  const double f0 = 8 * kGfFxRate / 256;  // 976.5625 Hz
  struct Case {
    int shift;
    double tol;
  };
  for (const Case c : {Case{1, 2e-5}, Case{12, 2e-5}, Case{40, 2e-4}, Case{100, 1e-3}}) {
    auto fx = GfFxMake<CGFFxStereoPitchShifter>();
    GfFxSet(fx.get(), 3, 11);  // "WET"
    GfFxSet(fx.get(), 22, c.shift);
    const double inc = GFFxRateIncrements[c.shift];
    double left, right;
    MeasureRatio(fx.get(), GetParam(), f0, &left, &right);
    EXPECT_NEAR(left, 1 + inc / 2048, c.tol) << "Shift " << c.shift;
    EXPECT_NEAR(right, 1 - inc / 2048, c.tol) << "Shift " << c.shift;
  }
}

// 1 - S x increment / 2^20 with S the depth times the sweep scale (-896
// for upward shifts). The grains read |S| / 2 frames apart; the tone is
// chosen to keep them in phase.
TEST_P(GfFxPitchForms, ModulatablePitchShifterRatioFollowsDepthAndMaxShift)
{
  struct Case {
    int maxShift, scaler;
  };
  for (const Case c : {Case{12, 100}, Case{-12, 100}, Case{7, 100}, Case{12, 50}, Case{-5, 25}, Case{0, 100}}) {
    auto fx = GfFxMake<CGFFxModPitchShiftDelay>();
    GfFxSet(fx.get(), 20, 10);  // inner mix "WET"
    GfFxSet(fx.get(), 23, 0);   // no feedback
    GfFxSet(fx.get(), 24, c.maxShift);
    GfFxSet(fx.get(), 25, c.scaler);
    const double depth = std::fmin(c.scaler * 0.01, kUpper);
    const double S = depth * (c.maxShift > 0 ? -896.0 : 896.0);
    const double inc = GFMaxShiftTable[c.maxShift + 12];
    const double expected = 1 - S * inc / 1048576.0;
    const double f0 = 10 * kGfFxRate / (std::fabs(S) / 2);
    double left, right;
    MeasureRatio(fx.get(), GetParam(), f0, &left, &right);
    EXPECT_NEAR(left, expected, 2e-3 * expected) << c.maxShift << " " << c.scaler;
    EXPECT_NEAR(right, expected, 2e-3 * expected) << c.maxShift << " " << c.scaler;
  }
  // Max Shift +12 at full depth: just under an octave up.
  EXPECT_NEAR(1 + kUpper * 896 * 1170 / 1048576.0, 1.9978, 1e-4);
}

TEST_P(GfFxPitchForms, SilenceInGivesExactSilence)
{
  auto a = GfFxMake<CGFFxStereoPitchShifter>();
  GfFxSet(a.get(), 3, 11);
  auto b = GfFxMake<CGFFxModPitchShiftDelay>();
  for (CGFFxAlgorithm* fx : {static_cast<CGFFxAlgorithm*>(a.get()), static_cast<CGFFxAlgorithm*>(b.get())}) {
    std::vector<float> l, r;
    GfFxFeed(fx, GetParam(), 20000, [](int, float* x, float* y) { *x = *y = 0.0f; }, &l, &r);
    for (size_t n = 0; n < l.size(); ++n) {
      ASSERT_EQ(l[n], 0.0f);
      ASSERT_EQ(r[n], 0.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxPitchForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

TEST(GfFxPitch, BaseDelays)
{
  auto a = GfFxMake<CGFFxStereoPitchShifter>();
  const GFPitchShiftState& s = *a->State();
  EXPECT_EQ(s.delay[0], 938);  // default 30 ms: 1 + trunc(937.5)
  EXPECT_EQ(s.delay[2], 938);
  EXPECT_EQ(s.delay[1], 1 + 1562);  // 50 ms
  GfFxSet(a.get(), 20, 0);
  EXPECT_EQ(s.delay[0], 1);
  GfFxSet(a.get(), 21, 500);
  EXPECT_EQ(s.delay[1], 15626);
  EXPECT_EQ(s.delay[3], 15626);
  // A change timed inside the block moves both taps of the side together.
  a->SetParameter(20, a->ValueToNormal(20, 100), 100);
  EXPECT_EQ(s.delay[0], 1);
  a->FinishBlock();
  EXPECT_EQ(s.delay[0], 3126);
  EXPECT_EQ(s.delay[2], 3126);

  auto b = GfFxMake<CGFFxModPitchShiftDelay>();
  GfFxSet(b.get(), 21, 0);
  EXPECT_EQ(b->State()->delay[0], 0);  // no added frame in this type
  GfFxSet(b.get(), 22, 490);
  EXPECT_EQ(b->State()->delay[1], 15312);
  EXPECT_EQ(b->State()->delay[3], 15312);
}

// Max Shift 0: increment 0, sweep +896, the grains frozen at phase 0: grain A
// at offset 1024, which the mask folds to 0 (the one-frame position that
// also ticks faintly at each upward grain wrap), with weight 1/64; grain B
// at 1024 + 448 x depth, folded to 447.125 at full depth, weight 63/64.
TEST(GfFxPitch, FrozenGrainsAreTwoFixedTaps)
{
  auto fx = GfFxMake<CGFFxModPitchShiftDelay>();
  GfFxSet(fx.get(), 20, 10);
  GfFxSet(fx.get(), 21, 0);  // base delay 0
  GfFxSet(fx.get(), 23, 0);
  GfFxSet(fx.get(), 24, 0);
  EXPECT_EQ(fx->State()->increment, 0u);
  EXPECT_EQ(fx->State()->sweep, 896.0f);
  std::vector<float> l, r;
  const int t0 = 30000;  // levels and depth settled
  GfFxFeed(fx.get(), GFFxForm::SSE2, t0 + 1000, [&](int n, float* a, float* b) {
    *a = n == t0 ? 0.5f : 0.0f;
    *b = 0.0f;
  }, &l, &r);
  const double k = kUpper;  // inner and outer levels, settled (to about 1e-5)
  // Same frame: the dry part and grain A's tap at offset 0.
  const double y0 = (0.5 / 64 - 0.5) * k + 0.5 * k;
  EXPECT_NEAR(l[t0], (y0 - 0.5) * k + 0.5 * k, 1e-4);
  // Grain B, 447 and 448 frames later, split by the fraction of 447.125 (a
  // little less: the smoothed depth settles just under 511/512).
  const double b447 = l[t0 + 447] / (k * k * 63.0 / 64), b448 = l[t0 + 448] / (k * k * 63.0 / 64);
  EXPECT_NEAR(b447 + b448, 0.5, 1e-4);
  EXPECT_NEAR(b448 / 0.5, 0.125, 0.03);
  for (int n = t0 + 1; n < t0 + 1000; ++n) {
    if (n != t0 + 447 && n != t0 + 448) {
      EXPECT_NEAR(l[n], 0.0, 1e-6) << n;
    }
  }
}

TEST(GfFxPitch, DepthTargetStaysWithinLimits)
{
  auto fx = GfFxMake<CGFFxModPitchShiftDelay>();
  const GFFxCommonState& c = fx->Common();
  GfFxSet(fx.get(), 25, 1);
  EXPECT_FLOAT_EQ(c.levelInc[2], GFFxSmoothInc(kGFFxCoef, 0.01f));
  // DMod3 at full negative amount and full value cannot go below 1/256.
  GfFxSet(fx.get(), 12, 1);
  GfFxSet(fx.get(), 13, -15);
  GfFxSet(fx.get(), 14, 127);
  EXPECT_FLOAT_EQ(c.levelInc[2], GFFxSmoothInc(kGFFxCoef, 1.0f / 256));
  // Nor above 511/512.
  GfFxSet(fx.get(), 25, 100);
  GfFxSet(fx.get(), 13, 15);
  EXPECT_FLOAT_EQ(c.levelInc[2], GFFxSmoothInc(kGFFxCoef, static_cast<float>(kUpper)));
  // The inner mix: step 3 plus DMod2 at +8 (scale 0.5) and value 1.
  GfFxSet(fx.get(), 20, 3);
  EXPECT_FLOAT_EQ(c.levelInc[1], GFFxSmoothInc(kGFFxCoef, GFFxWetCurve[3]));
  GfFxSet(fx.get(), 8, 1);
  GfFxSet(fx.get(), 9, 8);
  GfFxSet(fx.get(), 10, 127);
  EXPECT_FLOAT_EQ(c.levelInc[1], GFFxSmoothInc(kGFFxCoef, GFFxWetCurve[3] + 0.5f * 0.9921875f));
  // Feedback 100 is held at 511/512.
  GfFxSet(fx.get(), 23, 100);
  EXPECT_EQ(fx->State()->feedback[0], static_cast<float>(kUpper));
}

TEST(GfFxPitch, ElevenStepDryWet)
{
  auto fx = GfFxMake<CGFFxStereoPitchShifter>();
  EXPECT_EQ(fx->GetParameterDefault(3), 0.5f);
  EXPECT_EQ(fx->NormalToValue(3, fx->GetParameterDefault(3)), 6);
  struct Case {
    int value;
    float dryWet;
    const char* text;
  };
  for (const Case c : {Case{1, 0.0f, "DRY"}, Case{11, 1.0f, "WET"}, Case{4, 0.3f, "7/3"}, Case{6, 0.5f, "5/5"}}) {
    const float x = fx->ValueToNormal(3, c.value);
    fx->SetParameter(3, x, 0);
    EXPECT_FLOAT_EQ(fx->Common().dryWet, c.dryWet) << c.value;
    EXPECT_EQ(fx->NormalToValue(3, fx->GetParameter(3)), c.value);
    char t[kGFFxTextSize];
    fx->GetParameterDisplay(3, t, x);
    EXPECT_STREQ(t, c.text);
  }
}

TEST(GfFxPitch, NamesAndDisplays)
{
  char t[kGFFxTextSize];
  auto a = GfFxMake<CGFFxStereoPitchShifter>();
  a->GetParameterName(3, t);
  EXPECT_STREQ(t, "Dry/Wet");
  a->GetParameterName(22, t);
  EXPECT_STREQ(t, "Shift");
  a->GetParameterLabel(20, t);
  EXPECT_STREQ(t, "mS");
  for (CGFFxAlgorithm* fx : {static_cast<CGFFxAlgorithm*>(a.get())}) {
    fx->GetParameterName(23, t);
    EXPECT_STREQ(t, "");
    fx->GetParameterLabel(23, t);
    EXPECT_STREQ(t, "");
    fx->GetParameterDisplay(23, t, 0.5f);
    EXPECT_STREQ(t, "");
    EXPECT_EQ(fx->GetParameter(23), 0.0f);
    EXPECT_EQ(fx->GetParameterDefault(23), 0.0f);
    EXPECT_EQ(fx->SetParameter(23, 0.25f, 0), 0.25f);
  }

  auto b = GfFxMake<CGFFxModPitchShiftDelay>();
  struct Name {
    int index;
    const char* text;
  };
  for (const Name n : {Name{3, "(Reserved)"}, Name{6, "(Reserved)"}, Name{8, "Dry/Wet Mix Src"},
                       Name{9, "Dry/Wet Mix Amt"}, Name{10, "Dry/Wet Mix Value"}, Name{12, "Shift Scaler Src"},
                       Name{14, "Shift Scaler Value"}, Name{16, "(DMod4 Src)"}, Name{24, "Max Shift"}, Name{26, ""}}) {
    b->GetParameterName(n.index, t);
    EXPECT_STREQ(t, n.text) << n.index;
  }
  b->GetParameterLabel(24, t);
  EXPECT_STREQ(t, "Steps");
  b->GetParameterLabel(25, t);
  EXPECT_STREQ(t, "%");
  b->GetParameterDisplay(4, t, 0.5f);
  EXPECT_STREQ(t, "N/A");
  for (const auto& [v, text] : {std::pair{0, "DRY"}, std::pair{10, "WET"}, std::pair{3, "7/3"}}) {
    b->GetParameterDisplay(20, t, b->ValueToNormal(20, v));
    EXPECT_STREQ(t, text);
  }
  EXPECT_EQ(b->GetParameterDefault(3), 1.0f);
}

}  // namespace
