// MIDI routing: each part's own channel, the common channel through the MIDI
// filter and to the master effects, the common channel's running state,
// controllers mapped to host parameters, MIDI learn, program changes,
// channel-map changes and SysEx.
#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

using Statuses = std::vector<uint8_t>;

struct Delivery {
  const char* name;
  uint8_t status;
  Statuses expected[8];  // chain positions 0..7
  int noteCount;         // the key's count in the common channel's state afterwards
};

TEST(QrHostRoutingTest, EachChannelReachesItsPlugins)
{
  const Delivery cases[] = {
      {"Synth1's channel: Synth1 and its inserts, on channel 1", 0x91,
       {{0x91}, {0x91}, {0x91}, {}, {}, {}, {}, {}}, 0},
      {"Synth2's channel: Synth2 and its inserts, on channel 2", 0x92,
       {{}, {}, {}, {0x92}, {0x92}, {0x92}, {}, {}}, 0},
      {"the common channel: both parts through the filter and the master effects", 0x90,
       {{0x90}, {0x90}, {0x90}, {0x90}, {0x90}, {0x90}, {0x90}, {0x90}}, 1},
      {"a channel of nothing", 0x95, {{}, {}, {}, {}, {}, {}, {}, {}}, 0},
      {"a system message: Synth1 and its inserts, unchanged", 0xF8,
       {{0xF8}, {0xF8}, {0xF8}, {}, {}, {}, {}, {}}, 0},
  };
  for (const Delivery& c : cases) {
    SCOPED_TRACE(c.name);
    QrTestFolder folder;
    QrEngine engine(folder);
    QrChainSpies spies(folder);
    spies.Reset();
    engine.SendMidi(5, c.status, 60, 100);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(spies.Statuses(engine, p), c.expected[p]) << "position " << p;
    MidiStateMap state;
    engine->GetMidiState(&state);
    EXPECT_EQ(state.notes[60], c.noteCount);
    // Frame offsets travel with the message.
    for (int p = 0; p < 8; ++p)
      for (const QrSpyEvent& e : spies.Events(engine, p)) EXPECT_EQ(e.frame, 5);
  }
}

// A host's list runs on past the two entries the protocol's record declares:
// every event of it is taken, in order (and, under the undefined-behaviour
// sanitizer, read without indexing past the declared array).
TEST(QrHostRoutingTest, EveryEventOfALongListIsTaken)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  spies.Reset();
  constexpr int kEvents = 9;
  VstMidiEvent midi[kEvents];
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[kEvents];
  } list{kEvents, 0, {}};
  for (int k = 0; k < kEvents; ++k) {
    midi[k] = QrMidiEvent(k, 0x91, static_cast<uint8_t>(60 + k), 100);  // Synth1's own channel
    list.events[k] = reinterpret_cast<VstEvent*>(&midi[k]);
  }
  // From the outer host, and as the filter hands back what it let through.
  engine.Dispatch(effProcessEvents, 0, 0, &list);
  engine.Callback(engine->GetChainEffect(kPosNotesieve), audioMasterProcessEvents, 0, 0, &list);
  const std::vector<QrSpyEvent> got = spies.Events(engine, kPosSynth1);
  ASSERT_EQ(got.size(), static_cast<size_t>(2 * kEvents));
  for (int k = 0; k < 2 * kEvents; ++k) {
    EXPECT_EQ(got[k].data1, 60 + k % kEvents);
    EXPECT_EQ(got[k].status, k < kEvents ? 0x91 : 0x90);
  }
}

// The filter's key zones split the common channel between the parts: a note
// (and its release and key pressure) reaches only the part whose zone holds
// its key; controllers reach both; a part's own channel is not filtered.
TEST(QrHostRoutingTest, TheFilterSplitsTheCommonChannelByKeyZones)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  AEffect* sieve = engine->GetChainEffect(kPosNotesieve);
  ASSERT_NE(sieve, nullptr);
  // Synth1 up to B3 (59), Synth2 from C4 (60): key / 127.
  sieve->setParameter(sieve, 1, 0.0f);
  sieve->setParameter(sieve, 2, 59.0f / 127.0f);
  sieve->setParameter(sieve, 15, 60.0f / 127.0f);
  sieve->setParameter(sieve, 16, 1.0f);
  struct Case {
    const char* name;
    uint8_t status, key;
    Statuses synth1, synth2;
  };
  const Case cases[] = {
      {"a low note", 0x90, 40, {0x90}, {}},
      {"the highest key of the lower zone", 0x90, 59, {0x90}, {}},
      {"the lowest key of the upper zone", 0x90, 60, {}, {0x90}},
      {"a release in the upper zone", 0x80, 72, {}, {0x80}},
      {"key pressure in the lower zone", 0xA0, 36, {0xA0}, {}},
      {"a controller", 0xB0, 7, {0xB0}, {0xB0}},
      {"Synth1's own channel, any key", 0x91, 100, {0x91}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spies.Reset();
    engine.SendMidi(0, c.status, c.key, 90);
    EXPECT_EQ(spies.Statuses(engine, kPosSynth1), c.synth1);
    EXPECT_EQ(spies.Statuses(engine, kPosSynth2), c.synth2);
  }
}

