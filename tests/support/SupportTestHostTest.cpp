// The test host the plug-in tests stand on: each host's callback reaches that
// host alone, it answers what the test set and records what was asked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/TestHost.h"

namespace {

VstIntPtr Ask(const TestHost& host, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
              float opt = 0.0f)
{
  return host.Callback()(nullptr, opcode, index, value, ptr, opt);
}

}  // namespace

TEST(SupportTestHost, EachHostsCallbackReachesThatHostAlone)
{
  // Plug-ins built side by side ask their own hosts, even before anyone
  // knows their effect records.
  TestHost a, b;
  b.answers[audioMasterVersion] = 2300;
  auto c = std::make_unique<TestHost>();
  c->answers[audioMasterVersion] = 0;
  EXPECT_NE(a.Callback(), b.Callback());
  EXPECT_EQ(Ask(a, audioMasterVersion), 2400);
  EXPECT_EQ(Ask(b, audioMasterVersion), 2300);
  EXPECT_EQ(Ask(*c, audioMasterVersion), 0);
  Ask(b, audioMasterIdle);
  EXPECT_EQ(a.Opcodes(), std::vector<VstInt32>{audioMasterVersion});
  EXPECT_EQ(b.Opcodes(), (std::vector<VstInt32>{audioMasterVersion, audioMasterIdle}));
  // A host made after one went gets a callback of its own, not the old one.
  const audioMasterCallback gone = c->Callback();
  c.reset();
  TestHost d;
  EXPECT_NE(d.Callback(), gone);
  EXPECT_NE(d.Callback(), a.Callback());
}

TEST(SupportTestHost, AnswersWhatTheTestSet)
{
  TestHost host;
  // Nothing set: the version, and 0 to everything else.
  for (VstInt32 op : {VstInt32{audioMasterAutomate}, VstInt32{audioMasterGetTime}, VstInt32{audioMasterWantMidi},
                      VstInt32{audioMasterSizeWindow}, VstInt32{audioMasterCanDo},
                      VstInt32{audioMasterGetVendorString}, VstInt32{audioMasterUpdateDisplay}, VstInt32{99}})
    EXPECT_EQ(Ask(host, op), 0) << op;

  host.answers[audioMasterWantMidi] = 1;
  host.answers[audioMasterCanDo] = -1;
  host.canDo["sendVstMidiEvent"] = 1;
  EXPECT_EQ(Ask(host, audioMasterWantMidi), 1);
  char known[] = "sendVstMidiEvent", unknown[] = "sizeWindow";
  EXPECT_EQ(Ask(host, audioMasterCanDo, 0, 0, known), 1);
  EXPECT_EQ(Ask(host, audioMasterCanDo, 0, 0, unknown), -1);
  EXPECT_EQ(Ask(host, audioMasterCanDo), -1);

  // The transport by address, as the test keeps changing it.
  host.time = VstTimeInfo{};
  host.time->tempo = 97.0;
  host.time->flags = kVstTempoValid;
  const auto* t = reinterpret_cast<const VstTimeInfo*>(Ask(host, audioMasterGetTime));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tempo, 97.0);
  host.time->tempo = 140.0;
  EXPECT_EQ(reinterpret_cast<const VstTimeInfo*>(Ask(host, audioMasterGetTime)), t);
  EXPECT_EQ(t->tempo, 140.0);

  // A hook answers first; what it leaves goes to the answers above.
  host.hook = [](const TestHost::Call& c) -> std::optional<VstIntPtr> {
    if (c.opcode == audioMasterVersion) return 2100;
    return std::nullopt;
  };
  EXPECT_EQ(Ask(host, audioMasterVersion), 2100);
  EXPECT_EQ(Ask(host, audioMasterWantMidi), 1);
}

TEST(SupportTestHost, TextsFitTheProtocolsBuffersTerminated)
{
  struct Case {
    VstInt32 opcode;
    std::optional<std::string> text;
    VstIntPtr answer;
    std::string written;
  } cases[] = {
      {audioMasterGetProductString, std::nullopt, 0, "untouched"},
      {audioMasterGetProductString, "Quorumrack", 1, "Quorumrack"},
      {audioMasterGetVendorString, "Nimbra", 1, "Nimbra"},
      {audioMasterGetVendorString, std::string(80, 'v'), 1, std::string(kVstMaxVendorStrLen - 1, 'v')},
      {audioMasterGetProductString, std::string(80, 'p'), 1, std::string(kVstMaxProductStrLen - 1, 'p')},
  };
  for (const Case& c : cases) {
    TestHost host;
    (c.opcode == audioMasterGetVendorString ? host.vendor : host.product) = c.text;
    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(Ask(host, c.opcode, 0, 0, buffer), c.answer) << c.written;
    EXPECT_EQ(std::string(buffer), c.written);
  }
}

