// The edit pages under load from another thread: while a host thread plays
// notes and program changes into the core and renders, the performance edit
// page listens for notes in a key field being typed into and the
// wave-sequence page is pressed, dragged and switched to and fro. Run under
// ThreadSanitizer, this catches page state touched off the editor thread.
#include <atomic>
#include <thread>

#include "GfEdFixture.h"
#include "glideformer/editor/GFLayerEditPerf.h"
#include "glideformer/editor/GFLayerEditWaveSeq.h"

using GfEdEditThreads = GfEdFixture;

TEST_F(GfEdEditThreads, EditPagesTakeNotesAndProgramChangesOnTheirOwnThread)
{
  {
    CGFCore::Guard guard(*core_);
    const int b = core_->GetBank(), p = core_->GetProgram();
    synth()->setPartParameter(b, p, 0, 1, 0);
    synth()->setOscParameter(synth()->getPartParameter(b, p, 0, 0, 0), 0, 0, 2, 0);
    synth()->setOscParameter(synth()->getPartParameter(b, p, 0, 0, 0), 0, 0, 3, 0);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::thread host([&] {
    float buffers[4][64] = {};
    float* outs[4] = {buffers[0], buffers[1], buffers[2], buffers[3]};
    for (int i = 0; !stop.load(); ++i) {
      const int note = 36 + i % 48;
      core_->MidiIn(0x90, note, 1 + i % 127, 0);
      core_->MidiIn(0x80, note, 0, 0);
      core_->ProcessReplacing(nullptr, outs, 64);
      if (i % 11 == 0) core_->SetProgram(i % 3, 0);
      rounds.fetch_add(1);
    }
  });
  for (int round = 0; round < 12; ++round) {
    SwitchTo(kGFModeEditPerf);
    Tick();
    auto* perf = dynamic_cast<CGFLayerEditPerf*>(lower());
    ASSERT_NE(perf, nullptr);
    const VruRect& r = perf->GetZone(kGFZoneKeyHi)->GetRect();
    DoubleClick(kGFLowerX + r.left + 10, kGFLowerY + r.top + 4);
    Ticks(3);
    Type("");
    Drag(kGFLowerX + 100, kGFLowerY + 168, kGFLowerX + 300, kGFLowerY + 168);
    SwitchTo(kGFModeEditWaveSeq);
    Tick();
    Click(kGFLowerX + 190, kGFLowerY + 67 + 12 * (round % 4));
    Drag(kGFLowerX + 40, kGFLowerY + 150, kGFLowerX + 60, kGFLowerY + 130);
    Tick();
  }
  while (rounds.load() < 100) Tick();
  stop.store(true);
  host.join();
  Ticks(4);
  EXPECT_NE(lower(), nullptr);
}