// A key the filter let through keeps its release: the note-off goes where
// the note-on went, however the zone or the part's output channel has moved
// while the key was down (a host parameter can move them at any time).
TEST(QrHostRoutingTest, TheFilterPassesTheReleaseOfEveryKeyItLetThrough)
{
  struct Case {
    const char* name;
    int parameter;  // of the filter, moved while the key is down
    float value;
    Statuses againTo2;  // a second release, which the filter takes as new
  };
  const Case cases[] = {
      {"Synth1's zone moves away from the key", 2, 50.0f / 127.0f, {}},
      {"Synth1's zone moves up past the key", 1, 70.0f / 127.0f, {}},
      {"Synth1's output channel moves to Synth2's", 0, 0.1875f, {0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QrTestFolder folder;
    QrEngine engine(folder);
    QrChainSpies spies(folder);
    AEffect* sieve = engine->GetChainEffect(kPosNotesieve);
    ASSERT_NE(sieve, nullptr);
    sieve->setParameter(sieve, 15, 100.0f / 127.0f);  // Synth2 plays only the top of the keyboard
    spies.Reset();
    engine.SendMidi(0, 0x90, 60, 100);
    sieve->setParameter(sieve, c.parameter, c.value);
    engine.SendMidi(0, 0x80, 60, 0);
    EXPECT_EQ(spies.Statuses(engine, kPosSynth1), (Statuses{0x90, 0x80}));
    EXPECT_EQ(spies.Statuses(engine, kPosSynth2), Statuses{});
    // Released once, the key is the zone's and the channel's as they are now.
    spies.Reset();
    engine.SendMidi(0, 0x80, 60, 0);
    EXPECT_EQ(spies.Statuses(engine, kPosSynth1), Statuses{});
    EXPECT_EQ(spies.Statuses(engine, kPosSynth2), c.againTo2);
  }
}

TEST(QrHostRoutingTest, CommonChannelWithOnlyOneSynthPassesTheFilterOnce)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine->SelectSynths(SynthPair{kSynthNone, kSynthCorvane});
  engine.RenderPastSwitch();
  engine.Pump();
  ASSERT_EQ(engine->GetChainEffect(kPosSynth1), nullptr);
  spies.Reset();
  engine.SendMidi(0, 0x90, 64, 90);
  EXPECT_EQ(spies.Statuses(engine, kPosSynth2), Statuses{0x90});
  EXPECT_EQ(spies.Statuses(engine, kPosMasterFx1), Statuses{0x90});
  EXPECT_EQ(spies.Statuses(engine, kPosMasterFx2), Statuses{0x90});
  EXPECT_EQ(spies.rv.At(0)->events, 0);
  EXPECT_EQ(spies.fx.At(0)->events, 0);  // Synth1's inserts are out of the chain
}

TEST(QrHostRoutingTest, NoteCountsFollowNotesAndAllNotesOff)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  MidiStateMap s;
  engine.SendMidi(0, 0x90, 60, 100);
  engine.SendMidi(0, 0x90, 60, 100);
  engine.SendMidi(0, 0x90, 60, 0);  // a note-on of velocity 0 is a note-off
  engine->GetMidiState(&s);
  EXPECT_EQ(s.notes[60], 1);
  engine.SendMidi(0, 0x80, 60, 0);
  engine.SendMidi(0, 0x80, 60, 0);
  engine->GetMidiState(&s);
  EXPECT_EQ(s.notes[60], 0);
  engine.SendMidi(0, 0x90, 61, 1);
  engine.SendMidi(0, 0xB0, 123, 0);
  engine->GetMidiState(&s);
  EXPECT_EQ(s.notes[61], 0);
}

