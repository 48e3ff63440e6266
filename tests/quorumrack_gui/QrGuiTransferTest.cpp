// Programs on the clipboard and in drag and drop: the data object and its
// enumerator, the offered formats, the drop source, the transfer record,
// copy and paste between two engines, and drags between two program lists
// of one process with the program checked on arrival.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "platform/winsys/WsInternal.h"
#include "platform/winsys/WsTransfer.h"
#include "quorumrack/editor/GuiProgramList.h"
#include "quorumrack/editor/GuiTransfer.h"
#include "quorumrack/engine/QrMemoryStream.h"
#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/engine/QrProgramStore.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

class FakeHost final : public ProgramStoreHost {
 public:
  void CapturePluginStates() override {}
  void ApplyProgram(bool) override {}
  bool FollowsHostTempo() override { return false; }
  void SetFollowHostTempo(bool) override {}
};

// An engine's program data, with named programs; its copies are made as
// the rack makes them.
struct Engine {
  FakeHost host;
  ProgramStore store{&host};
  explicit Engine(const char* prefix)
  {
    store.SetDataObjectBuilder(&BuildProgramDataObject);
    for (int i = 0; i < 128; ++i) {
      const std::string name = std::string(prefix) + " " + std::to_string(i);
      store.Bank().programs[static_cast<size_t>(i)].SetName(name.c_str());
      store.Bank().programs[static_cast<size_t>(i)].SetText(1, prefix);
    }
  }
  PlatRef<PlatDataObject> Copy(int index)
  {
    PlatRef<PlatDataObject> out;
    EXPECT_EQ(store.CopyToDataObject(index, out.Out()), kPlatOk);
    return out;
  }
  std::string Name(int slot) { return store.Bank().programs[static_cast<size_t>(slot)].GetName(); }
};

std::vector<uint8_t> Global(PlatDataObject* o, const char* format, int32_t index = -1)
{
  PlatMedium m;
  EXPECT_EQ(o->GetData(PlatFormatEtc{format, kPlatAspectContent, index, kPlatTymedGlobal}, &m), kPlatOk) << format;
  return m.global;
}

TEST(QrGuiTransferTest, TheOfferedSetHoldsFiveFormatsInOrder)
{
  Engine a("Alpha");
  PlatRef<PlatDataObject> o = a.Copy(5);
  const std::vector<PlatFormatEtc> f = WsOfferedFormats(o.Get(), {});
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[0].format, "ZVT Info");
  EXPECT_EQ(f[0].tymed, kPlatTymedGlobal);
  EXPECT_EQ(f[1].format, "ZVT Blob");
  EXPECT_EQ(f[1].tymed, kPlatTymedStream);
  EXPECT_EQ(f[2].format, "FileGroupDescriptor");
  EXPECT_EQ(f[3].format, "FileContents");
  EXPECT_EQ(f[3].index, 0);
  EXPECT_EQ(f[3].tymed, kPlatTymedStream);
  EXPECT_EQ(f[4].format, kPlatFormatText);
  const std::string fileName = a.store.GetFileName(5);
  const std::vector<uint8_t> text = Global(o.Get(), kPlatFormatText);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data())), "Daxo Quorumrack Program\n005: " + fileName + "\n");
  EXPECT_EQ(text.back(), 0);
  const std::vector<uint8_t> info = Global(o.Get(), "ZVT Info");
  ASSERT_EQ(info.size(), 12u);
  ClipInfo ci;
  std::memcpy(&ci, info.data(), 12);
  EXPECT_EQ(ci.program, 5);
  EXPECT_EQ(ci.engine, a.store.InstanceToken());
  const std::vector<uint8_t> fgd = Global(o.Get(), "FileGroupDescriptor");
  ASSERT_EQ(fgd.size(), 336u);
  PlatMedium blob;
  ASSERT_EQ(o->GetData(PlatFormatEtc{"ZVT Blob", kPlatAspectContent, -1, kPlatTymedStream}, &blob), kPlatOk);
  PlatStreamStat st;
  blob.stream->Stat(&st, 0);
  auto le32 = [&](size_t at) { return fgd[at] | (fgd[at + 1] << 8) | (fgd[at + 2] << 16) | (static_cast<uint32_t>(fgd[at + 3]) << 24); };
  EXPECT_EQ(le32(0), 1u);
  EXPECT_EQ(le32(4), 0x44u);
  EXPECT_EQ(le32(40), 0x20u);
  EXPECT_EQ(le32(68), 0u);
  EXPECT_EQ(le32(72), st.size);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fgd.data() + 76)), fileName);
  // The bank: index -1 and the bank text.
  PlatRef<PlatDataObject> bank = a.Copy(-1);
  const std::vector<uint8_t> bi = Global(bank.Get(), "ZVT Info");
  std::memcpy(&ci, bi.data(), 12);
  EXPECT_EQ(ci.program, -1);
  const std::vector<uint8_t> bt = Global(bank.Get(), kPlatFormatText);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bt.data())), "Daxo Quorumrack Bank\nUntitled Bank.fxb\n");
}

