// The choruses (stereo, quadrature, crossover, delay/chorus, delay/flanger,
// harmonic) and the chorus or flanger plus stereo delay against their
// numbers: where the LFO puts each lane's tap, measured from the echoes of
// an impulse train; the LFO period measured from the output; base delays,
// feedback, mix weights and the footswitch from step responses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxChorusDelayEq.h"
#include "glideformer/fx/GFFxChorusEq.h"
#include "glideformer/fx/GFFxHarmonicChorus.h"
#include "glideformer/fx/GFFxTables.h"

namespace {

constexpr double kUpper = 0.998046875;
constexpr double kFbScale = 0.9346961975097656;
constexpr double kCycle = 1048576.0;  // LFO phase units per cycle
constexpr double kPi = kGfFxPi;


// Where an LFO of 129-entry tables puts a lane's tap: depth x (wave + shape
// x modifier) at the phase of (fractional) frame n since activation; the
// phase steps before each frame.
double LfoOffset(uint32_t increment, double n, int stepsAhead, const float* wave, const float* modifier,
                 double shape, double depth)
{
  const double phase = std::fmod(static_cast<double>(increment) * (n + 1.0), kCycle);
  const double steps = phase / 8192.0;
  const uint32_t step = static_cast<uint32_t>(steps);
  const double f = steps - step;
  const uint32_t k = (step + static_cast<uint32_t>(stepsAhead)) & 127u;
  double v = wave[k] + (wave[k + 1] - wave[k]) * f;
  if (modifier) v += shape * (modifier[k] + (modifier[k + 1] - modifier[k]) * f);
  return depth * v;
}

// The delay of the echo of an impulse at frame t: the tap is read where the
// LFO stands when the echo comes out, so the echo's frame solves
// n = t + base + offset(n).
double EchoDelay(double t, int base, uint32_t increment, int stepsAhead, const float* wave, const float* modifier,
                 double shape, double depth)
{
  double n = t + base;
  for (int k = 0; k < 12; ++k) n = t + base + LfoOffset(increment, n, stepsAhead, wave, modifier, shape, depth);
  return n - t;
}

// Phase of the right lane's LFO ahead of the left's, as a fraction of a
// cycle, from the rising crossings of both delay curves.
double Lead(const std::vector<double>& left, const std::vector<double>& right, double step, double period)
{
  const std::vector<double> l = GfFxRises(left, step), r = GfFxRises(right, step);
  if (l.empty() || r.empty()) return -1.0;
  double d = std::fmod(l[0] - r[0], period);
  if (d < 0.0) d += period;
  return d / period;
}

}  // namespace

// ---------------------------------------------------------------------------
// Chorus with EQ and the delay/chorus types.

class GfFxChorusForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxChorusForms, LfoPutsEachTapWhereItsWaveSays)
{
  constexpr int kRate = 40;  // increment 53: a cycle of 19,784 frames
  const double period = kCycle / GFFxRateIncrements[kRate];
  struct Case {
    const char* what;
    int type;
    GfFxSettings set;
    int in, out;     // impulse input, echo output
    int lane;        // the LFO lane that moves that echo
    int base;        // base delay of the lane, frames
    bool triangle;
    double shape, depth;
    int stepsAhead;  // of the lane's LFO
  };
  const Case cases[] = {
      {"stereo chorus, left lane, sine", 21, {{22, 10}, {24, 14}, {25, kRate}, {26, 100}, {27, 10}}, 0, 0, 0, 313,
       false, 0.0, 255.5, 0},
      {"stereo chorus, right lane half a cycle ahead", 21, {{22, 10}, {24, 14}, {25, kRate}, {26, 100}, {27, 10}}, 1,
       1, 1, 438, false, 0.0, 255.5, 64},
      {"stereo chorus, sine shaped by +10", 21, {{22, 10}, {25, kRate}, {26, 100}, {27, 20}}, 0, 0, 0, 313, false,
       10.0 / 32, 255.5, 0},
      {"quadrature chorus, triangle, right lane a quarter ahead", 22, {{24, 10}, {25, kRate}, {26, 50}}, 1, 1, 1, 313,
       true, 0.0, 128.0, 32},
      {"quadrature chorus, triangle shaped by -10", 22, {{22, 10}, {25, kRate}, {26, 50}, {27, -1}}, 0, 0, 0, 313,
       true, -10.0 / 32, 128.0, 0},
      {"crossover chorus: the left input comes back on the right", 23, {{24, 10}, {25, kRate}, {26, 100}}, 0, 1, 1, 313,
       true, 0.0, 255.5, 32},
      {"delay/chorus: the right lane is a chorus", 41, {{24, 10}, {25, kRate}, {26, 100}, {28, 0}}, 1, 1, 1, 313, true,
       0.0, 255.5, 0},
      {"delay/chorus: the left lane is a plain delay", 41, {{22, 10}, {23, 0}, {25, kRate}, {26, 100}}, 0, 0, 0, 313,
       true, 0.0, 0.0, 0},
      {"delay/flanger: the right lane flanges", 42, {{24, 10}, {25, kRate}, {26, 100}, {28, 0}}, 1, 1, 1, 313, true, 0.0,
       255.5, 0},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    ASSERT_NE(fx, nullptr);
    GfFxApply(fx.get(), c.set);
    const GfFxEchoes e = GfFxImpulseEchoes(fx.get(), 100, 1024, c.in, c.out, c.base - 4, c.base + 300, 0.5f, GetParam());
    const uint32_t inc = static_cast<uint32_t>(GFFxRateIncrements[kRate]);
    const float* wave = c.triangle ? GFFxTriangleTable : GFFxBumpTable;
    double worst = 0.0, lo = 1e9, hi = -1e9;
    for (size_t k = 0; k < e.delay.size(); ++k) {
      const double expected = EchoDelay(e.impulse[k], c.base, inc, c.stepsAhead, wave, GFFxShapeModTable, c.shape, c.depth);
      worst = std::fmax(worst, std::fabs(e.delay[k] - expected));
      lo = std::fmin(lo, e.delay[k]);
      hi = std::fmax(hi, e.delay[k]);
    }
    EXPECT_LT(worst, 0.1) << c.what;
    if (c.depth == 0.0) {
      EXPECT_NEAR(hi - lo, 0.0, 0.02) << c.what;
      continue;
    }
    EXPECT_NEAR(GfFxPeriod(e.delay, 1024.0), period, 0.01 * period) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxChorusForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

// The right lane's LFO leads the left's by the type's offset, measured
// between the two echo curves of one run.
TEST(GfFxChorus, RightLfoLeadsByTheTypesOffset)
{
  constexpr int kRate = 40;
  const double period = kCycle / GFFxRateIncrements[kRate];
  struct Case {
    int type;
    double lead;  // fraction of a cycle
  };
  for (const Case& c : {Case{21, 0.5}, Case{22, 0.25}}) {
    const GfFxSettings set = {{22, 10}, {24, 10}, {25, kRate}, {26, 100}};
    auto left = GfFxMake(c.type), right = GfFxMake(c.type);
    GfFxApply(left.get(), set);
    GfFxApply(right.get(), set);
    const GfFxEchoes l = GfFxImpulseEchoes(left.get(), 100, 1024, 0, 0, 309, 575);
    const GfFxEchoes r = GfFxImpulseEchoes(right.get(), 100, 1024, 1, 1, 309, 575);
    EXPECT_NEAR(Lead(l.delay, r.delay, 1024.0, period), c.lead, 0.02) << c.type;
  }
}

// A rate modulation moves the LFO increment by (amount x value) >> 4; one
// that drives it below 0 stops the LFO instead of reversing it.
TEST(GfFxChorus, RateModulation)
{
  struct Case {
    int amount, value;
    double period;  // frames; 0: stopped
  };
  const Case cases[] = {
      {0, 127, kCycle / 33},
      {15, 127, kCycle / (33 + 119)},
      {-4, 64, kCycle / (33 - 16)},
      {-15, 127, 0.0},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(21);
    GfFxApply(fx.get(), {{22, 10}, {25, 30}, {26, 100}, {8, 1}, {9, c.amount}, {10, c.value}});
    const GfFxEchoes e = GfFxImpulseEchoes(fx.get(), 240, 640, 0, 0, 309, 575);
    if (c.period == 0.0) {
      for (double d : e.delay) EXPECT_NEAR(d, 313.0, 0.01) << "amount " << c.amount;
      continue;
    }
    EXPECT_NEAR(GfFxPeriod(e.delay, 640.0), c.period, 0.015 * c.period) << "amount " << c.amount;
  }
}

// Base delays, feedback and the two mixes of the left and right channel,
// read from step responses with the LFOs at depth 0.
TEST(GfFxChorus, DelaysFeedbackMixesAndFootswitch)
{
  const double c5 = 142.0 / 512;  // "[A]Dry/Wet Mix" 5
  const double kRight = 0.705078125;
  struct Case {
    const char* what;
    int type;
    GfFxSettings set;
    int channel;
    double dry;                   // plateau before the first echo, in units of the input
    std::vector<GfFxEcho> echoes;  // in units of the input
  };
  const Case cases[] = {
      {"stereo chorus: half dry, half tap", 21, {{26, 0}}, 0, kUpper - 0.5, {{344, 0, 0.5}}},
      {"stereo chorus, right", 21, {{26, 0}}, 1, kUpper - 0.5, {{719, 1, 0.5}}},
      {"delay left 500 ms", 22, {{22, 500}, {26, 0}}, 0, kUpper - 0.5, {{15626, 0, 0.5}}},
      {"feedback +100 feeds back inverted", 21, {{22, 10}, {23, 100}, {26, 0}}, 0, kUpper - 0.5,
       {{313, 0, 0.5}, {626, 0, -0.5 * kUpper}, {939, 0, 0.5 * kUpper * kUpper}}},
      {"right feedback -50", 22, {{24, 10}, {28, -50}, {26, 0}}, 1, kUpper - 0.5,
       {{313, 1, 0.5}, {626, 1, 0.25}}},
      {"footswitch enabled and released: equalized signal only", 21, {{21, 1}, {2, 0}, {26, 0}}, 0, kUpper, {}},
      {"footswitch enabled and pressed", 21, {{21, 1}, {2, 1}, {26, 0}}, 0, kUpper - 0.5, {{344, 0, 0.5}}},
      {"crossover, footswitch disabled and released: the left lane's tap on the right", 23,
       {{21, 0}, {2, 0}, {26, 0}}, 1, kUpper - 0.5, {{719, 1, 0.5}}},
      {"delay/chorus left: [A] mix 5", 41, {{22, 20}, {23, 0}}, 0, kUpper - c5, {{626, 0, c5}}},
      {"delay/chorus left: [A] feedback 40", 41, {{22, 20}, {23, 40}}, 0, kUpper - c5,
       {{626, 0, c5}, {1252, 0, -0.4 * c5}}},
      {"delay/chorus left: [A] mix 1 is dry", 41, {{20, 1}, {22, 20}}, 0, kUpper, {}},
      {"delay/chorus left: [A] mix 11 is the tap", 41, {{20, 11}, {22, 20}, {23, 0}}, 0, 0.0, {{626, 0, kUpper}}},
      {"delay/chorus right: dry plus tap", 41, {{24, 10}, {26, 0}}, 1, kRight, {{313, 1, kRight}}},
      {"delay/flanger right: dry minus tap", 42, {{24, 10}, {26, 0}, {28, 0}}, 1, kRight, {{313, 1, -kRight}}},
      {"delay/chorus: the footswitch changes nothing", 41, {{21, 1}, {2, 0}, {22, 20}, {23, 0}}, 0, kUpper - c5,
       {{626, 0, c5}}},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    GfFxApply(fx.get(), c.set);
    const GfFxResponse r = GfFxStepResponse(fx.get(), 16000, 0.1f, 0.1f);
    const double wet = fx->Common().level[0];
    // Output: wet x 4 x (dry weight x EQ + tap weight x tap) + (1 - wet) x
    // input, the EQ passing a quarter.
    const double unit = wet * 0.1;
    EXPECT_NEAR(r.out[c.channel][100], unit * c.dry + (kUpper - wet) * 0.1, 3e-4) << c.what;
    std::vector<GfFxEcho> echoes = c.echoes;
    GfFxExpectEchoes(r, echoes, unit, c.what);
    if (echoes.empty()) {
      EXPECT_EQ(GfFxFirstChange(r.out[c.channel], 100), -1) << c.what;
    }
  }
}

TEST(GfFxChorus, ParametersPerType)
{
  GfFxExpectDefaults({
      {21, 25, 15}, {21, 26, 60}, {21, 27, 10}, {21, 22, 11}, {21, 24, 23}, {22, 25, 33}, {22, 27, -11},
      {23, 26, 50}, {41, 20, 5}, {41, 22, 250}, {41, 23, 40}, {41, 24, 50}, {42, 24, 0}, {42, 25, 9}, {42, 28, 85},
      {41, 25, 30}
  });
  GfFxExpectTexts({
      {21, 27, 10, "Lfo Shape", "SINE 0", ""},
      {21, 27, 20, "Lfo Shape", "SINE 10", ""},
      {22, 27, -21, "Lfo Shape", "TRIANGLE 10", ""},
      {22, 27, -11, "Lfo Shape", "TRIANGLE 0", ""},
      {21, 25, 31, "Lfo Rate", "1.00", "Hz"},
      {21, 21, 1, "Footswitch", "ENABLE", ""},
      {21, 22, 11, "Delay Left", "     11", "mS"},
      {21, 20, 0, "(Reserved)", "N/A", ""},
      {21, 28, 5, "(Reserved)", "N/A", ""},
      {21, 3, 100, "(Reserved)", "N/A", ""},
      {21, 8, 1, "Lfo Rate Src", "WHEEL", ""},
      {21, 10, 7, "Lfo Rate Value", "      7", ""},
      {21, 30, -3, "High EQ", "     -3", "dB"},
      {21, 31, 0, "", "", ""},
      {41, 20, 5, "[A]Dry/Wet Mix", "6/4", ""},
      {41, 20, 11, "[A]Dry/Wet Mix", "WET", ""},
      {41, 25, 100, "[B]Lfo Rate", "30.00", "Hz"},
      {42, 28, 85, "[B]Feedback", "     85", ""},
      {42, 8, 1, "(Reserved)", "N/A", ""},
      {42, 29, 0, "(Reserved)", "N/A", ""},
      {42, 24, 0, "[B]Delay Time", "      0", "mS"},
  });
  // Depth 100 is 255.5 frames; feedback +-100 is -+0.998046875; the
  // reserved 20 and the delay types' footswitch read back as 0; index 31
  // answers what it was given.
  auto chorus = GfFxMake(21);
  const GFFxChorusState* s = static_cast<CGFFxChorusEq*>(chorus.get())->State();
  GfFxSet(chorus.get(), 26, 100);
  GfFxSet(chorus.get(), 23, 100);
  GfFxSet(chorus.get(), 28, -100);
  EXPECT_EQ(s->depth[0], 255.5f);
  EXPECT_EQ(s->depth[1], 255.5f);
  EXPECT_EQ(s->feedback[0], static_cast<float>(-kUpper));
  EXPECT_EQ(s->feedback[1], static_cast<float>(kUpper));
  EXPECT_EQ(chorus->SetParameter(20, 0.5f, 0), 0.0f);
  EXPECT_EQ(chorus->SetParameter(31, 0.25f, 0), 0.25f);
  auto delay = GfFxMake(42);
  EXPECT_EQ(delay->SetParameter(21, 1.0f, 0), 0.0f);
  GfFxSet(delay.get(), 26, 100);
  EXPECT_EQ(static_cast<CGFFxChorusEq*>(delay.get())->State()->depth[0], 0.0f);
  // The modifier wave: zero at the ends and the middle, peak near a quarter.
  EXPECT_EQ(GFFxShapeModTable[0], 0.0f);
  EXPECT_EQ(GFFxShapeModTable[34], 511.0f / 512);
  EXPECT_EQ(GFFxShapeModTable[93], 511.0f / 512);
  EXPECT_EQ(GFFxShapeModTable[63], 1.0f / 512);
  EXPECT_EQ(GFFxShapeModTable[128], 0.0f);
}

// ---------------------------------------------------------------------------
// Stereo harmonic chorus. Its voices read the high band, so the echo of an
// impulse is a difference of two frames; it is located through its running
// sum.

namespace {

// The harmonic chorus with its LFO frozen at phase 0 (the rate modulation
// drives the increment below 0): the left voice then sits at the full
// depth, the right voice at half of it.
std::unique_ptr<CGFFxAlgorithm> FrozenHarmonic(const GfFxSettings& set)
{
  auto fx = GfFxMake(24);
  GfFxApply(fx.get(), {{8, 1}, {9, -15}, {10, 127}, {21, 5}, {22, 20}, {25, 17}});
  GfFxApply(fx.get(), set);
  GfFxRunSilence(fx.get(), GFFxForm::SSE2, 60000);  // the LFO value glides in steps of 1/16 every 95 frames
  return fx;
}

}  // namespace

TEST(GfFxHarmonicChorus, VoicesSitAtTheirDelaysPlusTheLfoDepth)
{
  struct Case {
    GfFxSettings set;  // over Delay Left 5 ms, Delay Right 20 ms
    double left;   // the left voice's offset, frames
  };
  const double dm = 7.0 / 16 * 0.9921875;  // slot 2 (aftertouch, amount -7) at full value
  const Case cases[] = {
      {{{24, 100}}, 255.5},
      {{{24, 40}}, 102.4},
      {{{24, 100}, {14, 127}}, (1.0 - dm) * 256.0},
      {{{24, 0}, {14, 127}}, 0.0},                 // limited at 0
      {{{24, 50}, {13, 9}, {14, 127}}, 255.5},    // 9 acts as 10: limited at the top
  };
  for (const Case& c : cases) {
    auto fx = FrozenHarmonic(c.set);
    // Left lane: left voice at 157 frames, right voice at 626 + 1.
    const GfFxEchoes l = GfFxImpulseEchoes(fx.get(), 4, 2048, 0, 0, 150, 430, 0.5f, GFFxForm::SSE2, true);
    const GfFxEchoes r = GfFxImpulseEchoes(fx.get(), 4, 2048, 0, 0, 620, 900, 0.5f, GFFxForm::SSE2, true);
    for (double d : l.delay) EXPECT_NEAR(d, 157.0 + c.left, 0.1) << "left voice, depth " << c.left;
    for (double d : r.delay) EXPECT_NEAR(d, 627.0 + 0.5 * c.left, 0.1) << "right voice, depth " << c.left;
  }
}

TEST(GfFxHarmonicChorus, BaseDelaysAtDepthZero)
{
  struct Case {
    int left, right;  // ms
    int input;
    int first, second;  // frames of the two voices' echoes on that side
  };
  const Case cases[] = {
      {0, 5, 0, 1, 158},  // the right voice's left-lane tap sits one frame further back
      {0, 5, 1, 1, 157},
      {10, 20, 0, 313, 627},
      {10, 20, 1, 313, 626},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(24);
    GfFxApply(fx.get(), {{21, c.left}, {22, c.right}, {24, 0}, {25, 17}});
    GfFxRunSilence(fx.get(), GFFxForm::SSE2, 6000);
    std::vector<float> ch[2] = {std::vector<float>(2048, 0.0f), std::vector<float>(2048, 0.0f)};
    ch[c.input][0] = 0.5f;
    GfFxRun(fx.get(), GFFxForm::SSE2, ch[0], ch[1]);
    const std::vector<float>& out = ch[c.input];
    std::vector<int> onsets;
    for (int n = 1; n < 2048 && onsets.size() < 2; ++n)
      if (std::fabs(out[n]) > 1e-3f && (onsets.empty() || n > onsets.back() + 3)) onsets.push_back(n);
    ASSERT_EQ(onsets.size(), 2u);
    EXPECT_EQ(onsets[0], c.first) << c.left << "/" << c.right << " input " << c.input;
    EXPECT_EQ(onsets[1], c.second) << c.left << "/" << c.right << " input " << c.input;
    // Nothing crosses to the other side.
    for (int n = 0; n < 2048; ++n) ASSERT_EQ(ch[1 - c.input][n], 0.0f) << n;
  }
}

TEST(GfFxHarmonicChorus, LfoPeriodAndQuarterCycleLag)
{
  auto fx = GfFxMake(24);
  // Rate 60: 142 phase units every 95 frames, 32,768 units a cycle.
  GfFxApply(fx.get(), {{21, 5}, {22, 20}, {23, 60}, {24, 100}, {25, 17}});
  const double period = 95.0 * 32768.0 / 142.0;
  GfFxRunSilence(fx.get(), GFFxForm::SSE2, 20000);
  const GfFxEchoes l = GfFxImpulseEchoes(fx.get(), 130, 1024, 0, 0, 150, 430, 0.5f, GFFxForm::SSE2, true);
  // The right voice's echoes from a twin run, the same frames later.
  auto twin = GfFxMake(24);
  GfFxApply(twin.get(), {{21, 5}, {22, 20}, {23, 60}, {24, 100}, {25, 17}});
  GfFxRunSilence(twin.get(), GFFxForm::SSE2, 20000);
  const GfFxEchoes r = GfFxImpulseEchoes(twin.get(), 130, 1024, 0, 0, 620, 900, 0.5f, GFFxForm::SSE2, true);
  EXPECT_NEAR(GfFxPeriod(l.delay, 1024.0), period, 0.015 * period);
  EXPECT_NEAR(GfFxPeriod(r.delay, 1024.0), period, 0.015 * period);
  // The right voice crosses a quarter cycle after the left one.
  EXPECT_NEAR(Lead(r.delay, l.delay, 1024.0, period), 0.25, 0.03);
  double lo = 1e9, hi = -1e9;
  for (double d : l.delay) {
    lo = std::fmin(lo, d);
    hi = std::fmax(hi, d);
  }
  // The two smoothers round the triangle off a little.
  EXPECT_GT(hi - lo, 200.0);
  EXPECT_LT(hi - lo, 255.5);
}

// Only the high band is modulated: a sine well below the split point comes
// out steady, one above it swings with the LFO.
TEST(GfFxHarmonicChorus, CrossoverKeepsTheLowBandSteady)
{
  struct Case {
    int split;
    double hz;
    int depth;
    double minSwing, maxSwing;  // (max - min) / (max + min) of the output level
  };
  const Case cases[] = {
      {18, 100.0, 100, 0.0, 0.05},
      {0, 4000.0, 100, 0.2, 1.0},
      {0, 4000.0, 0, 0.0, 0.02},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(24);
    GfFxApply(fx.get(), {{23, 60}, {24, c.depth}, {25, c.split}});
    constexpr int kFrames = 90000, kWindow = 1024;
    std::vector<float> l(kFrames), r(kFrames);
    for (int i = 0; i < kFrames; ++i) l[i] = r[i] = 0.2f * static_cast<float>(std::sin(2.0 * kPi * c.hz * i / 31250.0));
    GfFxRun(fx.get(), GFFxForm::SSE2, l, r);
    double lo = 1e9, hi = 0.0;
    for (int w = 25000; w + kWindow <= kFrames; w += kWindow) {
      double e = 0.0;
      for (int i = w; i < w + kWindow; ++i) e += static_cast<double>(l[i]) * l[i];
      lo = std::fmin(lo, e);
      hi = std::fmax(hi, e);
    }
    const double swing = (std::sqrt(hi) - std::sqrt(lo)) / (std::sqrt(hi) + std::sqrt(lo));
    EXPECT_GE(swing, c.minSwing) << "split " << c.split << " at " << c.hz << " Hz";
    EXPECT_LE(swing, c.maxSwing) << "split " << c.split << " at " << c.hz << " Hz";
  }
}

TEST(GfFxHarmonicChorus, FootswitchAndTexts)
{
  struct Case {
    int enable, footswitch;
    bool dry;
  };
  for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false}}) {
    auto fx = GfFxMake(24);
    GfFxApply(fx.get(), {{20, c.enable}, {2, c.footswitch}});
    GfFxRunSilence(fx.get(), GFFxForm::SSE2, 6000);
    EXPECT_EQ(fx->GetParameter(kGFFxParamDryWet), c.dry ? 0.0f : 1.0f);
    const GfFxResponse r = GfFxStepResponse(fx.get(), 2000, 0.1f, 0.1f);
    if (c.dry) {
      EXPECT_NEAR(r.out[0][1500], kUpper * 0.1, 1e-7);
    } else {
      EXPECT_GT(std::fabs(r.out[0][1500] - kUpper * 0.1), 1e-3);
    }
  }
  GfFxExpectTexts({
      {24, 25, 0, "Split Point", "160.0", "Hz"},
      {24, 25, 7, "Split Point", "800.0", "Hz"},
      {24, 25, 8, "Split Point", "1.00K", "Hz"},
      {24, 25, 18, "Split Point", "10.00K", "Hz"},
      {24, 23, 35, "Lfo Rate", "1.24", "Hz"},
      {24, 20, 0, "Footswitch", "DISABLE", ""},
      {24, 21, 22, "Delay Left", "     22", "mS"},
      {24, 24, 100, "Lfo Depth", "    100", ""},
      {24, 8, 2, "Lfo Rate Src", "AT", ""},
      {24, 13, -7, "Lfo Depth Amt", "     -7", ""},
      {24, 14, 5, "Lfo Depth Value", "      5", ""},
      {24, 5, 3, "(Reserved)", "N/A", ""},
      {24, 16, 1, "(DMod4 Src)", "WHEEL", ""},
      {24, 26, 0, "", "", ""},
  });
  auto fx = GfFxMake(24);
  // Slots 1 and 2 default to aftertouch, with amounts 7 and -7.
  EXPECT_EQ(fx->NormalToValue(8, fx->GetParameterDefault(8)), 2);
  EXPECT_EQ(fx->NormalToValue(12, fx->GetParameterDefault(12)), 2);
  EXPECT_EQ(fx->NormalToValue(9, fx->GetParameterDefault(9)), 7);
  EXPECT_EQ(fx->NormalToValue(13, fx->GetParameterDefault(13)), -7);
  EXPECT_EQ(fx->GetParameterDefault(kGFFxParamDryWet), 1.0f);
  EXPECT_EQ(fx->NormalToValue(23, fx->GetParameterDefault(23)), 35);
  EXPECT_EQ(fx->NormalToValue(25, fx->GetParameterDefault(25)), 1);
  EXPECT_EQ(fx->SetParameter(26, 0.75f, 0), 0.75f);
  EXPECT_EQ(GFFxSplitCoefTable[0], -511.0f / 512);
  EXPECT_EQ(GFFxSplitCoefTable[18], 118.0f / 512);
}

