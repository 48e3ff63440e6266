// The binary stream format of states, programs and banks: layout, readers on
// short, long and lying headers, the upgrade of older versions, and exact
// round trips.
#include <cmath>
#include <limits>

#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

std::string ErrorOf(const std::function<void()>& f)
{
  try {
    f();
  } catch (const HostError& e) {
    return e.what();
  }
  return "";
}

// A stream that cannot tell its size, as some file and transfer streams.
class BlindStream final : public PlatStream {
 public:
  explicit BlindStream(PlatStream* inner) : inner_(inner) {}
  PlatResult QueryInterface(const PlatIid& iid, void** out) override { return inner_->QueryInterface(iid, out); }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override { return --refs_; }
  PlatResult Read(void* b, uint32_t n, uint32_t* r) override { return inner_->Read(b, n, r); }
  PlatResult Write(const void* b, uint32_t n, uint32_t* w) override { return inner_->Write(b, n, w); }
  PlatResult Seek(int64_t m, uint32_t o, uint64_t* p) override { return inner_->Seek(m, o, p); }
  PlatResult SetSize(uint64_t) override { return kPlatNotImplemented; }
  PlatResult CopyTo(PlatStream*, uint64_t, uint64_t*, uint64_t*) override { return kPlatNotImplemented; }
  PlatResult Commit(uint32_t) override { return kPlatNotImplemented; }
  PlatResult Revert() override { return kPlatNotImplemented; }
  PlatResult LockRegion(uint64_t, uint64_t, uint32_t) override { return kPlatNotImplemented; }
  PlatResult UnlockRegion(uint64_t, uint64_t, uint32_t) override { return kPlatNotImplemented; }
  PlatResult Stat(PlatStreamStat*, uint32_t) override { return kPlatNotImplemented; }
  PlatResult Clone(PlatStream**) override { return kPlatNotImplemented; }

 private:
  PlatStream* inner_;
  uint32_t refs_ = 1;
};

TEST(QrDataStreamFormat, ProgramLayoutAndTextTable)
{
  PerformanceProgram p;
  Bytes b = WriteToBytes(p);
  EXPECT_EQ(LE32(b, 0), 368u);
  EXPECT_EQ(b.size(), 368u + 12 * 16);  // no padding, twelve empty states
  EXPECT_EQ(LE32(b, 340), 12u);
  EXPECT_EQ(LE32(b, 344), 6u);

  p.SetText(1, "SynthHard");
  b = WriteToBytes(p);
  EXPECT_EQ(LE32(b, 0), 380u);
  const uint16_t table[6] = {368, 9, 377, 0, 377, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(LE16(b, 356 + 2 * i), table[i]) << i;
  EXPECT_EQ(std::string(b.begin() + 368, b.begin() + 377), "SynthHard");
  EXPECT_EQ(Bytes(b.begin() + 377, b.begin() + 380), (Bytes{0, 0, 0}));
  EXPECT_EQ(LE32(b, 380), 16u);  // the first state follows at T

  // Field offsets of the header.
  p.SetName("Abc");
  p.header.values[0] = 0.5f;
  p.header.tempo = 133.0f;
  p.header.timeStamp = QrStoredTime{2004, 2, 2, 6, 34, 57, 0};
  b = WriteToBytes(p);
  EXPECT_EQ(std::string(b.begin() + 4, b.begin() + 7), "Abc");
  float f;
  std::memcpy(&f, b.data() + 32, 4);
  EXPECT_EQ(f, 0.5f);
  std::memcpy(&f, b.data() + 336, 4);
  EXPECT_EQ(f, 133.0f);
  EXPECT_EQ(LE16(b, 348), 2004);
  EXPECT_EQ(Bytes(b.begin() + 350, b.begin() + 356), (Bytes{2, 2, 6, 34, 57, 0}));
}

TEST(QrDataStreamFormat, BlobLayout)
{
  PluginStateBlob s = ChunkBlob("QZCR", 5, 1);
  auto out = NewStream();
  WriteBlob(s, out.Get());
  const Bytes b = Contents(out.Get());
  ASSERT_EQ(b.size(), 21u);
  EXPECT_EQ(LE32(b, 0), 16u);
  EXPECT_EQ(LE32(b, 4), 1u);
  EXPECT_EQ(LE32(b, 8), 5u);
  EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "RCZQ");  // 'QZCR' as a little-endian number
  EXPECT_EQ(s.header.headerSize, 16u);
  EXPECT_EQ(s.header.dataLength, 5u);
}

