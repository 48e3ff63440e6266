// The fixed chain: what each part contributes to the outputs, replacing and
// adding, the mixer meters and the built-in songs played inside the block.
#include <climits>
#include <cmath>
#include <limits>

#include "quorumrack/host/QrTaperProxy.h"
#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

// The steady output once the mixers' gains have settled.
float Settled(QrEngine& engine)
{
  engine.Render(QrEngine::kRate / 4);
  return engine.Render(64).back();
}

float SettledWith(QrEngine& engine, SynthPair kinds)
{
  engine->SelectSynths(kinds);
  engine.RenderPastSwitch();
  return Settled(engine);
}

TEST(QrHostChainTest, EachPartReachesTheOutputsAndAnEmptyPartIsSilent)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  const float both = Settled(engine);
  const float rvOnly = SettledWith(engine, SynthPair{kSynthRv70, kSynthNone});
  const float czOnly = SettledWith(engine, SynthPair{kSynthNone, kSynthCorvane});
  const float none = SettledWith(engine, SynthPair{kSynthNone, kSynthNone});
  EXPECT_GT(rvOnly, 0.01f);
  EXPECT_GT(czOnly, 0.01f);
  // The spies write 0.125 and 0.25: the mixers keep the parts' proportion.
  EXPECT_NEAR(czOnly / rvOnly, 2.0f, 1e-3);
  EXPECT_NEAR(both, rvOnly + czOnly, 1e-4);
  EXPECT_EQ(none, 0.0f);
}

TEST(QrHostChainTest, AccumulatingProcessAddsOnlyTheFinalStage)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  const float replaced = Settled(engine);
  std::vector<float> right;
  const std::vector<float> added = engine.Render(256, /*replacing=*/false, 1.0f, &right);
  EXPECT_NEAR(added.back(), 1.0f + replaced, 1e-5);
  EXPECT_NEAR(right.back(), 1.0f + replaced, 1e-5);
}

TEST(QrHostChainTest, ClosingAMixerChannelSilencesItsPart)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  const float both = Settled(engine);
  AEffect* fb1 = engine->GetChainEffect(kPosFaderbank1);
  fb1->setParameter(fb1, 7, 0.0f);  // Synth2's channel
  const float rvOnly = Settled(engine);
  EXPECT_NEAR(rvOnly, both / 3.0f, 1e-4);
}

TEST(QrHostChainTest, MetersFollowTheMixersAndHoldTheirClip)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  Settled(engine);
  engine->PollMixerLevels();
  EXPECT_GT(engine->GetMeter(0).level, 0.0f);
  EXPECT_EQ(engine->GetMeter(0).clip, 0);
  EXPECT_EQ(engine->GetMeter(10).level, 0.0f);
  EXPECT_EQ(engine->GetMeter(-1).level, 0.0f);
  engine.Pump();
  engine.listener.changed.clear();
  // A level of exactly 1.0 clips, and the clip stays after the level falls.
  spies.rv.At(0)->level = 1.0f;
  Settled(engine);
  engine->PollMixerLevels();
  EXPECT_GE(engine->GetMeter(0).level, 1.0f);
  EXPECT_EQ(engine->GetMeter(0).clip, 1);
  spies.rv.At(0)->level = 0.125f;
  Settled(engine);
  engine->PollMixerLevels();
  EXPECT_LT(engine->GetMeter(0).level, 1.0f);
  EXPECT_EQ(engine->GetMeter(0).clip, 1);
  engine.Pump();
  EXPECT_TRUE(engine.listener.AllChanged() & ChangeFlag::kParameters);
  engine->ResetClip(0);
  EXPECT_EQ(engine->GetMeter(0).clip, 0);
  EXPECT_EQ(engine->GetMeter(0).level, 0.0f);
}

