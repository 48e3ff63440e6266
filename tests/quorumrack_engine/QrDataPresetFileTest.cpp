// Program and bank files, the host's chunks and the default bank: framing,
// accepted ids, exact round trips, and corrupt data that changes nothing.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/com/PlatFileStream.h"
#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

class QrDataPresets : public ::testing::Test {
 protected:
  QrDataPresets() : store(&engine)
  {
    engine.captureInto = &store;
    for (int i = 0; i < kQrBankRecords; ++i) store.Bank().programs[i] = SampleProgram(i);
    store.Bank().header.channels = MidiChannelMap{{3, 4, 5, 0}};
    store.SetCurrentProgram(7);
    for (int i = 0; i < kQrStateCount; ++i) engine.captured[i] = store.EditBuffer().states[i];
    engine.tempo = store.EditBuffer().header.tempo;
  }

  // The bank and edit buffer as bytes, to show that nothing changed.
  Bytes Snapshot()
  {
    PerformanceBank copy = store.Bank();
    return WriteToBytes(copy);
  }

  Bytes SaveFile(int index)
  {
    auto s = NewStream();
    EXPECT_EQ(store.SavePreset(index, s.Get()), kPlatOk);
    EXPECT_EQ(s->Position(), 0u);
    return Contents(s.Get());
  }

  FakeEngine engine;
  ProgramStore store;
};

TEST_F(QrDataPresets, ProgramFileFraming)
{
  store.Bank().programs[3].SetName("Big Lead");
  const Bytes f = SaveFile(3);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "CcnK");
  EXPECT_EQ(BE32(f, 4), 0u);
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "FPCh");
  EXPECT_EQ(BE32(f, 12), 1u);
  EXPECT_EQ(std::string(f.begin() + 16, f.begin() + 20), "QZCV");
  EXPECT_EQ(BE32(f, 20), 1u);
  EXPECT_EQ(BE32(f, 24), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 28)), "Big Lead");
  EXPECT_EQ(BE32(f, 56), f.size() - 60);
  // A slot other than the current one is written as stored, without capture.
  EXPECT_EQ(engine.captures, 0);
  EXPECT_EQ(Bytes(f.begin() + 60, f.end()), WriteToBytes(store.Bank().programs[3]));

  const Bytes b = SaveFile(-1);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "FBCh");
  EXPECT_EQ(BE32(b, 24), 128u);
  EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 156), Bytes(128, 0));
  EXPECT_EQ(BE32(b, 156), b.size() - 160);
  EXPECT_EQ(LE32(b, 160), 32u);
  EXPECT_EQ(Bytes(b.begin() + 164, b.begin() + 168), (Bytes{3, 4, 5, 0}));
  EXPECT_EQ(LE32(b, 168), 129u);
  EXPECT_EQ(LE32(b, 172), 6u);
  EXPECT_EQ(LE32(b, 176), 7u);
}

TEST_F(QrDataPresets, ProgramRoundTripThroughFileAndChunk)
{
  // The current program: the edit buffer with freshly captured states.
  engine.captured[5] = ChunkBlob("QZFV", 296, 42);
  const Bytes f = SaveFile(7);
  EXPECT_EQ(engine.captures, 1);
  EXPECT_EQ(store.EditBuffer().states[5].data, engine.captured[5].data);

  void* data = nullptr;
  const int32_t n = store.GetChunk(&data, true);
  ASSERT_GT(n, 0);
  const Bytes chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
  EXPECT_EQ(chunk, Bytes(f.begin() + 60, f.end()));

  // Both come back byte for byte into another store.
  FakeEngine e2;
  ProgramStore other(&e2);
  other.SetCurrentProgram(7);
  ASSERT_EQ(other.SetChunk(chunk.data(), n, true), 1);
  EXPECT_EQ(other.EditBuffer(), store.EditBuffer());
  void* again = nullptr;
  const int32_t m = other.GetChunk(&again, true);
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(again), static_cast<uint8_t*>(again) + m), chunk);

  auto file = ReadStream(f);
  ASSERT_EQ(other.LoadPreset(20, true, true, file.Get()), kPlatOk);
  EXPECT_EQ(other.Bank().programs[20], store.EditBuffer());
  EXPECT_EQ(other.CurrentProgram(), 20);
  EXPECT_EQ(e2.applies, 2);
  EXPECT_EQ(SaveFile(7), f);
}

