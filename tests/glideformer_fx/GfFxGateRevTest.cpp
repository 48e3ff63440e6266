// The gated reverbs: the gate's opening, hold and closing to the frame (its
// envelope followed in the same single-precision steps, and the whole output
// against a double precision model of the network fed the same gate), and the
// tap and all-pass arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GfFxReverbTestUtil.h"
#include "glideformer/fx/GFFxGateRev.h"
#include "glideformer/fx/GFFxTables.h"
#include "glideformer/fx/GFFxTypes.h"

namespace {

const double kForward[25] = {0.64935, -0.64935, -0.6435, -0.6435, 0.6435, -0.637,  -0.624, 0.611,    0.598,
                             -0.585,  0.572,    0.559,   -0.546,  0.559,  0.572,   -0.585, 0.598,    0.611,
                             -0.624,  0.637,    -0.64935, -0.6435, 0.64935, -0.64935, 0.64935};
const double kReverse[25] = {0.0065, 0.013,  0.013, -0.013, -0.0195, 0.0195,  -0.0195, 0.039, -0.0585,
                             0.078,  0.0975, 0.117, -0.1365, -0.1625, 0.182,  -0.2015, 0.3835, 0.416,
                             -0.4615, 0.52,  0.572, -0.624, -0.6435, 0.64935, 0.64935};
const double kApGains[4] = {-0.7, -0.7, -0.7124, -0.7};

constexpr int kKeySource = 8, kKeyValue = 10;

GfFxPtr<CGFFxGateRev> Make(int type, int capacity = kGFFxQueueCapacity)
{
  return GfFxMakeAs<CGFFxGateRev>(type, 0, capacity);
}

// The envelope step of a form.
float EnvStep(GFFxForm form, float e, float inc)
{
  PlatFpModeGuard mode(GfFxModeOf(form));
  const float v = e * 0.9375f + inc;
  return form == GFFxForm::X87 ? GFFxBias<GFFxFormX87>(v) : form == GFFxForm::SSE ? GFFxBias<GFFxFormSSE>(v) : v;
}

// The network frame by frame, given the envelope increment of every frame.
class RefGate {
 public:
  RefGate(int type, int pre, int decay, GFFxForm form, int dryWet)
      : h_(type == 13 ? kForward : kReverse), form_(form), wet_(form, dryWet)
  {
    for (int i = 0; i < 25; ++i) d_[i] = GFFxEchoDelay(GFFxEchoTimes[i], float(decay), float(pre));
    for (int k = 0; k < 4; ++k) l_[k] = GFFxEchoAllpassLength(GFFxEchoAllpassTimes[k], float(decay));
  }
  void Frame(double inL, double inR, float inc, float* outL, float* outR)
  {
    e_ = EnvStep(form_, e_, inc);
    const double e = e_;
    const unsigned c = c_--;
    line_[c & 32767] = (inL + inR) * e;
    double s = 0;
    for (int i = 0; i < 25; ++i) s += h_[i] * line_[(c + d_[i]) & 32767];
    double l[4];
    for (int k = 0; k < 4; ++k) l[k] = ap_[((c + l_[k]) & 1023) * 4 + k];
    const double w0 = s - kApGains[0] * l[0];
    const double w1 = (l[0] + kApGains[0] * w0) - kApGains[1] * l[1];
    const double o1 = l[1] + kApGains[1] * w1;
    const double y = e * o1;
    const double w2 = y - kApGains[2] * l[2], w3 = y - kApGains[3] * l[3];
    double* f = &ap_[(c & 1023) * 4];
    f[0] = w0, f[1] = w1, f[2] = w2, f[3] = w3;
    const double m = wet_.Next();
    *outL = static_cast<float>(GfFxRefMix(inL, l[2] + kApGains[2] * w2, m));
    *outR = static_cast<float>(GfFxRefMix(inR, l[3] + kApGains[3] * w3, m));
  }
  float Envelope() const { return e_; }

