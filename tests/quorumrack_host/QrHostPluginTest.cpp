// Quorumrack.so as a host loads it, with the real libraries beside it in the
// build's plug-in folder: Corvane, the three Faderbanks and the stand-ins.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/host/HostTestUtil.h"
#include "tests/support/TestHost.h"
#include "tools/host/host.h"
#include "tools/host/wav.h"

namespace fs = std::filesystem;

namespace {

const std::string kPlugins = QR_PLUGIN_DIR;
const std::string kRack = QR_PLUGIN_DIR "/Quorumrack.so";
const char* const kHosted[] = {"RV-70.so",      "Corvane.so",    "NRB-Q.so",     "faderbank1.so",
                               "faderbank2.so", "faderbank3.so", "Notesieve.so"};

// The default channels: Synth1 on MIDI channel 2, Synth2 on 3, common on 1.
constexpr uint8_t kSynth1 = 0x91, kSynth2 = 0x92, kCommon = 0x90;

std::unique_ptr<HostPlugin> Load(const std::string& path, std::string* error)
{
  HostConfig config;
  return HostPlugin::Load(path, config, error);
}

float Rms(const std::vector<float>& v, size_t from, size_t to)
{
  double s = 0.0;
  for (size_t i = from; i < to && i < v.size(); ++i) s += double(v[i]) * v[i];
  return to > from ? static_cast<float>(std::sqrt(s / double(to - from))) : 0.0f;
}

std::vector<float> RenderLeft(HostPlugin& host, const std::vector<HostMidiEvent>& events, int64_t frames)
{
  std::vector<std::vector<float>> out;
  std::string error;
  EXPECT_TRUE(HostRenderToBuffers(host, events, frames, {}, &out, &error)) << error;
  return out.empty() ? std::vector<float>{} : out[0];
}

HostMidiEvent Note(int64_t frame, uint8_t status, uint8_t key, uint8_t velocity)
{
  return HostMidiEvent{frame, {status, key, velocity}};
}

// A copy of the plug-in folder, without one library or with another in its
// place. The rack keeps its settings beside itself, so every test loads a
// copy and the build's folder keeps only the products.
class FolderCopy {
 public:
  explicit FolderCopy(const std::string& omit = {}, const std::string& replaceWith = {})
  {
    std::random_device rd;
    path_ = (fs::temp_directory_path() / ("qrrack-" + std::to_string(getpid()) + "-" + std::to_string(rd()))).string();
    fs::create_directories(path_);
    fs::copy_file(kRack, path_ + "/Quorumrack.so");
    for (const char* lib : kHosted) {
      if (omit == lib && replaceWith.empty()) continue;
      const std::string from = omit == lib ? replaceWith : kPlugins + "/" + lib;
      fs::copy_file(from, path_ + "/" + lib);
    }
  }
  ~FolderCopy()
  {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  bool IsLoaded(const std::string& name) const
  {
    void* h = dlopen(File(name).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  }

 private:
  std::string path_;
};

TEST(QrHostPluginTest, TheWholeChainPlaysEachPartFromOneFolder)
{
  FolderCopy folder;
  std::string error;
  auto host = Load(folder.File("Quorumrack.so"), &error);
  ASSERT_TRUE(host) << error;
  EXPECT_EQ(host->effect()->uniqueID, VstFourCC("QZCV"));
  EXPECT_EQ(host->ProductString(), "Quorumrack");
  host->SetSampleRate(44100);
  host->SetBlockSize(512);
  host->Resume();
  const std::vector<float> quiet = RenderLeft(*host, {}, 22050);
  EXPECT_LT(Rms(quiet, 0, quiet.size()), 1e-6f);
  // A channel no part listens to plays nothing.
  const std::vector<float> other = RenderLeft(*host, {Note(0, 0x95, 60, 110)}, 22050);
  EXPECT_LT(Rms(other, 0, other.size()), 1e-6f);
  // A note on Synth2's channel: Corvane, through the three Faderbanks.
  for (uint8_t channel : {kSynth2, kSynth1, kCommon}) {
    SCOPED_TRACE(int(channel));
    const std::vector<float> out = RenderLeft(*host, {Note(100, channel, 60, 110), Note(22050, channel & 0x8F, 60, 0)}, 44100);
    EXPECT_GT(Rms(out, 2000, 22050), 1e-3f);
  }
}

TEST(QrHostPluginTest, AMissingOrRefusingLibraryLeavesNoEffectAndNothingLoaded)
{
  struct Case {
    const char* library;
    std::string replacement;
  };
  const Case cases[] = {
      {"Notesieve.so", ""},
      {"Corvane.so", ""},
      {"faderbank3.so", ""},
      {"Notesieve.so", QR_BUILD_DIR "/testplugins/qrrefuse-identify.so"},
      {"NRB-Q.so", QR_BUILD_DIR "/testplugins/qrrefuse-magic.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.library) + " " + c.replacement);
    FolderCopy folder(c.library, c.replacement);
    std::string error;
    EXPECT_FALSE(Load(folder.File("Quorumrack.so"), &error));
    EXPECT_NE(error.find("no effect"), std::string::npos) << error;
    for (const char* lib : kHosted) EXPECT_FALSE(folder.IsLoaded(lib)) << lib;
    EXPECT_FALSE(folder.IsLoaded("Quorumrack.so"));
  }
}

TEST(QrHostPluginTest, AProgramSwitchMutesAndCompletesOnTheWindowThread)
{
  FolderCopy folder;
  std::string error;
  auto host = Load(folder.File("Quorumrack.so"), &error);
  ASSERT_TRUE(host) << error;
  host->SetSampleRate(44100);
  host->SetBlockSize(256);
  host->Resume();
  // A held note on each part.
  std::vector<float> before = RenderLeft(*host, {Note(0, kSynth1, 57, 100), Note(0, kSynth2, 64, 100)}, 22050);
  const float level = Rms(before, 11025, 22050);
  ASSERT_GT(level, 1e-3f);
  ASSERT_TRUE(host->SetProgram(1));
  // Silenced within the 50 ms before the switch completes.
  const std::vector<float> during = RenderLeft(*host, {}, 44100 * 60 / 1000);
  EXPECT_LT(Rms(during, 44100 * 45 / 1000, during.size()), level * 0.05f);
  // The window thread completes it; new notes sound again.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<float> after = RenderLeft(*host, {Note(0, kSynth1, 57, 100), Note(0, kSynth2, 64, 100)}, 22050);
  EXPECT_GT(Rms(after, 11025, 22050), level * 0.5f);
  EXPECT_EQ(host->Dispatch(effGetProgram), 1);
}

TEST(QrHostPluginTest, ChunksRoundTrip)
{
  FolderCopy folder;
  std::string error;
  auto host = Load(folder.File("Quorumrack.so"), &error);
  ASSERT_TRUE(host) << error;
  std::vector<uint8_t> program, bank;
  ASSERT_TRUE(host->GetChunk(true, &program, &error)) << error;
  ASSERT_TRUE(host->GetChunk(false, &bank, &error)) << error;
  EXPECT_GT(bank.size(), program.size() * 100);
  EXPECT_TRUE(host->SetChunk(false, bank, &error)) << error;
  EXPECT_TRUE(host->SetChunk(true, program, &error)) << error;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The rack's own chunks with one size or count word zeroed, at its largest
// or off by one, and a bank's worth of zeros: the rack refuses each and its
// chunk is what it was; the offline host then fails instead of rendering.
TEST(QrHostPluginTest, DamagedChunksAreRefusedAndChangeNothing)
{
  FolderCopy folder;
  std::string error;
  auto host = Load(folder.File("Quorumrack.so"), &error);
  ASSERT_TRUE(host) << error;
  std::vector<uint8_t> bank, program, now;
  ASSERT_TRUE(host->GetChunk(false, &bank, &error)) << error;
  ASSERT_TRUE(host->GetChunk(true, &program, &error)) << error;
  struct Word {
    const char* what;
    size_t at;
  };
  const size_t p0 = Le32(bank, 0), s0 = p0 + Le32(bank, p0), t = Le32(program, 0);
  struct Kind {
    bool isProgram;
    const std::vector<uint8_t>& chunk;
    std::vector<Word> words;
  };
  const Kind kinds[] = {
      {false, bank, {{"bank header size", 0}, {"program count", 8}, {"program 0 total size", p0},
                     {"program 0 state count", p0 + 340}, {"state 0 header size", s0}, {"state 0 data length", s0 + 8}}},
      {true, program, {{"total size", 0}, {"state count", 340}, {"state 0 header size", t}, {"state 0 data length", t + 8}}},
  };
  for (const Kind& k : kinds) {
    for (const Word& w : k.words) {
      const uint32_t was = Le32(k.chunk, w.at);
      for (const uint32_t v : {0u, 0xFFFFFFFFu, was + 1, was - 1}) {
        SCOPED_TRACE(std::string(w.what) + " = " + std::to_string(v));
        std::vector<uint8_t> damaged = k.chunk;
        PutLe32(damaged, w.at, v);
        EXPECT_FALSE(host->SetChunk(k.isProgram, damaged, &error));
        ASSERT_TRUE(host->GetChunk(false, &now, &error)) << error;
        EXPECT_TRUE(now == bank);
      }
    }
  }
  EXPECT_FALSE(host->SetChunk(false, std::vector<uint8_t>(bank.size(), 0), &error));
  ASSERT_TRUE(host->GetChunk(false, &now, &error)) << error;
  EXPECT_TRUE(now == bank);

  const std::string good = hosttest::TempPath("qrhost-good.chunk");
  const std::string bad = hosttest::TempPath("qrhost-bad.chunk");
  const std::string wav = hosttest::TempPath("qrhost-chunk.wav");
  std::vector<uint8_t> damaged = bank;
  PutLe32(damaged, 8, 0);  // no programs
  hosttest::WriteBytes(good, bank);
  hosttest::WriteBytes(bad, damaged);
  const std::string args = "render " + folder.File("Quorumrack.so") + " --seconds 0.1 --out " + wav + " --load-chunk ";
  hosttest::RunResult r = hosttest::Run(NIMBRA_HOST_EXE, args + good);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = hosttest::Run(NIMBRA_HOST_EXE, args + bad);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("refused the bank chunk"), std::string::npos) << r.err;
}

TEST(QrHostPluginTest, ThirtyTwoRacksRunInOneProcessAndTheThirtyThirdIsRefused)
{
  FolderCopy folder;
  void* lib = dlopen(folder.File("Quorumrack.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr);
  auto main = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(lib, "main"));
  ASSERT_NE(main, nullptr);
  TestHost host;
  const audioMasterCallback master = host.Callback();
  std::vector<AEffect*> racks;
  for (int i = 0; i < 32; ++i) {
    AEffect* e = main(master);
    ASSERT_NE(e, nullptr) << i;
    racks.push_back(e);
  }
  EXPECT_EQ(main(master), nullptr);
  // The last one still plays.
  AEffect* last = racks.back();
  last->dispatcher(last, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  last->dispatcher(last, effSetBlockSize, 0, 512, nullptr, 0.0f);
  last->dispatcher(last, effMainsChanged, 0, 1, nullptr, 0.0f);
  VstMidiEvent m{};
  m.type = kVstMidiType;
  m.byteSize = 24;
  m.midiData[0] = static_cast<char>(kSynth2);
  m.midiData[1] = 60;
  m.midiData[2] = 100;
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&m);
  last->dispatcher(last, effProcessEvents, 0, 0, &list, 0.0f);
  std::vector<float> l(512), r(512);
  float* out[2] = {l.data(), r.data()};
  float peak = 0.0f;
  for (int b = 0; b < 40; ++b) {
    last->processReplacing(last, nullptr, out, 512);
    for (float v : l) peak = std::max(peak, std::fabs(v));
  }
  EXPECT_GT(peak, 1e-3f);
  for (AEffect* e : racks) {
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  }
  // Entries come free with the racks that held them.
  AEffect* again = main(master);
  ASSERT_NE(again, nullptr);
  again->dispatcher(again, effClose, 0, 0, nullptr, 0.0f);
  dlclose(lib);
}

TEST(QrHostPluginTest, TheOfflineHostRendersASongThroughTheRack)
{
  hosttest::Track t;
  t.Tempo(0, 500000);
  for (int i = 0; i < 4; ++i) t.Event(0, {kSynth2, uint8_t(60 + i), 100}).Event(240, {0x82, uint8_t(60 + i), 0});
  t.End();
  const std::string song = hosttest::TempPath("qrhost-song.mid");
  const std::string wav = hosttest::TempPath("qrhost-song.wav");
  hosttest::WriteBytes(song, hosttest::File(0, 480, {t}));
  FolderCopy folder;
  const hosttest::RunResult r =
      hosttest::Run(NIMBRA_HOST_EXE, "render " + folder.File("Quorumrack.so") + " --midi " + song + " --out " + wav);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::vector<float>> ch;
  int rate = 0;
  std::string error;
  ASSERT_TRUE(HostReadWav(wav, &ch, &rate, &error)) << error;
  ASSERT_EQ(ch.size(), 2u);
  EXPECT_GT(Rms(ch[0], 0, 44100), 1e-3f);
}

}  // namespace
