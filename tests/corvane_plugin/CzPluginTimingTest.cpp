// Tempo following and the tempo-synced timing of the modulation generator
// and the arpeggiator; the mute-switch-hold sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "corvane/engine/CzEngineState.h"
#include "paramvalues/ParamValues.h"
#include "platform/fp_mode.h"
#include "tests/corvane_plugin/CzPluginFixture.h"

using cztest::EngineCall;
using cztest::Host;
using cztest::Instance;

namespace {

float TempoValue(float bpm) { return (bpm - 20.0f) / 380.0f; }

void SetLocked(Instance& in, int index, float value)
{
  in.Locked([&] { in.vst->SetParam(index, value, 0, false); });
}

}  // namespace

TEST(CzPluginTiming, SyncedStepLengthsFollowTheProgramTempo)
{
  Instance in;
  SetLocked(in, 51, 0.0f);                           // MIDI SYNC off
  SetLocked(in, 50, TempoValue(120.0f));
  SetLocked(in, 62, GFStepToNormal(7, 10, 0));       // ARP BASE NOTE 1/16
  SetLocked(in, 63, 1.0f);                           // ARP TIMES 01
  EXPECT_NEAR(in.vst->GetArpStepLength(), 5512.5f, 0.05f);
  SetLocked(in, 63, 1.0f - GFStepToNormal(3, 16, 1));  // 03
  EXPECT_EQ(in.Display(63), "03");
  EXPECT_NEAR(in.vst->GetArpStepLength(), 3 * 5512.5f, 0.2f);

  in.engine->calls.clear();
  SetLocked(in, 58, GFStepToNormal(3, 10, 0));       // MG BASE NOTE 1/4
  SetLocked(in, 59, 1.0f - GFStepToNormal(2, 16, 1));  // MG TIMES 02
  EXPECT_EQ(in.Display(58), "1/4  ");
  EXPECT_NEAR(in.vst->GetMgPeriod(), 44100.0f, 0.5f);
  const auto rates = in.engine->Of(EngineCall::kSyncedMgRate);
  ASSERT_FALSE(rates.empty());
  EXPECT_NEAR(rates.back().value, 1.0f / 44100.0f, 1e-9f);

  // The sample rate counts as well.
  in.Dispatch(effSetSampleRate, 0, 0, nullptr, 88200.0f);
  EXPECT_NEAR(in.vst->GetMgPeriod(), 88200.0f, 1.0f);
}

TEST(CzPluginTiming, HostTempoIsFollowedOnlyWithMidiSync)
{
  Host().time->tempo = 90.0;
  Instance in;
  SetLocked(in, 62, GFStepToNormal(7, 10, 0));
  SetLocked(in, 63, 1.0f);
  SetLocked(in, 50, TempoValue(120.0f));
  SetLocked(in, 51, 0.0f);
  in.Render(64);
  EXPECT_FLOAT_EQ(in.vst->GetHostTempo(), 90.0f);    // taken and told ...
  EXPECT_NEAR(in.vst->GetArpStepLength(), 5512.5f, 0.05f);  // ... but the program tempo rules
  SetLocked(in, 51, 1.0f);
  EXPECT_NEAR(in.vst->GetArpStepLength(), 6.0f / 90.0f * 44100.0f * 2.5f, 0.05f);

  struct Case { double host; float used; };
  for (const Case& c : {Case{10.0, 20.0f}, Case{500.0, 400.0f}, Case{133.0, 133.0f}}) {
    Host().time->tempo = c.host;
    in.Render(64);
    EXPECT_FLOAT_EQ(in.vst->GetHostTempo(), c.used) << c.host;
    EXPECT_NEAR(in.vst->GetArpStepLength(), 6.0f / c.used * 44100.0f * 2.5f, 0.05f) << c.host;
  }
  // A host without a valid tempo (or with one that is not a number) changes nothing.
  Host().time->flags = 0;
  Host().time->tempo = 60.0;
  in.Render(64);
  EXPECT_FLOAT_EQ(in.vst->GetHostTempo(), 133.0f);
  Host().time->flags = kVstTempoValid;
  Host().time->tempo = std::nan("");
  in.Render(64);
  EXPECT_FLOAT_EQ(in.vst->GetHostTempo(), 133.0f);
  Host().time->tempo = 120.0;
}

