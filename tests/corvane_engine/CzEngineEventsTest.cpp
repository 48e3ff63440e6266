// The event ring: sample-accurate timing at every offset of a block, events
// timed outside the block, a full ring, and the empty block.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

constexpr int kBlock = 64;

std::unique_ptr<CCorvaneEngine> Playable()
{
  auto e = MakeEngine(CzEngineBuild::Scalar, 44100.0f, 77);
  PlainSound(*e);
  e->SetParameter(0, ENG_VCA_MODE, 0.0f);  // gate: the note is heard within a few samples
  Settle(*e);
  return e;
}

// Renders `before` frames, then a block in which a note is queued at `offset`,
// then `after` more frames; returns everything from the start of that block.
std::vector<float> NoteAt(int before, int offset, int after)
{
  auto e = Playable();
  if (before > 0) Render(*e, before);
  e->QueueNote(offset, 69, 100);
  Stereo a = Render(*e, kBlock, kBlock);
  Stereo b = Render(*e, after);
  a.left.insert(a.left.end(), b.left.begin(), b.left.end());
  return a.left;
}

}  // namespace

TEST(CzEngineEvents, ANoteStartsAtItsFrameAtEveryOffset)
{
  for (int k = 0; k < kBlock; ++k) {
    // Queued at k inside the block, or at 0 of a block that starts k frames later.
    const std::vector<float> timed = NoteAt(0, k, 400);
    const std::vector<float> shifted = NoteAt(k, 0, 400 + kBlock - k);
    for (int i = 0; i < k; ++i) ASSERT_EQ(timed[i], 0.0f) << "offset " << k << " sample " << i;
    ASSERT_GT(Peak(timed), 0.01) << k;
    for (size_t i = k; i < timed.size(); ++i)
      ASSERT_EQ(timed[i], shifted[i - k]) << "offset " << k << " sample " << i;
  }
}

TEST(CzEngineEvents, EventsTimedOutsideTheBlockAreAppliedInsideIt)
{
  // At or past the end: at the last frame. Negative: at the first.
  const std::vector<float> last = NoteAt(0, kBlock - 1, 400);
  for (int offset : {kBlock, kBlock + 1, 100000}) {
    const std::vector<float> late = NoteAt(0, offset, 400);
    EXPECT_EQ(late, last) << offset;
  }
  EXPECT_EQ(NoteAt(0, -5, 400), NoteAt(0, 0, 400));

  // A late event holds nothing back into the next block.
  auto e = Playable();
  e->QueueNote(5000, 60, 100);
  e->QueueNote(3, 64, 100);  // behind it in the ring, applied with it
  Render(*e, kBlock, kBlock);
  EXPECT_EQ(e->State().ringCount, 0);
  EXPECT_EQ(e->State().heldCount, 2);
}

TEST(CzEngineEvents, EventsAreAppliedInQueueOrder)
{
  // A release queued behind a later note waits for it: both at frame 10.
  auto a = Playable();
  a->QueueNote(10, 60, 100);
  a->QueueNote(5, 60, 0);
  auto b = Playable();
  b->QueueNote(10, 60, 100);
  b->QueueNote(10, 60, 0);
  EXPECT_EQ(Render(*a, 2000, 32).left, Render(*b, 2000, 32).left);
  EXPECT_EQ(a->State().heldCount, 0);
}

TEST(CzEngineEvents, AnEmptyBlockDispatchesAndWritesNothing)
{
  auto e = Playable();
  e->QueueNote(0, 60, 100);
  float l = 7.0f, r = 7.0f;
  float* out[2] = {&l, &r};
  e->ProcessReplacing(nullptr, out, 0);
  e->Process(nullptr, out, 0);
  e->ProcessReplacing(nullptr, out, -3);
  EXPECT_EQ(l, 7.0f);
  EXPECT_EQ(r, 7.0f);
  EXPECT_EQ(e->State().ringCount, 1);
}

TEST(CzEngineEvents, AFullRingIsAppliedAtOnceBeforeTheNextEvent)
{
  auto e = Playable();
  CzEngineState& s = e->State();
  const float before = s.mgPhase;
  for (int i = 0; i < 1022; ++i) e->QueueMgPhase(0.1f, 10);
  e->QueueMgPhase(0.7f, 10);
  EXPECT_EQ(s.ringCount, 1023);
  EXPECT_EQ(s.mgPhase, before);
  e->QueueMgPhase(0.3f, 10);  // the 1,024th: the 1,023 waiting ones first
  EXPECT_EQ(s.ringCount, 1);
  EXPECT_EQ(s.mgPhase, 0.7f);
  Render(*e, 16, 16);
  EXPECT_NEAR(s.mgPhase, 0.3f, 0.001f);
  EXPECT_EQ(s.ringCount, 0);
}

