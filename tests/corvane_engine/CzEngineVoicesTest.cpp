// Voice allocation and the key-assign modes as exact note-to-voice sequences.
#include <gtest/gtest.h>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

class CzEngineVoices : public PlayedEngine {
 protected:
  // Runs until no voice is damping any more (a damped voice restarts or stops).
  void Damp()
  {
    for (int i = 0; i < 2000; ++i) {
      bool damping = false;
      for (int v = 0; v < kCzMaxVoices; ++v) {
        const int st = VoiceState(*e, v);
        damping |= st == kCzVoiceDampRestart || st == kCzVoiceDampStop;
      }
      if (!damping) return;
      Run(1);
    }
    FAIL() << "voices never finished damping";
  }
  // Keys of the first n voices, -1 for an idle voice.
  std::vector<int> Keys(int n)
  {
    std::vector<int> k;
    for (int v = 0; v < n; ++v) k.push_back(VoiceState(*e, v) == kCzVoiceIdle ? -1 : VoiceKey(*e, v));
    return k;
  }
  // The voice playing a key, -1 for none.
  int VoiceOf(int key)
  {
    for (int v = 0; v < kCzMaxVoices; ++v)
      if (VoiceState(*e, v) != kCzVoiceIdle && VoiceKey(*e, v) == key) return v;
    return -1;
  }
  bool Sounding(int v)
  {
    const int st = VoiceState(*e, v);
    return st == kCzVoiceAttack || st == kCzVoiceSustain;
  }
  std::vector<int> States(int n)
  {
    std::vector<int> st;
    for (int v = 0; v < n; ++v) st.push_back(VoiceState(*e, v));
    return st;
  }
  const CzEngineState& S() const { return e->State(); }
};

using V = std::vector<int>;

}  // namespace

TEST_F(CzEngineVoices, PolyFillsSlotsInOrderAndStealsTheOldestNote)
{
  for (int k = 60; k < 66; ++k) On(k);
  EXPECT_EQ(Keys(6), (V{60, 61, 62, 63, 64, 65}));
  EXPECT_EQ(S().activeVoices, 6);

  On(66);  // the seventh note takes the voice of the oldest held one
  EXPECT_EQ(VoiceState(*e, 0), kCzVoiceDampRestart);
  EXPECT_EQ(Block(*e, 0).pendingKey[0], 66);
  Damp();
  EXPECT_EQ(Keys(6), (V{66, 61, 62, 63, 64, 65}));
  EXPECT_EQ(VoiceState(*e, 0), kCzVoiceAttack);

  Off(60);  // its own voice is gone: nothing audible changes
  EXPECT_EQ(VoiceState(*e, 0), kCzVoiceAttack);
  EXPECT_EQ(Keys(6), (V{66, 61, 62, 63, 64, 65}));
  Off(61);
  EXPECT_EQ(VoiceState(*e, 1), kCzVoiceRelease);
  for (int v : {0, 2, 3, 4, 5}) EXPECT_TRUE(Sounding(v)) << v;
  On(67);  // slot 1 was released but still rings: no free slot is silent, so it is reused
  Damp();
  EXPECT_EQ(Keys(6), (V{66, 67, 62, 63, 64, 65}));
  EXPECT_EQ(S().activeVoices, 6);
}

TEST_F(CzEngineVoices, PolyPrefersTheLowestSilentSlotElseTheOneReleasedLongestAgo)
{
  Param(ENG_EG_RELEASE, 1.0f);  // long tails
  for (int k = 60; k < 66; ++k) On(k);
  for (int k : {63, 61, 65, 60, 62, 64}) Off(k);  // every slot ringing out
  On(70);
  Damp();
  EXPECT_EQ(VoiceKey(*e, 3), 70);  // released first

  // A slot whose voice has finished wins over the longer-free ringing ones.
  Param(ENG_EG_RELEASE, 0.0f);
  auto f = MakeEngine();
  e.swap(f);
  PlainSound(*e);
  Settle(*e);
  for (int k = 60; k < 66; ++k) On(k);
  Off(60);
  Off(61);
  Run(4000);  // both finish
  EXPECT_EQ(VoiceState(*e, 0), kCzVoiceIdle);
  Param(ENG_EG_RELEASE, 1.0f);
  Off(62);  // rings on, free the longest of the three with a long tail
  On(71);
  EXPECT_EQ(VoiceKey(*e, 0), 71);  // the free list is {0, 1, 2}: 0 is silent and lowest
  On(72);
  EXPECT_EQ(VoiceKey(*e, 1), 72);
  On(73);  // only slot 2 is left, still ringing
  Damp();
  EXPECT_EQ(VoiceKey(*e, 2), 73);
}

