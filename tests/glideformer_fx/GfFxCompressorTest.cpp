// The compressor/limiter: steady gain against its formula for every
// control source, the gate, the limits of its settings, and its settings
// kept and reported through the processor (also across a routing change).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxStereoComp.h"

namespace {

constexpr double kUpper = 0.998046875;
constexpr double kCap = 0.9999981;

struct CompSetting {
  int source = 0, sens = 100, ratio = 95, thresh = 1, gate = 1, output = 20;
};

std::unique_ptr<CGFFxStereoComp> MakeComp(const CompSetting& s)
{
  auto fx = GfFxMake<CGFFxStereoComp>();
  const int v[6] = {s.source, s.sens, s.ratio, s.thresh, s.gate, s.output};
  for (int k = 0; k < 6; ++k) GfFxSet(fx.get(), 20 + k, v[k]);
  return fx;
}

double Limit(double v) { return std::fmax(-kUpper, std::fmin(kUpper, v)); }

// Steady gain for a constant control sum: the detector settles at
// s c / (1 - a1 - a2) with c = |sum| / 512, the smoothing follows it, the
// gate and the compressor settle on their fixed points.
double SteadyGain(const CompSetting& st, double sum)
{
  const double s = Limit(st.sens * 0.01), r = Limit((100 - st.ratio) * 0.01), t = Limit(st.thresh * 0.01);
  const double q = (1 - st.gate) * 0.001953125, o = Limit(st.output * 0.01) * 14;
  const double g = s * std::fabs(sum) * 0.001953125 / (1 - 2 * 0.498046875);
  const double gate = std::fmin(kCap, 4 * std::fmax(g + q, 0.0) / (1 - 0.966796875));
  const double comp = std::fmin(kCap, (r * g + t) / (1 - kUpper * (kUpper - g)));
  return gate * o * comp;
}

// Own pair at channels 4/5, buses A..D at 0..3, all constant.
void RunDc(CGFFxStereoComp* fx, GFFxForm form, const float (&v)[6], int frames, float* outL, float* outR)
{
  float buf[6][32];
  for (int done = 0; done < frames; done += 32) {
    for (int c = 0; c < 6; ++c)
      for (int i = 0; i < 32; ++i) buf[c][i] = v[c];
    float* ch[6] = {buf[0], buf[1], buf[2], buf[3], buf[4], buf[5]};
    fx->Run(form, false, ch, ch, 32, 4);
  }
  *outL = buf[4][31];
  *outR = buf[5][31];
}

class GfFxCompForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxCompForms, SteadyGainFollowsItsFormulaForEverySource)
{
  // own L, own R and buses A..D; each source sees a different sum.
  const float v[6] = {0.1f, -0.4f, 0.25f, 0.15f, 0.3f, 0.2f};
  const double sums[7] = {0.3 + 0.2, 0.1 - 0.4, 0.25 + 0.15, 0.2, -0.8, 0.5, 0.3};
  const CompSetting shapes[] = {{}, {0, 60, 40, 20, 1, 50}, {0, 100, 100, 0, 0, 100}, {0, 30, 0, 5, 30, 35}};
  for (const CompSetting& shape : shapes)
    for (int source = 0; source < 7; ++source) {
      CompSetting st = shape;
      st.source = source;
      auto fx = MakeComp(st);
      float l, r;
      RunDc(fx.get(), GetParam(), v, 40000, &l, &r);
      const double gain = SteadyGain(st, sums[source]);
      const double w = fx->WetLevel();
      const double expectL = std::fmax(-1.0, std::fmin(1.0, 0.3 * kUpper + (gain * 0.3 - 0.3) * w));
      const double expectR = std::fmax(-1.0, std::fmin(1.0, 0.2 * kUpper + (gain * 0.2 - 0.2) * w));
      // Float rounding in the detector's slow pole (1 - a1 - a2 = 1/256) is
      // amplified where g + q is small: a relative tolerance of 2e-3.
      EXPECT_NEAR(l, expectL, 2e-4 + 2e-3 * std::fabs(expectL)) << "source " << source << " ratio " << st.ratio;
      EXPECT_NEAR(r, expectR, 2e-4 + 2e-3 * std::fabs(expectR)) << "source " << source << " ratio " << st.ratio;
    }
}

