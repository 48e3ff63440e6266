// The six-voice engine at 44,100 Hz in 512-frame blocks: real-time factor
// and cost per voice-sample with the arpeggiator and the effect on, in the
// scalar and the SSE2 build; the cost after a release against silence (no
// denormal slowdown); and, side by side in the same run, the same MIDI
// rendered by Debian's amsynth through the offline host, with the ratio of
// the two costs per voice.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "corvane/engine/CorvaneEngine.h"
#include "corvane/engine/CzEngineState.h"
#include "tools/host/host.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
const int kKeys[6] = {48, 52, 55, 60, 64, 67};
const char* const kAmsynth = "/usr/lib/vst/amsynth_vst.so";

// A full sound: pulse-width modulation with a sub oscillator, a resonant
// filter swept by the envelope and the MG, the ensemble effect.
void Program(CCorvaneEngine& e, bool arpeggio)
{
  e.SetParameter(0, ENG_VOICES_TOTAL, 5.0f / 32.0f);  // 6 voices, one per key
  e.SetParameter(0, ENG_VOICES_UNISON, 0.0f);
  e.SetParameter(0, ENG_VCO_OCTAVE, 0.5f);
  e.SetParameter(0, ENG_VCO_WAVE, 1.0f);
  e.SetParameter(0, ENG_PWM_SPEED, 0.5f);
  e.SetParameter(0, ENG_SUB_OSC, 0.5f);
  e.SetParameter(0, ENG_CUTOFF, 0.55f);
  e.SetParameter(0, ENG_RESONANCE, 0.6f);
  e.SetParameter(0, ENG_EG_INTENSITY, 0.7f);
  e.SetParameter(0, ENG_KBD_TRACK, 2.0f / 3.0f);
  e.SetParameter(0, ENG_EG_SUSTAIN, 0.8f);
  e.SetParameter(0, ENG_EG_RELEASE, 0.3f);
  e.SetParameter(0, ENG_MG_DEST, 0.5f);
  e.SetParameter(0, ENG_MG_LEVEL, 0.2f);
  e.SetParameter(0, ENG_MG_FREQ, 0.4f);
  e.SetParameter(0, ENG_PITCH_BEND, 0.5f);
  e.SetParameter(0, ENG_TUNE, 0.5f);
  e.SetParameter(0, ENG_FX_MODE, 1.0f);  // ensemble
  e.SetParameter(0, ENG_FX_SPEED, 0.4f);
  e.SetParameter(0, ENG_FX_SPREAD, 1.0f);
  e.SetParameter(0, ENG_ANALOG, 0.3f);
  if (arpeggio) {
    e.SetParameter(0, ENG_ARPEGGIO, 1.0f);
    e.SetParameter(0, ENG_ARP_SPEED, 0.8f);
    e.SetParameter(0, ENG_ARP_RANGE, 0.5f);
    e.SetParameter(0, ENG_ARP_MODE, 0.0f);
  }
}

std::unique_ptr<CCorvaneEngine> Engine(CzEngineBuild build, bool arpeggio)
{
  CzEngineOptions o;
  o.build = build;
  o.seeded = true;
  o.seed = 11;
  auto e = std::make_unique<CCorvaneEngine>(static_cast<float>(kRate), 6, o);
  Program(*e, arpeggio);
  return e;
}

struct Buffers {
  std::vector<float> l = std::vector<float>(kBlock), r = std::vector<float>(kBlock);
  float* out[2] = {l.data(), r.data()};
};

// Held keys, one of them struck again in every block (or only held).
struct Passage {
  int voices = 6;
  bool retrigger = true;
  int next = 0;
  template <class Send>
  void Start(Send send)
  {
    for (int k = 0; k < voices; ++k) send(k, 0x90, kKeys[k], 100);
  }
  template <class Send>
  void Block(Send send)
  {
    if (!retrigger) return;
    const int key = kKeys[next];
    send(3, 0x80, key, 0);
    send(4, 0x90, key, 90 + next * 5);
    next = (next + 1) % voices;
  }
};

void CorvaneSend(CCorvaneEngine& e, int frame, int status, int key, int velocity)
{
  if (status == 0x90)
    e.QueueNote(frame, key, velocity);
  else
    e.QueueNoteOff(frame, key, 0);
}

// Seconds spent rendering `blocks` blocks of the passage, and the mean of
// the sounding voices after each block.
double TimeCorvane(CCorvaneEngine& e, Passage& p, int blocks, double* meanVoices)
{
  Buffers b;
  double voices = 0.0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < blocks; ++i) {
    p.Block([&](int f, int s, int k, int v) { CorvaneSend(e, f, s, k, v); });
    e.ProcessReplacing(nullptr, b.out, kBlock);
    voices += e.State().activeVoices;
  }
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(b.l[kBlock - 1]);
  if (meanVoices) *meanVoices = voices / blocks;
  return std::chrono::duration<double>(t1 - t0).count();
}

