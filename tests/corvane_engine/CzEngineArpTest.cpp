// The arpeggiator's patterns, ranges, latch and clock as exact sequences.
#include <gtest/gtest.h>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

using V = std::vector<int>;

class CzEngineArp : public ::testing::Test {
 protected:
  void SetUp() override
  {
    e = MakeEngine();
    PlainSound(*e);
    Settle(*e);
    e->QueueArpClockMode(0, true);  // steps on ticks only
    Run(1);
  }
  void Run(int frames)
  {
    std::vector<float> l(frames), r(frames);
    float* out[2] = {l.data(), r.data()};
    e->ProcessReplacing(nullptr, out, frames);
  }
  void Param(int index, float value) { e->SetParameter(0, index, value); }
  void On(int key, int velocity = 100)
  {
    e->QueueNote(0, key, velocity);
    Run(1);
  }
  void Off(int key)
  {
    e->QueueNoteOff(0, key, 0);
    Run(1);
  }
  // The note the voice of a slot is (about to be) playing.
  int NoteOfSlot(int slot)
  {
    const VoiceBlock& b = Block(*e, slot);
    const int l = Lane(slot);
    return b.state[l] == kCzVoiceDampRestart ? b.pendingKey[l] : b.key[l];
  }
  // One clock tick; returns the note it started.
  int Step()
  {
    e->QueueArpTick(0);
    Run(1);
    const int note = NoteOfSlot(e->State().arpSlot);
    Run(500);
    return note;
  }
  V Steps(int n)
  {
    V notes;
    for (int i = 0; i < n; ++i) notes.push_back(Step());
    return notes;
  }

  std::unique_ptr<CCorvaneEngine> e;
};

}  // namespace

TEST_F(CzEngineArp, UpOverTwoOctaves)
{
  Param(ENG_ARP_MODE, 1.0f);   // up
  Param(ENG_ARP_RANGE, 0.5f);  // 2 octaves
  Param(ENG_ARPEGGIO, 1.0f);
  On(48);
  On(52);
  On(55);
  EXPECT_EQ(Steps(7), (V{48, 52, 55, 60, 64, 67, 48}));
  // Consecutive steps take consecutive slots, each tail in its own.
  EXPECT_EQ(e->State().arpSlot, 1);
}

TEST_F(CzEngineArp, UpDownRepeatsBothEnds)
{
  Param(ENG_ARP_MODE, 0.0f);  // up and down
  Param(ENG_ARP_RANGE, 0.0f);
  Param(ENG_ARPEGGIO, 1.0f);
  On(48);
  On(52);
  On(55);
  EXPECT_EQ(Steps(8), (V{48, 52, 55, 55, 52, 48, 48, 52}));
  Param(ENG_ARP_RANGE, 0.5f);
  Param(ENG_ARPEGGIO, 0.0f);
  Param(ENG_ARPEGGIO, 1.0f);
  EXPECT_EQ(Steps(14), (V{48, 52, 55, 60, 64, 67, 67, 64, 60, 55, 52, 48, 48, 52}));
}

TEST_F(CzEngineArp, DownStartsAnOctaveBelowTheTop)
{
  Param(ENG_ARP_MODE, 0.5f);  // down
  Param(ENG_ARP_RANGE, 0.5f);
  Param(ENG_ARPEGGIO, 1.0f);
  On(48);
  On(52);
  On(55);
  EXPECT_EQ(Steps(7), (V{55, 52, 48, 67, 64, 60, 55}));
}

TEST_F(CzEngineArp, SixOctavesFromTheTopKeyPlayTheTopPitch)
{
  Param(ENG_ARP_MODE, 1.0f);
  Param(ENG_ARP_RANGE, 1.0f);  // 6 octaves
  Param(ENG_ARPEGGIO, 1.0f);
  On(127);
  EXPECT_EQ(Steps(7), (V{127, 139, 151, 163, 175, 187, 127}));
  // The key is passed on as it is; the pitch stops at 127.
  e->QueueArpTick(0);
  Run(1);
  Run(8);
  const int slot = e->State().arpSlot;
  EXPECT_EQ(Block(*e, slot).pitch[Lane(slot)], 127.0f);
}

TEST_F(CzEngineArp, KeyZeroIsFirstPlayedAfterTheFirstWrap)
{
  Param(ENG_ARP_MODE, 1.0f);
  Param(ENG_ARP_RANGE, 0.0f);
  Param(ENG_ARPEGGIO, 1.0f);
  On(0);
  On(5);
  EXPECT_EQ(Steps(4), (V{5, 0, 5, 0}));
}

