// What goes onto the clipboard and into drag and drop for a program or the
// bank, and finding the image again in what is pasted or dropped. The store
// makes its data objects as in the rack, with the editor's builder.
#include <unistd.h>

#include "platform/winsys/WsTransfer.h"
#include "quorumrack/editor/GuiTransfer.h"
#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

class QrDataClip : public ::testing::Test {
 protected:
  QrDataClip() : store(&engine)
  {
    store.SetDataObjectBuilder(&BuildProgramDataObject);
    for (int i = 0; i < kQrBankRecords; ++i) store.Bank().programs[i] = SampleProgram(i);
    store.Bank().programs[0].SetName("Init Program");
  }
  PlatMedium Get(PlatDataObject* o, const char* format, int32_t index, uint32_t tymed)
  {
    PlatMedium m;
    EXPECT_EQ(o->GetData(PlatFormatEtc{format, kPlatAspectContent, index, tymed}, &m), kPlatOk) << format;
    return m;
  }

  FakeEngine engine;
  ProgramStore store;
};

TEST_F(QrDataClip, ProgramDataInEveryFormat)
{
  store.SetCurrentProgram(5);
  PlatRef<PlatDataObject> o;
  ASSERT_EQ(store.CopyToDataObject(0, o.Out()), kPlatOk);

  PlatMedium info = Get(o.Get(), "ZVT Info", -1, kPlatTymedGlobal);
  ASSERT_EQ(info.global.size(), 12u);
  EXPECT_EQ(LE32(info.global, 0), static_cast<uint32_t>(getpid()));
  EXPECT_EQ(LE32(info.global, 4), store.InstanceToken());
  EXPECT_EQ(LE32(info.global, 8), 0u);
  ClipInfo ci;
  ASSERT_EQ(ReadClipInfo(o.Get(), &ci), kPlatOk);
  EXPECT_EQ(ci.program, 0);
  EXPECT_EQ(ci.engine, store.InstanceToken());

  PlatMedium blob = Get(o.Get(), "ZVT Blob", -1, kPlatTymedStream);
  ASSERT_TRUE(blob.stream);
  EXPECT_EQ(PlatStreamTell(blob.stream.Get()), 0);
  auto file = NewStream();
  ASSERT_EQ(store.SavePreset(0, file.Get()), kPlatOk);
  const Bytes image = Contents(file.Get());
  Bytes got(image.size() + 10);
  uint32_t n = 0;
  blob.stream->Read(got.data(), static_cast<uint32_t>(got.size()), &n);
  got.resize(n);
  EXPECT_EQ(got, image);

  PlatMedium fgd = Get(o.Get(), "FileGroupDescriptor", -1, kPlatTymedGlobal);
  ASSERT_EQ(fgd.global.size(), 336u);
  EXPECT_EQ(LE32(fgd.global, 0), 1u);
  EXPECT_EQ(LE32(fgd.global, 4), 0x44u);
  EXPECT_EQ(LE32(fgd.global, 40), 0x20u);
  EXPECT_EQ(LE32(fgd.global, 68), 0u);
  EXPECT_EQ(LE32(fgd.global, 72), image.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fgd.global.data() + 76)), "Quorumrack_Init Program.fxp");

  // One stream behind both; whoever reads it next finds it at its start,
  // wherever the last reader left it.
  PlatMedium contents = Get(o.Get(), "FileContents", 0, kPlatTymedStream);
  EXPECT_EQ(contents.stream.Get(), blob.stream.Get());
  EXPECT_EQ(PlatStreamTell(contents.stream.Get()), 0);
  contents.stream->Seek(64, kPlatSeekSet, nullptr);
  EXPECT_EQ(PlatStreamTell(Get(o.Get(), "FileContents", 0, kPlatTymedStream).stream.Get()), 0);
  // Asked in a way the object does not offer, the answers a system's reader
  // tells apart: no such format, or not in that medium.
  PlatMedium none;
  EXPECT_EQ(o->GetData(PlatFormatEtc{"FileContents", kPlatAspectContent, -1, kPlatTymedStream}, &none), kWsDvEFormatEtc);
  EXPECT_EQ(o->GetData(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedStream}, &none), kWsDvETymed);
  // The five formats, enumerated in the order they were put.
  std::vector<std::string> names;
  for (const PlatFormatEtc& f : WsOfferedFormats(o.Get(), {})) names.push_back(f.format);
  EXPECT_EQ(names, (std::vector<std::string>{"ZVT Info", "ZVT Blob", "FileGroupDescriptor", "FileContents", kPlatFormatText}));

  PlatMedium text = Get(o.Get(), kPlatFormatText, -1, kPlatTymedGlobal);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.global.data())),
            "Daxo Quorumrack Program\n000: Quorumrack_Init Program.fxp\n");
  EXPECT_EQ(text.global.back(), 0);

  PlatRef<PlatDataObject> bank;
  ASSERT_EQ(store.CopyToDataObject(-1, bank.Out()), kPlatOk);
  text = Get(bank.Get(), kPlatFormatText, -1, kPlatTymedGlobal);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.global.data())), "Daxo Quorumrack Bank\nUntitled Bank.fxb\n");
  ASSERT_EQ(ReadClipInfo(bank.Get(), &ci), kPlatOk);
  EXPECT_EQ(ci.program, -1);

  // Two engines of one process tell their data apart.
  FakeEngine e2;
  ProgramStore other(&e2);
  EXPECT_NE(other.InstanceToken(), store.InstanceToken());
  EXPECT_NE(other.InstanceToken(), 0u);
}

