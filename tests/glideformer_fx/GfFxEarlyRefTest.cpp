// Early reflections against a frame-by-frame double precision model of the
// echo line and the all-pass spreader, the exact echo and all-pass delays,
// and the memory a reset clears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GfFxReverbTestUtil.h"
#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxEarlyRef.h"
#include "glideformer/fx/GFFxTables.h"
#include "glideformer/fx/GFFxTypes.h"

namespace {

// The echo gains as listed with the type, in decimals.
const double kGains[3][25] = {
    {0.64935, -0.64935, -0.6435, -0.6435, 0.6435, -0.637, -0.624, 0.611, 0.598, -0.585, 0.572, 0.559, -0.546,
     0.559, 0.572, -0.585, 0.598, 0.611, -0.624, 0.637, -0.64935, -0.6435, 0.64935, -0.64935, 0.64935},
    {0.64935, -0.64935, -0.6435, 0.6435, 0.6435, -0.5785, 0.52, 0.4615, 0.4095, -0.351, 0.299, 0.247, -0.208,
     0.182, 0.169, -0.169, 0.169, 0.195, -0.221, 0.26, -0.325, -0.4225, 0.64935, -0.64935, 0.64935},
    {0.0065, 0.013, 0.013, -0.013, -0.0195, 0.0195, -0.0195, 0.039, -0.0585, 0.078, 0.0975, 0.117, -0.1365,
     -0.1625, 0.182, -0.2015, 0.3835, 0.416, -0.4615, 0.52, 0.572, -0.624, -0.6435, 0.64935, 0.64935},
};
const double kTimes[25] = {0,     0.298, 0.619, 1.091, 1.539, 1.947, 2.31,  2.715, 3.354, 3.798, 3.912, 4.4,  4.878,
                           5.381, 5.6,   5.901, 6.617, 6.731, 7.266, 7.711, 8.057, 8.512, 8.721, 9.2,   9.865};
const double kApTimes[4] = {0.265, 0.138, 0.053, 0.0575};
const double kApGains[4] = {-0.7, -0.7, -0.7124, -0.7};

struct Setting {
  int pre, decay, low, high, dryWet;
};

GfFxPtr<CGFFxEarlyRef> Make(int type, const Setting& s)
{
  auto fx = GfFxMakeAs<CGFFxEarlyRef>(type);
  GfFxApply(fx.get(), {{20, s.pre}, {21, s.decay}, {22, s.low}, {23, s.high}, {kGFFxParamDryWet, s.dryWet}});
  return fx;
}

int EchoDelay(int i, int decay, int pre)
{
  return std::min(1 + static_cast<int>(31.25 * (double(float(kTimes[i])) * decay + pre)), 31259);
}
int AllpassLength(int k, int decay) { return 1 + static_cast<int>(31.25 * double(float(kApTimes[k])) * decay); }

class RefEarlyRef {
 public:
  RefEarlyRef(int type, const Setting& s, GFFxForm form)
      : gains_(kGains[type - 10]), lo_(GfFxShelfCoefs(true, s.low)), hi_(GfFxShelfCoefs(false, s.high)), wet_(form, s.dryWet)
  {
    for (int i = 0; i < 25; ++i) delay_[i] = EchoDelay(i, s.decay, s.pre);
    for (int k = 0; k < 4; ++k) apLen_[k] = AllpassLength(k, s.decay);
  }
  void Frame(double inL, double inR, float* outL, float* outR)
  {
    const unsigned c = c_--;
    const double m = inL + inR;
    const double l1 = lo_.gain * (m + lo_.zero * mPrev_) + lo_.pole * l1Prev_;
    const double h = hi_.gain * (l1 + hi_.zero * l1Prev_) + hi_.pole * line_[(c + 1) & 32767];
    mPrev_ = m;
    l1Prev_ = l1;
    line_[c & 32767] = h;
    double acc = 0;
    for (int i = 0; i < 25; ++i) acc += gains_[i] * line_[(delay_[i] + c) & 32767];
    double a[4];
    for (int k = 0; k < 4; ++k) a[k] = ap_[((apLen_[k] + c) & 1023) * 4 + k];
    const double w0 = acc - kApGains[0] * a[0], y0 = a[0] + kApGains[0] * w0;
    const double w1 = y0 - kApGains[1] * a[1], y1 = a[1] + kApGains[1] * w1;
    const double w2 = y1 - kApGains[2] * a[2], wetL = a[2] + kApGains[2] * w2;
    const double w3 = y1 - kApGains[3] * a[3], wetR = a[3] + kApGains[3] * w3;
    double* f = &ap_[(c & 1023) * 4];
    f[0] = w0, f[1] = w1, f[2] = w2, f[3] = w3;
    const double g = wet_.Next();
    *outL = static_cast<float>(GfFxRefMix(inL, wetL, g));
    *outR = static_cast<float>(GfFxRefMix(inR, wetR, g));
  }

