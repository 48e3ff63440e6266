// An open editor at rest, as a host shows it: each product's editor in a
// host's X11 window under a private Xvfb, the host pumping its window and
// calling effEditIdle 50 times a second, nobody touching anything. Each
// iteration is one second; the counters are what the clients of the display
// sent the server in it (requests, new connections, counted with the
// RECORD extension) and the process's processor time. At rest an editor
// should send nothing and open nothing. The rack is measured on each of
// its pages (the hosted Corvane's and RV-70's editors, the Combination
// page), reached as a user reaches them: the program that plays both
// synthesizers chosen, the header's mode button clicked. The host alone
// (its window pumped, no editor) is measured too, as what the others
// include.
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

// Xlib last: its macros would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

double CpuSeconds()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Where the editor is shown and what is picked before measuring.
struct Scene {
  const char* library;  // null: the host's window alone
  int program = -1;     // chosen (and played for a moment, so the rack switches to it) before the editor opens
  int modeButton = -1;  // the rack's header button clicked once the editor is open (0 Performance .. 3 Combination)
};

// The rack's header: the mode buttons, 100 x 12 pixels from (4, 4) on, at
// 104-pixel steps (the Combination button one pixel before its step).
constexpr int kModeButtonX[] = {4, 108, 212, 315};

// A click at a point of the host's window, as the user's pointer makes it.
bool Click(const std::string& display, PlatNativeWindow* top, int x, int y)
{
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const Window win = static_cast<Window>(reinterpret_cast<uintptr_t>(top->Handle()));
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(d, win, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, -1, rx, ry, 0);
  XTestFakeButtonEvent(d, 1, True, 0);
  XTestFakeButtonEvent(d, 1, False, 0);
  // The pointer leaves the editor, as a user's hand leaves the mouse.
  XTestFakeMotionEvent(d, -1, 0, 0, 0);
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

// A checksum of what the server shows in the host's window.
uint64_t Shown(const std::string& display, PlatNativeWindow* top, int width, int height)
{
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  const Window win = static_cast<Window>(reinterpret_cast<uintptr_t>(top->Handle()));
  uint64_t h = 1469598103934665603ull;
  if (XImage* img = XGetImage(d, win, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap)) {
    for (int y = 0; y < height; y += 3)
      for (int x = 0; x < width; x += 3) h = (h ^ XGetPixel(img, x, y)) * 1099511628211ull;
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  return h;
}

void EditorAtRest(benchmark::State& state, Scene scene)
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
  std::unique_ptr<HostPlugin> plugin;
  int width = 640, height = 480;
  if (scene.library) {
    plugin = HostPlugin::Load(std::string(NIMBRA_PLUGIN_DIR) + "/" + scene.library, config, &error);
    if (!plugin) {
      state.SkipWithError(error.c_str());
      return;
    }
    plugin->SetSampleRate(44100.0);
    plugin->SetBlockSize(512);
    if (scene.program >= 0) {
      // A program change completes after a moment of audio.
      plugin->SetProgram(scene.program);
      plugin->Resume();
      std::vector<std::vector<float>> out;
      HostRenderToBuffers(*plugin, {}, 8820, {}, &out, &error);
      plugin->Suspend();
    }
    ERect* rect = nullptr;
    plugin->Dispatch(effEditGetRect, 0, 0, &rect);
    if (rect) width = rect->right - rect->left, height = rect->bottom - rect->top;
  }
  const std::string title = scene.library ? scene.library : "host";
  std::unique_ptr<PlatNativeWindow> top(PlatCreateTopLevelWindow(PlatBackend::kX11, title.c_str(), 20, 20, width, height, nullptr));
  if (!top || (plugin && !plugin->Dispatch(effEditOpen, 0, 0, top->Handle()))) {
    state.SkipWithError("the editor did not open");
    return;
  }
  top->Show();
  auto host = [&](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      top->PumpEvents(20);
      if (plugin) plugin->Dispatch(effEditIdle);
    }
  };
  host(2000);  // opened, laid out, painted
  if (scene.modeButton >= 0) {
    const uint64_t before = Shown(server.DisplayName(), top.get(), width, height);
    Click(server.DisplayName(), top.get(), kModeButtonX[scene.modeButton] + 50, 10);
    host(2000);
    if (Shown(server.DisplayName(), top.get(), width, height) == before) {
      state.SkipWithError("the page did not open");
      return;
    }
  }
  double requests = 0, connections = 0, cpu = 0;
  std::string summary;
  for (auto _ : state) {
    TestXRequestCounter counter;
    if (!counter.Start(server.DisplayName())) {
      state.SkipWithError("the server records nothing");
      break;
    }
    const double before = CpuSeconds();
    host(1000);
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
  if (plugin) plugin->Dispatch(effEditClose);
  top.reset();
}

// The rack's eighth program plays Corvane as Synth1 and RV-70 as Synth2.
constexpr int kBothSynths = 8;

BENCHMARK_CAPTURE(EditorAtRest, HostAlone, Scene{nullptr})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAtRest, Glideformer, Scene{"Glideformer.so"})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAtRest, Corvane, Scene{"Corvane.so"})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAtRest, Quorumrack, Scene{"Quorumrack.so"})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAtRest, QuorumrackCorvanePage, Scene{"Quorumrack.so", kBothSynths, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAtRest, QuorumrackRv70Page, Scene{"Quorumrack.so", kBothSynths, 2})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EditorAtRest, QuorumrackCombinationPage, Scene{"Quorumrack.so", kBothSynths, 3})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
