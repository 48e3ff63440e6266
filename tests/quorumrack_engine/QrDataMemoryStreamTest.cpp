// The memory stream: growth, seeking, access modes and sizes.
#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

TEST(QrDataMemoryStream, GrowsInSteps)
{
  auto s = NewStream();
  const Bytes one(1, 7);
  uint32_t n = 0;
  ASSERT_EQ(s->Write(one.data(), 1, &n), kPlatOk);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(s->Capacity(), 8192u);
  const Bytes more(8192, 9);
  ASSERT_EQ(s->Write(more.data(), 8192, &n), kPlatOk);
  EXPECT_EQ(s->Capacity(), 16384u);
  EXPECT_EQ(s->Size(), 8193u);
  Bytes c = Contents(s.Get());
  EXPECT_EQ(c[0], 7);
  EXPECT_EQ(c[8192], 9);
}

TEST(QrDataMemoryStream, SeekCases)
{
  const Bytes b(100, 1);
  auto s = ReadStream(b);
  struct Case {
    int64_t move;
    uint32_t origin;
    PlatResult result;
    uint64_t position;
  };
  const Case cases[] = {
      {0, kPlatSeekEnd, kPlatOk, 100},  {1, kPlatSeekEnd, kPlatFail, 0},  {-4, kPlatSeekCur, kPlatOk, 96},
      {-96, kPlatSeekCur, kPlatOk, 0},  {-1, kPlatSeekCur, kPlatFail, 0}, {50, kPlatSeekSet, kPlatOk, 50},
      {0, 3, kPlatStgInvalidFunction, 0},
  };
  // Each case starts where the one before left the stream; failures keep it.
  uint64_t where = 0;
  for (const Case& c : cases) {
    uint64_t pos = 12345;
    EXPECT_EQ(s->Seek(c.move, c.origin, &pos), c.result) << c.move << " from " << c.origin;
    EXPECT_EQ(pos, c.position);
    if (c.result == kPlatOk) where = c.position;
    EXPECT_EQ(static_cast<uint64_t>(PlatStreamTell(s.Get())), where);
  }
}

TEST(QrDataMemoryStream, ReadAtTheEndGivesNothingAndSucceeds)
{
  const Bytes b = {1, 2, 3};
  auto s = ReadStream(b);
  uint8_t buf[8] = {};
  uint32_t n = 99;
  ASSERT_EQ(s->Read(buf, 8, &n), kPlatOk);
  EXPECT_EQ(n, 3u);
  ASSERT_EQ(s->Read(buf, 8, &n), kPlatOk);
  EXPECT_EQ(n, 0u);
}

TEST(QrDataMemoryStream, ReadOnlyStreamNeverChangesTheCallersBytes)
{
  Bytes b = {1, 2, 3, 4};
  auto s = ReadStream(b);
  const uint8_t x[2] = {9, 9};
  uint32_t n = 5;
  EXPECT_EQ(s->Write(x, 2, &n), kPlatStgAccessDenied);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(s->SetSize(10), kPlatStgAccessDenied);
  EXPECT_EQ(b, (Bytes{1, 2, 3, 4}));
  PlatStreamStat st;
  ASSERT_EQ(s->Stat(&st, 0), kPlatOk);
  EXPECT_EQ(st.size, 4u);
  EXPECT_EQ(st.mode, MemoryStream::kReadOnly);
  EXPECT_EQ(st.type, kPlatStatTypeStream);
}

TEST(QrDataMemoryStream, WriteOnlyStreamRefusesReads)
{
  PlatRef<PlatStream> s;
  ASSERT_EQ(CreateMemoryStream(nullptr, 0, MemoryStream::kWriteOnly, s.Out()), kPlatOk);
  const uint8_t x[2] = {1, 2};
  EXPECT_EQ(s->Write(x, 2, nullptr), kPlatOk);
  uint8_t y[2];
  uint32_t n = 7;
  s->Seek(0, kPlatSeekSet, nullptr);
  EXPECT_EQ(s->Read(y, 2, &n), kPlatStgAccessDenied);
  EXPECT_EQ(n, 0u);
}