TEST(CzPluginTiming, MuteSwitchHoldDefersEngineChanges)
{
  Instance in;
  in.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  in.Midi(0x90, 60, 100);  // an instance that has played: there is something to mute
  in.Render(8192);
  ASSERT_EQ(in.vst->GetFadeState(), 0);
  in.engine->calls.clear();
  // A program change mutes for 882 samples at 44.1 kHz, applies everything
  // at once, holds 882 more, then fades in.
  in.Dispatch(effSetProgram, 0, 5);
  EXPECT_EQ(in.vst->GetFadeState(), 1);
  EXPECT_EQ(in.engine->Of(EngineCall::kParam).size(), 0u);
  for (const EngineCall& c : in.engine->Of(EngineCall::kFadeOut)) EXPECT_EQ(c.a, 1);
  ASSERT_FALSE(in.engine->Of(EngineCall::kFadeOut).empty());
  in.Render(881, 881);
  EXPECT_EQ(in.vst->GetFadeState(), 1);
  in.Render(1, 1);
  EXPECT_EQ(in.vst->GetFadeState(), 2);
  // At the switch: voices reset, then every deferred value, in index order.
  const auto& calls = in.engine->calls;
  int last = -1;
  bool reset = false;
  for (const EngineCall& c : calls) {
    if (c.kind == EngineCall::kResetVoices) reset = true;
    if (c.kind != EngineCall::kParam || c.a == ENG_ASSIGN_CHORD + 2) continue;
    EXPECT_TRUE(reset);
    EXPECT_GT(c.a, last);
    last = c.a;
  }
  EXPECT_GT(last, 60);
  in.Render(881, 881);
  EXPECT_EQ(in.vst->GetFadeState(), 2);
  in.Render(1, 1);
  EXPECT_EQ(in.vst->GetFadeState(), 0);
  const auto fades = in.engine->Of(EngineCall::kFadeOut);
  EXPECT_EQ(fades.back().a, 0);

  // Starting again inside a sequence restarts the 20 ms mute.
  in.Dispatch(effSetProgram, 0, 6);
  in.Render(441, 441);
  in.Dispatch(effSetProgram, 0, 7);
  in.Render(881, 881);
  EXPECT_EQ(in.vst->GetFadeState(), 1);
  in.Render(1, 1);
  EXPECT_EQ(in.vst->GetFadeState(), 2);
}

// Keys struck while the output is muted for a switch are played again after
// it: the voice reset at the switch would otherwise swallow them.
TEST(CzPluginTiming, NotesStruckDuringTheMuteSoundAfterTheSwitch)
{
  Instance in;
  in.Dispatch(effMainsChanged, 0, 1);
  in.Midi(0x90, 50, 100);
  in.Midi(0x80, 50, 0, 10);
  in.Render(1024);
  in.Dispatch(effSetProgram, 0, 3);
  ASSERT_EQ(in.vst->GetFadeState(), 1);
  in.Midi(0x90, 60, 90, 5);
  in.Midi(0x90, 64, 80, 6);
  in.Midi(0x80, 64, 0, 7);  // released before the switch: gone
  in.engine->calls.clear();
  in.Render(882, 882);
  ASSERT_EQ(in.vst->GetFadeState(), 2);
  bool reset = false;
  std::vector<EngineCall> replayed;
  for (const EngineCall& c : in.engine->calls) {
    if (c.kind == EngineCall::kResetVoices) reset = true;
    if (c.kind == EngineCall::kNote) {
      EXPECT_TRUE(reset) << "replayed before the reset";
      replayed.push_back(c);
    }
  }
  ASSERT_EQ(replayed.size(), 1u);
  EXPECT_EQ(replayed[0].a, 60);
  EXPECT_EQ(replayed[0].value, 90.0f);
  // Only once: the next switch replays nothing.
  in.engine->calls.clear();
  in.Dispatch(effSetProgram, 0, 4);
  in.Render(882, 882);
  EXPECT_TRUE(in.engine->Of(EngineCall::kNote).empty());
}

