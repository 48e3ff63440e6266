// Program records and the operations on program slots: names, texts, time
// stamps, initialising, writing the edit buffer, moving and categories.
#include "quorumrack/engine/QrTime.h"
#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

class QrDataStore : public ::testing::Test {
 protected:
  QrDataStore() : store(&engine)
  {
    engine.captureInto = &store;
    for (int i = 0; i < kQrProgramCount; ++i) store.Bank().programs[i] = SampleProgram(i);
  }
  std::string SlotName(int i) { return store.Bank().programs[i].GetName(); }

  FakeEngine engine;
  ProgramStore store;
};

TEST(QrDataRecord, FreshRecord)
{
  PerformanceProgram p = SampleProgram(4);
  p.Init();
  EXPECT_EQ(p.GetName(), "Init Program");
  EXPECT_EQ(p.header.totalSize, 0u);
  EXPECT_EQ(p.header.stateCount, 0u);
  EXPECT_EQ(p.header.version, 0u);
  EXPECT_EQ(p.header.tempo, 120.0f);
  for (int i = 0; i < kQrHostParamCount; ++i) {
    EXPECT_EQ(p.header.values[i], 0.0f);
    EXPECT_EQ(p.header.reservedControllers[i], 255);
    EXPECT_EQ(p.header.assign.pair[i], kQrUnassigned);
    EXPECT_EQ(p.ControlName(i), "");
  }
  EXPECT_EQ(p.GetTimeStamp(), 0u);
  for (const PluginStateBlob& s : p.states) EXPECT_FALSE(s.HasData());

  auto bank = std::make_unique<PerformanceBank>();
  bank->programs[3] = SampleProgram(3);
  bank->header.currentProgram = 9;
  bank->Init();
  EXPECT_EQ(bank->header.channels, kQrDefaultChannels);
  EXPECT_EQ(bank->header.currentProgram, 0);
  EXPECT_EQ(bank->programs[3], PerformanceProgram());
}

TEST(QrDataRecord, NamesAreCutTo27Characters)
{
  PerformanceProgram p;
  p.header.values[0] = 0.75f;
  EXPECT_EQ(p.SetName("0123456789012345678901234567890"), "012345678901234567890123456");
  EXPECT_EQ(p.header.name[27], 0);
  EXPECT_EQ(p.header.values[0], 0.75f);
  EXPECT_EQ(p.SetName(nullptr), "");
  p.SetText(2, "x");
  p.SetText(2, static_cast<const char*>(nullptr));
  EXPECT_EQ(p.GetText(2), "");
  p.SetText(4, "ignored");
  EXPECT_EQ(p.GetText(4), "");
}

TEST(QrDataRecord, TimeStamps)
{
  PerformanceProgram p;
  QrCalendarTime t;
  t.year = 2004, t.month = 2, t.day = 2, t.hour = 6, t.minute = 34, t.second = 57;
  uint64_t ft = 0;
  ASSERT_TRUE(QrFileTimeFromCalendar(t, &ft));
  // 2004-02-02 06:34:57 UTC, in 100-ns units since 1601.
  EXPECT_EQ(ft, 127201772970000000ull);
  p.SetTimeStamp(ft + 1234567);  // the milliseconds are not stored
  EXPECT_EQ(p.header.timeStamp.year, 2004);
  EXPECT_EQ(p.header.timeStamp.second, 57);
  EXPECT_EQ(p.header.timeStamp.zero, 0);
  EXPECT_EQ(p.GetTimeStamp(), ft);

  struct Case {
    QrStoredTime stored;
    bool valid;
  };
  const Case cases[] = {
      {{0, 2, 2, 6, 34, 57, 0}, false},    {{2004, 0, 2, 6, 34, 57, 0}, false}, {{2004, 2, 0, 0, 0, 0, 0}, false},
      {{2004, 2, 30, 0, 0, 0, 0}, false},  {{2004, 2, 29, 0, 0, 0, 0}, true},   {{2003, 2, 29, 0, 0, 0, 0}, false},
      {{2004, 13, 1, 0, 0, 0, 0}, false},  {{2004, 1, 1, 24, 0, 0, 0}, false},  {{1601, 1, 1, 0, 0, 0, 0}, true},
      {{1600, 12, 31, 0, 0, 0, 0}, false}, {{30827, 12, 31, 23, 59, 59, 0}, true},
  };
  for (const Case& c : cases) {
    p.header.timeStamp = c.stored;
    EXPECT_EQ(p.GetTimeStamp() != 0 || (c.stored.year == 1601 && c.valid), c.valid) << c.stored.year;
  }
  p.SetTimeStamp(0);
  EXPECT_EQ(p.header.timeStamp.year, 0);
  p.SetTimeStamp(~0ull);  // past the last calendar year
  EXPECT_EQ(p.header.timeStamp.year, 0);
  EXPECT_EQ(p.GetTimeStamp(), 0u);

  // The current time reads back within a second.
  p.SetTimeStamp(QrCurrentFileTime());
  EXPECT_GT(p.header.timeStamp.year, 2020);
  EXPECT_LE(QrCurrentFileTime() - p.GetTimeStamp(), 20000000u);
}