 private:
  const double* gains_;
  GfFxShelfModel lo_, hi_;
  GfFxRefLevel wet_;
  int delay_[25] = {}, apLen_[4] = {};
  std::vector<double> line_ = std::vector<double>(32768, 0.0);
  std::vector<double> ap_ = std::vector<double>(1024 * 4, 0.0);
  unsigned c_ = 0;
  double mPrev_ = 0, l1Prev_ = 0;
};

class GfFxEarlyRefForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxEarlyRefForms, MatchesReferenceModel)
{
  const Setting settings[] = {
      {20, 40, 0, 0, 50}, {0, 1, 12, -12, 100}, {200, 80, -12, 12, 100}, {7, 3, 5, 5, 80}, {130, 55, -3, 9, 100},
  };
  for (int type = 10; type <= 12; ++type)
    for (const Setting& s : settings) {
      auto fx = Make(type, s);
      GfFxStereo in = GfFxNoiseSignal(36000, 0.5f, 5u + type);
      for (size_t i = 2000; i < in.size(); ++i) in.l[i] = in.r[i] = 0.0f;
      const GfFxStereo got = GfFxRun(fx.get(), GetParam(), in);
      RefEarlyRef ref(type, s, GetParam());
      const GfFxStereo want = GfFxRunModel(ref, in);
      EXPECT_LT(GfFxMaxDiff(got, want), 1e-5) << "type " << type << " pre " << s.pre << " decay " << s.decay;
    }
}

TEST_P(GfFxEarlyRefForms, TypesShareEchoTimesAndCancellingChannelsGiveNoEchoes)
{
  // One impulse: all three types answer first at tap 0, 1 + trunc(31.25 P).
  for (int pre : {0, 20, 200}) {
    int first[3];
    for (int type = 10; type <= 12; ++type) {
      auto fx = Make(type, {pre, 40, 0, 0, 100});
      GfFxStereo in(8192 + 12000);
      in.l[8192] = 0.5f;  // the wet level settles first
      const GfFxStereo out = GfFxRun(fx.get(), GetParam(), in);
      first[type - 10] = GfFxFirstAbove(out.l, 8193, 1e-7) - 8192;
    }
    EXPECT_EQ(first[0], 1 + static_cast<int>(31.25 * pre)) << pre;
    EXPECT_EQ(first[1], first[0]);
    EXPECT_EQ(first[2], first[0]);
  }
  // Left = -right: the mono sum is silent, only the dry part remains.
  auto fx = Make(10, {20, 40, 0, 0, 100});
  GfFxStereo in = GfFxNoiseSignal(6000, 0.5f, 9u);
  for (size_t i = 0; i < in.size(); ++i) in.r[i] = -in.l[i];
  const GfFxStereo out = GfFxRun(fx.get(), GetParam(), in);
  RefEarlyRef ref(10, {20, 40, 0, 0, 100}, GetParam());
  const GfFxStereo want = GfFxRunModel(ref, in);
  EXPECT_LT(GfFxMaxDiff(out, want), 1e-6);
  GfFxRefLevel g(GetParam(), 100);
  for (size_t i = 0; i < in.size(); ++i) {
    const double m = g.Next();
    ASSERT_NEAR(out.l[i], in.l[i] * (0.998046875 - m), 2e-6) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxEarlyRefForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

TEST(GfFxEarlyRef, EchoAndAllpassDelays)
{
  auto fx = Make(10, {20, 40, 0, 0, 50});
  GFFxEarlyRefState* s = fx->State();
  // Decay Time 40 (the default): all-passes of 332, 173, 67 and 72 frames.
  const int at40[4] = {332, 173, 67, 72};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->apLen[k], at40[k]);
  GfFxSet(fx.get(), 21, 30);
  const int at30[4] = {249, 130, 50, 54};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->apLen[k], at30[k]);
  // Pre Delay 0: tap 0 one frame behind the write.
  GfFxSet(fx.get(), 20, 0);
  EXPECT_EQ(s->echoDelay[0], 1);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(s->echoDelay[i], EchoDelay(i, 30, 0)) << i;
  // The longest: Pre Delay 200, Decay Time 80, under the 31259 limit.
  GfFxSet(fx.get(), 20, 200);
  GfFxSet(fx.get(), 21, 80);
  EXPECT_EQ(s->echoDelay[24], 1 + static_cast<int>(31.25 * (double(9.865f) * 80 + 200)));
  EXPECT_LT(s->echoDelay[24], 31259);
  EXPECT_EQ(s->apLen[0], 663);
  // The gains of each type.
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 25; ++i) EXPECT_NEAR(GFFxEarlyRefGains[t][i], kGains[t][i], 1e-7) << t << " " << i;
}

