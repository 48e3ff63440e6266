// The editor under load from other threads: while one thread plays notes,
// bends, controllers and program changes into the core, sets the master
// volume as a host does and loads bank chunks, the editor's thread ticks,
// switches pages, opens lists and the About page and clicks names. Run under
// ThreadSanitizer, this catches any page state touched off the editor thread.
#include <atomic>
#include <thread>

#include "GfEdFixture.h"

using GfEdThreads = GfEdFixture;

TEST_F(GfEdThreads, PagesLiveAndDieOnTheEditorThreadWhileTheCoreIsDrivenElsewhere)
{
  void* data = nullptr;
  const int size = core_->GetBankChunk(&data);
  const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::thread host([&] {
    float buffers[4][64] = {};
    float* outs[4] = {buffers[0], buffers[1], buffers[2], buffers[3]};
    for (int i = 0; !stop.load(); ++i) {
      const int note = 36 + i % 48;
      core_->MidiIn(0x90, note, 100, 0);
      core_->MidiIn(0xB0, 1, i % 128, 0);
      core_->MidiIn(0xE0, 0, (i * 7) % 128, 0);
      core_->MidiIn(0xB0, 16, (i * 3) % 128, 0);
      core_->MidiIn(0x80, note, 0, 0);
      core_->ProcessReplacing(nullptr, outs, 64);
      if (i % 5 == 0) core_->SetProgram(i % 50, 0);
      if (i % 7 == 0) effect_->setParameter(effect_, 0, static_cast<float>(i % 100) / 99.0f);
      if (i % 97 == 0) core_->SetBankChunk(chunk.data(), size);
      rounds.fetch_add(1);
    }
  });
  const int modes[] = {kGFModeSelectPerf, kGFModeEditPerf, kGFModeSelectPerfWrite, kGFModeGlobal,
                       kGFModeMixEnvPitch, kGFModeSelectPerf};
  GFListRequest request;
  request.kind = kGFListPatch;
  request.bankCount = 11;
  request.itemCount = 36;
  for (int step = 0; step < 120; ++step) {
    switch (step % 6) {
      case 0: editor_->RequestMode(nullptr, modes[(step / 6) % 6]); break;
      case 1: editor_->RequestListLayer(request); break;
      case 2: Click(277 + 3 + 120 * (step % 4) + 20, 92 + 27 + 12 * (step % 13) + 5); break;
      case 3: editor_->showAbout_ = (step / 6) % 2 == 0; break;
      case 4: editor_->RequestCloseListLayer(); break;
      default: Click(93 + 300, 430); break;
    }
    Tick();
  }
  while (rounds.load() < 200) Tick();
  stop.store(true);
  host.join();
  Ticks(4);
  // Whatever arrived was taken in: the pages show the core's state.
  EXPECT_NE(back(), nullptr);
  EXPECT_NE(upper(), nullptr);
  EXPECT_NE(lower(), nullptr);
  int step = 0;
  {
    CGFCore::Guard guard(*core_);
    step = GFNormalToIndex(synth()->GetMasterVolume(), 100, 0);
  }
  char shown[8];
  std::snprintf(shown, sizeof shown, "%2d", step);
  EXPECT_STREQ(upper()->GetField(kGFFieldVolume)->GetDisplayText(), shown);
}
