// The nine reverbs against a reference model of the same network written
// frame by frame in double precision, straight from its description: the
// output, the decay rate of the energy envelope and the first reflection's
// place, plus the parameter arithmetic the network's words come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GfFxPrintedVoicings.h"
#include "GfFxReverbTestUtil.h"
#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxReverbEq.h"
#include "glideformer/fx/GFFxTables.h"
#include "glideformer/fx/GFFxTypes.h"

namespace {

// Settings of parameters 20..25 and the common Dry/Wet.
struct Setting {
  int pre, decay, er, damping, low, high, dryWet;
};

GfFxPtr<CGFFxAlgorithm> MakeReverb(int type, const Setting& s)
{
  auto fx = GfFxMake(type);
  if (fx)
    GfFxApply(fx.get(), {{20, s.pre}, {21, s.decay}, {22, s.er}, {23, s.damping}, {24, s.low}, {25, s.high},
                         {kGFFxParamDryWet, s.dryWet}});
  return fx;
}

// The network frame by frame: one write counter falling by one per frame,
// frames of four values in the all-pass and comb memories, every word
// computed from the parameter values as described.
class RefReverb {
 public:
  RefReverb(int type, const Setting& s, GFFxForm form) : v_(GfFxPrintedReverbVoicing(type)), wet_(form, s.dryWet) { Set(s); }

  void Set(const Setting& s)
  {
    const int p = static_cast<int>(s.pre * 31.25);
    auto tap = [p](float c) { return p + static_cast<int>((31.25 * c + 100.0) * double(0.01f)); };
    tap_[0] = tap(v_.tapTime[0]);  // feed
    tap_[1] = tap(v_.tapTime[3]);  // A
    tap_[2] = tap(v_.tapTime[1]);  // B
    tap_[3] = tap(v_.tapTime[2]);  // C
    const int step = (s.decay * 164) >> 10;
    const int dstep = (s.damping * 164) >> 10;
    for (int k = 0; k < 4; ++k) {
      f_[k] = v_.table.decay[k][step] / 512.0;
      a_[k] = v_.table.damping[k][dstep] / 512.0;
      b_[k] = 0.998046875 - a_[k];
    }
    const double level = GFFxReverbErLevels[s.er];
    auto gain = [level](double k) { return (k * 511 + 1000) * level / 512.0 / 1000.0; };
    refl_[0] = refl_[1] = gain(v_.level[2]);
    refl_[2] = gain(v_.level[0]);
    refl_[3] = gain(v_.level[1]);
    lo_ = GfFxShelfCoefs(true, s.low);
    hi_ = GfFxShelfCoefs(false, s.high);
    wet_.SetTarget(s.dryWet);
  }

  void Frame(double inL, double inR, float* outL, float* outR)
  {
    const unsigned c = c_--;
    const double x = inL + inR;
    const double y = lo_.gain * (x + lo_.zero * x1_) + lo_.pole * y1_;
    const double z = hi_.gain * (y + hi_.zero * y1_) + hi_.pole * pre_[(c + 1) & 16383];
    x1_ = x;
    y1_ = y;
    pre_[c & 16383] = z;
    double l[4];
    for (int k = 0; k < 4; ++k) l[k] = ap_[((c + v_.apLen[k]) & 4095) * 4 + k];
    const double e = pre_[(c + tap_[0]) & 16383];
    const double w0 = e - v_.apGain[0] * l[0];
    const double o0 = l[0] + v_.apGain[0] * w0;
    double uL = 0, uR = 0;
    for (int k = 0; k < 4; ++k) {
      uL += v_.outGain[2 * k] * comb_[((c + v_.tapL[k]) & 8191) * 4 + k];
      uR += v_.outGain[2 * k + 1] * comb_[((c + v_.tapR[k]) & 8191) * 4 + k];
    }
    uL -= v_.apGain[2] * l[2];
    uR -= v_.apGain[3] * l[3];
    const double oL = l[2] + v_.apGain[2] * uL;
    const double oR = l[3] + v_.apGain[3] * uR;
    const double w1 = o0 - v_.apGain[1] * l[1];
    const double d = l[1] + v_.apGain[1] * w1;
    double* frame = &ap_[(c & 4095) * 4];
    frame[0] = w0, frame[1] = w1, frame[2] = uL, frame[3] = uR;
    const double A = pre_[(c + tap_[1]) & 16383], B = pre_[(c + tap_[2]) & 16383], C = pre_[(c + tap_[3]) & 16383];
    const double wetL = oL + refl_[0] * A + refl_[2] * B;
    const double wetR = oR + refl_[1] * A + refl_[3] * C;
    const double m = wet_.Next();
    *outL = static_cast<float>(std::clamp(inL * 0.998046875 + (wetL - inL) * m, -1.0, 1.0));
    *outR = static_cast<float>(std::clamp(inR * 0.998046875 + (wetR - inR) * m, -1.0, 1.0));
    double s[4];
    for (int k = 0; k < 4; ++k) {
      const double vk = std::clamp(d + f_[k] * comb_[((c + v_.combLen[k]) & 8191) * 4 + k], -1.0, 0.9999981);
      s[k] = a_[k] * comb_[((c + 1) & 8191) * 4 + k] + b_[k] * vk;
    }
    for (int k = 0; k < 4; ++k) comb_[(c & 8191) * 4 + k] = s[k];
  }


