// Step lists: links, timing, thresholds, insert/delete, the packed and stored
// bank forms, and the loader validation of damaged lists.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "GfCoreTestSupport.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

// A stored sequence built by hand: steps at the given pool indices, in order.
struct Seq {
  GFWaveSeqHeader h{};
  GFStepPool pool{};
  Seq(std::initializer_list<int> indices, std::initializer_list<int> durations,
      std::initializer_list<int> xfades = {})
  {
    GFClearStepPool(pool);
    std::vector<int> idx(indices), dur(durations), xf(xfades);
    GFSetBE16(h.firstStep, idx.empty() ? 0 : idx[0]);
    for (size_t i = 0; i < idx.size(); ++i) {
      GFWaveSeqStep& s = pool.steps[idx[i]];
      std::memset(&s, 0, sizeof s);
      GFSetBE16(s.next, i + 1 < idx.size() ? idx[i + 1] : 0);
      GFSetBE16(s.prev, i > 0 ? idx[i - 1] : 0);
      GFSetBE16(s.duration, dur[i]);
      GFSetBE16(s.xfade, i < xf.size() ? xf[i] : 0);
      GFSetStepWaveNumber(s, 40 + static_cast<int>(i));
    }
  }
  void update() { GFUpdateWaveSeqDerived(h, pool.steps, kGFStepPoolSize); }
};

}  // namespace

TEST(GfCoreWaveSeq, TimingClampsCrossfadesAndSumsLengths)
{
  Seq q({1, 2}, {10, 4}, {30, 0});
  q.update();
  EXPECT_EQ(GFStepXfade(q.pool.steps[1]), 8);  // 2 x the next duration
  EXPECT_EQ(GFGetBE16(q.h.totalLength), 14);
  EXPECT_TRUE(q.h.modSource & 0x80);

  Seq one({5}, {20}, {7});
  one.h.modAmount = -64;
  one.update();
  EXPECT_EQ(GFGetBE16(one.h.totalLength), 20 + 7 / 2);
  EXPECT_EQ(GFGetBE16s(one.h.posScale), -64 * 23 / 127);
}

TEST(GfCoreWaveSeq, LoopLinksAndThresholds)
{
  Seq q({3, 9, 4, 7}, {10, 10, 10, 10});
  q.h.loopStart = 1;
  q.h.loopEnd = 2;
  q.h.startStep = 2;
  q.h.modSource = 0;
  q.h.modAmount = 0;
  q.update();
  EXPECT_EQ(GFGetBE16(q.pool.steps[3].loopLink), kGFLoopNone);
  EXPECT_EQ(GFGetBE16(q.pool.steps[9].loopLink), kGFLoopStartMark);
  EXPECT_EQ(GFGetBE16(q.pool.steps[4].loopLink), 9);
  EXPECT_EQ(GFGetBE16(q.h.startLink), 4);
  EXPECT_EQ(GFGetBE16(q.h.startPos), 20);
  for (int i : {3, 9, 4, 7}) EXPECT_EQ(q.pool.steps[i].threshold, 127);
  // Mod Source 4 leaves the thresholds alone.
  q.pool.steps[3].threshold = 5;
  q.h.modSource = 4;
  q.update();
  EXPECT_EQ(q.pool.steps[3].threshold, 5);
  // A loop end before the loop start marks no loop.
  q.h.loopStart = 3;
  q.h.loopEnd = 1;
  q.update();
  EXPECT_EQ(GFGetBE16(q.pool.steps[9].loopLink), kGFLoopNone);
}