TEST(QrDataStreamFormat, ShortProgramHeaderKeepsTheRestFresh)
{
  PerformanceProgram p = SampleProgram(3);
  p.header.tempo = 97.0f;
  Bytes b = WriteToBytes(p);
  PutLE32(b, 0, 340);
  auto s = ReadStream(b);
  PerformanceProgram q = SampleProgram(9);
  ReadProgram(q, s.Get());
  EXPECT_EQ(q.header.tempo, 97.0f);
  EXPECT_EQ(q.GetName(), p.GetName());
  EXPECT_EQ(q.header.stateCount, 0u);
  EXPECT_EQ(q.header.version, 0u);
  EXPECT_EQ(q.GetTimeStamp(), 0u);
  EXPECT_EQ(q.header.texts[0].offset, 0);
  for (const PluginStateBlob& st : q.states) EXPECT_FALSE(st.HasData());
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(q.GetText(i).empty());
  EXPECT_EQ(PlatStreamTell(s.Get()), 340);
}

TEST(QrDataStreamFormat, TextPastTheProgramIsIgnored)
{
  PerformanceProgram p;
  p.SetText(1, "Keys");
  p.SetText(2, "by me");
  p.SetText(3, "notes");
  Bytes b = WriteToBytes(p);
  // Text 2 claims to run past the program's total size, in an image of an
  // earlier version (whose writers the rack does not know).
  b[356 + 6] = 0xFF;
  b[356 + 7] = 0x00;
  PutLE32(b, 344, 5);
  auto s = ReadStream(b);
  PerformanceProgram q;
  ReadProgram(q, s.Get());
  EXPECT_EQ(q.GetText(1), "Keys");
  EXPECT_EQ(q.GetText(2), "");
  EXPECT_EQ(q.GetText(3), "notes");
}

// The rack's own version lays its texts out back to back from 368 on and
// pads them with zeros to the total size: a table that says otherwise, a
// total size that does not fit it, or a text cut short into the padding is a
// damaged image. Each offset and length zeroed, at its largest and off by
// one, with and without padding after the texts.
TEST(QrDataStreamFormat, TextTablesOfTheCurrentVersionMustBeAsWritten)
{
  for (const char* last : {"notes!!", "notes"}) {  // 16 bytes of texts, then 14 and 2 zeros
    PerformanceProgram p;
    p.SetText(1, "Keys");
    p.SetText(2, "by me");
    p.SetText(3, last);
    const Bytes good = WriteToBytes(p);
    ASSERT_EQ(LE32(good, 0), 368u + 16u);
    for (size_t at = 356; at < 368; at += 2) {
      const uint16_t was = LE16(good, at);
      for (const uint16_t v : {uint16_t{0}, uint16_t{0xFFFF}, static_cast<uint16_t>(was + 1), static_cast<uint16_t>(was - 1)}) {
        // The last text may grow into zero padding: that is a text ending in
        // a zero byte, an image the writer could have made.
        if (v == was || (at == 366 && v == was + 1 && std::strlen(last) == 5)) continue;
        Bytes b = good;
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
        auto s = ReadStream(b);
        PerformanceProgram q;
        EXPECT_EQ(ErrorOf([&] { ReadProgram(q, s.Get()); }), "read error (program header)") << last << " " << at << " " << v;
      }
    }
    auto s = ReadStream(good);
    PerformanceProgram q;
    EXPECT_EQ(ErrorOf([&] { ReadProgram(q, s.Get()); }), "");
    EXPECT_EQ(q.GetText(3), last);
  }
}

TEST(QrDataStreamFormat, BlobHeaderSizes)
{
  // Size 20: four further header bytes are skipped before the data.
  Bytes b(16 + 4 + 3 + 1);
  PutLE32(b, 0, 20);
  PutLE32(b, 4, 1);
  PutLE32(b, 8, 3);
  PutLE32(b, 12, 0x515A4352);
  PutLE32(b, 16, 0xDEADBEEF);
  b[20] = 1, b[21] = 2, b[22] = 3, b[23] = 0x77;
  auto s = ReadStream(b);
  PluginStateBlob st;
  ReadBlob(st, s.Get());
  EXPECT_EQ(st.data, (Bytes{1, 2, 3}));
  EXPECT_EQ(st.header.headerSize, 20u);
  EXPECT_EQ(PlatStreamTell(s.Get()), 23);

  // Size 8: size and kind only, so no data length and no data.
  Bytes c(16);
  PutLE32(c, 0, 8);
  PutLE32(c, 4, 1);
  PutLE32(c, 8, 12);
  auto t = ReadStream(c);
  ReadBlob(st, t.Get());
  EXPECT_EQ(st.header.kind, 1u);
  EXPECT_EQ(st.header.dataLength, 0u);
  EXPECT_FALSE(st.HasData());
  EXPECT_EQ(PlatStreamTell(t.Get()), 8);
}

