// Wave-sequence playback. Step k plays wave 32 + k, a constant 1000 (k + 1),
// so the bus level names the sounding step.
#include <algorithm>
#include <cmath>

#include "tests/glideformer_voice/GfVoiceFixture.h"

namespace {
constexpr int kTick = 744;  // samples per tick with sync off (rounded)

struct StepSpec {
  int wave, duration, xfade;
};

// Builds sequence 0 as a chain of steps 1..n with the loop links set.
void BuildSequence(GfTestHost& h, const std::vector<StepSpec>& steps, int loopStart = -1, int loopEnd = -1,
                   int repeats = 0, bool backAndForth = false, int modSource = 0, int modAmount = 0)
{
  GFWaveSeqHeader& hd = h.headers[0];
  GFWaveSeqStep* pool = h.pools[0];
  std::memset(&hd, 0, sizeof hd);
  std::memset(pool, 0, sizeof h.pools[0]);
  const int n = static_cast<int>(steps.size());
  for (int i = 1; i <= n; ++i) {
    GFWaveSeqStep& s = pool[i];
    GFSetBE16(s.next, i < n ? i + 1 : 0);
    GFSetBE16(s.prev, i - 1);
    GFSetBE16(s.loopLink, kGFLoopNone);
    GFSetStepWaveNumber(s, steps[i - 1].wave);
    GFSetBE16(s.duration, steps[i - 1].duration);
    GFSetBE16(s.xfade, steps[i - 1].xfade);
    s.level = 99;
  }
  if (loopStart >= 0) {
    GFSetBE16(pool[loopStart + 1].loopLink, kGFLoopStartMark);
    GFSetBE16(pool[loopEnd + 1].loopLink, loopStart + 1);
  }
  GFSetBE16(hd.firstStep, 1);
  GFSetBE16(hd.startLink, 1);
  hd.loopStart = static_cast<uint8_t>(loopStart < 0 ? 0 : loopStart);
  hd.loopEnd = static_cast<uint8_t>(loopEnd < 0 ? 0 : loopEnd);
  hd.loopDirRepeats = static_cast<uint8_t>((backAndForth ? 0x80 : 0) | repeats);
  hd.modSource = static_cast<uint8_t>(modSource);
  hd.modAmount = static_cast<int8_t>(modAmount);
  int total = 0;
  for (const StepSpec& s : steps) total += s.duration;
  GFSetBE16(hd.totalLength, total);
  GFSetBE16(hd.posScale, modAmount * total / 127);
}
}  // namespace

class GfVoiceSeqTest : public GfVoiceTest {
 protected:
  // The sounding step (1-based value / 1000), sampled in the middle of each tick.
  std::vector<int> Steps(int ticks)
  {
    std::vector<int> out;
    Run(kTick / 2);
    for (int t = 0; t < ticks; ++t) {
      const float unit = CentreLevel(1000.0f);
      const int v = static_cast<int>(std::lround(last[0] / unit));
      if (out.empty() || out.back() != v) out.push_back(v);
      Run(kTick);
    }
    return out;
  }
  void Play() { GFSetOscWaveNumber(host.patches[0].osc[0], 0); Note(60, 127); }
};

