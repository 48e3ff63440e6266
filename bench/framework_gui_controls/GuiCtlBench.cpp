// The inner loops of the user interface: composing a full editor-sized layer
// into the back buffer, control frames, per-channel maximum, clearing and a
// 1.5-pixel envelope line.
#include <benchmark/benchmark.h>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruContext.h"

namespace {

constexpr int kWidth = 792;  // the Glideformer editor
constexpr int kHeight = 452;

void FillPattern(CVruBmp& bmp)
{
  uint32_t* p = bmp.GetPixels();
  for (int i = 0; i < bmp.GetWidth() * bmp.GetHeight(); ++i)
    p[i] = (static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFFu) | (static_cast<uint32_t>(i % 256) << 24);
}

void BM_ComposeLayer(benchmark::State& state)
{
  CVruOffscreenContext back(kWidth, kHeight);
  CVruOffscreenContext layer(kWidth, kHeight);
  FillPattern(*layer.GetBitmap());
  for (auto _ : state) {
    layer.CopyTo(&back, 0, 0, kWidth, kHeight, 0, 0);
    benchmark::DoNotOptimize(back.GetBitmap()->GetPixels());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ComposeLayer);

void BM_ControlFrame(benchmark::State& state)
{
  CVruOffscreenContext page(kWidth, kHeight);
  CVruBmp strip;
  strip.Create(40, 40 * 64);
  FillPattern(strip);
  int frame = 0;
  for (auto _ : state) {
    page.ClearRect(100, 100, 40, 40);
    page.DrawBitmap(100, 100, 40, 40, &strip, 0, (frame++ & 63) * 40);
  }
  state.SetItemsProcessed(state.iterations() * 40 * 40);
}
BENCHMARK(BM_ControlFrame);

void BM_MaxAndClear(benchmark::State& state)
{
  CVruOffscreenContext back(kWidth, kHeight);
  CVruBmp src;
  src.Create(kWidth, kHeight);
  FillPattern(src);
  for (auto _ : state) {
    back.DrawBitmapMax(0, 0, kWidth, kHeight, &src, 0, 0);
    back.ClearRect(0, 0, kWidth, kHeight);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MaxAndClear);

void BM_EnvelopeLine(benchmark::State& state)
{
  CVruOffscreenContext page(400, 200);
  page.SetPenWidth(1.5f);
  page.SetPenColor(0xFFFFC000u);
  for (auto _ : state) {
    page.MoveTo(0.0f, 199.0f);
    page.LineTo(120.5f, 10.25f);
    page.LineTo(260.0f, 80.0f);
    page.LineTo(399.0f, 199.0f);
  }
}
BENCHMARK(BM_EnvelopeLine);

}  // namespace
