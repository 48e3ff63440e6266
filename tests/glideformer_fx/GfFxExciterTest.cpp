// The stereo enhancer against its equations: shelves, exciter comb, widener
// and wet mix computed in double precision, and the widener's cross-feed
// checked on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GfFxTestUtil.h"
#include "glideformer/fx/GFShelf.h"
#include "glideformer/fx/GFFxExciterEq.h"
#include "glideformer/fx/GFFxTables.h"

namespace {

struct Setting {
  int mix, density, hotSpot, width, delay, low, high;
};

std::unique_ptr<CGFFxExciterEq> MakeEnhancer(const Setting& s)
{
  std::unique_ptr<CGFFxExciterEq> fx(new (std::nothrow) CGFFxExciterEq(nullptr, kGFFxQueueCapacity));
  GfFxActivateWithDefaults(fx.get());
  const int values[7] = {s.mix, s.density, s.hotSpot, s.width, s.delay, s.low, s.high};
  for (int k = 0; k < 7; ++k) fx->SetParameter(20 + k, fx->ValueToNormal(20 + k, values[k]), 0);
  return fx;
}

// The per-frame equations, straight from their description.
class Reference {
 public:
  Reference(const Setting& s, float levelInc) : s_(s), inc_(levelInc)
  {
    float b, c, d;
    GFLowShelfCoefs(&b, &c, &d, s.low, 17);
    k1_ = c;
    m1_ = b * -0.966796875f;
    g1_ = d + 1.0f;
    GFHighShelfCoefs(&b, &c, &d, s.high, 17);
    k2_ = c;
    m2_ = b * -0.966796875f;
    g2_ = d + 1.0f;
    mu_ = GFFxWetCurve[s.mix - 1];
    rho_ = std::fmin(s.density * 0.01, 0.998046875);
    w_ = std::fmin(s.width * 0.01, 0.998046875);
  }

  void Frame(double xL, double xR, double* outL, double* outR)
  {
    const double x[2] = {xL, xR};
    const unsigned n = counter_;
    double y2[2], e[2], p[2];
    const Hist last = hist_[(n + 1) & 31];
    const Hist o = hist_[(n + s_.hotSpot) & 31];
    for (int ch = 0; ch < 2; ++ch) {
      const double y1 = (x[ch] + k1_ * xprev_[ch]) * g1_ + m1_ * y1prev_[ch];
      y2[ch] = (y1 + k2_ * y1prev_[ch]) * g2_ + m2_ * last.y2[ch];
      xprev_[ch] = x[ch];
      y1prev_[ch] = y1;
      e[ch] = y2[ch] - o.y2[ch];
      p[ch] = ((e[ch] * rho_ - o.e[ch] * rho_ + o.y2[ch] - y2[ch]) * mu_ + y2[ch] * 0.998046875) * 4.0;
    }
    hist_[n & 31] = Hist{{y2[0], y2[1]}, {e[0], e[1]}};
    wide_[n & 127][0] = p[0];
    wide_[n & 127][1] = p[1];
    const double* dly = wide_[(n + s_.delay) & 127];
    const double wet[2] = {p[0] - w_ * dly[1], p[1] - w_ * dly[0]};
    level_ = level_ * 0.995 + inc_ - 0.01;
    double out[2];
    for (int ch = 0; ch < 2; ++ch) {
      out[ch] = (wet[ch] - x[ch]) * level_ + x[ch] * 0.998046875;
      out[ch] = std::fmax(-1.0, std::fmin(1.0, out[ch]));
    }
    *outL = out[0];
    *outR = out[1];
    counter_ = n - 1;
  }

 private:
  struct Hist {
    double y2[2];
    double e[2];
  };
  Setting s_;
  double inc_;
  double k1_, m1_, g1_, k2_, m2_, g2_, mu_, rho_, w_;
  double xprev_[2] = {0, 0}, y1prev_[2] = {0, 0};
  Hist hist_[32] = {};
  double wide_[128][2] = {};
  double level_ = 0.0;
  unsigned counter_ = 0;
};

const Setting kSettings[] = {
    {11, 80, 1, 50, 25, 1, 1},     // defaults
    {1, 80, 1, 50, 25, 1, 1},      // mix "DRY": no harmonics, still widened
    {6, 0, 20, 100, 100, 12, -12},  // density 0, farthest hot spot and delay
    {11, 100, 7, 0, 0, -12, 12},   // no cross-feed
    {3, 55, 13, 75, 64, 6, -3},
};

}  // namespace

class GfFxExciterForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxExciterForms, MatchesItsEquations)
{
  constexpr int kFrames = 3000;
  for (const Setting& s : kSettings) {
    auto fx = MakeEnhancer(s);
    Reference ref(s, fx->Common().levelInc[0]);
    GfFxNoise noise(99);
    std::vector<float> l(kFrames), r(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      // Quiet enough that the output clip stays out of the way.
      l[i] = noise.Next(0.12f);
      r[i] = noise.Next(0.12f);
    }
    std::vector<float> dryL = l, dryR = r;
    float* ch[2] = {l.data(), r.data()};
    for (int off = 0; off < kFrames; off += 32) {
      float* blk[2] = {ch[0] + off, ch[1] + off};
      fx->Run(GetParam(), false, blk, blk, 32 < kFrames - off ? 32 : kFrames - off, 0);
      fx->FinishBlock();
    }
    double worst = 0.0;
    for (int i = 0; i < kFrames; ++i) {
      double oL, oR;
      ref.Frame(dryL[i], dryR[i], &oL, &oR);
      worst = std::fmax(worst, std::fmax(std::fabs(oL - l[i]), std::fabs(oR - r[i])));
    }
    RecordProperty("worst_error_mix_" + std::to_string(s.mix), std::to_string(worst));
    EXPECT_LT(worst, 1e-4) << "mix " << s.mix << " density " << s.density << " hot spot " << s.hotSpot;
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxExciterForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2), GfFxFormName);

