// Program and synth switching: the 50 ms of silence and the completion on
// the window thread, requests that merge, what the completion restores, the
// window's notifications, writing programs and the host's chunks.
#include <thread>

#include "quorumrack/host/QrTaperProxy.h"
#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

constexpr int kMs = QrEngine::kRate / 1000;

float Fb1(const QrEngine& engine, int param)
{
  AEffect* fb1 = engine->GetChainEffect(kPosFaderbank1);
  return fb1->getParameter(fb1, param);
}

void SetFb1(const QrEngine& engine, int param, float v)
{
  AEffect* fb1 = engine->GetChainEffect(kPosFaderbank1);
  fb1->setParameter(fb1, param, v);
}

// Completions so far: each one ends with all notes off to the master effects.
int Completions(const QrChainSpies& spies, const QrEngine& engine)
{
  int n = 0;
  for (const QrSpyEvent& e : spies.Events(engine, kPosMasterFx1)) n += e.status == 0xB0 && e.data1 == 123 ? 1 : 0;
  return n;
}

TEST(QrHostSwitchTest, WhileNotResumedAProgramSwitchCompletesAtOnce)
{
  QrTestFolder folder;
  QrEngine engine(folder, /*resume=*/false);
  QrChainSpies spies(folder);
  spies.Reset();
  ASSERT_TRUE(engine->SelectProgram(5, true));
  EXPECT_EQ(engine.Dispatch(effGetProgram), 5);
  EXPECT_GT(spies.cz.At(1)->chunksSet, 0);
  EXPECT_FLOAT_EQ(Fb1(engine, 0), 1.0f);
  EXPECT_FLOAT_EQ(Fb1(engine, 7), 1.0f);
  EXPECT_EQ(engine.host.Count(audioMasterUpdateDisplay), 1);
  engine.Pump();
  EXPECT_TRUE(engine.listener.AllChanged() & ChangeFlag::kProgram);
}

TEST(QrHostSwitchTest, WhileResumedTheSwitchWaitsForFiftyMillisecondsOfAudioAndRestoresEveryState)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine.RenderPastSwitch();
  SetFb1(engine, 1, 0.2f);  // Synth1's fader away from the program's value
  spies.Reset();
  ASSERT_TRUE(engine->SelectProgram(5, false));
  EXPECT_FLOAT_EQ(Fb1(engine, 0), 0.0f);  // both synth channels silenced
  EXPECT_FLOAT_EQ(Fb1(engine, 7), 0.0f);
  engine.Render(40 * kMs);
  engine.Pump();
  EXPECT_EQ(spies.cz.At(1)->chunksSet, 0);
  EXPECT_EQ(engine.listener.AllChanged() & ChangeFlag::kProgram, 0u);
  engine.Render(20 * kMs);
  engine.Pump();
  for (int p = 0; p < 8; ++p) EXPECT_GT(spies.At(engine, p)->chunksSet, 0) << p;
  EXPECT_NEAR(Fb1(engine, 1), 0.8035714f, 1e-5);
  EXPECT_FLOAT_EQ(Fb1(engine, 0), 1.0f);
  EXPECT_FLOAT_EQ(Fb1(engine, 7), 1.0f);
  EXPECT_TRUE(engine.listener.AllChanged() & ChangeFlag::kProgram);
  EXPECT_EQ(engine.host.Count(audioMasterUpdateDisplay), 0);  // setProgram asked for no notification
  EXPECT_EQ(Completions(spies, engine), 1);
}

TEST(QrHostSwitchTest, TwoQuickSelectionsCompleteOnceWithTheSecondProgram)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  // Slot 6: Corvane plays Synth1 and RV-70 Synth2.
  engine->SelectSynths(SynthPair{kSynthCorvane, kSynthRv70});
  engine.RenderPastSwitch();
  ASSERT_TRUE(engine->WriteProgram(6, false));
  ASSERT_TRUE(engine->SelectProgram(0, false));
  engine.RenderPastSwitch();
  ASSERT_EQ(engine->GetSynthKinds(), (SynthPair{kSynthRv70, kSynthCorvane}));
  spies.Reset();

  engine->SelectProgram(5, false);
  engine.Render(30 * kMs);
  engine->SelectProgram(6, false);
  engine.Render(25 * kMs);  // 55 ms after the first request, 25 after the second
  EXPECT_EQ(engine->GetSynthKinds(), (SynthPair{kSynthCorvane, kSynthRv70}));
  EXPECT_EQ(engine.Dispatch(effGetProgram), 6);
  engine.RenderPastSwitch();
  EXPECT_EQ(Completions(spies, engine), 1);
}

