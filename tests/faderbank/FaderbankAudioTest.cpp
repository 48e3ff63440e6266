// What the modules do to audio: gains through the curves, the pan law, mute,
// the sends before and after fader and pan, the master stage, clipping, the
// meters, and the two process entries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/faderbank/FaderbankTestRig.h"

namespace {

using M = FaderbankModel;

constexpr float kUnity = 101.0f / 127.0f;
constexpr float kOff12 = 3.1622777e-10f;

// A one-pole smoother in single precision comes to rest a few rounding steps
// short of its target (here at most about 1e-5 of it, -0.0001 dB).
constexpr float kRest = 3e-5f;

void ExpectRel(float actual, float expected, const char* what)
{
  EXPECT_NEAR(actual, expected, std::fabs(expected) * kRest + 1e-12f) << what;
}

TEST(FaderbankGain, FaderCurveAtZeroDbMinusInfinityAndTheEnds)
{
  struct Case {
    float value;
    double db;  // expected gain; NAN = off
  };
  const Case cases[] = {
      {1.0f, 6.0}, {kUnity, 0.0}, {0.5f, -8.5}, {1.0f / 127.0f, -72.2}, {126.5f / 127.0f, 5.9},
      {0.0f, NAN}, {-1.0f, NAN},  {2.0f, 6.0},
  };
  for (const Case& c : cases) {
    FaderbankRig rig(M::kFaderbank1);
    rig.SetInput(0, 0.25f);
    rig.SetInput(1, -0.25f);
    rig.fx.setParameter(1, c.value);
    rig.Settle();
    const float gain = std::isnan(c.db) ? kOff12 : GainOfDb(c.db);
    SCOPED_TRACE(c.value);
    ExpectRel(rig.Last(4), 0.25f * gain, "main left");
    ExpectRel(rig.Last(5), -0.25f * gain, "main right");
  }
}

TEST(FaderbankGain, MasterFaderAndStripOfFaderbank3)
{
  FaderbankRig rig(M::kFaderbank3);
  rig.SetInput(2, 0.1f);
  rig.fx.setParameter(1, 0.5f);  // strip -8.5 dB
  rig.fx.setParameter(3, 0.5f);  // master -8.5 dB
  rig.Settle();
  rig.FreshMeterBlock();
  ExpectRel(rig.fx.GetPeak(0), 0.1f * GainOfDb(-8.5), "strip meter");
  ExpectRel(rig.fx.GetPeak(2), 0.1f * GainOfDb(-17.0), "master meter");
}

TEST(FaderbankPan, LawAtTheCentreAndTheEnds)
{
  const float floor3 = 2.1544347e-13f;
  struct Case {
    M model;
    float value;
    float left, right;
  };
  const Case cases[] = {
      {M::kFaderbank1, 0.5f, 1.0f, 1.0f},      {M::kFaderbank1, 0.0f, 1.0f, kOff12},
      {M::kFaderbank1, 1.0f, kOff12, 1.0f},    {M::kFaderbank1, 0.25f, 1.0f, 0.6967f},
      {M::kFaderbank1, 0.75f, 0.6967f, 1.0f},  {M::kFaderbank1, 0.01f, 1.0f, 0.0225f},
      {M::kFaderbank2, 0.25f, 1.0f, 0.6967f},  {M::kFaderbank3, 0.25f, 1.0f, 0.7119f},
      {M::kFaderbank3, 0.0f, 1.0f, floor3},    {M::kFaderbank3, 1.0f, floor3, 1.0f},
      {M::kFaderbank3, 0.5f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    FaderbankRig rig(c.model);
    SCOPED_TRACE(::testing::Message() << "model " << static_cast<int>(c.model) << " pan " << c.value);
    const int strip = c.model == M::kFaderbank3 ? 2 : 0;
    rig.SetInput(strip, 0.5f);
    rig.SetInput(strip + 1, 0.5f);
    rig.fx.setParameter(2, c.value);
    rig.Settle();
    rig.FreshMeterBlock();
    float left, right;
    if (c.model == M::kFaderbank3) {
      left = rig.fx.GetPeak(0);  // the strip meters read the panned signal
      right = rig.fx.GetPeak(1);
    } else {
      left = rig.Last(c.model == M::kFaderbank1 ? 4 : 0);
      right = rig.Last(c.model == M::kFaderbank1 ? 5 : 1);
    }
    ExpectRel(left, 0.5f * c.left, "left");
    ExpectRel(right, 0.5f * c.right, "right");
  }
}

// A mute covers 60 dB within 40 ms at any rate and then ends in true silence,
// never in denormal numbers.
TEST(FaderbankMute, SixtyDbDownWithinFortyMsThenSilence)
{
  for (float rate : {44100.0f, 88200.0f}) {
    FaderbankRig rig(M::kFaderbank1, 64);
    rig.fx.setSampleRate(rate);
    rig.SetInput(0, 0.5f);
    rig.SetInput(1, 0.5f);
    rig.Block();
    ASSERT_EQ(rig.Last(4), 0.5f);

    rig.fx.setParameter(0, 0.49f);
    std::vector<float> main;
    for (int b = 0; b < static_cast<int>(0.5 * rate / 64); ++b) {
      rig.Block();
      for (int o = 0; o < 6; ++o)
        for (float v : rig.out[o]) ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL);
      main.insert(main.end(), rig.out[4].begin(), rig.out[4].end());
    }
    const size_t at40ms = static_cast<size_t>(0.040 * rate) - 1;
    EXPECT_GT(main[at40ms / 4], 0.0f) << rate;  // a fade, not a cut
    EXPECT_LE(main[at40ms], 0.5f * 1e-3f) << rate;
    EXPECT_EQ(main.back(), 0.0f) << rate;
    rig.fx.GetPeak(0);
    rig.Block();
    EXPECT_EQ(rig.fx.GetPeak(0), 0.0f) << rate;

    rig.fx.setParameter(0, 0.5f);
    rig.Settle();
    EXPECT_NEAR(rig.Last(4), 0.5f, 0.5f * kRest) << rate;
  }
}

TEST(FaderbankMute, ChannelsAreMutedIndependently)
{
  FaderbankRig rig(M::kFaderbank1);
  rig.SetInput(0, 0.25f);
  rig.SetInput(2, 0.5f);
  rig.fx.setParameter(7, 0.0f);  // channel B
  rig.Settle();
  rig.FreshMeterBlock();
  EXPECT_FLOAT_EQ(rig.Last(4), 0.25f);
  EXPECT_EQ(rig.fx.GetPeak(2), 0.0f);
}

// Each send takes the channel before or after its fader and pan, at its own level.
TEST(FaderbankSends, Faderbank1PreAndPostPerChannelAndSend)
{
  const float fader = GainOfDb(-8.5);   // fader 0.5
  const float panRight = 0.6967f;      // pan 0.25
  const float send2 = GainOfDb(-6.0);  // send 2 at 101/127; send 1 at 0 dB
  for (int channel = 0; channel < 2; ++channel) {
    for (bool post1 : {false, true}) {
      for (bool post2 : {false, true}) {
        FaderbankRig rig(M::kFaderbank1);
        const int b = 7 * channel;
        rig.SetInput(2 * channel, 0.4f);
        rig.SetInput(2 * channel + 1, 0.3f);
        rig.fx.setParameter(b + 1, 0.5f);
        rig.fx.setParameter(b + 2, 0.25f);
        rig.fx.setParameter(b + 3, post1 ? 1.0f : 0.0f);
        rig.fx.setParameter(b + 4, post2 ? 1.0f : 0.0f);
        rig.fx.setParameter(b + 5, 1.0f);
        rig.fx.setParameter(b + 6, kUnity);
        rig.Settle();
        SCOPED_TRACE(::testing::Message() << "channel " << channel << " post1 " << post1 << " post2 " << post2);
        const float postL = 0.4f * fader, postR = 0.3f * panRight * fader;
        ExpectRel(rig.Last(0), post1 ? postL : 0.4f, "send 1 left");
        ExpectRel(rig.Last(1), post1 ? postR : 0.3f, "send 1 right");
        ExpectRel(rig.Last(2), (post2 ? postL : 0.4f) * send2, "send 2 left");
        ExpectRel(rig.Last(3), (post2 ? postR : 0.3f) * send2, "send 2 right");
        ExpectRel(rig.Last(4), postL, "main left");
        ExpectRel(rig.Last(5), postR, "main right");
      }
    }
  }
}

TEST(FaderbankSends, Faderbank1SumsBothChannelsOnEveryBus)
{
  FaderbankRig rig(M::kFaderbank1);
  for (int c = 0; c < 4; ++c) rig.SetInput(c, 0.125f);
  for (int p : {5, 6, 12, 13}) rig.fx.setParameter(p, 1.0f);
  rig.Settle();
  for (int o = 0; o < 6; ++o) EXPECT_NEAR(rig.Last(o), 0.25f, 0.25f * kRest) << o;
}

TEST(FaderbankSends, Faderbank2AddsTheBusToItsSend)
{
  const float fader = GainOfDb(-8.5);
  for (bool post : {false, true}) {
    FaderbankRig rig(M::kFaderbank2);
    rig.SetInput(0, 0.4f);
    rig.SetInput(1, 0.3f);
    rig.SetInput(2, 0.1f);
    rig.SetInput(3, -0.2f);
    rig.fx.setParameter(1, 0.5f);
    rig.fx.setParameter(2, 0.25f);
    rig.fx.setParameter(3, post ? 1.0f : 0.0f);
    rig.fx.setParameter(4, 1.0f);
    rig.Settle();
    SCOPED_TRACE(post);
    const float postL = 0.4f * fader, postR = 0.3f * 0.6967f * fader;
    ExpectRel(rig.Last(0), postL, "main left");
    ExpectRel(rig.Last(1), postR, "main right");
    ExpectRel(rig.Last(2), (post ? postL : 0.4f) + 0.1f, "send left");
    ExpectRel(rig.Last(3), (post ? postR : 0.3f) - 0.2f, "send right");
  }
  // With the send off only the bus passes.
  FaderbankRig rig(M::kFaderbank2);
  rig.SetInput(0, 0.4f);
  rig.SetInput(2, 0.1f);
  rig.Settle();
  EXPECT_NEAR(rig.Last(2), 0.1f, 1e-9f);
}

TEST(FaderbankOutputs, LoudInputsStayWithinFullScale)
{
  for (M model : {M::kFaderbank1, M::kFaderbank2, M::kFaderbank3}) {
    for (bool adding : {false, true}) {
      FaderbankRig rig(model);
      for (int c = 0; c < kFaderbankMaxInputs; ++c) rig.SetInput(c, c % 2 ? -2.0f : 2.0f);
      for (VstInt32 p = 0; p < rig.fx.getAeffect()->numParams; ++p) rig.fx.setParameter(p, 1.0f);
      for (int b = 0; b < 20; ++b) {
        rig.FillOutputs(adding ? 0.9f : 0.0f);
        rig.Block(adding);
        for (int o = 0; o < (model == M::kFaderbank3 ? 0 : rig.fx.getAeffect()->numOutputs); ++o)
          for (float v : rig.out[o]) ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << "output " << o << " " << v;
      }
      if (model == M::kFaderbank3) {
        // The master is clipped before its saturation, which keeps full scale
        // at full scale; the adding entry adds that to what is there.
        EXPECT_NEAR(rig.Last(0), (adding ? 0.9f : 0.0f) + 1.0f, 1e-6f);
        EXPECT_NEAR(rig.Last(1), (adding ? 0.9f : 0.0f) - 1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(rig.fx.GetPeak(2), 1.0f);
      }
    }
  }
}

// A sample that is not a number, or infinite, is silence on every output;
// the samples around it pass as ever.
TEST(FaderbankOutputs, NonFiniteInputsAreSilence)
{
  for (M model : {M::kFaderbank1, M::kFaderbank2, M::kFaderbank3}) {
    for (float bad : {NAN, INFINITY, -INFINITY}) {
      FaderbankRig rig(model);
      for (int c = 0; c < kFaderbankMaxInputs; ++c) rig.SetInput(c, 0.25f);
      rig.Settle();
      const int n = rig.fx.getAeffect()->numOutputs;
      std::vector<float> steady(static_cast<size_t>(n));
      for (int o = 0; o < n; ++o) steady[static_cast<size_t>(o)] = rig.Last(o);
      for (int c = 0; c < kFaderbankMaxInputs; ++c) rig.in[c][100] = bad;
      rig.Block();
      for (int o = 0; o < n; ++o) {
        const std::vector<float>& out = rig.out[static_cast<size_t>(o)];
        EXPECT_EQ(out[100], 0.0f) << "model " << int(model) << " output " << o << " input " << bad;
        EXPECT_NEAR(out[99], steady[static_cast<size_t>(o)], 1e-6f) << "model " << int(model) << " output " << o;
        EXPECT_NEAR(out[101], steady[static_cast<size_t>(o)], 1e-6f) << "model " << int(model) << " output " << o;
      }
    }
  }
}

TEST(FaderbankMaster, SaturationKeepsFullScaleAndLiftsQuietSignals)
{
  struct Case {
    float main2, strip, main1;  // inputs 0, 2, 4 (and their negatives on 1, 3, 5)
    float expected;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.0f, 1.0f},       {0.2f, 0.0f, 0.0f, 0.2476625f}, {0.0f, 0.2f, 0.0f, 0.2476625f},
      {0.0f, 0.0f, 0.2f, 0.2476625f}, {0.1f, 0.05f, 0.05f, 0.2476625f}, {3.0f, 0.0f, 0.0f, 1.0f},
      {0.0f, 0.0f, 0.0f, 0.0f},       {0.6f, 0.0f, 0.0f, 1.2383127f * (0.6f - std::pow(0.6f - 0.42264974f, 3.0f))},
  };
  for (const Case& c : cases) {
    FaderbankRig rig(M::kFaderbank3);
    rig.SetInput(0, c.main2);
    rig.SetInput(1, -c.main2);
    rig.SetInput(2, c.strip);
    rig.SetInput(3, -c.strip);
    rig.SetInput(4, c.main1);
    rig.SetInput(5, -c.main1);
    rig.Block();
    SCOPED_TRACE(::testing::Message() << c.main2 << " " << c.strip << " " << c.main1);
    EXPECT_NEAR(rig.Last(0), c.expected, 2e-6f);
    EXPECT_NEAR(rig.Last(1), -c.expected, 2e-6f);
  }
}

TEST(FaderbankMeters, PeaksHoldUntilReadThenRestartAtTheNextBlock)
{
  FaderbankRig rig(M::kFaderbank1);
  rig.SetInput(0, 0.5f);
  rig.SetInput(1, 0.25f);
  rig.SetInput(2, -0.75f);
  rig.in[3][100] = 0.125f;  // one sample is enough
  rig.Block();
  EXPECT_FLOAT_EQ(rig.fx.GetPeak(0), 0.5f);
  EXPECT_FLOAT_EQ(rig.fx.GetPeak(0), 0.5f);  // no block between: the same value
  EXPECT_FLOAT_EQ(rig.fx.GetPeak(2), 0.75f);
  EXPECT_FLOAT_EQ(rig.fx.GetPeak(3), 0.125f);

  // Louder and quieter blocks while unread: the largest is held.
  rig.SetInput(1, 0.9f);
  rig.Block();
  rig.SetInput(1, 0.1f);
  rig.Block();
  EXPECT_FLOAT_EQ(rig.fx.GetPeak(1), 0.9f);

  // Silence: a meter read before it restarts from 0; one not read since keeps its peak.
  for (int c = 0; c < 4; ++c) rig.SetInput(c, 0.0f);
  rig.Block();
  EXPECT_EQ(rig.fx.GetPeak(1), 0.0f);
  EXPECT_FLOAT_EQ(rig.fx.GetPeak(0), 0.5f);
  rig.Block();
  EXPECT_EQ(rig.fx.GetPeak(0), 0.0f);

  for (int bad : {-1, 4, 1000}) EXPECT_EQ(rig.fx.GetPeak(bad), 0.0f);
  FaderbankRig two(M::kFaderbank2);
  two.SetInput(0, 0.5f);
  two.Block();
  EXPECT_FLOAT_EQ(two.fx.GetPeak(0), 0.5f);
  EXPECT_EQ(two.fx.GetPeak(2), 0.0f);
}

TEST(FaderbankMeters, Faderbank2MetersTheOutputAsWrittenWhenAdding)
{
  FaderbankRig rig(M::kFaderbank2);
  rig.SetInput(0, 0.25f);
  rig.FillOutputs(0.5f);
  rig.Block(true);
  EXPECT_FLOAT_EQ(rig.fx.GetPeak(0), 0.75f);
  EXPECT_FLOAT_EQ(rig.Last(0), 0.75f);
}

TEST(FaderbankMeters, VanishingSignalsNeverHoldDenormals)
{
  FaderbankRig rig(M::kFaderbank1);
  rig.SetInput(0, 1e-30f);
  rig.fx.setParameter(1, 0.0f);  // off: 1e-30 at the off level is far below the normal range
  rig.Settle();
  rig.fx.GetPeak(0);
  rig.Block();
  EXPECT_EQ(rig.fx.GetPeak(0), 0.0f);
  for (float v : rig.out[4]) EXPECT_EQ(v, 0.0f);
}

TEST(FaderbankMeters, TheRackFindsTheInterfaceFromTheEffectRecord)
{
  for (M model : {M::kFaderbank1, M::kFaderbank2, M::kFaderbank3}) {
    FaderbankRig rig(model);
    EXPECT_EQ(FaderbankMeterOf(rig.fx.getAeffect()), static_cast<FaderbankMeter*>(&rig.fx));
    EXPECT_EQ(FaderbankMeterCount(rig.fx.getAeffect()->uniqueID), model == M::kFaderbank2 ? 2 : 4);
  }
  // Another plug-in's record is never taken for a module.
  FaderbankRig rig(M::kFaderbank1);
  AEffect other = *rig.fx.getAeffect();
  other.uniqueID = VstFourCC("QZFV");
  EXPECT_EQ(FaderbankMeterOf(&other), nullptr);
  EXPECT_EQ(FaderbankMeterOf(nullptr), nullptr);
}

// process adds to what the outputs hold, processReplacing replaces it; both
// compute the same signal and neither touches the inputs.
TEST(FaderbankProcess, AddingAddsReplacingReplacesInputsUntouched)
{
  for (M model : {M::kFaderbank1, M::kFaderbank2, M::kFaderbank3}) {
    FaderbankRig replacing(model, 256), adding(model, 256);
    for (FaderbankRig* rig : {&replacing, &adding}) {
      for (int c = 0; c < kFaderbankMaxInputs; ++c)
        for (int i = 0; i < rig->frames; ++i) rig->in[c][i] = 0.05f * std::sin(0.01f * i * (c + 1));
      for (VstInt32 p = 0; p < rig->fx.getAeffect()->numParams; ++p) rig->fx.setParameter(p, 0.6f);
    }
    const auto inputs = replacing.in;
    for (int b = 0; b < 3; ++b) {
      replacing.FillOutputs(0.125f);
      adding.FillOutputs(0.125f);
      replacing.Block(false);
      adding.Block(true);
      ASSERT_EQ(replacing.in, inputs);
      ASSERT_EQ(adding.in, inputs);
      for (int o = 0; o < replacing.fx.getAeffect()->numOutputs; ++o)
        for (int i = 0; i < replacing.frames; ++i)
          ASSERT_NEAR(adding.out[o][i], 0.125f + replacing.out[o][i], 1e-6f)
              << "model " << static_cast<int>(model) << " output " << o << " frame " << i;
    }
    bool anySignal = false;
    for (int o = 0; o < replacing.fx.getAeffect()->numOutputs; ++o)
      for (float v : replacing.out[o]) anySignal |= std::fabs(v) > 1e-3f;
    EXPECT_TRUE(anySignal) << static_cast<int>(model);
  }
}

TEST(FaderbankProcess, SameBufferForAnInputAndAnOutput)
{
  FaderbankRig rig(M::kFaderbank2);
  rig.SetInput(0, 0.25f);
  rig.SetInput(2, 0.125f);
  rig.outPtr[0] = rig.inPtr[0];  // main left written over strip left
  rig.outPtr[2] = rig.inPtr[2];  // send left written over bus left
  rig.Block();
  EXPECT_FLOAT_EQ(rig.in[0][10], 0.25f);
  EXPECT_FLOAT_EQ(rig.in[2][10], 0.125f);  // send off: only the bus
}

TEST(FaderbankSmoothing, GainsMoveGraduallyAndFollowTheRate)
{
  // A fader step from 0 dB to +6 dB takes about 50 ms to reach 2^-23 of the
  // distance; at 20 ms it is well on its way.
  for (float rate : {44100.0f, 96000.0f}) {
    FaderbankRig rig(M::kFaderbank1, static_cast<int>(rate * 0.020f));
    // The rack sets rate and block size together; that must move the smoothing too.
    AEffect* e = rig.fx.getAeffect();
    if (rate == 44100.0f)
      rig.fx.setSampleRate(rate);
    else
      e->dispatcher(e, effSetBlockSizeAndSampleRate, 0, rig.frames, nullptr, rate);
    rig.SetInput(0, 0.25f);
    rig.fx.setParameter(1, 1.0f);
    rig.Block();
    const float top = 0.25f * GainOfDb(6.0);
    const float expected = top - (top - 0.25f) * std::exp2(-23.0f * 0.020f / 0.050f);
    EXPECT_NEAR(rig.Last(4), expected, 1e-4f) << rate;
  }
  // A nonsense rate keeps the smoothing as it was.
  FaderbankRig rig(M::kFaderbank1);
  rig.fx.setSampleRate(-1.0f);
  rig.fx.setSampleRate(NAN);
  rig.fx.setSampleRate(0.0f);
  EXPECT_EQ(rig.fx.getSampleRate(), 44100.0f);
  rig.SetInput(0, 0.25f);
  rig.fx.setParameter(1, 1.0f);
  rig.Settle();
  ExpectRel(rig.Last(4), 0.25f * GainOfDb(6.0), "settled");
}

}  // namespace