TEST(QrHostChainTest, BuiltInSongsPlayOnTheCommonChannel)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  const std::vector<std::string> songs = engine->GetSongList();
  ASSERT_EQ(songs.size(), 5u);
  for (const std::string& name : songs) EXPECT_FALSE(name.empty());
  engine->SetSong(99);
  EXPECT_EQ(engine->GetSong(), 4);
  engine->SetSong(0);
  EXPECT_FALSE(engine->IsSongPlaying());
  spies.Reset();
  engine->SetSongPlaying(true);
  EXPECT_TRUE(engine->IsSongPlaying());
  engine.Render(QrEngine::kRate * 4);
  // The song's notes came through the filter to both parts and to the master
  // effects, on channel 0 whatever channels the file uses.
  int notes[8] = {};
  for (int p = 0; p < 8; ++p)
    for (const QrSpyEvent& e : spies.Events(engine, p)) notes[p] += (e.status == 0x90 && e.data2 > 0) ? 1 : 0;
  for (int p : {kPosSynth1, kPosSynth2, kPosMasterFx1, kPosMasterFx2}) EXPECT_GT(notes[p], 0) << p;
  for (int p = 0; p < 8; ++p)
    for (const QrSpyEvent& e : spies.Events(engine, p)) EXPECT_EQ(e.status & 0x0F, 0) << p;
  engine->SetSongPlaying(false);
  EXPECT_FALSE(engine->IsSongPlaying());
  MidiStateMap state;
  engine->GetMidiState(&state);
  for (uint8_t n : state.notes) EXPECT_EQ(n, 0);
}

TEST(QrHostChainTest, EverySampleRateAndBlockSizeKeepsNotesOnTime)
{
  struct Case {
    int rate, block, hostBlock;
  };
  for (const Case c : {Case{44100, 64, 64}, Case{48000, 512, 100}, Case{96000, 33, 1000}, Case{22050, 1, 7}}) {
    SCOPED_TRACE(c.rate);
    QrTestFolder folder;
    QrEngine engine(folder, false, c.block);
    QrChainSpies spies(folder);
    engine.Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(c.rate));
    engine.Dispatch(effMainsChanged, 0, 1);
    engine.Render(c.rate / 10);
    spies.Reset();
    engine.SendMidi(c.hostBlock / 2, 0x91, 60, 100);
    engine.Render(c.hostBlock);
    const auto events = spies.Events(engine, kPosSynth1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].frame, c.hostBlock / 2);
  }
}

}  // namespace

namespace {

TEST(QrHostChainTest, ARateOfZeroNeitherDividesByZeroNorStopsSwitches)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.Dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
  engine->SetSongPlaying(true);
  engine->SelectProgram(2, false);
  engine.Render(44100 / 10);  // counted at the usual rate
  EXPECT_EQ(engine->GetSynthKinds(), (SynthPair{kSynthRv70, kSynthCorvane}));
  AEffect* fb1 = engine->GetChainEffect(kPosFaderbank1);
  EXPECT_FLOAT_EQ(fb1->getParameter(fb1, 0), 1.0f);
}

// Meters are read only from the mixer modules themselves: another plug-in in
// a mixer's place is never taken for one.
TEST(QrHostChainTest, MetersOfAPluginThatIsNoMixerReadZero)
{
  QrTestFolder folder({.replace = {{"faderbank1.so", "testplugins/qrspy-nrbq.so"}}});
  QrEngine engine(folder);
  engine.Render(4096);
  engine->PollMixerLevels();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(engine->GetMeter(i).level, 0.0f) << i;
  EXPECT_GT(engine->GetMeter(6).level, 0.0f);  // Faderbank3 is real
}

// A block size no host means (zero, negative) is ignored and a huge one is
// played in runs of the engine's longest, so resume allocates no more than
// that; a rate that is no number is ignored and others kept to the rates
// the family's synths run at. The plug-ins are told what the engine keeps.
TEST(QrHostChainTest, TheHostsBlockSizeAndRateAreKeptInRange)
{
  QrTestFolder folder;
  QrEngine engine(folder, false);
  QrChainSpies spies(folder);
  constexpr int kLongest = QuorumrackEffect::kMaxRunLength;
  struct Size {
    VstInt32 sent, kept;
  };
  for (const Size& c : {Size{INT_MAX, kLongest}, Size{0, kLongest}, Size{-64, kLongest}, Size{kLongest + 1, kLongest},
                        Size{512, 512}, Size{INT_MIN, 512}, Size{1, 1}, Size{INT_MAX, kLongest}}) {
    engine.Dispatch(effSetBlockSize, 0, c.sent);
    EXPECT_EQ(engine->getBlockSize(), c.kept) << c.sent;
  }
  engine.Dispatch(effMainsChanged, 0, 1);
  spies.Reset();
  const std::vector<float> out = engine.Render(3 * kLongest + 100);
  for (float x : out) ASSERT_TRUE(std::isfinite(x));
  const QrSpyInstance* synth = spies.At(engine, kPosSynth1);
  ASSERT_NE(synth, nullptr);
  EXPECT_EQ(synth->blocks, 4);
  for (int k = 0; k < synth->blocks; ++k) EXPECT_LE(synth->blockFrames[k], kLongest);
  EXPECT_GT(std::abs(out.back()), 0.0f);

  struct Rate {
    float sent, kept;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Rate& c : {Rate{48000.0f, 48000.0f}, Rate{std::nanf(""), 48000.0f}, Rate{inf, 48000.0f},
                        Rate{0.0f, 8000.0f}, Rate{-44100.0f, 8000.0f}, Rate{1e9f, 384000.0f}, Rate{96000.0f, 96000.0f}}) {
    engine.Dispatch(effSetSampleRate, 0, 0, nullptr, c.sent);
    EXPECT_EQ(engine->getSampleRate(), c.kept) << c.sent;
  }
  engine.Dispatch(effSetBlockSizeAndSampleRate, 0, INT_MAX, nullptr, std::nanf(""));
  EXPECT_EQ(engine->getBlockSize(), kLongest);
  EXPECT_EQ(engine->getSampleRate(), 96000.0f);
}