 private:
  const double* h_;
  GFFxForm form_;
  GfFxRefLevel wet_;
  int d_[25] = {}, l_[4] = {};
  std::vector<double> line_ = std::vector<double>(32768, 0.0);
  std::vector<double> ap_ = std::vector<double>(1024 * 4, 0.0);
  unsigned c_ = 0;
  float e_ = 0.0f;
};

// A key event before block `block`, at frame `time` of it.
struct KeyEvent {
  int block, time, value;
};

struct GateRun {
  int hold;
  std::vector<KeyEvent> keys;
  int openAt;   // first frame of the open increment
  int closeAt;  // first frame of the closed increment (-1: stays open)
};

// Runs the gate in blocks of `block` frames with the key events, checking
// the envelope after every block and the output against the model.
void CheckGate(int type, GFFxForm form, const GateRun& run, int blocks, int block = 32)
{
  auto fx = Make(type);
  GfFxSet(fx.get(), 23, 50);
  GfFxSet(fx.get(), 22, run.hold);
  GfFxSet(fx.get(), 21, 30);
  GfFxSet(fx.get(), 20, 3);
  GfFxSet(fx.get(), kGFFxParamDryWet, 100);
  RefGate ref(type, 3, 30, form, 100);
  GfFxStereo in = GfFxNoiseSignal(static_cast<size_t>(blocks * block), 0.4f, 21u);
  GfFxStereo got(in.size()), want(in.size());
  size_t next = 0;
  for (int b = 0; b < blocks; ++b) {
    for (const KeyEvent& k : run.keys)
      if (k.block == b) GfFxSet(fx.get(), kKeyValue, k.value, k.time);
    GfFxStereo buf = in;
    float* inP[2] = {buf.l.data() + b * block, buf.r.data() + b * block};
    float* outP[2] = {got.l.data() + b * block, got.r.data() + b * block};
    fx->Run(form, false, inP, outP, block, 0);
    fx->FinishBlock();
    for (int i = 0; i < block; ++i, ++next) {
      const int f = static_cast<int>(next);
      const bool open = f >= run.openAt && (run.closeAt < 0 || f < run.closeAt);
      ref.Frame(in.l[next], in.r[next], open ? kGFFxGateRevOpenIncrement : 0.0f, &want.l[next], &want.r[next]);
    }
    ASSERT_EQ(fx->State()->env, ref.Envelope()) << "after block " << b;
  }
  EXPECT_LT(GfFxMaxDiff(got, want), 1e-5);
  // The gate did open and close inside the run.
  EXPECT_GT(GfFxPeak(want, static_cast<size_t>(run.openAt)), 0.01);
}

class GfFxGateRevForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxGateRevForms, OpensHoldsAndClosesOnTheFrame)
{
  // Hold 1 (312 frames): the key rises at 2:5 and falls at 20:10, the gate
  // closes 10 + 312 frames into block 20.
  const GateRun holdOne{1, {{2, 5, 127}, {20, 10, 0}}, 2 * 32 + 5, 20 * 32 + 10 + 312};
  // Hold 0: closed at the very frame the key falls.
  const GateRun holdZero{0, {{2, 5, 127}, {20, 10, 0}}, 2 * 32 + 5, 20 * 32 + 10};
  // Hold 2 (625 frames) from frame 15: the countdown ends on a block start.
  const GateRun onBoundary{2, {{1, 0, 127}, {10, 15, 0}}, 32, 10 * 32 + 15 + 625};
  // The key rises again before the hold ends: no gap.
  const GateRun reopened{1, {{2, 5, 127}, {20, 10, 0}, {25, 3, 127}}, 2 * 32 + 5, -1};
  // Below the threshold and above it in the same block.
  const GateRun brief{1, {{2, 5, 127}, {3, 4, 10}, {3, 9, 127}, {6, 1, 0}}, 2 * 32 + 5, 6 * 32 + 1 + 312};
  for (int type : {13, 14})
    for (const GateRun* r : {&holdOne, &holdZero, &onBoundary, &reopened, &brief}) {
      SCOPED_TRACE("type " + std::to_string(type) + " hold " + std::to_string(r->hold));
      CheckGate(type, GetParam(), *r, 50);
    }
}

