// The adapter as a host meets it: the test plug-in is loaded with dlopen and
// VSTPluginMain, driven through its effect record, and its core's journal
// shows what reached the core.
#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/vst2/vst2.h"
#include "tests/framework_core/testplug/FwCoreTestPlugHooks.h"
#include "tests/support/TestHost.h"

namespace {

using Entry = AEffect* (*)(audioMasterCallback);

class PluginLibrary {
 public:
  PluginLibrary() { handle_ = dlopen(FWCORE_TESTPLUG_PATH, RTLD_NOW | RTLD_LOCAL); }
  ~PluginLibrary()
  {
    if (handle_) dlclose(handle_);
  }
  void* handle() const { return handle_; }
  Entry entry(const char* name) const { return handle_ ? reinterpret_cast<Entry>(dlsym(handle_, name)) : nullptr; }

 private:
  void* handle_ = nullptr;
};

class FwCorePlugin : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_NE(lib_.handle(), nullptr) << dlerror();
    Entry entry = lib_.entry("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    effect_ = entry(host_.Callback());
    ASSERT_NE(effect_, nullptr);
    Clear();
  }
  void TearDown() override
  {
    if (effect_) Dispatch(effClose);
  }

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
  }
  std::string Journal() { return reinterpret_cast<const char*>(Dispatch(effVendorSpecific, kFwTestJournal, 0)); }
  void Clear()
  {
    Dispatch(effVendorSpecific, kFwTestJournal, 1);
    host_.Clear();
  }
  std::string Text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr* answer = nullptr)
  {
    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    buffer[sizeof buffer - 1] = 0;
    VstIntPtr r = Dispatch(opcode, index, 0, buffer);
    if (answer) *answer = r;
    return buffer;
  }

  TestHost host_;
  PluginLibrary lib_;
  AEffect* effect_ = nullptr;
};

TEST(FwCorePluginLoad, ExportsOnlyItsTwoEntries)
{
  const std::string command = std::string(FWCORE_NM) + " -D --defined-only '" FWCORE_TESTPLUG_PATH "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string address, kind, name;
    if (in >> address >> kind >> name) symbols.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0) << command;
  // Markers the linker itself may define are not ours.
  for (const char* linker : {"_edata", "_end", "__bss_start", "_init", "_fini"}) symbols.erase(linker);
  EXPECT_EQ(symbols, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(FwCorePluginLoad, BothEntriesBuildTheEffectAndAVersionlessHostGetsNone)
{
  PluginLibrary lib;
  ASSERT_NE(lib.handle(), nullptr) << dlerror();
  for (const char* name : {"main", "VSTPluginMain"}) {
    Entry entry = lib.entry(name);
    ASSERT_NE(entry, nullptr) << name;
    TestHost host;
    AEffect* e = entry(host.Callback());
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->numPrograms, kFwTestNumPrograms);
    EXPECT_EQ(e->numParams, kFwTestNumParams);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->uniqueID, kFwTestUniqueId);
    EXPECT_EQ(e->flags & (effFlagsCanReplacing | effFlagsProgramChunks), effFlagsCanReplacing | effFlagsProgramChunks);
    EXPECT_EQ(e->dispatcher(e, effIdentify, 0, 0, nullptr, 0.0f), kEffectIdentify);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);

    TestHost versionless;
    versionless.answers[audioMasterVersion] = 0;
    EXPECT_EQ(entry(versionless.Callback()), nullptr) << name;
  }
}

// Opcodes whose whole effect is the core calls they cause and the answer.
TEST_F(FwCorePlugin, EachOpcodeReachesTheCoreAsItsOperation)
{
  struct Case {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    VstIntPtr answer;
    const char* journal;
    std::vector<VstInt32> host;
  } cases[] = {
      {effOpen, 0, 0, 0.0f, 0, "Open\n", {}},
      {effSetSampleRate, 0, 0, 48000.0f, 0, "SetSampleRate 48000\n", {}},
      {effSetBlockSize, 0, 256, 0.0f, 0, "SetBlockSize 256\n", {}},
      {effSetBlockSizeAndSampleRate, 0, 128, 96000.0f, 0, "SetSampleRate 96000\nSetBlockSize 128\n", {}},
      {effMainsChanged, 0, 1, 0.0f, 0, "Resume\n", {audioMasterWantMidi}},
      {effMainsChanged, 0, 0, 0.0f, 0, "Suspend\n", {}},
      {effCanBeAutomated, 0, 0, 0.0f, 1, "", {}},
      {effCanBeAutomated, 2, 0, 0.0f, 0, "", {}},
      {effGetVendorVersion, 0, 0, 0.0f, 1000, "", {}},
      {effGetProgram, 0, 0, 0.0f, 0, "", {}},
      {effCopyProgram, 3, 0, 0.0f, 1, "", {}},
      {effCopyProgram, 4, 0, 0.0f, 0, "", {}},
      // Left to the protocol's defaults.
      {effGetNumProgramCategories, 0, 0, 0.0f, 1, "", {}},
      {effCanDo, 0, 0, 0.0f, 0, "", {}},
  };
  for (const Case& k : cases) {
    Clear();
    char canDo[] = "receiveVstMidiEvent";
    EXPECT_EQ(Dispatch(k.opcode, k.index, k.value, k.opcode == effCanDo ? canDo : nullptr, k.opt), k.answer)
        << "opcode " << k.opcode;
    EXPECT_EQ(Journal(), k.journal) << "opcode " << k.opcode;
    EXPECT_EQ(host_.Opcodes(), k.host) << "opcode " << k.opcode;
  }
  char pins[sizeof(VstPinProperties)];
  EXPECT_EQ(Dispatch(effGetInputProperties, 0, 0, pins), 0);
  EXPECT_EQ(Dispatch(effGetOutputProperties, 0, 0, pins), 0);
}

