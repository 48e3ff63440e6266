// The oscillators: pitch measured from the output, the wave forms against
// the wavetables, the sub oscillators and the phase.
#include <gtest/gtest.h>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

double MeasuredPitch(CzEngineBuild build, float rate, int key, void (*setup)(CCorvaneEngine&) = nullptr)
{
  auto e = MakeEngine(build, rate);
  PlainSound(*e);
  if (setup) setup(*e);
  Settle(*e);
  e->QueueNote(0, key, 100);
  const int frames = static_cast<int>(rate);
  Stereo out = Render(*e, frames);
  return ZeroCrossingFrequency(out.left, rate, frames / 10);
}

double Hz(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

// One sounding lane (voice 0) at a given pitch and phase, for the renderers.
CzEngineState& OneLane(CCorvaneEngine& e, float pitch, float phase)
{
  CzEngineState& s = e.State();
  VoiceBlock& b = s.voiceBlocks[0];
  b.state[0] = kCzVoiceAttack;
  b.activeMask = 1;
  b.pitch[0] = pitch;
  b.phase[0] = phase;
  s.activeVoices = 1;
  return s;
}

float ReadTable(const float* tables, int note, float phase)
{
  const int i = static_cast<int>(phase);
  const float f = phase - static_cast<float>(i);
  const float* t = tables + note * kCzWaveStride + (i & 2047);
  return t[0] + (t[1] - t[0]) * f;
}

}  // namespace

TEST(CzEngineOscillator, PitchAtEveryBuildAndRate)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse2})
    for (float rate : {44100.0f, 48000.0f})
      for (int key : {45, 69, 93}) EXPECT_NEAR(MeasuredPitch(build, rate, key), Hz(key), Hz(key) * 0.001) << key;
}

TEST(CzEngineOscillator, OctaveTransposeTuneAndScale)
{
  EXPECT_NEAR(MeasuredPitch(CzEngineBuild::Sse2, 44100.0f, 69,
                            [](CCorvaneEngine& e) { e.SetParameter(0, ENG_VCO_OCTAVE, 0.0f); }),
              220.0, 0.3);
  EXPECT_NEAR(MeasuredPitch(CzEngineBuild::Sse2, 44100.0f, 69,
                            [](CCorvaneEngine& e) { e.SetParameter(0, ENG_VCO_OCTAVE, 1.0f); }),
              880.0, 1.0);
  EXPECT_NEAR(MeasuredPitch(CzEngineBuild::Sse2, 44100.0f, 69,
                            [](CCorvaneEngine& e) { e.SetParameter(0, ENG_TRANSPOSE, 0.5f + 7.0f / 48.0f); }),
              Hz(76), 0.5);
  EXPECT_NEAR(MeasuredPitch(CzEngineBuild::Sse2, 44100.0f, 69,
                            [](CCorvaneEngine& e) { e.SetTuning(0, 0.0f); }),
              420.0, 0.5);
  EXPECT_NEAR(MeasuredPitch(CzEngineBuild::Sse2, 44100.0f, 69,
                            [](CCorvaneEngine& e) { e.SetTuning(0, 1.0f); }),
              460.0, 0.5);
  EXPECT_NEAR(MeasuredPitch(CzEngineBuild::Sse2, 44100.0f, 69,
                            [](CCorvaneEngine& e) { e.SetTuning(2 + 9, 1.0f); }),
              Hz(69.99), 0.5);  // pitch class A, +99 cents
  EXPECT_NEAR(MeasuredPitch(CzEngineBuild::Sse2, 44100.0f, 69,
                            [](CCorvaneEngine& e) {
                              e.SetParameter(0, ENG_BEND_RANGE, 1.0f);
                              e.SetParameter(0, ENG_PITCH_BEND, 0.75f);  // half way up, 12 semitones range
                            }),
              Hz(75), 0.6);
  EXPECT_NEAR(MeasuredPitch(CzEngineBuild::Sse2, 44100.0f, 69,
                            [](CCorvaneEngine& e) { e.SetParameter(0, ENG_TUNE, 1.0f); }),
              Hz(70), 0.5);
}

