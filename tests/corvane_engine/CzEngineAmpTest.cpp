// The amplifier and the output stage: level curve, make-up gain, modulation,
// tremolo, unison sides, output switch, pan, volume, fade and soft clip.
#include <gtest/gtest.h>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

// One sounding lane with a fixed filter output, at neutral settings.
enum { kGate = 0, kGateMg = 1, kEg = 2, kEgMg = 3 };

struct AmpLane {
  explicit AmpLane(CzEngineBuild build) : engine(MakeEngine(build)), s(engine->State()), b(s.voiceBlocks[0])
  {
    b.state[0] = kCzVoiceSustain;
    b.activeMask = 1;
    b.stage4[0] = 0.1f;
    b.egLevel[0] = b.gateLevel[0] = 1.0f;
    b.spreadSide[0] = 0;
    s.smoothed[kCzSmAttenuator] = 1.0f;
    s.smoothed[kCzSmUnisonSpread] = 1.0f;
  }
  // The build's amplifier routine: 0 gate, 1 gate + MG, 2 EG, 3 EG + MG.
  float Left(int routine)
  {
    s.vcaRoutines[routine](s);
    return s.mixLeft;
  }
  void Run(int routine) { s.vcaRoutines[routine](s); }
  std::unique_ptr<CCorvaneEngine> engine;
  CzEngineState& s;
  VoiceBlock& b;
};

}  // namespace

// The voice mix leaves the amplifier through (x + 1) - 1: steps of 2^-23.
#define EXPECT_MIX(a, b) EXPECT_NEAR((a), (b), 1.2e-7)

TEST(CzEngineAmp, LevelCurveOfTheEnvelope)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    AmpLane a(build);
    const float* curve = CzVcaCurve();
    // Full level: 0.5 x 3 x the filter output; the curve is skipped at 1.
    EXPECT_MIX(a.Left(kEg), 0.5f * 0.1f * 3.0f);
    a.b.egLevel[0] = 0.5f;
    EXPECT_MIX(a.Left(kEg), 0.5f * curve[250] * 0.1f * 3.0f);
    a.b.egLevel[0] = 0.2005f;  // between entries
    const float e = 500.0f * 0.2005f;
    const int i = static_cast<int>(e);
    EXPECT_MIX(a.Left(kEg), 0.5f * (curve[i] + (curve[i + 1] - curve[i]) * (e - i)) * 0.1f * 3.0f);
    a.b.egLevel[0] = 33.0f / 500.0f;  // at or below 33/500: silent
    EXPECT_EQ(a.Left(kEg), 0.0f);
    // GATE routines read the gate level instead.
    a.b.gateLevel[0] = 1.0f;
    EXPECT_MIX(a.Left(kGate), 0.15f);
    a.b.gateLevel[0] = 0.0f;
    a.b.egLevel[0] = 1.0f;
    EXPECT_EQ(a.Left(kGate), 0.0f);
  }
}

TEST(CzEngineAmp, MakeUpGainModulationAndAttenuator)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    AmpLane a(build);
    a.s.smoothed[kCzSmResonance] = 6.5f;  // make-up 1.5
    EXPECT_MIX(a.Left(kEg), 0.15f * 1.5f);
    a.s.smoothed[kCzSmResonance] = 9.0f;  // capped at 2.02
    EXPECT_MIX(a.Left(kEg), 0.15f * 2.02f);
    a.s.smoothed[kCzSmResonance] = 6.0f;
    a.b.extMod1[kCzModVca][0] = 0.25f;  // gain 0.75
    EXPECT_MIX(a.Left(kEg), 0.75f * 0.1f * 3.0f);
    a.b.extMod2[kCzModVca][0] = 5.0f;  // held at 1
    EXPECT_MIX(a.Left(kEg), 0.3f);
    a.b.extMod1[kCzModVca][0] = a.b.extMod2[kCzModVca][0] = 0.0f;
    a.s.extModSource[0] = 3;  // a continuous source acts on every voice
    a.s.smoothed[kCzSmExt1Pw + kCzModVca] = 2.0f - 0.4f;
    a.s.smoothed[kCzSmExtValue1] = 1.5f + 1.0f;
    EXPECT_MIX(a.Left(kEg), 0.1f * 0.1f * 3.0f);
    a.s.smoothed[kCzSmExtValue1] = 1.5f;
    a.s.smoothed[kCzSmAttenuator] = a.s.attenuatorSteps[10];  // +10 dB
    EXPECT_MIX(a.Left(kEg), 0.15f * a.s.attenuatorSteps[10]);
  }
}

TEST(CzEngineAmp, TremoloAtFullDepthSilencesAtTheTriangleLow)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    AmpLane a(build);
    a.b.egLevel[0] = 0.5f;
    a.s.smoothed[kCzSmMgLevel] = 2.0f;  // full depth
    a.s.mgFadeSmoothed = 1.0f;
    a.s.mgTriangleSmoothed = -1.0f;
    EXPECT_EQ(a.Left(kEgMg), 0.0f);
    a.s.mgTriangleSmoothed = 1.0f;  // doubled level: the curve stops at 1
    EXPECT_MIX(a.Left(kEgMg), 0.15f);
    a.s.mgTriangleSmoothed = 0.0f;
    EXPECT_MIX(a.Left(kEgMg), a.Left(kEg));
    a.s.mgFadeSmoothed = 0.0f;  // still in the MG delay
    a.s.mgTriangleSmoothed = -1.0f;
    EXPECT_MIX(a.Left(kEgMg), a.Left(kEg));
  }
}