// The harmonic chorus drives its own Dry/Wet from the footswitch. While the
// processor fades it out for another type, footswitch changes must not
// bring the wet level back, or the switch would never complete.
TEST(GfFxHarmonicChorus, FootswitchDuringAFadeOutKeepsTheFade)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  GfFxNoise noise(21);
  for (int i = 0; i < GfFxRig::kMax; ++i) r.in[0][i] = r.in[1][i] = noise.Next(0.3f);
  r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select, 24, 0);
  r.Block();
  r.fx.SetTargetParameterValue(kGFFxTargetFx1, 20, 1, 0);  // footswitch enabled
  r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFootswitch, 1, 0);
  r.Settle(300);
  ASSERT_GT(r.fx.ActiveEffect(0)->WetLevel(), 0.99f);
  r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select, kGFFxTypeNoEffect, 0);
  int n = 0;
  for (; n < 400 && r.fx.ActiveEffect(0) != r.fx.Instance(0, kGFFxTypeNoEffect); ++n) {
    r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFootswitch, (n / 3) % 2, 0);
    r.Block();
  }
  EXPECT_EQ(r.fx.ActiveEffect(0), r.fx.Instance(0, kGFFxTypeNoEffect));
  EXPECT_LT(n, 60);
}

// ---------------------------------------------------------------------------
// Chorus or flanger plus stereo delay.

