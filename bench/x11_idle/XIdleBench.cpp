// An open editor at rest, as a host shows it: each product's editor in a
// host's X11 window under a private Xvfb, the host pumping its window and
// calling effEditIdle 50 times a second, nobody touching anything. Each
// iteration is one second; the counters are what the clients of the display
// sent the server in it (requests, new connections, counted with the
// RECORD extension) and the process's processor time. At rest an editor
// should send nothing and open nothing.
//   build/bin/XIdleBench [--benchmark_filter=Corvane]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/gui/native_window.h"
#include "tests/support/TestXvfb.h"
#include "tools/host/host.h"

namespace {

double CpuSeconds()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// What a host does while the user looks: its window pumped, the editor idled.
void Host(HostPlugin& plugin, PlatNativeWindow* top, int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    top->PumpEvents(20);
    plugin.Dispatch(effEditIdle);
  }
}

void EditorAtRest(benchmark::State& state, const char* library)
{
  const std::string xvfb = TestXvfb::Program();
  if (xvfb.empty()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  TestXvfb server;
  if (!server.Start(xvfb, "1280x1024x24")) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  HostConfig config;
  std::string error;
  std::unique_ptr<HostPlugin> plugin = HostPlugin::Load(std::string(NIMBRA_PLUGIN_DIR) + "/" + library, config, &error);
  if (!plugin) {
    state.SkipWithError(error.c_str());
    return;
  }
  plugin->SetSampleRate(44100.0);
  plugin->SetBlockSize(512);
  ERect* rect = nullptr;
  plugin->Dispatch(effEditGetRect, 0, 0, &rect);
  const int width = rect ? rect->right - rect->left : 640, height = rect ? rect->bottom - rect->top : 480;
  std::unique_ptr<PlatNativeWindow> top(PlatCreateTopLevelWindow(PlatBackend::kX11, library, 20, 20, width, height, nullptr));
  if (!top || !plugin->Dispatch(effEditOpen, 0, 0, top->Handle())) {
    state.SkipWithError("the editor did not open");
    return;
  }
  top->Show();
  Host(*plugin, top.get(), 2000);  // opened, laid out, painted
  double requests = 0, connections = 0, cpu = 0;
  std::string summary;
  for (auto _ : state) {
    TestXRequestCounter counter;
    if (!counter.Start(server.DisplayName())) {
      state.SkipWithError("the server records nothing");
      break;
    }
    const double before = CpuSeconds();
    Host(*plugin, top.get(), 1000);
    cpu += CpuSeconds() - before;
    counter.Stop();
    requests += static_cast<double>(counter.Requests());
    connections += static_cast<double>(counter.Connections());
    summary = counter.Summary();
  }
  state.counters["requests_per_s"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
  state.counters["connections_per_s"] = benchmark::Counter(connections, benchmark::Counter::kAvgIterations);
  state.counters["cpu_percent"] = benchmark::Counter(100.0 * cpu, benchmark::Counter::kAvgIterations);
  state.SetLabel(summary.substr(0, 120));
  plugin->Dispatch(effEditClose);
  top.reset();
}

BENCHMARK_CAPTURE(EditorAtRest, Glideformer, "Glideformer.so")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAtRest, Corvane, "Corvane.so")->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAtRest, Quorumrack, "Quorumrack.so")->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
