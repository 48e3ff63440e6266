// The envelopes: attack, decay, sustain and release times and levels, the
// gate envelope, damping, and when a voice is freed.
#include <gtest/gtest.h>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

struct EnvLane {
  EnvLane() : engine(MakeEngine()), s(engine->State()), b(s.voiceBlocks[0])
  {
    b.state[0] = kCzVoiceAttack;
    b.activeMask = 1;
    b.egLevel[0] = b.gateLevel[0] = 0.0f;
    s.activeVoices = 1;
  }
  void Param(int index, float v) { engine->SetParameter(0, index, v); }
  // Ticks until the state changes; returns the number of samples.
  int Until(int state, int limit = 44100 * 30)
  {
    for (int n = 1; n <= limit; ++n) {
      CzTickEnvelopes(s);
      if (b.state[0] == state) return n;
    }
    return -1;
  }
  std::unique_ptr<CCorvaneEngine> engine;
  CzEngineState& s;
  VoiceBlock& b;
};

// Samples for egLevel = (1 - r) egLevel + 1.3 r to reach 1 from 0.
int AttackSamples(double r) { return static_cast<int>(std::ceil(std::log(1.0 - 1.0 / 1.3) / std::log(1.0 - r))); }

double Curve(double v)
{
  const double t = std::pow(2.0, v * 128.0 / 128.0) - 1.0;
  return std::fmax(0.5 * t * (t * t + 1.0), 0.00001);
}

}  // namespace

TEST(CzEngineEnvelope, AttackTimes)
{
  for (float v : {0.0f, 0.25f, 0.5f, 1.0f}) {
    EnvLane l;
    l.Param(ENG_EG_ATTACK, v);
    const double c = Curve(v);
    const double T = 0.001 + 13.0 * c * c;
    EXPECT_NEAR(l.s.attackRate, 1.0 / (44100.0 * T), 1e-5 / (44100.0 * T)) << v;
    const int n = l.Until(kCzVoiceSustain);
    // Single-precision steps: the longest times hold to within 2 %.
    EXPECT_NEAR(n, AttackSamples(1.0 / (44100.0 * T)), 1 + n * 0.02) << v;
    EXPECT_EQ(l.b.egLevel[0], 1.0f);
  }
}

TEST(CzEngineEnvelope, DecayToSustainAndSustainChanges)
{
  EnvLane l;
  l.Param(ENG_EG_DECAY, 0.5f);
  l.s.smoothed[kCzSmSustain] = 1.5f;  // sustain 0.5
  l.b.state[0] = kCzVoiceSustain;
  l.b.egLevel[0] = 1.0f;
  const int tau = static_cast<int>(std::lround(1.0 / l.s.decayRate));
  for (int i = 0; i < tau; ++i) CzTickEnvelopes(l.s);
  EXPECT_NEAR(l.b.egLevel[0], 0.5 + 0.5 / M_E, 0.002);
  for (int i = 0; i < 20 * tau; ++i) CzTickEnvelopes(l.s);
  EXPECT_NEAR(l.b.egLevel[0], 0.5f, 0.003f);  // where single-precision steps stop

  l.s.smoothed[kCzSmSustain] = 1.8f;  // raised: followed at once
  CzTickEnvelopes(l.s);
  EXPECT_FLOAT_EQ(l.b.egLevel[0], 0.8f);
  l.s.smoothed[kCzSmSustain] = 1.2f;  // lowered: decays toward it
  CzTickEnvelopes(l.s);
  EXPECT_GT(l.b.egLevel[0], 0.7f);
  EXPECT_EQ(l.b.state[0], kCzVoiceSustain);

  // At the lowest sustain the decay ends at exactly 0.
  l.s.smoothed[kCzSmSustain] = 1.0f + 0.00001f;
  l.Param(ENG_EG_DECAY, 0.0f);
  for (int i = 0; i < 44100; ++i) CzTickEnvelopes(l.s);
  EXPECT_EQ(l.b.egLevel[0], 0.0f);
  EXPECT_GT(l.b.gateLevel[0], 0.99f);  // the gate stays open while the key is down
  EXPECT_EQ(l.b.state[0], kCzVoiceSustain);
}

