// The distortion family (types 29, 30) and the distortion half of the
// delay/distortion types (43, 44): the drive of "Edge", the transfer curve
// measured with steady inputs, the "Level", the constant the shaper leaves in
// silence, the resonance loop's echoes and the footswitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxDelayDistortion.h"
#include "glideformer/fx/GFFxDistortionFilterEq.h"
#include "paramvalues/ParamValues.h"

namespace {

constexpr double kUpper = 0.998046875;
constexpr double kCeiling = 0.990234375;

// The soft clipper's curve, in double precision.
double Shape(double w, double drive)
{
  const double t = kUpper + std::max(std::fabs(w) * drive, -kUpper);
  const double s = kCeiling - kUpper * t * t * t * t;
  return std::signbit(w) ? -s : s;
}

// Gain at 0 Hz of a shelf stage at the 1 kHz corner.
double ShelfDcGain(int gain, bool low) { return GfFxShelfResponse(low, gain, 17, 1.0).real(); }

bool IsDelayDistortion(int type) { return type == 43 || type == 44; }

double Curve(int level)  // the level curve read at level / 10
{
  static const double kW[12] = {0, 27, 57, 94, 142, 256, 370, 418, 454, 485, 511, 511};
  const double x = level * 0.1;
  const int i = std::min(static_cast<int>(x + 1e-9), 10);
  return (kW[i] + (kW[i + 1] - kW[i]) * (x - i)) / 512.0;
}

}  // namespace

TEST(GfFxDistortion, EdgeSetsTheDrive)
{
  struct Case {
    int edge;
    double drive;
  };
  const double g = 1.998046875;
  const Case cases[] = {
      {1, -kUpper},
      {51, -kUpper * std::pow(1.5, 4)},
      {101, -kUpper * std::pow(g, 4)},  // about -15.9
      {102, -kUpper * std::pow(g, 4) * std::pow(1.08203125, 2)},
      {111, -kUpper * std::pow(g, 4) * std::pow(g, 2)},  // about -63.5
  };
  for (const Case& c : cases) EXPECT_NEAR(GFFxEdgeDrive(c.edge), c.drive, 1e-5 * std::fabs(c.drive)) << c.edge;
  EXPECT_NEAR(GFFxEdgeDrive(101), -15.9, 0.05);
  EXPECT_NEAR(GFFxEdgeDrive(111), -63.5, 0.1);
}

class GfFxDistortionForms : public ::testing::TestWithParam<GFFxForm> {};