TEST_F(FwCorePlugin, TextsComeFromTheCoreWithTheirBufferSizes)
{
  VstIntPtr answer = -1;
  EXPECT_EQ(Text(effGetParamName, 1), "Pan");
  EXPECT_EQ(Text(effGetParamLabel, 0), "dB");
  EXPECT_EQ(Text(effGetParamDisplay, 0), "0.00");
  EXPECT_EQ(Text(effGetProgramName), "Init");
  EXPECT_EQ(Text(effGetEffectName, 0, &answer), "Nimbra Test Plug");
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(Text(effGetVendorString, 0, &answer), "Nimbra");
  EXPECT_EQ(Text(effGetProductString, 0, &answer), "Nimbra Test");
  EXPECT_EQ(Journal(), "GetEffectName 32\nGetVendorString 64\nGetProductString 64\n");

  char name[] = "Renamed";
  Dispatch(effSetProgramName, 0, 0, name);
  EXPECT_EQ(Text(effGetProgramName), "Renamed");

  char value[] = "0.75";
  EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, value), 1);
  EXPECT_FLOAT_EQ(effect_->getParameter(effect_, 1), 0.75f);
  char junk[] = "loud";
  EXPECT_EQ(Dispatch(effString2Parameter, 1, 0, junk), 0);
}

TEST_F(FwCorePlugin, ProgramNamesByIndexStayInsideTheProgramCount)
{
  struct Case {
    VstInt32 index;
    VstIntPtr answer;
    const char* text;
  } cases[] = {{-1, 0, "untouched"}, {0, 1, "Init"}, {2, 1, "Dark"}, {3, 1, "Wide"}, {4, 0, "untouched"}};
  for (const Case& k : cases) {
    char text[64] = "untouched";
    const VstIntPtr category = 5;  // ignored
    EXPECT_EQ(Dispatch(effGetProgramNameIndexed, k.index, category, text), k.answer) << k.index;
    EXPECT_STREQ(text, k.text) << k.index;
  }
}

TEST_F(FwCorePlugin, ParametersAndAudioGoThroughTheRecord)
{
  effect_->setParameter(effect_, 0, 0.5f);
  EXPECT_FLOAT_EQ(effect_->getParameter(effect_, 0), 0.5f);
  EXPECT_EQ(Journal(), "SetParameter 0 0 0.500 0\n");

  std::array<float, 4> inL{1, 2, 3, 4}, inR{-1, -2, -3, -4}, outL{}, outR{};
  float* in[2] = {inL.data(), inR.data()};
  float* out[2] = {outL.data(), outR.data()};
  Clear();
  effect_->processReplacing(effect_, in, out, 4);
  EXPECT_EQ(outL, (std::array<float, 4>{0.5f, 1.0f, 1.5f, 2.0f}));
  effect_->process(effect_, in, out, 4);
  EXPECT_EQ(outR, (std::array<float, 4>{-1.0f, -2.0f, -3.0f, -4.0f}));
  EXPECT_EQ(Journal(), "ProcessReplacing 4\nProcess 4\n");
}

// A program change, from the host or from MIDI, comes back to the host as a display update.
TEST_F(FwCorePlugin, ProgramChangesReachTheHostDisplay)
{
  Dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(Journal(), "SetProgram 2 0\n");
  EXPECT_EQ(host_.Opcodes(), std::vector<VstInt32>{audioMasterUpdateDisplay});
  EXPECT_EQ(Dispatch(effGetProgram), 2);
  EXPECT_EQ(Text(effGetProgramName), "Dark");

  Clear();
  VstMidiEvent change{};
  change.type = kVstMidiType;
  change.byteSize = sizeof change;
  change.deltaFrames = 3;
  change.midiData[0] = static_cast<char>(0xC0);
  change.midiData[1] = 1;
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&change);
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &list), 1);
  EXPECT_EQ(Journal(), "MidiIn 192 1 0 3\nSetProgram 1 0\n");
  EXPECT_EQ(host_.Opcodes(), std::vector<VstInt32>{audioMasterUpdateDisplay});
  EXPECT_EQ(Dispatch(effGetProgram), 1);
}