// A program change inside a long block takes its steps inside it: the output
// sounds up to the change, a key held through the switch is played again
// and let go at its own frame, and a key struck after the hold plays.
TEST(CzPluginTiming, AProgramChangeInsideABlockTakesItsStepsAtTheirFrames)
{
  Instance in;
  in.Dispatch(effMainsChanged, 0, 1);
  in.Midi(0x90, 50, 100);
  in.Render(1024);
  in.engine->calls.clear();
  in.Midi(0xC0, 3, 0, 100);   // mute from 100, switch at 982, sound again from 1864
  in.Midi(0x90, 60, 90, 200);
  in.Midi(0x90, 64, 80, 300);
  in.Midi(0x80, 64, 0, 400);  // let go before the switch: not played again
  in.Midi(0x80, 60, 0, 2000);
  in.Midi(0x90, 67, 70, 3000);
  EXPECT_TRUE(in.engine->Of(EngineCall::kFadeOut).empty()) << "muted before the change";
  in.Render(4096, 4096);
  EXPECT_EQ(in.vst->GetFadeState(), 0);
  const auto fades = in.engine->Of(EngineCall::kFadeOut);
  ASSERT_EQ(fades.size(), 2u);
  EXPECT_EQ(fades[0].a, 1);
  EXPECT_EQ(fades[1].a, 0);
  bool reset = false;
  std::vector<int> replayed;
  for (const EngineCall& c : in.engine->calls) {
    if (c.kind == EngineCall::kResetVoices) reset = true;
    if (c.kind == EngineCall::kNote && reset) replayed.push_back(c.a);
  }
  EXPECT_EQ(replayed, std::vector<int>{60});
  const CzEngineState& s = in.engine->State();
  EXPECT_EQ(s.heldKeys[60], 0);   // its release, after the switch, still came
  EXPECT_EQ(s.heldKeys[64], 0);
  EXPECT_EQ(s.heldKeys[67], 70);  // neither dropped nor reset
  EXPECT_EQ(s.heldCount, 1);
}

// The mute-switch-hold sequence steps at the same frames whatever the host's
// blocks: one started by a program change message inside a block, one by the
// host between blocks, with a key struck in the mute played again at the
// switch. Times are counted at 44.1 kHz, 882 frames a step.
TEST(CzPluginTiming, TheMuteStepsAtTheSameFramesAtEveryBlockSize)
{
  struct Message { int64_t frame; uint8_t status, data1, data2; };
  const Message messages[] = {
      {10, 0x90, 50, 100},   {5000, 0xC0, 3, 0},   {5300, 0x90, 60, 90},
      {7000, 0x80, 60, 0},   {7000, 0x80, 50, 0},
  };
  constexpr int64_t kHostProgramAt = 3 * 4096;
  constexpr int64_t kLength = 4 * 4096;
  struct Step { EngineCall::Kind kind; int a; int64_t frame; };
  const std::vector<Step> expected = {
      {EngineCall::kFadeOut, 1, 5000},  {EngineCall::kResetVoices, 0, 5882},
      {EngineCall::kNote, 60, 5882},    {EngineCall::kFadeOut, 0, 6764},
      {EngineCall::kFadeOut, 1, kHostProgramAt}, {EngineCall::kResetVoices, 0, kHostProgramAt + 882},
      {EngineCall::kFadeOut, 0, kHostProgramAt + 1764},
  };
  struct Blocks { const char* name; std::vector<int> lengths; };
  const Blocks patterns[] = {{"1", {1}}, {"64", {64}}, {"4096", {4096}}, {"mixed", {1, 30, 993, 3072}}};
  for (const Blocks& blocks : patterns) {
    Instance in;
    in.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    in.Dispatch(effMainsChanged, 0, 1);
    in.engine->calls.clear();
    size_t next = 0;
    for (int64_t at = 0, b = 0; at < kLength; ++b) {
      const int n = blocks.lengths[static_cast<size_t>(b) % blocks.lengths.size()];
      if (at == kHostProgramAt) in.Dispatch(effSetProgram, 0, 5);
      for (; next < std::size(messages) && messages[next].frame < at + n; ++next) {
        const Message& m = messages[next];
        in.Midi(m.status, m.data1, m.data2, static_cast<int>(m.frame - at));
      }
      in.Render(n, n);
      at += n;
    }
    // The fade as it changes (a program switch asks for it more than once),
    // the resets, and the notes replayed after a reset.
    std::vector<Step> steps;
    bool switched = false;
    int fade = 0;
    for (const EngineCall& c : in.engine->calls) {
      const int64_t frame = c.at + c.frame;
      if (c.kind == EngineCall::kFadeOut && c.a != fade) {
        fade = c.a;
        switched = false;
        steps.push_back({c.kind, c.a, frame});
      }
      if (c.kind == EngineCall::kResetVoices) {
        switched = true;
        steps.push_back({c.kind, c.a, frame});
      }
      if (c.kind == EngineCall::kNote && switched) steps.push_back({c.kind, c.a, frame});
    }
    ASSERT_EQ(steps.size(), expected.size()) << "blocks " << blocks.name;
    for (size_t k = 0; k < steps.size(); ++k) {
      EXPECT_EQ(steps[k].kind, expected[k].kind) << "blocks " << blocks.name << ", step " << k;
      EXPECT_EQ(steps[k].a, expected[k].a) << "blocks " << blocks.name << ", step " << k;
      EXPECT_EQ(steps[k].frame, expected[k].frame) << "blocks " << blocks.name << ", step " << k;
    }
  }
}

