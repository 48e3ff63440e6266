// The engine parameters: quantisation, smoother targets, table look-ups,
// construction defaults and the settings outside the parameter table.
#include <gtest/gtest.h>

#include "platform/fp_mode.h"
#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

float InputAfter(CCorvaneEngine& e, int index, float value, int slot)
{
  e.SetParameter(0, index, value);
  return e.State().smoothInput[slot];
}

}  // namespace

TEST(CzEngineParams, SmootherSettlesAtAHundredTimesItsInput)
{
  auto e = MakeEngine();
  static const struct {
    int index;
    float value;
    int slot;
    float settles;
  } kCases[] = {
      {ENG_VOLUME, 0.25f, kCzSmVolume, 1.25f},
      {ENG_TUNE, 0.75f, kCzSmTune, 3.5f},
      {ENG_PWM_ADJUST, 0.25f, kCzSmPwmAdjust, 768.0f},
      {ENG_PWM_ADJUST, 1.0f, kCzSmPwmAdjust, 1024.0f * 0.00001f},
      {ENG_CUTOFF, 0.5f, kCzSmCutoff, 192.0f},
      {ENG_RESONANCE, 1.0f, kCzSmResonance, 12.0f},
      {ENG_EG_INTENSITY, 0.5f, kCzSmEgIntensity, 315.0f},
      {ENG_KBD_TRACK, 0.2f, kCzSmKbdTrack, 1.8f},
      {ENG_EG_SUSTAIN, 0.5f, kCzSmSustain, 1.5f},
      {ENG_BEND_RANGE, 1.0f, kCzSmBendRange, 24.0f},
      {ENG_MG_LEVEL, 0.3f, kCzSmMgLevel, 1.3f},
      {ENG_PITCH_BEND, 0.5f, kCzSmPitchBend, 3.0f},
      {ENG_MODULATION, 0.0f, kCzSmModulation, 2.0f},
      {ENG_PAN, 0.5f, kCzSmPan, 1.0f},
      {ENG_FX_SPREAD, 0.5f, kCzSmFxSpread, 1.25f},
      {ENG_FX_SPEED, 1.0f, kCzSmFxDepth, 0.5f * 44100.0f * 0.0128f},
      {ENG_EXT1_PW, 0.0f, kCzSmExt1Pw, 3072.0f},
      {ENG_EXT1_PW, 1.0f, kCzSmExt1Pw, 2048.0f * 0.00001f + 1024.0f},
      {ENG_EXT2_CUTOFF, 0.5f, kCzSmExt2Pw + 1, 256.0f},
      {ENG_EXT2_MG, 1.0f, kCzSmExt2Pw + 2, 3.0f},
      {ENG_EXT1_VCA, 0.0f, kCzSmExt1Pw + 3, 1.0f},
      {ENG_VIBRATO, 1.0f, kCzSmVibrato, 2.0f},
      {ENG_UNISON_SPREAD, 1.0f, kCzSmUnisonSpread, 2.0f},
  };
  for (const auto& c : kCases) e->SetParameter(0, c.index, c.value);
  Render(*e, 4 * 2000);  // 2,000 control ticks
  for (const auto& c : kCases) {
    // The last case of a slot wins.
    float want = c.settles;
    for (const auto& d : kCases)
      if (d.slot == c.slot) want = d.settles;
    EXPECT_NEAR(e->State().smoothed[c.slot], want, std::fabs(want) * 1e-4 + 1e-4) << "slot " << c.slot;
  }
}

TEST(CzEngineParams, KeyboardTrackingSnapsToOneStepPerSemitone)
{
  auto e = MakeEngine();
  EXPECT_EQ(InputAfter(*e, ENG_KBD_TRACK, 2.0f / 3.0f, kCzSmKbdTrack), 0.025f);
  EXPECT_EQ(InputAfter(*e, ENG_KBD_TRACK, 0.6652f, kCzSmKbdTrack), 0.025f);
  EXPECT_EQ(InputAfter(*e, ENG_KBD_TRACK, 0.6669f, kCzSmKbdTrack), 0.025f);
  EXPECT_FLOAT_EQ(InputAfter(*e, ENG_KBD_TRACK, 0.665f, kCzSmKbdTrack), 1.665f * 0.015f);
  EXPECT_FLOAT_EQ(InputAfter(*e, ENG_KBD_TRACK, 0.6671f, kCzSmKbdTrack), 1.6671f * 0.015f);
}