TEST(QrDataRecord, MidiChannelMapAssign)
{
  MidiChannelMap m = kQrDefaultChannels;
  EXPECT_EQ(m.Assign(MidiChannelMap::kCommon, 1), 1);
  EXPECT_EQ(m, (MidiChannelMap{{255, 2, 1, 0}}));
  EXPECT_EQ(m.Assign(MidiChannelMap::kSynth2, 16), 255);
  EXPECT_EQ(m, (MidiChannelMap{{255, 255, 1, 0}}));
  EXPECT_EQ(m.Assign(3, 5), 255);
  EXPECT_EQ(m.channel[3], 0);
}

TEST(QrDataRecord, AssignMapsMoveAnEntryToItsNewParameter)
{
  ParamAssignMap a;
  a.Clear();
  a.Assign(3, {0, 12});
  a.Assign(5, {0, 12});
  EXPECT_EQ(a.pair[3], kQrUnassigned);
  EXPECT_EQ(a.pair[5], (ParamAssign{0, 12}));
  EXPECT_EQ(a.Find({0, 12}), 5);
  a.Assign(5, {255, 3});
  EXPECT_EQ(a.pair[5], kQrUnassigned);
  a.Assign(16, {1, 1});
  EXPECT_EQ(a.Find({1, 1}), -1);

  ControllerCCMap c;
  c.Clear();
  c.Assign(2, 74);
  c.Assign(7, 74);
  EXPECT_EQ(c.cc[2], 255);
  EXPECT_EQ(c.Find(74), 7);
  c.Assign(2, 200);
  EXPECT_EQ(c.cc[2], 255);
  c.Assign(7, -1);
  EXPECT_EQ(c.Find(74), -1);
}

TEST_F(QrDataStore, CopyProgramStampsAndStoresTheCapturedEditBuffer)
{
  store.EditBuffer() = SampleProgram(50);
  engine.tempo = 133.0f;
  engine.captured[3] = ChunkBlob("QZCR", 2048, 99);
  const uint64_t before = QrCurrentFileTime();
  EXPECT_FALSE(store.CopyProgram(128));
  EXPECT_FALSE(store.CopyProgram(-1));
  EXPECT_EQ(engine.captures, 0);
  ASSERT_TRUE(store.CopyProgram(12));
  EXPECT_EQ(engine.captures, 1);
  EXPECT_EQ(store.CurrentProgram(), 12);
  EXPECT_EQ(engine.current, 12);
  const PerformanceProgram& slot = store.Bank().programs[12];
  EXPECT_EQ(slot, store.EditBuffer());
  EXPECT_EQ(slot.header.tempo, 133.0f);
  EXPECT_EQ(slot.states[3].data, engine.captured[3].data);
  EXPECT_GE(slot.GetTimeStamp() + 10000000, before);
}

TEST_F(QrDataStore, InitProgramCases)
{
  PerformanceProgram init = SampleProgram(77);
  init.SetName("Init Program");
  auto image = NewStream();
  {
    // The initial program as a program file, as the resource holds it.
    FakeEngine e;
    ProgramStore maker(&e);
    maker.EditBuffer() = init;
    ASSERT_EQ(maker.SavePreset(0, image.Get()), kPlatOk);
  }
  ASSERT_TRUE(store.LoadInitialProgram(image.Get()));
  WriteToBytes(init);  // sizes as the reader sees them
  EXPECT_EQ(store.InitialProgram().GetName(), "Init Program");

  EXPECT_FALSE(store.InitProgram(128, true, true));
  EXPECT_EQ(store.ErrorText(), "Invalid Program Index");
  EXPECT_EQ(engine.applies, 0);

  store.SetCurrentProgram(4);
  ASSERT_TRUE(store.InitProgram(9, false, true));
  EXPECT_EQ(store.ErrorText(), "");
  EXPECT_EQ(store.EditBuffer(), store.InitialProgram());
  EXPECT_EQ(SlotName(9), "Program 9");
  EXPECT_EQ(store.CurrentProgram(), 9);
  EXPECT_EQ(engine.applies, 1);
  EXPECT_TRUE(engine.lastNotify);

  ASSERT_TRUE(store.InitProgram(10, true, false));
  EXPECT_EQ(store.Bank().programs[10], store.InitialProgram());
  EXPECT_FALSE(engine.lastNotify);

  engine.follow = true;
  store.Bank().header.tempoFollow = 1;
  ASSERT_TRUE(store.InitProgram(-1, false, true));
  for (const PerformanceProgram& p : store.Bank().programs) EXPECT_EQ(p, store.InitialProgram());
  EXPECT_EQ(store.CurrentProgram(), 0);
  EXPECT_FALSE(engine.follow);
  EXPECT_EQ(store.Bank().header.tempoFollow, 0u);
  EXPECT_EQ(engine.locks, 0);
}

