// Glideformer.so as a host runs it: loaded by the offline host, 512-frame
// blocks at 44,100 and 48,000 Hz, a dense passage (32 voices held, a few of
// them retriggered in every block, a reverb and a chorus in the two effect
// slots in series). Reports the real-time factor and the cost per host frame;
// at 48 kHz also with No Effect in both slots and with the heaviest pair.
// Beside it: the converter on its own; the cost per voice against Debian's
// amsynth on the same held keys; the resident size before and after creating
// one and then four instances; and how long a bank-chunk load keeps the core
// lock, as the audio thread waiting for it sees it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "glideformer/shell/GFCore.h"
#include "glideformer/shell/GFEngines.h"
#include "glideformer/shell/GFResampler.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/fx/GFFxTypes.h"
#include "tools/host/host.h"

namespace {

// NIMBRA_GF_PLUGIN names another build of the library to measure (an older
// one, for a before-and-after comparison on the same machine).
const char* const kPlugin = std::getenv("NIMBRA_GF_PLUGIN") ? std::getenv("NIMBRA_GF_PLUGIN") : GF_PLUGIN_PATH;
constexpr int kBlock = 512;
constexpr int kKeys = 32;
constexpr int kRetriggerPerBlock = 2;

double ResidentMiB()
{
  long size = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0.0;
  if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::unique_ptr<HostPlugin> Load()
{
  std::string error;
  auto p = HostPlugin::Load(kPlugin, HostConfig{}, &error);
  if (!p) std::fprintf(stderr, "GfShellBench: %s\n", error.c_str());
  return p;
}

// FX1: a reverb ("Large hall reverb"). FX2: a chorus ("Stereo chorus"). The
// label names what played.
constexpr int kReverbType = 3;
constexpr int kChorusType = 21;
// The heaviest pair: "Delay/phaser" and "Stereo harmonic chorus", the two
// dearest types in either slot by bench/glideformer_fx/cost_table.py in the
// form the plug-in runs where it can flush denormals to zero (sse2). A
// vocoder-delay in FX1 would leave FX2 at No Effect, and costs less.
constexpr int kHeavyType1 = 45;
constexpr int kHeavyType2 = 24;

class QuietHost : public IGFSynthHost {
 public:
  void NotifyEditBuffer(int, int, int, int) override {}
  void SetBank(int, int) override {}
  void SetProgram(int, int) override {}
  void NotifyPitchBendRange(int) override {}
};

// The passage: 32 keys held from the start; in every block the next two
// keys in turn are released and struck again.
struct Passage {
  int next = 0;
  template <class Send>
  void Start(Send send)
  {
    for (int k = 0; k < kKeys; ++k) send(0x90, 36 + k, 100);
  }
  template <class Send>
  void Block(Send send)
  {
    for (int i = 0; i < kRetriggerPerBlock; ++i) {
      const int key = 36 + next;
      send(0x80, key, 0);
      send(0x90, key, 90 + (next % 30));
      next = (next + 1) % kKeys;
    }
  }
};

// A synthesizer of our own, with both engines: both effect slots are set on
// its current performance through the parameter operations, the passage is
// played to count the voices it keeps busy, and its bank chunk (which
// carries the performance edit) goes to the plug-in.
struct Prepared {
  std::vector<uint8_t> chunk;
  int fx1 = 0, fx2 = 0;
  int voices = 0;
};

Prepared PrepareWith(int fx1, int fx2)
{
  Prepared r;
  QuietHost host;
  CGFEngines engines;
  engines.Create();
  CGFSynth synth(&host, GFBuiltInFactoryImage(), &engines, &engines);
  engines.SetSynth(&synth);
  synth.SetSampleRate(31250.0f);  // as the plug-in runs it behind its converter
  synth.SetBlockSize(32);
  synth.selectPerformance(0, 0);
  const int bank = synth.getCurrentBank(), perf = synth.getCurrentPerformance();
  r.fx1 = fx1;
  r.fx2 = fx2;
  synth.setPerfFxParameter(bank, perf, 0, 1);  // series: FX1 then FX2
  synth.setPerfFxParameter(bank, perf, 1, r.fx1);
  synth.setPerfFxParameter(bank, perf, 2, r.fx2);

  float buf[4][32];
  float* outs[4] = {buf[0], buf[1], buf[2], buf[3]};
  Passage passage;
  auto send = [&](int s, int d1, int d2) { synth.MidiIn(s, d1, d2, 0); };
  passage.Start(send);
  for (int block = 0; block < 2000; ++block) {
    if (block % 11 == 0) passage.Block(send);  // about one host block of 512 at 44.1 kHz
    synth.ProcessReplacing(nullptr, outs, 32);
    r.voices = std::max(r.voices, engines.Voice().ActiveVoiceCount());
  }
  synth.MidiIn(0xB0, 123, 0, 0);
  const uint8_t* data = nullptr;
  const uint32_t size = synth.getBankChunk(&data);
  r.chunk.assign(data, data + size);
  return r;
}

// The passage's bank with a reverb and a chorus.
const Prepared& Prepare()
{
  static const Prepared prepared = PrepareWith(kReverbType, kChorusType);
  return prepared;
}

struct Rig {
  std::unique_ptr<HostPlugin> plugin;
  std::vector<float> out[4];
  float* outs[4] = {};
  Passage passage;
  VstMidiEvent midi[2 * kRetriggerPerBlock + kKeys] = {};
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2 * kRetriggerPerBlock + kKeys];
  } events{};

