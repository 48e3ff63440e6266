// The four-pole filter: response at DC and at the cutoff, the resonance
// limit, the saturator and self-oscillation at the cutoff frequency.
#include <gtest/gtest.h>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

// One sounding lane with the coefficients of a cutoff step and a resonance.
struct FilterLane {
  explicit FilterLane(CzEngineBuild build, int step, float resonance)
      : engine(MakeEngine(build)), s(engine->State()), b(s.voiceBlocks[0])
  {
    b.state[0] = kCzVoiceAttack;
    b.activeMask = 1;
    b.filterPole[0] = s.cutoffTableA[step];
    b.allpassCoef[0] = s.cutoffTableB[step];
    b.resonanceGain[0] = resonance;
    b.stage1[0] = b.stage2[0] = b.stage3[0] = b.stage4[0] = b.allpassState[0] = 0.0f;
  }
  float Run(float x)
  {
    b.vcoOut[0] = x;
    s.vcfStage(s);
    return b.stage4[0];
  }
  std::unique_ptr<CCorvaneEngine> engine;
  CzEngineState& s;
  VoiceBlock& b;
};

double CutoffHz(int step) { return 523.2511306011972 * std::pow(2.0, (step - 64) / 12.0); }

}  // namespace

TEST(CzEngineFilter, UnityAtDcAndTwelveDecibelsDownAtTheCutoff)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    for (int step : {40, 64, 100}) {
      FilterLane dc(build, step, 1e-5f);
      float y = 0.0f;
      for (int i = 0; i < 44100; ++i) y = dc.Run(0.1f);
      EXPECT_NEAR(y, 0.1f, 1e-5f) << step;

      FilterLane tone(build, step, 1e-5f);
      const double f = CutoffHz(step);
      std::vector<float> out(44100);
      for (int i = 0; i < 44100; ++i)
        out[i] = tone.Run(0.1f * static_cast<float>(std::sin(2.0 * M_PI * f * i / 44100.0)));
      EXPECT_NEAR(ToneLevel(out, f, 44100.0, 4410) / 0.1, 0.25, 0.005) << step;
      // An octave above: four one-pole stages, each (1 - g) / |1 - g e^-jw|.
      FilterLane above(build, step, 1e-5f);
      for (int i = 0; i < 44100; ++i)
        out[i] = above.Run(0.1f * static_cast<float>(std::sin(2.0 * M_PI * 2.0 * f * i / 44100.0)));
      const double g = above.b.filterPole[0], w = 2.0 * M_PI * 2.0 * f / 44100.0;
      const double one = (1.0 - g) / std::sqrt(1.0 - 2.0 * g * std::cos(w) + g * g);
      EXPECT_NEAR(ToneLevel(out, 2.0 * f, 44100.0, 4410) / 0.1, std::pow(one, 4), 0.001) << step;
      EXPECT_LT(ToneLevel(out, 2.0 * f, 44100.0, 4410) / 0.1, 0.047) << step;
    }
  }
}

TEST(CzEngineFilter, FullResonanceOscillatesAtTheCutoffWithABoundedLevel)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    for (int step : {30, 60, 85}) {
      FilterLane f(build, step, 6.0f);
      std::vector<float> out(2 * 44100);
      for (size_t i = 0; i < out.size(); ++i) out[i] = f.Run(i == 0 ? 0.1f : 0.0f);
      const double hz = ZeroCrossingFrequency(out, 44100.0, 44100);
      EXPECT_NEAR(hz, CutoffHz(step), CutoffHz(step) * 0.02) << step;
      const double peak = Peak(out, 44100);
      EXPECT_GT(peak, 0.05) << step;
      EXPECT_LT(peak, 1.0) << step;
      EXPECT_NEAR(Peak(out, 44100, 66150), Peak(out, 66150), peak * 0.02) << "steady " << step;
    }
  }
  // Resonance at the loop's edge (4) sustains nothing: it rings down.
  FilterLane f(CzEngineBuild::Scalar, 60, 3.5f);
  std::vector<float> out(44100);
  for (size_t i = 0; i < out.size(); ++i) out[i] = f.Run(i == 0 ? 0.1f : 0.0f);
  EXPECT_LT(Peak(out, 22050), 1e-4);
}