  int Tap(int k) const { return tap_[k]; }

 private:
  const GFFxReverbVoicing v_;
  GfFxRefLevel wet_;
  std::vector<double> pre_ = std::vector<double>(16384, 0.0);
  std::vector<double> ap_ = std::vector<double>(4096 * 4, 0.0);
  std::vector<double> comb_ = std::vector<double>(8192 * 4, 0.0);
  unsigned c_ = 0;
  double x1_ = 0, y1_ = 0;
  int tap_[4] = {};
  double f_[4] = {}, a_[4] = {}, b_[4] = {}, refl_[4] = {};
  GfFxShelfModel lo_{}, hi_{};
};

// A noise burst followed by its tail.
GfFxStereo Burst(size_t burst, size_t total, uint32_t seed)
{
  GfFxStereo s = GfFxNoiseSignal(total, 0.5f, seed);
  for (size_t i = burst; i < total; ++i) s.l[i] = s.r[i] = 0.0f;
  return s;
}

struct Case {
  int type;
  GFFxForm form;
};
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
  static const char* const kForms[3] = {"X87", "SSE", "SSE2"};
  return "Type" + std::to_string(info.param.type) + "_" + kForms[static_cast<int>(info.param.form)];
}
std::vector<Case> AllCases()
{
  std::vector<Case> cases;
  for (int t = 1; t <= 9; ++t)
    for (GFFxForm f : {GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2}) cases.push_back({t, f});
  return cases;
}

Setting Defaults(int type)
{
  const GFFxReverbVoicing& v = GfFxPrintedReverbVoicing(type);
  return {v.ranges[0].def, v.ranges[1].def, v.ranges[2].def, v.ranges[3].def,
          v.ranges[4].def, v.ranges[5].def, static_cast<int>(v.dryWet)};
}

class GfFxReverb : public ::testing::TestWithParam<Case> {};

TEST_P(GfFxReverb, MatchesReferenceModelAtSeveralSettings)
{
  const Case c = GetParam();
  const Setting d = Defaults(c.type);
  const Setting settings[] = {
      d,
      {0, 99, 10, 0, 12, -12, 100},
      {d.pre / 2 + 1, 7, 1, 99, -12, 12, 100},
      {GfFxPrintedReverbVoicing(c.type).ranges[0].max, 40, 6, 50, 3, 3, 70},
  };
  for (const Setting& s : settings) {
    auto fx = MakeReverb(c.type, s);
    ASSERT_TRUE(fx);
    const GfFxStereo in = Burst(3000, 24000, 7u + c.type);
    const GfFxStereo got = GfFxRun(fx.get(), c.form, in);
    RefReverb ref(c.type, s, c.form);
    const GfFxStereo want = GfFxRunModel(ref, in);
    EXPECT_LT(GfFxMaxDiff(got, want), 1e-5) << "pre " << s.pre << " decay " << s.decay;
    EXPECT_GT(GfFxPeak(want, 3000), 1e-3);  // the tail is there to compare
  }
}

TEST_P(GfFxReverb, OddBlockSizesGiveTheSameOutput)
{
  const Case c = GetParam();
  const Setting s = Defaults(c.type);
  const GfFxStereo in = Burst(2000, 9000, 3u);
  auto a = MakeReverb(c.type, s);
  auto b = MakeReverb(c.type, s);
  const GfFxStereo whole = GfFxRun(a.get(), c.form, in, 32);
  const GfFxStereo odd = GfFxRun(b.get(), c.form, in, 7);
  EXPECT_EQ(GfFxMaxDiff(whole, odd), 0.0);
}

TEST_P(GfFxReverb, DecayRateOfTheEnergyEnvelopeFollowsTheModel)
{
  const Case c = GetParam();
  double last = 0.0;
  for (int decay : {0, 50, 99}) {
    Setting s = Defaults(c.type);
    s.decay = decay;
    s.dryWet = 100;
    auto fx = MakeReverb(c.type, s);
    GfFxStereo in(131072);
    in.l[0] = in.r[0] = 0.5f;
    const GfFxStereo got = GfFxRun(fx.get(), c.form, in);
    RefReverb ref(c.type, s, c.form);
    const GfFxStereo want = GfFxRunModel(ref, in);
    const double rateGot = GfFxDecayDbPerSecond(got.l, 2048, 6.0, 36.0);
    const double rateWant = GfFxDecayDbPerSecond(want.l, 2048, 6.0, 36.0);
    ASSERT_LT(rateWant, 0.0) << "decay " << decay;
    EXPECT_NEAR(rateGot / rateWant, 1.0, 0.02) << "decay " << decay;
    // A longer setting decays more slowly.
    if (last != 0.0) {
      EXPECT_GT(rateWant, last) << "decay " << decay;
    }
    last = rateWant;
  }
}