TEST(CzEngineEvents, KindsAndValuesOutOfRange)
{
  auto e = Playable();
  CzEngineState& s = e->State();
  CzQueueEvent(s, 0, 7, 0, 0);  // unknown kind: skipped
  CzQueueEvent(s, 0, 0xFFFFFFFFu, 0, 0);
  e->QueueMgPhase(1.5f, 0);  // outside 0..1: not queued
  e->QueueMgPhase(-0.1f, 0);
  e->QueueMgPhase(std::nanf(""), 0);
  e->QueueExtModValue(2, 0.5f, 0);  // no third modulation
  EXPECT_EQ(s.ringCount, 2);
  Render(*e, 4, 4);
  EXPECT_EQ(s.ringCount, 0);
}

TEST(CzEngineEvents, ProcessAddsAndProcessReplacingStores)
{
  auto a = Playable();
  auto b = Playable();
  a->QueueNote(0, 60, 100);
  b->QueueNote(0, 60, 100);
  std::vector<float> la(256, 0.25f), ra(256, -0.25f), lb(256), rb(256);
  float* outA[2] = {la.data(), ra.data()};
  float* outB[2] = {lb.data(), rb.data()};
  a->Process(nullptr, outA, 256);
  b->ProcessReplacing(nullptr, outB, 256);
  for (int i = 0; i < 256; ++i) {
    EXPECT_FLOAT_EQ(la[i], 0.25f + lb[i]);
    EXPECT_FLOAT_EQ(ra[i], -0.25f + rb[i]);
  }
}

namespace {

// Renders one block of `frames` in the parts `cuts` marks; `between(at)`
// runs before the part that starts at `at`.
template <typename Between>
Stereo RenderInParts(CCorvaneEngine& e, int frames, const std::vector<int>& cuts, Between&& between)
{
  Stereo s;
  s.left.assign(static_cast<size_t>(frames), 0.0f);
  s.right.assign(static_cast<size_t>(frames), 0.0f);
  float* out[2] = {s.left.data(), s.right.data()};
  int from = 0;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    const int to = k < cuts.size() ? cuts[k] : frames;
    if (from > 0) between(from);
    e.ProcessReplacingPart(out, from, to - from, frames);
    from = to;
  }
  return s;
}

}  // namespace

// A block rendered in parts sounds exactly as the block rendered whole: the
// events keep their frames, and one timed past the block still lands on its
// last frame, not on the last frame of a part.
TEST(CzEngineEvents, ABlockRenderedInPartsSoundsAsWhole)
{
  const auto queue = [](CCorvaneEngine& e) {
    e.QueueNote(3, 60, 100);
    e.QueueNote(700, 64, 90);
    e.QueueNote(701, 60, 0);
    e.QueueNote(5000, 67, 80);  // past the block
  };
  auto whole = Playable();
  queue(*whole);
  const Stereo a = Render(*whole, 1024, 1024);
  for (const std::vector<int>& cuts : {std::vector<int>{1}, {511, 512, 700}, {1023}, {100, 200, 300, 1000}}) {
    auto parts = Playable();
    queue(*parts);
    const Stereo b = RenderInParts(*parts, 1024, cuts, [](int) {});
    EXPECT_EQ(a.left, b.left) << cuts.size();
    EXPECT_EQ(a.right, b.right) << cuts.size();
    EXPECT_EQ(parts->State().ringCount, 0);
    EXPECT_EQ(parts->State().heldCount, 2);
  }
  // A part outside its block renders nothing.
  auto e = Playable();
  float l = 7.0f, r = 7.0f;
  float* out[2] = {&l, &r};
  e->ProcessReplacingPart(out, 0, 2, 1);
  e->ProcessReplacingPart(out, -1, 1, 1);
  EXPECT_EQ(l, 7.0f);
}

// Between parts, an event for a frame already rendered is applied at the
// next frame, ahead of the events still waiting later in the block; a voice
// re-allocation there drops only what was due, not what is still to come.
TEST(CzEngineEvents, EventsQueuedBetweenPartsGoAheadOfTheRestOfTheBlock)
{
  auto e = Playable();
  e->QueueNote(900, 64, 100);  // later in the block
  e->QueueNote(900, 60, 0);
  RenderInParts(*e, 1024, {400}, [&](int) {
    e->QueueNote(0, 60, 100);   // at once: frame 400
    e->QueueResetVoices(0);     // behind it, still ahead of frame 900
    e->QueueNote(0, 62, 100);
  });
  const CzEngineState& s = e->State();
  EXPECT_EQ(s.heldCount, 2);  // 62 from frame 400, 64 from 900; 60 let go at 900
  EXPECT_EQ(s.heldKeys[62], 100);
  EXPECT_EQ(s.heldKeys[64], 100);
  EXPECT_EQ(s.heldKeys[60], 0);

  auto f = Playable();
  f->QueueNote(100, 60, 100);
  f->QueueNote(900, 64, 100);
  RenderInParts(*f, 1024, {500}, [&](int) { f->SetParameter(0, ENG_VOICES_TOTAL, 0.5f); });
  EXPECT_EQ(f->State().heldKeys[64], 100);
  EXPECT_GT(f->State().activeVoices, 0);
}