TEST(GfFxChorusDelay, ModulatedSectionLfo)
{
  constexpr int kRate = 40;
  const double period = kCycle / GFFxRateIncrements[kRate];
  const uint32_t inc = static_cast<uint32_t>(GFFxRateIncrements[kRate]);
  for (int type : {37, 38}) {
    for (int out = 0; out < 2; ++out) {
      auto fx = GfFxMake(type);
      // [F] 10 ms, depth 100; the delay section passes it through.
      GfFxApply(fx.get(), {{20, 10}, {21, kRate}, {22, 100}, {23, 0}, {24, 0}, {28, 0}, {29, 0}});
      const GfFxEchoes e = GfFxImpulseEchoes(fx.get(), 100, 1024, 0, out, 309, 575);
      double worst = 0.0;
      for (size_t k = 0; k < e.delay.size(); ++k) {
        const double expected = EchoDelay(e.impulse[k], 313, inc, out == 0 ? 0 : 96, GFFxTriangleTable, nullptr, 0.0, 255.5);
        worst = std::fmax(worst, std::fabs(e.delay[k] - expected));
      }
      EXPECT_LT(worst, 0.1) << type << " output " << out;
      EXPECT_NEAR(GfFxPeriod(e.delay, 1024.0), period, 0.01 * period) << type << " output " << out;
    }
  }
}

