// The processor: routing laws through No Effect, Mix3/Mix4, output level,
// type and routing switches, timed changes, and the cases where the plain
// reading of the design loses or leaks signal or settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "GfFxTestUtil.h"
#include "glideformer/fx/GFFxExciterEq.h"
#include "glideformer/fx/GFFxMemory.h"
#include "glideformer/fx/GFFxTables.h"

namespace {

constexpr double kUpper = 0.998046875;
// With truncating arithmetic every smoothed gain settles a few 1e-5 below
// its target; levels through two gains are checked to this tolerance.
constexpr double kTol = 1.5e-4;
double Curve(int level) { return level == 0 ? 0.0 : GFFxWetCurve[level - 1]; }

void SetOwn(GfFxRig& r, int index, int value) { r.fx.SetTargetParameterValue(kGFFxTargetProcessor, index, value, 0); }

// Switches the routing and runs until it is in effect.
void Route(GfFxRig& r, int routing)
{
  SetOwn(r, kGFFxProcRouting, routing);
  ASSERT_GT(r.BlocksUntil([&] { return r.fx.ActiveRouting() == routing; }), 0);
}

const char* Display(CGFFxProcessor& fx, int index)
{
  static char text[kGFFxTextSize];
  fx.GetParameterDisplay(index, text);
  return text;
}

}  // namespace

class GfFxProcessorForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxProcessorForms, RoutingLawsThroughNoEffect)
{
  const float A = 0.1f, B = 0.2f, C = 0.3f, D = -0.4f;
  struct Case {
    int routing, mix3, mix4;
  };
  const Case cases[] = {{0, 1, 11}, {0, 11, 1}, {0, 0, 11}, {0, 6, 6}, {0, 3, 0},
                        {1, 11, 11}, {1, 1, 1}, {1, 0, 6}, {1, 8, 3}};
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.fx.ForceForm(GetParam());
  r.Fill(A, B, C, D);
  for (const Case& c : cases) {
    if (r.fx.ActiveRouting() != c.routing) Route(r, c.routing);
    SetOwn(r, kGFFxProcMix3Level, c.mix3);
    SetOwn(r, kGFFxProcMix4Level, c.mix4);
    r.Settle(200);
    const double t3 = Curve(c.mix3), t4 = Curve(c.mix4);
    const double a3 = c.mix3 ? kUpper - t3 : 0.0, b3 = c.mix3 ? t3 : 0.0;
    const double a4 = c.mix4 ? kUpper - t4 : 0.0, b4 = c.mix4 ? t4 : 0.0;
    double L, R;
    if (c.routing == 0) {  // FX2's pair panned into the main pair
      L = A + a3 * C + a4 * D;
      R = B + b3 * C + b4 * D;
    } else {  // direct share plus the share sent through FX2
      L = C * a3 + (A + b3 * C);
      R = D * a4 + (B + b4 * D);
    }
    const int i = 17;
    EXPECT_NEAR(r.out[0][i], L, kTol) << c.routing << " " << c.mix3 << "/" << c.mix4;
    EXPECT_NEAR(r.out[1][i], R, kTol) << c.routing << " " << c.mix3 << "/" << c.mix4;
    EXPECT_NEAR(r.out[2][i], C, kTol);
    EXPECT_NEAR(r.out[3][i], D, kTol);
    // Buses C and D hold the gain-scaled inputs in both routings, for the
    // effects that read them as side chain or modulator.
    EXPECT_NEAR(r.fx.State()->bus[2][i], C, kTol);
    EXPECT_NEAR(r.fx.State()->bus[3][i], D, kTol);
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxProcessorForms,
                         ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2), GfFxFormName);