TEST(QrHostSwitchTest, ChoosingTheSynthAPartAlreadyHasSchedulesNothing)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine.RenderPastSwitch();
  spies.Reset();
  engine->SelectSynths(SynthPair{kSynthRv70, kSynthCorvane});
  EXPECT_FLOAT_EQ(Fb1(engine, 0), 1.0f);
  EXPECT_FLOAT_EQ(Fb1(engine, 7), 1.0f);
  engine.RenderPastSwitch();
  EXPECT_EQ(Completions(spies, engine), 0);
}

TEST(QrHostSwitchTest, ASilentChannelStaysSilentAndAnAudibleOneOpensAgain)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.RenderPastSwitch();
  SetFb1(engine, 7, 0.0f);
  engine->SelectSynths(SynthPair{kSynthRv70, kSynthRv70});
  engine.RenderPastSwitch();
  EXPECT_EQ(engine->GetSynthKinds(), (SynthPair{kSynthRv70, kSynthRv70}));
  EXPECT_FLOAT_EQ(Fb1(engine, 7), 0.0f);
  EXPECT_FLOAT_EQ(Fb1(engine, 0), 1.0f);
  SetFb1(engine, 7, 1.0f);
  engine->SelectSynths(SynthPair{kSynthRv70, kSynthCorvane});
  EXPECT_FLOAT_EQ(Fb1(engine, 7), 0.0f);
  engine.RenderPastSwitch();
  EXPECT_FLOAT_EQ(Fb1(engine, 7), 1.0f);
}

TEST(QrHostSwitchTest, RemovingAndAddingASynthTakesItsInsertsAlong)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine.RenderPastSwitch();
  engine->SetMode(kModeInstrument2);
  engine.Pump();
  ASSERT_EQ(engine->GetMode(), kModeInstrument2);
  QrSpyInstance* fx1 = spies.At(engine, kPosSynth2Fx1);
  QrSpyInstance* corvane = spies.At(engine, kPosSynth2);
  engine.listener.changed.clear();

  engine->SelectSynths(SynthPair{kSynthRv70, kSynthNone});
  engine.RenderPastSwitch();
  engine.Pump();
  for (int p : {kPosSynth2, kPosSynth2Fx1, kPosSynth2Fx2}) EXPECT_EQ(engine->GetChainEffect(p), nullptr) << p;
  EXPECT_EQ(fx1->resumed, 0);
  EXPECT_EQ(corvane->resumed, 0);
  EXPECT_EQ(engine->GetMode(), kModePerformance);
  EXPECT_TRUE(engine.listener.AllChanged() & ChangeFlag::kLayout);
  EXPECT_TRUE(engine.listener.AllChanged() & ChangeFlag::kProgram);
  // Silence from the empty part (only the RV-70 spy's level comes through).
  const float alone = engine.Render(2048).back();

  // Back with RV-70: the program's Synth2 state is Corvane's, so RV-70 gets
  // its kind's default state.
  spies.Reset();
  engine->SelectSynths(SynthPair{kSynthRv70, kSynthRv70});
  engine.RenderPastSwitch();
  QrSpyInstance* rv2 = spies.rv.At(1);
  EXPECT_EQ(QrPluginRecordOf(engine->GetChainEffect(kPosSynth2)), rv2->effect);
  EXPECT_EQ(rv2->chunksSet, 1);
  EXPECT_EQ(rv2->lastChunkSize, 2048);
  EXPECT_EQ(rv2->resumed, 1);
  EXPECT_EQ(QrPluginRecordOf(engine->GetChainEffect(kPosSynth2Fx1)), fx1->effect);
  EXPECT_EQ(fx1->resumed, 1);
  EXPECT_NEAR(fx1->values[13], 0.4f, 1e-6);  // RV-70 FX1
  AEffect* sieve = engine->GetChainEffect(kPosNotesieve);
  EXPECT_FLOAT_EQ(sieve->getParameter(sieve, 28), 0.5f);
  engine.Render(4096);
  EXPECT_GT(engine.Render(64).back(), alone);
}