// A steady input settles to the shaper's curve of the filtered input, scaled
// by the level and the shelves' gain at 0 Hz, blended with the dry input.
TEST_P(GfFxDistortionForms, SteadyInputFollowsTheTransferCurve)
{
  struct Case {
    int type, edge, hotSpot, level, lowEq, highEq;
    double x;
  };
  const Case cases[] = {
      {29, 1, 100, 100, 0, 0, 0.1},     {29, 50, 100, 100, 0, 0, 0.1},   {29, 111, 100, 100, 0, 0, 0.02},
      {29, 111, 100, 100, 0, 0, 0.3},   {29, 101, 50, 100, 0, 0, -0.2},  {29, 60, 50, 25, 6, -6, 0.05},
      {29, 30, 100, 0, 0, 0, 0.2},      {29, 80, 10, 70, -12, 12, -0.15}, {30, 20, 0, 35, 3, 0, 0.004},
      {43, 111, 100, 100, 0, 0, 0.1},   {43, 50, 50, 100, 0, 0, 0.2},    {43, 1, 1, 100, 0, 0, -0.3},
      {44, 50, 90, 15, 0, 0, 0.25},     {44, 111, 20, 60, 0, 0, -0.01},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    ASSERT_TRUE(fx);
    double filterGain, level, cf;
    if (IsDelayDistortion(c.type)) {
      GfFxSet(fx.get(), CGFFxDelayDistortion::kEdge, c.edge);
      GfFxSet(fx.get(), CGFFxDelayDistortion::kHotSpot, c.hotSpot);
      GfFxSet(fx.get(), CGFFxDelayDistortion::kResonance, 0);
      GfFxSet(fx.get(), CGFFxDelayDistortion::kLevel, c.level);
      cf = std::clamp(c.hotSpot * 0.01, 0.001953125, kUpper) * 0.5 - 1.0;
      level = std::min(c.level * 0.01, kUpper);
      filterGain = 1.0;  // the post filter passes 0 Hz unchanged
    } else {
      GfFxSet(fx.get(), CGFFxDistortionFilterEq::kMix, 10);
      GfFxSet(fx.get(), CGFFxDistortionFilterEq::kEdge, c.edge);
      GfFxSet(fx.get(), CGFFxDistortionFilterEq::kHotSpot, c.hotSpot);
      GfFxSet(fx.get(), CGFFxDistortionFilterEq::kResonance, 0);
      GfFxSet(fx.get(), CGFFxDistortionFilterEq::kLevel, c.level);
      GfFxSet(fx.get(), CGFFxDistortionFilterEq::kLowEq, c.lowEq);
      GfFxSet(fx.get(), CGFFxDistortionFilterEq::kHighEq, c.highEq);
      cf = std::clamp(c.hotSpot * 0.01, 0.001953125, 1.0) - 1.0;
      level = Curve(c.level);
      filterGain = 2.0 * ShelfDcGain(c.lowEq, true) * ShelfDcGain(c.highEq, false);
    }
    GfFxRunSilence(fx.get(), GetParam(), 8000);
    // The "Hot Spot" coefficient is a smoothed level of its own.
    if (!IsDelayDistortion(c.type)) {
      EXPECT_NEAR(fx->Common().level[1], cf, 1e-4) << "hot spot " << c.hotSpot;
      EXPECT_NEAR(fx->Common().level[2], level, 1e-4) << "level " << c.level;
    }
    std::vector<float> l(6000, static_cast<float>(c.x)), r = l;
    GfFxRun(fx.get(), GetParam(), l, r);
    // The right input is doubled in the combination types, the two inputs
    // summed in the distortion types: the resonator sees 2x either way.
    const double lowpass = (1.0 + cf) / (1.0 + 0.966796875 * cf);
    const double wet = Shape(2.0 * c.x * lowpass, GFFxEdgeDrive(c.edge)) * level * filterGain;
    const double s0 = fx->WetLevel();
    const double mix = IsDelayDistortion(c.type) ? 1.0 : kUpper;  // "Dry/Wet Mix" 10
    const double expected = s0 * mix * (wet - c.x) + kUpper * c.x;
    const float got = IsDelayDistortion(c.type) ? r.back() : l.back();
    EXPECT_NEAR(got, expected, 2e-5 + 2e-4 * std::fabs(wet))
        << "type " << c.type << " edge " << c.edge << " hot spot " << c.hotSpot << " level " << c.level << " x "
        << c.x;
    if (!IsDelayDistortion(c.type)) {
      EXPECT_EQ(l.back(), r.back());  // one wet signal for both channels
    }
  }
}

// Silence in leaves the shaper's constant ceiling - 0.998046875^5 (about
// -3.8e-5) times the level, passed by the shelves at 0 Hz: a steady offset,
// nothing that moves.
TEST_P(GfFxDistortionForms, SilenceLeavesTheShapersConstant)
{
  const double shaped0 = kCeiling - std::pow(kUpper, 5);
  EXPECT_NEAR(shaped0, -3.8e-5, 1e-6);
  for (int type : {29, 30, 43, 44}) {
    auto fx = GfFxMake(type);
    GfFxRunSilence(fx.get(), GetParam(), 20000);
    std::vector<float> l(2000, 0.0f), r(2000, 0.0f);
    GfFxRun(fx.get(), GetParam(), l, r);
    const double s0 = fx->WetLevel();
    double expected;
    const std::vector<float>& wetSide = IsDelayDistortion(type) ? r : l;
    if (IsDelayDistortion(type)) {
      const int level = GfFxGet(fx.get(), CGFFxDelayDistortion::kLevel);
      expected = s0 * shaped0 * level * 0.01;
      for (float v : l) ASSERT_EQ(v, 0.0f) << "the delay half stays silent, type " << type;
    } else {
      const int level = GfFxGet(fx.get(), CGFFxDistortionFilterEq::kLevel);
      const double eq = 2.0 * ShelfDcGain(GfFxGet(fx.get(), CGFFxDistortionFilterEq::kLowEq), true) *
                        ShelfDcGain(GfFxGet(fx.get(), CGFFxDistortionFilterEq::kHighEq), false);
      expected = s0 * kUpper * shaped0 * Curve(level) * eq;
      EXPECT_EQ(l, r);
    }
    const auto [lo, hi] = std::minmax_element(wetSide.begin(), wetSide.end());
    EXPECT_NEAR(*lo, expected, 0.02 * std::fabs(expected)) << "type " << type;
    EXPECT_LT(*hi - *lo, 1e-9) << "type " << type;
  }
}

