// The combination types that run a delay on the left channel and another
// effect on the right: "Delay/distortion", "Delay/overdrive" and
// "Delay/phaser". The left impulse response against the delay times and
// feedback gains, and the two halves kept apart.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GfFxSignalUtil.h"

namespace {

constexpr int kSplitTypes[] = {43, 44, 45};
constexpr int kMix = 20, kDelayTime = 21, kFeedback = 22;

}  // namespace

class GfFxSplitDelayForms : public ::testing::TestWithParam<GFFxForm> {};

// An impulse on the left comes back every 1 + floor(31.25 * ms) frames,
// first at the mix's level, then scaled by 0.966796875 * Feedback / 100 per
// pass; between the echoes the left output is silent.
TEST_P(GfFxSplitDelayForms, LeftEchoesAtTheDelayTimeWithTheFeedbackGain)
{
  struct Case {
    int ms, feedback, mix;
    int frames;       // 1 + floor(31.25 * ms)
    double mixLevel;  // the level curve at mix - 1
  };
  const Case cases[] = {
      {250, 40, 6, 7813, 256.0 / 512}, {0, 0, 11, 1, 511.0 / 512},     {500, 100, 11, 15626, 511.0 / 512},
      {123, -100, 3, 3844, 57.0 / 512}, {1, 50, 8, 32, 418.0 / 512},   {37, -35, 1, 1157, 0.0},
  };
  for (int type : kSplitTypes)
    for (const Case& c : cases) {
      auto fx = GfFxMake(type);
      GfFxSet(fx.get(), kMix, c.mix);
      GfFxSet(fx.get(), kDelayTime, c.ms);
      GfFxSet(fx.get(), kFeedback, c.feedback);
      GfFxRunSilence(fx.get(), GetParam(), 6000);
      const int echoes = 3;
      std::vector<float> l(static_cast<size_t>(c.frames * echoes + 40), 0.0f), r = l;
      l[0] = 0.5f;
      GfFxRun(fx.get(), GetParam(), l, r);
      const double g = fx->WetLevel();
      const double fb = 0.966796875 * std::fmin(std::fabs(c.feedback) * 0.01, 0.998046875) * (c.feedback < 0 ? -1 : 1);
      std::vector<double> expected(l.size(), 0.0);
      expected[0] = (0.998046875 - g * c.mixLevel) * 0.5;
      double tap = 0.5;
      for (size_t k = 1; k * static_cast<size_t>(c.frames) < l.size(); ++k) {
        expected[k * static_cast<size_t>(c.frames)] += g * c.mixLevel * tap;
        tap *= fb;
      }
      double worst = 0.0;
      size_t at = 0;
      for (size_t i = 0; i < l.size(); ++i)
        if (std::fabs(l[i] - expected[i]) > worst) {
          worst = std::fabs(l[i] - expected[i]);
          at = i;
        }
      EXPECT_LT(worst, 1e-6) << "type " << type << " " << c.ms << " ms, feedback " << c.feedback << ", mix " << c.mix
                             << ": frame " << at << " is " << l[at] << ", expected " << expected[at];
    }
}

// Whatever enters one side never reaches the other: each side's output is
// the same, sample for sample, as with silence on the other input.
TEST_P(GfFxSplitDelayForms, TheHalvesStayApart)
{
  for (int type : kSplitTypes)
    for (int side = 0; side < 2; ++side) {
      auto busy = GfFxMake(type);
      auto quiet = GfFxMake(type);
      for (CGFFxAlgorithm* fx : {busy.get(), quiet.get()}) {
        GfFxSet(fx, kDelayTime, 3);  // short, so echoes come back inside the run
        GfFxSet(fx, kFeedback, 90);
      }
      GfFxNoise noise(static_cast<uint32_t>(type + side));
      std::vector<float> bl(8192, 0.0f), br(8192, 0.0f);
      for (float& v : side == 0 ? bl : br) v = noise.Next(0.7f);
      std::vector<float> ql(8192, 0.0f), qr(8192, 0.0f);
      GfFxRun(busy.get(), GetParam(), bl, br);
      GfFxRun(quiet.get(), GetParam(), ql, qr);
      if (side == 0)
        EXPECT_EQ(br, qr) << "type " << type << ": the left input reached the right output";
      else
        EXPECT_EQ(bl, ql) << "type " << type << ": the right input reached the left output";
    }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxSplitDelayForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);
