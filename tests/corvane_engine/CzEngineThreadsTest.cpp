// What may happen on other threads: engines built at the same time share one
// build of the process-wide tables, and the panels poll the lamps while the
// engine renders.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

// First in this executable: the tables are not built yet.
TEST(CzEngineThreads, EnginesBuiltAtOnceShareOneBuildOfTheTables)
{
  std::vector<std::unique_ptr<CCorvaneEngine>> engines(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&engines, i] { engines[i] = MakeEngine(CzEngineBuild::Auto, 44100.0f, i + 1); });
  for (auto& t : threads) t.join();
  for (const auto& e : engines) {
    ASSERT_TRUE(e);
    EXPECT_EQ(e->State().sawTables, CzSawTables());
    EXPECT_EQ(e->State().vcaCurve, CzVcaCurve());
  }
  float peak = 0.0f;
  for (int i = 0; i < kCzWaveTables * kCzWaveStride; ++i) peak = std::fmax(peak, std::fabs(CzSawTables()[i]));
  EXPECT_EQ(peak, 0.1f);
}

TEST(CzEngineThreads, LampsArePolledWhileTheEngineRenders)
{
  auto e = MakeEngine(CzEngineBuild::Auto);
  PlainSound(*e);
  e->SetParameter(0, ENG_MG_FREQ, 1.0f);
  e->SetParameter(0, ENG_ARPEGGIO, 1.0f);
  e->SetParameter(0, ENG_ARP_SPEED, 1.0f);
  e->QueueNote(0, 60, 100);
  std::atomic<bool> done{false};
  std::atomic<int> lit{0}, bad{0};
  std::thread panel([&] {
    while (!done.load()) {
      const float mg = e->GetLampLevel(0), arp = e->GetLampLevel(1);
      if (mg < 0.0f || mg > 1.0f || (arp != 0.0f && arp != 1.0f)) bad.fetch_add(1);
      if (arp == 1.0f) lit.fetch_add(1);
    }
  });
  Render(*e, 44100, 128);
  done = true;
  panel.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(lit.load(), 0);
}