// The arpeggiator's clock is worked out after the block's notes are queued:
// its ticks still land at their frames, not behind a later note.
TEST(CzEngineEvents, ClockTicksGoInAtTheirFrames)
{
  auto e = Playable();
  e->QueueArpClockMode(0, true);
  e->SetParameter(0, ENG_ARPEGGIO, 1.0f);
  e->QueueNote(0, 60, 100);
  Render(*e, 8192, 1024);  // past the lamp of any step so far
  ASSERT_EQ(e->State().arpGateLamp, 0.0f);
  e->QueueNote(800, 67, 100);
  e->QueueArpTick(100);
  std::vector<float> l(1024), r(1024);
  float* out[2] = {l.data(), r.data()};
  e->ProcessReplacingPart(out, 0, 100, 1024);
  EXPECT_EQ(e->State().arpGateLamp, 0.0f);
  e->ProcessReplacingPart(out, 100, 2, 1024);
  EXPECT_EQ(e->State().arpGateLamp, 1.0f);  // lit by the step at frame 100
  EXPECT_EQ(e->State().heldCount, 1);       // 67 is still to come
  e->ProcessReplacingPart(out, 102, 922, 1024);
  EXPECT_EQ(e->State().heldCount, 2);
}

// What a program load, chunk, resume or rate change queues ahead of the voice
// counts it sends (the clock mode, the reset of a modulation value, notes
// still to come) survives the re-allocation; a reset (suspend, resume) drops
// only the queued notes and keeps the settings, in order.
TEST(CzEngineEvents, ReallocationAndResetKeepQueuedSettings)
{
  struct Case {
    const char* what;
    void (*change)(CCorvaneEngine&);
    bool notesKept;
  };
  const Case cases[] = {
      {"voices total", [](CCorvaneEngine& e) { e.SetParameter(0, ENG_VOICES_TOTAL, 3.0f / 32.0f); }, true},
      {"voices per key", [](CCorvaneEngine& e) { e.SetParameter(0, ENG_VOICES_UNISON, 1.0f / 16.0f); }, true},
      {"reset with lamps", [](CCorvaneEngine& e) { e.ResetWithLamps(); }, false},
      {"reset without lamps", [](CCorvaneEngine& e) { e.ResetWithoutLamps(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = Playable();
    e->SetExtModSource(1, 3);  // a continuous source: its value is queued
    e->QueueAllNotesOff(0);
    e->QueueArpClockMode(0, true);
    e->QueueExtModValue(1, 0.25f, 0);
    e->QueueNote(10, 60, 100);
    e->QueueMgPhase(0.75f, 20);
    e->QueueArpTick(30);
    e->QueueResetVoices(40);
    e->QueueNote(50, 64, 100);
    c.change(*e);

    std::vector<uint32_t> kinds;
    const CzEngineState& s = e->State();
    for (int k = 0; k < s.ringCount; ++k) kinds.push_back(s.ring[(s.ringRead + k) % kCzRingSize].kind);
    const std::vector<uint32_t> all = {EV_ALL_NOTES_OFF, EV_ARP_CLOCK_MODE, EV_EXT_MOD_VALUE, EV_NOTE,
                                       EV_MG_PHASE,      EV_ARP_TICK,       EV_RESET_VOICES,  EV_NOTE};
    const std::vector<uint32_t> settings = {EV_ARP_CLOCK_MODE, EV_EXT_MOD_VALUE, EV_MG_PHASE, EV_ARP_TICK};
    EXPECT_EQ(kinds, c.notesKept ? all : settings);

    Render(*e, 64, 64);
    EXPECT_TRUE(s.arpExternalClock);
    EXPECT_FLOAT_EQ(s.smoothInput[kCzSmExtValue2], 1.25f * 0.01f);
    EXPECT_EQ(s.heldKeys[64], c.notesKept ? 100 : 0);
    EXPECT_EQ(s.heldKeys[60], 0);  // reset at frame 40 (or never played)
  }
}