// Gate Thresh 0 leaves q = 1/512: with no control signal the gate settles
// near 0.235 instead of closing.
TEST_P(GfFxCompForms, GateWithSilentControl)
{
  const float silent[6] = {0, 0, 0, 0, 0, 0};
  float l, r;
  CompSetting st;
  st.gate = 0;
  auto fx = MakeComp(st);
  RunDc(fx.get(), GetParam(), silent, 4000, &l, &r);
  EXPECT_NEAR(fx->State()->gate, 0.0078125 / 0.033203125, 1e-4);
  EXPECT_NEAR(fx->State()->comp, kCap, 1e-6);  // no level: the compressor sits at its cap

  // "BUS C" with bus C silent: the gate closes and the pair fades out even
  // though the pair itself carries signal.
  st = CompSetting{};
  st.source = 5;
  auto fx2 = MakeComp(st);
  const float onlyOwn[6] = {0.5f, 0.5f, 0.0f, 0.5f, 0.4f, -0.4f};
  RunDc(fx2.get(), GetParam(), onlyOwn, 8000, &l, &r);
  EXPECT_NEAR(l, 0.4 * (kUpper - fx2->WetLevel()), 1e-5);
  EXPECT_NEAR(r, -0.4 * (kUpper - fx2->WetLevel()), 1e-5);
  // Gate Thresh 0 keeps it open a little.
  GfFxSet(fx2.get(), 24, 0);
  RunDc(fx2.get(), GetParam(), onlyOwn, 8000, &l, &r);
  EXPECT_GT(l, 0.1);
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxCompForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

TEST(GfFxComp, SettingsAndTheirLimits)
{
  auto fx = MakeComp(CompSetting{});
  const GFFxCompState& s = *fx->State();
  GfFxSet(fx.get(), 25, 100);
  EXPECT_FLOAT_EQ(s.output, 0.998046875f * 14);  // 13.97
  GfFxSet(fx.get(), 25, 0);
  EXPECT_EQ(s.output, 0.0f);
  GfFxSet(fx.get(), 22, 100);
  EXPECT_EQ(s.ratio, 0.0f);
  GfFxSet(fx.get(), 21, 100);
  EXPECT_EQ(s.sens, 0.998046875f);
  GfFxSet(fx.get(), 24, 100);
  EXPECT_FLOAT_EQ(s.gateOffset, -99 * 0.001953125f);
  // Each source selects its masks: BUS A counts bus A twice, A+B once each.
  GfFxSet(fx.get(), 20, 3);
  EXPECT_EQ(s.mask[2], 0xFFFFFFFFu);
  EXPECT_EQ(s.mask[6], 0xFFFFFFFFu);
  EXPECT_EQ(s.mask[0] | s.mask[1] | s.mask[3] | s.mask[7], 0u);
  GfFxSet(fx.get(), 20, 1);
  EXPECT_EQ(s.mask[2] & s.mask[7], 0xFFFFFFFFu);
  EXPECT_EQ(s.mask[6], 0u);
}

TEST(GfFxComp, NamesAndDisplays)
{
  auto fx = MakeComp(CompSetting{});
  char t[kGFFxTextSize];
  const char* const sources[7] = {"NORMAL", "BUS A+B", "BUS C+D", "BUS A", "BUS B", "BUS C", "BUS D"};
  for (int v = 0; v < 7; ++v) {
    fx->GetParameterDisplay(20, t, fx->ValueToNormal(20, v));
    EXPECT_STREQ(t, sources[v]);
  }
  fx->GetParameterDisplay(23, t, fx->ValueToNormal(23, 42));
  EXPECT_STREQ(t, "     42");
  for (int i = 3; i <= 6; ++i) {
    fx->GetParameterName(i, t);
    EXPECT_STREQ(t, "(Reserved)");
    fx->GetParameterDisplay(i, t, 0.5f);
    EXPECT_STREQ(t, "N/A");
  }
  fx->GetParameterName(25, t);
  EXPECT_STREQ(t, "Output Level");
  fx->GetParameterName(26, t);
  EXPECT_STREQ(t, "");
  EXPECT_EQ(fx->GetParameterDefault(3), 1.0f);
  EXPECT_EQ(fx->NormalToValue(22, fx->GetParameterDefault(22)), 95);
}

// The instance keeps its own settings: the processor reports them, and a
// routing change (which reads every setting back from the instance) brings
// the compressor back as it was.
TEST(GfFxComp, SettingsSurviveARoutingChange)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select, 49, 0);
  r.Settle(10);
  ASSERT_EQ(r.fx.ActiveEffect(0), r.fx.Instance(0, 49));
  const int values[6] = {4, 70, 30, 12, 9, 60};
  for (int k = 0; k < 6; ++k) r.fx.SetTargetParameterValue(kGFFxTargetFx1, 20 + k, values[k], 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetFx1, 20 + k), values[k]) << k;
  r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcRouting, kGFFxRoutingSeries, 0);
  ASSERT_GT(r.BlocksUntil([&] { return r.fx.ActiveRouting() == kGFFxRoutingSeries; }), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetFx1, 20 + k), values[k]) << k;
  auto* comp = dynamic_cast<CGFFxStereoComp*>(r.fx.ActiveEffect(0));
  ASSERT_NE(comp, nullptr);
  EXPECT_FLOAT_EQ(comp->State()->output, 0.6f * 14);
  EXPECT_EQ(comp->State()->mask[3], 0xFFFFFFFFu);  // "BUS B"
}

// FX2 in parallel routing reads its side chain from the buses: bus D as the
// control with D silent closes its gate, while its own pair (C/D) is also
// what it processes.
TEST(GfFxComp, SideChainThroughTheProcessor)
{
  for (int source : {0, 1, 6}) {
    GfFxRig r;
    ASSERT_TRUE(r.created);
    r.Fill(0.3f, 0.3f, 0.4f, 0.0f);
    r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx2Select, 49, 0);
    r.Settle(10);
    r.fx.SetTargetParameterValue(kGFFxTargetFx2, 20, source, 0);
    r.Settle(600);
    const CompSetting st{source};
    const double sum = source == 0 ? 0.4 : (source == 1 ? 0.6 : 0.0);
    const double gain = SteadyGain(st, sum);
    const double w = r.fx.ActiveEffect(1)->WetLevel();
    EXPECT_NEAR(r.out[2][31], 0.4 * kUpper + (gain * 0.4 - 0.4) * w, 1e-3) << source;
  }
}

}  // namespace