TEST(QrDataStreamFormat, BankWithoutEditBufferTakesProgramZero)
{
  auto bank = std::make_unique<PerformanceBank>();
  for (int i = 0; i < kQrBankRecords; ++i) bank->programs[i] = SampleProgram(i);
  Bytes b = WriteToBytes(*bank);
  PutLE32(b, 8, 128);
  auto s = ReadStream(b);
  auto read = std::make_unique<PerformanceBank>();
  ReadBank(*read, s.Get());
  EXPECT_EQ(read->EditBuffer(), PerformanceProgram());
  NormalizeLoaded(*read, -1);
  // Program 0 as written (sizes filled in by the writer).
  EXPECT_EQ(read->EditBuffer(), bank->programs[0]);
  EXPECT_EQ(read->programs[127], bank->programs[127]);
}

TEST(QrDataStreamFormat, OlderVersionsAreUpgradedAfterLoading)
{
  struct Case {
    uint32_t version;
    float tempo;
    float loaded;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {5, 0.0f, 120.0f}, {5, 19.9f, 120.0f}, {5, 20.0f, 20.0f}, {5, 300.0f, 300.0f},
      {5, 301.0f, 120.0f}, {0, nan, 120.0f}, {6, 0.0f, 0.0f},   {6, 999.0f, 999.0f},
  };
  for (const Case& c : cases) {
    auto bank = std::make_unique<PerformanceBank>();
    bank->EditBuffer().header.version = c.version;
    bank->EditBuffer().header.tempo = c.tempo;
    bank->header.tempoFollow = 1;
    NormalizeLoaded(*bank, kQrEditBuffer);
    EXPECT_EQ(bank->EditBuffer().header.tempo, c.loaded) << c.version << " " << c.tempo;
    EXPECT_EQ(bank->header.tempoFollow, c.version < 6 ? 0u : 1u);
  }
  // A version-6 program with a tempo that is no number keeps it stored, and
  // is played at 120.
  EXPECT_TRUE(std::isnan(QrTempoForUse(nan)) == false);
  EXPECT_EQ(QrTempoForUse(nan), 120.0f);
  EXPECT_EQ(QrTempoForUse(std::numeric_limits<float>::infinity()), 120.0f);
  EXPECT_EQ(QrTempoForUse(500.0f), 300.0f);
  EXPECT_EQ(QrTempoForUse(5.0f), 20.0f);

  // A version-5 bank: every record, the header's follow word, and a current
  // program out of range.
  auto bank = std::make_unique<PerformanceBank>();
  bank->header.version = 5;
  bank->header.programCount = 129;
  bank->header.currentProgram = 200;
  bank->header.tempoFollow = 1;
  bank->programs[17].header.tempo = 1000.0f;
  bank->programs[128].header.tempo = -3.0f;
  NormalizeLoaded(*bank, -1);
  EXPECT_EQ(bank->header.currentProgram, 0);
  EXPECT_EQ(bank->header.tempoFollow, 0u);
  EXPECT_EQ(bank->programs[17].header.tempo, 120.0f);
  EXPECT_EQ(bank->programs[128].header.tempo, 120.0f);
}

// Host-parameter values are 0..1 whatever a loaded image of any version says.
TEST(QrDataStreamFormat, LoadedParameterValuesAreKeptInRange)
{
  const float inf = std::numeric_limits<float>::infinity();
  const float sent[] = {std::nanf(""), inf, -inf, -1.0f, 2.0f, 0.25f, 1.0f, 0.0f};
  const float kept[] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.25f, 1.0f, 0.0f};
  for (uint32_t version : {5u, 6u}) {
    auto bank = std::make_unique<PerformanceBank>();
    bank->header.version = version;
    bank->header.programCount = kQrBankRecords;
    for (int i = 0; i < 8; ++i) {
      bank->programs[40].header.values[i] = sent[i];
      bank->EditBuffer().header.values[8 + i] = sent[i];
    }
    NormalizeLoaded(*bank, -1);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(bank->programs[40].header.values[i], kept[i]) << version << " " << i;
      EXPECT_EQ(bank->EditBuffer().header.values[8 + i], kept[i]) << version << " " << i;
    }
    bank->EditBuffer().header.version = version;
    bank->EditBuffer().header.values[0] = std::nanf("");
    NormalizeLoaded(*bank, kQrEditBuffer);
    EXPECT_EQ(bank->EditBuffer().header.values[0], 0.0f);
  }
}