TEST(QrGuiTransferTest, DataObjectAnswersWithTheRightErrors)
{
  ProgramDataObject* raw = nullptr;
  ASSERT_EQ(ProgramDataObject::Create(&raw), kPlatOk);
  PlatRef<ProgramDataObject> o = PlatRef<ProgramDataObject>::Adopt(raw);
  PlatRef<PlatStream> s;
  ASSERT_EQ(CreateMemoryStream("abcdef", 6, MemoryStream::kReadWrite, s.Out()), kPlatOk);
  PlatMedium m;
  m.tymed = kPlatTymedStream;
  m.stream = s;
  ASSERT_EQ(o->SetData(PlatFormatEtc{"FileContents", kPlatAspectContent, 0, kPlatTymedStream}, std::move(m)), kPlatOk);
  PlatMedium g;
  g.tymed = kPlatTymedGlobal;
  g.global = {1, 2, 3};
  ASSERT_EQ(o->SetData(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(g)), kPlatOk);
  PlatMedium out;
  EXPECT_EQ(o->GetData(PlatFormatEtc{"FileContents", kPlatAspectContent, -1, kPlatTymedStream}, &out), kWsDvEFormatEtc);
  EXPECT_EQ(o->GetData(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedStream}, &out), kWsDvETymed);
  EXPECT_EQ(o->GetData(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedGlobal}, nullptr), kPlatPointer);
  EXPECT_EQ(o->QueryGetData(PlatFormatEtc{"ZVT Blob", kPlatAspectContent, -1, kPlatTymedStream}), kWsDvEFormatEtc);
  EXPECT_EQ(o->QueryGetData(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedGlobal}), kPlatOk);
  PlatFormatEtc canon;
  EXPECT_EQ(o->GetCanonicalFormatEtc(PlatFormatEtc{}, &canon), kWsDataSSameFormatEtc);
  EXPECT_EQ(o->DAdvise(), kPlatNotImplemented);
  // A stream is handed out from its first byte whatever a reader left.
  s->Seek(4, kPlatSeekSet, nullptr);
  ASSERT_EQ(o->GetData(PlatFormatEtc{"FileContents", kPlatAspectContent, 0, kPlatTymedStream}, &out), kPlatOk);
  char first = 0;
  out.stream->Read(&first, 1, nullptr);
  EXPECT_EQ(first, 'a');
  // The same format twice is one entry, the newer medium.
  PlatMedium g2;
  g2.tymed = kPlatTymedGlobal;
  g2.global = {9};
  o->SetData(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(g2));
  EXPECT_EQ(o->EntryCount(), 2u);
  EXPECT_EQ(Global(o.Get(), "ZVT Info"), std::vector<uint8_t>{9});
  // Only memory and streams: a file medium is refused.
  PlatMedium file;
  file.tymed = 2;
  EXPECT_EQ(o->SetData(PlatFormatEtc{"X", kPlatAspectContent, -1, 2}, std::move(file)), kWsDvETymed);
  // Copies into the caller's medium.
  PlatMedium here;
  here.tymed = kPlatTymedGlobal;
  here.global.assign(4, 0xEE);
  EXPECT_EQ(o->GetDataHere(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedGlobal}, &here), kPlatOk);
  EXPECT_EQ(here.global, (std::vector<uint8_t>{9, 0xEE, 0xEE, 0xEE}));
  PlatMedium wrongKind;
  wrongKind.tymed = kPlatTymedStream;
  EXPECT_EQ(o->GetDataHere(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedGlobal}, &wrongKind), kWsDvETymed);
}