  bool Open(double rate, const std::vector<uint8_t>* chunk)
  {
    plugin = Load();
    if (!plugin) return false;
    plugin->SetSampleRate(rate);
    plugin->SetBlockSize(kBlock);
    if (chunk) {
      std::string error;
      if (!plugin->SetChunk(false, *chunk, &error)) return false;
    }
    plugin->Resume();
    for (int c = 0; c < 4; ++c) {
      out[c].assign(kBlock, 0.0f);
      outs[c] = out[c].data();
    }
    return true;
  }

  // One host block: its events, then the audio.
  template <class Fill>
  void Block(Fill fill)
  {
    int n = 0;
    auto send = [&](int s, int d1, int d2) {
      VstMidiEvent& e = midi[n];
      e = VstMidiEvent{};
      e.type = kVstMidiType;
      e.byteSize = sizeof e;
      e.deltaFrames = n;
      e.midiData[0] = static_cast<char>(s);
      e.midiData[1] = static_cast<char>(d1);
      e.midiData[2] = static_cast<char>(d2);
      events.events[n] = reinterpret_cast<VstEvent*>(&e);
      ++n;
    };
    fill(passage, send);
    if (n > 0) {
      events.numEvents = n;
      plugin->Dispatch(effProcessEvents, 0, 0, &events);
    }
    AEffect* e = plugin->effect();
    e->processReplacing(e, nullptr, outs, kBlock);
  }
};