void ReportRate(benchmark::State& state, double frames, double seconds, double voices)
{
  state.counters["realtime_x"] = frames / kRate / seconds;
  state.counters["voices"] = voices;
  state.counters["ns_per_voice_sample"] = voices > 0 ? seconds * 1e9 / (frames * voices) : 0.0;
  state.counters["ns_per_sample"] = seconds * 1e9 / frames;
}

// build: 0 scalar, 2 SSE2; arpeggio on or off; keys held.
void BM_CorvaneEngine(benchmark::State& state)
{
  const CzEngineBuild build = static_cast<CzEngineBuild>(state.range(0));
  const bool arp = state.range(1) != 0;
  auto e = Engine(build, arp);
  Passage p;
  p.voices = static_cast<int>(state.range(2));
  p.retrigger = p.voices > 1;
  Buffers b;
  p.Start([&](int f, int s, int k, int v) { CorvaneSend(*e, f, s, k, v); });
  for (int i = 0; i < 40; ++i) e->ProcessReplacing(nullptr, b.out, kBlock);  // settle
  double seconds = 0.0, voices = 0.0, frames = 0.0;
  for (auto _ : state) {
    double v = 0.0;
    seconds += TimeCorvane(*e, p, 8, &v);
    voices += v;
    frames += 8.0 * kBlock;
  }
  ReportRate(state, frames, seconds, voices / static_cast<double>(state.iterations()));
  state.SetLabel(std::string(build == CzEngineBuild::Scalar ? "scalar" : "sse2") + (arp ? ", arpeggio" : "") +
                 ", ensemble");
}
BENCHMARK(BM_CorvaneEngine)
    ->ArgNames({"build", "arp", "keys"})
    ->Args({2, 1, 6})
    ->Args({0, 1, 6})
    ->Args({2, 0, 6})
    ->Args({2, 0, 1})
    ->Args({0, 0, 6})
    ->Unit(benchmark::kMicrosecond);

// After every voice has been released and has died, only the effect runs:
// it must cost what it costs on an engine that never played (no denormal
// numbers in the decaying filter, effect or envelope states).
void BM_CorvaneAfterRelease(benchmark::State& state)
{
  const CzEngineBuild build = static_cast<CzEngineBuild>(state.range(0));
  const bool played = state.range(1) != 0;
  auto e = Engine(build, false);
  e->SetParameter(0, ENG_FX_MODE, 0.3f);  // chorus: its high-passes and lines decay after the notes
  Buffers b;
  if (played) {
    for (int k : kKeys) e->QueueNote(0, k, 110);
    for (int i = 0; i < 200; ++i) e->ProcessReplacing(nullptr, b.out, kBlock);
    for (int k : kKeys) e->QueueNoteOff(0, k, 0);
    for (int i = 0; i < 2000 && e->State().activeVoices > 0; ++i) e->ProcessReplacing(nullptr, b.out, kBlock);
    for (int i = 0; i < 400; ++i) e->ProcessReplacing(nullptr, b.out, kBlock);  // tails fall far below audibility
  }
  double frames = 0.0;
  for (auto _ : state) {
    e->ProcessReplacing(nullptr, b.out, kBlock);
    benchmark::DoNotOptimize(b.l[kBlock - 1]);
    frames += kBlock;
  }
  state.counters["ns_per_sample"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert) ;
  state.counters["voices"] = e->State().activeVoices;
  state.SetLabel(std::string(build == CzEngineBuild::Scalar ? "scalar" : "sse2") +
                 (played ? ", after release" : ", never played"));
}
BENCHMARK(BM_CorvaneAfterRelease)
    ->ArgNames({"build", "played"})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// The peer.

bool AmsynthPresent()
{
  struct stat st{};
  return ::stat(kAmsynth, &st) == 0;
}