// A signal in the left channel only reaches the right output inverted,
// scaled by the width and delayed by "Delay" frames.
TEST(GfFxExciter, WidenerCrossFeed)
{
  struct Case {
    int width, delay;
    double gain;
  };
  const Case cases[] = {{100, 100, -0.998046875}, {50, 0, -0.5}, {25, 37, -0.25}, {0, 10, 0.0}};
  for (const Case& c : cases) {
    auto fx = MakeEnhancer({11, 80, 5, c.width, c.delay, 3, -2});
    std::vector<float> l(4096, 0.0f), r(4096, 0.0f);
    float* ch[2] = {l.data(), r.data()};
    for (int n = 0; n < 300; ++n) fx->ProcessReplacing(ch, ch, 32, 0);  // the wet level settles
    const double g = fx->WetLevel();
    GfFxNoise noise(5);
    for (float& v : l) v = noise.Next(0.05f);
    std::fill(r.begin(), r.end(), 0.0f);
    const std::vector<float> x = l;
    fx->ProcessReplacing(ch, ch, 4096, 0);
    for (int i = 0; i + c.delay < 4096; i += 7) {
      const double wetL = l[i] - x[i] * (0.998046875 - g);  // g * p[i]
      ASSERT_NEAR(r[i + c.delay], c.gain * wetL, 2e-6) << "width " << c.width << " frame " << i;
    }
  }
}

TEST(GfFxExciter, ParametersNamesAndDisplays)
{
  auto fx = MakeEnhancer({11, 80, 1, 50, 25, 1, 1});
  char text[kGFFxTextSize];
  struct Case {
    int index, value;
    const char* display;
  };
  const Case cases[] = {{20, 1, "DRY"}, {20, 11, "WET"}, {20, 4, "7/3"}, {22, 20, "     20"}, {25, -12, "    -12"}};
  for (const Case& c : cases) {
    fx->GetParameterDisplay(c.index, text, fx->ValueToNormal(c.index, c.value));
    EXPECT_STREQ(text, c.display);
  }
  for (int index = 3; index <= 6; ++index) {
    fx->GetParameterName(index, text);
    EXPECT_STREQ(text, "(Reserved)");
  }
  fx->GetParameterName(26, text);
  EXPECT_STREQ(text, "High EQ");
  fx->GetParameterName(27, text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(fx->GetParameter(27), 0.0f);
  EXPECT_EQ(fx->GetParameterDefault(3), 1.0f);
  EXPECT_FLOAT_EQ(fx->GetParameterDefault(21), 0.8f);
  fx->SetParameter(23, fx->ValueToNormal(23, 100), 0);
  EXPECT_EQ(fx->State()->width[0], -0.998046875f);
  EXPECT_EQ(fx->NormalToValue(22, fx->GetParameter(22)), 1);
}

// After the signal stops, the rings and filter memories hold no denormals in
// any form (the form without flush-to-zero relies on the bias steps).
TEST(GfFxExciter, NoDenormalsInStateAfterSignalStops)
{
  for (GFFxForm form : {GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2}) {
    auto fx = MakeEnhancer({6, 90, 3, 80, 40, 12, 12});
    std::vector<float> l(32), r(32);
    float* ch[2] = {l.data(), r.data()};
    GfFxNoise noise(17);
    for (int n = 0; n < 200; ++n) {
      for (int i = 0; i < 32; ++i) {
        l[i] = noise.Next(0.8f);
        r[i] = noise.Next(0.8f);
      }
      fx->Run(form, false, ch, ch, 32, 0);
    }
    const GFFxExciterState* s = fx->State();
    auto check = [&](const float* v, int count, const char* what, int block) {
      for (int i = 0; i < count; ++i)
        ASSERT_NE(std::fpclassify(v[i]), FP_SUBNORMAL)
            << what << " " << i << " form " << static_cast<int>(form) << " block " << block;
    };
    // Silence, then denormal inputs (the forms that flush their inputs must
    // not let them in; the third form's control mode reads them as zero);
    // the memories are checked all along their decay.
    const int blocks = form == GFFxForm::SSE2 ? 200 : 400;
    for (int n = 0; n < blocks; ++n) {
      std::fill(l.begin(), l.end(), n < 200 ? 0.0f : 1e-39f);
      std::fill(r.begin(), r.end(), n < 200 ? 0.0f : -3e-40f);
      fx->Run(form, false, ch, ch, 32, 0);
      check(s->prev, 4, "filter memory", n);
      check(&s->history[0].y2[0], 4 * kGFFxExciterHistorySize, "history", n);
      check(&s->widener[0].p[0], 2 * kGFFxExciterWidenerSize, "widener", n);
      check(l.data(), 32, "output", n);
      check(r.data(), 32, "output", n);
    }
  }
}