TEST(QrHostRoutingTest, ControllerStateResetAndBend)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  MidiStateMap s;
  engine.SendMidi(0, 0xB0, 7, 99);
  engine.SendMidi(0, 0xD0, 33, 0);
  engine.SendMidi(0, 0xE0, 5, 70);
  engine->GetMidiState(&s);
  EXPECT_EQ(s.controllers[7], 99);
  EXPECT_EQ(s.pressure, 33);
  EXPECT_EQ(s.bend, 70 * 128 + 5);
  engine.SendMidi(0, 0xB0, 121, 0);
  engine->GetMidiState(&s);
  EXPECT_EQ(s.controllers[7], 255);
  EXPECT_EQ(s.pressure, 255);
  EXPECT_EQ(s.bend, 0xFFFF);
  engine.SendMidi(0, 0xE0, 0, 64);
  engine->GetMidiState(&s);
  EXPECT_EQ(s.bend, 8192);
  // Part channels are not the common channel's state.
  engine.SendMidi(0, 0xB1, 7, 10);
  engine->GetMidiState(&s);
  EXPECT_EQ(s.controllers[7], 255);
}

TEST(QrHostRoutingTest, AMappedControllerDrivesItsHostParameterInstead)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine->SetControllerCC(3, 74);  // host parameter 3 is tied to Synth1's parameter 29
  spies.Reset();
  struct Value {
    uint8_t cc;
    float expected;
  };
  for (const Value v : {Value{0, 0.0f}, Value{1, 0.0f}, Value{64, 63.0f / 126.0f}, Value{127, 1.0f}}) {
    engine.SendMidi(0, 0xB0, 74, v.cc);
    EXPECT_FLOAT_EQ(engine->getParameter(3), v.expected);
    EXPECT_FLOAT_EQ(spies.rv.At(0)->values[29], v.expected);
  }
  for (int p = 0; p < 8; ++p) EXPECT_EQ(spies.Statuses(engine, p), Statuses{}) << p;
  engine.Pump();
  ASSERT_FALSE(engine.listener.touched.empty());
  EXPECT_EQ(engine.listener.touched.back().first, 3);
  // Not reported to the outer host: the host sent the controller itself.
  EXPECT_TRUE(engine.host.Automations().empty());
  // Another controller still plays through.
  engine.SendMidi(0, 0xB0, 75, 5);
  EXPECT_EQ(spies.Statuses(engine, kPosMasterFx1), Statuses{0xB0});
  engine->SetControllerCC(3, 200);
  EXPECT_EQ(engine->GetControllerCC(3), 255);
}

TEST(QrHostRoutingTest, MidiLearnKeepsTheCommonChannelFromThePluginsButNotFromTheEditor)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  engine->SetControllerCC(0, 20);
  engine->SetLearning(true);
  spies.Reset();
  engine.listener.midi.clear();
  engine.SendMidi(0, 0x90, 60, 100);
  engine.SendMidi(0, 0xB0, 20, 127);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(spies.Statuses(engine, p), Statuses{}) << p;
  EXPECT_FLOAT_EQ(engine->getParameter(0), 0.0f);
  ASSERT_EQ(engine.listener.midi.size(), 2u);
  EXPECT_EQ(engine.listener.midi[0], (std::array<uint8_t, 4>{0x90, kQrCommonChannel, 60, 100}));
  EXPECT_EQ(engine.listener.midi[1], (std::array<uint8_t, 4>{0xB0, kQrCommonChannel, 20, 127}));
  engine->SetLearning(false);
  engine.SendMidi(0, 0x90, 60, 100);
  EXPECT_FALSE(spies.Statuses(engine, kPosMasterFx1).empty());
}

TEST(QrHostRoutingTest, AProgramChangeOnTheCommonChannelSelectsAProgram)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  spies.Reset();
  engine.SendMidi(0, 0xC0, 9, 0);
  EXPECT_EQ(engine.Dispatch(effGetProgram), 9);
  for (int p = 0; p < 8; ++p)
    for (uint8_t s : spies.Statuses(engine, p)) EXPECT_NE(s & 0xF0, 0xC0) << p;
  // On a part's channel it is that part's own message.
  engine.SendMidi(0, 0xC2, 3, 0);
  EXPECT_EQ(engine.Dispatch(effGetProgram), 9);
  EXPECT_EQ(spies.Statuses(engine, kPosSynth2).back(), 0xC2);
}