// The sections in series, from step responses with the LFO at depth 0 and a
// flat equalizer: the mono sum through the modulated line (in phase or
// opposite), then the stereo delay with its own mix and feedback.
TEST(GfFxChorusDelay, SectionsDelaysAndFeedback)
{
  struct Case {
    const char* what;
    int type;
    GfFxSettings set;
    std::vector<GfFxEcho> echoes;  // left output; unit: the input through both sections at full weight
    double plateau;                // left output before the first echo, units
  };
  const double fF = -0.9 * kFbScale, fD = 0.6 * kFbScale;
  const double q = 0.25 * kUpper;          // the equalized sum at full weight
  const double d = 0.5 * kUpper * kUpper;  // the chorus section's output through the delay line
  const double dry50 = kUpper - 0.5;
  const Case cases[] = {
      {"chorus: modulated echo at 50 ms", 37, {{20, 50}, {22, 0}, {23, 0}, {24, 0}}, {{1563, 0, q}}, q},
      {"flanger: the echo less the signal", 38, {{20, 10}, {22, 0}, {23, 0}, {24, 0}}, {{313, 0, q}}, -q},
      {"[F] feedback -90", 38, {{20, 10}, {22, 0}, {23, -90}, {24, 0}}, {{313, 0, q}, {626, 0, q * fF}}, -q},
      {"[D] delay 100 ms, wet", 37, {{20, 0}, {22, 0}, {23, 0}, {24, 100}, {25, 100}, {27, 0}}, {{3126, 0, d}}, 0.0},
      {"[D] delay 450 ms", 37, {{20, 0}, {22, 0}, {23, 0}, {24, 100}, {25, 450}, {27, 0}}, {{14063, 0, d}}, 0.0},
      {"[D] feedback 60", 37, {{20, 0}, {22, 0}, {23, 0}, {24, 100}, {25, 100}, {27, 60}},
       {{3126, 0, d}, {6252, 0, d * kUpper * fD}, {9378, 0, d * kUpper * fD * kUpper * fD}}, 0.0},
      {"[D] mix 50: half the section, half the echo", 38, {{20, 10}, {22, 0}, {23, 0}, {24, 50}, {25, 100}, {27, 0}},
       {{313, 0, dry50 * 0.25}}, -dry50 * 0.25},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    GfFxApply(fx.get(), {{28, 0}, {29, 0}});
    GfFxApply(fx.get(), c.set);
    const GfFxResponse r = GfFxStepResponse(fx.get(), 15000, 0.2f, 0.0f);
    // Out = input x (1 - wet) + wet x mix, with the equalizer passing a
    // quarter of the mono sum.
    const double wet = fx->Common().level[0];
    const double unit = wet * 0.2;
    EXPECT_NEAR(r.out[0][200], (kUpper - wet) * 0.2 + unit * c.plateau, 2e-4) << c.what;
    GfFxExpectEchoes(r, c.echoes, unit, c.what);
  }
}