TEST(QrDataStreamFormat, ProgramAndBankRoundTripsAreExact)
{
  const Bytes once = WriteToBytes(SampleProgram(5));
  auto s = ReadStream(once);
  PerformanceProgram p;
  ReadProgram(p, s.Get());
  EXPECT_EQ(PlatStreamTell(s.Get()), static_cast<int64_t>(once.size()));
  EXPECT_EQ(WriteToBytes(p), once);

  auto bank = std::make_unique<PerformanceBank>();
  for (int i = 0; i < kQrBankRecords; ++i) bank->programs[i] = SampleProgram(i + 11);
  bank->header.channels = MidiChannelMap{{4, 255, 9, 0}};
  bank->header.currentProgram = 77;
  bank->header.tempoFollow = 1;
  const Bytes image = WriteToBytes(*bank);
  auto t = ReadStream(image);
  auto read = std::make_unique<PerformanceBank>();
  ReadBank(*read, t.Get());
  EXPECT_TRUE(*read == *bank);
  EXPECT_EQ(WriteToBytes(*read), image);
}

TEST(QrDataStreamFormat, ReadErrorsNameTheStep)
{
  const Bytes good = WriteToBytes(SampleProgram(2));
  struct Case {
    size_t keep;
    const char* message;
  };
  const Case cases[] = {
      {0, "read error (program header size)"},
      {3, "read error (program header size)"},
      {200, "read error (program header)"},
      {368 + 4, "read error (program header)"},       // inside the texts
      {LE32(good, 0) + 2, "read error (blob header size)"},
      {LE32(good, 0) + 10, "read error (blob header)"},
      {LE32(good, 0) + 16 + 100, "read error (blob data)"},
  };
  for (const Case& c : cases) {
    const Bytes b(good.begin(), good.begin() + static_cast<long>(c.keep));
    auto s = ReadStream(b);
    PerformanceProgram p;
    EXPECT_EQ(ErrorOf([&] { ReadProgram(p, s.Get()); }), c.message) << c.keep;
  }
  // A total size past the stream's end.
  Bytes b = good;
  PutLE32(b, 0, static_cast<uint32_t>(good.size() + 1));
  auto s = ReadStream(b);
  PerformanceProgram p;
  EXPECT_EQ(ErrorOf([&] { ReadProgram(p, s.Get()); }), "seek error (program header)");

  // Banks.
  Bytes bank(2);
  auto t = ReadStream(bank);
  auto target = std::make_unique<PerformanceBank>();
  EXPECT_EQ(ErrorOf([&] { ReadBank(*target, t.Get()); }), "read error (bank header size)");
  bank = Bytes(20);
  PutLE32(bank, 0, 32);
  t = ReadStream(bank);
  EXPECT_EQ(ErrorOf([&] { ReadBank(*target, t.Get()); }), "read error (bank header)");
  bank = Bytes(32);
  PutLE32(bank, 0, 64);
  t = ReadStream(bank);
  EXPECT_EQ(ErrorOf([&] { ReadBank(*target, t.Get()); }), "seek error (bank header)");
  EXPECT_EQ(ErrorOf([&] { ReadBank(*target, nullptr); }), "read error (bank header size)");
  EXPECT_EQ(ErrorOf([&] { ReadProgram(p, nullptr); }), "read error (program header size)");
  PluginStateBlob st;
  EXPECT_EQ(ErrorOf([&] { ReadBlob(st, nullptr); }), "read error (blob header size)");
}

TEST(QrDataStreamFormat, LyingLengthsAreRefusedBeforeAnythingIsAllocated)
{
  // Data lengths and header sizes near 4 GiB over a few bytes of stream.
  struct Case {
    uint32_t headerSize, length;
    const char* message;
  };
  const Case cases[] = {
      {16, 0xFFFFFFF0u, "read error (blob data)"},
      {16, 0x7FFFFFFFu, "read error (blob data)"},
      {0xFFFFFFFFu, 0, "read error (blob data)"},
      {0x80000000u, 4, "read error (blob data)"},
  };
  for (const Case& c : cases) {
    Bytes b(16 + 8);
    PutLE32(b, 0, c.headerSize);
    PutLE32(b, 4, 1);
    PutLE32(b, 8, c.length);
    for (int blind = 0; blind < 2; ++blind) {
      auto s = ReadStream(b);
      BlindStream bs(s.Get());
      PlatStream* from = blind ? static_cast<PlatStream*>(&bs) : s.Get();
      PluginStateBlob st;
      EXPECT_EQ(ErrorOf([&] { ReadBlob(st, from); }), c.message) << c.headerSize << " " << c.length;
      EXPECT_LE(st.data.capacity(), 65536u + 8u);
    }
  }
  // A program whose total size would carry the next position past 32 bits.
  Bytes p = WriteToBytes(PerformanceProgram());
  PutLE32(p, 0, 0xFFFFFFFFu);
  Bytes padded(8, 0);
  padded.insert(padded.end(), p.begin(), p.end());
  auto s = ReadStream(padded);
  s->Seek(8, kPlatSeekSet, nullptr);
  PerformanceProgram q;
  EXPECT_EQ(ErrorOf([&] { ReadProgram(q, s.Get()); }), "seek error (program header)");
}