TEST(GfCoreWaveSeq, ExpandingPackedIndicesRenumbersSteps)
{
  auto packed = std::make_unique<GFPackedWaveSeqBank>();
  auto stored = std::make_unique<GFWaveSeqBank>();
  std::memset(packed.get(), 0, sizeof *packed);
  const int idx[3] = {40, 7, 12};
  GFSetBE16(packed->headers[0].firstStep, 40);
  for (int i = 0; i < 3; ++i) {
    GFWaveSeqStep& s = packed->steps[idx[i]];
    GFSetBE16(s.next, i < 2 ? idx[i + 1] : 0);
    GFSetBE16(s.prev, i > 0 ? idx[i - 1] : 0);
    GFSetBE16(s.duration, 12);
    GFSetStepWaveNumber(s, 100 + i);
  }
  packed->headers[0].loopEnd = 2;
  std::memcpy(packed->names[0], "Packed 1", 8);
  GFExpandWaveSeqBank(*packed, *stored);
  const GFStepPool& pool = stored->pools[0];
  EXPECT_EQ(GFGetBE16(stored->headers[0].firstStep), 1);
  for (int e = 1; e <= 3; ++e) {
    EXPECT_EQ(GFStepNext(pool.steps[e]), e < 3 ? e + 1 : 0);
    EXPECT_EQ(GFStepPrev(pool.steps[e]), e - 1);
    EXPECT_EQ(GFStepWaveNumber(pool.steps[e]), 100 + e - 1);
  }
  EXPECT_EQ(GFGetBE16(pool.steps[1].loopLink), kGFLoopStartMark);
  EXPECT_EQ(GFGetBE16(pool.steps[3].loopLink), 1);
  EXPECT_EQ(GFGetBE16(pool.steps[4].next), kGFStepFree);
  EXPECT_EQ(GFGetBE16(pool.steps[0].next), kGFStepFree);
  EXPECT_EQ(std::memcmp(stored->names[0], "Packed 1", 8), 0);
  EXPECT_EQ(GFGetBE16(stored->headers[1].firstStep), 0);

  // Packing the stored form and expanding again gives the same steps.
  auto packed2 = std::make_unique<GFPackedWaveSeqBank>();
  auto stored2 = std::make_unique<GFWaveSeqBank>();
  ASSERT_TRUE(GFPackWaveSeqBank(*stored, *packed2));
  GFExpandWaveSeqBank(*packed2, *stored2);
  EXPECT_EQ(std::memcmp(stored.get(), stored2.get(), sizeof *stored), 0);
}

TEST(GfCoreWaveSeq, DamagedListsAreRepairedAndWalksEnd)
{
  struct Case {
    const char* what;
    void (*damage)(Seq&);
    int steps;  // expected step count afterwards
  };
  const Case cases[] = {
      {"first step out of the pool", [](Seq& q) { GFSetBE16(q.h.firstStep, 300); }, 0},
      {"negative first step", [](Seq& q) { GFSetBE16(q.h.firstStep, 0x8001); }, 0},
      {"next out of the pool", [](Seq& q) { GFSetBE16(q.pool.steps[2].next, 256); }, 2},
      {"cycle back to the first", [](Seq& q) { GFSetBE16(q.pool.steps[3].next, 1); }, 3},
      {"self loop", [](Seq& q) { GFSetBE16(q.pool.steps[2].next, 2); }, 2},
      {"free mark inside the list", [](Seq& q) { GFSetBE16(q.pool.steps[2].next, 0xFFFF); }, 2},
      {"wrong previous links", [](Seq& q) { GFSetBE16(q.pool.steps[3].prev, 200); }, 3},
      {"loop link out of the pool", [](Seq& q) { GFSetBE16(q.pool.steps[1].loopLink, 4000); }, 3},
  };
  for (const Case& c : cases) {
    Seq q({1, 2, 3}, {10, 10, 10});
    q.update();
    c.damage(q);
    EXPECT_TRUE(GFRepairWaveSeq(q.h, q.pool)) << c.what;
    EXPECT_EQ(GFStepCount(q.h, q.pool.steps, kGFStepPoolSize), c.steps) << c.what;
    EXPECT_FALSE(GFRepairWaveSeq(q.h, q.pool)) << c.what << ": a second pass finds nothing";
    // Every step in the list is linked both ways and not marked free.
    int idx = GFGetBE16(q.h.firstStep), prev = 0;
    for (int n = 0; idx != 0 && n < 300; ++n) {
      EXPECT_EQ(GFStepPrev(q.pool.steps[idx]), prev) << c.what;
      EXPECT_NE(GFGetBE16(q.pool.steps[idx].next), kGFStepFree) << c.what;
      prev = idx;
      idx = GFStepNext(q.pool.steps[idx]);
    }
    EXPECT_NE(GFFindFreeStep(q.pool), 0) << c.what;
  }
  // A consistent sequence is left untouched.
  Seq ok({4, 8}, {6, 6}, {3, 0});
  ok.update();
  const Seq copy = ok;
  EXPECT_FALSE(GFRepairWaveSeq(ok.h, ok.pool));
  EXPECT_EQ(std::memcmp(&copy, &ok, sizeof ok), 0);
}

