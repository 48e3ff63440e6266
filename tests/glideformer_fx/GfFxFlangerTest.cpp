// The flangers against their numbers: comb notches and peaks where the tap
// delay, output mix and resonance put them (measured with sines), the sweep's
// period measured from the output, the manual sweep position, the footswitch
// gate, and the texts of their pages.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <utility>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxFlangerEq.h"

namespace {

constexpr double kUpper = 0.998046875;
constexpr double kFbScale = 0.9346961975097656;
constexpr double kPi = kGfFxPi;


double WetCurve(int step) { return step >= 0 ? GFFxWetCurve[step] : -GFFxWetCurve[-step]; }

}  // namespace

// With "Range" 0 the tap stands at "Top Delay" (4 x step + 2 frames; the
// second flanger's left tap 256 frames further). The equalized signal s and
// the line's tap mix as (1 - |g|) s + g tap, the line feeding back f of
// itself, so a sine of angular frequency w comes out scaled by
// |(1 - |g|) + g z / (1 - f z)|, z = e^-jwD.
TEST(GfFxFlanger, CombNotchesPeaksAndResonance)
{
  struct Case {
    const char* what;
    int type, channel;
    int topDelay, mix, resonance;
    double hz;
  };
  const double d42 = 31250.0 / 42.0;  // 744 Hz: the first frequency a 42-frame delay puts back in phase
  const Case cases[] = {
      {"mix +5: notch at half the comb frequency", 25, 0, 10, 5, 0, d42 / 2},
      {"mix +5: peak at the comb frequency", 25, 1, 10, 5, 0, d42},
      {"mix +5: between", 25, 0, 10, 5, 0, d42 / 4},
      {"mix -5: notch at the comb frequency", 25, 1, 10, -5, 0, d42},
      {"mix -5: peak at half of it", 25, 0, 10, -5, 0, d42 / 2},
      {"mix 0: the equalized signal alone", 25, 0, 10, 0, 85, d42 / 2},
      {"resonance +85 raises the peak", 25, 0, 10, 5, 85, d42},
      {"resonance +85 deepens the notch", 25, 1, 10, 5, 85, d42 / 2},
      {"resonance -85 moves the peak to the notch", 25, 0, 10, 5, -85, d42 / 2},
      {"resonance -100", 25, 0, 10, -8, -100, d42 * 1.5},
      {"top delay 0: two frames", 25, 0, 0, 5, 0, 31250.0 / 4},
      {"stereo flanger 2, left tap 256 frames further", 26, 0, 10, 5, 0, 31250.0 / (2 * 298.0)},
      {"stereo flanger 2, right tap", 26, 1, 10, 5, 0, 31250.0 / (2 * 42.0)},
      {"crossover flanger, mono input", 27, 1, 50, -5, 0, 31250.0 / 202.0},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    GfFxApply(fx.get(), {{20, c.topDelay}, {22, 0}, {24, c.mix}, {25, c.resonance}, {26, 0}, {27, 0}});
    const double measured = GfFxSineGain(fx.get(), c.hz, c.channel, 0.02f);
    const GFFxCommonState& k = fx->Common();
    const int delay = 4 * c.topDelay + 2 + (c.type == 26 && c.channel == 0 ? 256 : 0);
    const double g = k.level[1] * WetCurve(c.mix);
    const double f =
        static_cast<double>(GFFxClip(static_cast<float>(c.resonance) * 0.01f, -0.998046875f, 0.998046875f)) * kFbScale;
    const std::complex<double> z = std::polar(1.0, -2.0 * kPi * c.hz * delay / 31250.0);
    const std::complex<double> e = (kUpper - std::fabs(g)) + g * z / (1.0 - f * z);
    const double wet = k.level[0];
    const double expected = std::abs((kUpper - wet) + wet * e);
    EXPECT_NEAR(measured, expected, 0.01 * expected + 0.003) << c.what;
  }
}