TEST(QrGuiTransferTest, EnumeratorsStepSkipResetAndClone)
{
  Engine a("Alpha");
  PlatRef<PlatDataObject> o = a.Copy(1);
  void* ex = nullptr;
  ASSERT_EQ(o->QueryInterface(kWsIidDataObjectEx, &ex), kPlatOk);
  PlatRef<WsDataObjectEx> d = PlatRef<WsDataObjectEx>::Adopt(static_cast<WsDataObjectEx*>(ex));
  PlatRef<WsEnumFormatEtc> e, set;
  ASSERT_EQ(d->EnumFormatEtc(kWsDataDirGet, e.Out()), kPlatOk);
  ASSERT_EQ(d->EnumFormatEtc(kWsDataDirSet, set.Out()), kPlatOk);
  PlatFormatEtc f[8];
  uint32_t n = 0;
  EXPECT_EQ(e->Next(0, f, &n), kPlatInvalidArg);
  EXPECT_EQ(e->Next(1, nullptr, &n), kPlatPointer);
  EXPECT_EQ(e->Next(2, f, nullptr), kPlatPointer);
  EXPECT_EQ(e->Next(2, f, &n), kPlatOk);
  EXPECT_EQ(n, 2u);
  PlatRef<WsEnumFormatEtc> clone;
  ASSERT_EQ(e->Clone(clone.Out()), kPlatOk);
  EXPECT_EQ(e->Skip(2), kPlatOk);
  EXPECT_EQ(e->Skip(5), kPlatFalse);  // only one was left
  EXPECT_EQ(clone->Next(8, f, &n), kPlatFalse);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(f[0].format, "FileGroupDescriptor");
  e->Reset();
  ASSERT_EQ(e->Next(1, f, nullptr), kPlatOk);
  EXPECT_EQ(f[0].format, "ZVT Info");
  EXPECT_EQ(set->Next(8, f, &n), kPlatFalse);
  EXPECT_EQ(n, 5u);  // the same list for both directions
}

TEST(QrGuiTransferTest, DropSourceContinuesDropsOrCancelsByItsButtonsAndShowsItsCursors)
{
  QrGuiWorld world;
  // Made while the left button is down.
  WsInternalSetButtons(kMkLButton, 0);
  PlatRef<WsDropSource> src;
  ASSERT_EQ(ProgramDropSource::Create(src.Out()), kPlatOk);
  WsInternalSetButtons(0, 0);
  EXPECT_EQ(src->QueryContinueDrag(false, kMkLButton), kPlatOk);
  EXPECT_EQ(src->QueryContinueDrag(false, 0), kWsDragDropSDrop);
  EXPECT_EQ(src->QueryContinueDrag(true, kMkLButton), kWsDragDropSCancel);
  EXPECT_EQ(src->QueryContinueDrag(false, kMkLButton | kMkRButton), kWsDragDropSCancel);
  struct Case {
    uint32_t effect, cursor;
  };
  const Case cases[] = {{kWsDropEffectCopy | kWsDropEffectMove, 144}, {kWsDropEffectMove, 145}, {kWsDropEffectLink, 147},
                        {kWsDropEffectNone, 146}, {kWsDropEffectScroll | kWsDropEffectCopy, 146}};
  auto* p = static_cast<ProgramDropSource*>(src.Get());
  for (const Case& c : cases) {
    EXPECT_EQ(src->GiveFeedback(c.effect), kPlatOk);
    EXPECT_EQ(p->LastCursor(), c.cursor) << c.effect;
    WsCursorInfo info;
    ASSERT_TRUE(WsGetCursorInfo(WsGetCursor(), &info));
    EXPECT_EQ(info.resourceId, c.cursor);
    EXPECT_EQ(info.width, 32);
  }
  // A right-button drag drops on the right button and cancels on the left.
  WsInternalSetButtons(kMkRButton, 0);
  PlatRef<WsDropSource> right;
  ProgramDropSource::Create(right.Out());
  WsInternalSetButtons(0, 0);
  EXPECT_EQ(right->QueryContinueDrag(false, kMkRButton), kPlatOk);
  EXPECT_EQ(right->QueryContinueDrag(false, kMkRButton | kMkLButton), kWsDragDropSCancel);
}

TEST(QrGuiTransferTest, TheTransferRecordTellsTheSameEngineFromOthersAndFiles)
{
  Engine a("Alpha"), b("Beta");
  PresetTransfer t;
  PlatRef<PlatDataObject> own = a.Copy(3);
  t.Attach(own.Get(), a.store.InstanceToken());
  EXPECT_TRUE(t.hasInfo);
  EXPECT_TRUE(t.sameEngine);
  EXPECT_EQ(t.kind, kKindProgram);
  EXPECT_EQ(t.info.program, 3);
  EXPECT_FALSE(t.stream);  // the slot index is enough
  t.Attach(own.Get(), b.store.InstanceToken());
  EXPECT_FALSE(t.sameEngine);
  EXPECT_TRUE(t.stream);
  EXPECT_EQ(t.kind, kKindProgram);
  // A bank from another engine is a bank.
  PlatRef<PlatDataObject> bank = a.Copy(-1);
  t.Attach(bank.Get(), b.store.InstanceToken());
  EXPECT_EQ(t.kind, kKindBank);
  // A file from a file manager: no info; the kind from the file's head.
  PlatRef<PlatStream> image;
  CreateMemoryStream(nullptr, 0, MemoryStream::kReadWrite, image.Out());
  ASSERT_EQ(a.store.SavePreset(9, image.Get()), kPlatOk);
  uint8_t* bytes = nullptr;
  size_t size = 0;
  static_cast<MemoryStream*>(image.Get())->GetBuffer(&bytes, &size);
  const std::string path = "/tmp/qrgui-transfer-" + std::to_string(getpid()) + ".fxp";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  PlatRef<PlatDataObject> files;
  ASSERT_EQ(WsCreateFileDropData({path}, files.Out()), kPlatOk);
  t.Attach(files.Get(), b.store.InstanceToken());
  EXPECT_FALSE(t.hasInfo);
  EXPECT_EQ(t.kind, kKindProgram);
  ASSERT_TRUE(t.stream);
  EXPECT_EQ(b.store.LoadPreset(4, true, false, t.stream.Get()), kPlatOk);
  EXPECT_EQ(b.Name(4), "Alpha 9");
  t.Clear();
  unlink(path.c_str());
  // A "ZVT Info" shorter than its 12 bytes is no info at all.
  PlatRef<PlatDataObject> odd;
  PlatCreateDataObject(odd.Out());
  PlatMedium shortInfo;
  shortInfo.tymed = kPlatTymedGlobal;
  shortInfo.global.assign(8, 0x11);
  odd->SetData(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(shortInfo));
  t.Attach(odd.Get(), a.store.InstanceToken());
  EXPECT_FALSE(t.hasInfo);
  EXPECT_EQ(t.kind, 0u);
  t.Attach(nullptr, 0);
  EXPECT_FALSE(t.dataObject);
}