TEST(GfCoreWaveSeq, RandomPoolsNeverHang)
{
  std::mt19937 rng(1234);
  for (int round = 0; round < 200; ++round) {
    GFWaveSeqHeader h;
    GFStepPool pool;
    auto* raw = reinterpret_cast<uint8_t*>(&pool);
    for (size_t i = 0; i < sizeof pool; ++i) raw[i] = static_cast<uint8_t>(rng());
    // Links biased into the pool so that long chains and cycles occur.
    for (GFWaveSeqStep& s : pool.steps) GFSetBE16(s.next, rng() % 260);
    auto* hr = reinterpret_cast<uint8_t*>(&h);
    for (size_t i = 0; i < sizeof h; ++i) hr[i] = static_cast<uint8_t>(rng());
    GFSetBE16(h.firstStep, rng() % 258);
    GFRepairWaveSeq(h, pool);
    EXPECT_LE(GFStepCount(h, pool.steps, kGFStepPoolSize), kGFMaxStepsPerSeq);
    EXPECT_FALSE(GFRepairWaveSeq(h, pool));
  }
}

TEST(GfCoreWaveSeq, InsertAndDeleteThroughTheSynth)
{
  SynthRig r;
  CGFSynth& s = r.s();
  r.host.clear();
  ASSERT_TRUE(s.insertWaveSeqStep(1, 2, 0, 40, 10, 6, 99, -3, 5));
  EXPECT_EQ(r.host.kinds(), (std::vector<int>{kGFWaveSeqLoaded, kGFWaveSeqDiffers}));
  const GFWaveSeqHeader* h = s.getWaveSeqHeader(1, 2, 0);
  EXPECT_EQ(GFGetBE16(h->firstStep), 1);
  EXPECT_EQ(GFGetBE16(h->totalLength), 10 + 6 / 2);
  EXPECT_EQ(s.getWaveSeqStepParameter(1, 2, 0, 0, 0), 2);  // a new step's bank code
  EXPECT_EQ(s.getWaveSeqStepParameter(1, 2, 0, 2, 0), -3);
  EXPECT_EQ(s.getWaveSeqStepParameter(1, 2, -4, 3, 0), 5);  // 0 or below: first step
  EXPECT_EQ(s.getWaveSeqStepParameter(1, 2, 1, 3, 0), kGFBadValue);
  ASSERT_TRUE(s.insertWaveSeqStep(1, 2, 1, 400, 10, 0, 99, 12, 0));  // append
  EXPECT_EQ(s.getWaveSeqStepParameter(1, 2, 1, 1, 0), 400);
  EXPECT_EQ(s.getWaveSeqStepParameter(1, 2, 1, 2, 0), 12);
  EXPECT_FALSE(s.insertWaveSeqStep(1, 2, 3, 40, 10, 0, 99, 0, 0));  // past the end
  ASSERT_TRUE(s.insertWaveSeqStep(1, 2, 1, 50, 10, 0, 99, 0, 0));
  ASSERT_TRUE(s.insertWaveSeqStep(1, 2, 0, 60, 10, 0, 99, 0, 0));
  ASSERT_TRUE(s.insertWaveSeqStep(1, 2, 4, 70, 10, 0, 99, 0, 0));
  EXPECT_EQ(s.getWaveSeqStepCount(1, 2, 0), 5);
  const int order[5] = {60, 40, 50, 400, 70};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.getWaveSeqStepParameter(1, 2, i, 1, 0), order[i]);

  // Delete shifts the loop positions.
  ASSERT_TRUE(s.setWaveSeqParameter(1, 2, 0, 2));
  ASSERT_TRUE(s.setWaveSeqParameter(1, 2, 1, 4));
  ASSERT_TRUE(s.setWaveSeqParameter(1, 2, 4, 1));
  ASSERT_TRUE(s.deleteWaveSeqStep(1, 2, 2));
  EXPECT_EQ(s.getWaveSeqParameter(1, 2, 0, 0), 1);
  EXPECT_EQ(s.getWaveSeqParameter(1, 2, 1, 0), 3);
  EXPECT_EQ(s.getWaveSeqParameter(1, 2, 4, 0), 1);
  EXPECT_EQ(s.getWaveSeqStepCount(1, 2, 0), 4);
  EXPECT_FALSE(s.deleteWaveSeqStep(1, 2, 4));
  EXPECT_EQ(s.getWaveSeqParameter(1, 2, 7, 0), 0);
  EXPECT_FALSE(s.setWaveSeqParameter(1, 2, 7, 1));

  // Step edits recompute the timing.
  ASSERT_TRUE(s.setWaveSeqStepParameter(1, 2, 0, 5, 999));
  EXPECT_EQ(s.getWaveSeqStepParameter(1, 2, 0, 5, 0), 20);  // limited by both durations
  EXPECT_FALSE(s.setWaveSeqStepParameter(1, 2, 9, 5, 1));

  // The empty sequence of another bank: deleting is refused, one step fits.
  EXPECT_FALSE(s.deleteWaveSeqStep(0, 0, 0));
  ASSERT_TRUE(s.insertWaveSeqStep(0, 0, 0, 40, 10, 0, 99, 0, 0));
  ASSERT_TRUE(s.deleteWaveSeqStep(0, 0, 0));
  EXPECT_EQ(GFGetBE16(s.getWaveSeqHeader(0, 0, 0)->firstStep), 0);
  EXPECT_EQ(s.getWaveSeqParameter(0, 0, 4, 0), 0);
}