// Resident size: the first instance brings the library and the shared wave
// data with it, the next three only their own state.
void BM_InstanceMemory(benchmark::State& state)
{
  double one = 0, four = 0;
  for (auto _ : state) {
    const double base = ResidentMiB();
    std::vector<std::unique_ptr<HostPlugin>> plugins;
    plugins.push_back(Load());
    const double afterOne = ResidentMiB();
    for (int i = 0; i < 3; ++i) plugins.push_back(Load());
    const double afterFour = ResidentMiB();
    for (const auto& p : plugins)
      if (!p) state.SkipWithError("the plug-in did not load");
    one = afterOne - base;
    four = afterFour - base;
  }
  state.counters["rss_one_MiB"] = one;
  state.counters["rss_four_MiB"] = four;
  state.counters["rss_each_further_MiB"] = (four - one) / 3.0;
}
// Registered first and run once: later benchmarks leave freed heap pages resident.
BENCHMARK(BM_InstanceMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The passage through the plug-in at `rate` with the prepared bank: the
// real-time factor and the cost per host frame.
void MeasurePassage(benchmark::State& state, double rate, const Prepared& prepared)
{
  Rig rig;
  if (!rig.Open(rate, &prepared.chunk)) {
    state.SkipWithError("the plug-in did not load or refused the bank");
    return;
  }
  // The same opening with the factory bank (its first performance has
  // "Stereo Delay" and "Small room reverb" in the slots): the output must
  // differ, or the prepared bank never reached the plug-in.
  Rig plain;
  if (!plain.Open(rate, nullptr)) {
    state.SkipWithError("the plug-in did not load");
    return;
  }
  double difference = 0;
  for (int i = 0; i < 51; ++i) {
    for (Rig* r : {&rig, &plain}) {
      if (i == 0)
        r->Block([](Passage& p, auto send) { p.Start(send); });
      else
        r->Block([](Passage& p, auto send) { p.Block(send); });
    }
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < kBlock; ++k) difference += std::fabs(rig.out[c][k] - plain.out[c][k]);
  }
  plain.plugin.reset();
  double energy = 0;
  for (auto _ : state) {
    rig.Block([](Passage& p, auto send) { p.Block(send); });
    benchmark::DoNotOptimize(rig.out[0][kBlock - 1]);
  }
  for (float v : rig.out[0]) energy += double(v) * v;
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.counters["realtime_x"] = benchmark::Counter(frames / rate, benchmark::Counter::kIsRate);
  state.counters["s_per_host_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["voices"] = prepared.voices;
  state.counters["fx1_type"] = prepared.fx1;
  state.counters["fx2_type"] = prepared.fx2;
  state.counters["sounding"] = energy > 0 ? 1 : 0;
  state.counters["fx_applied"] = difference > 0 ? 1 : 0;
  state.SetLabel(std::string(GFFxTypeName(prepared.fx1)) + " > " + GFFxTypeName(prepared.fx2));
}

void BM_PluginDensePassage(benchmark::State& state)
{
  MeasurePassage(state, static_cast<double>(state.range(0)), Prepare());
}
BENCHMARK(BM_PluginDensePassage)->Arg(44100)->Arg(48000)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The same passage at 48 kHz with the effect section at its extremes and in
// between: No Effect in both slots, the reverb and the chorus, and the
// heaviest pair.
void BM_PluginEffectPair(benchmark::State& state)
{
  static std::map<std::pair<int, int>, Prepared> prepared;  // each pair once, whatever the runs
  const std::pair<int, int> pair{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  auto it = prepared.find(pair);
  if (it == prepared.end()) it = prepared.emplace(pair, PrepareWith(pair.first, pair.second)).first;
  MeasurePassage(state, 48000.0, it->second);
}
BENCHMARK(BM_PluginEffectPair)
    ->ArgNames({"fx1", "fx2"})
    ->Args({0, 0})
    ->Args({kReverbType, kChorusType})
    ->Args({kHeavyType1, kHeavyType2})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

// The converter alone, from a target that only fills its core blocks, in
// the plug-in's 512-frame host blocks: its share of a host frame.
class ToneTarget : public CGFResamplerTarget {
 public:
  void process(float**, float**, VstInt32) override {}
  ToneTarget()
  {
    for (int k = 0; k < 1024; ++k) tone_[k] = 0.5f * std::sin(static_cast<float>(k) * 0.0491f);
  }
  void processReplacing(float**, float** outputs, VstInt32 frames) override
  {
    for (int c = 0; c < CGFResampler::kChannels; ++c)
      for (int k = 0; k < frames; ++k) outputs[c][k] = tone_[((n_ + k) * (c + 1)) & 1023];
    n_ += frames;
  }
  VstInt32 processEvents(VstEvents*) override { return 1; }
  void setSampleRate(float) override {}
  void setBlockSize(VstInt32) override {}

 private:
  float tone_[1024];
  int n_ = 0;
};

void BM_Converter(benchmark::State& state)
{
  ToneTarget target;
  auto converter = std::make_unique<CGFResampler>(&target);
  converter->setSampleRate(static_cast<float>(state.range(0)));
  converter->setBlockSize(kBlock);
  converter->SetChannelCount(static_cast<int>(state.range(1)));
  std::vector<float> out[4];
  float* outs[4];
  for (int c = 0; c < 4; ++c) {
    out[c].assign(kBlock, 0.0f);
    outs[c] = out[c].data();
  }
  for (auto _ : state) {
    converter->processReplacing(nullptr, outs, kBlock);
    benchmark::DoNotOptimize(out[0][kBlock - 1]);
  }
  state.counters["s_per_host_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Converter)->ArgNames({"rate", "channels"})->Args({48000, 2})->Args({48000, 4})->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Cost per voice against Debian's amsynth, both loaded through the offline
// host and fed the same held keys at 48 kHz in 512-frame blocks, in turn in
// the same run: the whole cost at 32 keys shared among the sounding voices,
// and the cost a voice adds between 8 keys and 32 (effects and converter
// cancel out in the difference; the vector paths take voices eight at a
// time, so both counts are whole groups). Glideformer plays the prepared
// bank (one voice per key); its sounding voices are counted over the same
// stretch on a synthesizer with that bank.

const char* const kAmsynth = "/usr/lib/vst/amsynth_vst.so";
constexpr int kMaxHeld = 32;
const int kHeldKeys[kMaxHeld] = {36, 40, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79, 84, 38, 41, 45,
                                 50, 53, 57, 62, 65, 69, 74, 77, 81, 86, 47, 59, 71, 83, 58, 70};
constexpr double kPeerRate = 48000.0;
constexpr int kSettleBlocks = 60;

// The voices sounding on average over the measured stretch (after the
// settling blocks), with the keys held from the start.
double GlideformerVoices(int keys, int settleBlocks, int blocks)
{
  QuietHost host;
  CGFEngines engines;
  engines.Create();
  CGFSynth synth(&host, GFBuiltInFactoryImage(), &engines, &engines);
  engines.SetSynth(&synth);
  synth.SetSampleRate(31250.0f);
  synth.SetBlockSize(32);
  const Prepared& prepared = Prepare();
  synth.setBankChunk(prepared.chunk.data(), prepared.chunk.size());
  float buf[4][32];
  float* outs[4] = {buf[0], buf[1], buf[2], buf[3]};
  for (int k = 0; k < keys; ++k) synth.MidiIn(0x90, kHeldKeys[k], 100, 0);
  const double coreBlocksPerHostBlock = kBlock * 31250.0 / kPeerRate / 32.0;
  const int settle = static_cast<int>(settleBlocks * coreBlocksPerHostBlock);
  const int measured = static_cast<int>(blocks * coreBlocksPerHostBlock);
  double sum = 0;
  for (int block = 0; block < settle + measured; ++block) {
    synth.ProcessReplacing(nullptr, outs, 32);
    if (block >= settle) sum += engines.Voice().ActiveVoiceCount();
  }
  return sum / measured;
}

struct HeldRig {
  std::unique_ptr<HostPlugin> plugin;
  std::vector<float> out[4];
  float* outs[4] = {};
  VstMidiEvent midi[kMaxHeld] = {};
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[kMaxHeld];
  } events{};

  bool Open(const char* path, const std::vector<uint8_t>* chunk, int keys)
  {
    std::string error;
    plugin = HostPlugin::Load(path, HostConfig{}, &error);
    if (!plugin) return false;
    plugin->SetSampleRate(kPeerRate);
    plugin->SetBlockSize(kBlock);
    if (chunk && !plugin->SetChunk(false, *chunk, &error)) return false;
    plugin->Resume();
    for (int c = 0; c < 4; ++c) {
      out[c].assign(kBlock, 0.0f);
      outs[c] = out[c].data();
    }
    for (int k = 0; k < keys; ++k) {
      VstMidiEvent& e = midi[k];
      e.type = kVstMidiType;
      e.byteSize = sizeof e;
      e.deltaFrames = k;
      e.midiData[0] = static_cast<char>(0x90);
      e.midiData[1] = static_cast<char>(kHeldKeys[k]);
      e.midiData[2] = 100;
      events.events[k] = reinterpret_cast<VstEvent*>(&e);
    }
    events.numEvents = keys;
    plugin->Dispatch(effProcessEvents, 0, 0, &events);
    for (int i = 0; i < kSettleBlocks; ++i) Block();  // past the attacks
    return true;
  }
  void Block()
  {
    AEffect* e = plugin->effect();
    e->processReplacing(e, nullptr, outs, kBlock);
  }
  double Time(int blocks)
  {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < blocks; ++i) Block();
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(out[0][kBlock - 1]);
    return std::chrono::duration<double>(t1 - t0).count();
  }
};

bool OpenAmsynth(HeldRig& rig, int keys)
{
  // It keeps its settings under HOME: give it a scratch one.
  static const std::string home = [] {
    std::string h = "/tmp/gfbench-home-" + std::to_string(::getpid());
    for (const char* sub : {"", "/.local", "/.local/share", "/.config"}) ::mkdir((h + sub).c_str(), 0700);
    return h;
  }();
  ::setenv("HOME", home.c_str(), 1);
  return rig.Open(kAmsynth, nullptr, keys);
}


void BM_PerVoiceAgainstAmsynth(benchmark::State& state)
{
  struct stat st{};
  if (::stat(kAmsynth, &st) != 0) {
    state.SkipWithError("amsynth is not installed (Debian package amsynth)");
    return;
  }
  const Prepared& prepared = Prepare();
  const int keys[2] = {8, 32};
  const int blocks = 200;
  const double gfVoices[2] = {GlideformerVoices(keys[0], kSettleBlocks, blocks),
                              GlideformerVoices(keys[1], kSettleBlocks, blocks)};
  double gf[2] = {0, 0}, am[2] = {0, 0};
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      HeldRig g, a;
      if (!g.Open(kPlugin, &prepared.chunk, keys[i])) {
        state.SkipWithError("the plug-in did not load or refused the bank");
        return;
      }
      if (!OpenAmsynth(a, keys[i])) {
        state.SkipWithError("amsynth did not load");
        return;
      }
      gf[i] += g.Time(blocks);
      am[i] += a.Time(blocks);
    }
  }
  const double frames = static_cast<double>(state.iterations()) * blocks * kBlock;
  const double gfPerVoice = gf[1] / (frames * gfVoices[1]), amPerVoice = am[1] / (frames * keys[1]);
  const double gfAdded = (gf[1] - gf[0]) / (frames * (gfVoices[1] - gfVoices[0]));
  const double amAdded = (am[1] - am[0]) / (frames * (keys[1] - keys[0]));
  state.counters["gf_voices"] = gfVoices[1];
  state.counters["gf_ns_per_voice_frame"] = gfPerVoice * 1e9;
  state.counters["amsynth_ns_per_voice_frame"] = amPerVoice * 1e9;
  state.counters["gf_over_amsynth"] = gfPerVoice / amPerVoice;
  state.counters["gf_ns_added_per_voice"] = gfAdded * 1e9;
  state.counters["amsynth_ns_added_per_voice"] = amAdded * 1e9;
  state.counters["added_gf_over_amsynth"] = gfAdded / amAdded;
  state.SetLabel(std::string(GFFxTypeName(prepared.fx1)) + " > " + GFFxTypeName(prepared.fx2) +
                 "; amsynth, default program");
}
BENCHMARK(BM_PerVoiceAgainstAmsynth)->Iterations(3)->Unit(benchmark::kMillisecond);