TEST_P(GfFxReverb, PreDelayPlacesTheFirstReflection)
{
  const Case c = GetParam();
  const GFFxReverbVoicing& v = GfFxPrintedReverbVoicing(c.type);
  for (int pre : {1, 37, v.ranges[0].max}) {
    Setting s = Defaults(c.type);
    s.pre = pre;
    s.dryWet = 100;
    auto fx = MakeReverb(c.type, s);
    // The wet level settles first, then one impulse.
    GfFxStereo in(4096 + 16384);
    in.l[4096] = in.r[4096] = 0.5f;
    const GfFxStereo out = GfFxRun(fx.get(), c.form, in);
    RefReverb ref(c.type, s, c.form);
    // The first wet frame: the earliest of the three reflections and the
    // feed's way through the combs to the nearest output tap.
    const int p = static_cast<int>(pre * 31.25);
    int first = std::min({ref.Tap(1), ref.Tap(2), ref.Tap(3)});
    for (int k = 0; k < 4; ++k) first = std::min({first, ref.Tap(0) + v.tapL[k], ref.Tap(0) + v.tapR[k]});
    if (v.tapTime[3] == 0.0f) {
      EXPECT_EQ(first, p);  // tap A at the pre-delay itself
    }
    const int gotL = GfFxFirstAbove(out.l, 4097, 1e-7);
    const int gotR = GfFxFirstAbove(out.r, 4097, 1e-7);
    EXPECT_EQ(std::min(gotL, gotR), 4096 + first) << "pre " << pre;
  }
}

TEST_P(GfFxReverb, ParameterTimedInsideABlockActsOnItsFrame)
{
  const Case c = GetParam();
  Setting s = Defaults(c.type);
  s.dryWet = 100;
  auto fx = MakeReverb(c.type, s);
  RefReverb ref(c.type, s, c.form);
  const GfFxStereo in = GfFxNoiseSignal(32 * 200, 0.4f, 11u);
  GfFxStereo got(in.size()), want(in.size());
  GfFxStereo buf = in;
  for (int b = 0; b < 200; ++b) {
    // Every tenth block moves the pre-delay, the decay and the damping at
    // frame 13 of the block.
    const bool change = b % 10 == 5;
    Setting next = s;
    next.pre = (s.pre + 23) % (GfFxPrintedReverbVoicing(c.type).ranges[0].max + 1);
    next.decay = (s.decay + 31) % 100;
    next.damping = (s.damping + 17) % 100;
    if (change) {
      GfFxSet(fx.get(), 20, next.pre, 13);
      GfFxSet(fx.get(), 21, next.decay, 13);
      GfFxSet(fx.get(), 23, next.damping, 13);
    }
    float* inP[2] = {buf.l.data() + 32 * b, buf.r.data() + 32 * b};
    float* outP[2] = {got.l.data() + 32 * b, got.r.data() + 32 * b};
    fx->Run(c.form, false, inP, outP, 32, 0);
    fx->FinishBlock();
    for (int i = 0; i < 32; ++i) {
      if (change && i == 13) {
        s = next;
        ref.Set(s);
      }
      const size_t f = static_cast<size_t>(32 * b + i);
      ref.Frame(in.l[f], in.r[f], &want.l[f], &want.r[f]);
    }
  }
  EXPECT_LT(GfFxMaxDiff(got, want), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxReverb, ::testing::ValuesIn(AllCases()), CaseName);

TEST(GfFxReverbWords, ParameterArithmetic)
{
  // Pre-delay taps: "Medium hall reverb" at 375 ms puts the feed at
  // 11718 + 1385 frames, "Small hall reverb" at 400 ms at 12500 + 469.
  {
    auto fx = MakeReverb(2, Defaults(2));
    GfFxSet(fx.get(), 20, 375);
    auto* r = static_cast<CGFFxReverbEq*>(fx.get());
    EXPECT_EQ(r->State()->tap[0], 13103);
    EXPECT_EQ(r->State()->tap[1], 11718);  // tap A, time 0
    EXPECT_EQ(r->State()->tap[2], 11718 + 133);
    EXPECT_EQ(r->State()->tap[3], 11718 + 200);
  }
  {
    auto fx = MakeReverb(1, Defaults(1));
    GfFxSet(fx.get(), 20, 400);
    EXPECT_EQ(static_cast<CGFFxReverbEq*>(fx.get())->State()->tap[0], 12969);
  }
  {
    auto fx = MakeReverb(3, Defaults(3));  // the feed at time 0, tap A at 12356
    GfFxSet(fx.get(), 20, 0);
    auto* r = static_cast<CGFFxReverbEq*>(fx.get());
    EXPECT_EQ(r->State()->tap[0], 0);
    EXPECT_EQ(r->State()->tap[1], 3862);
    EXPECT_EQ(r->State()->tap[2], 2759);
    EXPECT_EQ(r->State()->tap[3], 2915);
  }
  // Decay steps: 6 still gives step 0, 7 step 1, 99 step 15.
  {
    auto fx = MakeReverb(1, Defaults(1));
    auto* r = static_cast<CGFFxReverbEq*>(fx.get());
    const GFFxReverbVoicing& v = GfFxPrintedReverbVoicing(1);
    const struct {
      int decay, step;
    } steps[] = {{0, 0}, {6, 0}, {7, 1}, {99, 15}};
    for (const auto& st : steps) {
      GfFxSet(fx.get(), 21, st.decay);
      GfFxSet(fx.get(), 23, st.decay);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r->State()->decay[k], v.table.decay[k][st.step] / 512.0f);
        EXPECT_EQ(r->State()->dampA[k], v.table.damping[k][st.step] / 512.0f);
        EXPECT_EQ(r->State()->dampB[k], 0.998046875f - r->State()->dampA[k]);
      }
    }
    // E/R Level 1 scales the reflection of constant 460 to about 0.0045.
    GfFxSet(fx.get(), 22, 1);
    EXPECT_NEAR(r->State()->reflGain[0], (460.0 * 511 + 1000) / 512000.0 * 0.009765625, 1e-8);
    EXPECT_NEAR(r->State()->reflGain[0], 0.0045, 1e-4);
    EXPECT_EQ(r->State()->reflGain[0], r->State()->reflGain[1]);
  }
  // The spring's reflections start at 0 in its voicing and come with the
  // first "E/R Level".
  {
    auto fx = GfFxMake<CGFFxReverbEq9>();
    EXPECT_GT(fx->State()->reflGain[2], 0.0f);  // the defaults were set
    fx->Activate();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(fx->State()->reflGain[k], 0.0f);
  }
  // Damping step 15 of the first column is 464/512 in every type.
  for (int t = 1; t <= 9; ++t) EXPECT_EQ(GFFxReverbVoicingOf(t).table.damping[0][15], 464) << t;
}