TEST(CzEngineParams, SteppedParameters)
{
  auto e = MakeEngine();
  const CzEngineState& s = e->State();
  // Attenuator: the number of thresholds 0.05, 0.15, ... 0.95 reached.
  static const struct {
    float v;
    int step;
  } kAtt[] = {{0.0f, 0}, {0.049f, 0}, {0.05f, 1}, {0.5f, 5}, {0.9499f, 9}, {0.95f, 10}, {1.0f, 10}};
  for (const auto& c : kAtt)
    EXPECT_EQ(InputAfter(*e, ENG_ATTENUATOR, c.v, kCzSmAttenuator), s.attenuatorSteps[c.step] * 0.01f) << c.v;

  static const struct {
    float v;
    float semitones;
  } kTranspose[] = {{0.0f, -24}, {0.0104f, -24}, {0.0105f, -23}, {0.5f, 0}, {0.98f, 23}, {0.99f, 24}, {1.0f, 24}};
  for (const auto& c : kTranspose) {
    e->SetParameter(0, ENG_TRANSPOSE, c.v);
    EXPECT_EQ(s.transpose, c.semitones) << c.v;
  }

  static const struct {
    float v;
    int mode;
  } kFx[] = {{0.0f, 0}, {0.16666f, 0}, {0.16667f, 1}, {0.49999f, 1}, {0.5f, 2}, {0.8333f, 2}, {0.83333f, 3}, {1.0f, 3}};
  for (const auto& c : kFx) {
    e->SetParameter(0, ENG_FX_MODE, c.v);
    EXPECT_EQ(s.fxMode, c.mode) << c.v;
    EXPECT_EQ(s.fxSelected, s.fxRoutines[c.mode]);
  }

  // Three-way switches split at 0.25 and 0.75.
  for (float v : {0.0f, 0.2499f, 0.25f, 0.7499f, 0.75f, 1.0f}) {
    const int third = v < 0.25f ? 0 : (v < 0.75f ? 1 : 2);
    e->SetParameter(0, ENG_VCO_OCTAVE, v);
    EXPECT_EQ(s.octave, (third - 1) * 12.0f);
    e->SetParameter(0, ENG_VCO_WAVE, v);
    EXPECT_EQ(s.waveForm, third);
    e->SetParameter(0, ENG_SUB_OSC, v);
    EXPECT_EQ(s.subOsc, 2 - third);
    EXPECT_EQ(s.vcoRenderer, s.vcoRenderers[s.waveForm * 3 + s.subOsc]);
    e->SetParameter(0, ENG_OUTPUT_SWITCH, v);
    EXPECT_EQ(s.outputLevel, third == 0 ? 0.0f : (third == 1 ? 0.090909f : 1.0f));
    e->SetParameter(0, ENG_MG_DEST, v);
    EXPECT_EQ(s.mgDestination, 2 - third);
    e->SetParameter(0, ENG_ARP_RANGE, v);
    EXPECT_EQ(s.arpRange, third == 0 ? 1 : (third == 1 ? 2 : 6));
    e->SetParameter(0, ENG_ARP_MODE, v);
    EXPECT_EQ(s.arpMode, third == 0 ? ARP_UP_DOWN : (third == 1 ? ARP_DOWN : ARP_UP));
  }

  // VCA MODE and MG DESTINATION choose the amplifier routine.
  for (float mode : {0.0f, 1.0f})
    for (float dest : {0.0f, 0.5f, 1.0f}) {
      e->SetParameter(0, ENG_VCA_MODE, mode);
      e->SetParameter(0, ENG_MG_DEST, dest);
      EXPECT_EQ(s.vcaStage, s.vcaRoutines[2 * (mode >= 0.5f) + (dest < 0.25f)]);
    }
}