struct Peer {
  std::unique_ptr<HostPlugin> plugin;
  Buffers b;
  VstMidiEvent midi[8] = {};
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[8];
  } events{};

  bool Open()
  {
    // It keeps its settings under HOME: give it a scratch one.
    static const std::string home = [] {
      std::string h = "/tmp/czbench-home-" + std::to_string(::getpid());
      for (const char* sub : {"", "/.local", "/.local/share", "/.config"}) ::mkdir((h + sub).c_str(), 0700);
      return h;
    }();
    ::setenv("HOME", home.c_str(), 1);
    std::string error;
    plugin = HostPlugin::Load(kAmsynth, HostConfig{}, &error);
    if (!plugin) return false;
    plugin->SetSampleRate(kRate);
    plugin->SetBlockSize(kBlock);
    plugin->Resume();
    return true;
  }
  template <class Fill>
  void Block(Fill fill)
  {
    int n = 0;
    auto send = [&](int frame, int status, int key, int velocity) {
      VstMidiEvent& e = midi[n];
      e = VstMidiEvent{};
      e.type = kVstMidiType;
      e.byteSize = sizeof e;
      e.deltaFrames = frame;
      e.midiData[0] = static_cast<char>(status);
      e.midiData[1] = static_cast<char>(key);
      e.midiData[2] = static_cast<char>(velocity);
      events.events[n] = reinterpret_cast<VstEvent*>(&e);
      ++n;
    };
    fill(send);
    if (n > 0) {
      events.numEvents = n;
      plugin->Dispatch(effProcessEvents, 0, 0, &events);
    }
    AEffect* e = plugin->effect();
    e->processReplacing(e, nullptr, b.out, kBlock);
  }
};

double TimePeer(Peer& peer, Passage& p, int blocks)
{
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < blocks; ++i) peer.Block([&](auto send) { p.Block(send); });
  const auto t1 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(peer.b.l[kBlock - 1]);
  return std::chrono::duration<double>(t1 - t0).count();
}

void BM_AmsynthPeer(benchmark::State& state)
{
  if (!AmsynthPresent()) {
    state.SkipWithError("amsynth is not installed (Debian package amsynth)");
    return;
  }
  Peer peer;
  if (!peer.Open()) {
    state.SkipWithError("amsynth did not load");
    return;
  }
  Passage p;
  p.voices = static_cast<int>(state.range(0));
  p.retrigger = p.voices > 1;
  peer.Block([&](auto send) { p.Start(send); });
  for (int i = 0; i < 40; ++i) peer.Block([](auto) {});
  double seconds = 0.0, frames = 0.0;
  for (auto _ : state) {
    seconds += TimePeer(peer, p, 8);
    frames += 8.0 * kBlock;
  }
  ReportRate(state, frames, seconds, p.voices);
  state.SetLabel("amsynth, default program");
}
BENCHMARK(BM_AmsynthPeer)->ArgNames({"keys"})->Arg(6)->Arg(1)->Unit(benchmark::kMicrosecond);

// Both in turn, in the same run, on the same held keys: the peer's cost per
// voice-sample over ours (the whole cost shared among six voices, and the
// cost a voice adds between one key and six).
void BM_PerVoiceRatio(benchmark::State& state)
{
  if (!AmsynthPresent()) {
    state.SkipWithError("amsynth is not installed (Debian package amsynth)");
    return;
  }
  const int blocks = 200;
  double cz[2] = {0, 0}, am[2] = {0, 0}, czVoices[2] = {0, 0};
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      const int keys = i == 0 ? 1 : 6;
      auto e = Engine(CzEngineBuild::Auto, false);
      Passage pc;
      pc.voices = keys;
      pc.retrigger = false;
      Buffers b;
      pc.Start([&](int f, int s, int k, int v) { CorvaneSend(*e, f, s, k, v); });
      for (int n = 0; n < 40; ++n) e->ProcessReplacing(nullptr, b.out, kBlock);
      double v = 0.0;
      cz[i] += TimeCorvane(*e, pc, blocks, &v);
      czVoices[i] = v;

      Peer peer;
      if (!peer.Open()) {
        state.SkipWithError("amsynth did not load");
        return;
      }
      Passage pa;
      pa.voices = keys;
      pa.retrigger = false;
      peer.Block([&](auto send) { pa.Start(send); });
      for (int n = 0; n < 40; ++n) peer.Block([](auto) {});
      am[i] += TimePeer(peer, pa, blocks);
    }
  }
  const double frames = static_cast<double>(state.iterations()) * blocks * kBlock;
  const double czPerVoice = cz[1] / (frames * czVoices[1]);
  const double amPerVoice = am[1] / (frames * 6.0);
  const double czAdded = (cz[1] - cz[0]) / (frames * (czVoices[1] - czVoices[0]));
  const double amAdded = (am[1] - am[0]) / (frames * 5.0);
  state.counters["corvane_ns_per_voice_sample"] = czPerVoice * 1e9;
  state.counters["amsynth_ns_per_voice_sample"] = amPerVoice * 1e9;
  state.counters["amsynth_over_corvane"] = amPerVoice / czPerVoice;
  state.counters["corvane_ns_added_per_voice"] = czAdded * 1e9;
  state.counters["amsynth_ns_added_per_voice"] = amAdded * 1e9;
  state.counters["added_amsynth_over_corvane"] = amAdded / czAdded;
}
BENCHMARK(BM_PerVoiceRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
