// The rack's whole chain at 44,100 Hz in 512-frame blocks with Corvane
// playing both parts (a six-note chord each), through the NRB-Q inserts and
// master effects and the three Faderbanks: the cost per host frame, and the
// chain's own overhead (lock, time information, runs, song and switch checks,
// wiring) against the same hosted plug-ins run alone, call by call, on the
// same buffers in the same run. And what a hosted plug-in's request for the
// time costs off the audio thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/quorumrack_host/QrHostBenchRack.h"
#include "platform/msgloop/PlatMsgLoop.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;

struct Rack {
  Rack()
  {
    engine = QrBenchOpenRack(&loop, "qrhost-bench-Quorumrack.so", kRate, kBlock, [](QuorumrackEffect*) { return true; });
    if (!engine) return;
    engine->SelectSynths(SynthPair{kSynthCorvane, kSynthCorvane});
    Render(8);  // past the switch
    for (uint8_t key : {48, 52, 55, 60, 64, 67}) {
      engine->SendMidi(0, 0x90, 1, key, 100, MidiRoute::kPlugins);      // Synth1's channel
      engine->SendMidi(0, 0x90, 2, key + 7, 100, MidiRoute::kPlugins);  // Synth2's channel
    }
    Render(40);  // into the sustain
  }
  ~Rack() { QrBenchCloseRack(engine); }
  void Render(int blocks)
  {
    AEffect* e = engine->getAeffect();
    float* o[2] = {out[0].data(), out[1].data()};
    for (int b = 0; b < blocks; ++b) e->processReplacing(e, nullptr, o, kBlock);
  }

  PlatMsgLoop loop;
  QuorumrackEffect* engine = nullptr;
  std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
};

// The hosted plug-ins of the chain, each called as the chain calls it, on
// buffers of the same wiring, without the engine around them.
struct Alone {
  explicit Alone(QuorumrackEffect* engine)
  {
    for (int p = 0; p < kChainPositionCount; ++p) fx[p] = engine->GetChainEffect(p);
    for (auto& b : buffers) b.assign(kBlock, 0.0f);
    for (auto& h : host) h.assign(kBlock, 0.0f);
  }
  static void Run(AEffect* e, float** in, float** out) { e->processReplacing(e, in, out, kBlock); }
  // Nanoseconds spent in each of the eleven calls.
  void Pass(double* ns)
  {
    using Clock = std::chrono::steady_clock;
    float* b[10];
    for (int k = 0; k < 10; ++k) b[k] = buffers[k].data();
    float* h[2] = {host[0].data(), host[1].data()};
    float* b01[2] = {b[0], b[1]}, *b23[2] = {b[2], b[3]}, *b45[2] = {b[4], b[5]}, *b67[2] = {b[6], b[7]};
    float* in1[4] = {b[0], b[1], b[4], b[5]}, *out1[6] = {b[2], b[3], b[6], b[7], b[8], b[9]};
    float* in2[4] = {b[0], b[1], b[6], b[7]}, *out2[4] = {b[2], b[3], b[4], b[5]};
    float* in3[6] = {b[2], b[3], b[6], b[7], b[8], b[9]};
    struct Call {
      int position;
      float** in;
      float** out;
    };
    const Call calls[11] = {{kPosSynth1, h, b01},      {kPosSynth1Fx1, b01, b23}, {kPosSynth1Fx2, b23, b01},
                            {kPosSynth2, h, b45},      {kPosSynth2Fx1, b45, b67}, {kPosSynth2Fx2, b67, b45},
                            {kPosFaderbank1, in1, out1}, {kPosMasterFx1, b23, b01}, {kPosFaderbank2, in2, out2},
                            {kPosMasterFx2, b45, b67}, {kPosFaderbank3, in3, h}};
    for (const Call& c : calls) {
      const auto t0 = Clock::now();
      Run(fx[c.position], c.in, c.out);
      ns[c.position] += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
  }
  AEffect* fx[kChainPositionCount];
  std::vector<float> buffers[10];
  std::vector<float> host[2];
};

// The chain as the outer host calls it: cost per host frame.
void BM_ChainTwoCorvanes(benchmark::State& state)
{
  Rack rack;
  if (!rack.engine) {
    state.SkipWithError("the rack did not load its plug-ins");
    return;
  }
  AEffect* e = rack.engine->getAeffect();
  float* o[2] = {rack.out[0].data(), rack.out[1].data()};
  for (auto _ : state) {
    e->processReplacing(e, nullptr, o, kBlock);
    benchmark::DoNotOptimize(rack.out[0].data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainTwoCorvanes)->Unit(benchmark::kMicrosecond);

// The chain and its plug-ins alone, alternating block by block in one loop,
// so both see the same machine state; the difference is the chain's own cost.
void BM_ChainOverheadAgainstPluginsAlone(benchmark::State& state)
{
  Rack rack;
  if (!rack.engine) {
    state.SkipWithError("the rack did not load its plug-ins");
    return;
  }
  Alone alone(rack.engine);
  AEffect* e = rack.engine->getAeffect();
  float* o[2] = {rack.out[0].data(), rack.out[1].data()};
  using Clock = std::chrono::steady_clock;
  double chainNs = 0.0;
  double pluginNs[kChainPositionCount] = {};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    e->processReplacing(e, nullptr, o, kBlock);
    chainNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    alone.Pass(pluginNs);
    benchmark::DoNotOptimize(rack.out[0].data());
  }
  double sum = 0.0;
  for (double v : pluginNs) sum += v;
  const double frames = static_cast<double>(state.iterations()) * kBlock;
  state.counters["chain_ns_per_frame"] = chainNs / frames;
  state.counters["plugins_ns_per_frame"] = sum / frames;
  state.counters["overhead_ns_per_frame"] = (chainNs - sum) / frames;
  state.counters["overhead_pct"] = 100.0 * (chainNs - sum) / sum;
  state.counters["corvanes_ns_per_frame"] = (pluginNs[kPosSynth1] + pluginNs[kPosSynth2]) / frames;
  state.counters["mixers_ns_per_frame"] =
      (pluginNs[kPosFaderbank1] + pluginNs[kPosFaderbank2] + pluginNs[kPosFaderbank3]) / frames;
  state.counters["effects_ns_per_frame"] = (pluginNs[kPosSynth1Fx1] + pluginNs[kPosSynth1Fx2] + pluginNs[kPosSynth2Fx1] +
                                            pluginNs[kPosSynth2Fx2] + pluginNs[kPosMasterFx1] + pluginNs[kPosMasterFx2]) /
                                           frames;
}
BENCHMARK(BM_ChainOverheadAgainstPluginsAlone)->Unit(benchmark::kMicrosecond);

// A hosted plug-in asking for the time from a thread of its own (its editor's,
// say), which is handed a copy of its own: the cost of one request.
void BM_TimeAskedOffTheAudioThread(benchmark::State& state)
{
  Rack rack;
  if (!rack.engine) {
    state.SkipWithError("the rack did not load its plug-ins");
    return;
  }
  const audioMasterCallback master = AudioMasterThunkTable::Thunk(rack.engine->ThunkIndex());
  AEffect* fx = rack.engine->GetChainEffect(kPosMasterFx1);
  for (auto _ : state) benchmark::DoNotOptimize(master(fx, audioMasterGetTime, 0, 0, nullptr, 0.0f));
}
BENCHMARK(BM_TimeAskedOffTheAudioThread);

}  // namespace