TEST_P(GfFxGateRevForms, HostBlocksOfAnySizeCloseOnTheSameFrame)
{
  // The same events in blocks of 5 frames: block b of 5 frames begins at
  // frame 5 b.
  const GateRun r{1, {{13, 0, 127}, {128, 2, 0}}, 13 * 5, 128 * 5 + 2 + 312};
  CheckGate(13, GetParam(), r, 300, 5);
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxGateRevForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

TEST(GfFxGateRev, ThresholdZeroNeverClosesAndHundredWantsTheFullKey)
{
  auto fx = Make(13);
  GfFxSet(fx.get(), 23, 0);  // every key value is at or above 0
  EXPECT_TRUE(fx->GateOpen());
  EXPECT_EQ(fx->State()->envInc, kGFFxGateRevOpenIncrement);
  GfFxSet(fx.get(), kKeyValue, 0, 4);
  GfFxSet(fx.get(), kKeySource, 0, 4);  // "NONE": the key reads 0
  EXPECT_TRUE(fx->GateOpen());
  EXPECT_EQ(fx->Countdown(), -1);
  GfFxSet(fx.get(), 23, 100);
  EXPECT_FALSE(fx->GateOpen());
  GfFxSet(fx.get(), kKeySource, 6);
  GfFxSet(fx.get(), kKeyValue, 126);
  EXPECT_FALSE(fx->GateOpen());
  GfFxSet(fx.get(), kKeyValue, 127);
  EXPECT_TRUE(fx->GateOpen());
}

TEST(GfFxGateRev, AFullChangeQueueLosesNeitherTheClosingNorAnyChange)
{
  // A queue of four entries; Pre Delay and Decay Time each queue more than
  // that in the block in which the gate closes.
  for (GFFxForm form : {GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2}) {
    auto fx = Make(13, 4);
    GfFxSet(fx.get(), 22, 0);
    GfFxSet(fx.get(), kKeyValue, 127);
    ASSERT_TRUE(fx->GateOpen());
    GfFxStereo in = GfFxNoiseSignal(32, 0.4f, 2u);
    std::vector<float> out(64);
    float e = fx->State()->env;
    for (int b = 0; b < 20; ++b) {
      if (b == 10) {
        GfFxSet(fx.get(), kKeyValue, 0, 3);  // closes at frame 3 of this block
        GfFxSet(fx.get(), 20, 150, 9);       // due inside block 10
      }
      if (b == 11) {
        GfFxSet(fx.get(), 21, 77, 20);  // 29 changes at frame 20
        GfFxSet(fx.get(), 20, 40, 25);  // 25 more at frame 25
      }
      GfFxStereo buf = in;
      float* inP[2] = {buf.l.data(), buf.r.data()};
      float* outP[2] = {out.data(), out.data() + 32};
      fx->Run(form, false, inP, outP, 32, 0);
      fx->FinishBlock();
      for (int i = 0; i < 32; ++i) {
        const bool open = b < 10 || (b == 10 && i < 3);
        e = EnvStep(form, e, open ? kGFFxGateRevOpenIncrement : 0.0f);
      }
      ASSERT_EQ(fx->State()->env, e) << "block " << b;
    }
    for (int i = 0; i < 25; ++i)
      EXPECT_EQ(fx->State()->tapDelay[i], GFFxEchoDelay(GFFxEchoTimes[i], 77.0f, 40.0f)) << i;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(fx->State()->apLen[k], GFFxEchoAllpassLength(GFFxEchoAllpassTimes[k], 77.0f));
  }
}

TEST(GfFxGateRev, TapsAllpassesNamesAndDefaults)
{
  auto fx = Make(13);
  GFFxGateRevState* s = fx->State();
  const int at30[4] = {249, 130, 50, 54};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->apLen[k], at30[k]);
  EXPECT_EQ(s->tapDelay[0], 1);  // Pre Delay 0
  EXPECT_EQ(s->tapDelay[24], 1 + static_cast<int>(31.25 * (double(9.865f) * 30)));
  GfFxSet(fx.get(), 20, 200);
  GfFxSet(fx.get(), 21, 80);
  EXPECT_EQ(s->tapDelay[24], 30913);
  for (int i = 0; i < 25; ++i) EXPECT_NEAR(s->tapGain[i], kForward[i], 1e-7) << i;
  auto rev = Make(14);
  EXPECT_FLOAT_EQ(rev->State()->tapGain[0], 0.0065f);
  EXPECT_FLOAT_EQ(rev->State()->tapGain[1], 0.013f);
  EXPECT_FLOAT_EQ(rev->State()->tapGain[24], 0.64935f);
  for (int i = 0; i < 25; ++i) EXPECT_NEAR(rev->State()->tapGain[i], kReverse[i], 1e-7) << i;
  EXPECT_EQ(rev->NormalToValue(20, rev->GetParameterDefault(20)), 20);
  EXPECT_EQ(rev->NormalToValue(21, rev->GetParameterDefault(21)), 35);
  EXPECT_EQ(rev->NormalToValue(22, rev->GetParameterDefault(22)), 30);

  char text[kGFFxTextSize];
  const struct {
    int index;
    const char* name;
  } names[] = {{4, "(Reserved)"}, {5, "(Reserved)"}, {6, "(Reserved)"}, {8, "Key Source"}, {9, "(No Amt)"},
               {10, "Key Value"}, {20, "Pre Delay"},  {21, "Decay Time"}, {22, "Gate Hold Time"},
               {23, "Threshold"}, {24, ""},           {3, "Dry/Wet"}};
  for (const auto& n : names) {
    fx->GetParameterName(n.index, text);
    EXPECT_STREQ(text, n.name) << n.index;
  }
  for (int i : {4, 5, 6, 9}) {
    fx->GetParameterDisplay(i, text, 0.5f);
    EXPECT_STREQ(text, "N/A") << i;
  }
  fx->GetParameterDisplay(8, text, fx->GetParameterDefault(8));
  EXPECT_STREQ(text, "KEYDN");
  fx->GetParameterLabel(21, text);
  EXPECT_STREQ(text, "mS x 10");
  fx->GetParameterLabel(23, text);
  EXPECT_STREQ(text, "");
  EXPECT_FLOAT_EQ(fx->GetParameterDefault(3), 0.5f);
  EXPECT_FLOAT_EQ(fx->GetParameterDefault(8), 6.0f / 14.0f);
  EXPECT_EQ(fx->SetParameter(24, 0.3f, 0), 0.3f);
}

TEST(GfFxGateRev, ClosedForLongTheOutputIsTheDryPart)
{
  auto fx = Make(14);
  GfFxSet(fx.get(), kGFFxParamDryWet, 50);
  GfFxSet(fx.get(), 22, 0);
  GfFxSet(fx.get(), kKeyValue, 127);
  GfFxRun(fx.get(), GFFxForm::SSE2, GfFxNoiseSignal(3200, 0.5f, 4u));
  GfFxSet(fx.get(), kKeyValue, 0);
  GfFxRun(fx.get(), GFFxForm::SSE2, GfFxNoiseSignal(32000, 0.5f, 5u));
  EXPECT_EQ(fx->State()->env, 0.0f);
  const GfFxStereo in = GfFxNoiseSignal(3200, 0.5f, 6u);
  const GfFxStereo out = GfFxRun(fx.get(), GFFxForm::SSE2, in);
  const float m = fx->WetLevel();
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out.l[i], in.l[i] * (0.998046875f - m), 1e-6f) << i;
}

}  // namespace
