// The four-lane builds against the scalar reference. The vector routines do
// the scalar arithmetic operation for operation, so in the same
// floating-point mode they must match it bit for bit (the SSE build against
// the scalar build, and the SSE2 build against its own mode with the scalar
// routines in its slots). Between the two modes (truncating, and rounding to
// nearest with denormals flushed) a note keeps its level within 0.5 % and its
// pitch within 0.01 %.
#include <gtest/gtest.h>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

struct Scene {
  const char* name;
  void (*setup)(CCorvaneEngine&);
  void (*play)(CCorvaneEngine&, int block);  // queues events for a block of 256
};

void Common(CCorvaneEngine& e)
{
  PlainSound(e);
  e.SetParameter(0, ENG_ANALOG, 0.5f);
  e.SetParameter(0, ENG_EG_ATTACK, 0.1f);
  e.SetParameter(0, ENG_EG_DECAY, 0.4f);
  e.SetParameter(0, ENG_EG_SUSTAIN, 0.6f);
  e.SetParameter(0, ENG_EG_RELEASE, 0.3f);
}

void Chords(CCorvaneEngine& e, int block)
{
  static const int kKeys[] = {48, 55, 60, 64, 67, 71, 74, 36, 43};
  const int k = block % 9;
  if (block % 3 == 0) e.QueueNote((block * 37) % 256, kKeys[k], 40 + (block * 11) % 87);
  if (block % 5 == 2) e.QueueNoteOff((block * 53) % 256, kKeys[(k + 4) % 9], 0);
  if (block % 40 == 39) e.QueueAllNotesOff(100);
}

const Scene kScenes[] = {
    {"poly pwm resonant ensemble",
     [](CCorvaneEngine& e) {
       Common(e);
       e.SetParameter(0, ENG_VCO_WAVE, 1.0f);
       e.SetParameter(0, ENG_PWM_SPEED, 0.6f);
       e.SetParameter(0, ENG_PWM_ADJUST, 0.3f);
       e.SetParameter(0, ENG_SUB_OSC, 0.5f);
       e.SetParameter(0, ENG_CUTOFF, 0.45f);
       e.SetParameter(0, ENG_RESONANCE, 0.85f);
       e.SetParameter(0, ENG_EG_INTENSITY, 0.8f);
       e.SetParameter(0, ENG_KBD_TRACK, 2.0f / 3.0f);
       e.SetParameter(0, ENG_MG_DEST, 0.5f);
       e.SetParameter(0, ENG_MG_LEVEL, 0.4f);
       e.SetParameter(0, ENG_MG_FREQ, 0.4f);
       e.SetParameter(0, ENG_FX_MODE, 1.0f);
       e.SetParameter(0, ENG_FX_SPEED, 0.5f);
       e.SetParameter(0, ENG_FX_SPREAD, 0.8f);
     },
     Chords},
    {"unison detuned sub phase",
     [](CCorvaneEngine& e) {
       Common(e);
       e.SetParameter(0, ENG_ASSIGN_UNISON, 1.0f);
       e.SetParameter(0, ENG_VOICES_TOTAL, 7.0f / 32.0f);  // 8 voices, two full blocks
       e.SetParameter(0, ENG_UNISON_DETUNE, 0.6f);
       e.SetParameter(0, ENG_UNISON_SPREAD, 0.7f);
       e.SetParameter(0, ENG_SUB_OSC, 0.0f);
       e.SetParameter(0, ENG_MG_DEST, 1.0f);  // vibrato through the MG
       e.SetParameter(0, ENG_MG_LEVEL, 0.05f);
       e.SetParameter(0, ENG_MG_FREQ, 0.5f);
       e.SetParameter(0, ENG_CUTOFF, 0.7f);
       e.SetParameter(0, ENG_RESONANCE, 0.4f);
       e.SetParameter(0, ENG_FX_MODE, 0.6f);
       e.SetExtModSource(0, 1);  // velocity
       e.SetParameter(0, ENG_EXT1_CUTOFF, 0.9f);
       e.SetParameter(0, ENG_EXT1_PW, 0.2f);
     },
     Chords},
    {"arpeggio pwm tremolo",
     [](CCorvaneEngine& e) {
       Common(e);
       e.SetParameter(0, ENG_VOICES_TOTAL, 9.0f / 32.0f);  // 10 voices: a partial third block
       e.SetParameter(0, ENG_VCO_WAVE, 1.0f);
       e.SetParameter(0, ENG_SUB_OSC, 1.0f);
       e.SetParameter(0, ENG_PWM_SPEED, 1.0f);
       e.SetParameter(0, ENG_ARPEGGIO, 1.0f);
       e.SetParameter(0, ENG_ARP_SPEED, 0.8f);
       e.SetParameter(0, ENG_ARP_RANGE, 0.5f);
       e.SetParameter(0, ENG_ARP_MODE, 0.0f);
       e.SetParameter(0, ENG_MG_LEVEL, 0.7f);  // tremolo (MG to the VCA)
       e.SetParameter(0, ENG_MG_FREQ, 0.6f);
       e.SetParameter(0, ENG_FX_MODE, 0.9f);
       e.SetParameter(0, ENG_RESONANCE, 1.0f);
       e.SetParameter(0, ENG_CUTOFF, 0.6f);
     },
     Chords},
};