TEST_F(CzEngineVoices, UnisonFollowsTheNewestKeyAndReturnsToThePreviousOne)
{
  Param(ENG_ASSIGN_UNISON, 1.0f);
  EXPECT_EQ(S().keyAssign, KEY_ASSIGN_UNISON);
  const V all60(6, 60), all64(6, 64), all67(6, 67);
  On(60);
  EXPECT_EQ(Keys(6), all60);
  EXPECT_EQ(S().activeVoices, 6);
  On(64);
  Damp();
  On(67);
  Damp();
  EXPECT_EQ(Keys(6), all67);
  Off(60);  // an older key: nothing changes
  EXPECT_EQ(States(6), V(6, kCzVoiceAttack));
  On(60);
  Damp();
  EXPECT_EQ(Keys(6), all60);
  Off(60);  // back to G, the previous newest
  Damp();
  EXPECT_EQ(Keys(6), all67);
  Off(67);
  Damp();
  EXPECT_EQ(Keys(6), all64);
  Run(100);
  Off(64);
  EXPECT_EQ(States(6), V(6, kCzVoiceRelease));
}

TEST_F(CzEngineVoices, ChordIsCapturedFromPolyAndPlayedFromTheLowestKey)
{
  On(48, 100);
  On(52, 80);
  On(55, 90);
  Param(ENG_ASSIGN_CHORD, 1.0f);
  EXPECT_EQ(S().keyAssign, KEY_ASSIGN_CHORD);
  const int want[6][2] = {{0, 0}, {4, -20}, {7, -10}, {-128, 0}, {-128, 0}, {-128, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(S().chordOffsets[i][0], want[i][0]) << i;
    EXPECT_EQ(S().chordOffsets[i][1], want[i][1]) << i;
  }
  unsigned char memory[128 * 8] = {};
  ASSERT_EQ(e->GetChordMemory(memory), 128);
  EXPECT_EQ(static_cast<int8_t>(memory[8 * 1]), 4);
  EXPECT_EQ(static_cast<int8_t>(memory[8 * 1 + 1]), -20);
  EXPECT_EQ(static_cast<int8_t>(memory[8 * 6]), -128);  // beyond the slots
  Damp();
  Off(48);
  Off(52);
  Off(55);
  Run(4000);

  On(45, 100);  // A2 plays A2, C#3, E3; slots 3..5 stay silent
  EXPECT_EQ(Keys(6), (V{45, 49, 52, -1, -1, -1}));
  EXPECT_EQ(S().activeVoices, 3);
  Off(45);
  Run(4000);
  On(125);
  EXPECT_EQ(Keys(3), (V{125, 127, 127}));  // pushed past the top: the top key
}

TEST_F(CzEngineVoices, ChordIsKeptWhenItCannotBeCaptured)
{
  On(48);
  On(55);
  Param(ENG_ASSIGN_CHORD, 1.0f);  // {0, 7}
  Param(ENG_ASSIGN_POLY, 1.0f);
  Param(ENG_ASSIGN_CHORD, 1.0f);  // no key down now (the lists were rebuilt)
  EXPECT_EQ(S().chordOffsets[1][0], 7);
  Param(ENG_ASSIGN_UNISON, 1.0f);
  On(60);
  On(64);
  Param(ENG_ASSIGN_CHORD, 1.0f);  // from UNISON: no capture
  EXPECT_EQ(S().chordOffsets[1][0], 7);
  Param(ENG_ASSIGN_POLY, 1.0f);
  Param(ENG_ARPEGGIO, 1.0f);
  On(60);
  On(63);
  Param(ENG_ASSIGN_CHORD, 1.0f);  // the arpeggiator runs: no capture
  EXPECT_EQ(S().chordOffsets[1][0], 7);
}

TEST_F(CzEngineVoices, ChordMemoryTakesEffectAtReallocation)
{
  unsigned char entries[3 * 8] = {0, 0, 0, 0, 0, 0, 0, 0, 3, 0xF6, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0};
  e->SetChordMemory(entries, 3);
  Param(ENG_ASSIGN_CHORD, 1.0f);
  EXPECT_EQ(S().chordOffsets[1][0], 0);  // not yet: a new engine's chord memory holds zeros
  Param(ENG_VOICES_TOTAL, 5.0f / 32.0f);
  EXPECT_EQ(S().chordOffsets[1][0], 3);
  EXPECT_EQ(S().chordOffsets[1][1], -10);
  EXPECT_EQ(S().chordOffsets[2][0], 10);
  EXPECT_EQ(S().chordOffsets[3][0], 0);  // the rest of the memory holds zeros
  On(60);
  EXPECT_EQ(Keys(4), (V{60, 63, 70, 60}));
  e->SetChordMemory(nullptr, 5);  // ignored
  e->SetChordMemory(entries, 0);
  EXPECT_EQ(e->GetChordMemory(nullptr), 0);
}

TEST_F(CzEngineVoices, HoldKeepsReleasedNotesUntilItIsTurnedOff)
{
  Param(ENG_HOLD, 1.0f);
  On(60);
  On(62);
  Off(60);
  Off(61);  // never pressed: the held count stays
  EXPECT_EQ(S().heldCount, 1);
  EXPECT_EQ(States(2), (V{0, 0}));
  On(64);
  Param(ENG_HOLD, 0.0f);  // releases exactly the note whose key went up
  EXPECT_EQ(VoiceState(*e, 0), kCzVoiceRelease);
  EXPECT_NE(VoiceState(*e, 1), kCzVoiceRelease);
  EXPECT_NE(VoiceState(*e, 2), kCzVoiceRelease);
  Off(62);
  EXPECT_EQ(VoiceState(*e, 1), kCzVoiceRelease);
}

TEST_F(CzEngineVoices, AStolenHeldNoteIsNotReleasedWithTheHold)
{
  Param(ENG_VOICES_TOTAL, 1.0f / 32.0f);  // two voices
  Param(ENG_HOLD, 1.0f);
  On(60);
  Off(60);  // held
  On(62);
  On(64);  // steals the held note's node while its key is down
  Damp();
  Param(ENG_HOLD, 0.0f);
  EXPECT_EQ(Keys(2), (V{64, 62}));
  EXPECT_NE(VoiceState(*e, 0), kCzVoiceRelease);
}

TEST_F(CzEngineVoices, VoiceCounts)
{
  static const struct {
    int total, unison, slots, perKey, voices;
  } kCases[] = {
      {32, 16, 2, 16, 32}, {1, 16, 1, 1, 1}, {7, 3, 2, 3, 6}, {6, 4, 1, 4, 4},
      {5, 2, 2, 2, 4},     {6, 1, 6, 1, 6},  {33, 17, 2, 16, 32},
  };
  for (const auto& c : kCases) {
    Param(ENG_VOICES_UNISON, (c.unison - 1) / 16.0f);
    Param(ENG_VOICES_TOTAL, (c.total - 1) / 32.0f);
    EXPECT_EQ(S().slotCount, c.slots) << c.total << "/" << c.unison;
    EXPECT_EQ(S().unisonCount, c.perKey) << c.total << "/" << c.unison;
    EXPECT_EQ(S().voiceCount, c.voices) << c.total << "/" << c.unison;
    EXPECT_EQ(S().blockCount, (c.voices + 3) / 4);
  }
  // Two slots of three: a key starts voices s, s + 2, s + 4.
  Param(ENG_VOICES_UNISON, 2.0f / 16.0f);
  Param(ENG_VOICES_TOTAL, 6.0f / 32.0f);
  On(60);
  On(64);
  EXPECT_EQ(Keys(6), (V{60, 64, 60, 64, 60, 64}));
}

TEST_F(CzEngineVoices, UnisonDetuneAndSides)
{
  Param(ENG_ASSIGN_UNISON, 1.0f);
  Param(ENG_VOICES_TOTAL, 3.0f / 32.0f);  // 4 voices
  Param(ENG_UNISON_DETUNE, 1.0f);
  const float want4[4] = {1.0f, 1.0f / 3.0f, -1.0f / 3.0f, -1.0f};
  const int sides4[4] = {1, 2, 1, 2};
  for (int v = 0; v < 4; ++v) {
    EXPECT_NEAR(Block(*e, v).detune[Lane(v)], want4[v], 1e-6) << v;
    EXPECT_EQ(Block(*e, v).spreadSide[Lane(v)], sides4[v]) << v;
  }
  Param(ENG_VOICES_TOTAL, 4.0f / 32.0f);  // 5 voices
  const float want5[5] = {1.0f, 0.5f, 0.0f, -0.5f, -1.0f};
  const int sides5[5] = {1, 2, 0, 1, 2};
  for (int v = 0; v < 5; ++v) {
    EXPECT_NEAR(Block(*e, v).detune[Lane(v)], want5[v], 1e-6) << v;
    EXPECT_EQ(Block(*e, v).spreadSide[Lane(v)], sides5[v]) << v;
  }
  Param(ENG_UNISON_DETUNE, 0.5f);  // the square of the value, in semitones
  EXPECT_NEAR(Block(*e, 0).detune[0], 0.25f, 1e-6);

  // In POLY the ranks of a slot spread the same way.
  Param(ENG_ASSIGN_POLY, 1.0f);
  Param(ENG_VOICES_UNISON, 1.0f / 16.0f);  // 2 per key
  Param(ENG_VOICES_TOTAL, 5.0f / 32.0f);   // 3 slots
  Param(ENG_UNISON_DETUNE, 1.0f);
  for (int v = 0; v < 6; ++v) {
    EXPECT_NEAR(Block(*e, v).detune[Lane(v)], v < 3 ? 1.0f : -1.0f, 1e-6) << v;
    EXPECT_EQ(Block(*e, v).spreadSide[Lane(v)], v < 3 ? 1 : 2) << v;
  }
  Param(ENG_VOICES_UNISON, 0.0f);  // one per key: no detune, both sides
  EXPECT_EQ(Block(*e, 0).detune[0], 0.0f);
  EXPECT_EQ(Block(*e, 0).spreadSide[0], 0);
}

TEST_F(CzEngineVoices, AllNotesOffResetAndReallocation)
{
  On(60);
  On(62);
  e->QueueAllNotesOff(0);
  Run(1);
  EXPECT_EQ(States(2), (V{2, 2}));
  EXPECT_EQ(S().heldCount, 0);
  EXPECT_EQ(S().activeList.head, -1);

  Param(ENG_HOLD, 1.0f);
  On(64);
  const int v64 = VoiceOf(64);
  ASSERT_EQ(v64, 2);  // the lowest silent slot
  e->QueueAllNotesOff(0);
  Run(1);
  EXPECT_TRUE(Sounding(v64));  // held by HOLD
  Param(ENG_HOLD, 0.0f);
  EXPECT_EQ(VoiceState(*e, v64), kCzVoiceRelease);

  On(65);
  const int v65 = VoiceOf(65);
  ASSERT_GE(v65, 0);
  Run(100);
  e->QueueResetVoices(0);
  Run(1);
  EXPECT_EQ(VoiceState(*e, v65), kCzVoiceDampStop);
  EXPECT_EQ(S().heldKeys[65], 0);
  Run(4000);
  EXPECT_EQ(S().activeVoices, 0);

  // Re-allocation silences at once; what is still queued plays on the new
  // voices at its frame.
  On(67);
  e->QueueNote(100, 69, 100);
  Param(ENG_VOICES_TOTAL, 5.0f / 32.0f);
  EXPECT_EQ(S().ringCount, 1);
  EXPECT_EQ(S().activeVoices, 0);
  EXPECT_EQ(States(6), V(6, kCzVoiceIdle));
  Run(1);  // a frame past the block is applied at its last frame
  EXPECT_EQ(VoiceOf(69), 0);
}

TEST_F(CzEngineVoices, KeyAssignChangeDampsAndForgetsNotes)
{
  On(60);
  On(62);
  Param(ENG_ASSIGN_UNISON, 1.0f);
  EXPECT_EQ(States(2), (V{kCzVoiceDampStop, kCzVoiceDampStop}));
  EXPECT_EQ(S().activeList.head, -1);
  Param(ENG_ASSIGN_UNISON, 1.0f);  // already: nothing
  Param(ENG_ASSIGN_POLY, 0.4f);    // below 0.5: nothing
  EXPECT_EQ(S().keyAssign, KEY_ASSIGN_UNISON);
}

TEST_F(CzEngineVoices, NotesOutsideTheKeyRangeAreIgnored)
{
  e->QueueNote(0, 128, 100);
  e->QueueNote(0, -1, 100);
  e->QueueNote(0, 60, 300);  // velocity held at 127
  Run(1);
  EXPECT_EQ(S().heldCount, 1);
  EXPECT_EQ(S().heldKeys[60], 127);
}
