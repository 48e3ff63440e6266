// The algorithm base: common parameters, wet curve, timed changes, fade-out,
// and No Effect's pass-through in every form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GfFxTestUtil.h"
#include "glideformer/fx/GFFxExciterEq.h"
#include "glideformer/fx/GFFxNoEffect.h"
#include "glideformer/fx/GFFxTables.h"

namespace {

// The value a smoother with this increment settles on.
double SteadyState(float inc) { return (static_cast<double>(inc) - 0.01) / (1.0 - static_cast<double>(kGFFxCoef)); }

std::unique_ptr<CGFFxNoEffect> MakeNoEffect()
{
  std::unique_ptr<CGFFxNoEffect> fx(new (std::nothrow) CGFFxNoEffect(nullptr, kGFFxQueueCapacity));
  GfFxActivateWithDefaults(fx.get());
  return fx;
}

}  // namespace

TEST(GfFxAlgorithm, WetTargetFollowsCurveAndModulation)
{
  struct Case {
    int dryWet, source, amount, value;
    double target;
  };
  const Case cases[] = {
      {100, 0, 0, 0, 0.998046875},
      {50, 0, 0, 0, 0.5},
      {0, 0, 0, 0, 0.0},
      {25, 0, 0, 0, (57.0 + (94.0 - 57.0) * 0.5) / 512.0},
      // Amt +15 with value 1.0 adds the full 0.9921875 ...
      {0, 1, 15, 127, 0.9921875},
      // ... and is limited at the top.
      {100, 1, 15, 127, 0.998046875},
      // 9..15 scale as (a + 1) / 16, +-8 as +-0.5, -15 as -1.
      {0, 1, 9, 127, 0.9921875 * 10.0 / 16.0},
      {0, 1, 8, 127, 0.9921875 * 0.5},
      {100, 1, -8, 127, 0.998046875 - 0.9921875 * 0.5},
      {100, 1, -15, 127, 0.998046875 - 0.9921875},
      {50, 1, -15, 127, 0.0},  // limited at the bottom
      // A source of "NONE" gives no modulation whatever its value.
      {0, 0, 15, 127, 0.0},
  };
  auto fx = MakeNoEffect();
  for (const Case& c : cases) {
    fx->SetParameter(kGFFxParamDryWetSrc, fx->ValueToNormal(4, c.source), 0);
    fx->SetParameter(kGFFxParamDryWetAmt, fx->ValueToNormal(5, c.amount), 0);
    fx->SetParameter(kGFFxParamDryWetVal, fx->ValueToNormal(6, c.value), 0);
    fx->SetParameter(kGFFxParamDryWet, fx->ValueToNormal(3, c.dryWet), 0);
    EXPECT_NEAR(SteadyState(fx->Common().levelInc[0]), c.target, 2e-5)
        << "dry/wet " << c.dryWet << " amount " << c.amount;
  }
}

namespace {
class InputLevelProbe : public CGFFxNoEffect {
 public:
  using CGFFxNoEffect::CGFFxNoEffect;
  using CGFFxAlgorithm::UpdateInputLevel;
};
}  // namespace

TEST(GfFxAlgorithm, InputLevelFollowsModulationSlotTwo)
{
  struct Case {
    int source, amount, value;
    double level;
  };
  const Case cases[] = {
      {0, 15, 127, 0.998046875},                         // no source
      {1, 15, 127, 0.998046875},                         // opens fully as the source rises
      {1, 15, 0, 0.998046875 - 0.9921875},
      {1, -15, 127, 0.998046875 - 0.9921875},            // closes as it rises
      {1, -8, 64, 0.998046875 - 0.5 * 0.9921875 * 64.0 / 127.0},
  };
  std::unique_ptr<InputLevelProbe> fx(new (std::nothrow) InputLevelProbe(nullptr, kGFFxQueueCapacity));
  GfFxActivateWithDefaults(fx.get());
  for (const Case& c : cases) {
    fx->SetParameter(12, fx->ValueToNormal(12, c.source), 0);
    fx->SetParameter(13, fx->ValueToNormal(13, c.amount), 0);
    fx->SetParameter(14, fx->ValueToNormal(14, c.value), 0);
    fx->UpdateInputLevel(0);
    EXPECT_NEAR(SteadyState(fx->Common().levelInc[2]), c.level, 2e-5) << c.amount << " " << c.value;
  }
}

