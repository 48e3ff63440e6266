// Glideformer.so as a host sees it: loaded with dlopen through its entry by
// the offline host, every audio-master call recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "glideformer/core/GFRecords.h"
#include "glideformer/shell/GFResampler.h"
#include "tests/host/HostTestUtil.h"
#include "tools/host/host.h"
#include "tools/host/smf.h"

namespace {

const char* kPlugin = GF_PLUGIN_PATH;
constexpr size_t kOutput34Offset = 468056 + 29;

std::unique_ptr<HostPlugin> Load(HostConfig config = {})
{
  std::string error;
  auto p = HostPlugin::Load(kPlugin, config, &error);
  EXPECT_TRUE(p) << error;
  return p;
}


double Rms(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
  to = std::min(to, x.size());
  double s = 0;
  for (size_t i = from; i < to; ++i) s += double(x[i]) * x[i];
  return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

bool AllFinite(const std::vector<float>& x)
{
  for (float v : x)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

TEST(GfPlugin, Identity)
{
  auto p = Load();
  ASSERT_TRUE(p);
  AEffect* e = p->effect();
  EXPECT_EQ(e->uniqueID, VstFourCC("QZGF"));
  EXPECT_EQ(e->numInputs, 0);
  EXPECT_EQ(e->numOutputs, 4);
  EXPECT_EQ(e->numPrograms, 50);
  EXPECT_EQ(e->numParams, 1);
  const VstInt32 want = effFlagsCanMono | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth;
  EXPECT_EQ(e->flags & want, want);
  EXPECT_EQ(p->EffectName(), "GLIDEFORMER");
  EXPECT_EQ(p->ProductString(), "GLIDEFORMER");
  EXPECT_EQ(p->VendorString(), "DAXO Inc.");
  EXPECT_EQ(p->Dispatch(effGetVendorVersion), 16777218);
  EXPECT_EQ(p->Dispatch(effIdentify), VstFourCC("NvEf"));
  EXPECT_EQ(p->Dispatch(effGetPlugCategory), kPlugCategSynth);
  EXPECT_EQ(p->ParamName(0), "MASTER VOLUME");
  EXPECT_EQ(p->ParamLabel(0), "");

  struct CanDo { const char* text; VstIntPtr answer; };
  const CanDo cases[] = {{"sendVstEvents", 1},       {"sendVstMidiEvent", 1}, {"receiveVstEvents", 1},
                         {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 1}, {"sendVstTimeInfo", -1},
                         {"offline", -1}};
  for (const CanDo& c : cases) {
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.text);
    EXPECT_EQ(p->Dispatch(effCanDo, 0, 0, text), c.answer) << c.text;
  }

  for (int i = 0; i < 5; ++i) {
    VstPinProperties pin{};
    const bool ok = p->Dispatch(effGetOutputProperties, i, 0, &pin) != 0;
    EXPECT_EQ(ok, i < 4) << i;
    if (i < 4) {
      EXPECT_STREQ(pin.label, i < 2 ? "GF Main" : "GF Sub");
      EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    }
  }
  VstPinProperties in{};
  EXPECT_EQ(p->Dispatch(effGetInputProperties, 0, 0, &in), 0);
}

TEST(GfPlugin, HostWithoutVersionTwoGetsNoEffect)
{
  HostConfig config;
  config.hostVersion = 0;
  std::string error;
  auto p = HostPlugin::Load(kPlugin, config, &error);
  EXPECT_FALSE(p);
}

TEST(GfPlugin, ProgramsAndTheParameter)
{
  auto p = Load();
  ASSERT_TRUE(p);
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    char name[64] = {};
    ASSERT_EQ(p->Dispatch(effGetProgramNameIndexed, i, -1, name), 1) << i;
    EXPECT_GT(std::strlen(name), 0u) << i;
    EXPECT_LE(std::strlen(name), 15u) << i;
    names.insert(name);
  }
  char none[64] = "untouched";
  EXPECT_EQ(p->Dispatch(effGetProgramNameIndexed, 50, -1, none), 0);
  EXPECT_STREQ(none, "untouched");

  p->recording().Clear();
  p->Dispatch(effSetProgram, 0, 7);
  EXPECT_EQ(p->Dispatch(effGetProgram), 7);
  EXPECT_GE(p->recording().Count(audioMasterUpdateDisplay), 1u);
  p->Dispatch(effSetProgram, 0, 50);  // out of range: ignored
  EXPECT_EQ(p->Dispatch(effGetProgram), 7);

  AEffect* e = p->effect();
  e->setParameter(e, 0, 0.25f);
  EXPECT_FLOAT_EQ(e->getParameter(e, 0), 0.25f);
  e->setParameter(e, 0, 1.5f);  // outside 0..1: kept as it was
  EXPECT_FLOAT_EQ(e->getParameter(e, 0), 0.25f);
  e->setParameter(e, 3, 0.5f);  // no such parameter
  EXPECT_EQ(e->getParameter(e, 3), 0.0f);
}

TEST(GfPlugin, BankChunkRoundTripAndRefusal)
{
  auto p = Load();
  ASSERT_TRUE(p);
  std::string error;
  std::vector<uint8_t> chunk, again, program;
  ASSERT_TRUE(p->GetChunk(false, &chunk, &error)) << error;
  ASSERT_EQ(chunk.size(), 475984u);
  EXPECT_EQ(std::memcmp(chunk.data(), "GFAL", 4), 0);
  EXPECT_FALSE(p->GetChunk(true, &program, &error) && !program.empty());  // a program request answers nothing

  // Edit something (a rename goes into the performance edit buffer, which the
  // chunk carries), save, restore into a fresh instance.
  char name[32] = "Round Trip";
  p->Dispatch(effSetProgramName, 0, 0, name);
  ASSERT_TRUE(p->GetChunk(false, &chunk, &error));
  auto q = Load();
  ASSERT_TRUE(q);
  ASSERT_TRUE(q->SetChunk(false, chunk, &error)) << error;
  ASSERT_TRUE(q->GetChunk(false, &again, &error));
  EXPECT_EQ(chunk, again);

  // Garbage is refused and changes nothing.
  std::vector<uint8_t> garbage(chunk.size(), 0x5A);
  EXPECT_EQ(q->Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(garbage.size()), garbage.data()), 0);
  std::vector<uint8_t> truncated(chunk.begin(), chunk.begin() + 1000);
  EXPECT_EQ(q->Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(truncated.size()), truncated.data()), 0);
  ASSERT_TRUE(q->GetChunk(false, &again, &error));
  EXPECT_EQ(chunk, again);
}