TEST(QrHostSwitchTest, QuickSwitchesOfBothPartsEachCompleteAfterTheirOwnFiftyMilliseconds)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.RenderPastSwitch();
  engine->SelectSynths(SynthPair{kSynthCorvane, kSynthCorvane});  // part 1 only
  engine.Render(30 * kMs);
  engine->SelectSynths(SynthPair{kSynthCorvane, kSynthNone});  // part 2, 30 ms later
  engine.Render(25 * kMs);
  EXPECT_EQ(engine->GetSynthKinds(), (SynthPair{kSynthCorvane, kSynthCorvane}));
  EXPECT_FLOAT_EQ(Fb1(engine, 0), 1.0f);
  EXPECT_FLOAT_EQ(Fb1(engine, 7), 0.0f);
  engine.Render(30 * kMs);
  EXPECT_EQ(engine->GetSynthKinds(), (SynthPair{kSynthCorvane, kSynthNone}));
  EXPECT_FLOAT_EQ(Fb1(engine, 7), 1.0f);
}

// The host is asked whether it renders offline only while a switch is on
// its way, never block by block while the rack just plays.
TEST(QrHostSwitchTest, TheProcessLevelIsAskedOnlyWhileASwitchIsOnItsWay)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.RenderPastSwitch();
  engine.Pump();
  engine.host.Clear();
  engine.SendMidi(0, 0x90, 60, 100);
  engine.Render(20 * QrEngine::kBlock);
  EXPECT_EQ(engine.host.Count(audioMasterGetCurrentProcessLevel), 0);
  ASSERT_TRUE(engine->SelectProgram(5, false));
  engine.Render(QrEngine::kBlock);
  EXPECT_EQ(engine.host.Count(audioMasterGetCurrentProcessLevel), 1);
  engine.RenderPastSwitch();  // completes within
  engine.host.Clear();
  engine.Render(20 * QrEngine::kBlock);
  EXPECT_EQ(engine.host.Count(audioMasterGetCurrentProcessLevel), 0);
}

// More MIDI than the hold-back queue keeps while a switch is pending: what
// does not fit is dropped, but no note is left hanging. A note-off takes its
// held note-on out (that note never plays); one whose note-on is not held
// goes to the chain at once. In what the new chain hears, every note-on has
// its note-off.
TEST(QrHostSwitchTest, AFullHoldBackQueueLeavesNoNoteHanging)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine.RenderPastSwitch();
  engine.Pump();
  spies.Reset();
  ASSERT_TRUE(engine->SelectProgram(5, false));  // pending for 50 ms of audio
  constexpr int kFill = QuorumrackEffect::kHeldCapacity;
  for (uint8_t key = 36; key < 60; ++key) engine.SendMidi(0, 0x90, key, 100);  // held
  for (int n = 0; n < kFill; ++n) engine.SendMidi(0, 0xB0, 1, static_cast<uint8_t>(n % 128));  // fills it
  for (uint8_t key = 36; key < 60; ++key) engine.SendMidi(0, key % 2 ? 0x80 : 0x90, key, 0);
  // Synth1's own channel, the queue full: a chord that cannot be held.
  for (uint8_t key : {40, 44, 47}) engine.SendMidi(0, 0x91, key, 100);
  for (uint8_t key : {40, 44, 47}) engine.SendMidi(0, 0x81, key, 0);
  EXPECT_GT(engine->HeldEventsDropped(), 0u);
  engine.RenderPastSwitch();
  int sounding[16][128] = {};
  int controllers = 0;
  for (const QrSpyEvent& e : spies.Events(engine, kPosSynth1)) {
    int* keys = sounding[e.status & 0x0F];
    const uint8_t kind = e.status & 0xF0;
    if (kind == 0x90 && e.data2 > 0)
      ++keys[e.data1];
    else if ((kind == 0x80 || kind == 0x90) && keys[e.data1] > 0)
      --keys[e.data1];
    controllers += kind == 0xB0 && e.data1 == 1 ? 1 : 0;
  }
  EXPECT_GT(controllers, kFill / 2);  // what was held went out after the switch
  for (int c = 0; c < 16; ++c)
    for (int k = 0; k < 128; ++k) EXPECT_EQ(sounding[c][k], 0) << "channel " << c << " key " << k;
}