// The sweep is a triangle of "Range" that moves every 95 frames by the
// "Ramp Speed" increment; the taps follow it, smoothed.
TEST(GfFxFlanger, SweepPeriodFromTheOutput)
{
  // Range 50: 255 frames of sweep; speed 50: 87 units a tick, 32 a frame.
  // Up and down take 94 ticks each.
  const double period = 2.0 * 94.0 * 95.0;
  const GfFxSettings set = {{20, 10}, {22, 50}, {23, 50}, {24, 10}, {25, 0}, {8, 0}};
  auto right = GfFxMake(25);
  GfFxApply(right.get(), set);
  const GfFxEchoes r = GfFxImpulseEchoes(right.get(), 600, 256, 1, 1, 38, 160);
  EXPECT_NEAR(GfFxPeriod(r.delay, 256.0), period, 0.01 * period);
  double lo = 1e9, hi = -1e9;
  for (size_t k = 10; k < r.delay.size(); ++k) {
    lo = std::fmin(lo, r.delay[k]);
    hi = std::fmax(hi, r.delay[k]);
  }
  // 0.41 of the sweep behind the top delay, its turns rounded off by the
  // stepping and the glide.
  EXPECT_GT(lo, 41.5);
  EXPECT_LT(hi, 42.0 + 0.41 * 255 + 0.5);
  EXPECT_GT(hi - lo, 0.6 * 0.41 * 255);

  // The second flanger's left tap moves the other way from 256 frames back.
  auto twinL = GfFxMake(26), twinR = GfFxMake(26);
  GfFxApply(twinL.get(), set);
  GfFxApply(twinR.get(), set);
  const GfFxEchoes l2 = GfFxImpulseEchoes(twinL.get(), 480, 320, 0, 0, 190, 305);
  const GfFxEchoes r2 = GfFxImpulseEchoes(twinR.get(), 480, 320, 1, 1, 38, 160);
  EXPECT_NEAR(GfFxPeriod(l2.delay, 320.0), period, 0.01 * period);
  EXPECT_NEAR(GfFxPeriod(r2.delay, 320.0), period, 0.01 * period);
  double ml = 0.0, mr = 0.0;
  for (size_t k = 0; k < l2.delay.size(); ++k) {
    ml += l2.delay[k];
    mr += r2.delay[k];
  }
  ml /= l2.delay.size();
  mr /= r2.delay.size();
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (size_t k = 0; k < l2.delay.size(); ++k) {
    sxy += (l2.delay[k] - ml) * (r2.delay[k] - mr);
    sxx += (l2.delay[k] - ml) * (l2.delay[k] - ml);
    syy += (r2.delay[k] - mr) * (r2.delay[k] - mr);
  }
  EXPECT_LT(sxy / std::sqrt(sxx * syy), -0.99);
  EXPECT_NEAR(ml + mr, 42.0 + 298.0, 1.0);  // mirror images
}

// "Ramp Speed" 0 ("MANUAL"): modulation slot 1 places the sweep at
// (value x amount) >> 2 frames, counted down from 511 for a negative amount,
// within "Range".
TEST(GfFxFlanger, ManualSweepPosition)
{
  struct Case {
    int range, amount, value;
    int tap;  // frames behind the "Top Delay" offset
  };
  const Case cases[] = {
      {100, 0, 127, 0},
      {100, 8, 127, 104},   // 254 x 0.41
      {100, 4, 64, 26},     // 64 x 0.41
      {100, -15, 127, 1},   // -15 acts as -16: 511 - 508 = 3
      {100, -15, 0, 209},   // the top: 511
      {50, -15, 0, 104},    // held at the range, 255
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(25);
    GfFxApply(fx.get(), {{20, 10}, {22, c.range}, {23, 0}, {24, 10}, {25, 0}, {8, 1}, {9, c.amount}, {10, c.value}});
    GfFxRunSilence(fx.get(), GFFxForm::SSE2, 40000);
    const GfFxResponse r = GfFxStepResponse(fx.get(), 400, 0.1f, 0.1f);
    for (int ch = 0; ch < 2; ++ch)
      EXPECT_EQ(GfFxFirstChange(r.out[ch], 30), 42 + c.tap)
          << "range " << c.range << " amount " << c.amount << " value " << c.value << " channel " << ch;
  }
}

