// Delay plus reverb: the left feedback delay and the right reverb against a
// frame-by-frame double precision model, the echo times and feedback, the
// separation of the two sides, and the mix parameters' values and texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GfFxPrintedVoicings.h"
#include "GfFxReverbTestUtil.h"
#include "glideformer/fx/GFFxDelayReverb.h"
#include "glideformer/fx/GFFxTables.h"
#include "glideformer/fx/GFFxTypes.h"

namespace {

// Parameters 20..26.
struct Setting {
  int mixD, time, feedback, mixR, pre, decay, damping;
};

GfFxPtr<CGFFxDelayReverb> Make(int type, const Setting& s)
{
  auto fx = GfFxMakeAs<CGFFxDelayReverb>(type);
  GfFxApply(fx.get(), {{20, s.mixD}, {21, s.time}, {22, s.feedback}, {23, s.mixR}, {24, s.pre}, {25, s.decay},
                       {26, s.damping}});
  return fx;
}

Setting Defaults(int type)
{
  const GFFxDelayReverbVoicing v = GfFxPrintedDelayReverbVoicing(type);
  const GFFxRange* r = v.ranges;
  return {r[0].def, r[1].def, r[2].def, r[3].def, r[4].def, r[5].def, r[6].def};
}

double Curve(double x)
{
  const int i = std::min(10, static_cast<int>(x));
  return GFFxWetCurve[i] + (double(GFFxWetCurve[i + 1]) - GFFxWetCurve[i]) * (x - i);
}

class RefDelayReverb {
 public:
  RefDelayReverb(int type, const Setting& s, GFFxForm form) : v_(GfFxPrintedDelayReverbVoicing(type)), wet_(form, 100)
  {
    const int p = static_cast<int>(s.pre * 31.25);
    for (int t = 0; t < 3; ++t) tap_[t] = p + static_cast<int>((31.25 * v_.tapTime[t] + 100.0) * double(0.01f));
    const int step = (s.decay * 164) >> 10, dstep = (s.damping * 164) >> 10;
    for (int k = 0; k < 4; ++k) {
      f_[k] = v_.table.decay[k][step] / 512.0;
      a_[k] = v_.table.damping[k][dstep] / 512.0;
      b_[k] = 0.998046875 - a_[k];
    }
    wD_ = GFFxWetCurve[s.mixD - 1];
    wR_ = Curve(s.mixR / 10.0);
    fb_ = std::clamp(s.feedback * 0.01, -0.998046875, 0.998046875) * 0.966796875;
    delay_ = 1 + static_cast<int>(31.25 * s.time);
  }
  void Frame(double inL, double inR, float* outL, float* outR)
  {
    const unsigned c = c_--;
    const GFFxShelfStage* q = v_.filter;  // low, high
    const double y = q[0].gain * (inR + q[0].zero * x1_) + q[0].pole * y1_;
    const double z = q[1].gain * (y + q[1].zero * y1_) + q[1].pole * pre_[(c + 1) & 16383];
    x1_ = inR;
    y1_ = y;
    pre_[c & 16383] = z;
    const double er = v_.reflGain[0] * pre_[(c + tap_[1]) & 16383] + v_.reflGain[1] * pre_[(c + tap_[2]) & 16383];
    double l[3];
    for (int k = 0; k < 3; ++k) l[k] = ap_[((c + v_.apLen[k]) & 1023) * 4 + k];
    const double w0 = pre_[(c + tap_[0]) & 16383] - v_.apGain[0] * l[0];
    const double o0 = l[0] + v_.apGain[0] * w0;
    double u = 0;
    for (int k = 0; k < 4; ++k) u += v_.outGain[k] * comb_[((c + v_.combTap[k]) & 4095) * 4 + k];
    u -= v_.apGain[1] * l[1];
    const double o1 = l[1] + v_.apGain[1] * u;
    const double w2 = o0 - v_.apGain[2] * l[2];
    const double d = l[2] + v_.apGain[2] * w2;
    double* f = &ap_[(c & 1023) * 4];
    f[0] = w0, f[1] = u, f[2] = w2;
    const double wetR = o1 + er;
    double s[4];
    for (int k = 0; k < 4; ++k) {
      const double vk = std::clamp(d + f_[k] * comb_[((c + v_.combLen[k]) & 4095) * 4 + k], -1.0, 0.9999981);
      s[k] = a_[k] * comb_[((c + 1) & 4095) * 4 + k] + b_[k] * vk;
    }
    for (int k = 0; k < 4; ++k) comb_[(c & 4095) * 4 + k] = s[k];
    const double del = line_[(c + delay_) & 16383];
    line_[c & 16383] = inL + fb_ * del;
    const double m = wet_.Next();
    *outL = static_cast<float>(std::clamp(inL * 0.998046875 + (del - inL) * m * wD_, -1.0, 1.0));
    *outR = static_cast<float>(std::clamp(inR * 0.998046875 + (wetR - inR) * m * wR_, -1.0, 1.0));
  }

