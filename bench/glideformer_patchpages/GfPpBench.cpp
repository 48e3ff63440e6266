// The cost of the patch pages on the editor thread, headless: a whole page
// redrawn (the patch page, its panel and the mix-envelope or modulation
// editor), and one drag step of each graph followed by the tick that draws it.
#include <benchmark/benchmark.h>

#include "glideformer/GFCreate.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFLayerLowerLcd.h"
#include "glideformer/editor/GFVstEditor.h"
#include "glideformer/patchpages/GFPatchPages.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/shell/GFVst.h"
#include "platform/gui/headless.h"

namespace {

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The plug-in with its editor open on a patch page whose part plays a 4osc
// patch, in a headless host window nobody pumps.
struct OpenPatchPage {
  explicit OpenPatchPage(int mode)
  {
    PlatHeadlessUseTestClock(true);
    effect = GFCreatePlugin(Host);
    vst = static_cast<CGFVst*>(static_cast<AudioEffect*>(effect->object));
    editor = static_cast<CGFVstEditor*>(vst->getEditor());
    host = PlatHeadlessCreateHostWindow(792, 452);
    effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f);
    window = PlatHeadlessChildren(host).back();
    CGFCore* core = static_cast<CGFCore*>(vst->GetCore());
    {
      CGFCore::Guard guard(*core);
      CGFSynth* synth = core->GetSynth();
      synth->setPartParameter(core->GetBank(), core->GetProgram(), 0, 0, 3);
      synth->setPartParameter(core->GetBank(), core->GetProgram(), 0, 1, 5);
      synth->setPatchParameter(3, 5, kPatchStructure, 2);
      // Where the drags grab: ramp amount 0, amplifier level 0 at 0, mix
      // point 0 in the middle of the plane.
      synth->setOscParameter(3, 5, 0, 69, 0);
      synth->setOscParameter(3, 5, 0, 37, 0);
      synth->setPatchParameter(3, 5, 4, 127);
      synth->setPatchParameter(3, 5, 9, 127);
    }
    editor->RequestMode(nullptr, mode);
    Tick();
    Tick();
  }
  ~OpenPatchPage()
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
  // One drag between two page points, the pointer going back and forth.
  void Drag(int x0, int y0, int x1, int y1, int round)
  {
    const bool out = (round & 1) == 0;
    PlatHeadlessMoveMouse(window, kGFLowerX + (out ? x1 : x0), kGFLowerY + (out ? y1 : y0));
  }
  AEffect* effect = nullptr;
  CGFVst* vst = nullptr;
  CGFVstEditor* editor = nullptr;
  PlatWindowHandle host = nullptr;
  PlatNativeWindow* window = nullptr;
};

void BM_PatchPageRedrawn(benchmark::State& state)
{
  OpenPatchPage p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    p.editor->GetLowerPage()->RequestRefresh(false);
    p.Tick();
  }
}
// Pitch, amplifier, envelope 1 and LFO 2 with the mix envelope; amplifier
// and filter with the modulation editor.
BENCHMARK(BM_PatchPageRedrawn)->Arg(5)->Arg(7)->Arg(9)->Arg(11)->Arg(13)->Arg(14);

// A graph grabbed at (x, y), then moved to (x2, y2) and back, one move and one
// tick per iteration.
void DragBench(benchmark::State& state, int mode, int x, int y, int x2, int y2)
{
  OpenPatchPage p(mode);
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(p.window, 0, kGFLowerX + x, kGFLowerY + y);
  int round = 0;
  for (auto _ : state) {
    p.Drag(x, y, x2, y2, round++);
    p.Tick();
  }
  PlatHeadlessRelease(p.window, 0, kGFLowerX + x, kGFLowerY + y);
}

void BM_DragRampHandle(benchmark::State& state) { DragBench(state, 5, 235, 199, 235, 185); }
BENCHMARK(BM_DragRampHandle);
void BM_DragEnvelopePoint(benchmark::State& state) { DragBench(state, 7, 138, 204, 138, 190); }
BENCHMARK(BM_DragEnvelopePoint);
void BM_DragMixEnvPoint(benchmark::State& state) { DragBench(state, 7, 421, 78, 440, 60); }
BENCHMARK(BM_DragMixEnvPoint);
void BM_DragModulationBar(benchmark::State& state) { DragBench(state, 14, 440, 70, 460, 70); }
BENCHMARK(BM_DragModulationBar);

}  // namespace