TEST(GfFxProcessor, MixModulationOutputLevelAndClip)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.Fill(0.0f, 0.0f, 0.5f, 0.0f);
  // Mix3 at "LEFT", driven fully toward the right by the wheel.
  SetOwn(r, kGFFxProcMix3Src, 1);
  SetOwn(r, kGFFxProcMix3Amt, 15);
  r.fx.SetModSourceValue(1, 1.0f, 0);
  r.Settle(200);
  EXPECT_NEAR(r.out[0][5], 0.5 * (kUpper - 0.9921875), kTol);
  EXPECT_NEAR(r.out[1][5], 0.5 * 0.9921875, kTol);
  // Source "NONE" never modulates, whatever value arrives for it.
  SetOwn(r, kGFFxProcMix3Src, 0);
  r.fx.SetModSourceValue(0, 1.0f, 0);
  SetOwn(r, kGFFxProcMix3Val, 127);
  r.Settle(200);
  EXPECT_NEAR(r.out[0][5], 0.5 * kUpper, kTol);
  EXPECT_NEAR(r.out[1][5], 0.0, kTol);

  // Output level: the square of the master level; the main pair is clipped,
  // the second pair is not.
  r.Fill(0.4f, 3.0f, 3.0f, -2.0f);
  SetOwn(r, kGFFxProcMix3Level, 0);
  SetOwn(r, kGFFxProcMix4Level, 0);
  r.fx.SetMasterLevel(0.5f, 0);
  EXPECT_EQ(r.fx.GetMasterLevel(), 0.5f);
  r.Settle(200);
  EXPECT_NEAR(r.out[0][5], 0.4 * 0.25, kTol);
  EXPECT_NEAR(r.out[1][5], 0.75, kTol);
  r.fx.SetMasterLevel(1.0f, 0);
  r.Settle(200);
  EXPECT_EQ(r.out[1][5], 1.0f);
  EXPECT_NEAR(r.out[2][5], 3.0, 3 * kTol);
  EXPECT_NEAR(r.out[3][5], -2.0, 2 * kTol);
}

TEST(GfFxProcessor, TimedChangesLandOnTheirFrame)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.Fill(0.5f, 0.5f, 0.0f, 0.0f);
  r.Settle(300);
  r.fx.SetMasterLevel(0.0f, 10);
  r.Block();
  EXPECT_NEAR(r.out[0][9], 0.5, kTol);
  EXPECT_NEAR(r.out[0][10], 0.5 * 0.995, kTol);
  // Timed past the block's end: applied at its end, not lost.
  r.fx.SetMasterLevel(1.0f, 40);
  r.Block();
  r.Settle(400);
  EXPECT_NEAR(r.out[0][31], 0.5, 1e-4);

  // An effect parameter timed into the block, against a twin without it.
  GfFxRig a, twin;
  ASSERT_TRUE(a.created && twin.created);
  for (GfFxRig* x : {&a, &twin}) {
    SetOwn(*x, kGFFxProcFx1Select, kGFFxTypeStereoEnhancer);
    GfFxNoise noise(7);
    for (int i = 0; i < GfFxRig::kMax; ++i) x->in[0][i] = x->in[1][i] = noise.Next(0.2f);
    x->Settle(300);
  }
  a.fx.SetTargetParameterValue(kGFFxTargetFx1, kGFFxParamDryWet, 0, 5);
  a.Block();
  twin.Block();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.out[0][i], twin.out[0][i]) << i;
  EXPECT_NE(a.out[0][5], twin.out[0][5]);
}

TEST(GfFxProcessor, TypeSwitchFadesAndEndsInNewType)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  GfFxNoise noise(3);
  for (int i = 0; i < GfFxRig::kMax; ++i) r.in[0][i] = r.in[1][i] = noise.Next(0.3f);
  r.Settle(50);
  // Out of No Effect: after exactly one block. A value set while switching
  // is reported from the store and reaches the new instance.
  SetOwn(r, kGFFxProcFx1Select, kGFFxTypeStereoEnhancer);
  r.fx.SetTargetParameterValue(kGFFxTargetFx1, 21, 33, 0);
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetFx1, 21), 33);
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetFx1, 23), 50);  // the new type's default
  r.Block();
  CGFFxAlgorithm* enhancer = r.fx.Instance(0, kGFFxTypeStereoEnhancer);
  ASSERT_EQ(r.fx.ActiveEffect(0), enhancer);
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetFx1, 21), 33);
  EXPECT_FALSE(enhancer->IsFading());
  r.Settle(300);

  // Out of the enhancer: when its wet level has glided to 0.01.
  SetOwn(r, kGFFxProcFx1Select, kGFFxTypeNoEffect);
  const int frames = GfFxFramesToQuiet(enhancer->WetLevel(), r.fx.Form());
  const int expected = (frames + 31) / 32;
  EXPECT_EQ(r.BlocksUntil([&] { return r.fx.ActiveEffect(0) == r.fx.Instance(0, 0); }), expected);
  EXPECT_EQ(r.fx.SelectedType(0), 0);
  // The input gains come back.
  EXPECT_EQ(r.fx.State()->inInc[0], GFFxSmoothInc(kGFFxCoef, 1.0f));

  // Selecting the active type again restarts it from its defaults.
  SetOwn(r, kGFFxProcFx1Select, kGFFxTypeStereoEnhancer);
  r.Block();
  r.fx.SetTargetParameterValue(kGFFxTargetFx1, 21, 10, 0);
  SetOwn(r, kGFFxProcFx1Select, kGFFxTypeStereoEnhancer);
  ASSERT_GT(r.BlocksUntil([&] { return !r.fx.ActiveEffect(0)->IsFading(); }), 0);
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetFx1, 21), 80);
}