TEST_F(QrDataStore, MoveProgramCases)
{
  struct Case {
    int from, to, mode;
    int current;          // current program before
    int newCurrent;       // -1: unchanged and nothing applied
    std::vector<int> slots;  // which original program slots 4..10 hold after
  };
  const Case cases[] = {
      {5, 6, 2, 0, -1, {4, 5, 6, 7, 8, 9, 10}},
      {5, 9, 2, 0, 8, {4, 6, 7, 8, 5, 9, 10}},
      {9, 5, 2, 0, 5, {4, 9, 5, 6, 7, 8, 10}},
      {5, 9, 0, 0, 9, {4, 9, 6, 7, 8, 5, 10}},
      {5, 9, 1, 0, 9, {4, 5, 6, 7, 8, 5, 10}},
      {5, 5, 0, 0, -1, {4, 5, 6, 7, 8, 9, 10}},
      {5, 9, 3, 0, -1, {4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < kQrProgramCount; ++i) store.Bank().programs[i] = SampleProgram(i);
    store.SetCurrentProgram(c.current);
    store.EditBuffer() = SampleProgram(500);
    engine.applies = 0;
    ASSERT_TRUE(store.MoveProgram(c.from, c.to, c.mode));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(SlotName(4 + i), "Program " + std::to_string(c.slots[i])) << c.from << c.to;
    if (c.newCurrent < 0) {
      EXPECT_EQ(engine.applies, 0);
      EXPECT_EQ(store.CurrentProgram(), c.current);
    } else {
      EXPECT_EQ(engine.applies, 1);
      EXPECT_TRUE(engine.lastNotify);
      EXPECT_EQ(store.CurrentProgram(), c.newCurrent);
      // Another program moved: the edit buffer follows the new current slot.
      EXPECT_EQ(store.EditBuffer(), store.Bank().programs[c.newCurrent]);
    }
  }
  EXPECT_FALSE(store.MoveProgram(128, 3, 0));
  EXPECT_EQ(store.ErrorText(), "Invalid Program Index");
  EXPECT_FALSE(store.MoveProgram(3, -1, 0));
}

TEST_F(QrDataStore, MovingTheCurrentProgramKeepsItsEdits)
{
  store.SetCurrentProgram(5);
  store.EditBuffer() = SampleProgram(5);
  store.EditBuffer().SetName("Edited");
  ASSERT_TRUE(store.MoveProgram(5, 9, 2));
  EXPECT_EQ(store.CurrentProgram(), 8);
  EXPECT_EQ(store.EditBuffer().GetName(), "Edited");
  EXPECT_EQ(SlotName(8), "Program 5");
}

TEST_F(QrDataStore, CategoriesAndNames)
{
  // Every record with the same category gives one entry.
  for (PerformanceProgram& p : store.Bank().programs) p.SetText(1, "SynthHard");
  EXPECT_EQ(store.GetCategories(), std::vector<std::string>{"SynthHard"});
  store.Bank().programs[3].SetText(1, "Bass");
  store.Bank().programs[4].SetText(1, "");
  store.Bank().programs[5].SetText(1, "\xC3\x84tna");  // a multi-byte letter sorts after ASCII
  store.Bank().programs[6].SetText(1, "bass");
  store.Bank().EditBuffer().SetText(1, "Arp");
  EXPECT_EQ(store.GetCategories(),
            (std::vector<std::string>{"Arp", "Bass", "SynthHard", "bass", "\xC3\x84tna"}));

  store.SetCurrentProgram(2);
  store.EditBuffer().SetName("A name that is longer than 24");
  EXPECT_EQ(store.HostProgramName(2), "A name that is longer th");
  EXPECT_EQ(store.HostProgramName(3), "Program 3");
  EXPECT_EQ(store.HostProgramName(128), "");

  store.SetProgramInfo(0, "Lead", nullptr, "comment");
  uint64_t t = 1;
  std::string cat, t2, t3;
  store.GetProgramInfo(&t, &cat, &t2, &t3);
  EXPECT_EQ(cat, "Lead");
  EXPECT_EQ(t3, "comment");
  EXPECT_EQ(t, store.EditBuffer().GetTimeStamp());
  store.GetProgramInfo(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(QrDataStore, SelectProgramTakesASlotIntoTheEditBuffer)
{
  store.SetCurrentProgram(0);
  EXPECT_FALSE(store.SelectProgram(0, true));
  EXPECT_FALSE(store.SelectProgram(128, true));
  EXPECT_FALSE(store.SelectProgram(-1, true));
  EXPECT_EQ(engine.applies, 0);
  ASSERT_TRUE(store.SelectProgram(7, false));
  EXPECT_EQ(store.EditBuffer(), store.Bank().programs[7]);
  EXPECT_EQ(store.CurrentProgram(), 7);
  EXPECT_EQ(engine.applies, 1);
  EXPECT_FALSE(engine.lastNotify);
}

}  // namespace
