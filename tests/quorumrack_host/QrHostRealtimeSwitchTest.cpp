// Program switches while the outer host plays in real time: the host's audio
// thread (here one the test starts for each stretch of blocks) plays on while
// the window thread, which the test pumps when it chooses, is late to select
// the program and to complete the switch. Nothing played meanwhile is lost:
// it reaches the new chain in order, right after the completion's all notes
// off and resent controllers. Rendering offline, the switch completes on the
// audio thread itself, at the block where it falls due.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <thread>

#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

constexpr int kMs = QrEngine::kRate / 1000;

// Runs a stretch of the host's audio thread to its end.
template <class F>
void OnAudioThread(F&& play)
{
  std::thread audio(std::forward<F>(play));
  audio.join();
}

void PlayMs(QrEngine& engine, int ms)
{
  for (int done = 0; done < ms * kMs; done += QrEngine::kBlock) engine.Render(QrEngine::kBlock);
}

struct Midi {
  uint8_t status, data1, data2;
  bool operator==(const Midi&) const = default;
};

void PrintTo(const Midi& m, std::ostream* os)
{
  char text[16];
  std::snprintf(text, sizeof text, "%02X %d %d", m.status, m.data1, m.data2);
  *os << text;
}

std::vector<Midi> MidiAt(const QrChainSpies& spies, const QrEngine& engine, int position, bool* allAtFrame0 = nullptr)
{
  std::vector<Midi> out;
  if (allAtFrame0) *allAtFrame0 = true;
  for (const QrSpyEvent& e : spies.Events(engine, position)) {
    out.push_back({e.status, e.data1, e.data2});
    if (allAtFrame0 && e.frame != 0) *allAtFrame0 = false;
  }
  return out;
}

TEST(QrHostRealtimeSwitchTest, MidiPlayedWhileTheWindowIsLateReachesTheNewChainInOrder)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine.RenderPastSwitch();
  engine.Pump();
  spies.Reset();

  // A program change on the common channel with a chord on the same tick.
  OnAudioThread([&] {
    engine.SendMidi(0, 0xC0, 5, 0);
    for (uint8_t key : {60, 64, 67}) engine.SendMidi(0, 0x90, key, 100);
    PlayMs(engine, 10);
  });
  EXPECT_EQ(engine.Dispatch(effGetProgram), 0);  // the window has not selected it yet
  engine.Pump();
  ASSERT_EQ(engine.Dispatch(effGetProgram), 5);
  // The switch is pending; the window is late to complete it.
  OnAudioThread([&] {
    engine.SendMidi(3, 0xB0, 7, 90);    // a controller on the common channel
    engine.SendMidi(5, 0x91, 72, 100);  // Synth1's own channel
    PlayMs(engine, 200);
  });
  for (int p : {kPosSynth1, kPosSynth2, kPosMasterFx1}) EXPECT_EQ(MidiAt(spies, engine, p), std::vector<Midi>{}) << p;
  engine.Pump();  // the completion

  const std::vector<Midi> common = {{0xB0, 123, 0}, {0xB0, 120, 0}, {0xB0, 7, 90},  // all off, then resent
                                    {0x90, 60, 100}, {0x90, 64, 100}, {0x90, 67, 100}};
  std::vector<Midi> synth1 = common;
  synth1.push_back({0xB0, 7, 90});
  synth1.push_back({0x91, 72, 100});
  std::vector<Midi> synth2 = common;
  synth2.push_back({0xB0, 7, 90});
  bool atFrame0 = false;
  EXPECT_EQ(MidiAt(spies, engine, kPosSynth1, &atFrame0), synth1);
  EXPECT_TRUE(atFrame0);  // at the start of the first block after the completion
  EXPECT_EQ(MidiAt(spies, engine, kPosSynth1Fx2), synth1);
  EXPECT_EQ(MidiAt(spies, engine, kPosSynth2), synth2);
  EXPECT_EQ(MidiAt(spies, engine, kPosMasterFx1), synth2);
  MidiStateMap state;
  engine->GetMidiState(&state);
  EXPECT_EQ(state.notes[64], 1);  // the chord sounds now, and the editor sees it down
}

// The chain plays sound now: with the real synths the chord, played on the
// tick of a program change and held back meanwhile, is as loud as the same
// chord played (as late) with no switch at all.
TEST(QrHostRealtimeSwitchTest, AChordOnTheTickOfAChangeSoundsOnceTheLateWindowHasSwitched)
{
  QrTestFolder folder({.realSynths = true, .realEffects = true});
  const auto chordPeak = [&folder](bool change) {
    QrEngine engine(folder);
    engine.RenderPastSwitch();
    engine.Pump();
    const auto chord = [&engine] {
      for (uint8_t key : {60, 64, 67}) engine.SendMidi(0, 0x90, key, 100);
    };
    OnAudioThread([&] {
      if (change) {
        engine.SendMidi(0, 0xC0, 3, 0);
        chord();
      }
      PlayMs(engine, 5);
    });
    engine.Pump();  // selects the program, if asked to
    OnAudioThread([&] { PlayMs(engine, 120); });
    engine.Pump();  // completes the switch, if there is one
    float peak = 0.0f;
    OnAudioThread([&] {
      if (!change) chord();
      for (int ms = 0; ms < 300; ms += 10) {
        std::vector<float> right;
        const std::vector<float> left = engine.Render(10 * kMs, true, 0.0f, &right);
        for (size_t i = 0; i < left.size(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
      }
    });
    return peak;
  };
  const float steady = chordPeak(false);
  const float switched = chordPeak(true);
  ASSERT_GT(steady, 0.01f);
  EXPECT_NEAR(20.0f * std::log10(switched / steady), 0.0f, 1.0f);
}

// A host rendering offline gets the switch completed at the block where it
// falls due, on its own thread: the window thread never runs here.
TEST(QrHostRealtimeSwitchTest, OfflineTheSwitchCompletesAtTheBlockWhereItFallsDue)
{
  constexpr VstIntPtr kOffline = 4;
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine.RenderPastSwitch();
  engine.Pump();
  engine.host.answers[audioMasterGetCurrentProcessLevel] = kOffline;
  spies.Reset();
  // The first block that ends 50 ms of audio after the block the change came in.
  const int64_t start = QrEngine::kRate * 60 / 1000 + QrEngine::kBlock;  // what RenderPastSwitch played
  const auto ms = [](int64_t frames) { return frames * 1000 / QrEngine::kRate; };
  int dueBlock = 1;
  while (ms(start + int64_t{dueBlock} * QrEngine::kBlock) < ms(start) + 50) ++dueBlock;
  int blocks = 0;
  std::vector<Midi> beforeDue;
  OnAudioThread([&] {
    engine.SendMidi(0, 0xC0, 5, 0);  // selected here and now
    engine.SendMidi(0, 0x90, 60, 100);
    while (spies.At(engine, kPosSynth1)->chunksSet == 0 && blocks < 100) {
      beforeDue = MidiAt(spies, engine, kPosSynth1);
      engine.Render(QrEngine::kBlock);
      ++blocks;
    }
  });
  EXPECT_EQ(engine.Dispatch(effGetProgram), 5);
  EXPECT_EQ(blocks, dueBlock);
  EXPECT_EQ(beforeDue, std::vector<Midi>{});
  EXPECT_EQ(MidiAt(spies, engine, kPosSynth1),
            (std::vector<Midi>{{0xB0, 123, 0}, {0xB0, 120, 0}, {0x90, 60, 100}}));
}

}  // namespace