TEST(GfFxProcessor, RoutingSwitchFadesAndRestoresRoutingDefaults)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.Fill(0.3f, 0.3f, 0.3f, 0.3f);
  r.Settle(300);
  EXPECT_EQ(r.fx.ActiveRouting(), kGFFxRoutingParallel);
  SetOwn(r, kGFFxProcMix3Level, 6);
  SetOwn(r, kGFFxProcMix3Src, 2);
  SetOwn(r, kGFFxProcRouting, kGFFxRoutingSeries);
  // The displays follow the routing in effect until the switch completes.
  EXPECT_STREQ(Display(r.fx, kGFFxProcMix4Level), "RIGHT");
  float loudest = 0.0f;
  for (int k = 0; k < 4; ++k) loudest = std::fmax(loudest, r.fx.State()->inGain[k]);
  const int expected = (GfFxFramesToQuiet(loudest, r.fx.Form()) + 31) / 32;
  EXPECT_EQ(r.BlocksUntil([&] { return r.fx.ActiveRouting() == kGFFxRoutingSeries; }), expected);
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcMix3Level), 11);
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcMix4Level), 11);
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcMix3Src), 0);
  EXPECT_STREQ(Display(r.fx, kGFFxProcMix3Level), "WET");
  SetOwn(r, kGFFxProcMix3Level, 1);
  EXPECT_STREQ(Display(r.fx, kGFFxProcMix3Level), "DRY");
  SetOwn(r, kGFFxProcMix3Level, 3);
  EXPECT_STREQ(Display(r.fx, kGFFxProcMix3Level), "8/2");
  SetOwn(r, kGFFxProcMix3Level, 0);
  EXPECT_STREQ(Display(r.fx, kGFFxProcMix3Level), "OFF");
  // A mix modulated before the change has no source after it: a new amount
  // alone must not bring the old modulation back.
  SetOwn(r, kGFFxProcMix3Src, 1);
  r.fx.SetModSourceValue(1, 1.0f, 0);
  Route(r, kGFFxRoutingParallel);
  SetOwn(r, kGFFxProcMix3Amt, 15);
  EXPECT_EQ(r.fx.State()->mixInc[1], GFFxSmoothInc(kGFFxCoef, 0.0f));
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcMix3Level), 1);
  EXPECT_STREQ(Display(r.fx, kGFFxProcMix3Level), "LEFT");
  EXPECT_STREQ(Display(r.fx, kGFFxProcRouting), "PARALLEL");
}

// A routing change while a slot is still fading must not read the faded
// instance back into the store.
TEST(GfFxProcessor, RoutingChangeKeepsSettingsOfFadingSlots)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.Fill(0.2f, 0.2f, 0.0f, 0.0f);
  SetOwn(r, kGFFxProcFx1Select, kGFFxTypeStereoEnhancer);
  r.fx.SetTargetParameterValue(kGFFxTargetFx1, 21, 33, 0);
  r.Settle(300);
  ASSERT_EQ(r.fx.ActiveEffect(0), r.fx.Instance(0, kGFFxTypeStereoEnhancer));

  // Two toggles in a row: the second one finds both slots fading.
  SetOwn(r, kGFFxProcRouting, kGFFxRoutingSeries);
  r.Block();
  SetOwn(r, kGFFxProcRouting, kGFFxRoutingParallel);
  ASSERT_GT(r.BlocksUntil([&] { return !r.fx.ActiveEffect(0)->IsFading(); }), 0);
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetFx1, kGFFxParamDryWet), 100);
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetFx1, 21), 33);
  r.Settle(300);
  EXPECT_GT(r.fx.ActiveEffect(0)->WetLevel(), 0.99f);

  // A type switch pending when the routing changes: the new type's store wins.
  SetOwn(r, kGFFxProcFx1Select, kGFFxTypeNoEffect);
  SetOwn(r, kGFFxProcRouting, kGFFxRoutingSeries);
  ASSERT_GT(r.BlocksUntil([&] { return r.fx.ActiveRouting() == kGFFxRoutingSeries; }), 0);
  EXPECT_EQ(r.fx.ActiveEffect(0), r.fx.Instance(0, 0));
  EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetFx1, kGFFxParamDryWet), 100);
}

// The synthesizer sends the routing with every performance it loads, so the
// routing often arrives again while it is already in effect, or comes back
// before a switch away from it completed. Whatever the sequence, once the
// switch is over buses C and D carry the gain-scaled inputs again.
TEST(GfFxProcessor, RepeatedRoutingSendsRestoreAllInputGains)
{
  struct Case {
    const char* what;
    std::vector<int> sends;  // routing values, one per block
  };
  const Case cases[] = {
      {"series again", {1}},
      {"series three times", {1, 1, 1}},
      {"series, parallel, series before the switch ends", {1, 0, 1}},
      {"parallel again", {0}},
      {"to series and back before the switch ends", {1, 0}},
  };
  const float A = 0.1f, B = 0.2f, C = 0.3f, D = -0.4f;
  for (const Case& c : cases) {
    GfFxRig r;
    ASSERT_TRUE(r.created);
    r.Fill(A, B, C, D);
    const int first = c.sends.front() == kGFFxRoutingParallel ? kGFFxRoutingParallel : kGFFxRoutingSeries;
    if (r.fx.ActiveRouting() != first) Route(r, first);
    r.Settle(200);
    for (int routing : c.sends) {
      SetOwn(r, kGFFxProcRouting, routing);
      r.Block();
    }
    ASSERT_GT(r.BlocksUntil([&] { return !r.fx.RoutingSwitchPending(); }), 0) << c.what;
    r.Settle(300);
    EXPECT_EQ(r.fx.ActiveRouting(), c.sends.back()) << c.what;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.fx.State()->inInc[k], GFFxSmoothInc(kGFFxCoef, 1.0f)) << c.what << " bus " << k;
    EXPECT_NEAR(r.fx.State()->bus[2][17], C, kTol) << c.what;
    EXPECT_NEAR(r.fx.State()->bus[3][17], D, kTol) << c.what;
    // And the main pair follows the routing's default mix laws.
    if (c.sends.back() == kGFFxRoutingSeries) {
      EXPECT_NEAR(r.out[0][17], C * (kUpper - Curve(11)) + A + Curve(11) * C, kTol) << c.what;
      EXPECT_NEAR(r.out[1][17], D * (kUpper - Curve(11)) + B + Curve(11) * D, kTol) << c.what;
    } else {
      EXPECT_NEAR(r.out[0][17], A + (kUpper - Curve(1)) * C, kTol) << c.what;
      EXPECT_NEAR(r.out[1][17], B + Curve(11) * D, kTol) << c.what;
    }
  }
}

// Under Process (adding), parallel routing: what the host left in outputs
// 2/3 must not be mixed into the main pair.
TEST(GfFxProcessor, AddingParallelDoesNotLeakHostOutputs)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.Fill(0.0f, 0.0f, 0.25f, 0.0f);
  SetOwn(r, kGFFxProcMix3Level, 6);
  for (int n = 0; n < 200; ++n) {
    for (int c = 0; c < 4; ++c) std::fill(r.out[c].begin(), r.out[c].begin() + 32, c >= 2 ? 0.5f : 0.0f);
    r.Block(32, true);
  }
  const double half = kUpper - GFFxWetCurve[5];
  EXPECT_NEAR(r.out[0][7], 0.25 * half, kTol);
  EXPECT_NEAR(r.out[1][7], 0.25 * GFFxWetCurve[5], kTol);
  EXPECT_NEAR(r.out[2][7], 0.5 + 0.25, kTol);
  EXPECT_NEAR(r.out[3][7], 0.5, kTol);
}

