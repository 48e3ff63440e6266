// Envelopes, LFOs, the mix envelope, pitch ramp and bend.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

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

// The modulation paths no other test reaches, one row each: the effect
// sources the engine computes itself (ENV, WH+AT, KEYDN), the exciter, the
// pan amounts of key and velocity, the time modulation of the envelopes by
// attack velocity and by key, and the envelope-1 depth with source 6. Each
// row plays on an engine of its own; the expected values come from the rules
// written out here, not from the engine.
TEST_F(GfVoiceTest, GfVoiceModPathsNoOtherTestReaches)
{
  struct Rig {
    GfTestHost host;
    CGFVoiceEngine engine;
    float bus[4][32] = {};
    std::vector<float> a, b;  // bus A and B, every sample played
    explicit Rig(const GFWaveBlockView& view, const GfTestHost& base) : host(base)
    {
      host.perfPtr = &host.perf;
      engine.SetHost(&host);
      engine.UseWaveBlock(&view);
      engine.SetPerformanceSource(&host.perfPtr);
    }
    void Run(int samples)
    {
      for (int done = 0; done < samples; done += 32) {
        const int n = samples - done < 32 ? samples - done : 32;
        engine.Render(nullptr, bus[0], bus[1], bus[2], bus[3], n);
        a.insert(a.end(), bus[0], bus[0] + n);
        b.insert(b.end(), bus[1], bus[1] + n);
      }
    }
    void Midi(int s, int d1, int d2) { engine.PostMidi(uint8_t(s), uint8_t(d1), uint8_t(d2), 0); }
    GFOscillator& Osc() { return host.patches[0].osc[0]; }
    const GFVoice& Voice() const { return engine.Voice(0); }
  };
  // Rates of the envelope table at a few time values.
  auto rate = [](int t) {
    switch (t) {
      case 0: return 0.9999847f;
      case 24: return 0.04167239f;
      case 30: return 0.03334096f;
      case 40: return 0.02272068f;
      case 50: return 0.01855497f;
      case 66: return 0.006652934f;
      default: ADD_FAILURE() << "no rate for " << t; return 0.0f;
    }
  };
  // Pan position of a voice: the part's FX Bus moved by key and velocity.
  auto pan = [](int bus, int kbd, int vel, int key, int velocity) {
    return std::clamp(bus + ((kbd * (2 * key - 128)) >> 7) + ((vel * velocity) >> 7), 0, 100);
  };

  const struct Row {
    const char* what;
    std::function<void(Rig&)> play;
  } rows[] = {
      {"ENV follows the summed voice level and falls to 0 when the voice ends",
       [](Rig& r) {
         r.Osc().ampTimes[3] = 2;
         r.Midi(0x90, 60, 127);
         r.Run(2 * 434);
         const GFVoice& v = r.Voice();
         const float e = (v.pl[0].gain.current + v.pl[1].gain.current) * v.amp.out.current;
         EXPECT_GT(e, 0.0f);
         EXPECT_NEAR(r.host.LastFx(kGFFxSrcEnv), std::min(1.0f, std::clamp(e * 32.0f, 0.0f, 256.0f) / 256.0f), 1e-3f);
         r.Midi(0x80, 60, 0);
         r.Run(8 * 434);
         EXPECT_FALSE(r.engine.VoiceActive(0));
         EXPECT_EQ(r.host.LastFx(kGFFxSrcEnv), 0.0f);
       }},
      {"WH+AT is wheel plus channel pressure, held to 127",
       [](Rig& r) {
         r.Midi(0xB0, 1, 40);
         r.Midi(0xD0, 30, 0);
         r.Run(1);
         EXPECT_FLOAT_EQ(r.host.LastFx(kGFFxSrcWheelAt), 70.0f / 127.0f);
         r.Midi(0xD0, 100, 0);
         r.Run(1);
         EXPECT_FLOAT_EQ(r.host.LastFx(kGFFxSrcWheelAt), 1.0f);
         r.Midi(0xB0, 1, 0);
         r.Run(1);
         EXPECT_FLOAT_EQ(r.host.LastFx(kGFFxSrcWheelAt), 100.0f / 127.0f);
       }},
      {"KEYDN is 1 while any key is down",
       [](Rig& r) {
         r.Midi(0x90, 60, 100);
         r.Midi(0x90, 64, 100);
         r.Run(1);
         EXPECT_EQ(r.host.LastFx(kGFFxSrcKeyDown), 1.0f);
         r.Midi(0x80, 60, 0);
         r.Run(1);
         EXPECT_EQ(r.host.LastFx(kGFFxSrcKeyDown), 1.0f);
         r.Midi(0x90, 64, 0);
         r.Run(1);
         EXPECT_EQ(r.host.LastFx(kGFFxSrcKeyDown), 0.0f);
       }},
      {"the exciter acts on the edges of a burst and leaves its steady part",
       [](Rig& r) {
         GFSetOscWaveNumber(r.Osc(), 48);  // 64 samples of 20000, then silence
         Rig flat(*r.engine.WaveBlock(), r.host);
         r.Osc().exciter = 99;
         r.Midi(0x90, 60, 127);
         flat.Midi(0x90, 60, 127);
         r.Run(400);
         flat.Run(400);
         size_t first = 0;
         while (first < flat.a.size() && flat.a[first] == 0.0f) ++first;
         size_t end = first;
         while (end < flat.a.size() && flat.a[end] != 0.0f) ++end;
         ASSERT_LT(end + 3, flat.a.size());
         ASSERT_GT(end, first + 32);
         // The exciter takes the second difference of the signal: nothing on
         // a constant, something where it starts and stops.
         double edges = 0, steady = 0;
         for (size_t i = first; i < end + 3; ++i) {
           const double d = double(r.a[i]) - flat.a[i];
           (i < first + 3 || i + 2 > end ? edges : steady) += d * d;
         }
         EXPECT_GT(edges, 0.0);
         EXPECT_LT(steady, 1e-12);
       }},
      {"pan: the key moves the voice right of the FX Bus position",
       [&](Rig& r) {
         r.Osc().panKbdAmt = 64;
         r.Midi(0x90, 96, 127);
         r.Run(100);
         const int p = pan(50, 64, 0, 96, 127);
         EXPECT_EQ(p, 82);
         EXPECT_FLOAT_EQ(r.Voice().gainA, CGFVoiceEngine::PanGainA(p));
         EXPECT_FLOAT_EQ(r.Voice().gainB, CGFVoiceEngine::PanGainB(p));
         EXPECT_NEAR(r.a.back() / r.b.back(), CGFVoiceEngine::PanGainA(p) / CGFVoiceEngine::PanGainB(p), 1e-5);
       }},
      {"pan: the lowest key with the same amount stops at the left end",
       [&](Rig& r) {
         r.Osc().panKbdAmt = 64;
         r.Midi(0x90, 0, 127);
         r.Run(100);
         EXPECT_EQ(pan(50, 64, 0, 0, 127), 0);
         EXPECT_FLOAT_EQ(r.Voice().gainA, CGFVoiceEngine::PanGainA(0));
         EXPECT_FLOAT_EQ(r.Voice().gainB, CGFVoiceEngine::PanGainB(0));
       }},
      {"pan: velocity moves the voice by its own amount",
       [&](Rig& r) {
         r.Osc().panVelAmt = -50;
         r.Midi(0x90, 64, 100);
         r.Run(100);
         const int p = pan(50, 0, -50, 64, 100);
         EXPECT_EQ(p, 10);  // -5000 >> 7 is -40
         EXPECT_FLOAT_EQ(r.Voice().gainA, CGFVoiceEngine::PanGainA(p));
         EXPECT_FLOAT_EQ(r.Voice().gainB, CGFVoiceEngine::PanGainB(p));
       }},
      {"attack velocity shortens the first segment",
       [&](Rig& r) {
         r.Osc().ampLevels[0] = 0;
         r.Osc().ampTimes[0] = 50;
         r.Osc().ampAttackVelMod = 20;
         r.Midi(0x90, 60, 127);
         r.Run(33);
         const int curved = CGFVoiceEngine::VelocityCurve(127);
         const int t1 = std::clamp(50 + ((20 * curved * -2) >> 8), 0, 99);
         EXPECT_EQ(t1, 30);
         EXPECT_FLOAT_EQ(r.Voice().amp.rates[0], rate(t1));
         EXPECT_EQ(r.Voice().amp.stage, 0);
       }},
      {"attack velocity that takes the first segment to 0 skips it",
       [&](Rig& r) {
         r.Osc().ampLevels[0] = 0;
         r.Osc().ampTimes[0] = 50;
         r.Osc().ampAttackVelMod = 64;
         r.Midi(0x90, 60, 127);
         r.Run(33);
         EXPECT_EQ(r.Voice().amp.stage, 1);
         EXPECT_FLOAT_EQ(r.Voice().amp.out.current, 1.0f);
       }},
      {"the key shortens the second and fourth segments, not the third",
       [&](Rig& r) {
         GFOscillator& o = r.Osc();
         o.ampTimes[1] = 40;
         o.ampTimes[2] = 40;
         o.ampTimes[3] = 10;
         o.ampEnvKbdMod = 32;
         o.env1Times[1] = 50;
         o.env1EnvKbdMod = -32;
         r.Midi(0x90, 96, 127);
         r.Run(33);
         const int shift = (32 * (2 * 96 - 128) * -2) >> 8;
         EXPECT_EQ(shift, -16);
         EXPECT_FLOAT_EQ(r.Voice().amp.rates[1], rate(40 + shift));
         EXPECT_FLOAT_EQ(r.Voice().amp.rates[2], rate(40));
         EXPECT_FLOAT_EQ(r.Voice().amp.rates[3], rate(std::clamp(10 + shift, 0, 99)));
         // Envelope 1 has its own amount, here the other way round.
         EXPECT_FLOAT_EQ(r.Voice().env1.rates[1], rate(50 - shift));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Rig rig(view, host);
    row.play(rig);
  }

  // Envelope-1 depth from its velocity amount, and source 6 from the depth.
  const struct {
    int amount, velocity, depth;
  } depths[] = {{0, 100, 255}, {10, 127, 255}, {10, 27, 240}, {-20, 64, 235}, {-127, 127, 3}, {127, 1, 5}};
  for (const auto& d : depths) {
    SCOPED_TRACE("env1 velocity amount " + std::to_string(d.amount) + " velocity " + std::to_string(d.velocity));
    const int t = d.amount < 0 ? -(d.amount * d.velocity) : (127 - d.velocity) * d.amount;
    ASSERT_EQ((~(t * 4) >> 8) & 255, d.depth);
    Rig rig(view, host);
    GFOscillator& o = rig.Osc();
    o.env1VelAmt = static_cast<int8_t>(d.amount);
    for (uint8_t& l : o.env1Levels) l = 99;
    rig.Midi(0x90, 60, d.velocity);
    rig.Run(33);
    EXPECT_EQ(rig.Voice().env1Depth, d.depth);
    EXPECT_EQ(rig.engine.GetModSourceValue(0, 6), static_cast<int>(d.depth * 1.0f * 0.5f));
  }
}
