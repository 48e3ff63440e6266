// MIDI translation, the event ring, the tempo clock, the control-rate
// schedule and the floating-point mode of the render call.
#include <xmmintrin.h>

#include "tests/glideformer_voice/GfVoiceFixture.h"

TEST_F(GfVoiceTest, GfVoiceEventsBendEndsAndCentre)
{
  const struct {
    uint8_t lsb, msb;
    int bend;
  } cases[] = {{0x7F, 0x7F, 128}, {0x00, 0x00, -128}, {0x00, 0x40, 0}, {0x7F, 0x7E, 125}, {0x3F, 0x40, 0}};
  for (const auto& c : cases) {
    engine.PostMidi(0xE3, c.lsb, c.msb, 0);
    Run(1);
    EXPECT_EQ(engine.Channel().bend, c.bend) << int(c.lsb) << "/" << int(c.msb);
  }
}

TEST_F(GfVoiceTest, GfVoiceEventsBendRangeNeedsRpnZero)
{
  Cc(6, 5);  // nothing selected yet
  Run(1);
  EXPECT_EQ(engine.BendRange(), 2);
  Cc(101, 0);
  Cc(100, 0);
  Cc(6, 30);  // clipped to 12
  Run(1);
  EXPECT_EQ(engine.BendRange(), 12);
  Cc(99, 1);  // an NRPN selection disables it
  Cc(6, 4);
  Run(1);
  EXPECT_EQ(engine.BendRange(), 12);
  Cc(100, 0);
  Cc(6, 4);
  Run(1);
  EXPECT_EQ(engine.BendRange(), 4);
  EXPECT_EQ(host.bendRanges, (std::vector<int>{12, 4}));
}

TEST_F(GfVoiceTest, GfVoiceEventsFootswitchTogglesOnRisingEdgeOnly)
{
  for (int v : {10, 64, 100, 64, 63, 64, 0}) Cc(12, v);
  Run(1);
  EXPECT_EQ(host.footswitch, (std::vector<int>{1, 0}));
  EXPECT_EQ(engine.Channel().footToggle, 0);
}

TEST_F(GfVoiceTest, GfVoiceEventsAssignedControllersKeepTheirOwnMeaning)
{
  engine.SetControllerNumber(0, 1);  // MIDI 1 on the wheel
  engine.SetControllerPolarity(1, true);
  engine.SetControllerNumber(1, 20);
  engine.SetJoystickPolarity(0);
  Cc(1, 90);
  Cc(20, 0);
  Cc(17, 27);
  Run(1);
  EXPECT_EQ(engine.Channel().wheel, 90);
  EXPECT_EQ(engine.Channel().midi1, 90);
  EXPECT_EQ(engine.Channel().midi2, -128);
  EXPECT_EQ(engine.Channel().joyY, 100);  // inverted
  EXPECT_FLOAT_EQ(host.LastFx(kGFFxSrcMidi1), 90.0f / 127.0f);
  EXPECT_FLOAT_EQ(host.LastFx(kGFFxSrcWheel), 90.0f / 127.0f);
}

TEST_F(GfVoiceTest, GfVoiceEventsFiltersSpareTheResetControllers)
{
  engine.SetReceiveFilter(0, true);
  engine.SetReceiveFilter(2, true);
  Cc(1, 100);
  Cc(64, 127);
  engine.PostMidi(0xD0, 50, 0, 0);
  Run(1);
  EXPECT_EQ(engine.Channel().wheel, 0);
  EXPECT_EQ(engine.Channel().damper, 0);
  EXPECT_EQ(engine.Channel().channelPressure, 0);
  Note(60, 100);
  Run(64);
  EXPECT_GT(engine.ActiveVoiceCount(), 0);
  Cc(120, 0);  // passes the filter
  Run(500);
  EXPECT_EQ(engine.ActiveVoiceCount(), 0);
}

TEST_F(GfVoiceTest, GfVoiceEventsAllSoundOffRestoresControllersButNotMidi1)
{
  Cc(1, 70);
  Cc(64, 100);
  Cc(2, 33);  // MIDI 2 by default
  engine.PostMidi(0xE0, 0, 0x60, 0);
  Run(1);
  ASSERT_EQ(engine.Channel().damper, 127);
  Cc(120, 0);
  Run(1);
  EXPECT_EQ(engine.Channel().wheel, 0);
  EXPECT_EQ(engine.Channel().damper, 0);
  EXPECT_EQ(engine.Channel().bend, 0);
  EXPECT_EQ(engine.Channel().midi2, 33);
  EXPECT_EQ(engine.Channel().volume, 100);
}

TEST_F(GfVoiceTest, GfVoiceEventsProgramAndBankSelectWrap)
{
  engine.PostMidi(0xC0, 73, 0, 0);
  Cc(32, 14);
  Run(1);
  EXPECT_EQ(host.programs, (std::vector<int>{23}));
  EXPECT_EQ(host.banks, (std::vector<int>{3}));
  engine.EnableProgramChange(false);
  engine.PostMidi(0xC0, 5, 0, 0);
  Run(1);
  EXPECT_EQ(host.programs.size(), 1u);
}