// Blocks longer than the bus buffers run in chunks with the same result as
// short blocks.
TEST(GfFxProcessor, LongBlocksMatchShortBlocks)
{
  constexpr int kFrames = 150000;
  std::vector<float> in[4], outLong[4], outShort[4];
  float *pin[4], *plong[4];
  GfFxNoise noise(11);
  for (int c = 0; c < 4; ++c) {
    in[c].resize(kFrames);
    for (float& v : in[c]) v = noise.Next(0.3f);
    outLong[c].assign(kFrames, 0.0f);
    outShort[c].assign(kFrames, 0.0f);
    pin[c] = in[c].data();
    plong[c] = outLong[c].data();
  }
  for (int routing : {kGFFxRoutingParallel, kGFFxRoutingSeries}) {
    GfFxRig a, b;
    ASSERT_TRUE(a.created && b.created);
    for (GfFxRig* x : {&a, &b}) {
      SetOwn(*x, kGFFxProcFx1Select, kGFFxTypeStereoEnhancer);
      SetOwn(*x, kGFFxProcFx2Select, kGFFxTypeStereoEnhancer);
      if (routing) Route(*x, routing);
      x->Settle(400);
    }
    a.fx.ProcessReplacing(pin, plong, kFrames);
    for (int off = 0; off < kFrames; off += 1000) {
      float *i4[4], *o4[4];
      for (int c = 0; c < 4; ++c) {
        i4[c] = in[c].data() + off;
        o4[c] = outShort[c].data() + off;
      }
      b.fx.ProcessReplacing(i4, o4, 1000);
    }
    for (int c = 0; c < 4; ++c) ASSERT_EQ(outLong[c], outShort[c]) << "routing " << routing << " channel " << c;
  }
}

TEST(GfFxProcessor, InvalidTypeCodesSelectNoEffect)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  for (int bad : {56, 58, 63, -1}) {
    SetOwn(r, kGFFxProcFx1Select, kGFFxTypeStereoEnhancer);
    r.Block();
    SetOwn(r, kGFFxProcFx1Select, bad);
    EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select), 0) << bad;
  }
  r.fx.SetParameter(kGFFxProcFx2Select, 1.5f);
  EXPECT_EQ(r.fx.SelectedType(1), 0);
  r.fx.SetParameter(kGFFxProcFx2Select, NAN);
  EXPECT_EQ(r.fx.SelectedType(1), 0);
  r.fx.SetParameter(kGFFxProcFx2Select, 1.0f);
  EXPECT_EQ(r.fx.SelectedType(1), 55);
}

// FX1 holding a stereo vocoder-delay in series: buses C/D go only to the
// main pair, never into FX2.
TEST(GfFxProcessor, VocoderDelayInFx1KeepsBusesOutOfFx2)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.Fill(0.1f, 0.0f, 0.4f, 0.0f);
  Route(r, kGFFxRoutingSeries);
  SetOwn(r, kGFFxProcFx1Select, kGFFxTypeVocoderDelay1);
  SetOwn(r, kGFFxProcMix3Level, 6);
  r.Settle(300);
  // FX1's vocoder hears a silent carrier (bus B), so nothing of A remains.
  EXPECT_NEAR(r.out[0][3], 0.4 * (kUpper - GFFxWetCurve[5]), kTol);
  EXPECT_NEAR(r.fx.State()->mixInc[1], GFFxSmoothInc(kGFFxCoef, 0.0f), 1e-9);
}

TEST(GfFxProcessor, FootswitchNamesAndFlatNumbering)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  SetOwn(r, kGFFxProcFx2Select, kGFFxTypeStereoEnhancer);
  r.Block();
  SetOwn(r, kGFFxProcFootswitch, 1);
  EXPECT_EQ(r.fx.GetParameter(16 + 2), 1.0f);
  EXPECT_EQ(r.fx.GetParameter(48 + 2), 1.0f);
  EXPECT_STREQ(Display(r.fx, kGFFxProcFootswitch), "ON");
  char text[kGFFxTextSize];
  r.fx.GetParameterName(48 + 21, text);
  EXPECT_STREQ(text, "Harmonic Density");
  r.fx.GetParameterName(kGFFxProcMix4Amt, text);
  EXPECT_STREQ(text, "Mix4 DMod Amt");
  r.fx.GetParameterLabel(48 + 25, text);
  EXPECT_STREQ(text, "dB");
  EXPECT_STREQ(Display(r.fx, kGFFxProcFx2Select), "Stereo enhancer");
  EXPECT_STREQ(Display(r.fx, kGFFxProcProcessType), "replacing");
  EXPECT_EQ(r.fx.GetParameter(80), 0.0f);
  r.fx.GetEffectName(text);
  EXPECT_STREQ(text, "GlideformerFX");
  EXPECT_EQ(r.fx.GetVendorVersion(), 1000);
}