TEST(GfPlugin, RendersAtEveryRateAndBlockSize)
{
  for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
    std::vector<std::vector<float>> reference;
    for (int block : {4096, 512, 31, 1}) {
      auto p = Load();
      ASSERT_TRUE(p);
      p->SetSampleRate(rate);
      p->SetBlockSize(block);
      p->Resume();
      const int64_t frames = static_cast<int64_t>(rate * 0.5);
      std::vector<std::vector<float>> out;
      std::string error;
      std::vector<HostMidiEvent> notes = {{0, {0x90, 60, 110}}, {0, {0x90, 67, 100}}};
      ASSERT_TRUE(HostRenderToBuffers(*p, notes, frames, {}, &out, &error)) << error;
      ASSERT_EQ(out.size(), 4u);
      ASSERT_TRUE(AllFinite(out[0]) && AllFinite(out[1]));
      EXPECT_GT(Rms(out[0]) + Rms(out[1]), 1e-3) << rate << " " << block;
      if (reference.empty()) {
        reference = out;
        continue;
      }
      // The same notes at frame 0 give the same stream whatever the block length.
      for (int c = 0; c < 2; ++c) {
        double worst = 0;
        for (size_t k = 0; k < out[c].size(); ++k) worst = std::max(worst, double(std::fabs(out[c][k] - reference[c][k])));
        EXPECT_LT(worst, 1e-4) << "rate " << rate << " block " << block << " ch " << c;
      }
    }
  }
}

TEST(GfPlugin, FollowsTheHostTempoEveryBlock)
{
  auto p = Load();
  ASSERT_TRUE(p);
  p->SetSampleRate(44100);
  p->SetBlockSize(256);
  p->Resume();
  p->recording().Clear();
  std::vector<std::vector<float>> out;
  std::string error;
  ASSERT_TRUE(HostRenderToBuffers(*p, {}, 256 * 10, {}, &out, &error));
  EXPECT_GE(p->recording().Count(audioMasterGetTime), 10u);
}