TEST(CzEngineParams, RateLookUpsInterpolateAlongTheTables)
{
  auto e = MakeEngine();
  const CzEngineState& s = e->State();
  e->SetParameter(0, ENG_EG_ATTACK, 1.0f);
  EXPECT_EQ(s.attackRate, s.attackTable[128]);
  e->SetParameter(0, ENG_EG_ATTACK, 0.999f);
  const float x = 0.999f * 128.0f;
  EXPECT_FLOAT_EQ(s.attackRate, s.attackTable[127] + (s.attackTable[128] - s.attackTable[127]) * (x - 127.0f));
  e->SetParameter(0, ENG_MG_FREQ, 0.5f);
  EXPECT_EQ(s.mgRate, s.mgRateTable[64]);
  e->SetParameter(0, ENG_ARP_SPEED, 0.0f);
  EXPECT_EQ(s.arpRate, s.arpRateTable[0]);
  e->SetParameter(0, ENG_FX_SPEED, 0.25f);
  EXPECT_EQ(s.fxLfoRate, s.fxRateTable[32]);
  e->SetParameter(0, ENG_EG_SUSTAIN, 0.0f);
  EXPECT_FLOAT_EQ(s.smoothInput[kCzSmSustain], (0.00001f + 1.0f) * 0.01f);

  // A rate looked up before a rate change keeps its value until set again.
  const float before = s.releaseRate;
  e->SetSampleRate(96000.0f);
  EXPECT_EQ(s.releaseRate, before);
  e->SetParameter(0, ENG_EG_RELEASE, 0.0f);
  EXPECT_EQ(s.releaseRate, s.releaseTable[0]);
  EXPECT_NE(s.releaseRate, before);
}

TEST(CzEngineParams, ConstructionDefaults)
{
  CzEngineOptions o;
  o.seeded = true;
  CCorvaneEngine e(44100.0f, 6, o);
  const CzEngineState& s = e.State();
  EXPECT_EQ(s.keyAssign, KEY_ASSIGN_POLY);
  EXPECT_EQ(s.voiceCount, 1);  // until the owner applies a program
  EXPECT_EQ(s.octave, -12.0f);
  EXPECT_EQ(s.subOsc, 2);
  EXPECT_EQ(s.waveForm, 0);
  EXPECT_TRUE(s.vcaEgMode);
  EXPECT_EQ(s.mgDestination, kCzMgToVca);
  EXPECT_EQ(s.vcaStage, s.vcaRoutines[3]);
  EXPECT_EQ(s.fxStage, s.fxRoutines[0]);
  EXPECT_EQ(s.outputLevel, 1.0f);
  EXPECT_EQ(s.transpose, 0.0f);
  EXPECT_EQ(s.arpMode, ARP_UP_DOWN);
  EXPECT_EQ(s.arpRange, 1);
  EXPECT_FALSE(s.arpOn || s.arpLatch || s.arpExternalClock || s.hold || s.fadeOut);
  EXPECT_EQ(s.smoothInput[kCzSmExtValue1], 0.015f);
  EXPECT_EQ(s.smoothInput[kCzSmExtValue2], 0.015f);
  EXPECT_FLOAT_EQ(s.smoothInput[kCzSmPan], 0.01f);
  EXPECT_FLOAT_EQ(s.smoothInput[kCzSmExt1Pw + 1], 2.56f);  // amount 0
  EXPECT_EQ(s.smoothed[kCzSmVolume], 1.0f);                  // rises from silence
  EXPECT_EQ(s.smoothed[kCzSmFxDepth], 0.0016f * 44100.0f);
  EXPECT_EQ(s.fadeGain, 0.0f);
  EXPECT_EQ(e.GetVersionTag(), 0x31303031u);
  EXPECT_EQ(e.GetLampLevel(0), 0.0f);
  for (int v = 0; v < kCzMaxVoices; ++v) {
    const VoiceBlock& b = s.voiceBlocks[v / 4];
    EXPECT_EQ(b.state[v % 4], kCzVoiceIdle);
    EXPECT_GE(b.phase[v % 4], 0.0f);
    EXPECT_LT(b.phase[v % 4], 8191.0f);
    EXPECT_EQ(b.stage1[v % 4], 0.1f);
    EXPECT_EQ(b.filterPole[v % 4], s.cutoffTableA[0]);
  }
}

TEST(CzEngineParams, SeedFixesStartPhasesAndAnalogOffsets)
{
  auto a = MakeEngine(CzEngineBuild::Scalar, 44100.0f, 5);
  auto b = MakeEngine(CzEngineBuild::Scalar, 44100.0f, 5);
  auto c = MakeEngine(CzEngineBuild::Scalar, 44100.0f, 6);
  bool differs = false;
  for (int v = 0; v < kCzMaxVoices; ++v) {
    EXPECT_EQ(Block(*a, v).phase[Lane(v)], Block(*b, v).phase[Lane(v)]);
    differs |= Block(*a, v).phase[Lane(v)] != Block(*c, v).phase[Lane(v)];
  }
  for (int i = 0; i < kCzMaxVoices; ++i) EXPECT_EQ(a->State().analogOffsets[i], b->State().analogOffsets[i]);
  EXPECT_TRUE(differs);
  CCorvaneEngine u1(44100.0f, 6), u2(44100.0f, 6);  // unseeded engines differ
  EXPECT_NE(u1.State().analogOffsets[0], u2.State().analogOffsets[0]);
}