// With "Hot Spot" 100 both all-pass sections are one-frame delays, so the
// resonator is u[n] = x[n] - (Resonance / 100) u[n - 3]: a small impulse
// comes back every three frames, shaped, scaled by the level and the flat
// 0 dB shelves.
TEST_P(GfFxDistortionForms, ResonanceEchoesEveryThreeFrames)
{
  for (int resonance : {0, 50, 80, 100}) {
    auto fx = GfFxMake(29);
    GfFxSet(fx.get(), CGFFxDistortionFilterEq::kMix, 10);
    GfFxSet(fx.get(), CGFFxDistortionFilterEq::kEdge, 1);
    GfFxSet(fx.get(), CGFFxDistortionFilterEq::kHotSpot, 100);
    GfFxSet(fx.get(), CGFFxDistortionFilterEq::kResonance, resonance);
    GfFxSet(fx.get(), CGFFxDistortionFilterEq::kLevel, 100);
    GfFxSet(fx.get(), CGFFxDistortionFilterEq::kLowEq, 0);
    GfFxSet(fx.get(), CGFFxDistortionFilterEq::kHighEq, 0);
    GfFxRunSilence(fx.get(), GetParam(), 8000);
    std::vector<float> l(64, 0.0f), r(64, 0.0f);
    l[32] = r[32] = 0.001f;
    GfFxRun(fx.get(), GetParam(), l, r);
    const double quiet = l[31];  // the steady output of silence
    const double s0 = fx->WetLevel();
    const double gain = s0 * kUpper * 2.0 * ShelfDcGain(0, true) * ShelfDcGain(0, false) * fx->Common().level[2];
    const double fb = -std::min(resonance * 0.01, kUpper);
    const double drive = GFFxEdgeDrive(1);
    double u = 0.002;
    for (int n = 2; n < 32; ++n) {
      double expected = 0.0;
      if ((n - 2) % 3 == 0) {
        expected = gain * (Shape(u, drive) - Shape(0.0, drive));
        u = fb == 0.0 ? 0.0 : u * fb;  // a zero stays a positive zero
      }
      EXPECT_NEAR(l[32 + n] - quiet, expected, 2e-6 + 2e-3 * std::fabs(expected))
          << "resonance " << resonance << " frame " << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxDistortionForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

// "Footswitch" ENABLE: the released footswitch bypasses the effect (dry
// output after the smoother), the pressed one brings it in; DISABLE keeps it
// in whatever the footswitch does. The delay/distortion types ignore the
// footswitch.
TEST(GfFxDistortion, FootswitchBypassesWhenEnabled)
{
  struct Case {
    int type, enableIndex, enable, footswitch;
    bool wet;
  };
  const Case cases[] = {
      {29, 21, 1, 0, false}, {29, 21, 1, 1, true}, {29, 21, 0, 0, true}, {29, 21, 0, 1, true},
      {30, 21, 1, 0, false}, {31, 21, 1, 0, false}, {31, 21, 1, 1, true}, {32, 21, 0, 0, true},
      {43, -1, 0, 0, true},  {43, -1, 0, 1, true},  {44, -1, 0, 1, true},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    if (c.enableIndex >= 0) GfFxSet(fx.get(), c.enableIndex, c.enable);
    GfFxSet(fx.get(), kGFFxParamFootswitch, 1 - c.footswitch);
    GfFxSet(fx.get(), kGFFxParamFootswitch, c.footswitch);
    GfFxRunSilence(fx.get(), GFFxForm::SSE2, 6000);
    if (c.wet)
      EXPECT_NEAR(fx->WetLevel(), kUpper, 1e-4) << "type " << c.type << " enable " << c.enable << " fsw " << c.footswitch;
    else
      EXPECT_LT(fx->WetLevel(), 1e-4) << "type " << c.type << " enable " << c.enable << " fsw " << c.footswitch;
    EXPECT_EQ(GfFxGet(fx.get(), kGFFxParamDryWet), c.wet ? 100 : 0) << "type " << c.type;
  }
}

// The footswitch reaches an instance while it fades out for a type switch;
// the fade goes on and the switch completes. The rotary speaker (33) has its
// "Footswitch" at the same index.
TEST(GfFxDistortion, FootswitchDuringATypeSwitchLetsTheSwitchComplete)
{
  for (int type : {29, 30, 31, 32, 33}) {
    for (int enable : {0, 1}) {
      GfFxRig r;
      ASSERT_TRUE(r.created);
      r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select, type, 0);
      r.Settle(10);
      ASSERT_EQ(r.fx.ActiveEffect(0), r.fx.Instance(0, type));
      r.fx.SetTargetParameterValue(kGFFxTargetFx1, 21, enable, 0);
      r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFootswitch, 1, 0);
      r.Settle(200);
      r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select, 0, 0);
      r.Block();
      r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFootswitch, 0, 0);
      r.Block();
      r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFootswitch, 1, 0);
      const int blocks = r.BlocksUntil([&] { return r.fx.ActiveEffect(0) == r.fx.Instance(0, 0); }, 2000);
      EXPECT_GT(blocks, 0) << "type " << type << " enable " << enable;
    }
  }
}