TEST(GfPlugin, SecondOutputPairFollowsTheSetting)
{
  auto p = Load();
  ASSERT_TRUE(p);
  std::string error;
  std::vector<uint8_t> chunk;
  ASSERT_TRUE(p->GetChunk(false, &chunk, &error));
  for (int on : {0, 1}) {
    chunk[kOutput34Offset] = static_cast<uint8_t>(on);
    ASSERT_TRUE(p->SetChunk(false, chunk, &error));
    p->SetSampleRate(48000);
    p->SetBlockSize(512);
    p->Resume();
    std::vector<std::vector<float>> out;
    std::vector<HostMidiEvent> notes = {{0, {0x90, 60, 110}}};
    ASSERT_TRUE(HostRenderToBuffers(*p, notes, 24000, {}, &out, &error));
    if (!on) {
      EXPECT_EQ(Rms(out[2]) + Rms(out[3]), 0.0);
    }
    EXPECT_GT(Rms(out[0]) + Rms(out[1]), 1e-3);
    p->Suspend();
  }
}

TEST(GfPlugin, ExportsOnlyTheEntries)
{
  std::string cmd = std::string("nm -D --defined-only ") + kPlugin;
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

// "GLIDEFORMER.fxb" beside the library replaces the user banks at start-up.
TEST(GfPlugin, LoadsTheDefaultBankBesideTheLibrary)
{
  std::string error;
  std::vector<uint8_t> chunk;
  {
    auto p = Load();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->GetChunk(false, &chunk, &error)) << error;
  }
  // Rename stored performance 0 of bank RAM1 inside the chunk.
  const char name[16] = "From The File  ";
  std::memcpy(chunk.data() + 16, name, 16);

  char folder[] = "/tmp/gf-default-bank-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string lib = std::string(folder) + "/Glideformer.so";
  const std::string bank = std::string(folder) + "/GLIDEFORMER.fxb";
  ASSERT_EQ(std::system(("cp '" + std::string(kPlugin) + "' '" + lib + "'").c_str()), 0);
  {
    std::vector<uint8_t> file(160, 0);
    auto be32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) file[at + size_t(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    std::memcpy(file.data(), "CcnK", 4);
    std::memcpy(file.data() + 8, "FBCh", 4);
    be32(12, 1);
    be32(16, static_cast<uint32_t>(VstFourCC("QZGF")));
    be32(20, 1);
    be32(24, 50);
    be32(156, static_cast<uint32_t>(chunk.size()));
    file.insert(file.end(), chunk.begin(), chunk.end());
    FILE* f = std::fopen(bank.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
    std::fclose(f);
  }
  {
    auto p = HostPlugin::Load(lib, HostConfig{}, &error);
    ASSERT_TRUE(p) << error;
    p->Dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(p->ProgramName(0), "From The File  ");
  }
  std::remove(bank.c_str());
  std::remove(lib.c_str());
  rmdir(folder);
}

// Something beside the library named like the default bank that is no
// regular file (a FIFO nobody writes to, a folder) is passed over: the
// plug-in starts with its factory banks instead of waiting for a writer.
TEST(GfPlugin, StartsBesideADefaultBankThatIsNoFile)
{
  std::string factoryName;
  {
    auto p = Load();
    ASSERT_TRUE(p);
    factoryName = p->ProgramName(0);
  }
  char folder[] = "/tmp/gf-fifo-bank-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string lib = std::string(folder) + "/Glideformer.so";
  const std::string bank = std::string(folder) + "/GLIDEFORMER.fxb";
  ASSERT_EQ(std::system(("cp '" + std::string(kPlugin) + "' '" + lib + "'").c_str()), 0);
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(std::string(kind) == "fifo" ? mkfifo(bank.c_str(), 0600) : mkdir(bank.c_str(), 0700), 0);
    std::atomic<bool> done{false};
    std::string name, error;
    std::thread loader([&] {
      auto p = HostPlugin::Load(lib, HostConfig{}, &error);
      if (p) name = p->ProgramName(0);
      done = true;
    });
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool hung = !done;
    if (hung) {
      // Let a plug-in stuck in the FIFO's open go, so the test can end.
      const int fd = open(bank.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    }
    loader.join();
    EXPECT_FALSE(hung) << "the plug-in waited for the FIFO";
    EXPECT_EQ(name, factoryName) << error;
    if (std::string(kind) == "fifo")
      std::remove(bank.c_str());
    else
      rmdir(bank.c_str());
  }
  std::remove(lib.c_str());
  rmdir(folder);
}

namespace {

// A performance of bank RAM1 that plays one patch on one part, at once: no
// part delay, one oscillator whose amplitude starts at its full level. Its
// first sound comes as soon as the note takes effect. Its effects are taken
// out in the plug-in's bank; -1 when there is no such performance.
int ImmediateProgram(HostPlugin& p)
{
  std::vector<uint8_t> chunk;
  std::string error;
  if (!p.GetChunk(false, &chunk, &error) || chunk.size() < kGFChunkPatchOffset + 3 * sizeof(GFPatchBank)) return -1;
  GFPerformanceBank perfs;
  std::memcpy(&perfs, chunk.data() + kGFChunkPerfOffset, sizeof perfs);
  for (int n = 0; n < 50; ++n) {
    const GFPart* only = nullptr;
    int parts = 0;
    for (const GFPart& part : perfs.perf[n].parts)
      if (part.patchNum >= 0) {
        only = &part;
        ++parts;
      }
    if (parts != 1 || GFPartDelay(*only) != 0 || GFPartBank(*only) > 2 || only->patchNum >= 35) continue;
    GFPatch patch;
    std::memcpy(&patch, chunk.data() + kGFChunkPatchOffset + GFPartBank(*only) * sizeof(GFPatchBank) +
                            only->patchNum * sizeof(GFPatch),
                sizeof patch);
    if (patch.structure != 0 || patch.osc[0].ampTimes[0] != 0 || patch.osc[0].ampLevels[0] < 90) continue;
    // Both effect slots to No Effect (code 2, no escape), so that an echo of
    // the note before cannot pass for an early onset of the next.
    uint8_t* fx = chunk.data() + kGFChunkPerfOffset + n * sizeof(GFPerformance) + offsetof(GFPerformance, fxBlock);
    fx[0] = static_cast<uint8_t>((fx[0] & 0xC0) | 2);
    fx[1] = static_cast<uint8_t>((fx[1] & 0x40) | 2);
    if (!p.SetChunk(false, chunk, &error)) return -1;
    return n;
  }
  return -1;
}

}  // namespace

// Notes land at their time whatever the host's rate and block lengths: a
// MIDI file of twelve short notes at uneven times, rendered at five rates in
// blocks of 1, 31, 512 and 4096 frames and of changing lengths, gives every
// note's first sound at the file's time plus the instrument's fixed delay,
// the same for all within 1.1 ms; and that delay is the one the plug-in
// tells the host at each rate, so a host that moves the track earlier by it
// has the notes on time.
TEST(GfPlugin, NotesLandAtTheirTimeAtEveryRateAndBlockSize)
{
  hosttest::Track t;
  t.Tempo(0, 500000);  // 480 ticks per quarter: a tick is 1.0417 ms
  std::vector<uint64_t> ticks;
  uint64_t last = 0;
  for (int i = 0; i < 12; ++i) {
    const uint64_t on = 100 + 293 * i + 7 * i * i;
    t.Event(static_cast<uint32_t>(on - last), {0x90, 45, 110}).Event(48, {0x80, 45, 0});
    ticks.push_back(on);
    last = on + 48;
  }
  t.End(300);
  const std::vector<uint8_t> file = hosttest::File(0, 480, {t});
  SmfSong song;
  std::string error;
  ASSERT_TRUE(SmfParse(file.data(), file.size(), &song, &error)) << error;

  struct Config {
    int rate;
    const char* blocks;
    int maxBlock;
    std::vector<int> lengths;
  };
  const std::vector<int> mixed = {1, 64, 333, 2048, 7, 4096, 100, 31, 1000};
  std::vector<Config> configs;
  for (int rate : {22050, 44100, 48000, 96000, 192000}) {
    configs.push_back({rate, "1", 1, {}});
    configs.push_back({rate, "31", 31, {}});
    configs.push_back({rate, "512", 512, {}});
    configs.push_back({rate, "4096", 4096, {}});
    configs.push_back({rate, "mixed", 4096, mixed});
  }

  std::vector<double> offsets;  // onset minus the file's time, in ms
  std::printf("  rate  blocks   first offset   spread (ms)\n");
  for (const Config& c : configs) {
    auto p = Load();
    ASSERT_TRUE(p);
    const int program = ImmediateProgram(*p);
    ASSERT_GE(program, 0) << "no performance of RAM1 speaks at once";
    p->SetSampleRate(c.rate);
    p->SetBlockSize(c.maxBlock);
    p->SetProgram(program);
    p->Resume();
    const double reported = 1000.0 * p->effect()->initialDelay / c.rate;
    int64_t songFrames = 0;
    HostRenderJob job = HostJobFromSong(song, static_cast<uint32_t>(c.rate), &songFrames);
    job.frames = songFrames;
    job.blockLengths = c.lengths;
    std::vector<float> mono;
    mono.reserve(static_cast<size_t>(songFrames));
    job.output = [&mono](const float* const* out, int, int n) {
      for (int k = 0; k < n; ++k) mono.push_back(std::fabs(out[0][k]) + std::fabs(out[1][k]));
      return true;
    };
    ASSERT_TRUE(p->Render(job, &error)) << error;
    const SmfTimeMap map(song, static_cast<uint32_t>(c.rate));
    double lo = 1e9, hi = -1e9;
    for (uint64_t tick : ticks) {
      const int64_t at = map.FrameOf(tick);
      const int64_t span = c.rate / 20;  // 50 ms
      ASSERT_LT(at + span, static_cast<int64_t>(mono.size()));
      // The first frame reaching a tenth of the note's peak.
      float peak = 0.0f;
      for (int64_t k = at; k < at + span; ++k) peak = std::max(peak, mono[static_cast<size_t>(k)]);
      ASSERT_GT(peak, 1e-3f) << c.rate << " " << c.blocks << ": silent note at tick " << tick;
      int64_t onset = at - c.rate / 100;  // from 10 ms before: an early note shows as early
      while (mono[static_cast<size_t>(onset)] < 0.1f * peak) ++onset;
      const double ms = 1000.0 * static_cast<double>(onset - at) / c.rate;
      lo = std::min(lo, ms);
      hi = std::max(hi, ms);
      offsets.push_back(ms);
    }
    std::printf("%6d  %-6s  %8.3f       %6.3f   told %.3f\n", c.rate, c.blocks, offsets[offsets.size() - ticks.size()],
                hi - lo, reported);
    // The onset is where the sound has risen to a tenth of its peak, a few
    // hundredths of a millisecond after it starts; the delay told is whole
    // host frames.
    std::vector<double> mine(offsets.end() - static_cast<std::ptrdiff_t>(ticks.size()), offsets.end());
    std::sort(mine.begin(), mine.end());
    EXPECT_NEAR(mine[mine.size() / 2], reported, 0.15) << c.rate << " Hz, blocks " << c.blocks;
  }
  std::vector<double> sorted = offsets;
  std::sort(sorted.begin(), sorted.end());
  const double fixed = sorted[sorted.size() / 2];
  std::printf("fixed delay %.3f ms, all onsets within %.3f .. %.3f ms of it\n", fixed, sorted.front() - fixed,
              sorted.back() - fixed);
  // The converter's lead and the voice's start take about 2.5 ms; the sound
  // then rises to a tenth of its peak within a few more.
  const double delay = (CGFResampler::kEventLead - 11 + 31) * 1000.0 / 31250.0;
  EXPECT_GT(fixed, delay - 1.1);
  EXPECT_LT(fixed, delay + 5.0);
  for (double ms : offsets) EXPECT_NEAR(ms, fixed, 1.1);
}


// The delay is told in the host's frames: it follows every rate the host sets,
// and the host hears of a change (and only of a change) through ioChanged,
// as hosts re-read the delay then.
TEST(GfPlugin, TellsTheHostItsDelayWhenTheRateChanges)
{
  auto p = Load();
  ASSERT_TRUE(p);
  const VstInt32 atStart = p->effect()->initialDelay;
  EXPECT_GT(atStart, 0);
  struct Step {
    double rate;
    bool changes;
  };
  const Step steps[] = {{44100, false}, {48000, true}, {48000, false}, {96000, true}, {22050, true}, {44100, true}};
  VstInt32 at48 = 0, at96 = 0;
  for (const Step& step : steps) {
    const VstInt32 before = p->effect()->initialDelay;
    const size_t told = p->recording().Count(audioMasterIOChanged);
    p->SetSampleRate(step.rate);
    const VstInt32 now = p->effect()->initialDelay;
    SCOPED_TRACE(testing::Message() << step.rate << " Hz: " << now << " frames");
    EXPECT_EQ(now != before, step.changes);
    EXPECT_EQ(p->recording().Count(audioMasterIOChanged), told + (step.changes ? 1 : 0));
    if (step.rate == 48000) at48 = now;
    if (step.rate == 96000) at96 = now;
    if (step.rate == 44100) {
      EXPECT_EQ(now, atStart);  // the converter starts at 44.1 kHz
    }
  }
  EXPECT_NEAR(at96, 2 * at48, 1);  // the same time in frames of either rate
}