TEST_F(FwCorePlugin, MidiEventsReachTheCoreWithTheirOffsetsAndSysExIsSkipped)
{
  // A host's list: longer than the two entries the record declares.
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[4];
  } list{};
  VstMidiEvent noteOn{}, control{}, noteOff{};
  for (VstMidiEvent* e : {&noteOn, &control, &noteOff}) {
    e->type = kVstMidiType;
    e->byteSize = sizeof *e;
  }
  noteOn.deltaFrames = 5;
  noteOn.midiData[0] = static_cast<char>(0x90);
  noteOn.midiData[1] = 60;
  noteOn.midiData[2] = 100;
  control.deltaFrames = 17;
  control.midiData[0] = static_cast<char>(0xB3);
  control.midiData[1] = 7;
  control.midiData[2] = 127;
  noteOff.deltaFrames = 511;
  noteOff.midiData[0] = static_cast<char>(0x80);
  noteOff.midiData[1] = 60;
  char dump[] = {static_cast<char>(0xF0), 0x43, 0x10, static_cast<char>(0xF7)};
  VstMidiSysexEvent sysex{};
  sysex.type = kVstSysExType;
  sysex.byteSize = sizeof sysex;
  sysex.deltaFrames = 9;
  sysex.dumpBytes = sizeof dump;
  sysex.sysexDump = dump;
  list.numEvents = 4;
  list.events[0] = reinterpret_cast<VstEvent*>(&noteOn);
  list.events[1] = reinterpret_cast<VstEvent*>(&sysex);
  list.events[2] = reinterpret_cast<VstEvent*>(&control);
  list.events[3] = reinterpret_cast<VstEvent*>(&noteOff);
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &list), 1);
  EXPECT_EQ(Journal(), "MidiIn 144 60 100 5\nMidiIn 179 7 127 17\nMidiIn 128 60 0 511\n");

  Clear();
  list.numEvents = 0;
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &list), 1) << "an empty list is answered 1 too";
  EXPECT_EQ(Journal(), "");
}

TEST_F(FwCorePlugin, ChunksRoundTripAndARefusedChunkIsAnsweredZero)
{
  for (const bool preset : {true, false}) {
    SCOPED_TRACE(preset ? "program chunk" : "bank chunk");
    Dispatch(effSetProgram, 0, 1);
    effect_->setParameter(effect_, 0, 0.125f);
    effect_->setParameter(effect_, 2, 0.875f);
    void* data = nullptr;
    const VstIntPtr size = Dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
    ASSERT_GT(size, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, preset ? static_cast<VstIntPtr>(sizeof(FwTestProgramChunk)) : static_cast<VstIntPtr>(sizeof(FwTestBankChunk)));
    const std::vector<char> saved(static_cast<char*>(data), static_cast<char*>(data) + size);

    effect_->setParameter(effect_, 0, 0.5f);
    effect_->setParameter(effect_, 2, 0.5f);
    std::vector<char> restore = saved;
    Clear();
    EXPECT_EQ(Dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(restore.size()), restore.data()), 1);
    EXPECT_EQ(Journal(), std::string(preset ? "SetProgramChunk " : "SetBankChunk ") + std::to_string(size) + " taken\n");
    EXPECT_FLOAT_EQ(effect_->getParameter(effect_, 0), 0.125f);
    EXPECT_FLOAT_EQ(effect_->getParameter(effect_, 2), 0.875f);

    // Wrong magic, then a short chunk: refused, answered 0, nothing changes.
    std::vector<char> bad = saved;
    bad[0] ^= 0x55;
    EXPECT_EQ(Dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(bad.size()), bad.data()), 0);
    EXPECT_EQ(Dispatch(effSetChunk, preset ? 1 : 0, static_cast<VstIntPtr>(saved.size() - 1), restore.data()), 0);
    EXPECT_FLOAT_EQ(effect_->getParameter(effect_, 0), 0.125f);
    EXPECT_EQ(Dispatch(effGetProgram), 1);
  }
}

TEST_F(FwCorePlugin, CloseReachesTheCoreThenDeletesTheObject)
{
  int closed = 0;
  EXPECT_EQ(Dispatch(effVendorSpecific, kFwTestJournal, 2, &closed), 1);
  EXPECT_EQ(Dispatch(effClose), 1);
  EXPECT_EQ(closed, 1);
  effect_ = nullptr;  // gone with the close request; ASan reports any later use or leak
  EXPECT_TRUE(host_.Calls().empty());
}

}  // namespace