TEST(CzEngineEnvelope, ReleaseFreesTheVoiceOnceBothEnvelopesHaveDied)
{
  for (float v : {0.0f, 0.5f}) {
    EnvLane l;
    l.Param(ENG_EG_RELEASE, v);
    l.b.state[0] = kCzVoiceRelease;
    l.b.egLevel[0] = 0.8f;
    l.b.gateLevel[0] = 1.0f;
    l.b.key[0] = 60;
    const double r = l.s.releaseRate;
    const int egDead = static_cast<int>(std::ceil(std::log(0.04 / 0.8) / std::log(1.0 - r)));
    // The gate falls with the fast release (2 ms) to 0.04, then to 0.
    const double fr = l.s.fastRelease;
    const int gateDead = static_cast<int>(std::ceil(std::log(0.04) / std::log(1.0 - fr))) + 1;
    EXPECT_LT(gateDead, 44100 * 0.01);  // within 10 ms
    const int n = l.Until(kCzVoiceIdle);
    EXPECT_NEAR(n, std::max(egDead, gateDead) + 1, 2) << v;
    EXPECT_EQ(l.b.egLevel[0], 0.0f);
    EXPECT_EQ(l.b.gateLevel[0], 0.0f);
    EXPECT_EQ(l.b.key[0], 0);
    EXPECT_EQ(l.b.activeMask, 0u);
    EXPECT_EQ(l.s.activeVoices, 0);
  }
}

TEST(CzEngineEnvelope, GateEnvelopeRisesInAboutAMillisecond)
{
  EnvLane l;
  l.Param(ENG_EG_ATTACK, 1.0f);  // the EG takes seconds
  for (int i = 0; i < 44; ++i) CzTickEnvelopes(l.s);
  EXPECT_NEAR(l.b.gateLevel[0], 1.0 - std::pow(1.0 - 1.0 / 44.1, 44), 1e-4);
  EXPECT_LT(l.b.egLevel[0], 0.001f);
  for (int i = 0; i < 441; ++i) CzTickEnvelopes(l.s);
  EXPECT_GT(l.b.gateLevel[0], 0.99f);
}

TEST(CzEngineEnvelope, DampThenRestartStartsThePendingNote)
{
  EnvLane l;
  l.engine->SetTuning(2 + 4, 1.0f);  // E: +0.99
  l.s.analogOffsets[l.s.analogCursor] = 0.5f;
  l.s.analogAmount = 0.5f;
  l.s.extModSource[0] = 2;  // keyboard
  l.s.smoothed[kCzSmExt1Pw + kCzModCutoff] = 256.0f + 100.0f;
  l.b.state[0] = kCzVoiceDampRestart;
  l.b.egLevel[0] = 0.9f;
  l.b.gateLevel[0] = 1.0f;
  l.b.key[0] = 60;
  l.b.pendingKey[0] = 64;
  l.b.pendingVelocity[0] = 0.5f;
  const int n = l.Until(kCzVoiceAttack);
  // Damped with the fast release (2 ms) to below 0.04, the gate likewise.
  EXPECT_GT(n, 100);
  EXPECT_LT(n, 600);
  EXPECT_EQ(l.b.key[0], 64);
  EXPECT_FLOAT_EQ(l.b.scaleOffset[0], 0.99f);
  EXPECT_FLOAT_EQ(l.b.analogOffset[0], 0.25f);
  EXPECT_FLOAT_EQ(l.b.extMod1[kCzModCutoff][0], 2.0f * 100.0f * ((64 + 3.5f) * 0.007874016f - 0.5f));
  EXPECT_EQ(l.s.activeVoices, 1);

  l.b.state[0] = kCzVoiceDampStop;
  EXPECT_GT(l.Until(kCzVoiceIdle), 0);
  EXPECT_EQ(l.s.activeVoices, 0);
}

TEST(CzEngineEnvelope, GateModeIgnoresTheEnvelopeButTheEnvelopeStillFreesTheVoice)
{
  auto run = [](float vcaMode) {
    auto e = MakeEngine();
    PlainSound(*e);
    e->SetParameter(0, ENG_EG_ATTACK, 1.0f);
    e->SetParameter(0, ENG_VCA_MODE, vcaMode);
    Settle(*e);
    e->QueueNote(0, 57, 100);
    Stereo on = Render(*e, 4410);
    e->QueueNoteOff(0, 57, 0);
    Stereo off = Render(*e, 4410);
    return std::make_pair(Rms(on.left, 2205, 4410), e->State().activeVoices);
  };
  const auto gate = run(0.0f);
  const auto eg = run(1.0f);
  EXPECT_GT(gate.first, 0.05);  // full level after 50 ms
  EXPECT_LT(eg.first, gate.first * 0.05);
  EXPECT_EQ(gate.second, 0);  // released and freed
  EXPECT_EQ(eg.second, 0);
}
