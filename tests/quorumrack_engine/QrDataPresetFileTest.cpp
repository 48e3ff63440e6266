// Program and bank files, the host's chunks and the default bank: framing,
// accepted ids, exact round trips, and corrupt data that changes nothing.
#include <algorithm>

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

// Where the size and count words of a chunk lie: the bank header's (for a
// bank), then for each program its total size and state count, and for each
// of its states the header size and data length.
struct ImageWords {
  struct Word {
    std::string what;
    size_t at;
  };
  std::vector<Word> words;

  ImageWords(const Bytes& chunk, bool bank, std::initializer_list<int> programs, std::initializer_list<int> states)
  {
    size_t at = 0;
    int count = 1;
    if (bank) {
      words.push_back({"bank header size", 0});
      words.push_back({"program count", 8});
      at = LE32(chunk, 0);
      count = static_cast<int>(LE32(chunk, 8));
    }
    for (int p = 0; p < count; ++p) {
      const bool listed = std::find(programs.begin(), programs.end(), p) != programs.end();
      const std::string name = "program " + std::to_string(p);
      if (listed) {
        words.push_back({name + " total size", at});
        words.push_back({name + " state count", at + 340});
      }
      at += LE32(chunk, at);
      for (int st = 0; st < kQrStateCount; ++st) {
        if (listed && std::find(states.begin(), states.end(), st) != states.end()) {
          words.push_back({name + " state " + std::to_string(st) + " header size", at});
          words.push_back({name + " state " + std::to_string(st) + " data length", at + 8});
        }
        at += LE32(chunk, at) + LE32(chunk, at + 8);
      }
    }
    EXPECT_EQ(at, chunk.size()) << "the walk covers the whole image";
  }
};

// Each size and count word of a bank or program chunk zeroed, at its largest
// and off by one either way: the chunk is refused as the host's chunk and
// inside a file, and nothing changes. So is the file whose chunk size lies.
TEST_F(QrDataPresets, EverySizeAndCountWordIsChecked)
{
  FakeEngine e2;
  ProgramStore other(&e2);
  for (int i = 0; i < kQrBankRecords; ++i) other.Bank().programs[i] = SampleProgram(i + 300);
  auto os = NewStream();
  ASSERT_EQ(other.SavePreset(-1, os.Get()), kPlatOk);
  const Bytes bankFile = Contents(os.Get());
  os = NewStream();
  ASSERT_EQ(other.SavePreset(5, os.Get()), kPlatOk);
  const Bytes programFile = Contents(os.Get());

  const Bytes before = Snapshot();
  const int applies = engine.applies;
  struct Kind {
    bool bank;
    const Bytes& file;
    size_t header;
  };
  for (const Kind& k : {Kind{true, bankFile, kQrBankFileHeaderSize}, Kind{false, programFile, kQrProgramFileHeaderSize}}) {
    const Bytes chunk(k.file.begin() + static_cast<long>(k.header), k.file.end());
    // First and last programs (the edit buffer), a chunk state, the first
    // value state, an empty one and the last of all.
    const ImageWords map(chunk, k.bank, {0, 64, kQrEditBuffer}, {0, 2, 8, 11});
    ImageWords::Word chunkSize{"file chunk size", 0};
    std::vector<ImageWords::Word> words = map.words;
    words.push_back(chunkSize);
    for (const ImageWords::Word& w : words) {
      const bool inFile = w.what == chunkSize.what;
      const size_t at = inFile ? k.header - 4 : w.at;
      const uint32_t was = inFile ? BE32(k.file, at) : LE32(chunk, at);
      for (const uint32_t v : {0u, 0xFFFFFFFFu, was + 1, was - 1}) {
        if (v == was) continue;
        SCOPED_TRACE(w.what + " = " + std::to_string(v) + (k.bank ? " (bank)" : " (program)"));
        Bytes file = k.file;
        if (inFile) {
          PutBE32(file, at, v);
        } else {
          PutLE32(file, k.header + at, v);
          const Bytes damaged(file.begin() + static_cast<long>(k.header), file.end());
          EXPECT_EQ(store.SetChunk(damaged.data(), static_cast<int32_t>(damaged.size()), !k.bank), 0);
          EXPECT_EQ(Snapshot(), before);
        }
        auto s = ReadStream(file);
        PlatResult r = kPlatOk;
        try {
          r = store.LoadPreset(k.bank ? -1 : 7, true, true, s.Get());
        } catch (const HostError&) {
          r = kPlatFail;
        }
        EXPECT_NE(r, kPlatOk);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(store.CurrentProgram(), 7);
      }
    }
    // Whole, the same chunk is taken (the table damages a good image).
    FakeEngine e3;
    ProgramStore third(&e3);
    EXPECT_EQ(third.SetChunk(chunk.data(), static_cast<int32_t>(chunk.size()), !k.bank), 1);
    // One byte more or less than the image is no image either.
    Bytes longer = chunk;
    longer.push_back(0);
    EXPECT_EQ(store.SetChunk(longer.data(), static_cast<int32_t>(longer.size()), !k.bank), 0);
    EXPECT_EQ(store.SetChunk(chunk.data(), static_cast<int32_t>(chunk.size() - 1), !k.bank), 0);
  }
  // A bank's worth of zeros is no bank, nor a program.
  const Bytes zeros(bankFile.size() - kQrBankFileHeaderSize, 0);
  EXPECT_EQ(store.SetChunk(zeros.data(), static_cast<int32_t>(zeros.size()), false), 0);
  EXPECT_EQ(store.SetChunk(zeros.data(), static_cast<int32_t>(zeros.size()), true), 0);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(engine.applies, applies);
  EXPECT_EQ(engine.locks, 0);
}