TEST(CzEngineOscillator, PitchIsHeldWithinTheKeyRange)
{
  auto e = MakeEngine();
  PlainSound(*e);
  e->SetParameter(0, ENG_VCO_OCTAVE, 1.0f);
  e->SetParameter(0, ENG_TRANSPOSE, 1.0f);
  Settle(*e);
  e->QueueNote(0, 120, 100);
  Render(*e, 8);
  EXPECT_EQ(Block(*e, 0).pitch[0], 127.0f);
  e->SetParameter(0, ENG_VCO_OCTAVE, 0.0f);
  e->SetParameter(0, ENG_TRANSPOSE, 0.0f);
  e->QueueNote(0, 5, 100);
  Render(*e, 8);
  EXPECT_EQ(Block(*e, 1).pitch[1], 0.0f);
}

TEST(CzEngineOscillator, PulseWidthAndModulation)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    auto e = MakeEngine(build);
    e->SetParameter(0, ENG_SUB_OSC, 1.0f);
    e->SetParameter(0, ENG_PWM_ADJUST, 0.0f);  // width 1024: a square
    e->SetParameter(0, ENG_VCO_WAVE, 0.5f);
    Settle(*e);
    CzEngineState& s = OneLane(*e, 60.3f, 0.0f);
    for (float phase : {0.0f, 100.25f, 1023.5f, 5000.75f, 8191.9f}) {
      s.voiceBlocks[0].phase[0] = phase;
      s.vcoRenderer(s);
      // Equal up to the rounding of phase + 1024 near the top of the range.
      EXPECT_NEAR(s.voiceBlocks[0].vcoOut[0], ReadTable(s.squareTables, 60, phase), 5e-6) << phase;
    }
    // Any width: the difference of two copies of the same ramp.
    e->SetParameter(0, ENG_PWM_ADJUST, 0.75f);
    Settle(*e, 8000);
    const float w = s.smoothed[kCzSmPwmAdjust];
    EXPECT_NEAR(w, 256.0f, 0.1f);
    OneLane(*e, 60.3f, 3000.5f);  // the render moved the lane
    s.vcoRenderer(s);
    EXPECT_FLOAT_EQ(s.voiceBlocks[0].vcoOut[0],
                    (ReadTable(s.sawTables, 60, 3000.5f) - ReadTable(s.sawTables, 60, 3000.5f + w)) * 0.5f);
    // Never below 0.001 however far the modulation pushes.
    s.voiceBlocks[0].extMod1[kCzModPw][0] = -5000.0f;
    s.vcoRenderer(s);
    EXPECT_FLOAT_EQ(s.voiceBlocks[0].vcoOut[0],
                    (ReadTable(s.sawTables, 60, 3000.5f) - ReadTable(s.sawTables, 60, 3000.501f)) * 0.5f);
    s.voiceBlocks[0].extMod1[kCzModPw][0] = 0.0f;

    // PWM: the LFO triangle adds up to 512.
    e->SetParameter(0, ENG_VCO_WAVE, 1.0f);
    s.pwmPhase = 0.0f;  // triangle at 1
    s.vcoRenderer(s);
    EXPECT_FLOAT_EQ(s.voiceBlocks[0].vcoOut[0],
                    (ReadTable(s.sawTables, 60, 3000.5f) - ReadTable(s.sawTables, 60, 3000.5f + w + 512.0f)) * 0.5f);
    s.pwmPhase = 0.5f;  // triangle at 0
    s.vcoRenderer(s);
    EXPECT_FLOAT_EQ(s.voiceBlocks[0].vcoOut[0],
                    (ReadTable(s.sawTables, 60, 3000.5f) - ReadTable(s.sawTables, 60, 3000.5f + w)) * 0.5f);
  }
}