TEST(GfFxEarlyRef, ParametersAndDefaults)
{
  auto fx = Make(11, {20, 40, 0, 0, 50});
  char text[kGFFxTextSize];
  const char* names[4] = {"Pre Delay", "Decay Time", "Low EQ", "High EQ"};
  const char* labels[4] = {"mS", "mS x 10", "dB", "dB"};
  for (int k = 0; k < 4; ++k) {
    fx->GetParameterName(20 + k, text);
    EXPECT_STREQ(text, names[k]);
    fx->GetParameterLabel(20 + k, text);
    EXPECT_STREQ(text, labels[k]);
  }
  fx->GetParameterName(24, text);
  EXPECT_STREQ(text, "");
  EXPECT_FLOAT_EQ(fx->GetParameterDefault(3), 0.5f);
  EXPECT_EQ(fx->NormalToValue(20, fx->GetParameterDefault(20)), 20);
  EXPECT_EQ(fx->NormalToValue(21, fx->GetParameterDefault(21)), 40);
  EXPECT_EQ(fx->NormalToValue(21, 0.0f), 1);
  EXPECT_EQ(fx->SetParameter(24, 0.7f, 0), 0.7f);
  fx->GetParameterDisplay(21, text, fx->ValueToNormal(21, 80));
  EXPECT_STREQ(text, "     80");
}

TEST(GfFxEarlyRef, ResetClearsTheMemoryItUsesAndNoMore)
{
  auto fx = Make(12, {20, 40, 0, 0, 50});
  GFFxWorkBlock* block = fx->WorkBlock();
  std::memset(block->effect, 0x55, kGFFxEffectAreaBytes);
  fx->AttachWorkBlock(block);  // the pattern overwrote the record: place it again
  GFFxEarlyRefState* s = fx->State();
  fx->Reset();
  const unsigned char* start = reinterpret_cast<const unsigned char*>(s->line);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(s->ap[3] + 1024);
  EXPECT_EQ(end - start, (32768 + 4 * 1024) * 4);
  for (const unsigned char* p = start; p < end; ++p) ASSERT_EQ(*p, 0) << (p - start);
  // Behind the all-pass lines the block is left as it was.
  const unsigned char* areaEnd = block->effect + kGFFxEffectAreaBytes;
  for (const unsigned char* p = end; p < areaEnd; ++p) ASSERT_EQ(*p, 0x55) << (p - end);
}

}  // namespace