TEST_F(GfVoiceSeqTest, GfVoiceSeqStepOrderWithoutCrossfade)
{
  BuildSequence(host, {{32, 2, 0}, {33, 3, 0}, {34, 1, 0}});
  Play();
  // Steps of 2, 3 and 1 ticks, then the chain ends in silence.
  EXPECT_EQ(Steps(10), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(engine.ActiveVoiceCount(), 1);  // silent but still active
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqForwardLoopWithRepeats)
{
  BuildSequence(host, {{32, 1, 0}, {33, 1, 0}, {34, 1, 0}, {35, 1, 0}}, 1, 2, 2);
  Play();
  EXPECT_EQ(Steps(12), (std::vector<int>{1, 2, 3, 2, 3, 2, 3, 4, 0}));
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqBackAndForthTurnsAtBothEnds)
{
  BuildSequence(host, {{32, 1, 0}, {33, 1, 0}, {34, 1, 0}, {35, 1, 0}, {36, 1, 0}}, 1, 3, 2, true);
  Play();
  // At each end the turning step plays again.
  const std::vector<int> seen = Steps(20);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 3, 2, 3, 4, 3, 2, 3, 4, 5, 0}));
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqEndlessLoopOnOneStepJumps)
{
  BuildSequence(host, {{32, 1, 0}, {33, 2, 0}, {34, 1, 0}}, 1, 1, 127, true);
  Play();
  const std::vector<int> seen = Steps(12);
  EXPECT_EQ(seen.front(), 1);
  EXPECT_EQ(seen.back(), 2);  // loops on step 2 for ever
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqGateStepWaitsForTheRelease)
{
  BuildSequence(host, {{32, 1, 0}, {33, 500, 0}, {34, 4, 0}});
  host.patches[0].osc[0].ampTimes[3] = 99;  // a long release keeps it audible
  Play();
  EXPECT_EQ(Steps(8), (std::vector<int>{1, 2}));
  Note(60, 0);
  const std::vector<int> after = Steps(6);
  EXPECT_NE(std::find(after.begin(), after.end(), 3), after.end());
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqCrossfadeIsCentredOnTheBoundary)
{
  BuildSequence(host, {{32, 8, 4}, {33, 8, 4}, {34, 8, 0}});
  Play();
  // Step 1 holds 8 - 2 = 6 ticks, then a 4-tick crossfade to step 2.
  Run(32 + kTick * 6 + kTick / 2);
  const float one = CentreLevel(1000.0f);
  EXPECT_NEAR(last[0] / one, 1.0f, 0.02f);
  Run(kTick * 2);
  const float mid = last[0] / one;
  EXPECT_GT(mid, 1.2f);
  EXPECT_LT(mid, 1.8f);
  Run(kTick * 3);
  EXPECT_NEAR(last[0] / one, 2.0f, 0.02f);
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqRomWaveAboveTheRangeSilencesTheVoice)
{
  BuildSequence(host, {{32, 1, 0}, {33, 1, 0}});
  GFWaveSeqStep& s = host.pools[0][2];
  s.semi = 96;  // wave + 365 at semitone 24
  GFSetBE16(s.wave, 200);  // 565: beyond 515
  Play();
  Run(32 + kTick * 3);
  EXPECT_EQ(engine.ActiveVoiceCount(), 0);
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqInvalidBankIsSilent)
{
  BuildSequence(host, {{32, 4, 0}});
  host.validBank = false;
  Play();
  Run(200);
  EXPECT_EQ(engine.ActiveVoiceCount(), 0);
  EXPECT_EQ(last[0], 0.0f);
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqCycleInTheChainDoesNotHang)
{
  BuildSequence(host, {{32, 1, 0}, {33, 1, 0}, {34, 1, 0}}, -1, -1, 0, false, 9, 127);
  GFSetBE16(host.pools[0][3].next, 1);  // a cycle
  GFSetBE16(host.headers[0].totalLength, 30000);
  GFSetBE16(host.headers[0].posScale, 30000);
  Play();
  Cc(1, 127);
  Run(kTick * 4);
  SUCCEED();
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqPositionModeFollowsTheWheel)
{
  BuildSequence(host, {{32, 10, 0}, {33, 10, 0}, {34, 10, 0}, {35, 10, 0}}, -1, -1, 0, false, 9, 127);
  Play();
  const float one = CentreLevel(1000.0f);
  Run(32 + kTick * 3);
  EXPECT_NEAR(last[0] / one, 1.0f, 0.02f);  // wheel at 0: the first step
  Cc(1, 127);  // the far end
  Run(kTick * 4);
  EXPECT_NEAR(last[0] / one, 4.0f, 0.02f);
  Cc(1, 50);  // 40 x 50 / 127 = 15 ticks: inside step 2
  Run(kTick * 4);
  EXPECT_NEAR(last[0] / one, 2.0f, 0.02f);
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqTempoSyncWithoutTempoHoldsTheFirstStep)
{
  engine.SetWaveSeqSync(true);
  BuildSequence(host, {{32, 1, 0}, {33, 1, 0}});
  Play();
  EXPECT_EQ(Steps(6), (std::vector<int>{1}));
  engine.SetTempo(105.0067f);
  EXPECT_EQ(Steps(6).back(), 0);
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqPositionInsideACrossfadeMixesBothSteps)
{
  BuildSequence(host, {{32, 10, 10}, {33, 10, 0}}, -1, -1, 0, false, 9, 127);
  Play();
  Cc(1, 64);  // (20 x 64) >> 7 = 10 ticks: half-way through the crossfade
  Run(32 + kTick * 4);
  EXPECT_NEAR(last[0] / CentreLevel(1000.0f), 1.5f, 0.02f);
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqHighSemitoneByteNamesTheUpperWaves)
{
  BuildSequence(host, {{32, 1, 0}, {33, 50, 0}});
  GFWaveSeqStep& s = host.pools[0][2];
  s.semi = 72;            // semitone 0 of wave bits + 365
  GFSetBE16(s.wave, 31);  // 396
  Play();
  Run(32 + kTick * 3);
  EXPECT_FLOAT_EQ(last[0], CentreLevel(7000.0f));
}

TEST_F(GfVoiceSeqTest, GfVoiceSeqStartStepFollowsTheKeyThroughThresholds)
{
  const struct {
    int key, firstHeard;
  } cases[] = {{20, 1}, {60, 2}, {100, 3}};
  for (const auto& c : cases) {
    Cc(120, 0);
    Run(500);
    BuildSequence(host, {{32, 20, 0}, {33, 20, 0}, {34, 20, 0}}, -1, -1, 0, false, 0, 127);
    host.pools[0][2].threshold = 40;  // |key x 127 >> 7| must reach these
    host.pools[0][3].threshold = 70;
    GFSetOscWaveNumber(host.patches[0].osc[0], 0);
    Note(c.key, 127);
    Run(200);
    EXPECT_FLOAT_EQ(last[0], CentreLevel(1000.0f * c.firstHeard)) << c.key;
    Note(c.key, 0);
  }
}