TEST(QrDataMemoryStream, SetSizeMovesThePositionBack)
{
  auto s = NewStream();
  const Bytes b(60, 3);
  s->Write(b.data(), 60, nullptr);
  s->Seek(50, kPlatSeekSet, nullptr);
  ASSERT_EQ(s->SetSize(10), kPlatOk);
  EXPECT_EQ(s->Size(), 10u);
  EXPECT_EQ(s->Position(), 10u);
  // Growing the size again shows zeros, not the old bytes.
  ASSERT_EQ(s->SetSize(20), kPlatOk);
  Bytes c = Contents(s.Get());
  EXPECT_EQ(c[9], 3);
  EXPECT_EQ(c[10], 0);
  EXPECT_EQ(c[19], 0);
}

TEST(QrDataMemoryStream, WriteBeyondTheEndExtendsAndCopyToCopiesTheRest)
{
  auto s = NewStream();
  const Bytes b = {1, 2, 3, 4, 5};
  s->Write(b.data(), 5, nullptr);
  s->Seek(2, kPlatSeekSet, nullptr);
  s->Write(b.data(), 5, nullptr);
  EXPECT_EQ(Contents(s.Get()), (Bytes{1, 2, 1, 2, 3, 4, 5}));
  s->Seek(3, kPlatSeekSet, nullptr);
  auto t = NewStream();
  uint64_t read = 0, written = 0;
  ASSERT_EQ(s->CopyTo(t.Get(), 100, &read, &written), kPlatOk);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(Contents(t.Get()), (Bytes{2, 3, 4, 5}));
  EXPECT_EQ(s->Position(), 7u);
  // A target that refuses passes its failure on; the position stays.
  const Bytes fixed = {0};
  auto ro = ReadStream(fixed);
  s->Seek(0, kPlatSeekSet, nullptr);
  EXPECT_EQ(s->CopyTo(ro.Get(), 3, &read, &written), kPlatStgAccessDenied);
  EXPECT_EQ(s->Position(), 0u);
}

TEST(QrDataMemoryStream, UnsupportedOperationsAndInterfaces)
{
  auto s = NewStream();
  EXPECT_EQ(s->Commit(0), kPlatNotImplemented);
  EXPECT_EQ(s->Revert(), kPlatNotImplemented);
  EXPECT_EQ(s->LockRegion(0, 1, 0), kPlatNotImplemented);
  EXPECT_EQ(s->UnlockRegion(0, 1, 0), kPlatNotImplemented);
  PlatStream* clone = reinterpret_cast<PlatStream*>(1);
  EXPECT_EQ(s->Clone(&clone), kPlatNotImplemented);
  EXPECT_EQ(clone, nullptr);

  void* p = nullptr;
  ASSERT_EQ(s->QueryInterface(kQrIidMemoryStream, &p), kPlatOk);
  EXPECT_EQ(p, s.Get());
  static_cast<MemoryStream*>(p)->Release();
  ASSERT_EQ(s->QueryInterface(kPlatIidStream, &p), kPlatOk);
  static_cast<PlatStream*>(p)->Release();
  EXPECT_EQ(s->QueryInterface(kPlatIidDataObject, &p), kPlatNoInterface);
  EXPECT_EQ(p, nullptr);
}

TEST(QrDataMemoryStream, InitReplacesTheContentAndKeepsNoForeignBuffer)
{
  auto s = NewStream();
  const Bytes a = {1, 2, 3};
  s->Write(a.data(), 3, nullptr);
  const Bytes b = {7, 8};
  ASSERT_EQ(s->Init(b.data(), 2, MemoryStream::kReadWrite), kPlatOk);
  EXPECT_EQ(Contents(s.Get()), b);
  uint8_t* buffer = nullptr;
  s->GetBuffer(&buffer, nullptr);
  EXPECT_NE(buffer, b.data());  // a writable stream copies
  ASSERT_EQ(s->Init(b.data(), 2, MemoryStream::kReadOnly), kPlatOk);
  s->GetBuffer(&buffer, nullptr);
  EXPECT_EQ(buffer, b.data());  // a read-only one does not
}

}  // namespace