TEST(QrGuiTransferTest, CopyAndPasteCarryAProgramFromOneEngineToAnother)
{
  QrGuiWorld world;
  Engine a("Alpha"), b("Beta");
  PlatRef<PlatDataObject> copied = a.Copy(12);
  ASSERT_EQ(WsOleSetClipboard(copied.Get()), kPlatOk);
  EXPECT_TRUE(WsOleIsCurrentClipboard(copied.Get()));
  // Flushed (the library that made it goes away): the data stays.
  ASSERT_EQ(WsOleFlushClipboard(), kPlatOk);
  EXPECT_FALSE(WsOleIsCurrentClipboard(copied.Get()));
  copied.Reset();
  PlatRef<PlatDataObject> clip;
  ASSERT_EQ(WsOleGetClipboard(clip.Out()), kPlatOk);
  PlatRef<PlatStream> stream;
  ASSERT_EQ(GetPresetStream(clip.Get(), stream.Out()), kPlatOk);
  EXPECT_EQ(DetectPresetStream(stream.Get()), kKindProgram);
  ASSERT_EQ(b.store.LoadPreset(40, false, false, stream.Get()), kPlatOk);
  // The program is in the edit buffer, byte for byte the one copied; its
  // slot is not overwritten.
  EXPECT_TRUE(b.store.EditBuffer() == a.store.Bank().programs[12]);
  EXPECT_EQ(b.Name(40), "Beta 40");
  WsOleSetClipboard(nullptr);
}

// What one query got: the result, the medium's kind and its bytes (a
// stream read from where it was handed out).
struct Answer {
  PlatResult result;
  uint32_t tymed;
  std::vector<uint8_t> bytes;
  bool operator==(const Answer&) const = default;
};

Answer Ask(PlatDataObject* o, const PlatFormatEtc& f)
{
  PlatMedium m;
  Answer a{o->GetData(f, &m), m.tymed, {}};
  if (m.tymed == kPlatTymedGlobal) a.bytes = m.global;
  if (m.tymed == kPlatTymedStream && m.stream) {
    uint8_t buf[4096];
    uint32_t n = 0;
    while (PlatSucceeded(m.stream->Read(buf, sizeof buf, &n)) && n > 0) a.bytes.insert(a.bytes.end(), buf, buf + n);
    // A later reader finds it wherever this one left it (at the end).
  }
  return a;
}

std::ostream& operator<<(std::ostream& os, const Answer& a)
{
  return os << std::hex << "result 0x" << static_cast<uint32_t>(a.result) << std::dec << " tymed " << a.tymed << " bytes "
            << a.bytes.size();
}