TEST(QrHostRoutingTest, TheFilterHandsBackOnlyItsTwoPartChannels)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  spies.Reset();
  auto Hand = [&](uint8_t status) {
    VstMidiEvent m{};
    m.type = kVstMidiType;
    m.byteSize = 24;
    m.deltaFrames = 3;
    m.midiData[0] = static_cast<char>(status);
    m.midiData[1] = static_cast<char>(0xC0);  // data bytes are masked to 7 bits
    m.midiData[2] = 1;
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&m);
    return engine.Callback(engine->GetChainEffect(kPosNotesieve), audioMasterProcessEvents, 0, 0, &list);
  };
  EXPECT_EQ(Hand(0x93), 1);
  EXPECT_EQ(Hand(0xF8), 1);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(spies.Statuses(engine, p), Statuses{}) << p;
  Hand(0x92);
  for (int p : {kPosSynth2, kPosSynth2Fx1, kPosSynth2Fx2}) {
    const auto events = spies.Events(engine, p);
    ASSERT_EQ(events.size(), 1u) << p;
    EXPECT_EQ(events[0].status, 0x90);
    EXPECT_EQ(events[0].data1, 0x40);
    EXPECT_EQ(events[0].frame, 3);
  }
  EXPECT_TRUE(spies.Statuses(engine, kPosSynth1).empty());
  // Another plug-in's events go nowhere.
  spies.Reset();
  VstEvents none{};
  engine.Callback(engine->GetChainEffect(kPosMasterFx1), audioMasterProcessEvents, 0, 0, &none);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(spies.Statuses(engine, p), Statuses{}) << p;
}

TEST(QrHostRoutingTest, MovingTheCommonChannelSilencesWhatItLeft)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  MidiChannelMap none{{1, 2, 255, 0}};
  engine->SetMidiChannels(none);
  spies.Reset();
  engine->SetMidiChannels(MidiChannelMap{{1, 2, 5, 0}});
  // The old common channel was none: the common channel as such is told.
  const Statuses fx = spies.Statuses(engine, kPosMasterFx1);
  ASSERT_EQ(fx.size(), 3u);
  for (uint8_t s : fx) EXPECT_EQ(s, 0xB0);
  std::vector<uint8_t> controllers;
  for (const QrSpyEvent& e : spies.Events(engine, kPosMasterFx1)) controllers.push_back(e.data1);
  EXPECT_EQ(controllers, (std::vector<uint8_t>{123, 120, 121}));
  MidiChannelMap now;
  engine->GetMidiChannels(&now);
  EXPECT_EQ(now, (MidiChannelMap{{1, 2, 5, 0}}));
  spies.Reset();
  engine.SendMidi(0, 0x95, 60, 100);
  EXPECT_EQ(spies.Statuses(engine, kPosMasterFx1), Statuses{0x90});
  // Moving Synth1 from channel 1 tells its old channel.
  spies.Reset();
  engine->SetMidiChannels(MidiChannelMap{{7, 2, 5, 0}});
  EXPECT_EQ(spies.Statuses(engine, kPosSynth1), (Statuses{0xB1, 0xB1, 0xB1}));
}

TEST(QrHostRoutingTest, SysExGoesToRv70SynthsOnly)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  spies.Reset();
  engine.SendSysEx(2, {0xF0, 0x41, 0x10, 0xF7});
  const auto rv = spies.Events(engine, kPosSynth1);  // RV-70 in the initial program
  ASSERT_EQ(rv.size(), 1u);
  EXPECT_EQ(rv[0].sysex, 1);
  EXPECT_EQ(rv[0].data1, 4);
  EXPECT_TRUE(spies.Events(engine, kPosSynth2).empty());  // Corvane
  EXPECT_TRUE(spies.Events(engine, kPosMasterFx1).empty());
  EXPECT_EQ(engine.host.SysExReceived(), 0);
}

TEST(QrHostRoutingTest, TheEditorsKeyboardReachesTheOuterHostOnTheCommonChannelsNumber)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine->SetMidiChannels(MidiChannelMap{{1, 2, 4, 0}});
  engine.host.Clear();
  engine->SendMidi(0, 0x90, kQrCommonChannel, 62, 80, MidiRoute::kTrack | MidiRoute::kPlugins | MidiRoute::kOuterHost);
  ASSERT_EQ(engine.host.MidiReceived().size(), 1u);
  EXPECT_EQ(engine.host.MidiReceived()[0].status, 0x94);
  // A program change asks the outer host to update its display first.
  engine->SendMidi(0, 0xC0, 1, 3, 0, MidiRoute::kOuterHost);
  EXPECT_EQ(engine.host.Count(audioMasterUpdateDisplay), 0);  // channel 1 is Synth1's, not the common one
  EXPECT_EQ(engine.host.MidiReceived().back().status, 0xC1);
  engine->SendMidi(0, 0xC0, 4, 3, 0, MidiRoute::kOuterHost);
  EXPECT_EQ(engine.host.Count(audioMasterUpdateDisplay), 1);
  EXPECT_EQ(engine.host.MidiReceived().back().status, 0xC4);
}

}  // namespace