TEST(GfCoreWaveSeq, InsertLimits)
{
  SynthRig r;
  CGFSynth& s = r.s();
  // Total length 32,267 still accepts one insert; 32,268 refuses.
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(s.insertWaveSeqStep(0, 1, i, 40, 500, 0, 99, 0, 0));
  ASSERT_TRUE(s.insertWaveSeqStep(0, 1, 64, 40, 267, 0, 99, 0, 0));
  EXPECT_EQ(GFGetBE16(s.getWaveSeqHeader(0, 1, 0)->totalLength), 32267);
  ASSERT_TRUE(s.insertWaveSeqStep(0, 1, 65, 40, 1, 0, 99, 0, 0));
  EXPECT_EQ(GFGetBE16(s.getWaveSeqHeader(0, 1, 0)->totalLength), 32268);
  EXPECT_FALSE(s.insertWaveSeqStep(0, 1, 0, 40, 1, 0, 99, 0, 0));
  // 255 steps fill a sequence.
  for (int i = 0; i < 255; ++i) ASSERT_TRUE(s.insertWaveSeqStep(0, 2, 0, 40, 1, 0, 99, 0, 0)) << i;
  EXPECT_EQ(s.getWaveSeqStepCount(0, 2, 0), 255);
  EXPECT_FALSE(s.insertWaveSeqStep(0, 2, 0, 40, 1, 0, 99, 0, 0));
  EXPECT_FALSE(s.insertWaveSeqStep(0, 2, 255, 40, 1, 0, 99, 0, 0));
  EXPECT_FALSE(s.insertWaveSeqStep(0, 32, 0, 40, 1, 0, 99, 0, 0));
}