TEST(QrGuiTransferTest, AFlushedClipboardAnswersEveryQueryAsTheRacksObjectDid)
{
  QrGuiWorld world;
  for (const int index : {12, -1}) {
    Engine a("Alpha");
    {
      PlatRef<PlatDataObject> copied = a.Copy(index);
      ASSERT_EQ(WsOleSetClipboard(copied.Get()), kPlatOk);
      ASSERT_EQ(WsOleFlushClipboard(), kPlatOk);
    }
    PlatRef<PlatDataObject> flushed;
    ASSERT_EQ(WsOleGetClipboard(flushed.Out()), kPlatOk);
    // The same copy made again is what the flushed one must stand for.
    PlatRef<PlatDataObject> made = a.Copy(index);
    ASSERT_NE(flushed.Get(), made.Get());

    // The formats in the same order, each in its medium and item.
    for (uint32_t direction : {kWsDataDirGet, kWsDataDirSet}) {
      auto list = [&](PlatDataObject* o) {
        void* ex = nullptr;
        EXPECT_EQ(o->QueryInterface(kWsIidDataObjectEx, &ex), kPlatOk);
        PlatRef<WsDataObjectEx> x = PlatRef<WsDataObjectEx>::Adopt(static_cast<WsDataObjectEx*>(ex));
        std::vector<std::string> out;
        PlatRef<WsEnumFormatEtc> e;
        if (!x || PlatFailed(x->EnumFormatEtc(direction, e.Out()))) return out;
        PlatFormatEtc f;
        uint32_t n = 0;
        while (e->Next(1, &f, &n) == kPlatOk && n == 1)
          out.push_back(f.format + "/" + std::to_string(f.aspect) + "/" + std::to_string(f.index) + "/" + std::to_string(f.tymed));
        return out;
      };
      EXPECT_EQ(list(flushed.Get()), list(made.Get())) << "direction " << direction;
      EXPECT_EQ(list(flushed.Get()).size(), 5u);
    }

    // Every format asked in every medium and at both item indexes, the
    // refusals included ("ZVT Info" as a stream, "FileContents" as item -1).
    struct Query {
      const char* format;
      int32_t item;
    };
    const Query queries[] = {{"ZVT Info", -1},           {"ZVT Info", 0},     {"ZVT Blob", -1},
                             {"ZVT Blob", 0},            {"FileGroupDescriptor", -1}, {"FileContents", -1},
                             {"FileContents", 0},        {kPlatFormatText, -1},       {"ZVT Nothing", -1},
                             {"", -1}};
    for (const Query& q : queries)
      for (uint32_t tymed : {uint32_t{kPlatTymedGlobal}, uint32_t{kPlatTymedStream}, uint32_t{kPlatTymedGlobal | kPlatTymedStream}}) {
        const PlatFormatEtc f{q.format, kPlatAspectContent, q.item, tymed};
        // Asked twice: a stream left at its end by the first reader is
        // handed out from its start again.
        for (int pass = 0; pass < 2; ++pass)
          EXPECT_EQ(Ask(flushed.Get(), f), Ask(made.Get(), f))
              << "program " << index << ", " << q.format << " item " << q.item << " tymed " << tymed << " pass " << pass;
      }
    EXPECT_EQ(Ask(flushed.Get(), PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedStream}).result, kWsDvETymed);
    EXPECT_EQ(Ask(flushed.Get(), PlatFormatEtc{"FileContents", kPlatAspectContent, -1, kPlatTymedStream}).result,
              kWsDvEFormatEtc);

    // The checks and the copies into a caller's medium answer alike too.
    void* fx = nullptr;
    void* mx = nullptr;
    ASSERT_EQ(flushed->QueryInterface(kWsIidDataObjectEx, &fx), kPlatOk);
    ASSERT_EQ(made->QueryInterface(kWsIidDataObjectEx, &mx), kPlatOk);
    PlatRef<WsDataObjectEx> fo = PlatRef<WsDataObjectEx>::Adopt(static_cast<WsDataObjectEx*>(fx));
    PlatRef<WsDataObjectEx> mo = PlatRef<WsDataObjectEx>::Adopt(static_cast<WsDataObjectEx*>(mx));
    for (const Query& q : queries)
      for (uint32_t tymed : {uint32_t{kPlatTymedGlobal}, uint32_t{kPlatTymedStream}}) {
        const PlatFormatEtc f{q.format, kPlatAspectContent, q.item, tymed};
        EXPECT_EQ(fo->QueryGetData(f), mo->QueryGetData(f)) << q.format << " item " << q.item << " tymed " << tymed;
      }
    auto here = [](WsDataObjectEx* o) {
      PlatMedium m;
      m.tymed = kPlatTymedStream;
      CreateMemoryStream(nullptr, 0, MemoryStream::kReadWrite, m.stream.Out());
      const PlatResult r = o->GetDataHere(PlatFormatEtc{"FileContents", kPlatAspectContent, 0, kPlatTymedStream}, &m);
      uint8_t* bytes = nullptr;
      size_t size = 0;
      static_cast<MemoryStream*>(m.stream.Get())->GetBuffer(&bytes, &size);
      return std::make_pair(r, std::vector<uint8_t>(bytes, bytes + size));
    };
    EXPECT_EQ(here(fo.Get()), here(mo.Get()));
    EXPECT_EQ(fo->DAdvise(), mo->DAdvise());
    WsOleSetClipboard(nullptr);
  }
}

// ---------------------------------------------------------------------------
// Two program libraries in one process.

class Library;
std::map<WsHwnd, Library*>& Libraries()
{
  static std::map<WsHwnd, Library*> m;
  return m;
}