TEST(GfFxReverbWords, ParametersNamesAndDefaults)
{
  auto fx = GfFxMake<CGFFxReverbEq2>();
  char text[kGFFxTextSize];
  fx->GetParameterName(20, text);
  EXPECT_STREQ(text, "Pre Delay");
  fx->GetParameterLabel(20, text);
  EXPECT_STREQ(text, "mS");
  fx->GetParameterName(23, text);
  EXPECT_STREQ(text, "HF Damping");
  fx->GetParameterLabel(25, text);
  EXPECT_STREQ(text, "dB");
  fx->GetParameterName(26, text);
  EXPECT_STREQ(text, "");
  fx->GetParameterName(3, text);
  EXPECT_STREQ(text, "Dry/Wet");
  // "Pre Delay" 0..375 in this type.
  EXPECT_EQ(fx->NormalToValue(20, 1.0f), 375);
  EXPECT_EQ(fx->NormalToValue(20, fx->GetParameterDefault(20)), 65);
  EXPECT_FLOAT_EQ(fx->GetParameterDefault(3), 0.3f);
  fx->GetParameterDisplay(24, text, fx->ValueToNormal(24, -7));
  EXPECT_STREQ(text, "     -7");
  EXPECT_EQ(fx->SetParameter(27, 0.25f, 0), 0.25f);
  EXPECT_EQ(fx->GetParameter(27), 0.0f);
  // Setting a value stores it quantized.
  fx->SetParameter(21, 0.503f, 0);
  EXPECT_EQ(fx->NormalToValue(21, fx->GetParameter(21)), 50);
  EXPECT_FLOAT_EQ(fx->GetParameter(21), 50.0f / 99.0f);
  const float want[10] = {0, 0.3f, 0.3f, 0.3f, 0.45f, 0.35f, 0.35f, 0.3f, 0.2f, 0.2f};
  for (int t = 1; t <= 9; ++t) {
    CGFFxAlgorithm* raw = nullptr;
    GFFxCreateEffect(t, 1, nullptr, 16, &raw);
    GfFxPtr<CGFFxAlgorithm> r(raw);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->GetParameterDefault(3), want[t]) << t;
  }
}

}  // namespace
