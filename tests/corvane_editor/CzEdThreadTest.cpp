// The editor while audio runs: one thread renders, plays notes and
// controllers, changes programs and parameters and restores chunks as a host
// does, while the editor's thread switches views, opens the list and the
// About layer, clicks and drags, and a second instance's editor ticks on a
// third thread under the same editor lock. Run under ThreadSanitizer, this
// catches any layer state or plug-in state touched without its lock.
#include <atomic>
#include <chrono>
#include <thread>

#include "CzEdFixture.h"

using Threads = CzEdFixture;

TEST_F(Threads, ViewsAndTicksWhileAudioRuns)
{
  czed::Instance other;
  other.Open();
  void* data = nullptr;
  const VstInt32 size = vst()->getChunk(&data, false);
  const std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  auto audio = [&](czed::Instance* in, bool chunks) {
    float left[64] = {}, right[64] = {};
    float* outs[2] = {left, right};
    for (int i = 0; !stop.load(); ++i) {
      const int note = 36 + i % 61;
      in->Midi(0x90, note, 100);
      in->Midi(0xB0, 7, i % 128);
      in->Midi(0xB0, 1, (i * 5) % 128);
      in->vst->processReplacing(nullptr, outs, 64);
      in->Midi(0x80, note, 0);
      in->effect->setParameter(in->effect, 7, static_cast<float>(i % 100) / 99.0f);
      if (i % 9 == 0) in->vst->setProgram(i % 32);
      if (chunks && i % 61 == 0) in->vst->setChunk(const_cast<uint8_t*>(bank.data()), size, false);
      if (i % 13 == 0) in->Midi(0xB0, 123, 0);
      rounds.fetch_add(1);
    }
  };
  std::thread audioA(audio, &I(), true);
  std::thread audioB(audio, &other, false);
  // The other editor ticks as its update thread does, with a pause between
  // ticks (a busy loop would keep the shared lock from this thread).
  std::thread ticksB([&] {
    while (!stop.load()) {
      other.editor->OnUpdateTick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (int step = 0; step < 90; ++step) {
    switch (step % 9) {
      case 0: editor()->RequestView((step / 9) % 3); break;
      case 1: editor()->OpenProgramList(step % 2); break;
      case 2: I().Click(300, 120); break;
      case 3: editor()->CloseProgramList(); break;
      case 4: I().Drag(284, 122, 284, 100); break;
      case 5: editor()->SetAboutWanted(step % 2 == 0); break;
      case 6: I().Click(120, 300); break;
      case 7: I().Move(180, 160); break;
      default:
        if (CZ4417PanelLayer* panel = editor()->GetPanelLayer()) {
          if (step % 2) panel->ShowControllerAssign();
          else panel->HideControllerAssign();
        }
        break;
    }
    Tick();
  }
  while (rounds.load() < 400) Tick();
  stop.store(true);
  audioA.join();
  audioB.join();
  ticksB.join();
  editor()->SetAboutWanted(false);
  editor()->CloseProgramList();
  I().View(kCzViewMain);
  Ticks(3);
  // Whatever arrived was taken in: the panel shows the plug-in's state.
  ASSERT_NE(mainPanel(), nullptr);
  EXPECT_EQ(mainPanel()->GetKnob(4)->GetValue(), GFNormalToIndex(I().Param(7), 1281, 0));
  EXPECT_EQ(mainPanel()->GetShownProgram(), vst()->getProgram() & 7);
  char name[32] = {};
  {
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->GetCurrentProgramName(name, sizeof name, true);
  }
  EXPECT_STREQ(footer()->GetNameField()->GetDisplayText(), name);
}