// What the program library page does with drags, reduced to the list.
class Library final : public WsDropTarget {
 public:
  Library(QrGuiWorld& world, Engine& engine, int x) : engine_(engine)
  {
    GuiManager* m = nullptr;
    GetGuiManager(&m);
    manager_ = PlatRef<GuiManager>::Adopt(m);
    hwnd_ = QrGuiCreateTestWindow("qrtest_library", &Library::Proc, world.Host(), x, 0, 420, 120);
    Libraries()[hwnd_] = this;
    tmpl_ = std::make_unique<QrGuiTemplate>(
        QrGuiRec(1, "gui_form", 0, 0, 400, 100),
        std::vector<QrGuiRec>{QrGuiRec(10267, "gui_pgmlist", 0, 0, 400, 100).Font("QUOR LCD,9")});
    list_ = GuiCreateChildFromRecord(hwnd_, tmpl_->Child(0));
    const GuiGrid grid{3, 8};
    WsSendMessage(list_, GLM_SETGRID, reinterpret_cast<WsWParam>(&grid), 0);
    const GuiRange r{0, 127, 0, 0, 0};
    WsSendMessage(list_, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&r), 0);
    WsRegisterDragDrop(hwnd_, this);
    world.Pump();
  }
  ~Library() override
  {
    WsRevokeDragDrop(hwnd_);
    Libraries().erase(hwnd_);
    WsDestroyWindow(hwnd_);
  }
  WsHwnd List() const { return list_; }
  uint32_t lastDropEffect = 0;
  PlatResult lastDragResult = 0;

  PlatResult QueryInterface(const PlatIid&, void** out) override
  {
    *out = this;
    return kPlatOk;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }

  int Target(WsPoint screen)
  {
    WsPoint p = screen;
    WsScreenToClient(list_, &p);
    int i = -1;
    WsSendMessage(list_, GLM_HITTEST, reinterpret_cast<WsWParam>(&p), reinterpret_cast<WsLParam>(&i));
    return i;
  }
  uint32_t Effect(uint32_t keys, WsPoint pt, uint32_t allowed)
  {
    if (Target(pt) < 0 || !transfer_.kind) return kWsDropEffectNone;
    if (transfer_.hasInfo && transfer_.sameEngine) {
      if ((keys & kMkAlt) && (allowed & kWsDropEffectCopy)) return kWsDropEffectCopy;
      if ((keys & kMkControl) && (allowed & kWsDropEffectMove)) return kWsDropEffectMove;
      if (allowed & kWsDropEffectLink) return kWsDropEffectLink;
    }
    return allowed & kWsDropEffectCopy;
  }
  PlatResult DragEnter(PlatDataObject* data, uint32_t keys, WsPoint pt, uint32_t* effect) override
  {
    transfer_.Attach(data, engine_.store.InstanceToken());
    *effect = Effect(keys, pt, *effect);
    WsSendMessage(list_, GLM_SETDROPMARK, static_cast<WsWParam>(Target(pt)), 1);
    return kPlatOk;
  }
  PlatResult DragOver(uint32_t keys, WsPoint pt, uint32_t* effect) override
  {
    *effect = Effect(keys, pt, *effect);
    WsSendMessage(list_, GLM_SETDROPMARK, static_cast<WsWParam>(Target(pt)), 1);
    return kPlatOk;
  }
  PlatResult DragLeave() override
  {
    WsSendMessage(list_, GLM_SETDROPMARK, static_cast<WsWParam>(-1), 1);
    transfer_.Clear();
    return kPlatOk;
  }
  PlatResult Drop(PlatDataObject* data, uint32_t keys, WsPoint pt, uint32_t* effect) override
  {
    transfer_.Attach(data, engine_.store.InstanceToken());
    *effect = Effect(keys, pt, *effect);
    const int target = Target(pt);
    WsSendMessage(list_, GLM_SETDROPMARK, static_cast<WsWParam>(-1), 1);
    bool ok = false;
    if (transfer_.sameEngine) {
      const int mode = *effect == kWsDropEffectLink ? 0 : *effect == kWsDropEffectMove ? 2 : 1;
      ok = engine_.store.MoveProgram(transfer_.info.program, target, mode);
    } else if (transfer_.stream && target >= 0) {
      ok = PlatSucceeded(engine_.store.LoadPreset(target, true, false, transfer_.stream.Get()));
    }
    if (!ok) *effect = kWsDropEffectNone;
    transfer_.Clear();
    return kPlatOk;
  }

 private:
  static WsResult Proc(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l)
  {
    auto it = Libraries().find(h);
    if (it != Libraries().end() && msg == kWmNotify) {
      const auto* hdr = reinterpret_cast<const WsNmHdr*>(l);
      if (hdr->code == GUIN_BEGINDRAG) {
        const auto* in = reinterpret_cast<const GuiItemNotify*>(l);
        Library* lib = it->second;
        PlatRef<PlatDataObject> data = lib->engine_.Copy(in->index);
        PlatRef<WsDropSource> source;
        ProgramDropSource::Create(source.Out());
        lib->lastDragResult = WsDoDragDrop(data.Get(), source.Get(), kWsDropEffectCopy | kWsDropEffectMove | kWsDropEffectLink,
                                           &lib->lastDropEffect);
      }
      return 0;
    }
    return WsDefWindowProc(h, msg, w, l);
  }

  Engine& engine_;
  PlatRef<GuiManager> manager_;
  WsHwnd hwnd_ = nullptr;
  WsHwnd list_ = nullptr;
  std::unique_ptr<QrGuiTemplate> tmpl_;
  PresetTransfer transfer_;
};

class QrGuiDragTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ok()); }
  void TearDown() override { WsSetModalStepHook(nullptr, nullptr); }
  // Runs the steps one per turn of the drag loop, then Escape for safety.
  void Script(std::vector<std::function<void()>> steps)
  {
    steps_ = std::move(steps);
    next_ = 0;
    WsSetModalStepHook(
        [](void* c) {
          auto* self = static_cast<QrGuiDragTest*>(c);
          if (self->next_ < self->steps_.size()) self->steps_[self->next_++]();
          else PlatHeadlessKey(QrGuiNativeOf(self->a_.List()), kVkEscape);
        },
        this);
  }
  WsPoint ItemPoint(WsHwnd list, int item)
  {
    WsRect r;
    WsSendMessage(list, GLM_GETITEMRECT, static_cast<WsWParam>(item), reinterpret_cast<WsLParam>(&r));
    return WsPoint{r.left + 10, r.top + 4};
  }
  void Drag(WsHwnd from, int item, WsHwnd to, int target, unsigned mods = 0)
  {
    const WsPoint p = ItemPoint(from, item), q = ItemPoint(to, target);
    const WsPoint qr = QrGuiRootPoint(to, q.x, q.y);
    PlatNativeWindow* n = QrGuiNativeOf(to);
    Script({[=] { PlatHeadlessMoveMouse(n, qr.x, qr.y, mods); }, [=] { PlatHeadlessMoveMouse(n, qr.x + 1, qr.y, mods); },
            [=] { PlatHeadlessRelease(n, 0, qr.x + 1, qr.y, mods); }});
    QrGuiPress(from, p.x, p.y, mods);
    QrGuiMove(from, p.x + 8, p.y, mods);  // beyond the drag distance: the drag runs inside this move
    world_.Advance(600);
  }

  QrGuiWorld world_;
  Engine alpha_{"Alpha"}, beta_{"Beta"};
  Library a_{world_, alpha_, 0};
  Library b_{world_, beta_, 440};
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

TEST_F(QrGuiDragTest, AProgramDraggedToAnotherEnginesListArrivesWhole)
{
  Drag(a_.List(), 3, b_.List(), 7);
  EXPECT_EQ(a_.lastDragResult, kWsDragDropSDrop);
  EXPECT_EQ(a_.lastDropEffect, kWsDropEffectCopy);
  EXPECT_EQ(beta_.Name(7), "Alpha 3");
  EXPECT_TRUE(beta_.store.Bank().programs[7] == alpha_.store.Bank().programs[3]);
  // The image the two engines would write for it is the same byte for byte.
  PlatRef<PlatStream> x, y;
  CreateMemoryStream(nullptr, 0, MemoryStream::kReadWrite, x.Out());
  CreateMemoryStream(nullptr, 0, MemoryStream::kReadWrite, y.Out());
  alpha_.store.SavePreset(3, x.Get());
  beta_.store.SavePreset(7, y.Get());
  uint8_t *xb = nullptr, *yb = nullptr;
  size_t xs = 0, ys = 0;
  static_cast<MemoryStream*>(x.Get())->GetBuffer(&xb, &xs);
  static_cast<MemoryStream*>(y.Get())->GetBuffer(&yb, &ys);
  ASSERT_EQ(xs, ys);
  EXPECT_EQ(std::memcmp(xb, yb, xs), 0);
  EXPECT_EQ(alpha_.Name(3), "Alpha 3");  // a copy: the source keeps it
  EXPECT_EQ(WsSendMessage(b_.List(), GLM_GETDROPMARK, 0, 0), -1);
}