TEST(SupportTestHost, RecordsWhatThePlugInAskedUntilCleared)
{
  TestHost host;
  host.answers[audioMasterSizeWindow] = 1;
  Ask(host, audioMasterAutomate, 4, 0, nullptr, 0.6f);
  Ask(host, audioMasterAutomate, 5, 0, nullptr, 0.25f);
  EXPECT_EQ(Ask(host, audioMasterSizeWindow, 800, 494), 1);
  char text[] = "receiveVstTimeInfo";
  Ask(host, audioMasterCanDo, 0, 0, text);
  Ask(host, audioMasterCanDo);  // no text: counted, nothing to record

  VstMidiEvent note{};
  note.type = kVstMidiType;
  note.deltaFrames = 12;
  note.midiData[0] = static_cast<char>(0x94);
  note.midiData[1] = 60;
  note.midiData[2] = 100;
  VstMidiSysexEvent dump{};
  dump.type = kVstSysExType;
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
  } list{2, 0, {reinterpret_cast<VstEvent*>(&note), reinterpret_cast<VstEvent*>(&dump)}};
  Ask(host, audioMasterProcessEvents, 0, 0, &list);

  EXPECT_EQ(host.Automations(), (std::vector<std::pair<int, float>>{{4, 0.6f}, {5, 0.25f}}));
  EXPECT_EQ(host.SizesAsked(), (std::vector<std::pair<int, int>>{{800, 494}}));
  EXPECT_EQ(host.CanDoAsked(), std::vector<std::string>{"receiveVstTimeInfo"});
  ASSERT_EQ(host.MidiReceived().size(), 1u);
  EXPECT_EQ(host.MidiReceived()[0].frame, 12);
  EXPECT_EQ(host.MidiReceived()[0].status, 0x94);
  EXPECT_EQ(host.MidiReceived()[0].data1, 60);
  EXPECT_EQ(host.MidiReceived()[0].data2, 100);
  EXPECT_EQ(host.SysExReceived(), 1);
  EXPECT_EQ(host.Count(audioMasterCanDo), 2);
  const std::vector<TestHost::Call> calls = host.Calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0].index, 4);
  EXPECT_EQ(calls[0].opt, 0.6f);
  EXPECT_EQ(calls[2].value, 494);
  EXPECT_EQ(calls[3].ptr, text);

  // Taking the automations forgets them alone.
  EXPECT_EQ(host.TakeAutomations().size(), 2u);
  EXPECT_TRUE(host.Automations().empty());
  EXPECT_EQ(host.Calls().size(), 6u);
  // Clearing forgets the rest and keeps the answers.
  host.Clear();
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_TRUE(host.SizesAsked().empty());
  EXPECT_TRUE(host.CanDoAsked().empty());
  EXPECT_TRUE(host.MidiReceived().empty());
  EXPECT_EQ(host.SysExReceived(), 0);
  EXPECT_EQ(host.Count(audioMasterCanDo), 0);
  EXPECT_EQ(Ask(host, audioMasterSizeWindow, 1, 1), 1);
}

TEST(SupportTestHost, AFullRecordDropsCallsButKeepsCountingThem)
{
  TestHost host;
  const int calls = static_cast<int>(TestHost::kCallRoom) + 10;
  for (int i = 0; i < calls; ++i) Ask(host, audioMasterGetTime);
  EXPECT_EQ(host.Calls().size(), TestHost::kCallRoom);
  EXPECT_EQ(host.Dropped(), 10u);
  EXPECT_EQ(host.Count(audioMasterGetTime), calls);
  host.Clear();
  Ask(host, audioMasterIdle);
  EXPECT_EQ(host.Opcodes(), std::vector<VstInt32>{audioMasterIdle});
  EXPECT_EQ(host.Dropped(), 0u);
}
