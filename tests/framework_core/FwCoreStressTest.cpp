// Editor-thread listener changes against audio- and host-thread notifications.
// Correctness here is what the thread sanitizer (tsan preset) and the address
// sanitizer see; the counts below only check that every walk stayed whole.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/VruVstCore.h"

namespace {

class StressCore : public CVruVstCore {
 public:
  int32_t GetUniqueID() override { return 0x53747273; }
  using CVruVstCore::NotifyMidiIn;
};

class Counter : public CVruVstCoreListener {
 public:
  void OnVruVstCoreProgramChanged(CVruVstCore*, int) override { Hear(); }
  void OnMidiIn(CVruVstCore*, int, int, int, int) override { Hear(); }
  std::atomic<long> heard{0};
  // Cleared by the editor thread right after its last RemoveListener returned:
  // from then on the listener may be deleted, so it must not be called.
  std::atomic<bool> listed{true};
  std::atomic<long> callsAfterRemoval{0};

 private:
  void Hear()
  {
    if (!listed.load(std::memory_order_seq_cst)) callsAfterRemoval.fetch_add(1);
    heard.fetch_add(1, std::memory_order_relaxed);
    for (int i = 0; i < 20; ++i) std::atomic_signal_fence(std::memory_order_seq_cst);  // a little work
    if (!listed.load(std::memory_order_seq_cst)) callsAfterRemoval.fetch_add(1);
  }
};

TEST(FwCoreStress, AddAndRemoveWhileTwoThreadsNotify)
{
  StressCore core;
  Counter steady;  // listed the whole time: every walk must reach it
  std::vector<Counter> pages(8);
  ASSERT_TRUE(core.AddListener(&steady));

  std::atomic<bool> done{false};
  std::atomic<long> walks{0};
  auto notifier = [&](bool midi) {
    while (!done.load(std::memory_order_acquire)) {
      if (midi)
        core.NotifyMidiIn(0x90, 60, 100, 0);
      else
        core.NotifyProgramChanged(1);
      walks.fetch_add(1, std::memory_order_relaxed);
    }
  };
  std::thread audio(notifier, true);
  std::thread host(notifier, false);

  while (walks.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
  // The editor thread: pages come and go, some twice over.
  for (int round = 0; round < 4000; ++round) {
    Counter& page = pages[static_cast<size_t>(round) % pages.size()];
    page.listed.store(true);
    ASSERT_TRUE(core.AddListener(&page));
    if (round % 3 == 0) {
      ASSERT_TRUE(core.AddListener(&page));
    }
    ASSERT_TRUE(core.RemoveListener(&page));
    if (round % 3 == 0) {
      ASSERT_TRUE(core.RemoveListener(&page));
    }
    page.listed.store(false);
  }
  // Let both notifiers finish at least a few walks before stopping them.
  while (walks.load(std::memory_order_relaxed) < 100) std::this_thread::yield();
  done.store(true, std::memory_order_release);
  audio.join();
  host.join();

  EXPECT_EQ(core.GetListenerCount(), 1);
  for (const Counter& page : pages) EXPECT_EQ(page.callsAfterRemoval.load(), 0);
  EXPECT_EQ(steady.heard.load(), walks.load());
}

}  // namespace