TEST_F(QrGuiDragTest, WithinOneEngineADropSwapsMovesOrCopiesTheSlots)
{
  Drag(a_.List(), 2, a_.List(), 5);  // no key: swap
  EXPECT_EQ(a_.lastDropEffect, kWsDropEffectLink);
  EXPECT_EQ(alpha_.Name(5), "Alpha 2");
  EXPECT_EQ(alpha_.Name(2), "Alpha 5");
  Drag(a_.List(), 10, a_.List(), 20, kPlatModAlt);  // Alt: copy over
  EXPECT_EQ(a_.lastDropEffect, kWsDropEffectCopy);
  EXPECT_EQ(alpha_.Name(20), "Alpha 10");
  EXPECT_EQ(alpha_.Name(10), "Alpha 10");
  Drag(a_.List(), 12, a_.List(), 15, kPlatModCtrl);  // Ctrl: move, the ones between shift
  EXPECT_EQ(a_.lastDropEffect, kWsDropEffectMove);
  EXPECT_EQ(alpha_.Name(14), "Alpha 12");
  EXPECT_EQ(alpha_.Name(12), "Alpha 13");
  EXPECT_EQ(alpha_.Name(13), "Alpha 14");
}

TEST_F(QrGuiDragTest, EscapeCancelsTheDrag)
{
  const WsPoint p = ItemPoint(a_.List(), 1);
  PlatNativeWindow* n = QrGuiNativeOf(a_.List());
  const WsPoint q = QrGuiRootPoint(b_.List(), 20, 20);
  Script({[=] { PlatHeadlessMoveMouse(n, q.x, q.y); }, [=] { PlatHeadlessKey(n, kVkEscape); }});
  QrGuiPress(a_.List(), p.x, p.y);
  QrGuiMove(a_.List(), p.x + 8, p.y);
  QrGuiRelease(a_.List(), p.x + 8, p.y);
  EXPECT_EQ(a_.lastDragResult, kWsDragDropSCancel);
  EXPECT_EQ(a_.lastDropEffect, kWsDropEffectNone);
  EXPECT_EQ(beta_.Name(0), "Beta 0");
  EXPECT_EQ(WsSendMessage(b_.List(), GLM_GETDROPMARK, 0, 0), -1);  // the target heard it leave
}

// Files dragged in from another application: a program file lands where
// it is dropped, other files are refused, and a drag that leaves clears
// the mark.
TEST_F(QrGuiDragTest, AProgramFileFromAnotherApplicationLoadsWhereItIsDropped)
{
  char dir[] = "/tmp/qrgui-drop-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string program = std::string(dir) + "/shelf.fxp", junk = std::string(dir) + "/notes.fxp";
  {
    PlatRef<PlatStream> s;
    CreateMemoryStream(nullptr, 0, MemoryStream::kReadWrite, s.Out());
    ASSERT_EQ(alpha_.store.SavePreset(4, s.Get()), kPlatOk);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    static_cast<MemoryStream*>(s.Get())->GetBuffer(&bytes, &size);
    std::ofstream(program, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    std::ofstream(junk, std::ios::binary) << "not a program at all";
  }
  WsPoint at7 = ItemPoint(b_.List(), 7), at9 = ItemPoint(b_.List(), 9);
  WsClientToScreen(b_.List(), &at7);
  WsClientToScreen(b_.List(), &at9);
  const uint32_t copy = kWsDropEffectCopy;

  // Hovering marks the slot; leaving clears it.
  EXPECT_EQ(WsInternalExternalDrag(at7, {program}, 0, copy, 0), copy);
  EXPECT_EQ(WsSendMessage(b_.List(), GLM_GETDROPMARK, 0, 0), 7);
  EXPECT_EQ(WsInternalExternalDrag(at9, {program}, 0, copy, 0), copy);
  EXPECT_EQ(WsSendMessage(b_.List(), GLM_GETDROPMARK, 0, 0), 9);
  WsInternalExternalDrag(at9, {program}, 0, copy, 2);
  EXPECT_EQ(WsSendMessage(b_.List(), GLM_GETDROPMARK, 0, 0), -1);
  EXPECT_EQ(beta_.Name(9), "Beta 9");

  // A file that is not a program is refused and changes nothing.
  EXPECT_EQ(WsInternalExternalDrag(at9, {junk}, 0, copy, 0), kWsDropEffectNone);
  EXPECT_EQ(WsInternalExternalDrag(at9, {junk}, 0, copy, 1), kWsDropEffectNone);
  EXPECT_EQ(beta_.Name(9), "Beta 9");

  // The program file dropped on slot 7 arrives whole.
  EXPECT_EQ(WsInternalExternalDrag(at7, {program}, 0, copy, 0), copy);
  EXPECT_EQ(WsInternalExternalDrag(at7, {program}, 0, copy, 1), copy);
  EXPECT_EQ(beta_.Name(7), "Alpha 4");
  EXPECT_TRUE(beta_.store.Bank().programs[7] == alpha_.store.Bank().programs[4]);
  EXPECT_EQ(WsSendMessage(b_.List(), GLM_GETDROPMARK, 0, 0), -1);
  unlink(program.c_str());
  unlink(junk.c_str());
  rmdir(dir);
}

}  // namespace