TEST_F(GfVoiceTest, GfVoiceRingLateEventHoldsBackLaterOnes)
{
  engine.PostMidi(0xB0, 1, 10, 40);  // beyond a 32-sample call
  engine.PostMidi(0xB0, 4, 20, 0);
  Run(32);
  EXPECT_EQ(engine.Channel().wheel, 0);
  EXPECT_EQ(engine.Channel().pedal, 0);
  EXPECT_EQ(engine.RingCount(), 3);  // CC 1 is also MIDI 1 by default
  engine.Render(nullptr, bus[0], bus[1], bus[2], bus[3], 32);
  EXPECT_EQ(engine.RingCount(), 3);  // a 32-sample call never reaches 40
  float big[4][64];
  engine.Render(nullptr, big[0], big[1], big[2], big[3], 64);
  EXPECT_EQ(engine.Channel().wheel, 10);
  EXPECT_EQ(engine.Channel().pedal, 20);
}

TEST_F(GfVoiceTest, GfVoiceRingFullRingIsAppliedInOrderFirst)
{
  for (int i = 0; i < 1023; ++i) engine.PostMidi(0xB0, 7, static_cast<uint8_t>(i & 127), 5000);
  EXPECT_EQ(engine.RingCount(), 1023);
  engine.PostMidi(0xB0, 10, 3, 5000);  // the 1024th post drains first
  EXPECT_EQ(engine.RingCount(), 1);
  EXPECT_EQ(engine.Channel().volume, 1022 & 127);
  EXPECT_EQ(engine.Channel().pan, 64);
}

TEST_F(GfVoiceTest, GfVoiceRingResetStopsTheDispatch)
{
  Note(60, 100);
  Cc(121, 0);
  Cc(1, 99);  // queued behind the reset: dropped with the ring
  Note(62, 100);
  Run(200);
  EXPECT_EQ(engine.RingCount(), 0);
  EXPECT_EQ(engine.Channel().wheel, 0);
  EXPECT_EQ(engine.ActiveVoiceCount(), 0);
  Note(64, 100);
  Run(64);
  EXPECT_EQ(engine.ActiveVoiceCount(), 1);
}

TEST_F(GfVoiceTest, GfVoiceClockTicksAtTheFixedTempoWhenSyncIsOff)
{
  engine.SetTempo(200.0f);  // ignored while sync is off
  Run(744 * 100 + 10);
  // The first tick comes after 744 samples of accumulation.
  EXPECT_EQ(engine.ClockTicks(), 100u);
  EXPECT_FLOAT_EQ(engine.TicksPerSample(), 1.0f / 744.0f);
}

TEST_F(GfVoiceTest, GfVoiceClockFollowsTheHostTempoWithSync)
{
  engine.SetWaveSeqSync(true);
  Run(10000);
  EXPECT_EQ(engine.ClockTicks(), 0u);  // no host tempo yet
  engine.SetTempo(400.5f);
  engine.SetTempo(-1.0f);
  Run(100);
  EXPECT_EQ(engine.ClockTicks(), 0u);
  engine.SetTempo(125.0f);  // 1875000 / (125 x 24) = 625 samples per tick
  Run(625 * 50);
  EXPECT_NEAR(static_cast<double>(engine.ClockTicks()), 50.0, 1.0);
  EXPECT_FLOAT_EQ(engine.TicksPerSample(), 125.0f * 1.28e-5f);
  engine.SetTempo(400.0f);
  Run(1);
  EXPECT_FLOAT_EQ(engine.TicksPerSample(), 400.0f * 1.28e-5f);
}

TEST_F(GfVoiceTest, GfVoiceScheduleStartDelayAndDelayedNotes)
{
  Note(60, 100);
  Run(31);
  EXPECT_EQ(engine.ActiveVoiceCount(), 0);  // waits 32 samples for a fade
  Run(1);
  EXPECT_EQ(engine.ActiveVoiceCount(), 1);
  Note(60, 0);
  Run(10000);
  // Part 1 delays its notes by 100 steps of 31 samples.
  UsePart(1, 33);
  host.perf.parts[0].patchNum = -1;
  GFSetPartDelay(host.perf.parts[1], 100);
  const int before = engine.ActiveVoiceCount();
  Note(62, 100);
  int started = -1;
  for (int s = 0; s < 4000 && started < 0; ++s) {
    Run(1);
    if (engine.ActiveVoiceCount() > before) started = s + 1;
  }
  EXPECT_GE(started, 99 * 31 + 32);
  EXPECT_LE(started, 100 * 31 + 32);
  EXPECT_EQ(engine.DelayedNoteCount(), 0);
  // Releasing the key before the delay ends cancels the note.
  Note(64, 100);
  Run(100);
  EXPECT_EQ(engine.DelayedNoteCount(), 1);
  Note(64, 0);
  Run(1);
  EXPECT_EQ(engine.DelayedNoteCount(), 0);
}

TEST_F(GfVoiceTest, GfVoiceRenderLeavesTheHostFloatingPointModeAlone)
{
  const unsigned saved = _mm_getcsr();
  _mm_setcsr((saved & ~0x8040u & ~0x6000u) | 0x2000u);  // round down, no FTZ/DAZ
  const unsigned host = _mm_getcsr();
  Note(60, 100);
  Run(100);
  EXPECT_EQ(_mm_getcsr(), host);
  _mm_setcsr(saved);
}