// "[D]Fsw Sample" enabled and the footswitch released: the line keeps what
// it holds, losing 0.2 % a pass, and takes nothing new in.
TEST(GfFxChorusDelay, FootswitchFreezesTheDelayLine)
{
  for (int enable : {1, 0}) {
    auto fx = GfFxMake(37);
    GfFxApply(fx.get(), {{20, 0}, {22, 0}, {23, 0}, {24, 100}, {25, 100}, {26, enable}, {27, 0}, {28, 0}, {29, 0}});
    GfFxSet(fx.get(), kGFFxParamFootswitch, 1);
    GfFxRunSilence(fx.get(), GFFxForm::SSE2, 8000);
    constexpr int kFrames = 4 * 3126 + 400;
    std::vector<float> l(kFrames, 0.0f), r(kFrames, 0.0f);
    l[0] = 0.5f;
    l[4000] = 0.5f;  // arrives while frozen
    std::vector<float> head(l.begin(), l.begin() + 200), headR(200, 0.0f);
    GfFxRun(fx.get(), GFFxForm::SSE2, head, headR);
    GfFxSet(fx.get(), kGFFxParamFootswitch, 0);
    std::vector<float> tail(l.begin() + 200, l.end()), tailR(kFrames - 200, 0.0f);
    GfFxRun(fx.get(), GFFxForm::SSE2, tail, tailR);
    auto energy = [&](int from) {
      double e = 0.0;
      for (int i = from - 4; i < from + 8; ++i) e += std::fabs(tail[i - 200]);
      return e;
    };
    const double first = energy(3126), second = energy(2 * 3126), third = energy(3 * 3126);
    EXPECT_GT(first, 0.1) << enable;
    if (enable) {
      EXPECT_NEAR(second / first, kUpper, 1e-3);
      EXPECT_NEAR(third / second, kUpper, 1e-3);
      EXPECT_LT(energy(4000 + 3126), 1e-6);  // the second impulse never got in
    } else {
      // No feedback: one echo only (the open gate settles a few 1e-5 short
      // of full, which leaves that much of the line in it).
      EXPECT_LT(second, 1e-4 * first);
      EXPECT_GT(energy(4000 + 3126), 0.1);
    }
  }
}

