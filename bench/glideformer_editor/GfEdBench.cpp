// The cost of the editor's 16 ms tick on the editor thread, headless: with
// nothing to do, with the select page redrawn, with incoming notes shown on
// the keyboard, and with every page redrawn.
#include <benchmark/benchmark.h>

#include <memory>

#include "glideformer/GFCreate.h"
#include "glideformer/editor/GFLayerLowerLcd.h"
#include "glideformer/editor/GFVstEditor.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/shell/GFVst.h"
#include "platform/gui/headless.h"

namespace {

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The plug-in with its editor open in a headless host window nobody pumps.
struct OpenEditor {
  OpenEditor()
  {
    PlatHeadlessUseTestClock(true);
    effect = GFCreatePlugin(Host);
    vst = static_cast<CGFVst*>(static_cast<AudioEffect*>(effect->object));
    editor = static_cast<CGFVstEditor*>(vst->getEditor());
    host = PlatHeadlessCreateHostWindow(792, 452);
    effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f);
    Tick();
  }
  ~OpenEditor()
  {
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    PlatHeadlessDestroyHostWindow(host);
    PlatHeadlessUseTestClock(false);
  }
  void Tick()
  {
    PlatHeadlessAdvance(16);
    editor->OnIdle();
  }
  CGFCore* core() { return static_cast<CGFCore*>(vst->GetCore()); }
  AEffect* effect = nullptr;
  CGFVst* vst = nullptr;
  CGFVstEditor* editor = nullptr;
  PlatWindowHandle host = nullptr;
};

void BM_TickIdle(benchmark::State& state)
{
  OpenEditor e;
  for (auto _ : state) e.Tick();
}
BENCHMARK(BM_TickIdle);

void BM_TickSelectPageRedrawn(benchmark::State& state)
{
  OpenEditor e;
  for (auto _ : state) {
    e.editor->GetLowerPage()->RequestRefresh(false);
    e.Tick();
  }
}
BENCHMARK(BM_TickSelectPageRedrawn);

void BM_TickSixteenNotesShown(benchmark::State& state)
{
  OpenEditor e;
  int round = 0;
  for (auto _ : state) {
    const bool on = (round++ & 1) == 0;
    for (int n = 0; n < 16; ++n) e.core()->MidiIn(0x90, 40 + 3 * n, on ? 100 : 0, 0);
    e.Tick();
  }
}
BENCHMARK(BM_TickSixteenNotesShown);

void BM_TickEveryPageRedrawn(benchmark::State& state)
{
  OpenEditor e;
  for (auto _ : state) {
    e.editor->RequestRefreshAll(false);
    e.Tick();
  }
}
BENCHMARK(BM_TickEveryPageRedrawn);

}  // namespace