 private:
  const GFFxDelayReverbVoicing v_;
  GfFxRefLevel wet_;
  std::vector<double> pre_ = std::vector<double>(16384, 0.0), line_ = std::vector<double>(16384, 0.0);
  std::vector<double> ap_ = std::vector<double>(1024 * 4, 0.0), comb_ = std::vector<double>(4096 * 4, 0.0);
  unsigned c_ = 0;
  double x1_ = 0, y1_ = 0, wD_ = 0, wR_ = 0, fb_ = 0;
  double f_[4] = {}, a_[4] = {}, b_[4] = {};
  int tap_[3] = {}, delay_ = 1;
};

struct Case {
  int type;
  GFFxForm form;
};
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
  static const char* const kForms[3] = {"X87", "SSE", "SSE2"};
  return "Type" + std::to_string(info.param.type) + "_" + kForms[static_cast<int>(info.param.form)];
}

class GfFxDelayReverb : public ::testing::TestWithParam<Case> {};

TEST_P(GfFxDelayReverb, MatchesReferenceModelAtSeveralSettings)
{
  const Case c = GetParam();
  const Setting settings[] = {
      Defaults(c.type),
      {11, 0, -100, 100, 0, 99, 0},      // a one-frame delay feeding back inside each run
      {8, 17, 73, 35, 77, 0, 99},        // a delay shorter than a block
      {3, 500, 100, 65, 150, 40, 50},    // the longest delay
  };
  for (const Setting& s : settings) {
    auto fx = Make(c.type, s);
    GfFxStereo in = GfFxNoiseSignal(30000, 0.5f, 13u + c.type);
    for (size_t i = 2500; i < in.size(); ++i) in.l[i] = in.r[i] = 0.0f;
    const GfFxStereo got = GfFxRun(fx.get(), c.form, in);
    RefDelayReverb ref(c.type, s, c.form);
    const GfFxStereo want = GfFxRunModel(ref, in);
    EXPECT_LT(GfFxMaxDiff(got, want), 1e-5) << "time " << s.time << " feedback " << s.feedback;
    EXPECT_GT(GfFxPeak(want, 2500), 1e-3);
  }
}

TEST_P(GfFxDelayReverb, EachSideHearsOnlyItsOwnInput)
{
  const Case c = GetParam();
  auto fx = Make(c.type, {11, 20, 60, 100, 10, 60, 30});
  // Left only: the right output is silent; right only: the left is.
  GfFxStereo left = GfFxNoiseSignal(20000, 0.5f, 3u);
  GfFxStereo right = left;
  for (size_t i = 0; i < left.size(); ++i) left.r[i] = 0.0f, right.l[i] = 0.0f;
  const GfFxStereo a = GfFxRun(fx.get(), c.form, left);
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a.r[i], 0.0f) << i;
  auto fx2 = Make(c.type, {11, 20, 60, 100, 10, 60, 30});
  const GfFxStereo b = GfFxRun(fx2.get(), c.form, right);
  for (size_t i = 0; i < b.size(); ++i) ASSERT_EQ(b.l[i], 0.0f) << i;
  EXPECT_GT(GfFxPeak(a), 0.1);
  EXPECT_GT(GfFxPeak(b), 0.1);
}

TEST_P(GfFxDelayReverb, EchoesAtTheDelayTimeWithTheFeedbackRatio)
{
  const Case c = GetParam();
  for (const int ms : {0, 1, 100, 500}) {
    for (const int feedback : {40, -100}) {
      auto fx = Make(c.type, {11, ms, feedback, 0, 0, 0, 0});
      GfFxStereo in(8192 + 3 * 15700);
      in.l[8192] = 0.5f;  // the wet level settles first
      const GfFxStereo out = GfFxRun(fx.get(), c.form, in);
      const int d = 1 + static_cast<int>(31.25 * ms);
      const double fb = std::clamp(feedback * 0.01, -0.998046875, 0.998046875) * 0.966796875;
      // The first echo at the wet level times the delay's mix, both at
      // 0.998046875.
      EXPECT_NEAR(out.l[8192 + d] / 0.5, 0.998046875 * 0.998046875, 1e-4) << ms;
      EXPECT_EQ(GfFxFirstAbove(out.l, 8193, 1e-9), 8192 + d) << ms;
      EXPECT_NEAR(out.l[8192 + 2 * d] / out.l[8192 + d], fb, 1e-5) << ms << " " << feedback;
      if (ms > 0) {
        // Nothing between the echoes.
        EXPECT_EQ(GfFxFirstAbove(out.l, 8192 + d + 1, 1e-9), 8192 + 2 * d) << ms;
      }
    }
  }
}

