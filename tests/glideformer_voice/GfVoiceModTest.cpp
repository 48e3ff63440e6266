// Envelopes, LFOs, the mix envelope, pitch ramp and bend.
#include <cmath>

#include "tests/glideformer_voice/GfVoiceFixture.h"

TEST_F(GfVoiceTest, GfVoiceModAttackTimeTwoTakesTwoUpdates)
{
  GFOscillator& o = host.patches[0].osc[0];
  o.ampLevels[0] = 0;
  o.ampTimes[0] = 2;  // rate 0.5000229
  Note(60, 127);
  Run(32);
  EXPECT_EQ(engine.Voice(0).amp.stage, 0);
  EXPECT_FLOAT_EQ(engine.Voice(0).amp.out.current, 0.0f);
  // Updates come every 434 samples from the start of rendering.
  Run(434 - 32);
  EXPECT_FLOAT_EQ(engine.Voice(0).amp.out.target, 0.5000229f);
  Run(434);
  EXPECT_EQ(engine.Voice(0).amp.stage, 1);
  EXPECT_FLOAT_EQ(engine.Voice(0).amp.out.target, 1.0f);
  Run(420);
  EXPECT_FLOAT_EQ(engine.Voice(0).amp.out.current, 1.0f);
}

TEST_F(GfVoiceTest, GfVoiceModTimeZeroSkipsTheAttack)
{
  GFOscillator& o = host.patches[0].osc[0];
  o.ampLevels[0] = 0;
  o.ampLevels[1] = 99;
  o.ampTimes[0] = 0;
  Note(60, 127);
  Run(33);
  EXPECT_EQ(engine.Voice(0).amp.stage, 1);
  EXPECT_FLOAT_EQ(engine.Voice(0).amp.out.current, 1.0f);
}

TEST_F(GfVoiceTest, GfVoiceModReleaseEndsTheVoice)
{
  host.patches[0].osc[0].ampTimes[3] = 2;
  Note(60, 127);
  Run(400);
  Note(60, 0);
  int ended = -1;
  for (int s = 0; s < 5000 && ended < 0; ++s) {
    Run(1);
    if (!engine.VoiceActive(0)) ended = s;
  }
  // Rate 0.5: two updates to the end of the release, one more to end.
  EXPECT_GT(ended, 434);
  EXPECT_LT(ended, 4 * 434);
  EXPECT_EQ(last[0], 0.0f);
}

TEST_F(GfVoiceTest, GfVoiceModLfoShapesAndFadeIn)
{
  GFOscillator& o = host.patches[0].osc[0];
  o.lfo1.shape = 1 | 0x80;  // SQUARE, synced
  o.lfo1.rate = 60;
  o.lfo1.initAmt = 127;
  o.lfo2.shape = 0 | 0x80;  // TRIANGLE
  o.lfo2.rate = 70;
  o.lfo2.initAmt = 100;
  o.lfo2.fadeIn = 9;  // 10 updates
  Note(60, 127);
  Run(40);
  int minSquare = 1000, maxSquare = -1000, tri[20];
  for (int u = 0; u < 20; ++u) {
    Run(1302);
    const int sq = engine.GetModSourceValue(0, 4);
    minSquare = std::min(minSquare, sq);
    maxSquare = std::max(maxSquare, sq);
    tri[u] = engine.GetModSourceValue(0, 5);
  }
  EXPECT_EQ(minSquare, 0);
  EXPECT_EQ(maxSquare, 126);  // (127 x 127) >> 7
  // Depth grows for ten updates then stays: the fade level's high word.
  EXPECT_EQ(engine.Voice(0).lfo[1].fadeCount, 0);
  EXPECT_EQ(engine.Voice(0).lfo[1].fadeLevel >> 16, (100 * 0x7FFFFF / (10 * 127)) * 10 >> 16);
  int triMax = 0;
  for (int u = 10; u < 20; ++u) triMax = std::max(triMax, std::abs(tri[u]));
  EXPECT_GT(triMax, 50);
  EXPECT_LE(std::abs(tri[0]), 20);
}

TEST_F(GfVoiceTest, GfVoiceModMixEnvelopeGainsAtTheCentre)
{
  UsePart(0, 32, 2);
  GFPatch& p = host.patches[0];
  for (int i = 0; i < 5; ++i) p.pointX[i] = p.pointY[i] = 128;
  GFUpdateMixEnv(p);
  Note(60, 127);
  Run(40);
  // x = y = 0x80 << 8: every oscillator near a quarter.
  const float a = engine.Voice(0).mixGain, b = engine.Voice(1).mixGain, c = engine.Voice(2).mixGain,
              d = engine.Voice(3).mixGain;
  EXPECT_NEAR(a + b + c + d, 1.0f, 1e-5f);
  for (float g : {a, b, c, d}) EXPECT_NEAR(g, 0.25f, 0.01f);
  // Joystick X at 0 pulls x down by 32768: all of A and B.
  Cc(16, 0);
  Run(1302);
  EXPECT_NEAR(engine.Voice(0).mixGain + engine.Voice(1).mixGain, 1.0f, 1e-4f);
  EXPECT_NEAR(engine.Voice(2).mixGain, 0.0f, 1e-4f);
}