Stereo RenderScene(const Scene& sc, CzEngineBuild build, int blocks = 520, bool scalarStages = false)
{
  auto e = MakeEngine(build, 44100.0f, 4242);
  if (scalarStages) {
    // The scalar routines in the slots of a vector build: its floating-point mode, scalar arithmetic.
    CzEngineState& s = e->State();
    const CzStageSet& set = CzScalarStages();
    s.voiceControlStage = set.updateVoiceControl;
    s.vcfStage = set.runVcf;
    s.fxRoutines[kCzFxEnsemble] = set.fxEnsemble;
    for (int i = 0; i < 9; ++i) s.vcoRenderers[i] = set.renderers[i];
    s.vcoRenderer = s.vcoRenderers[0];
  }
  sc.setup(*e);
  Stereo all;
  for (int b = 0; b < blocks; ++b) {
    sc.play(*e, b);
    Stereo s = Render(*e, 256, 256);
    all.left.insert(all.left.end(), s.left.begin(), s.left.end());
    all.right.insert(all.right.end(), s.right.begin(), s.right.end());
  }
  return all;
}

}  // namespace

TEST(CzEngineVector, AutomaticChoiceOnThisProcessor)
{
  CCorvaneEngine e(44100.0f, 6);
#if defined(__SSE2__)
  EXPECT_EQ(e.GetBuild(), CzEngineBuild::Sse2);
  EXPECT_TRUE(e.State().hasSse && e.State().hasSse2);
#else
  EXPECT_EQ(e.GetBuild(), CzEngineBuild::Scalar);
#endif
}

TEST(CzEngineVector, BuildAndModeFollowTheProcessorFeatures)
{
  CzEngineState s;  // only the feature flags are read
  static const struct {
    bool sse, sse2, daz;
    CzEngineBuild build;
    bool nearest;
  } kCases[] = {
      {false, false, false, CzEngineBuild::Scalar, false},
      {true, false, false, CzEngineBuild::Sse, false},
      {true, true, false, CzEngineBuild::Sse2, false},  // no denormals-are-zero: the truncating path
      {true, true, true, CzEngineBuild::Sse2, true},
  };
  for (const auto& c : kCases) {
    s.hasSse = c.sse;
    s.hasSse2 = c.sse2;
    s.useMxcsr = c.daz;
    s.build = CzChooseBuild(s, CzEngineBuild::Auto);
    EXPECT_EQ(s.build, c.build);
    const PlatFpMode m = CzRenderMode(s);
    EXPECT_EQ(m.rounding == PlatRounding::Nearest, c.nearest);
    EXPECT_EQ(m.flushToZero, c.nearest);
    EXPECT_EQ(m.denormalsAreZero, c.nearest);
  }
  s.hasSse = s.hasSse2 = true;
  EXPECT_EQ(CzChooseBuild(s, CzEngineBuild::Scalar), CzEngineBuild::Scalar);  // a test may ask
}

TEST(CzEngineVector, SseBuildMatchesTheScalarBuildExactly)
{
  for (const Scene& sc : kScenes) {
    const Stereo a = RenderScene(sc, CzEngineBuild::Scalar);
    const Stereo b = RenderScene(sc, CzEngineBuild::Sse);
    ASSERT_GT(Rms(a.left), 0.01) << sc.name;
    size_t first = a.left.size();
    for (size_t i = 0; i < a.left.size(); ++i)
      if (a.left[i] != b.left[i] || a.right[i] != b.right[i]) {
        first = i;
        break;
      }
    EXPECT_EQ(first, a.left.size()) << sc.name << ": first difference at sample " << first;
  }
}

TEST(CzEngineVector, VectorStagesMatchTheScalarStagesInTheSse2Mode)
{
  for (const Scene& sc : kScenes) {
    const Stereo a = RenderScene(sc, CzEngineBuild::Sse2, 520, true);
    const Stereo b = RenderScene(sc, CzEngineBuild::Sse2);
    size_t first = a.left.size();
    for (size_t i = 0; i < a.left.size(); ++i)
      if (a.left[i] != b.left[i] || a.right[i] != b.right[i]) {
        first = i;
        break;
      }
    EXPECT_EQ(first, a.left.size()) << sc.name << ": first difference at sample " << first;
  }
}