TEST(CzEngineAmp, UnisonSidesAndSpread)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    AmpLane a(build);
    VoiceBlock& b = a.b;
    b.state[1] = kCzVoiceSustain;
    b.activeMask = 3;
    b.stage4[1] = 0.2f;
    b.egLevel[1] = 1.0f;
    b.spreadSide[0] = 1;
    b.spreadSide[1] = 2;
    // Spread 0: both sides in both channels at half weight.
    a.Run(kEg);
    EXPECT_MIX(a.s.mixLeft, (0.5f * 0.05f + 0.5f * 0.1f) * 3.0f);
    EXPECT_MIX(a.s.mixRight, a.s.mixLeft);
    // Spread 1: side 2 on the left, side 1 on the right.
    a.s.smoothed[kCzSmUnisonSpread] = 2.0f;
    a.Run(kEg);
    EXPECT_MIX(a.s.mixLeft, 0.1f * 3.0f);
    EXPECT_MIX(a.s.mixRight, 0.05f * 3.0f);
    // A centre voice reaches both channels at full weight whatever the spread.
    b.spreadSide[0] = 0;
    b.spreadSide[1] = 7;  // not a side: silent
    a.Run(kEg);
    EXPECT_MIX(a.s.mixLeft, 0.15f);
    EXPECT_MIX(a.s.mixRight, 0.15f);
    // Idle lanes contribute nothing.
    b.spreadSide[1] = 0;
    b.state[1] = kCzVoiceIdle;
    a.Run(kEg);
    EXPECT_MIX(a.s.mixLeft, 0.15f);
  }
}

TEST(CzEngineAmp, SoftClipOfTheVoiceSum)
{
  AmpLane a(CzEngineBuild::Scalar);
  a.s.crossfadeGain = 1.0f;
  static const struct {
    float in, out;
  } kCases[] = {{1.50002f, 1.0f}, {3.0f, 1.0f}, {-1.50002f, -1.0f}, {0.0f, 0.0f}};
  for (const auto& c : kCases) {
    a.s.mixLeft = a.s.mixRight = c.in;
    CzFxOff(a.s);
    EXPECT_EQ(a.s.fxOutLeft, c.out) << c.in;
  }
  a.s.mixLeft = 0.3f;
  CzFxOff(a.s);
  const float u = 0.66666f * 0.3f;
  EXPECT_FLOAT_EQ(a.s.fxOutLeft, 1.5f * u - 0.5f * u * u * u);
}

namespace {

Stereo Tone(void (*setup)(CCorvaneEngine&), int frames = 8820)
{
  auto e = MakeEngine(CzEngineBuild::Sse2, 44100.0f, 99);
  PlainSound(*e);
  if (setup) setup(*e);
  Settle(*e, 8000);
  e->QueueNote(0, 57, 100);
  return Render(*e, frames);
}

}  // namespace

TEST(CzEngineAmp, OutputSwitchPanAndVolume)
{
  const Stereo ref = Tone(nullptr);
  const double level = Rms(ref.left, 4410);
  ASSERT_GT(level, 0.01);
  EXPECT_EQ(ref.left, ref.right);  // centred

  const Stereo quiet = Tone([](CCorvaneEngine& e) { e.SetParameter(0, ENG_OUTPUT_SWITCH, 0.5f); });
  EXPECT_NEAR(Rms(quiet.left, 4410) / level, 0.090909, 1e-4);
  const Stereo off = Tone([](CCorvaneEngine& e) { e.SetParameter(0, ENG_OUTPUT_SWITCH, 0.0f); });
  EXPECT_EQ(Peak(off.left), 0.0);

  const Stereo left = Tone([](CCorvaneEngine& e) { e.SetParameter(0, ENG_PAN, 0.0f); });
  EXPECT_NEAR(Rms(left.left, 4410), level, level * 1e-4);
  EXPECT_LT(Rms(left.right, 4410), level * 1e-3);
  const Stereo right = Tone([](CCorvaneEngine& e) { e.SetParameter(0, ENG_PAN, 1.0f); });
  EXPECT_NEAR(Rms(right.right, 4410), level, level * 1e-4);
  EXPECT_LT(Rms(right.left, 4410), level * 1e-3);

  const Stereo half = Tone([](CCorvaneEngine& e) { e.SetParameter(0, ENG_VOLUME, 0.5f); });
  EXPECT_NEAR(Rms(half.left, 4410) / level, 0.5, 1e-3);
  const Stereo silent = Tone([](CCorvaneEngine& e) { e.SetParameter(0, ENG_VOLUME, 0.0f); });
  EXPECT_LT(Peak(silent.left, 4410), 1e-6);
  EXPECT_LE(Peak(ref.left), 1.0);
}

TEST(CzEngineAmp, FadeOutReachesExactSilenceWithinTwentyMilliseconds)
{
  auto e = MakeEngine(CzEngineBuild::Sse2);
  PlainSound(*e);
  Settle(*e, 8000);
  e->QueueNote(0, 57, 100);
  Render(*e, 4410);
  e->SetFadeOut(true);
  const Stereo out = Render(*e, 4410);
  EXPECT_GT(Peak(out.left, 0, 100), 0.01);
  for (size_t i = 883; i < out.left.size(); ++i) ASSERT_EQ(out.left[i], 0.0f) << i;
  EXPECT_EQ(e->State().fadeGain, 0.0f);
  EXPECT_GT(e->State().activeVoices, 0);  // the engine keeps running
  e->SetFadeOut(false);
  const Stereo back = Render(*e, 4410);
  EXPECT_LT(Peak(back.left, 0, 50), Peak(back.left, 1000));
  EXPECT_EQ(e->State().fadeGain, 1.0f);
  // A reset fades in from silence again.
  e->ResetWithLamps();
  EXPECT_EQ(e->State().fadeGain, 0.0f);
  EXPECT_EQ(e->State().activeVoices, 0);
}