// A file image may sit in a larger block (a transfer medium rounds its size
// up): what follows the chunk the header measures is not read.
TEST_F(QrDataPresets, BytesAfterAFilesChunkAreNotPartOfIt)
{
  Bytes f = SaveFile(-1);
  f.insert(f.end(), 100, 0xEE);
  FakeEngine e2;
  ProgramStore other(&e2);
  auto s = ReadStream(f);
  ASSERT_EQ(other.LoadPreset(-1, false, true, s.Get()), kPlatOk);
  EXPECT_TRUE(other.Bank() == store.Bank());
}

// An image of an older version, as the rack's earlier releases wrote it: a
// bank header of 20 bytes (no tempo-follow word), programs of version 5.
Bytes OlderBank(int version, float tempo)
{
  auto bank = std::make_unique<PerformanceBank>();
  for (int i = 0; i < kQrBankRecords; ++i) {
    bank->programs[i] = SampleProgram(i);
    bank->programs[i].header.tempo = i == 3 ? 95.0f : tempo;
  }
  bank->header.currentProgram = 140;  // past the slots
  Bytes b = WriteToBytes(*bank);
  size_t at = 32;
  for (int i = 0; i < kQrBankRecords; ++i) {
    PutLE32(b, at + 344, static_cast<uint32_t>(version));
    at += LE32(b, at);
    for (int st = 0; st < kQrStateCount; ++st) at += 16 + LE32(b, at + 8);
  }
  // The 20-byte header: size, channels, count, version, current program.
  Bytes old(b.size() - 12);
  std::memcpy(old.data(), b.data(), 20);
  std::memcpy(old.data() + 20, b.data() + 32, b.size() - 32);
  PutLE32(old, 0, 20);
  PutLE32(old, 12, static_cast<uint32_t>(version));
  return old;
}

TEST_F(QrDataPresets, OlderBanksAndProgramsAreUpgradedWhenLoaded)
{
  engine.follow = true;
  const Bytes v5 = OlderBank(5, 0.0f);
  ASSERT_EQ(store.SetChunk(v5.data(), static_cast<int32_t>(v5.size()), false), 1);
  EXPECT_EQ(store.CurrentProgram(), 0);
  EXPECT_EQ(store.Bank().header.version, 5u);
  EXPECT_EQ(store.Bank().header.tempoFollow, 0u);
  EXPECT_FALSE(engine.follow);
  EXPECT_EQ(store.Bank().programs[3].header.tempo, 95.0f);
  EXPECT_EQ(store.Bank().programs[4].header.tempo, 120.0f);
  EXPECT_EQ(store.EditBuffer().header.tempo, 120.0f);
  EXPECT_EQ(store.Bank().programs[4].GetName(), "Program 4");
  EXPECT_EQ(store.Bank().programs[4].states[3].data, SampleProgram(4).states[3].data);
  // Saved again it is a bank of the current version.
  void* data = nullptr;
  const int32_t n = store.GetChunk(&data, false);
  const Bytes now(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
  EXPECT_EQ(LE32(now, 0), 32u);
  EXPECT_EQ(LE32(now, 12), 6u);
  EXPECT_EQ(LE32(now, 32 + 344), 6u);

  // A version-6 bank keeps its tempos, even those out of range.
  const Bytes v6 = OlderBank(6, 0.0f);
  ASSERT_EQ(store.SetChunk(v6.data(), static_cast<int32_t>(v6.size()), false), 1);
  EXPECT_EQ(store.Bank().programs[4].header.tempo, 0.0f);

  // A version-5 program: the same for the edit buffer alone.
  PerformanceProgram p = SampleProgram(8);
  p.header.tempo = 400.0f;
  Bytes prog = WriteToBytes(p);
  PutLE32(prog, 344, 5);
  store.SetCurrentProgram(8);
  ASSERT_EQ(store.SetChunk(prog.data(), static_cast<int32_t>(prog.size()), true), 1);
  EXPECT_EQ(store.EditBuffer().header.tempo, 120.0f);
  EXPECT_EQ(store.EditBuffer().GetName(), "Program 8");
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
  TempDir dir;
  const std::string path = dir.File("Quorumrack.fxb");

  // Missing: every record becomes the initial program.
  ASSERT_TRUE(store.LoadInitialProgram());
  EXPECT_FALSE(store.LoadDefaultBank(path, false));
  EXPECT_EQ(store.Bank().programs[50], store.InitialProgram());
  EXPECT_EQ(store.CurrentProgram(), 0);

  // A bank file beside the library is loaded.
  for (int i = 0; i < kQrBankRecords; ++i) store.Bank().programs[i] = SampleProgram(i);
  store.SetCurrentProgram(9);
  const Bytes f = SaveFile(-1);
  PutFile(path, f);
  FakeEngine e2;
  ProgramStore other(&e2);
  ASSERT_TRUE(other.LoadInitialProgram());
  EXPECT_TRUE(other.LoadDefaultBank(path, false));
  EXPECT_TRUE(other.Bank() == store.Bank());

  // A corrupt one falls back to the initial program.
  PutFile(path, f, 1000);
  EXPECT_FALSE(other.LoadDefaultBank(path, false));
  EXPECT_EQ(other.Bank().programs[9], other.InitialProgram());

  // The same through a file stream written by SavePreset.
  PlatRef<PlatStream> file;
  ASSERT_EQ(PlatOpenFileStream(path.c_str(), kPlatFileCreate, file.Out()), kPlatOk);
  ASSERT_EQ(store.SavePreset(-1, file.Get()), kPlatOk);
  file.Reset();
  EXPECT_TRUE(other.LoadDefaultBank(path, false));
  EXPECT_TRUE(other.Bank() == store.Bank());
}

}  // namespace