// A host thread loads the bank chunk again and again (a pause between loads,
// as a host between two requests); the benchmark thread stands in for the
// audio thread and takes the core lock over and over, spinning on it rather
// than sleeping, so that its longest wait is the longest the load held the
// lock and not the time a sleeping thread takes to wake. One iteration
// covers 50 loads.
void BM_BankChunkLoadLockHold(benchmark::State& state)
{
  using Clock = std::chrono::steady_clock;
  constexpr int kLoadsPerIteration = 50;
  const Prepared& prepared = Prepare();
  CGFCore core;
  if (!core.IsValid()) {
    state.SkipWithError("the core did not build");
    return;
  }
  CVruSemaphore* lock = core.GetLock();
  std::atomic<bool> stop{false}, refused{false};
  std::atomic<int> loads{0};
  std::atomic<int64_t> loadNs{0};
  std::thread host([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const auto t0 = Clock::now();
      if (!core.SetBankChunk(prepared.chunk.data(), static_cast<int>(prepared.chunk.size()))) {
        refused = true;
        break;
      }
      loadNs += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
      ++loads;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  // Waits of more than a few microseconds met the load holding the lock.
  constexpr int64_t kMetALoadNs = 3000;
  int64_t longest = 0, total = 0, waits = 0, metTotal = 0, met = 0;
  for (auto _ : state) {
    const int until = loads.load() + kLoadsPerIteration;
    while (loads.load(std::memory_order_relaxed) < until && !refused.load(std::memory_order_relaxed)) {
      const auto t0 = Clock::now();
      while (!lock->TryWait()) {
      }
      lock->Release();
      const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
      longest = std::max(longest, ns);
      total += ns;
      ++waits;
      if (ns > kMetALoadNs) {
        metTotal += ns;
        ++met;
      }
    }
  }
  stop = true;
  host.join();
  if (refused.load() || loads.load() == 0) {
    state.SkipWithError("the core refused the bank chunk");
    return;
  }
  state.counters["longest_wait_us"] = static_cast<double>(longest) / 1000.0;
  state.counters["mean_wait_us"] = waits ? static_cast<double>(total) / static_cast<double>(waits) / 1000.0 : 0.0;
  state.counters["mean_held_wait_us"] = met ? static_cast<double>(metTotal) / static_cast<double>(met) / 1000.0 : 0.0;
  state.counters["load_us"] = static_cast<double>(loadNs.load()) / loads.load() / 1000.0;
  state.counters["loads"] = loads.load();
}
BENCHMARK(BM_BankChunkLoadLockHold)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