// The scalar build truncates and the SSE2 build rounds to nearest, so their
// samples drift apart (oscillator phases, envelope thresholds, clock steps,
// and with them the beating between voices); a note must still come out at
// the same level and pitch.
TEST(CzEngineVector, TheFloatingPointFormsSoundTheSame)
{
  for (int key : {40, 57, 76}) {
    Stereo out[2];
    int k = 0;
    for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse2}) {
      auto e = MakeEngine(build, 44100.0f, 4242);
      Common(*e);
      e->SetParameter(0, ENG_ANALOG, 0.0f);
      e->SetParameter(0, ENG_VCO_WAVE, 0.5f);
      e->SetParameter(0, ENG_PWM_ADJUST, 0.3f);
      e->SetParameter(0, ENG_SUB_OSC, 0.5f);
      e->SetParameter(0, ENG_CUTOFF, 0.5f);
      e->SetParameter(0, ENG_RESONANCE, 0.85f);
      e->SetParameter(0, ENG_KBD_TRACK, 2.0f / 3.0f);
      Settle(*e);
      e->QueueNote(0, key, 100);
      out[k++] = Render(*e, 88200);
    }
    double worst = 0.0;
    for (size_t w = 4096; w + 4096 <= out[0].left.size(); w += 4096) {
      const double ra = Rms(out[0].left, w, w + 4096), rb = Rms(out[1].left, w, w + 4096);
      worst = std::fmax(worst, std::fabs(rb / ra - 1.0));
    }
    EXPECT_LT(worst, 0.005) << key;
    const double fa = ZeroCrossingFrequency(out[0].left, 44100.0, 4410);
    const double fb = ZeroCrossingFrequency(out[1].left, 44100.0, 4410);
    EXPECT_NEAR(fb / fa, 1.0, 1e-4) << key;
  }
}

TEST(CzEngineVector, IdleLanesKeepTheirStateInEveryBuild)
{
  // Voice 1 sounds once and finishes; voices 0 and 2 keep its block busy.
  std::vector<std::unique_ptr<CCorvaneEngine>> engines;
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse, CzEngineBuild::Sse2}) {
    auto e = MakeEngine(build);
    PlainSound(*e);
    e->SetParameter(0, ENG_RESONANCE, 0.5f);
    Settle(*e);
    e->QueueNote(0, 60, 100);
    e->QueueNote(0, 64, 100);
    Render(*e, 100);
    e->QueueNoteOff(0, 64, 0);
    Render(*e, 4000);
    ASSERT_EQ(VoiceState(*e, 1), kCzVoiceIdle);
    e->QueueNote(0, 67, 100);  // slot 1 again: the lowest free slot whose voice has finished
    Render(*e, 20);
    e->QueueNoteOff(0, 67, 0);
    Render(*e, 100);
    engines.push_back(std::move(e));
  }
  const VoiceBlock& s = engines[0]->State().voiceBlocks[0];
  for (size_t k = 1; k < engines.size(); ++k) {
    const VoiceBlock& v = engines[k]->State().voiceBlocks[0];
    for (int l = 1; l < 4; ++l) {
      if (s.state[l] != kCzVoiceIdle) continue;
      EXPECT_NEAR(v.stage1[l], s.stage1[l], 1e-5) << k << " lane " << l;
      EXPECT_NEAR(v.stage4[l], s.stage4[l], 1e-5) << k << " lane " << l;
      EXPECT_NEAR(v.phase[l], s.phase[l], 1e-2) << k << " lane " << l;
      EXPECT_EQ(v.state[l], s.state[l]);
    }
  }
}

TEST(CzEngineVector, EveryRendererMatches)
{
  for (float wave : {0.0f, 0.5f, 1.0f})
    for (float sub : {0.0f, 0.5f, 1.0f}) {
      Stereo out[2];
      int k = 0;
      for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
        auto e = MakeEngine(build);
        PlainSound(*e);
        e->SetParameter(0, ENG_VCO_WAVE, wave);
        e->SetParameter(0, ENG_SUB_OSC, sub);
        e->SetParameter(0, ENG_PWM_SPEED, 0.8f);
        e->SetParameter(0, ENG_PWM_ADJUST, 0.4f);
        Settle(*e);
        for (int key : {30, 45, 62, 81, 100, 126}) e->QueueNote(0, key, 90);
        out[k++] = Render(*e, 8192);
      }
      EXPECT_EQ(out[0].left, out[1].left) << wave << " " << sub;
    }
}