TEST(CzEngineFilter, ResonanceIsCappedNearTheTopOfTheRange)
{
  auto e = MakeEngine();
  CzEngineState& s = e->State();
  VoiceBlock& b = s.voiceBlocks[0];
  b.state[0] = kCzVoiceAttack;
  b.activeMask = 1;
  s.smoothed[kCzSmResonance] = 12.0f;        // resonance 6
  s.smoothed[kCzSmEgIntensity] = 315.0f;     // no envelope
  s.smoothed[kCzSmKbdTrack] = 1.5f;          // no tracking
  for (int step : {0, 60, 89, 100, 111, 112, 120, 128}) {
    s.smoothed[kCzSmCutoff] = 128.0f + step;
    s.voiceControlStage(s);
    EXPECT_FLOAT_EQ(b.resonanceGain[0], std::fmin(6.0f, s.resonanceLimit[step])) << step;
    if (step >= 112) {
      EXPECT_LE(b.resonanceGain[0], 4.01f) << step;
    }
    EXPECT_EQ(b.filterPole[0], s.cutoffTableA[step]) << step;
  }
  // No resonance still leaves a tiny gain, never zero.
  s.smoothed[kCzSmResonance] = 6.0f;
  s.voiceControlStage(s);
  EXPECT_EQ(b.resonanceGain[0], 1e-5f);
  // Between steps the coefficients are interpolated.
  s.smoothed[kCzSmCutoff] = 128.0f + 64.25f;
  s.voiceControlStage(s);
  EXPECT_FLOAT_EQ(b.filterPole[0], s.cutoffTableA[64] + (s.cutoffTableA[65] - s.cutoffTableA[64]) * 0.25f);
}

TEST(CzEngineFilter, CutoffFollowsKeyEnvelopeAndModulation)
{
  auto e = MakeEngine();
  CzEngineState& s = e->State();
  VoiceBlock& b = s.voiceBlocks[0];
  b.state[0] = kCzVoiceAttack;
  b.activeMask = 1;
  b.key[0] = 72;
  s.smoothed[kCzSmCutoff] = 128.0f + 40.0f;
  s.smoothed[kCzSmKbdTrack] = 2.5f;        // one step per semitone
  s.smoothed[kCzSmEgIntensity] = 315.0f + 20.0f;
  b.egLevel[0] = 0.5f;
  b.extMod1[kCzModCutoff][0] = 3.0f;
  s.voiceControlStage(s);
  // (72 - 48) x 1 + 20 x 0.5 + 3 + 40 = 77
  EXPECT_EQ(b.filterPole[0], s.cutoffTableA[77]);
  s.mgDestination = kCzMgToVcf;  // MG: level x fade x triangle x 38.4 steps
  s.smoothed[kCzSmMgLevel] = 1.5f;
  s.mgFadeSmoothed = 1.0f;
  s.mgTriangle = -0.5f;
  s.voiceControlStage(s);
  EXPECT_FLOAT_EQ(b.filterPole[0], s.cutoffTableA[67] + (s.cutoffTableA[68] - s.cutoffTableA[67]) * 0.4f);
  s.smoothed[kCzSmCutoff] = 128.0f + 200.0f;  // held at the top
  s.voiceControlStage(s);
  EXPECT_EQ(b.filterPole[0], s.cutoffTableA[128]);
}

TEST(CzEngineFilter, FeedbackAtOrAboveOneIsScaledByTanh4Over4)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    FilterLane f(build, 64, 2.0f);
    f.b.filterPole[0] = 0.0f;  // stages pass their input
    f.b.allpassCoef[0] = 0.0f;
    f.b.allpassState[0] = 1.0f;  // r = 2
    const float y = f.Run(0.3f);
    EXPECT_FLOAT_EQ(y, 0.3f - 2.0f * static_cast<float>(std::tanh(4.0) / 4.0));
    // Small feedback: tanh(4r)/4, slope 1 at zero.
    FilterLane g(build, 64, 1.0f);
    g.b.filterPole[0] = 0.0f;
    g.b.allpassCoef[0] = 0.0f;
    g.b.allpassState[0] = 0.1f;
    EXPECT_NEAR(g.Run(0.0f), -std::tanh(0.4) / 4.0, 2e-6);
  }
}