// A block size set while resumed holds from the next block on: no hosted
// plug-in is run over more frames than it was told. A larger one than resume
// made the buffers for plays in runs of those until the next resume.
TEST(QrHostChainTest, ABlockSizeSetWhileResumedKeepsTheRunsWithinWhatThePluginsWereTold)
{
  QrTestFolder folder;
  QrEngine engine(folder, true, 512);
  QrChainSpies spies(folder);
  engine.RenderPastSwitch();
  struct Case {
    const char* how;
    VstInt32 size;
    int frames, runs;
  };
  const Case cases[] = {
      {"smaller", 64, 512, 8},
      {"larger than the buffers", 2048, 2048, 4},
      {"back to what resume made", 512, 1024, 2},
  };
  for (bool both : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.how) + (both ? ", with the rate" : ""));
      if (both)
        engine.Dispatch(effSetBlockSizeAndSampleRate, 0, c.size, nullptr, static_cast<float>(QrEngine::kRate));
      else
        engine.Dispatch(effSetBlockSize, 0, c.size);
      EXPECT_EQ(engine->getBlockSize(), c.size);
      spies.Reset();
      engine.Render(c.frames);
      for (int p : {kPosSynth1, kPosSynth1Fx1, kPosSynth2, kPosMasterFx1}) {
        const QrSpyInstance* spy = spies.At(engine, p);
        ASSERT_NE(spy, nullptr) << p;
        EXPECT_EQ(spy->overTold, 0) << p;
        EXPECT_EQ(spy->blocks, c.runs) << p;
      }
    }
  }
  // Resumed again, the larger size makes the buffers and the runs.
  engine.Dispatch(effSetBlockSize, 0, 2048);
  engine.Dispatch(effMainsChanged, 0, 0);
  engine.Dispatch(effMainsChanged, 0, 1);
  spies.Reset();
  engine.Render(4096);
  EXPECT_EQ(spies.At(engine, kPosSynth1)->blocks, 2);
  EXPECT_EQ(spies.At(engine, kPosSynth1)->overTold, 0);
}

// After close the chain reaches no plug-in, whatever the host still calls.
TEST(QrHostChainTest, ClosedPluginsAreNeverCalledAgain)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  std::vector<QrSpyInstance*> all;
  for (const QrSpies* s : {&spies.rv, &spies.cz, &spies.fx})
    for (int i = 0; i < s->Count(); ++i) all.push_back(s->At(i));
  engine->close();
  spies.Reset();
  engine.Render(512);
  engine.SendMidi(0, 0x90, 60, 100);
  engine.SendMidi(0, 0x91, 60, 100);
  engine->SelectSynths(SynthPair{kSynthCorvane, kSynthRv70});
  engine.Effect()->setParameter(engine.Effect(), 4, 0.5f);
  engine.Pump();
  for (const QrSpyInstance* s : all) {
    EXPECT_EQ(s->blocks, 0);
    EXPECT_EQ(s->events, 0);
    EXPECT_EQ(s->params, 0);
  }
  for (int p = 0; p < kChainPositionCount; ++p) EXPECT_EQ(engine->GetChainEffect(p), nullptr) << p;
}

}  // namespace