// A state may hold what the rack would take from a plug-in at most; one
// that claims more is refused even when the bytes are there.
TEST(QrDataStreamFormat, AStateLargerThanTheRackTakesIsRefused)
{
  for (const uint32_t length : {kQrMaxBlobData, kQrMaxBlobData + 4}) {
    Bytes b(16 + static_cast<size_t>(length), 0x5A);
    PutLE32(b, 0, 16);
    PutLE32(b, 4, 1);
    PutLE32(b, 8, length);
    PutLE32(b, 12, 0);
    auto s = ReadStream(b);
    PluginStateBlob st;
    EXPECT_EQ(ErrorOf([&] { ReadBlob(st, s.Get()); }), length > kQrMaxBlobData ? "read error (blob data)" : "")
        << length;
  }
}

TEST(QrDataStreamFormat, EveryTruncationOfABankIsRefused)
{
  auto bank = std::make_unique<PerformanceBank>();
  for (int i = 0; i < kQrBankRecords; ++i) bank->programs[i] = SampleProgram(i % 7);
  const Bytes image = WriteToBytes(*bank);
  // Cut points spread over the image, including every part of one program.
  for (size_t keep = 0; keep < image.size(); keep += keep < 4000 ? 1 : 997) {
    const Bytes b(image.begin(), image.begin() + static_cast<long>(keep));
    auto s = ReadStream(b);
    auto read = std::make_unique<PerformanceBank>();
    EXPECT_NE(ErrorOf([&] { ReadBank(*read, s.Get()); }), "") << keep;
  }
}

TEST(QrDataStreamFormat, WriteErrors)
{
  const Bytes fixed(4);
  auto ro = ReadStream(fixed);
  PerformanceProgram p;
  auto bank = std::make_unique<PerformanceBank>();
  PluginStateBlob st = ChunkBlob("QZCR", 4, 0);
  EXPECT_EQ(ErrorOf([&] { WriteBlob(st, ro.Get()); }), "write error (blob header)");
  EXPECT_EQ(ErrorOf([&] { WriteProgram(p, ro.Get()); }), "write error (program header)");
  EXPECT_EQ(ErrorOf([&] { WriteBank(*bank, ro.Get()); }), "write error (bank header)");
  EXPECT_EQ(ErrorOf([&] { WriteBlob(st, nullptr); }), "write error (blob header)");
  EXPECT_EQ(ErrorOf([&] { WriteProgram(p, nullptr); }), "write error (program header)");
  EXPECT_EQ(ErrorOf([&] { WriteBank(*bank, nullptr); }), "write error (bank header)");
}

TEST(QrDataStreamFormat, LongTextsAreCutWhereOffsetsEnd)
{
  PerformanceProgram p;
  p.SetText(1, std::string(40000, 'a'));
  p.SetText(2, std::string(40000, 'b'));
  p.SetText(3, "c");
  const Bytes b = WriteToBytes(p);
  const uint16_t o1 = LE16(b, 356), l1 = LE16(b, 358), o2 = LE16(b, 360), l2 = LE16(b, 362), o3 = LE16(b, 364),
                 l3 = LE16(b, 366);
  EXPECT_EQ(o1, 368);
  EXPECT_EQ(l1, 40000);
  EXPECT_EQ(o2, 368 + 40000);
  EXPECT_EQ(o2 + l2, 65535);
  EXPECT_EQ(o3, 65535);
  EXPECT_EQ(l3, 0);
  EXPECT_EQ(LE32(b, 0), 368u + (65535u - 368u + 3u) / 4u * 4u);
  // What is read back is what the table says.
  auto s = ReadStream(b);
  PerformanceProgram q;
  ReadProgram(q, s.Get());
  EXPECT_EQ(q.GetText(1), p.GetText(1));
  EXPECT_EQ(q.GetText(2), std::string(l2, 'b'));
  EXPECT_EQ(q.GetText(3), "");
}

}  // namespace