TEST(GfFxAlgorithm, CommonParametersQuantizeAndRoundTrip)
{
  auto fx = MakeNoEffect();
  struct Case {
    int index;
    int min, max;
  };
  const Case cases[] = {{2, 0, 1}, {3, 0, 100}, {4, 0, 14}, {5, -15, 15}, {6, 0, 127},
                        {8, 0, 14}, {13, -15, 15}, {18, 0, 127}};
  for (const Case& c : cases)
    for (int v = c.min; v <= c.max; ++v) {
      fx->SetParameter(c.index, fx->ValueToNormal(c.index, v), 0);
      ASSERT_EQ(fx->NormalToValue(c.index, fx->GetParameter(c.index)), v) << "index " << c.index;
    }
  // In-between values snap to their step.
  EXPECT_FLOAT_EQ(fx->SetParameter(3, 0.555f, 0), 0.56f);  // trunc(101 x) / 100
  // Empty indices hold nothing.
  for (int index : {0, 1, 7, 11, 15, 19, 20, 31}) {
    fx->SetParameter(index, 0.7f, 0);
    EXPECT_EQ(fx->GetParameter(index), 0.0f) << index;
    char text[kGFFxTextSize];
    fx->GetParameterName(index, text);
    EXPECT_STREQ(text, "") << index;
  }
  char text[kGFFxTextSize];
  fx->GetParameterDisplay(3, text, 0.0f);
  EXPECT_STREQ(text, "DRY");
  fx->GetParameterDisplay(3, text, 0.3f);
  EXPECT_STREQ(text, "70/30");
  fx->GetParameterDisplay(4, text, fx->ValueToNormal(4, 12));
  EXPECT_STREQ(text, "WH+AT");
  fx->GetParameterDisplay(5, text, fx->ValueToNormal(5, -7));
  EXPECT_STREQ(text, "     -7");
}

TEST(GfFxChangeQueue, AppliesOnItsFrameInTimeOrderAndNeverDrops)
{
  CGFFxChangeQueue q;
  ASSERT_TRUE(q.Init(4));
  float word = 0.0f;
  q.PushFloat(0, &word, 1.0f);  // at once
  EXPECT_EQ(word, 1.0f);
  // Pushed out of order: they still land on their frames.
  q.PushFloat(7, &word, 7.0f);
  q.PushFloat(3, &word, 3.0f);
  q.PushFloat(5, &word, 5.0f);
  std::vector<float> seen;
  for (int i = 0; i < 10; ++i) {
    q.Run(i);
    seen.push_back(word);
  }
  EXPECT_EQ(seen, (std::vector<float>{1, 1, 1, 3, 3, 5, 5, 7, 7, 7}));
  q.Clear();

  // Full queue: the earliest change makes room, the final value is the latest.
  for (int t = 1; t <= 4; ++t) q.PushFloat(t, &word, static_cast<float>(10 + t));
  q.PushFloat(9, &word, 19.0f);
  EXPECT_EQ(q.Pending(), 4);
  EXPECT_EQ(word, 11.0f);  // time 1 applied early
  q.PushFloat(1, &word, 21.0f);  // earliest of all: at once
  EXPECT_EQ(word, 21.0f);
  // Past the block's end: applied when the block is finished.
  q.ApplyAll();
  q.Clear();
  EXPECT_EQ(word, 19.0f);

  // Chunks of a long block keep their frames.
  q.PushFloat(40, &word, 40.0f);
  q.Run(31);
  q.Rebase(32);
  EXPECT_EQ(word, 19.0f);
  q.Run(7);
  EXPECT_EQ(word, 19.0f);
  q.Run(8);
  EXPECT_EQ(word, 40.0f);
}

TEST(GfFxAlgorithm, TimedWetChangeLandsOnItsFrameAndLateOnesAreKept)
{
  std::unique_ptr<CGFFxExciterEq> fx(new (std::nothrow) CGFFxExciterEq(nullptr, kGFFxQueueCapacity));
  GfFxActivateWithDefaults(fx.get());
  std::vector<float> l(32, 0.0f), r(32, 0.0f);
  float* ch[2] = {l.data(), r.data()};
  const float before = fx->Common().levelInc[0];
  fx->SetParameter(kGFFxParamDryWet, 0.5f, 5);
  EXPECT_EQ(fx->Common().levelInc[0], before);
  fx->ProcessReplacingSSE2(ch, ch, 5, 0);  // frames 0..4
  EXPECT_EQ(fx->Common().levelInc[0], before);
  fx->FinishBlock();
  // A change timed past the end of the block is applied at its end, so the
  // instance's DSP state matches the value it reports.
  fx->SetParameter(kGFFxParamDryWet, 0.5f, 40);
  fx->ProcessReplacingSSE2(ch, ch, 32, 0);
  fx->FinishBlock();
  EXPECT_NEAR(SteadyState(fx->Common().levelInc[0]), 0.5, 1e-5);
  EXPECT_EQ(fx->PendingChanges(), 0);
}