TEST_F(QrDataPresets, BankRoundTripThroughFileAndChunkIsExact)
{
  engine.follow = true;
  const Bytes f = SaveFile(-1);
  EXPECT_EQ(store.Bank().header.tempoFollow, 1u);
  EXPECT_EQ(engine.captures, 1);

  FakeEngine e2;
  ProgramStore other(&e2);
  auto file = ReadStream(f);
  ASSERT_EQ(other.LoadPreset(-1, false, true, file.Get()), kPlatOk);
  EXPECT_TRUE(other.Bank() == store.Bank());
  EXPECT_EQ(other.CurrentProgram(), 7);
  EXPECT_EQ(e2.current, 7);
  EXPECT_TRUE(e2.follow);
  EXPECT_EQ(e2.applies, 1);
  EXPECT_EQ(e2.locks, 0);

  // Saved again, the file is the same to the byte; so is the chunk.
  e2.captureInto = &other;
  for (int i = 0; i < kQrStateCount; ++i) e2.captured[i] = other.EditBuffer().states[i];
  e2.tempo = other.EditBuffer().header.tempo;
  auto again = NewStream();
  ASSERT_EQ(other.SavePreset(-1, again.Get()), kPlatOk);
  EXPECT_EQ(Contents(again.Get()), f);
  void* data = nullptr;
  const int32_t n = other.GetChunk(&data, false);
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n), Bytes(f.begin() + 160, f.end()));

  // A bank with follow off turns following off again.
  e2.follow = false;
  auto third = NewStream();
  other.SavePreset(-1, third.Get());
  const Bytes followOff = Contents(third.Get());
  auto back = ReadStream(followOff);
  engine.follow = true;
  ASSERT_EQ(store.LoadPreset(-1, false, false, back.Get()), kPlatOk);
  EXPECT_FALSE(engine.follow);
}

TEST_F(QrDataPresets, AcceptedAndRefusedFiles)
{
  Bytes f = SaveFile(3);
  struct Case {
    const char* fxId;
    PlatResult result;
  };
  const Case cases[] = {{"QZCV", kPlatOk}, {"QZCl", kPlatOk}, {"Quor", kPlatOk}, {"QWRC", kPlatOk},
                        {"QWR0", kPlatOk}, {"QWRR", kPlatOk}, {"QWC0", kPlatOk}, {"QWCC", kPlatOk},
                        {"QZGF", kPlatInvalidData}, {"QZCR", kPlatInvalidData}, {"qzcv", kPlatInvalidData}};
  for (const Case& c : cases) {
    std::memcpy(f.data() + 16, c.fxId, 4);
    auto s = ReadStream(f);
    EXPECT_EQ(store.LoadPreset(3, false, false, s.Get()), c.result) << c.fxId;
    s = ReadStream(f);
    EXPECT_EQ(DetectPresetStream(s.Get()), c.result == kPlatOk ? kQrProgramMagic : 0u) << c.fxId;
    EXPECT_EQ(PlatStreamTell(s.Get()), 0);
  }
  EXPECT_EQ(DetectPresetStream(nullptr), 0u);
  Bytes bad = SaveFile(3);
  std::memcpy(bad.data(), "CcnX", 4);
  auto s = ReadStream(bad);
  EXPECT_EQ(store.LoadPreset(3, false, false, s.Get()), kPlatInvalidData);
  std::memcpy(bad.data(), "CcnK", 4);
  std::memcpy(bad.data() + 8, "FxCk", 4);
  s = ReadStream(bad);
  EXPECT_EQ(store.LoadPreset(3, false, false, s.Get()), kPlatInvalidData);
  const Bytes tiny(20, 0);
  s = ReadStream(tiny);
  EXPECT_EQ(store.LoadPreset(3, false, false, s.Get()), kPlatInvalidData);
}

