// Held keys, voice allocation and stealing, unison modes, damper and Sustain.
#include "tests/glideformer_voice/GfVoiceFixture.h"

TEST_F(GfVoiceTest, GfVoiceAllocHeldKeysReuseTheOldestNode)
{
  for (int k = 0; k < 33; ++k) Note(40 + k, 100);
  Run(1);
  EXPECT_EQ(engine.HeldKeyCount(), 32);
  EXPECT_EQ(engine.LowestHeldKey(), 40);  // until the next removal recomputes
  EXPECT_EQ(engine.HighestHeldKey(), 72);
  Note(72, 0);
  Run(1);
  EXPECT_EQ(engine.LowestHeldKey(), 41);
  EXPECT_EQ(engine.HighestHeldKey(), 71);
  EXPECT_EQ(engine.LastHeldKey(), 71);
}

TEST_F(GfVoiceTest, GfVoiceAllocTwoOscillatorPatchPlaysAandC)
{
  UsePart(0, 32, 1);
  GFSetOscWaveNumber(host.patches[0].osc[2], 34);
  Note(60, 127);
  Run(40);
  ASSERT_EQ(engine.ActiveVoiceCount(), 2);
  EXPECT_EQ(engine.Voice(0).oscIndex, 0);
  EXPECT_EQ(engine.Voice(1).oscIndex, 2);
  EXPECT_EQ(engine.Voice(0).siblings[2], 1);
  EXPECT_EQ(engine.Voice(1).siblings[0], 0);
  EXPECT_EQ(engine.Voice(1).waveNumber, 34);
}

TEST_F(GfVoiceTest, GfVoiceAllocStealsTheOldestNoteWithItsSiblings)
{
  UsePart(0, 32, 2);
  for (int k = 0; k < 8; ++k) Note(50 + k, 100);  // 8 notes x 4 oscillators
  Run(40);
  ASSERT_EQ(engine.ActiveRecordCount(), 32);
  Note(70, 100);
  Run(40);
  EXPECT_EQ(engine.ActiveRecordCount(), 32);
  int keys[128] = {};
  for (int v = 0; v < 32; ++v)
    if (engine.RecordActive(v)) ++keys[engine.RecordKey(v)];
  EXPECT_EQ(keys[50], 0);  // the oldest note went, all four of its voices
  EXPECT_EQ(keys[70], 4);
  for (int k = 51; k < 58; ++k) EXPECT_EQ(keys[k], 4) << k;
}

TEST_F(GfVoiceTest, GfVoiceAllocFourOscillatorNoteStealsAWholeNoteForTwoMissingVoices)
{
  UsePart(0, 32, 2);
  for (int k = 0; k < 7; ++k) Note(50 + k, 100);  // 28 voices
  UsePart(1, 32, 0);
  GfMakePart(host.perf.parts[1], 1);
  host.perf.parts[1].keyLow = host.perf.parts[1].keyHi = 90;
  host.perf.parts[0].keyHi = 80;
  Note(90, 100);
  Note(90, 0);
  Note(90, 100);  // 30 records active
  Run(40);
  Note(60, 100);  // needs four, two free: steal note 50
  Run(40);
  int keys[128] = {};
  for (int v = 0; v < 32; ++v)
    if (engine.RecordActive(v)) ++keys[engine.RecordKey(v)];
  EXPECT_EQ(keys[50], 0);
  EXPECT_EQ(keys[60], 4);
  EXPECT_EQ(keys[51], 4);
}

TEST_F(GfVoiceTest, GfVoiceAllocUnisonRetrigFallsBackByPriority)
{
  // UNI RETRIG, priority LAST: 60, 64, release 64 -> back on 60.
  host.perf.parts[0].mode = (2 << 2) | 2;
  Note(60, 90);
  Note(64, 100);
  Run(40);
  EXPECT_EQ(engine.ActiveRecordCount(), 1);
  int v = -1;
  for (int i = 0; i < 32; ++i)
    if (engine.RecordActive(i)) v = i;
  EXPECT_EQ(engine.RecordKey(v), 64);
  Note(64, 0);
  Run(40);
  for (int i = 0; i < 32; ++i)
    if (engine.RecordActive(i)) v = i;
  EXPECT_EQ(engine.RecordKey(v), 60);
  EXPECT_EQ(engine.Voice(v).src[2], 90);  // its own velocity
  Note(60, 0);
  Run(1);
  EXPECT_EQ(engine.ActiveRecordCount(), 0);

  // Priority LOW: 64 never takes over and its release retriggers nothing.
  Cc(120, 0);
  Run(500);
  host.perf.parts[0].mode = (2 << 2) | 0;
  Note(60, 90);
  Run(40);
  const int first = engine.Voice(0).key;
  Note(64, 100);
  Run(40);
  EXPECT_EQ(engine.ActiveRecordCount(), 1);
  Note(64, 0);
  Run(40);
  EXPECT_EQ(engine.ActiveRecordCount(), 1);
  EXPECT_EQ(first, 60);
  Note(55, 100);  // lower: takes over
  Run(40);
  for (int i = 0; i < 32; ++i)
    if (engine.RecordActive(i)) v = i;
  EXPECT_EQ(engine.RecordKey(v), 55);
}

