// Cost of the window's composition and presentation at the Glideformer
// editor's size (792 x 452): one full recomposition of three layers into the
// back buffer with its presentation, and the tick's plain repaint.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruWindow.h"
#include "framework/gui/VruWindowLayer.h"

namespace {

constexpr int kW = 792, kH = 452;

struct Filled : CVruWindowLayer {
  uint32_t colour;
  explicit Filled(uint32_t c) : colour(c) {}
  bool OnCreate() override
  {
    CVruBmp* bmp = GetOffscreenContext()->GetBitmap();
    for (int i = 0; i < bmp->GetWidth() * bmp->GetHeight(); ++i) bmp->GetPixels()[i] = colour;
    return true;
  }
};

void BM_RecomposeWholeWindow(benchmark::State& state)
{
  CVruWindow window;
  window.Create("bench", 0, 0, kW, kH, 0, nullptr, nullptr);
  Filled background(0xFF202020u), page(0x80FF8000u), overlay(0x400080FFu);
  background.Create(0, 0, kW, kH, &window);
  page.Create(0, 0, kW, kH, &window);
  overlay.Create(100, 100, 400, 200, &window);
  background.Show(false);
  page.Show(false);
  overlay.Show(false);
  for (auto _ : state) {
    window.UpdateRect(nullptr, true);
    window.PresentBackBuffer(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
  window.Destroy();
}
BENCHMARK(BM_RecomposeWholeWindow)->Unit(benchmark::kMicrosecond);

void BM_TickRepaint(benchmark::State& state)
{
  CVruWindow window;
  window.Create("bench", 0, 0, kW, kH, 0, nullptr, nullptr);
  for (auto _ : state) window.PresentBackBuffer(nullptr);
  state.SetItemsProcessed(state.iterations() * kW * kH);
  window.Destroy();
}
BENCHMARK(BM_TickRepaint)->Unit(benchmark::kMicrosecond);

void BM_HitTestThroughLayers(benchmark::State& state)
{
  CVruMouse::Initialize();
  CVruWindow window;
  window.Create("bench", 0, 0, kW, kH, 0, nullptr, nullptr);
  std::vector<Filled*> layers;
  for (int i = 0; i < state.range(0); ++i) {
    auto* l = new Filled(0xFF000000u);
    l->Create(i, i, 100, 100, &window);
    l->Show(false);
    layers.push_back(l);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(window.HitTestLayers(kVruMouseMove, CVruMouse::GetInstance(), 50, 50, 0));
  for (Filled* l : layers) {
    l->Destroy();
    delete l;
  }
  window.Destroy();
  CVruMouse::Uninitialize();
}
BENCHMARK(BM_HitTestThroughLayers)->Arg(4)->Arg(32);

}  // namespace