TEST_F(QrDataPresets, WrongKindOfFileChangesNothing)
{
  const Bytes bankFile = SaveFile(-1);
  const Bytes programFile = SaveFile(3);
  const Bytes before = Snapshot();
  const int applies = engine.applies;
  auto s = ReadStream(bankFile);
  EXPECT_EQ(store.LoadPreset(5, true, true, s.Get()), kPlatInvalidData);
  s = ReadStream(programFile);
  EXPECT_EQ(store.LoadPreset(-1, false, true, s.Get()), kPlatInvalidData);
  s = ReadStream(programFile);
  EXPECT_EQ(store.LoadPreset(128, false, true, s.Get()), kPlatFail);
  EXPECT_EQ(store.ErrorText(), "Invalid Program Index");
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(engine.applies, applies);
  EXPECT_EQ(store.CurrentProgram(), 7);
}

TEST_F(QrDataPresets, CorruptBanksAndProgramsChangeNothing)
{
  const Bytes bankFile = SaveFile(-1);
  const Bytes programFile = SaveFile(3);
  // Another bank to load: different content, so a partial load would show.
  FakeEngine e2;
  ProgramStore other(&e2);
  for (int i = 0; i < kQrBankRecords; ++i) other.Bank().programs[i] = SampleProgram(i + 300);
  other.Bank().header.channels = MidiChannelMap{{9, 10, 11, 0}};
  auto os = NewStream();
  other.SavePreset(-1, os.Get());
  const Bytes otherBank = Contents(os.Get());

  const Bytes before = Snapshot();
  const int applies = engine.applies;
  const auto damage = [](Bytes b, size_t at, uint32_t v) {
    PutLE32(b, at, v);
    return b;
  };
  const size_t blob = 160 + 32 + LE32(otherBank, 192);  // first state of program 0
  const std::vector<Bytes> banks = {
      Bytes(otherBank.begin(), otherBank.begin() + static_cast<long>(otherBank.size() / 2)),
      Bytes(otherBank.begin(), otherBank.end() - 1),
      damage(otherBank, blob + 8, 0xFFFFFFF0u),     // a state data length of nearly 4 GiB
      damage(otherBank, blob, 0x7FFFFFFFu),         // a state header size past the end
      damage(otherBank, 160 + 32, 0xFFFFFF00u),     // a program size past the end
      damage(otherBank, 160, 0x10000000u),          // a bank header size past the end
  };
  for (size_t i = 0; i < banks.size(); ++i) {
    auto s = ReadStream(banks[i]);
    EXPECT_THROW(store.LoadPreset(-1, false, true, s.Get()), HostError) << i;
    // The chunk path reports the failure instead of raising it.
    const Bytes chunk(banks[i].begin() + 160, banks[i].end());
    EXPECT_EQ(store.SetChunk(chunk.data(), static_cast<int32_t>(chunk.size()), false), 0) << i;
    EXPECT_EQ(Snapshot(), before) << i;
    EXPECT_EQ(store.CurrentProgram(), 7);
  }
  const std::vector<Bytes> programs = {
      Bytes(programFile.begin(), programFile.begin() + 400),
      damage(programFile, 60 + LE32(programFile, 60) + 8, 0x80000000u),
  };
  for (const Bytes& p : programs) {
    auto s = ReadStream(p);
    EXPECT_THROW(store.LoadPreset(3, true, true, s.Get()), HostError);
    const Bytes chunk(p.begin() + 60, p.end());
    EXPECT_EQ(store.SetChunk(chunk.data(), static_cast<int32_t>(chunk.size()), true), 0);
    EXPECT_EQ(Snapshot(), before);
  }
  EXPECT_EQ(store.SetChunk(nullptr, 10, true), 0);
  EXPECT_EQ(store.SetChunk(bankFile.data(), 0, false), 0);
  EXPECT_EQ(engine.applies, applies);
  EXPECT_EQ(engine.locks, 0);
}