TEST(CzEngineOscillator, SubOscillatorsAddASquareOneOrTwoOctavesDown)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    auto e = MakeEngine(build);
    CzEngineState& s = OneLane(*e, 64.7f, 6001.25f);
    e->SetParameter(0, ENG_SUB_OSC, 0.5f);  // one octave
    s.vcoRenderer(s);
    const float saw = ReadTable(s.sawTables, 64, 6001.25f);
    EXPECT_FLOAT_EQ(s.voiceBlocks[0].vcoOut[0], saw + ReadTable(s.squareTables, 52, 3000.625f));
    e->SetParameter(0, ENG_SUB_OSC, 0.0f);  // two octaves
    s.vcoRenderer(s);
    EXPECT_FLOAT_EQ(s.voiceBlocks[0].vcoOut[0], saw + ReadTable(s.squareTables, 40, 1500.3125f));
    // Below note 24 the two-octave sub reads table 0.
    s.voiceBlocks[0].pitch[0] = 10.5f;
    s.vcoRenderer(s);
    EXPECT_FLOAT_EQ(s.voiceBlocks[0].vcoOut[0],
                    ReadTable(s.sawTables, 10, 6001.25f) + ReadTable(s.squareTables, 0, 1500.3125f));
    // An idle lane keeps its output.
    s.voiceBlocks[0].state[0] = kCzVoiceIdle;
    s.voiceBlocks[0].vcoOut[0] = 0.123f;
    s.vcoRenderer(s);
    EXPECT_EQ(s.voiceBlocks[0].vcoOut[0], 0.123f);
  }
}

TEST(CzEngineOscillator, PhaseAdvancesByTheNoteAndFineTuneAndWrapsAt8192)
{
  auto e = MakeEngine();
  CzEngineState& s = OneLane(*e, 69.5f, 8190.0f);
  CzRunVco(s);
  const float step = s.fineTune[64] * s.noteIncrement[69];
  EXPECT_FLOAT_EQ(s.voiceBlocks[0].phase[0], 8190.0f + step - 8192.0f);
  // The two-octave sub completes one cycle per wrap: 8,192 units.
  s.voiceBlocks[0].pitch[0] = 57.0f;  // 220 Hz
  s.voiceBlocks[0].phase[0] = 0.0f;
  int wraps = 0;
  float last = 0.0f;
  for (int i = 0; i < 44100; ++i) {
    CzRunVco(s);
    const float p = s.voiceBlocks[0].phase[0];
    ASSERT_GE(p, 0.0f);
    ASSERT_LT(p, 8192.0f);
    if (p < last) ++wraps;
    last = p;
  }
  EXPECT_NEAR(wraps, 55, 1);  // 220 Hz / 4
  // Switching the wave form leaves the phase alone.
  const float before = s.voiceBlocks[0].phase[0];
  e->SetParameter(0, ENG_VCO_WAVE, 1.0f);
  e->SetParameter(0, ENG_SUB_OSC, 0.5f);
  EXPECT_EQ(s.voiceBlocks[0].phase[0], before);
}

TEST(CzEngineOscillator, VibratoAndMgPitch)
{
  auto e = MakeEngine();
  e->SetParameter(0, ENG_VCO_OCTAVE, 0.5f);
  CzEngineState& s = OneLane(*e, 0.0f, 0.0f);
  s.voiceBlocks[0].key[0] = 60;
  s.mgTriangle = 1.0f;
  s.mgFadeSmoothed = 0.5f;
  // Vibrato: VIBRATO INT x MODULATION x the raw triangle, whatever the MG goes to.
  s.smoothed[kCzSmVibrato] = 1.5f;
  s.smoothed[kCzSmModulation] = 3.0f;
  s.mgDestination = kCzMgToVcf;
  s.voiceControlStage(s);
  EXPECT_FLOAT_EQ(s.voiceBlocks[0].pitch[0], 60.5f);
  // MG to the VCO: level x fade x triangle x 24 semitones.
  s.smoothed[kCzSmVibrato] = 1.0f;
  s.smoothed[kCzSmMgLevel] = 1.25f;
  s.mgDestination = kCzMgToVco;
  s.voiceControlStage(s);
  EXPECT_FLOAT_EQ(s.voiceBlocks[0].pitch[0], 60.0f + 0.25f * 0.5f * 24.0f);
  s.voiceBlocks[0].extMod1[kCzModMg][0] = 2.0f;  // depth held at 1
  s.voiceControlStage(s);
  EXPECT_FLOAT_EQ(s.voiceBlocks[0].pitch[0], 60.0f + 0.5f * 24.0f);
}
