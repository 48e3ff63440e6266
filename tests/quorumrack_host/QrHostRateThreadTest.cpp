// A host that changes the sample rate and block size from its other thread
// while its audio thread plays: the engine and every plug-in it hosts see
// each change whole, between blocks. Run under the thread sanitizer.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

TEST(QrHostRateThreadTest, RateAndBlockSizeChangeFromAnotherThreadWhileTheAudioThreadPlays)
{
  QrTestFolder folder({.realSynths = true, .realEffects = true});
  QrEngine engine(folder, true, 256);
  std::atomic<bool> stop{false}, finite{true};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    for (int step = 0; !stop.load(); ++step) {
      const uint8_t channel = static_cast<uint8_t>(step % 3);
      engine.SendMidi(0, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(48 + step % 24), 100);
      for (float x : engine.Render(200 + step % 300))
        if (!std::isfinite(x)) finite = false;
      blocks.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  static constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f, 192000.0f};
  static constexpr VstInt32 kSizes[] = {64, 512, 4096, 128, 1024};
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  int round = 0;
  for (; std::chrono::steady_clock::now() < end || blocks.load() < 50; ++round) {
    const float rate = kRates[round % 5];
    const VstInt32 size = kSizes[(round / 2) % 5];
    switch (round % 3) {
      case 0: engine.Dispatch(effSetSampleRate, 0, 0, nullptr, rate); break;
      case 1: engine.Dispatch(effSetBlockSize, 0, size); break;
      case 2: engine.Dispatch(effSetBlockSizeAndSampleRate, 0, size, nullptr, rate); break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(700));
  }
  stop = true;
  audio.join();
  EXPECT_TRUE(finite.load());
  engine.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  EXPECT_EQ(engine->getSampleRate(), 48000.0f);
}

}  // namespace