TEST(QrHostSwitchTest, QueuedProgramSelectionsAfterTheFirstAreDropped)
{
  QrTestFolder folder;
  QrEngine engine(folder, /*resume=*/false);
  std::thread([&] {
    engine->Window()->SendNotify(QM_SELECTPROGRAM, 5);
    engine->Window()->SendNotify(QM_SELECTPROGRAM, 9);
  }).join();
  engine.Pump();
  EXPECT_EQ(engine.Dispatch(effGetProgram), 5);
}

TEST(QrHostSwitchTest, ChangeFlagsQueuedTogetherArriveAsOne)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.Pump();
  engine.listener.changed.clear();
  engine->Window()->Post(QM_CHANGED, ChangeFlag::kTempo);
  engine->SetPanelOpen(1, false);
  engine->SetPanelOpen(1, false);  // unchanged: nothing
  engine->Window()->Post(QM_CHANGED, ChangeFlag::kSettings);
  engine.Pump();
  ASSERT_EQ(engine.listener.changed.size(), 1u);
  EXPECT_EQ(engine.listener.changed[0], ChangeFlag::kTempo | ChangeFlag::kLayout | ChangeFlag::kSettings);
  EXPECT_FALSE(engine->GetPanelOpen(1));
  EXPECT_FALSE(engine->GetPanelOpen(3));
  EXPECT_TRUE(engine->GetControlPanelOpen(0));
  EXPECT_FALSE(engine->GetControlPanelOpen(1));
}

TEST(QrHostSwitchTest, WritingAProgramStoresTheChainsStatesAndTellsThePlugins)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine.RenderPastSwitch();
  spies.cz.At(1)->values[7] = 0.66f;
  spies.Reset();
  ASSERT_TRUE(engine->WriteProgram(3, true));
  EXPECT_EQ(engine.Dispatch(effGetProgram), 3);
  EXPECT_EQ(engine.host.Count(audioMasterUpdateDisplay), 1);
  auto Got = [](const QrSpyInstance* s, int index, float value) {
    for (int k = 0; k < s->params; ++k)
      if (s->param[k].index == index && s->param[k].value == value) return true;
    return false;
  };
  EXPECT_TRUE(Got(spies.At(engine, kPosSynth1), 94, 1.0f));
  EXPECT_TRUE(Got(spies.At(engine, kPosSynth2), 94, 1.0f));
  for (int p : {1, 2, 4, 5, 6, 7}) EXPECT_TRUE(Got(spies.At(engine, p), 9, 1.0f)) << p;
  EXPECT_FLOAT_EQ(engine->GetStoredPluginValue(kPosSynth2 | 7 << 8), 0.66f);
  EXPECT_FLOAT_EQ(engine->GetStoredPluginValue(11), 0.0f);
  EXPECT_FALSE(engine->copyProgram(128));
  engine.Pump();
  EXPECT_TRUE(engine.listener.AllChanged() & ChangeFlag::kProgram);

  // The stored state comes back when the program is selected again.
  spies.cz.At(1)->values[7] = 0.1f;
  engine->SelectProgram(0, false);
  engine.RenderPastSwitch();
  engine->SelectProgram(3, false);
  engine.RenderPastSwitch();
  EXPECT_FLOAT_EQ(spies.cz.At(1)->values[7], 0.66f);
}

TEST(QrHostSwitchTest, AProgramChunkFromTheHostRestoresThePlugins)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine.RenderPastSwitch();
  spies.rv.At(0)->values[12] = 0.5f;
  void* data = nullptr;
  const VstIntPtr size = engine.Dispatch(effGetChunk, 1, 0, &data);
  ASSERT_GT(size, 0);
  const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  spies.rv.At(0)->values[12] = 0.0f;
  ASSERT_EQ(engine.Dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()), const_cast<uint8_t*>(chunk.data())), 1);
  engine.RenderPastSwitch();
  EXPECT_FLOAT_EQ(spies.rv.At(0)->values[12], 0.5f);
  // A bank chunk as well.
  const VstIntPtr bankSize = engine.Dispatch(effGetChunk, 0, 0, &data);
  ASSERT_GT(bankSize, size);
  std::vector<uint8_t> bad(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 40);
  EXPECT_EQ(engine.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bad.size()), bad.data()), 0);
}

}  // namespace