TEST_F(QrDataClip, TheClipTextIsCutTo255Characters)
{
  const std::vector<uint8_t> t = QrBuildClipText(3, std::string(400, 'n'));
  EXPECT_EQ(t.size(), 256u);
  EXPECT_EQ(t.back(), 0);
  EXPECT_EQ(QrBuildFileGroupDescriptor(std::string(400, 'x'), 5)[76 + 258], 'x');
  EXPECT_EQ(QrBuildFileGroupDescriptor(std::string(400, 'x'), 5)[76 + 259], 0);
}

TEST_F(QrDataClip, PastedDataLoadsIntoAnotherEngine)
{
  PlatRef<PlatDataObject> o;
  ASSERT_EQ(store.CopyToDataObject(-1, o.Out()), kPlatOk);
  PlatRef<PlatStream> s;
  ASSERT_EQ(GetPresetStream(o.Get(), s.Out()), kPlatOk);
  EXPECT_EQ(DetectPresetStream(s.Get()), kQrBankMagic);
  FakeEngine e2;
  ProgramStore other(&e2);
  ASSERT_EQ(other.LoadPreset(-1, false, true, s.Get()), kPlatOk);
  EXPECT_TRUE(other.Bank() == store.Bank());
}

TEST_F(QrDataClip, PresetStreamFromFileContentsOrADroppedFile)
{
  auto file = NewStream();
  ASSERT_EQ(store.SavePreset(3, file.Get()), kPlatOk);
  const Bytes image = Contents(file.Get());

  // File contents as a memory block: a copy is read.
  PlatRef<PlatDataObject> o;
  ASSERT_EQ(PlatCreateDataObject(o.Out()), kPlatOk);
  PlatMedium m;
  m.tymed = kPlatTymedGlobal;
  m.global = image;
  ASSERT_EQ(o->SetData(PlatFormatEtc{"FileContents", kPlatAspectContent, 0, kPlatTymedGlobal}, std::move(m)), kPlatOk);
  PlatRef<PlatStream> s;
  ASSERT_EQ(GetPresetStream(o.Get(), s.Out()), kPlatOk);
  EXPECT_EQ(DetectPresetStream(s.Get()), kQrProgramMagic);

  // A dropped file: the first path of the list.
  TempDir dir;
  const std::string path = dir.File("dropped.fxp");
  PutFile(path, image);
  PlatRef<PlatDataObject> drop;
  ASSERT_EQ(PlatCreateDataObject(drop.Out()), kPlatOk);
  m = PlatMedium{};
  m.tymed = kPlatTymedGlobal;
  const std::string list = path + '\0' + "/nowhere/second.fxp" + '\0' + '\0';
  m.global.assign(list.begin(), list.end());
  ASSERT_EQ(drop->SetData(PlatFormatEtc{kPlatFormatFileDrop, kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(m)),
            kPlatOk);
  ASSERT_EQ(GetPresetStream(drop.Get(), s.Out()), kPlatOk);
  FakeEngine e2;
  ProgramStore other(&e2);
  ASSERT_EQ(other.LoadPreset(4, true, false, s.Get()), kPlatOk);
  EXPECT_EQ(other.Bank().programs[4], store.Bank().programs[3]);
  s.Reset();

  // An unterminated list is refused; an object with none of the formats
  // gives the failure of the last look.
  PlatRef<PlatDataObject> bad;
  ASSERT_EQ(PlatCreateDataObject(bad.Out()), kPlatOk);
  m = PlatMedium{};
  m.tymed = kPlatTymedGlobal;
  m.global.assign(path.begin(), path.end());
  bad->SetData(PlatFormatEtc{kPlatFormatFileDrop, kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(m));
  EXPECT_EQ(GetPresetStream(bad.Get(), s.Out()), kPlatInvalidData);
  PlatRef<PlatDataObject> empty;
  ASSERT_EQ(PlatCreateDataObject(empty.Out()), kPlatOk);
  EXPECT_EQ(GetPresetStream(empty.Get(), s.Out()), kPlatDataFormatMissing);
  EXPECT_FALSE(s);
  ClipInfo ci{1, 2, 3};
  EXPECT_EQ(ReadClipInfo(empty.Get(), &ci), kPlatDataFormatMissing);
  EXPECT_EQ(ci.processId, 0u);
  EXPECT_EQ(ci.program, 0);
}

TEST_F(QrDataClip, AShortInfoBlockIsNotReadPastItsEnd)
{
  PlatRef<PlatDataObject> o;
  ASSERT_EQ(PlatCreateDataObject(o.Out()), kPlatOk);
  PlatMedium m;
  m.tymed = kPlatTymedGlobal;
  m.global = {1, 2, 3, 4};
  o->SetData(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(m));
  ClipInfo ci{9, 9, 9};
  EXPECT_EQ(ReadClipInfo(o.Get(), &ci), kPlatOk);
  EXPECT_EQ(ci.processId, 0u);
  EXPECT_EQ(ci.engine, 0u);
  EXPECT_EQ(ci.program, 0);
}

}  // namespace