TEST_F(GfVoiceTest, GfVoiceAllocLegatoGlidesAndRestartsAboveTheLimit)
{
  host.perf.parts[0].mode = (3 << 2) | 2;  // UNI LEGATO, LAST
  Note(60, 100);
  Run(40);
  ASSERT_EQ(engine.ActiveVoiceCount(), 1);
  Note(62, 100);  // glide: same voice, offset 2 semitones
  Run(40);
  EXPECT_EQ(engine.ActiveVoiceCount(), 1);
  EXPECT_TRUE(engine.RecordActive(0));
  EXPECT_EQ(engine.Voice(0).legato, 256);
  EXPECT_EQ(engine.Voice(0).src[1], 2 * 62 - 128);
  Note(74, 100);  // 14 semitones up from the started pitch: restart
  Run(40);
  EXPECT_EQ(engine.Voice(0).legato, 0);
  EXPECT_EQ(engine.Voice(0).key, 74);
  Note(50, 100);  // a fall of any size glides
  Run(40);
  EXPECT_EQ(engine.Voice(0).legato, -24 * 128);
}

TEST_F(GfVoiceTest, GfVoiceAllocDamperAndPartSustain)
{
  Cc(64, 127);
  Note(60, 100);
  Run(40);
  Note(60, 0);
  Run(40);
  EXPECT_EQ(engine.ActiveRecordCount(), 1);  // held by the damper
  EXPECT_EQ(engine.Voice(0).gate, 1);
  Cc(64, 0);
  Run(1);
  EXPECT_EQ(engine.ActiveRecordCount(), 0);
  EXPECT_EQ(engine.Voice(0).gate, 0);
  // Sustain DISABLED: released at once despite the damper.
  host.perf.parts[0].sustain = 1;
  Cc(64, 127);
  Note(62, 100);
  Run(40);
  Note(62, 0);
  Run(1);
  EXPECT_EQ(engine.ActiveRecordCount(), 0);
}

TEST_F(GfVoiceTest, GfVoiceAllocNoteOffReachesPartsOutsideTheirZone)
{
  Note(60, 100);
  Run(40);
  host.perf.parts[0].keyLow = 70;  // zone changed while the note sounds
  Note(60, 0);
  Run(1);
  EXPECT_EQ(engine.ActiveRecordCount(), 0);
}

TEST_F(GfVoiceTest, GfVoiceAllocPartFilters)
{
  GFPart& p = host.perf.parts[0];
  const struct {
    int keyLow, keyHi, velLow, velHi, transpose, mute, key, vel;
    bool plays;
  } cases[] = {{0, 127, 1, 127, 0, 0, 60, 100, true},   {61, 127, 1, 127, 0, 0, 60, 100, false},
               {0, 127, 101, 127, 0, 0, 60, 100, false}, {0, 127, 1, 127, 20, 0, 120, 100, false},
               {0, 127, 1, 127, -24, 0, 24, 100, true},  {0, 127, 1, 127, 0, 1, 60, 100, false}};
  for (const auto& c : cases) {
    Cc(120, 0);
    Run(500);
    p.keyLow = static_cast<uint8_t>(c.keyLow);
    p.keyHi = static_cast<uint8_t>(c.keyHi);
    p.velLow = static_cast<uint8_t>(c.velLow);
    p.velHi = static_cast<uint8_t>(c.velHi);
    p.transpose = static_cast<int8_t>(c.transpose);
    engine.SetPartMuteMask(c.mute);
    Note(c.key, c.vel);
    Run(40);
    EXPECT_EQ(engine.ActiveVoiceCount() == 1, c.plays) << c.keyLow << " " << c.velLow << " " << c.transpose;
  }
  // No patch: silent.
  Cc(120, 0);
  Run(500);
  engine.SetPartMuteMask(0);
  p.patchNum = -1;
  Note(60, 100);
  Run(40);
  EXPECT_EQ(engine.ActiveVoiceCount(), 0);
}