TEST(CzPluginTiming, ResumeAppliesTheProgramBeforeTheFirstBlock)
{
  Instance in;
  in.engine->calls.clear();
  in.Dispatch(effMainsChanged, 0, 1);
  // Nothing waits for a switch: a note at the start of playback is not cut.
  EXPECT_EQ(in.vst->GetFadeState(), 0);
  EXPECT_FLOAT_EQ(in.engine->LastParam(ENG_VOICES_TOTAL), GFStepToNormal(6, 32, 1));
  EXPECT_EQ(Host().Count(audioMasterWantMidi), 1);
  in.Dispatch(effMainsChanged, 0, 0);
  EXPECT_FALSE(in.engine->Of(EngineCall::kResetVoices).empty());
}

TEST(CzPluginTiming, SampleRates)
{
  Instance in;
  struct Case { float asked, used; };
  // Held to the rates the engine runs at, so that what the plug-in counts
  // (the mute, the synced steps) is counted at the engine's rate.
  for (const Case& c : {Case{4000.0f, 8000.0f}, Case{0.0f, 8000.0f}, Case{-1.0f, 8000.0f}, Case{8000.0f, 8000.0f},
                        Case{1e9f, 384000.0f}, Case{96000.0f, 96000.0f}}) {
    in.engine->calls.clear();
    in.Dispatch(effSetSampleRate, 0, 0, nullptr, c.asked);
    EXPECT_EQ(in.vst->getSampleRate(), c.used);
    const auto rates = in.engine->Of(EngineCall::kSampleRate);
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0].value, c.used);
    in.Render(4096);  // every parameter is sent again, at the switch
    EXPECT_GT(in.engine->Of(EngineCall::kParam).size(), 45u);
  }
  in.Dispatch(effSetSampleRate, 0, 0, nullptr, std::nanf(""));
  EXPECT_EQ(in.vst->getSampleRate(), 96000.0f);
  // The combined request reaches the engine as well.
  in.engine->calls.clear();
  in.Dispatch(effSetBlockSizeAndSampleRate, 0, 300, nullptr, 48000.0f);
  EXPECT_EQ(in.vst->getSampleRate(), 48000.0f);
  EXPECT_EQ(in.vst->getBlockSize(), 300);
  ASSERT_EQ(in.engine->Of(EngineCall::kSampleRate).size(), 1u);
  EXPECT_EQ(in.engine->Of(EngineCall::kSampleRate)[0].value, 48000.0f);
}

// Rendering leaves the floating-point mode of the host's thread as it was.
TEST(CzPluginTiming, RenderingLeavesTheHostsFloatingPointMode)
{
  TestHost host;
  CCorvaneVst vst(host.Callback());
  vst.resume();
  std::vector<float> l(64), r(64);
  float* out[2] = {l.data(), r.data()};
  const uint32_t before = PlatFpControlWord();
  {
    // A host that flushes nothing.
    PlatFpModeGuard host(PlatFpMode{PlatRounding::Nearest, false, false});
    const uint32_t hostWord = PlatFpControlWord();
    vst.processReplacing(nullptr, out, 64);
    vst.process(nullptr, out, 64);
    EXPECT_EQ(PlatFpControlWord(), hostWord);
  }
  EXPECT_EQ(PlatFpControlWord(), before);
}