TEST(GfFxAlgorithm, FadeOutEndsWhenWetLevelIsLow)
{
  std::unique_ptr<CGFFxExciterEq> fx(new (std::nothrow) CGFFxExciterEq(nullptr, kGFFxQueueCapacity));
  GfFxActivateWithDefaults(fx.get());
  std::vector<float> l(32, 0.0f), r(32, 0.0f);
  float* ch[2] = {l.data(), r.data()};
  for (int n = 0; n < 200; ++n) fx->ProcessReplacing(ch, ch, 32, 0);
  EXPECT_FALSE(fx->IsSilent());
  fx->BeginFadeOut();
  EXPECT_TRUE(fx->IsFading());
  EXPECT_FALSE(fx->IsFadedOut());
  const int expected = GfFxFramesToQuiet(fx->WetLevel(), GFFxForm::X87);
  int frames = 0;
  while (!fx->IsFadedOut() && frames < 100000) {
    fx->ProcessReplacing(ch, ch, 1, 0);
    ++frames;
  }
  EXPECT_EQ(frames, expected);
  fx->Activate();
  EXPECT_FALSE(fx->IsFading());
}

TEST(GfFxNoEffect, PassesInputInEveryForm)
{
  const float input[] = {0.3f, -0.7f, 1e-12f, -3e-10f, 1e-8f, -2e-7f, 0.999f, 0.0f};
  const int n = static_cast<int>(sizeof input / sizeof input[0]);
  for (GFFxForm form : {GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2}) {
    for (bool adding : {false, true}) {
      auto fx = MakeNoEffect();
      std::vector<float> l(input, input + n), r(n);
      for (int i = 0; i < n; ++i) r[i] = -input[i];
      std::vector<float> ol(n, adding ? 0.25f : 9.0f), orr(n, adding ? 0.25f : 9.0f);
      float* in[2] = {l.data(), r.data()};
      float* out[2] = {ol.data(), orr.data()};
      fx->Run(form, adding, in, out, n, 0);
      for (int i = 0; i < n; ++i) {
        const float x = input[i];
        const float magnitude = std::fabs(x);
        float expected = x;
        // Inputs under the form's threshold are flushed in place.
        if ((form == GFFxForm::X87 && magnitude < 0x1p-31f) || (form == GFFxForm::SSE && magnitude < 0x1p-23f))
          expected = 0.0f;
        EXPECT_EQ(l[i], expected) << "form " << static_cast<int>(form) << " frame " << i;
        const float base = adding ? 0.25f : 0.0f;
        // The bias step rounds away what lies below the bias's last bit.
        // (a few units in the last place of |x| + 0.01), and adding rounds once more.
        const double tol = 2.4e-7 * (std::fabs(expected) + 0.01 + base);
        EXPECT_NEAR(ol[i], base + expected, tol) << i;
        EXPECT_NEAR(orr[i], base - expected, tol) << i;
        if (form == GFFxForm::SSE2 && !adding) {
          EXPECT_EQ(ol[i], x);
        }
      }
    }
  }
  // A block of 0 frames changes nothing.
  auto fx = MakeNoEffect();
  float a = 0.5f, b = -0.5f;
  float* ch[2] = {&a, &b};
  fx->ProcessReplacing(ch, ch, 0, 0);
  EXPECT_EQ(a, 0.5f);
  EXPECT_TRUE(fx->IsSilent());
}

TEST(GfFxTables, ModulationTablesAndFormatters)
{
  EXPECT_EQ(GFFxRateIncrements[1], 1);
  EXPECT_EQ(GFFxRateIncrements[100], 1007);
  for (int i = 2; i <= 100; ++i) EXPECT_GT(GFFxRateIncrements[i], GFFxRateIncrements[i - 1]);
  for (const float* t : {GFFxBumpTable, GFFxTriangleTable}) {
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[128], 0.0f);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(t[i], t[127 - i]);
    // Phase 0 reads entry 0; just below a full cycle it runs toward entry 128.
    EXPECT_EQ(GFFxLfoRead(t, 0), t[0]);
    EXPECT_NEAR(GFFxLfoRead(t, kGFFxPhaseCycle - 1), t[0], 1e-3);
    EXPECT_NEAR(GFFxLfoRead(t, 63u << 13 | 4096u), (t[63] + t[64]) / 2, 1e-6);
  }
  EXPECT_EQ(GFFxBumpTable[63], 511.0f / 512.0f);
  EXPECT_EQ(GFFxTriangleTable[63], 63.0f / 64.0f);
  EXPECT_EQ(GFFxWetCurve[10], 0.998046875f);
  char text[kGFFxTextSize];
  GFFxFormatRate(0, text);
  EXPECT_STREQ(text, "FIXED");
  GFFxFormatRate(31, text);
  EXPECT_STREQ(text, "1.00");
  GFFxFormatRate(100, text);
  EXPECT_STREQ(text, "30.00");
  GFFxFormatInt(42, text);
  EXPECT_STREQ(text, "     42");
  GFFxFormatInt(123456789, text);
  EXPECT_STREQ(text, " Huge!  ");
}