TEST(GfFxChorusDelay, ParametersPerType)
{
  GfFxExpectDefaults({
      {37, 20, 11}, {37, 21, 30}, {37, 23, 10}, {37, 24, 30}, {37, 25, 110}, {37, 27, -10}, {37, 28, 2}, {38, 20, 0},
      {38, 21, 10}, {38, 23, -90}, {38, 24, 50}, {38, 25, 400}, {38, 27, 60}, {38, 29, 0}
  });
  for (int type : {37, 38}) {
    auto fx = GfFxMake(type);
    EXPECT_EQ(static_cast<CGFFxChorusDelayEq*>(fx.get())->State()->sign, type == 37 ? 1.0f : -1.0f);
  }
  GfFxExpectTexts({
      {38, 20, 50, "[F]Delay Time", "     50", "mS"},
      {38, 21, 100, "[F]Lfo Rate", "30.00", "Hz"},
      {38, 21, 1, "[F]Lfo Rate", "0.03", "Hz"},
      {38, 22, 0, "[F]Depth", "      0", ""},
      {38, 24, 0, "[D]Dry/Wet Mix", "DRY", ""},
      {38, 24, 100, "[D]Dry/Wet Mix", "WET", ""},
      {38, 24, 30, "[D]Dry/Wet Mix", "70/30", ""},
      {38, 25, 450, "[D]Delay Time", "    450", "mS"},
      {38, 26, 1, "[D]Fsw Sample", "ENABLE", ""},
      {38, 27, -100, "[D]Feedback", "   -100", ""},
      {38, 29, 12, "High EQ", "     12", "dB"},
      {38, 6, 3, "(Reserved)", "      3", ""},
      {38, 8, 1, "(DMod2 Src)", "WHEEL", ""},
      {38, 30, 0, "", "", ""},
  });
  auto fx = GfFxMake(38);
  GfFxSet(fx.get(), 22, 100);
  EXPECT_EQ(static_cast<CGFFxChorusDelayEq*>(fx.get())->State()->depth[1], 255.5f);
}