TEST_F(GfVoiceTest, GfVoiceModMixEnvelopeBouncesThenHolds)
{
  UsePart(0, 32, 1);
  GFPatch& p = host.patches[0];
  const uint8_t xs[5] = {0, 64, 128, 255, 0};
  for (int i = 0; i < 5; ++i) p.pointX[i] = xs[i];
  for (int t = 0; t < 4; ++t) p.times[t] = 1;  // two updates per segment
  p.loop = 5;  // "1<->3"
  p.repeats = 2;
  GFUpdateMixEnv(p);
  Note(60, 127);
  Run(40);
  std::vector<int> stages;
  for (int u = 0; u < 30; ++u) {
    Run(1302);
    if (stages.empty() || stages.back() != engine.Voice(0).mixStage) stages.push_back(engine.Voice(0).mixStage);
  }
  // 0 1 2 | back 3 4 | 1 2 | back 3 4 | 1 2 | held at point 3.
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, -1}));
  EXPECT_NEAR(engine.Voice(1).mixGain, 1.0f, 0.01f);  // C at the high-X end
}

TEST_F(GfVoiceTest, GfVoiceModBendFollowsTheOscillatorOrGlobalRange)
{
  Note(60, 127);
  Run(40);
  engine.PostMidi(0xE0, 0x7F, 0x7F, 0);
  Run(434);
  EXPECT_EQ(engine.Voice(0).pl[0].finalPitch, 128 * 2);  // global range 2
  Cc(120, 0);
  Run(500);
  host.patches[0].osc[0].bendRange = 12;
  Note(60, 127);
  engine.PostMidi(0xE0, 0x7F, 0x7F, 0);
  Run(500);
  EXPECT_EQ(engine.Voice(0).pl[0].finalPitch, 1536);
  EXPECT_FLOAT_EQ(engine.Voice(0).pl[0].inc, 2.0f);
}

TEST_F(GfVoiceTest, GfVoiceModPitchRampHoldsAtTimeHundred)
{
  GFOscillator& o = host.patches[0].osc[0];
  o.rampAmount = 64;
  o.rampTime = 100;
  o.pitchVelAmt = 0;
  Note(60, 127);
  Run(900);
  // amount = (((16383 >> 8) & 255) x 64) >> 2 = 63 x 16; it never decays.
  EXPECT_EQ(engine.Voice(0).rampAmount, 1008);
  EXPECT_EQ(engine.Voice(0).pl[0].finalPitch, (65535 * 1008) >> 16);
  Run(434 * 5);
  EXPECT_EQ(engine.Voice(0).pl[0].finalPitch, (65535 * 1008) >> 16);
}

TEST_F(GfVoiceTest, GfVoiceModFilterClosesWithLowCutoff)
{
  host.patches[0].osc[0].cutoff = 0;
  Note(60, 127);
  Run(200);
  EXPECT_EQ(last[0], 0.0f);  // coefficient 1: the stages never move
  EXPECT_FLOAT_EQ(engine.Voice(0).filter.current, 1.0f);
}

TEST_F(GfVoiceTest, GfVoiceModLfoSequencesAreExact)
{
  GFOscillator& o = host.patches[0].osc[0];
  o.lfo1 = GFLfo{15, 127, 0, 0, 3 | 0x80, 13, 0, 13, 0};  // RAMP, synced, increment 406
  o.lfo2 = GFLfo{47, 64, 0, 0, 0 | 0x80, 13, 0, 13, 0};   // TRIANGLE, increment 2252 + 204 x 7
  Note(60, 127);
  Run(1302 - 1);  // the first slow update falls on sample 1301, after the start
  const int depth1 = (127 * 0x7FFFFF / 127) >> 16, depth2 = (64 * 0x7FFFFF / 127) >> 16;
  uint16_t p1 = 0, p2 = 0;
  for (int u = 1; u <= 40; ++u) {
    Run(1302);
    p1 = static_cast<uint16_t>(p1 + 406);
    p2 = static_cast<uint16_t>(p2 + 2252 + 204 * 7);
    const int ramp = (static_cast<int8_t>(p1 >> 9) * depth1) >> 7;
    const int h = static_cast<int8_t>(p2 >> 8);
    int t = static_cast<int16_t>(p2) >= 0 ? h - 64 : -64 - h;
    t = t * 2 > 127 ? 127 : (t * 2 < -127 ? -127 : t * 2);
    const int tri = (static_cast<int8_t>(t) * depth2) >> 7;
    ASSERT_EQ(engine.GetModSourceValue(0, 4), ramp) << u;
    ASSERT_EQ(engine.GetModSourceValue(0, 5), tri) << u;
  }
}
