// Cost of the voice engine with all 32 voices sounding: multisample and
// single-cycle waves, filters and envelopes moving, LFOs, a mix envelope and
// wave sequences, rendered in the core's 32-sample blocks into buses A-D,
// on each path of the per-sample work this processor can run (0 scalar,
// 1 SSE2, 2 AVX2).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/glideformer_voice/GfVoiceScene.h"
#include "glideformer/voice/GFVoiceEngine.h"

namespace {

using gfscene::BenchHost;
using gfscene::Scene;

bool UsePath(benchmark::State& state, GFVoicePath* path)
{
  *path = static_cast<GFVoicePath>(state.range(0));
  if (!GFVoicePathAvailable(*path)) {
    state.SkipWithError((std::string("the ") + GFVoicePathName(*path) + " path is not available on this processor").c_str());
    return false;
  }
  state.SetLabel(GFVoicePathName(*path));
  return true;
}

void BM_Engine32Voices(benchmark::State& state)
{
  GFVoicePath path;
  if (!UsePath(state, &path)) return;
  Scene scene(path);
  const int voices = scene.engine.ActiveVoiceCount();
  int64_t samples = 0;
  for (auto _ : state) {
    scene.engine.Render(nullptr, scene.bus[0], scene.bus[1], scene.bus[2], scene.bus[3], 32);
    benchmark::DoNotOptimize(scene.bus[0][31]);
    samples += 32;
  }
  state.counters["voices"] = voices;
  // Time per voice-sample, and audio seconds rendered per second of CPU.
  state.counters["s_per_voice_sample"] =
      benchmark::Counter(static_cast<double>(samples) * voices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(samples) / 31250.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Engine32Voices)->ArgName("path")->DenseRange(0, 2)->MinTime(2.0);

void BM_EngineIdle(benchmark::State& state)
{
  GFVoicePath path;
  if (!UsePath(state, &path)) return;
  BenchHost host;
  CGFVoiceEngine engine(&host);
  engine.SetPath(path);
  engine.SetPerformanceSource(&host.perfPtr);
  float bus[4][32];
  for (auto _ : state) {
    engine.Render(nullptr, bus[0], bus[1], bus[2], bus[3], 32);
    benchmark::DoNotOptimize(bus[0][31]);
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 32 / 31250.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineIdle)->ArgName("path")->DenseRange(0, 2);

}  // namespace
