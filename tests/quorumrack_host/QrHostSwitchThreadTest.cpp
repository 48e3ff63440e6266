// The engine under its real threads: an audio thread playing notes while the
// window thread (and the outer host's other thread) switch programs and
// synths, move parameters, play the editor's keyboard, take chunks and add
// and remove listeners. Run under the thread sanitizer.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// The audio thread: notes on all three channels, a block at a time.
void PlayNotes(QrEngine& engine, std::atomic<bool>& stop, std::atomic<int>& blocks)
{
  int step = 0;
  while (!stop.load()) {
    const uint8_t channel = static_cast<uint8_t>(step % 3);
    const uint8_t key = static_cast<uint8_t>(48 + step % 24);
    engine.SendMidi(3, static_cast<uint8_t>(0x90 | channel), key, 100);
    engine.SendMidi(40, static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key - 1), 0);
    if (step % 17 == 0) engine.SendMidi(9, 0xB0, 74, static_cast<uint8_t>(step % 128));
    engine.Render(128);
    ++step;
    blocks.fetch_add(1);
    // A block lasts 2.9 ms of audio; a real audio thread waits for the next.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

TEST(QrHostSwitchThreadTest, TheWindowThreadSwitchesWhileTheAudioThreadPlays)
{
  QrTestFolder folder({.realSynths = true, .realEffects = true});
  QrEngine engine(folder, true, 128);
  engine->SetControllerCC(3, 74);
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio(PlayNotes, std::ref(engine), std::ref(stop), std::ref(blocks));
  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  RecordingListener extra;
  for (int round = 0; Clock::now() < end; ++round) {
    switch (round % 8) {
      case 0: engine->SelectProgram(round % 5, true); break;
      case 1: engine->SelectSynths(SynthPair{1 + round % 2, round % 3}); break;
      case 2: engine->SetParameterEx(round % 16, 0.5f, ParamSource::kStore | ParamSource::kForward | ParamSource::kEditor); break;
      case 3: engine->SendMidi(0, 0x90, kQrCommonChannel, 60, 90, MidiRoute::kTrack | MidiRoute::kPlugins | MidiRoute::kOuterHost); break;
      case 4: {
        void* data = nullptr;
        engine.Dispatch(effGetChunk, 1, 0, &data);
        break;
      }
      case 5: engine->SetParameterAssign(round % 16, ParamAssign{kPosSynth2, static_cast<uint8_t>(round % 90)}); break;
      case 6: engine->AddListener(&extra); break;
      case 7: engine->RemoveListener(&extra); engine->WriteProgram(7, false); break;
    }
    engine.Pump();
    engine.AdvanceClock(7);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  stop = true;
  audio.join();
  engine->RemoveListener(&extra);
  engine.Pump();
  EXPECT_GT(blocks.load(), 50);
}

TEST(QrHostSwitchThreadTest, TheProcessWindowThreadCompletesSwitchesTheHostAsksFor)
{
  QrTestFolder folder({.realSynths = true, .realEffects = true});
  QrEngine engine(folder, true, 128, /*sharedLoop=*/true);
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio(PlayNotes, std::ref(engine), std::ref(stop), std::ref(blocks));
  // The outer host's other thread: program changes, parameters and chunks;
  // suspend and resume now and then tell the listeners on this thread while
  // the window thread tells them of changes.
  RecordingListener pages[3];
  for (int round = 0; round < 60; ++round) {
    engine.Dispatch(effSetProgram, 0, round % 7);
    engine.Effect()->setParameter(engine.Effect(), round % 16, (round % 10) / 10.0f);
    engine->AddListener(&pages[round % 3]);
    if (round % 10 == 0) {
      void* data = nullptr;
      engine.Dispatch(effGetChunk, 0, 0, &data);
    }
    if (round % 15 == 7) {
      engine.Dispatch(effMainsChanged, 0, 0);
      engine.Dispatch(effMainsChanged, 0, 1);
    }
    engine->RemoveListener(&pages[(round + 1) % 3]);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  for (RecordingListener& p : pages) engine->RemoveListener(&p);
  stop = true;
  audio.join();
  // Everything requested has completed: the parts are open again.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  AEffect* fb1 = engine->GetChainEffect(kPosFaderbank1);
  while (Clock::now() < deadline && fb1->getParameter(fb1, 0) < 0.5f) {
    engine.Render(128);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FLOAT_EQ(fb1->getParameter(fb1, 0), 1.0f);
  EXPECT_FLOAT_EQ(fb1->getParameter(fb1, 7), 1.0f);
}

// A slow plug-in's chunk, taken on the window thread while the part states
// are captured, never holds up an audio block.
TEST(QrHostSwitchThreadTest, CapturingStatesDoesNotHoldUpTheAudioThread)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.RenderPastSwitch();
  void* spy = dlopen(folder.File("Corvane.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(spy, nullptr);
  auto hold = reinterpret_cast<void (*)(int)>(dlsym(spy, "qrspy_hold_chunks"));
  auto inChunk = reinterpret_cast<int (*)()>(dlsym(spy, "qrspy_in_chunk"));
  ASSERT_TRUE(hold && inChunk);
  hold(1);
  std::thread window([&] { engine->WriteProgram(3, false); });
  while (!inChunk()) std::this_thread::yield();
  engine.Render(4 * QrEngine::kBlock);  // returns although the capture is under way
  hold(0);
  window.join();
  EXPECT_EQ(engine.Dispatch(effGetProgram), 3);
  dlclose(spy);
}

}  // namespace