TEST_F(CzEngineArp, LatchReplacesOrExtendsThePattern)
{
  Param(ENG_ARP_MODE, 1.0f);
  Param(ENG_ARP_RANGE, 0.0f);
  Param(ENG_ARPEGGIO, 1.0f);
  Param(ENG_ARP_LATCH, 1.0f);
  On(48);
  On(52);
  Off(48);
  Off(52);
  EXPECT_EQ(Steps(3), (V{48, 52, 48}));  // kept after the keys went up
  On(55);                                // alone: a new pattern
  EXPECT_EQ(Steps(2), (V{55, 55}));
  On(60);  // while 55 is down: added
  EXPECT_EQ(Steps(3), (V{60, 55, 60}));
  Off(55);
  On(62);  // 60 still down: added again
  EXPECT_EQ(Steps(3), (V{62, 55, 60}));

  // Without latch the pattern is the keys that are down.
  Param(ENG_ARP_LATCH, 0.0f);
  Off(60);
  Off(62);
  const int before = e->State().arpSlot;
  e->QueueArpTick(0);
  Run(1);
  EXPECT_EQ(e->State().arpSlot, (before + 1) % 6);  // no key: the slot is released and moves on
  EXPECT_EQ(VoiceState(*e, before), kCzVoiceRelease);
}

TEST_F(CzEngineArp, ExternalClockStepsOnlyOnTicksAndOncePerFrame)
{
  Param(ENG_ARPEGGIO, 1.0f);
  On(60);
  const int slot = e->State().arpSlot;
  Run(44100);
  EXPECT_EQ(e->State().arpSlot, slot);  // no ticks, no steps
  e->QueueArpTick(10);
  e->QueueArpTick(10);
  e->QueueArpTick(10);
  Run(20);
  EXPECT_EQ(e->State().arpSlot, (slot + 1) % 6);  // three ticks at one frame: one step
}

TEST_F(CzEngineArp, InternalClockRateAndRestartByTick)
{
  e->QueueArpClockMode(0, false);
  Param(ENG_ARPEGGIO, 1.0f);
  On(60);
  // Steps counted over ten seconds at the slowest and the fastest speed.
  auto countSteps = [&](int frames) {
    int steps = 0;
    int last = e->State().arpSlot;
    for (int i = 0; i < frames; ++i) {
      Run(1);
      if (e->State().arpSlot != last) ++steps;
      last = e->State().arpSlot;
    }
    return steps;
  };
  Param(ENG_ARP_SPEED, 1.0f);
  EXPECT_NEAR(countSteps(44100), 40, 1);
  Param(ENG_ARP_SPEED, 0.0f);
  e->QueueArpTick(0);  // restart: a step now, the next one a full period later
  EXPECT_EQ(countSteps(1), 1);
  // The phase runs in single precision: the period holds to within 1 %.
  const int period = static_cast<int>(44100.0 / 0.400396);
  EXPECT_EQ(countSteps(period * 99 / 100), 0);
  EXPECT_EQ(countSteps(period * 2 / 100), 1);
}

TEST_F(CzEngineArp, GateLampLightsForATenthOfASecondEvenWhenOff)
{
  e->QueueArpTick(0);
  Run(1);
  EXPECT_EQ(e->GetLampLevel(1), 1.0f);
  Run(4400);
  EXPECT_EQ(e->GetLampLevel(1), 1.0f);
  Run(20);
  EXPECT_EQ(e->GetLampLevel(1), 0.0f);
  e->ResetWithoutLamps();
  e->QueueArpTick(0);
  Run(1);
  EXPECT_EQ(e->GetLampLevel(1), 0.0f);  // lamps off
  EXPECT_EQ(e->GetLampLevel(2), 0.0f);
}

TEST_F(CzEngineArp, SwitchingOffReleasesEveryVoiceAndKeysStaySilent)
{
  Param(ENG_ARPEGGIO, 1.0f);
  On(60);
  On(64);
  Step();
  Step();
  Param(ENG_ARPEGGIO, 0.0f);
  for (int v = 0; v < 6; ++v) EXPECT_NE(VoiceState(*e, v) == kCzVoiceAttack || VoiceState(*e, v) == kCzVoiceSustain, true);
  Run(4000);
  EXPECT_EQ(e->State().activeVoices, 0);
  On(67);  // a new key plays again
  EXPECT_EQ(e->State().activeVoices, 1);
}

TEST_F(CzEngineArp, UnisonStepsMoveEveryVoice)
{
  Param(ENG_ASSIGN_UNISON, 1.0f);
  Param(ENG_ARP_MODE, 1.0f);
  Param(ENG_ARPEGGIO, 1.0f);
  On(48);
  On(55);
  e->QueueArpTick(0);
  Run(1);
  for (int v = 0; v < 6; ++v) EXPECT_EQ(VoiceKey(*e, v), 48) << v;
  Run(500);
  e->QueueArpTick(0);
  Run(1);
  for (int v = 0; v < 6; ++v) EXPECT_EQ(Block(*e, v).pendingKey[Lane(v)], 55) << v;
}

TEST_F(CzEngineArp, RangeAndModeChangesGoOnFromTheLastKey)
{
  Param(ENG_ARP_MODE, 1.0f);
  Param(ENG_ARP_RANGE, 1.0f);
  Param(ENG_ARPEGGIO, 1.0f);
  On(48);
  On(52);
  On(55);
  EXPECT_EQ(Steps(5), (V{48, 52, 55, 60, 64}));  // octave 2
  Param(ENG_ARP_RANGE, 0.0f);                    // the octave is lowered into the range
  EXPECT_EQ(e->State().arpOctave, 1);
  Param(ENG_ARP_MODE, 0.5f);  // down, from the last key
  EXPECT_EQ(Steps(2), (V{48, 55}));
}