TEST(GfFxProcessor, ResetRestartsGainsFromZero)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.Fill(0.5f, 0.5f, 0.0f, 0.0f);
  r.Settle(300);
  r.fx.SetMasterLevel(0.5f, 20);
  r.fx.Reset();
  EXPECT_EQ(r.fx.State()->outGain, 0.0f);
  EXPECT_EQ(r.fx.State()->inGain[0], 0.0f);
  // The pending change was applied first.
  EXPECT_EQ(r.fx.State()->outInc, GFFxSmoothInc(kGFFxCoef, 0.25f));
  r.Block();
  EXPECT_LT(std::fabs(r.out[0][0]), 0.01f);
}

// Every allocation of creation may fail; each failure leaves no memory
// behind and a processor that answers with silence.
TEST(GfFxProcessor, AllocationFailureFailsCreationCleanly)
{
  const size_t before = GFFxAllocatedBytes();
  int succeededAt = -1;
  for (int n = 0; n < 400 && succeededAt < 0; ++n) {
    GFFxFailAllocationsAfter(n);
    auto fx = std::make_unique<CGFFxProcessor>();
    const bool ok = fx->Create();
    GFFxFailAllocationsAfter(-1);
    if (ok) {
      succeededAt = n;
      break;
    }
    EXPECT_EQ(GFFxAllocatedBytes(), before) << "after failing allocation " << n;
    float buf[4][8];
    float* p[4];
    for (int c = 0; c < 4; ++c) {
      std::fill(buf[c], buf[c] + 8, 0.7f);
      p[c] = buf[c];
    }
    fx->ProcessReplacing(p, p, 8);
    EXPECT_EQ(buf[0][3], 0.0f);
    fx->SetTargetParameterValue(kGFFxTargetProcessor, 0, 28, 0);
  }
  EXPECT_GT(succeededAt, 3);
  EXPECT_EQ(GFFxAllocatedBytes(), before);
  CGFFxProcessor twice;
  EXPECT_TRUE(twice.Create());
  EXPECT_FALSE(twice.Create());
  EXPECT_TRUE(twice.IsCreated());
}

// Source values reach the modulation slots that listen to them; a slot given
// a new source starts from that source's current value.
TEST(GfFxProcessor, ModulationSourcesReachTheirSlots)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  SetOwn(r, kGFFxProcFx1Select, kGFFxTypeStereoEnhancer);
  r.Block();
  CGFFxAlgorithm* fx = r.fx.ActiveEffect(0);
  ASSERT_EQ(fx, r.fx.Instance(0, kGFFxTypeStereoEnhancer));
  r.fx.SetModSourceValue(3, 0.5f, 0);  // VEL, before any slot listens
  r.fx.SetTargetParameterValue(kGFFxTargetFx1, kGFFxParamDryWet, 0, 0);
  r.fx.SetTargetParameterValue(kGFFxTargetFx1, kGFFxParamDryWetAmt, 15, 0);
  r.fx.SetTargetParameterValue(kGFFxTargetFx1, kGFFxParamDryWetSrc, 3, 0);
  EXPECT_EQ(fx->Common().modCurrent[0], fx->NormalToValue(6, 0.5f) / 127.0f);
  r.fx.SetModSourceValue(3, 1.0f, 0);
  EXPECT_EQ(fx->Common().modCurrent[0], 1.0f);
  EXPECT_EQ(fx->Common().levelInc[0], GFFxSmoothInc(kGFFxCoef, 0.9921875f));
  // Other sources do not touch it.
  r.fx.SetModSourceValue(4, 0.0f, 0);
  EXPECT_EQ(fx->Common().modCurrent[0], 1.0f);
  // A fading instance gets nothing more; the value waits in the processor
  // and reaches the next instance at activation.
  SetOwn(r, kGFFxProcFx1Select, kGFFxTypeStereoEnhancer);
  r.fx.SetModSourceValue(3, 0.25f, 0);
  EXPECT_EQ(fx->Common().modValue[0], 0.0f);  // zeroed by the fade-out
  r.fx.SetTargetParameterValue(kGFFxTargetFx1, kGFFxParamDryWetSrc, 3, 0);
  ASSERT_GT(r.BlocksUntil([&] { return !r.fx.ActiveEffect(0)->IsFading(); }), 0);
  EXPECT_EQ(r.fx.ActiveEffect(0)->GetModSource(0), 3);
  EXPECT_FLOAT_EQ(r.fx.ActiveEffect(0)->Common().modCurrent[0], fx->NormalToValue(6, 0.25f) / 127.0f);
}