std::vector<Case> AllCases()
{
  std::vector<Case> cases;
  for (int t : {39, 40})
    for (GFFxForm f : {GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2}) cases.push_back({t, f});
  return cases;
}
INSTANTIATE_TEST_SUITE_P(GfFx, GfFxDelayReverb, ::testing::ValuesIn(AllCases()), CaseName);

TEST(GfFxDelayReverbWords, ParameterArithmeticAndTexts)
{
  auto fx = Make(39, Defaults(39));
  GFFxDelayReverbState* s = fx->State();
  // Pre Delay 150: the feed 469 and tap C 354 frames behind it, tap B on it.
  EXPECT_EQ(s->tap[0], 4687 + 469);
  EXPECT_EQ(s->tap[1], 4687);
  EXPECT_EQ(s->tap[2], 4687 + 354);
  auto room = Make(40, Defaults(40));
  EXPECT_EQ(room->State()->tap[0], 469);
  EXPECT_EQ(room->State()->tap[1], 0);
  EXPECT_EQ(room->State()->tap[2], 433);
  GfFxSet(fx.get(), 21, 500);
  EXPECT_EQ(s->delayTime, 15626);
  GfFxSet(fx.get(), 21, 0);
  EXPECT_EQ(s->delayTime, 1);
  EXPECT_NEAR(s->feedback, 0.38671875, 1e-7);  // Feedback 40, the default
  GfFxSet(fx.get(), 22, -100);
  EXPECT_NEAR(s->feedback, -0.9649086, 1e-6);
  GfFxSet(fx.get(), 23, 35);
  EXPECT_NEAR(s->wetReverb, 0.23046875, 1e-7);
  GfFxSet(fx.get(), 23, 100);
  EXPECT_EQ(s->wetReverb, 0.998046875f);
  GfFxSet(fx.get(), 20, 1);
  EXPECT_EQ(s->wetDelay, 0.0f);
  GfFxSet(fx.get(), 20, 11);
  EXPECT_EQ(s->wetDelay, 0.998046875f);

  char text[kGFFxTextSize];
  const struct {
    int index, value;
    const char* text;
  } displays[] = {{20, 1, "DRY"}, {20, 11, "WET"}, {20, 5, "6/4"},   {23, 0, "DRY"},
                  {23, 100, "WET"}, {23, 35, "65/35"}, {21, 250, "    250"}, {22, -40, "    -40"}};
  for (const auto& d : displays) {
    fx->GetParameterDisplay(d.index, text, fx->ValueToNormal(d.index, d.value));
    EXPECT_STREQ(text, d.text) << d.index << " " << d.value;
  }
  const struct {
    int index;
    const char* name;
    const char* label;
  } names[] = {{3, "(Reserved)", ""},     {4, "(Reserved)", ""},   {5, "(Reserved)", ""},
               {6, "(Reserved)", ""},     {8, "(DMod2 Src)", ""},  {20, "Dry/Wet Mix", ""},
               {21, "Delay Time", "mS"},  {22, "Feedback", ""},    {23, "Dry/Wet Mix", ""},
               {24, "Pre Delay", "mS"},   {25, "Decay Time", ""},  {26, "HF Damping", ""},
               {27, "", ""}};
  for (const auto& n : names) {
    fx->GetParameterName(n.index, text);
    EXPECT_STREQ(text, n.name) << n.index;
    fx->GetParameterLabel(n.index, text);
    EXPECT_STREQ(text, n.label) << n.index;
  }
  EXPECT_EQ(fx->GetParameterDefault(3), 1.0f);
  EXPECT_EQ(room->NormalToValue(24, 1.0f), 250);
  EXPECT_EQ(fx->NormalToValue(24, 1.0f), 150);
  EXPECT_EQ(fx->NormalToValue(25, fx->GetParameterDefault(25)), 99);
  EXPECT_EQ(room->NormalToValue(23, room->GetParameterDefault(23)), 40);
  EXPECT_EQ(fx->SetParameter(27, 0.6f, 0), 0.6f);
}

}  // namespace
