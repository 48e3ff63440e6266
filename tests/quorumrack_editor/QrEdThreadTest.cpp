// The editor under the threads of a real host: its windows on the process's
// user-interface thread, the host's requests from its own thread, an audio
// thread playing notes with suspend and resume between blocks, programs and
// synths switching, and the pointer moving over the editor. Run under the
// thread sanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/gui/headless.h"
#include "platform/winsys/WsWindow.h"
#include "quorumrack/editor/QuorumrackEditor.h"
#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(QrEdThread, TheEditorStaysOpenWhileProgramsSwitchAndNotesPlay)
{
  if (!LoadFormTemplate(9217)) GTEST_SKIP() << "no editor resources";
  QrOuterHost host;
  QrTestFolder folder({.realSynths = true, .realEffects = true});
  QrEngineOptions options;
  options.pluginFolder = folder.Path();
  options.libraryPath = folder.File("Quorumrack.so");
  options.editor = &QrCreateEditor;  // the windows on the process's own UI thread
  QuorumrackEffect* engine = nullptr;
  ASSERT_EQ(QuorumrackEffect::Create(host.Callback(), options, &engine), 0);
  AEffect* e = engine->getAeffect();
  auto dispatch = [e](VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return e->dispatcher(e, op, index, value, ptr, opt);
  };
  dispatch(effOpen);
  dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  dispatch(effSetBlockSize, 0, 128);
  dispatch(effMainsChanged, 0, 1);
  PlatWindowHandle window = PlatHeadlessCreateHostWindow(800, 560);
  ASSERT_EQ(dispatch(effEditOpen, 0, 0, window), 1);

  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<float> l(128), r(128);
    float* out[2] = {l.data(), r.data()};
    for (int step = 0; !stop.load(); ++step) {
      VstMidiEvent on = QrMidiEvent(3, 0x90, static_cast<uint8_t>(48 + step % 24), 100);
      VstMidiEvent off = QrMidiEvent(40, 0x80, static_cast<uint8_t>(47 + step % 24), 0);
      QrOneEvent a(&on), b(&off);
      dispatch(effProcessEvents, 0, 0, &a.list);
      dispatch(effProcessEvents, 0, 0, &b.list);
      e->processReplacing(e, nullptr, out, 128);
      // Now and then the host suspends and resumes between blocks: the
      // editor hears of it on this thread.
      if (step % 97 == 96) {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effMainsChanged, 0, 1);
      }
      blocks.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  // The pointer over the program list and the keyboard, from a thread of
  // its own as a window system's input would arrive.
  // A window system never delivers input to a window while it is being
  // destroyed: the input lock stands for that between this thread and the
  // host's close and open.
  std::mutex input;
  std::thread pointer([&] {
    for (int i = 0; !stop.load(); ++i) {
      {
        std::lock_guard<std::mutex> lock(input);
        // The editor's window of the moment (it goes and comes with the
        // host's close and open).
        std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(window);
        if (!kids.empty()) {
          PlatNativeWindow* n = kids.front();
          const int x = 40 + (i * 37) % 700, y = 30 + (i * 13) % 100;
          PlatHeadlessMoveMouse(n, x, y);
          if (i % 5 == 0) {
            PlatHeadlessPress(n, 0, x, y);
            PlatHeadlessRelease(n, 0, x, y);
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  });
  const auto end = Clock::now() + std::chrono::milliseconds(1500);
  for (int round = 0; Clock::now() < end; ++round) {
    switch (round % 6) {
      case 0: dispatch(effSetProgram, 0, round % 7); break;
      case 1: WsRunOnUi([&] { engine->SelectSynths(SynthPair{1 + round % 2, round % 3}); }); break;
      case 2: e->setParameter(e, round % 16, static_cast<float>(round % 10) / 10.0f); break;
      case 3: {
        ERect* rect = nullptr;
        dispatch(effEditGetRect, 0, 0, &rect);
        break;
      }
      case 4: dispatch(effSetEditKnobMode, 0, round % 3); break;
      case 5: WsRunOnUi([&] { engine->SetMode(round % 4); }); break;  // as a mode button does
    }
    // Now and then the host closes the editor and opens it again while the
    // audio goes on.
    if (round % 97 == 96) {
      std::lock_guard<std::mutex> lock(input);
      dispatch(effEditClose);
      EXPECT_EQ(dispatch(effEditOpen, 0, 0, window), 1);
    }
    dispatch(effEditIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop = true;
  pointer.join();
  audio.join();
  dispatch(effEditClose);
  dispatch(effMainsChanged, 0, 0);
  dispatch(effClose);
  PlatHeadlessDestroyHostWindow(window);
  EXPECT_GT(blocks.load(), 50);
}

}  // namespace