TEST_F(QrDataPresets, ProgramChunkChangesOnlyTheEditBuffer)
{
  const PerformanceProgram slot7 = store.Bank().programs[7];
  const Bytes image = WriteToBytes(SampleProgram(222));
  ASSERT_EQ(store.SetChunk(image.data(), static_cast<int32_t>(image.size()), true), 1);
  EXPECT_EQ(store.EditBuffer().GetName(), "Program 222");
  EXPECT_EQ(store.Bank().programs[7], slot7);
  EXPECT_EQ(store.CurrentProgram(), 7);
  EXPECT_FALSE(engine.lastNotify);
}

TEST_F(QrDataPresets, DefaultFileNames)
{
  store.Bank().programs[3].SetName("Pad: A/B 'x' <1>");
  store.Bank().programs[12].SetName("");
  store.Bank().programs[0].SetName("Init Program");
  struct Case {
    int index;
    const char* name;
  };
  const Case cases[] = {
      {-1, "Untitled Bank.fxb"},
      {3, "Quorumrack_Pad_ A_B _x_ _1_.fxp"},
      {12, "Quorumrack_012.fxp"},
      {0, "Quorumrack_Init Program.fxp"},
  };
  for (const Case& c : cases) EXPECT_EQ(store.GetFileName(c.index), c.name);
  EXPECT_EQ(MakeSafeFileName("..a\tb;c*d?e|f\\g\"h.."), "a_b_c_d_e_f_g_h");
  EXPECT_EQ(MakeSafeFileName("Caf\xC3\xA9"), "Caf\xC3\xA9");
}

TEST(QrDataText, FitText8)
{
  EXPECT_EQ(FitText8("Cutoff", true), "  Cutoff");
  EXPECT_EQ(FitText8("Cutoff", false), "Cutoff  ");
  EXPECT_EQ(FitText8("Sixteen letters!", false), "Sixteen ");
  EXPECT_EQ(FitText8("", true), "        ");
  EXPECT_EQ(FitText8("12345678", true), "12345678");
}

TEST_F(QrDataPresets, DefaultBankFromAFileOrTheInitialProgram)
{
  char dir[] = "/tmp/qrdata-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/Quorumrack.fxb";

  // Missing: every record becomes the initial program.
  ASSERT_TRUE(store.LoadInitialProgram());
  EXPECT_FALSE(store.LoadDefaultBank(path, false));
  EXPECT_EQ(store.Bank().programs[50], store.InitialProgram());
  EXPECT_EQ(store.CurrentProgram(), 0);

  // A bank file beside the library is loaded.
  for (int i = 0; i < kQrBankRecords; ++i) store.Bank().programs[i] = SampleProgram(i);
  store.SetCurrentProgram(9);
  const Bytes f = SaveFile(-1);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
  }
  FakeEngine e2;
  ProgramStore other(&e2);
  ASSERT_TRUE(other.LoadInitialProgram());
  EXPECT_TRUE(other.LoadDefaultBank(path, false));
  EXPECT_TRUE(other.Bank() == store.Bank());

  // A corrupt one falls back to the initial program.
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.data()), 1000);
  }
  EXPECT_FALSE(other.LoadDefaultBank(path, false));
  EXPECT_EQ(other.Bank().programs[9], other.InitialProgram());

  // The same through a file stream written by SavePreset.
  PlatRef<PlatStream> file;
  ASSERT_EQ(PlatOpenFileStream(path.c_str(), kPlatFileCreate, file.Out()), kPlatOk);
  ASSERT_EQ(store.SavePreset(-1, file.Get()), kPlatOk);
  file.Reset();
  EXPECT_TRUE(other.LoadDefaultBank(path, false));
  EXPECT_TRUE(other.Bank() == store.Bank());
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace
