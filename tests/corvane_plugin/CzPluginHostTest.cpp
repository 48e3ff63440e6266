// Corvane.so as a host sees it: loaded through its entry by the offline host,
// every audio-master call recorded.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/corvane_plugin/CzPluginHostUtil.h"
#include "tools/host/host.h"

namespace {

const char* kPlugin = CZ_PLUGIN_PATH;
using czhost::BareLibrary;
using czhost::Folder;
using czhost::Load;

double Rms(const std::vector<float>& x, size_t from, size_t to)
{
  to = std::min(to, x.size());
  double s = 0;
  for (size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
  return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

bool AllFinite(const std::vector<float>& x)
{
  return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

std::vector<uint8_t> Framed(const std::vector<uint8_t>& chunk)
{
  std::vector<uint8_t> file(160 + chunk.size(), 0);
  auto be32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  std::memcpy(file.data(), "CcnK", 4);
  std::memcpy(file.data() + 8, "FBCh", 4);
  be32(12, 1);
  be32(16, static_cast<uint32_t>(VstFourCC("QZCR")));
  be32(20, 1);
  be32(24, 32);
  be32(156, static_cast<uint32_t>(chunk.size()));
  if (!chunk.empty()) std::memcpy(file.data() + 160, chunk.data(), chunk.size());
  return file;
}

}  // namespace

TEST(CzPluginHost, Identity)
{
  auto p = Load();
  ASSERT_TRUE(p);
  AEffect* e = p->effect();
  EXPECT_EQ(e->magic, VstFourCC("VstP"));
  EXPECT_EQ(e->uniqueID, VstFourCC("QZCR"));
  EXPECT_EQ(e->numInputs, 0);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->numPrograms, 32);
  EXPECT_EQ(e->numParams, 96);
  EXPECT_EQ(e->flags,
            effFlagsCanMono | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth | effFlagsHasEditor);
  EXPECT_EQ(p->EffectName(), "Corvane");
  EXPECT_EQ(p->ProductString(), "Corvane");
  EXPECT_EQ(p->VendorString(), "DAXO");
  EXPECT_EQ(p->Dispatch(effGetVendorVersion), 16777218);
  EXPECT_EQ(p->Dispatch(effIdentify), VstFourCC("NvEf"));
  EXPECT_EQ(p->Dispatch(effGetPlugCategory), kPlugCategSynth);
  EXPECT_EQ(p->Dispatch(effGetVstVersion), 2100);
  EXPECT_EQ(p->Dispatch(effGetCurrentMidiProgram), -1);
  // The panel editor: 792 x 452, and no window without a parent to hold it.
  ERect* rect = nullptr;
  EXPECT_EQ(p->Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 792);
  EXPECT_EQ(rect->bottom - rect->top, 452);
  EXPECT_EQ(p->Dispatch(effEditOpen), 0);

  struct CanDo { const char* text; VstIntPtr answer; };
  for (const CanDo& c : {CanDo{"sendVstEvents", 1}, CanDo{"sendVstMidiEvent", 1}, CanDo{"receiveVstEvents", 1},
                         CanDo{"receiveVstMidiEvent", 1}, CanDo{"receiveVstTimeInfo", 1}, CanDo{"offline", -1},
                         CanDo{"", -1}}) {
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.text);
    EXPECT_EQ(p->Dispatch(effCanDo, 0, 0, text), c.answer) << c.text;
  }
  for (int i = 0; i < 3; ++i) {
    VstPinProperties pin{};
    EXPECT_EQ(p->Dispatch(effGetOutputProperties, i, 0, &pin), i < 2 ? 1 : 0) << i;
    if (i < 2) {
      EXPECT_STREQ(pin.label, "Corvane");
      EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    }
  }
  // It asked the host who it is, once.
  size_t asked = 0;
  for (const HostCall& c : p->recording().Calls()) asked += c.opcode == audioMasterGetProductString;
  EXPECT_EQ(asked, 1u);
}

TEST(CzPluginHost, HostWithoutVersionTwoGetsNoEffect)
{
  HostConfig config;
  config.hostVersion = 0;
  std::string error;
  EXPECT_FALSE(HostPlugin::Load(kPlugin, config, &error));
}

TEST(CzPluginHost, ExportsOnlyItsEntries)
{
  const std::string cmd = std::string("nm -D --defined-only '") + kPlugin + "'";
  FILE* f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::set<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    char type = 0;
    char name[400] = {};
    if (std::sscanf(line, "%*s %c %399s", &type, name) == 2) symbols.insert(name);
  }
  pclose(f);
  EXPECT_EQ(symbols, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(CzPluginHost, ProgramsAndParameters)
{
  auto p = Load();
  ASSERT_TRUE(p);
  for (int i = 0; i < 32; ++i) {
    char name[64];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(p->Dispatch(effGetProgramNameIndexed, i, -1, name), 1) << i;
    EXPECT_LT(strnlen(name, sizeof name), static_cast<size_t>(kVstMaxProgNameLen)) << i;
    EXPECT_GT(strnlen(name, sizeof name), 0u) << i;
    MidiProgramName midi{};
    midi.thisProgramIndex = i;
    ASSERT_EQ(p->Dispatch(effGetMidiProgramName, 0, 0, &midi), 1);
    EXPECT_STREQ(midi.name, name);
    EXPECT_EQ(midi.midiProgram, i);
    EXPECT_EQ(midi.midiBankMsb, -1);
    EXPECT_EQ(midi.flags, 1);
  }
  char none[64] = "untouched";
  EXPECT_EQ(p->Dispatch(effGetProgramNameIndexed, 32, -1, none), 0);
  EXPECT_EQ(p->Dispatch(effGetProgramNameIndexed, -1, -1, none), 0);
  EXPECT_EQ(p->Dispatch(effCopyProgram, 32), 0);
  EXPECT_EQ(p->Dispatch(effCopyProgram, -3), 0);
  MidiProgramName outside{};
  outside.thisProgramIndex = 200;
  EXPECT_EQ(p->Dispatch(effGetMidiProgramName, 0, 0, &outside), 0);

  p->Dispatch(effSetProgram, 0, 9);
  EXPECT_EQ(p->Dispatch(effGetProgram), 9);
  p->recording().Clear();
  p->Dispatch(effSetProgram, 0, 40);
  EXPECT_EQ(p->Dispatch(effGetProgram), 9);

  // Every parameter has a name (or none), a label and a display text that
  // end inside the host's buffer, whatever the value.
  AEffect* e = p->effect();
  for (int i = 0; i < 96; ++i) {
    for (float v : {0.0f, 0.33f, 0.5f, 1.0f}) {
      e->setParameter(e, i, v);
      for (VstInt32 op : {effGetParamDisplay, effGetParamLabel, effGetParamName}) {
        char text[128];
        std::memset(text, 0x7F, sizeof text);
        p->Dispatch(op, i, 0, text);
        const bool hidden = (i == 18 || i == 30 || i == 31 || i == 33 || (i >= 64 && i <= 75));
        const char* start = op == effGetParamName && hidden ? text + 1 : text;
        EXPECT_LT(strnlen(start, 64), 24u) << "parameter " << i << " opcode " << op;
      }
    }
  }
  EXPECT_EQ(p->ParamName(7), "VCF CUTOFF");
  EXPECT_EQ(p->ParamLabel(12), "dB");
  e->setParameter(e, 2, 0.9f);
  EXPECT_EQ(p->ParamDisplay(2), " 4'");
  EXPECT_FLOAT_EQ(e->getParameter(e, 2), 1.0f);
}

TEST(CzPluginHost, ControllersMoveParametersWithoutAutomation)
{
  auto p = Load();
  ASSERT_TRUE(p);
  p->Resume();
  p->recording().Clear();
  std::vector<std::vector<float>> out;
  std::string error;
  ASSERT_TRUE(HostRenderToBuffers(*p, {{10, {0xB0, 74, 64}}, {20, {0xB0, 7, 1}}}, 512, {}, &out, &error)) << error;
  AEffect* e = p->effect();
  EXPECT_FLOAT_EQ(e->getParameter(e, 7), 63.0f / 126.0f);
  EXPECT_FLOAT_EQ(e->getParameter(e, 0), 0.0f);
  EXPECT_EQ(p->recording().Count(audioMasterAutomate), 0u);
}

TEST(CzPluginHost, ChunksRoundTripAndGarbageIsRefused)
{
  std::string error;
  std::vector<uint8_t> bank, program, again;
  auto p = Load();
  ASSERT_TRUE(p);
  AEffect* e = p->effect();
  p->Dispatch(effSetProgram, 0, 2);
  e->setParameter(e, 7, 0.4f);
  char name[32] = "Round Trip";
  p->Dispatch(effSetProgramName, 0, 0, name);
  ASSERT_TRUE(p->GetChunk(false, &bank, &error)) << error;
  ASSERT_TRUE(p->GetChunk(true, &program, &error)) << error;
  EXPECT_EQ(bank.size(), 268304u);
  EXPECT_EQ(program.size(), 2048u);

  auto q = Load();
  ASSERT_TRUE(q);
  ASSERT_TRUE(q->SetChunk(false, bank, &error)) << error;
  ASSERT_TRUE(q->GetChunk(false, &again, &error));
  EXPECT_EQ(again, bank);
  EXPECT_EQ(q->Dispatch(effGetProgram), 2);
  EXPECT_EQ(q->ProgramName(2), "Round Trip");
  ASSERT_TRUE(q->SetChunk(true, program, &error)) << error;
  ASSERT_TRUE(q->GetChunk(true, &again, &error));
  EXPECT_EQ(again, program);

  for (bool isProgram : {false, true}) {
    std::vector<uint8_t> before;
    ASSERT_TRUE(q->GetChunk(false, &before, &error));
    std::vector<uint8_t> garbage(isProgram ? 2048 : 268304, 0x5A);
    EXPECT_EQ(q->Dispatch(effSetChunk, isProgram, static_cast<VstIntPtr>(garbage.size()), garbage.data()), 0);
    std::vector<uint8_t> cut(bank.begin(), bank.begin() + 1000);
    EXPECT_EQ(q->Dispatch(effSetChunk, isProgram, static_cast<VstIntPtr>(cut.size()), cut.data()), 0);
    ASSERT_TRUE(q->GetChunk(false, &again, &error));
    EXPECT_EQ(again, before) << (isProgram ? "program" : "bank");
  }
}

TEST(CzPluginHost, RendersAtEveryRateAndBlockSize)
{
  for (double rate : {22050.0, 44100.0, 48000.0, 96000.0}) {
    std::vector<std::vector<float>> reference;
    for (int block : {4096, 512, 37, 1}) {
      auto p = Load();
      ASSERT_TRUE(p);
      p->SetSampleRate(rate);
      p->SetBlockSize(block);
      p->Resume();
      const int64_t frames = static_cast<int64_t>(rate * 0.4);
      std::vector<std::vector<float>> out;
      std::string error;
      ASSERT_TRUE(HostRenderToBuffers(*p, {{0, {0x90, 60, 110}}, {0, {0x90, 67, 100}}}, frames, {}, &out, &error))
          << error;
      ASSERT_EQ(out.size(), 2u);
      ASSERT_TRUE(AllFinite(out[0]) && AllFinite(out[1]));
      EXPECT_GT(Rms(out[0], 0, out[0].size()) + Rms(out[1], 0, out[1].size()), 1e-3) << rate << " " << block;
      // A note at the very start of playback sounds from the start.
      EXPECT_GT(Rms(out[0], 0, static_cast<size_t>(rate * 0.03)), 1e-4) << rate << " " << block;
      if (reference.empty()) {
        reference = out;
        continue;
      }
      for (int c = 0; c < 2; ++c) {
        double worst = 0;
        for (size_t k = 0; k < out[c].size(); ++k)
          worst = std::max(worst, double(std::fabs(out[c][k] - reference[c][k])));
        EXPECT_LT(worst, 1e-4) << "rate " << rate << " block " << block << " ch " << c;
      }
    }
  }
}

// A program change mutes, switches and fades back in: a sounding note falls
// silent within 20 ms, the output stays silent for the hold, then the new
// program sounds again.
TEST(CzPluginHost, ProgramSwitchingFadesOutAndBackIn)
{
  auto p = Load();
  ASSERT_TRUE(p);
  const double rate = 44100.0;
  p->SetSampleRate(rate);
  p->SetBlockSize(64);
  p->Resume();
  const int64_t at = 22050;  // the change, half a second in
  const auto ms = [&](double t) { return static_cast<int64_t>(static_cast<double>(at) + rate * t / 1000.0); };
  std::vector<std::vector<float>> out;
  std::string error;
  std::vector<HostMidiEvent> events = {{0, {0x90, 60, 110}}, {at, {0xC0, 1, 0}}, {ms(5), {0x90, 64, 110}}};
  ASSERT_TRUE(HostRenderToBuffers(*p, events, static_cast<int64_t>(rate), {}, &out, &error)) << error;
  const std::vector<float>& l = out[0];
  const auto window = [&](double from, double to) { return Rms(l, size_t(ms(from)), size_t(ms(to))); };
  EXPECT_GT(window(-40, 0), 1e-3);     // sounding before
  EXPECT_LT(window(21.5, 40), 1e-6);   // silent after the 20 ms fade, through the hold
  EXPECT_GT(window(80, 200), 1e-3);    // the key struck during the mute sounds with the new program
  EXPECT_EQ(p->Dispatch(effGetProgram), 1);
}

// "Corvane.fxb" and "Corvane.cmap" beside the library are loaded at start-up;
// a pipe in their place is passed over instead of waited on.
TEST(CzPluginHost, LoadsItsFilesFromBesideTheLibrary)
{
  std::string error;
  std::vector<uint8_t> bank;
  {
    auto p = Load();
    ASSERT_TRUE(p);
    p->Dispatch(effSetProgram, 0, 3);
    char name[32] = "From The File";
    p->Dispatch(effSetProgramName, 0, 0, name);
    p->Dispatch(effCopyProgram, 3);
    ASSERT_TRUE(p->GetChunk(false, &bank, &error)) << error;
  }
  Folder dir;
  Write(dir.File("Corvane.fxb"), Framed(bank));
  std::vector<uint8_t> map(160, 0);
  std::memcpy(map.data(), "cmap", 4);
  map[7] = 152;
  std::memcpy(map.data() + 16, "QZCR", 4);
  std::memset(map.data() + 32, 255, 96);
  map[32 + 20] = 7;  // controller 20 drives VCF CUTOFF
  Write(dir.File("Corvane.cmap"), map);
  {
    auto p = Load(dir.Library());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ProgramName(3), "From The File");
    EXPECT_EQ(p->Dispatch(effGetProgram), 0);  // a fresh instance starts on program 0
    p->Resume();
    std::vector<std::vector<float>> out;
    ASSERT_TRUE(HostRenderToBuffers(*p, {{0, {0xB0, 20, 127}}, {1, {0xB0, 74, 1}}}, 64, {}, &out, &error));
    AEffect* e = p->effect();
    EXPECT_FLOAT_EQ(e->getParameter(e, 7), 1.0f);  // 74 no longer drives it
  }

  std::filesystem::remove(dir.File("Corvane.fxb"));
  std::filesystem::remove(dir.File("Corvane.cmap"));
  ASSERT_EQ(mkfifo(dir.File("Corvane.fxb").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(dir.File("Corvane.cmap").c_str(), 0600), 0);
  auto loaded = std::async(std::launch::async, [&] { return Load(dir.Library()) != nullptr; });
  ASSERT_EQ(loaded.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the constructor hung";
  EXPECT_TRUE(loaded.get());
}