TEST(GfFxFlanger, FootswitchGatesTheFlanging)
{
  struct Case {
    int control, footswitch;
    bool flanging;
  };
  for (const Case& c : {Case{1, 0, false}, Case{1, 1, true}, Case{0, 0, true}, Case{0, 1, true}}) {
    for (int type : {25, 27}) {
      auto fx = GfFxMake(type);
      GfFxApply(fx.get(), {{20, 10}, {22, 0}, {24, 10}, {25, 0}, {26, 0}, {27, 0}, {21, c.control}, {2, c.footswitch}});
      const GfFxResponse r = GfFxStepResponse(fx.get(), 400, 0.1f, 0.1f);
      const GFFxCommonState& k = fx->Common();
      EXPECT_EQ(GfFxFirstChange(r.out[0], 30), c.flanging ? 42 : -1) << type << " " << c.control << c.footswitch;
      // Gated off, the wet branch is the equalized signal alone.
      if (!c.flanging) {
        EXPECT_EQ(k.level[1], 0.0f);
        EXPECT_NEAR(r.out[0][200], kUpper * 0.1, 2e-4);
      }
    }
  }
}

TEST(GfFxFlanger, ParametersPerType)
{
  GfFxExpectDefaults({
      {25, 20, 5}, {25, 22, 100}, {25, 23, 20}, {25, 24, -8}, {25, 25, -85}, {25, 8, 12}, {25, 9, 2}, {26, 20, 10},
      {26, 24, 5}, {26, 25, 85}, {26, 8, 0}, {26, 9, 0}, {27, 20, 50}, {27, 23, 0}, {27, 24, -5}, {27, 26, 3},
      {27, 27, 3}, {27, 8, 5}, {27, 9, -15}
  });
  GfFxExpectTexts({
      {27, 20, 200, "Top Delay", "    200", ""},
      {27, 21, 1, "Footswitch", "ENABLE", ""},
      {27, 21, 0, "Footswitch", "DISABLE", ""},
      {27, 22, 25, "Range", "     25", ""},
      {27, 23, 0, "Ramp Speed", "MANUAL", ""},
      {27, 23, 7, "Ramp Speed", "      7", ""},
      {27, 24, -10, "Output Mix", "    -10", ""},
      {27, 25, 100, "Resonance", "    100", ""},
      {27, 26, -12, "Low EQ", "    -12", "dB"},
      {27, 27, 12, "High EQ", "     12", "dB"},
      {27, 3, 50, "(Reserved)", "50/50", ""},
      {27, 8, 12, "Ramp Speed Src", "WH+AT", ""},
      {27, 9, -15, "Ramp Speed Amt", "    -15", ""},
      {27, 10, 127, "Ramp Speed Value", "    127", ""},
      {27, 12, 1, "(DMod3 Src)", "WHEEL", ""},
      {27, 28, 0, "", "", ""},
  });
  auto fx = GfFxMake(27);
  // "Range" counts 5.12 frames a step, truncated; resonance +-100 stays
  // below 1; the second flanger's left tap sweeps from 256 frames back, the
  // crossover flanger crosses its taps.
  const GFFxFlangerState* s = static_cast<CGFFxFlangerEq*>(fx.get())->State();
  for (const auto& [step, frames] : std::vector<std::pair<int, int>>{{25, 127}, {50, 255}, {75, 383}, {100, 511}}) {
    GfFxSet(fx.get(), 22, step);
    EXPECT_EQ(s->maximum, frames * 32) << step;
    EXPECT_EQ(s->range, static_cast<float>(frames)) << step;
  }
  GfFxSet(fx.get(), 25, -100);
  EXPECT_EQ(s->feedback[0], static_cast<float>(-kUpper * kFbScale));
  EXPECT_EQ(s->tapLane[0], 1);
  EXPECT_EQ(s->tapLane[1], 0);
  auto second = GfFxMake(26);
  const GFFxFlangerState* s2 = static_cast<CGFFxFlangerEq*>(second.get())->State();
  EXPECT_EQ(s2->leftOffset, 256.0f);
  EXPECT_EQ(s2->depth[0], -0.41f);
  EXPECT_EQ(s2->tapLane[0], 0);
  GfFxSet(second.get(), 20, 200);
  EXPECT_EQ(s2->tapOffset[1], 802);
}