TEST(CzEngineParams, IndicesAndValuesOutOfRange)
{
  auto e = MakeEngine();
  const CzEngineState& s = e->State();
  const float volume = s.smoothInput[kCzSmVolume];
  e->SetParameter(0, -1, 0.3f);
  e->SetParameter(0, 70, 0.3f);
  e->SetParameter(0, 17, 0.3f);
  EXPECT_EQ(s.smoothInput[kCzSmVolume], volume);
  e->SetParameter(0, ENG_VOLUME, std::nanf(""));
  EXPECT_EQ(s.smoothInput[kCzSmVolume], 0.01f);  // as 0
  e->SetParameter(0, ENG_EG_RELEASE, std::numeric_limits<float>::infinity());
  EXPECT_EQ(s.releaseRate, s.releaseTable[0]);
  e->SetParameter(0, ENG_EG_RELEASE, 7.0f);  // look-ups stay inside the table
  EXPECT_EQ(s.releaseRate, s.releaseTable[128]);
  e->SetParameter(0, ENG_VOICES_TOTAL, 1.0e9f);
  EXPECT_EQ(s.voiceCount, 32);
}

TEST(CzEngineParams, TuningModulationSourcesAndTheMg)
{
  auto e = MakeEngine();
  CzEngineState& s = e->State();
  e->SetTuning(0, 0.0f);
  EXPECT_NEAR(s.masterTune * 440.0f, 420.0f, 0.01f);
  EXPECT_NEAR(s.fineTune[0], s.masterTune, 1e-7);
  e->SetTuning(0, 1.0f);
  EXPECT_NEAR(s.masterTune * 440.0f, 460.0f, 0.01f);
  e->SetTuning(2 + 9, 1.0f);
  EXPECT_NEAR(s.scaleTune[9], 0.99f, 1e-6);
  e->SetTuning(2, 0.0f);
  EXPECT_NEAR(s.scaleTune[0], -0.99f, 1e-6);
  e->SetTuning(3, (50.0f + 99.0f) / 198.0f);  // +50 cents
  EXPECT_NEAR(s.scaleTune[1], 0.5f, 1e-6);
  e->SetTuning(1, 0.9f);  // not a tuning index
  e->SetTuning(14, 0.9f);
  EXPECT_NEAR(s.scaleTune[11], 0.0f, 1e-6);

  e->SetExtModSource(0, 4);
  e->QueueExtModValue(0, 0.8f, 0);
  Render(*e, 4, 4);
  EXPECT_FLOAT_EQ(s.smoothInput[kCzSmExtValue1], 1.8f * 0.01f);
  e->SetExtModSource(0, 1);  // velocity: the value rests
  EXPECT_EQ(s.smoothInput[kCzSmExtValue1], 0.015f);
  e->QueueExtModValue(0, 0.8f, 0);
  Render(*e, 4, 4);
  EXPECT_EQ(s.smoothInput[kCzSmExtValue1], 0.015f);
  e->SetExtModSource(5, 3);  // no third modulation

  e->SetSyncedMgRate(0.25f);
  EXPECT_EQ(s.syncedMgIncrement, 0.25f);
  e->SetSyncedMgRate(0.6f);
  e->SetSyncedMgRate(std::nanf(""));
  EXPECT_EQ(s.syncedMgIncrement, 0.25f);
  e->SetMgTempoSync(true);
  e->QueueMgPhase(1.0f, 0);
  Render(*e, 1, 1);
  EXPECT_NEAR(s.mgPhase, 0.75f, 1e-6);  // set, then one synced step
  EXPECT_NEAR(e->GetLampLevel(0), 0.5f * (1.0f + (4.0f * 0.75f - 3.0f)), 1e-6);
}

TEST(CzEngineParams, RenderRestoresTheFloatingPointMode)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse, CzEngineBuild::Sse2}) {
    auto e = MakeEngine(build);
    e->QueueNote(0, 60, 100);
    const uint32_t before = PlatFpControlWord();
    Render(*e, 512);
    EXPECT_EQ(PlatFpControlWord(), before);
  }
}
