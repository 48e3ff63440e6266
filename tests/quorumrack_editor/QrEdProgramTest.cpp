// The program library: selecting, the Write, File and Info modes, copy,
// paste and erase, drags within the list and drops from elsewhere, the
// category, synthesizer and channel menus, program and bank files; the bank
// is checked through the engine after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/com/PlatFileStream.h"
#include "platform/winsys/WsInternal.h"
#include "platform/winsys/WsTransfer.h"
#include "quorumrack/editor/GuiProgramList.h"
#include "quorumrack/editor/GuiTransfer.h"
#include "quorumrack/engine/QrMemoryStream.h"
#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/host/QrHostedPlugin.h"
#include "tests/quorumrack_editor/QrEdFixture.h"
#include "tests/support/TestFileKinds.h"
#include "tests/support/TestSaveFailures.h"

namespace {

namespace fs = std::filesystem;

// Another application's drag of files: it drops after the pointer has moved
// twice.
class FileManagerDrag final : public WsDropSource {
 public:
  PlatResult QueryInterface(const PlatIid&, void** out) override
  {
    *out = this;
    return kPlatOk;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  PlatResult QueryContinueDrag(bool escape, uint32_t) override
  {
    if (escape) return kWsDragDropSCancel;
    return ++queries_ > 2 ? kWsDragDropSDrop : kPlatOk;
  }
  PlatResult GiveFeedback(uint32_t) override { return kPlatOk; }

 private:
  int queries_ = 0;
};

class QrEdProgramTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    QRED_NEED_RESOURCES();
    ASSERT_TRUE(w_.Ok());
    page_ = &w_.Editor()->Performance().Program();
    list_ = w_.Find(ProgramPage::kList);
    ASSERT_TRUE(list_);
  }
  void TearDown() override { WsSetModalStepHook(nullptr, nullptr); }

  QuorumrackEffect* E() { return w_.Engine(); }
  std::string SlotName(int i)
  {
    char name[kVstMaxProgNameLen + 1] = {};
    w_.Dispatch(effGetProgramNameIndexed, i, 0, name);
    return name;
  }
  void Select(int i)
  {
    E()->SelectProgram(i, true);
    w_.RenderPastSwitch();
  }
  // Slots 0..n-1 named "P0".."Pn-1".
  void NameSlots(int n)
  {
    for (int i = 0; i < n; ++i) {
      Select(i);
      E()->SetProgramNameEx(("P" + std::to_string(i)).c_str(), false);
      E()->WriteProgram(i, false);
    }
    w_.Pump();
  }
  WsPoint ItemPoint(int item)
  {
    WsSendMessage(list_, GLM_SETPAGE, static_cast<WsWParam>(item / 32), 1);
    WsRect r;
    WsSendMessage(list_, GLM_GETITEMRECT, static_cast<WsWParam>(item), reinterpret_cast<WsLParam>(&r));
    return WsPoint{r.left + 10, r.top + 4};
  }
  void ClickItem(int item, unsigned mods = 0, int button = 0)
  {
    const WsPoint p = ItemPoint(item);
    QrEdClick(list_, p.x, p.y, mods, button);
    w_.Pump();
  }
  // Runs steps one per turn of a drag loop, then Escape for safety.
  void Script(std::vector<std::function<void()>> steps)
  {
    steps_ = std::move(steps);
    next_ = 0;
    WsSetModalStepHook(
        [](void* c) {
          auto* self = static_cast<QrEdProgramTest*>(c);
          if (self->next_ < self->steps_.size()) self->steps_[self->next_++]();
          else PlatHeadlessKey(WsGetRootNativeWindow(self->list_), kVkEscape);
        },
        this);
  }
  // Presses on an item, moves past the drag distance and lets the drag loop
  // take the pointer to (x, y) of target, where it is released.
  void DragTo(int item, WsHwnd target, int x, int y, unsigned mods = 0)
  {
    const WsPoint p = ItemPoint(item);
    PlatNativeWindow* n = WsGetRootNativeWindow(target);
    WsPoint q{x, y};
    WsClientToScreen(target, &q);
    n->ScreenToClient(&q.x, &q.y);
    Script({[=] { PlatHeadlessMoveMouse(n, q.x, q.y, mods); }, [=] { PlatHeadlessMoveMouse(n, q.x + 1, q.y, mods); },
            [=] { PlatHeadlessRelease(n, 0, q.x + 1, q.y, mods); }});
    PlatHeadlessAdvance(600);
    QrEdPress(list_, p.x, p.y, mods);
    QrEdMove(list_, p.x + 8, p.y, mods);
    WsSetModalStepHook(nullptr, nullptr);
    w_.Advance(100);
    w_.RenderPastSwitch();
  }
  void DragToItem(int item, int target, unsigned mods = 0)
  {
    const WsPoint q = ItemPoint(target);
    WsSendMessage(list_, GLM_SETPAGE, static_cast<WsWParam>(item / 32), 1);
    DragTo(item, list_, q.x, q.y, mods);
  }
  std::string TempFile(const std::string& name) { return w_.Folder().File(name); }
  // Another application's drag of data onto a point of target, dropped
  // there after two moves.
  void DropData(PlatDataObject* data, WsHwnd target, WsPoint at)
  {
    FileManagerDrag source;
    PlatNativeWindow* n = WsGetRootNativeWindow(target);
    WsPoint q = at;
    WsClientToScreen(target, &q);
    n->ScreenToClient(&q.x, &q.y);
    Script({[=] { PlatHeadlessMoveMouse(n, q.x, q.y); }, [=] { PlatHeadlessMoveMouse(n, q.x + 1, q.y); }, [=] {}});
    uint32_t effect = 0;
    WsDoDragDrop(data, &source, kWsDropEffectCopy, &effect);
    WsSetModalStepHook(nullptr, nullptr);
    w_.RenderPastSwitch();
  }
  void DropFiles(const std::string& path, WsHwnd target, WsPoint at)
  {
    PlatRef<PlatDataObject> data;
    ASSERT_TRUE(PlatSucceeded(WsCreateFileDropData({path}, data.Out())));
    DropData(data.Get(), target, at);
  }

  QrEdWorld w_;
  ProgramPage* page_ = nullptr;
  WsHwnd list_ = nullptr;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

TEST_F(QrEdProgramTest, AClickSelectsAndWriteModePicksTheTargetSlot)
{
  NameSlots(3);
  Select(0);
  ClickItem(2);
  w_.RenderPastSwitch();
  EXPECT_EQ(E()->getProgram(), 2);
  EXPECT_EQ(gui::GetText(w_.Find(ProgramPage::kName)), "P2");
  EXPECT_EQ(gui::GetValue(w_.Find(ProgramPage::kNumber)), 2);

  // Write: the list only moves the target; OK stores the edit buffer there.
  E()->SetProgramNameEx("Edited", false);
  w_.Pump();
  QrEdClickCentre(w_.Find(ProgramPage::kWrite));
  EXPECT_EQ(page_->LibraryMode(), ProgramPage::kWriteMode);
  EXPECT_TRUE(gui::IsPressed(w_.Find(ProgramPage::kWrite)));
  EXPECT_TRUE(gui::IsShown(w_.Find(ProgramPage::kOk)));
  EXPECT_FALSE(WsIsWindowEnabled(w_.Find(ProgramPage::kName)));
  ClickItem(40);
  w_.RenderPastSwitch();
  EXPECT_EQ(E()->getProgram(), 2);
  EXPECT_EQ(gui::GetValue(w_.Find(ProgramPage::kNumber)), 40);
  QrEdClickCentre(w_.Find(ProgramPage::kOk));
  w_.Pump();
  EXPECT_EQ(page_->LibraryMode(), ProgramPage::kNormal);
  EXPECT_FALSE(gui::IsPressed(w_.Find(ProgramPage::kWrite)));
  EXPECT_EQ(SlotName(40), "Edited");
  EXPECT_EQ(SlotName(2), "P2");

  // Escape leaves Write without storing; a program change cancels it too.
  QrEdClickCentre(w_.Find(ProgramPage::kWrite));
  ClickItem(41);
  QrEdKey(list_, kVkEscape);
  w_.Pump();
  EXPECT_EQ(page_->LibraryMode(), ProgramPage::kNormal);
  EXPECT_NE(SlotName(41), "Edited");
  QrEdClickCentre(w_.Find(ProgramPage::kWrite));
  Select(1);
  EXPECT_EQ(page_->LibraryMode(), ProgramPage::kNormal);
  // A double click in Write stores at once.
  QrEdClickCentre(w_.Find(ProgramPage::kWrite));
  const WsPoint p = ItemPoint(42);
  PlatHeadlessAdvance(600);
  QrEdPress(list_, p.x, p.y);
  QrEdRelease(list_, p.x, p.y);
  QrEdPress(list_, p.x, p.y);
  QrEdRelease(list_, p.x, p.y);
  w_.Pump();
  EXPECT_EQ(SlotName(42), "P1");
  EXPECT_EQ(page_->LibraryMode(), ProgramPage::kNormal);
}

TEST_F(QrEdProgramTest, ModesShowTheirControls)
{
  struct Row {
    int mode;
    bool list, write, file, info, preview, ok, loadBank, close;
  } rows[] = {
      {ProgramPage::kNormal, true, true, true, true, true, false, false, false},
      {ProgramPage::kWriteMode, true, true, false, false, false, true, false, false},
      {ProgramPage::kFileMode, true, false, false, false, false, false, true, false},
      {ProgramPage::kInfoMode, false, false, false, true, false, false, false, true},
  };
  for (const Row& r : rows) {
    page_->SetLibraryMode(r.mode);
    EXPECT_EQ(gui::IsShown(list_), r.list) << r.mode;
    EXPECT_EQ(gui::IsShown(w_.Find(ProgramPage::kWrite)), r.write) << r.mode;
    EXPECT_EQ(gui::IsShown(w_.Find(ProgramPage::kFile)), r.file) << r.mode;
    EXPECT_EQ(gui::IsShown(w_.Find(ProgramPage::kInfo)), r.info) << r.mode;
    EXPECT_EQ(gui::IsShown(w_.Find(ProgramPage::kPreview)), r.preview) << r.mode;
    EXPECT_EQ(gui::IsShown(w_.Find(ProgramPage::kOk)), r.ok) << r.mode;
    EXPECT_EQ(gui::IsShown(w_.Find(ProgramPage::kLoadBank)), r.loadBank) << r.mode;
    EXPECT_EQ(gui::IsShown(w_.Find(ProgramPage::kInfoClose)), r.close) << r.mode;
    EXPECT_EQ(WsIsWindowEnabled(w_.Find(ProgramPage::kPage0)), r.mode != ProgramPage::kInfoMode) << r.mode;
  }
  // Info shows the hosted plug-ins.
  page_->SetLibraryMode(ProgramPage::kInfoMode);
  EXPECT_EQ(gui::GetText(w_.Find(10285)), HostedPlugin::GetEffectName(E()->GetChainEffect(kPosSynth1)));
  EXPECT_EQ(gui::GetText(w_.Find(10290)).front(), '[');
  QrEdClickCentre(w_.Find(ProgramPage::kInfoClose));
  w_.Pump();
  EXPECT_EQ(page_->LibraryMode(), ProgramPage::kNormal);
}

TEST_F(QrEdProgramTest, CopyPasteAndEraseWorkOnTheMarkedProgram)
{
  NameSlots(4);
  Select(1);
  // Copy program 3 from its context menu, paste it while program 1 is current.
  QrEdAnswerMenu(ProgramPage::kCmdCopy);
  ClickItem(3, 0, 1);
  PlatRef<PlatDataObject> clip;
  ASSERT_TRUE(PlatSucceeded(WsOleGetClipboard(clip.Out())));
  ClipInfo info{};
  ASSERT_TRUE(PlatSucceeded(ReadClipInfo(clip.Get(), &info)));
  EXPECT_EQ(info.program, 3);
  EXPECT_EQ(SlotName(1), "P1");
  // Paste with the keys: the program becomes the current one in the edit
  // buffer; no slot is overwritten.
  WsSetFocus(list_);
  QrEdKey(list_, 'V', kPlatModCtrl);
  w_.RenderPastSwitch();
  EXPECT_EQ(E()->getProgram(), 1);
  EXPECT_EQ(HostedPlugin::GetProgramName(w_.Effect()), "P3");
  EXPECT_EQ(SlotName(1), "P1");  // the host's list shows what the slot holds
  EXPECT_EQ(SlotName(3), "P3");
  // Erase from the menu re-initialises the slot under the pointer.
  QrEdAnswerMenu(ProgramPage::kCmdErase);
  ClickItem(2, 0, 1);
  w_.RenderPastSwitch();
  EXPECT_EQ(E()->getProgram(), 2);
  Select(1);
  EXPECT_NE(SlotName(2), "P2");
  EXPECT_EQ(SlotName(0), "P0");
  // The menu offers paste only with something to paste.
  WsOleSetClipboard(nullptr);
  QrEdWatchMenus();
  QrEdDismissMenu();
  ClickItem(0, 0, 1);
  std::vector<QrEdMenuSeen> seen = QrEdMenusSeen();
  ASSERT_EQ(seen.size(), 1u);
  for (size_t i = 0; i < seen[0].ids.size(); ++i) {
    if (seen[0].ids[i] == ProgramPage::kCmdPaste) {
      EXPECT_NE(seen[0].flags[i] & kMfGrayed, 0u);
    }
  }
  // No menu away from the list and the fields.
  QrEdWatchMenus();
  QrEdClick(page_->Hwnd(), 400, 113, 0, 1);
  EXPECT_TRUE(QrEdMenusSeen().empty());
}

// What a copy puts on the clipboard is the rack's own data object: the
// formats enumerated in order, and the answers other applications' readers
// rely on.
TEST_F(QrEdProgramTest, ACopyOffersTheRacksDataObject)
{
  NameSlots(6);
  QrEdAnswerMenu(ProgramPage::kCmdCopy);
  ClickItem(5, 0, 1);
  PlatRef<PlatDataObject> clip;
  ASSERT_TRUE(PlatSucceeded(WsOleGetClipboard(clip.Out())));
  void* ex = nullptr;
  ASSERT_EQ(clip->QueryInterface(kWsIidDataObjectEx, &ex), kPlatOk);
  static_cast<WsDataObjectEx*>(ex)->Release();
  std::vector<std::string> names;
  for (const PlatFormatEtc& f : WsOfferedFormats(clip.Get(), {})) names.push_back(f.format);
  EXPECT_EQ(names, (std::vector<std::string>{"ZVT Info", "ZVT Blob", "FileGroupDescriptor", "FileContents", kPlatFormatText}));
  PlatMedium m;
  EXPECT_EQ(clip->GetData(PlatFormatEtc{"ZVT Info", kPlatAspectContent, -1, kPlatTymedStream}, &m), kWsDvETymed);
  EXPECT_EQ(clip->GetData(PlatFormatEtc{"FileContents", kPlatAspectContent, -1, kPlatTymedStream}, &m), kWsDvEFormatEtc);
  // The file's contents from their first byte, whoever read them before.
  ASSERT_EQ(clip->GetData(PlatFormatEtc{"FileContents", kPlatAspectContent, 0, kPlatTymedStream}, &m), kPlatOk);
  m.stream->Seek(64, kPlatSeekSet, nullptr);
  ASSERT_EQ(clip->GetData(PlatFormatEtc{"FileContents", kPlatAspectContent, 0, kPlatTymedStream}, &m), kPlatOk);
  EXPECT_EQ(PlatStreamTell(m.stream.Get()), 0);
  EXPECT_EQ(DetectPresetStream(m.stream.Get()), kQrProgramMagic);
  ClipInfo info{};
  ASSERT_EQ(ReadClipInfo(clip.Get(), &info), kPlatOk);
  EXPECT_EQ(info.program, 5);
  WsOleSetClipboard(nullptr);
}

TEST_F(QrEdProgramTest, DragsWithinTheListSwapMoveAndCopy)
{
  NameSlots(6);
  // No modifier: the two slots swap.
  DragToItem(1, 4);
  EXPECT_EQ(SlotName(1), "P4");
  EXPECT_EQ(SlotName(4), "P1");
  // Ctrl: moved before the target, the slots between shift.
  DragToItem(0, 3, kPlatModCtrl);
  EXPECT_EQ(SlotName(0), "P4");
  EXPECT_EQ(SlotName(1), "P2");
  EXPECT_EQ(SlotName(2), "P0");
  EXPECT_EQ(SlotName(3), "P3");
  // Alt: copied over the target.
  DragToItem(5, 3, kPlatModAlt);
  EXPECT_EQ(SlotName(3), "P5");
  EXPECT_EQ(SlotName(5), "P5");
  // Onto the name field: nothing.
  const std::vector<std::string> before = {SlotName(0), SlotName(1), SlotName(2), SlotName(3)};
  DragTo(0, w_.Find(ProgramPage::kName), 20, 8);
  EXPECT_EQ(before, (std::vector<std::string>{SlotName(0), SlotName(1), SlotName(2), SlotName(3)}));
}

TEST_F(QrEdProgramTest, ADraggedProgramShowsItsImageUnderThePointerUntilTheDragEnds)
{
  NameSlots(3);
  const size_t before = PlatHeadlessDragImages().size();
  const WsPoint p = ItemPoint(0), q = ItemPoint(2);
  PlatNativeWindow* n = WsGetRootNativeWindow(list_);
  WsPoint at = q;
  WsClientToScreen(list_, &at);
  n->ScreenToClient(&at.x, &at.y);
  WsRect item;
  WsSendMessage(list_, GLM_GETITEMRECT, 0, reinterpret_cast<WsLParam>(&item));
  std::vector<PlatHeadlessDragImageRecord> seen;
  auto look = [&] { seen.push_back(PlatHeadlessDragImages().back()); };
  Script({[=] { PlatHeadlessMoveMouse(n, at.x, at.y); }, look, [=] { PlatHeadlessMoveMouse(n, at.x + 5, at.y + 1); }, look,
          [=] { PlatHeadlessRelease(n, 0, at.x + 5, at.y + 1); }});
  PlatHeadlessAdvance(600);
  QrEdPress(list_, p.x, p.y);
  QrEdMove(list_, p.x + 8, p.y);
  WsSetModalStepHook(nullptr, nullptr);
  w_.Advance(100);
  w_.RenderPastSwitch();
  EXPECT_EQ(SlotName(2), "P0");  // the drag itself went on as before

  const std::vector<PlatHeadlessDragImageRecord> images = PlatHeadlessDragImages();
  ASSERT_EQ(images.size(), before + 1);
  ASSERT_EQ(seen.size(), 2u);
  // The item as the list draws it: a cell and its frame, with the label on it.
  EXPECT_EQ(seen[0].width, item.Width() + 2);
  EXPECT_EQ(seen[0].height, item.Height() + 2);
  EXPECT_NE(std::count(seen[0].pixels.begin(), seen[0].pixels.end(), seen[0].pixels[0]),
            static_cast<std::ptrdiff_t>(seen[0].pixels.size()));
  // Shown with the pointer inside it, following it.
  int sx = at.x, sy = at.y;
  n->ClientToScreen(&sx, &sy);
  EXPECT_TRUE(seen[0].shown);
  EXPECT_GE(sx, seen[0].x);
  EXPECT_LT(sx, seen[0].x + seen[0].width);
  EXPECT_GE(sy, seen[0].y);
  EXPECT_LT(sy, seen[0].y + seen[0].height);
  EXPECT_EQ(seen[1].x, seen[0].x + 5);
  EXPECT_EQ(seen[1].y, seen[0].y + 1);
  // Gone with the drag.
  EXPECT_FALSE(images.back().alive);
  EXPECT_FALSE(images.back().shown);
}

TEST_F(QrEdProgramTest, FilesDroppedOnTheListLoadAsWhatTheyHold)
{
  NameSlots(2);
  // A bank and a program file, written by the engine.
  const std::string bank = TempFile("drop-bank.txt"), program = TempFile("drop-prog.fxb");
  {
    E()->SetProgramNameEx("FromFile", false);
    PlatRef<PlatStream> s;
    ASSERT_TRUE(PlatSucceeded(PlatOpenFileStream(program.c_str(), kPlatFileCreate, s.Out())));
    ASSERT_TRUE(PlatSucceeded(E()->SavePreset(E()->getProgram(), s.Get())));
  }
  Select(0);
  E()->SetProgramNameEx("BankName", false);
  E()->WriteProgram(0, false);
  {
    PlatRef<PlatStream> s;
    ASSERT_TRUE(PlatSucceeded(PlatOpenFileStream(bank.c_str(), kPlatFileCreate, s.Out())));
    ASSERT_TRUE(PlatSucceeded(E()->SavePreset(-1, s.Get())));
  }
  E()->SetProgramNameEx("Changed", false);
  E()->WriteProgram(0, false);
  // Drops run through a drag loop whose data is the file list. A bank
  // beside the list changes nothing; on the list it replaces the bank,
  // whatever its name says.
  DropFiles(bank, w_.Find(ProgramPage::kName), WsPoint{20, 8});
  EXPECT_EQ(SlotName(0), "Changed");
  DropFiles(bank, list_, ItemPoint(20));
  EXPECT_EQ(SlotName(0), "BankName");
  // A program onto an item loads into that slot.
  DropFiles(program, list_, ItemPoint(7));
  EXPECT_EQ(SlotName(7), "FromFile");
}

// Damaged program and bank images, as files, drops and pastes carry them:
// the header is sound (the file dialog lists them), the chunk is not.
enum class Damage { kTruncated, kGarbage, kLyingBlob, kLyingSize };

std::vector<uint8_t> Damaged(std::vector<uint8_t> image, bool bank, Damage d)
{
  const size_t chunk = bank ? 160 : 60;
  auto le32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) image[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  auto at32 = [&](size_t at) {
    return static_cast<uint32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24);
  };
  switch (d) {
    case Damage::kTruncated: image.resize(chunk + 140); break;
    case Damage::kGarbage: std::fill(image.begin() + static_cast<std::ptrdiff_t>(chunk), image.end(), 0xA5); break;
    case Damage::kLyingBlob: {
      // The first plug-in state claims more data than the image holds.
      const size_t program = bank ? chunk + at32(chunk) : chunk;
      le32(program + at32(program) + 8, 0x7FFFFFF0u);
      break;
    }
    case Damage::kLyingSize:
      // The (first) program claims to be longer than the image.
      le32(bank ? chunk + at32(chunk) : chunk, 0x7FFFFFF0u);
      break;
  }
  return image;
}

TEST_F(QrEdProgramTest, EveryLoadPathRefusesADamagedImageAndChangesNothing)
{
  NameSlots(3);
  Select(2);
  E()->SetProgramNameEx("Edited", false);  // unsaved edits in the edit buffer
  w_.Pump();
  // Sound images of a program and of the bank, as the engine writes them.
  auto image = [&](int index) {
    PlatRef<MemoryStream> s = PlatRef<MemoryStream>::Adopt(MemoryStream::New());
    EXPECT_EQ(E()->SavePreset(index, s.Get()), kPlatOk);
    uint8_t* data = nullptr;
    size_t size = 0;
    s->GetBuffer(&data, &size);
    return std::vector<uint8_t>(data, data + size);
  };
  const std::vector<uint8_t> programImage = image(1), bankImage = image(-1);
  // The whole state as the host keeps it: slots, edit buffer, current program.
  auto state = [&] {
    void* data = nullptr;
    const VstIntPtr n = w_.Dispatch(effGetChunk, 0, 0, &data);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
  };
  const std::vector<uint8_t> before = state();
  ASSERT_FALSE(before.empty());

  enum class Path { kLoadButton, kDropFile, kDesktopDrop, kDropFromAnotherRack, kPaste };
  const struct {
    Path path;
    bool bank;
    const char* what;
  } paths[] = {{Path::kLoadButton, false, "LoadProg"},
               {Path::kLoadButton, true, "LoadBank"},
               {Path::kDropFile, false, "program file dropped on an item"},
               {Path::kDropFile, true, "bank file dropped on the list"},
               {Path::kDesktopDrop, false, "program file a file manager drops on an item"},
               {Path::kDropFromAnotherRack, false, "program dragged from another rack onto an item"},
               {Path::kDropFromAnotherRack, true, "bank dragged from another rack onto the list"},
               {Path::kPaste, false, "program pasted"},
               {Path::kPaste, true, "bank pasted"}};
  for (const auto& p : paths) {
    const bool bank = p.bank;
    for (Damage d : {Damage::kTruncated, Damage::kGarbage, Damage::kLyingBlob, Damage::kLyingSize}) {
      SCOPED_TRACE(std::string(p.what) + ", damage " + std::to_string(static_cast<int>(d)));
      const std::vector<uint8_t> bytes = Damaged(bank ? bankImage : programImage, bank, d);
      const std::string path = TempFile(bank ? "damaged.fxb" : "damaged.fxp");
      {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      }
      // Data as another rack of this process offers it.
      auto offered = [&] {
        const ClipInfo info{QrProcessId(), E()->InstanceToken() + 1000, bank ? -1 : 1};
        PlatRef<PlatDataObject> o;
        EXPECT_EQ(BuildProgramDataObject(
                      info, "damaged.fxp",
                      [](void* c, PlatStream* s) {
                        const auto* b = static_cast<const std::vector<uint8_t>*>(c);
                        uint32_t put = 0;
                        return s->Write(b->data(), static_cast<uint32_t>(b->size()), &put);
                      },
                      const_cast<std::vector<uint8_t>*>(&bytes), o.Out()),
                  kPlatOk);
        return o;
      };
      const int beeps = WsBeepCount();
      switch (p.path) {
        case Path::kLoadButton:
          page_->SetLibraryMode(ProgramPage::kFileMode);
          QrEdAnswerFile(path);
          QrEdClickCentre(w_.Find(bank ? ProgramPage::kLoadBank : ProgramPage::kLoadProgram));
          page_->SetLibraryMode(ProgramPage::kNormal);
          break;
        case Path::kDropFile: DropFiles(path, list_, ItemPoint(bank ? 20 : 7)); break;
        case Path::kDesktopDrop: {
          WsPoint at = ItemPoint(7);
          WsClientToScreen(list_, &at);
          for (int phase : {0, 1}) WsInternalExternalDrag(at, {path}, 0, kWsDropEffectCopy, phase);
          break;
        }
        case Path::kDropFromAnotherRack: DropData(offered().Get(), list_, ItemPoint(bank ? 20 : 7)); break;
        case Path::kPaste:
          WsOleSetClipboard(offered().Get());
          WsSetFocus(list_);
          QrEdKey(list_, 'V', kPlatModCtrl);
          WsOleSetClipboard(nullptr);
          break;
      }
      w_.RenderPastSwitch();
      // Told (the warning beep, the failure's text kept), nothing taken over.
      EXPECT_EQ(WsBeepCount(), beeps + 1);
      EXPECT_FALSE(page_->LastError().empty());
      EXPECT_EQ(E()->getProgram(), 2);
      EXPECT_EQ(HostedPlugin::GetProgramName(w_.Effect()), "Edited");
      EXPECT_TRUE(state() == before);
    }
  }
  // And the rack goes on: a sound program loads where the damaged ones did not.
  const std::string sound = TempFile("sound.fxp");
  {
    std::ofstream f(sound, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(programImage.data()), static_cast<std::streamsize>(programImage.size()));
  }
  DropFiles(sound, list_, ItemPoint(7));
  EXPECT_EQ(SlotName(7), "P1");
  EXPECT_TRUE(page_->LastError().empty());
}

TEST_F(QrEdProgramTest, CategoryMenuListsBuiltInsThenEachUserCategoryOnce)
{
  for (int i = 0; i < 3; ++i) {
    Select(i);
    E()->SetProgramInfo(0, "Zither", nullptr, nullptr);
    E()->WriteProgram(i, false);
  }
  Select(3);
  E()->SetProgramInfo(0, "Lead", nullptr, nullptr);
  w_.Pump();
  QrEdWatchMenus();
  QrEdAnswerMenu(17);  // after the 16 built-ins (and a separator): the first user category
  QrEdClickCentre(w_.Find(ProgramPage::kCategory), 0, 1);
  w_.Pump();
  const std::vector<QrEdMenuSeen> seen = QrEdMenusSeen();
  ASSERT_EQ(seen.size(), 1u);
  const QrEdMenuSeen& m = seen[0];
  ASSERT_GE(m.texts.size(), 18u);
  EXPECT_EQ(m.texts[0], "Bass");
  EXPECT_EQ(m.texts[15], "Drum/Perc");
  EXPECT_NE(m.flags[16] & kMfSeparator, 0u);
  EXPECT_EQ(std::count(m.texts.begin(), m.texts.end(), "Zither"), 1);
  EXPECT_EQ(std::count(m.texts.begin(), m.texts.end(), "Lead"), 1);
  EXPECT_NE(m.flags[1] & kMfChecked, 0u);  // the current category
  std::string category;
  E()->GetProgramInfo(nullptr, &category, nullptr, nullptr);
  EXPECT_EQ(category, "Zither");
  EXPECT_EQ(gui::GetText(w_.Find(ProgramPage::kCategory)), "Zither");
}

TEST_F(QrEdProgramTest, ChannelAndSynthMenusChangeTheParts)
{
  MidiChannelMap map{};
  E()->GetMidiChannels(&map);
  const uint8_t synth2 = map.channel[MidiChannelMap::kSynth2];
  ASSERT_LT(synth2, 16);
  // Synth1 takes Synth2's channel, which leaves Synth2 with none.
  QrEdWatchMenus();
  QrEdAnswerMenu(40993 + synth2);
  QrEdClickCentre(w_.Find(ProgramPage::kChannel1));
  w_.Pump();
  E()->GetMidiChannels(&map);
  EXPECT_EQ(map.channel[MidiChannelMap::kSynth1], synth2);
  EXPECT_EQ(map.channel[MidiChannelMap::kSynth2], 255);
  EXPECT_EQ(gui::GetText(w_.Find(ProgramPage::kChannel2)), "--");
  std::vector<QrEdMenuSeen> seen = QrEdMenusSeen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].texts[1], "1");  // the first of its two texts while no surface is attached
  // The synthesizer menu switches the part.
  QrEdAnswerMenu(1);  // None
  QrEdClickCentre(w_.Find(ProgramPage::kSynth2Name));
  w_.RenderPastSwitch();
  EXPECT_EQ(E()->GetSynthKinds().synth2, kSynthNone);
  EXPECT_EQ(gui::GetFrame(w_.Find(ProgramPage::kSynth2Picture)), 0);
  EXPECT_EQ(gui::GetFrame(w_.Find(ProgramPage::kSynth2Lamp)), 0);
  QrEdAnswerMenu(3);  // Corvane
  QrEdClickCentre(w_.Find(ProgramPage::kSynth2Name), 0, 1);
  w_.RenderPastSwitch();
  EXPECT_EQ(E()->GetSynthKinds().synth2, kSynthCorvane);
  EXPECT_EQ(gui::GetFrame(w_.Find(ProgramPage::kSynth2Lamp)), 3);
}

TEST_F(QrEdProgramTest, BankAndProgramFilesSaveWholeAndLoadBack)
{
  NameSlots(2);
  const std::string bankPath = TempFile("saved-bank");
  QrEdClickCentre(w_.Find(ProgramPage::kFile));
  EXPECT_EQ(page_->LibraryMode(), ProgramPage::kFileMode);
  QrEdAnswerFile(bankPath);
  QrEdClickCentre(w_.Find(ProgramPage::kSaveBank));
  w_.Pump();
  ASSERT_TRUE(fs::exists(bankPath + ".fxb"));
  {
    PlatRef<PlatStream> s;
    ASSERT_TRUE(PlatSucceeded(PlatOpenFileStream((bankPath + ".fxb").c_str(), kPlatFileReadShared, s.Out())));
    EXPECT_EQ(DetectPresetStream(s.Get()), kQrBankMagic);
  }
  std::vector<PlatHeadlessFileRecord> log = PlatHeadlessFileLog();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.back().request.save);
  EXPECT_EQ(log.back().request.initialName, "Untitled Bank");
  EXPECT_EQ(ProgramPage::LastBankPath(), bankPath + ".fxb");

  Select(0);
  E()->SetProgramNameEx("Other", false);
  E()->WriteProgram(0, false);
  QrEdAnswerFile(bankPath + ".fxb");
  QrEdClickCentre(w_.Find(ProgramPage::kLoadBank));
  w_.RenderPastSwitch();
  EXPECT_EQ(SlotName(0), "P0");
  log = PlatHeadlessFileLog();
  EXPECT_EQ(log.back().request.initialName, "saved-bank.fxb");
  // A bank given as a program fails in the engine and leaves the slot.
  const int beeps = WsBeepCount();
  QrEdAnswerFile(bankPath + ".fxb");
  QrEdClickCentre(w_.Find(ProgramPage::kLoadProgram));
  w_.RenderPastSwitch();
  EXPECT_EQ(WsBeepCount(), beeps + 1);
  // A save that cannot be written beeps and leaves nothing behind.
  QrEdAnswerFile(TempFile("no-such-folder/x.fxp"));
  QrEdClickCentre(w_.Find(ProgramPage::kSaveProgram));
  w_.Pump();
  EXPECT_EQ(WsBeepCount(), beeps + 2);
  EXPECT_FALSE(fs::exists(TempFile("no-such-folder")));
  QrEdClickCentre(w_.Find(ProgramPage::kFileCancel));
  w_.Pump();
  EXPECT_EQ(page_->LibraryMode(), ProgramPage::kNormal);
}

// A save that cannot be finished, under a file-size limit or on a disk that
// fills up, beeps (the rack's way of saying a file command failed) and
// keeps the file that was there, with nothing left beside it.
TEST_F(QrEdProgramTest, SavesThatCannotBeFinishedBeepAndKeepTheOldFiles)
{
  QrEdClickCentre(w_.Find(ProgramPage::kFile));
  struct Kind {
    int button;
    const char* name;
  };
  for (const Kind& k : {Kind{ProgramPage::kSaveBank, "kept.fxb"}, Kind{ProgramPage::kSaveProgram, "kept.fxp"}}) {
    SCOPED_TRACE(k.name);
    const std::string path = TempFile(k.name);
    savefail::ExpectFailedSavesKeepTheOldFile({
        path,
        [&] {
          const int beeps = WsBeepCount();
          QrEdAnswerFile(path);
          QrEdClickCentre(w_.Find(k.button));
          w_.Pump();
          return QrEdBeeps(WsBeepCount() - beeps);
        },
        [&] { E()->SetProgramNameEx(k.name, false); },
        QrEdBeeps(1),
    });
    EXPECT_GT(savefail::ReadAll(path).size(), 1000u);
  }
}

// Save Bank and Save Program with a name typed in their folder, where files
// are: the dialog adds ".fxb" or ".fxp" to a bare name and asks before any
// file is replaced, judged on that final name; Cancel at the question keeps
// the file (and beeps not: nothing failed), OK replaces it.
TEST_F(QrEdProgramTest, ASaveAsksBeforeReplacingTheFileItWrites)
{
  page_->SetLibraryMode(ProgramPage::kFileMode);
  struct Kind {
    int button;
    const char* extension;
  };
  const Kind kinds[] = {{ProgramPage::kSaveBank, "fxb"}, {ProgramPage::kSaveProgram, "fxp"}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.extension);
    filekinds::ExpectSavesAskBeforeReplacing({w_.Folder().Path(), std::string(".") + k.extension, true,
                                              [&](const PlatHeadlessFileAnswer& a) {
                                                PlatHeadlessPushFileAnswer(a);
                                                const int beeps = WsBeepCount();
                                                QrEdClickCentre(w_.Find(k.button));
                                                w_.Pump();
                                                EXPECT_EQ(PlatHeadlessFileLog().at(0).request.defaultExtension,
                                                          k.extension);
                                                return QrEdBeeps(WsBeepCount() - beeps);
                                              },
                                              1000});
  }
}

// What is no plain file (a FIFO nobody writes to above all, whose ordinary
// open waits for a writer for ever), given to every way the rack reads a
// file a user names: the load buttons and the clipboard's file list refuse
// it at once with the warning beep; a drop on the list (the drag over it
// looks at the file too) and the context menu look at it at once and take
// nothing. The rack's state stays as it was.
TEST_F(QrEdProgramTest, WhatIsNoPlainFileIsRefusedAtOnceByEveryWayIn)
{
  NameSlots(2);
  auto told = [&](const std::function<void()>& act) {
    const int beeps = WsBeepCount();
    act();
    w_.RenderPastSwitch();
    return QrEdBeeps(WsBeepCount() - beeps);
  };
  auto load = [&](int button) {
    return [this, button, told](const std::string& path) {
      return told([&] {
        page_->SetLibraryMode(ProgramPage::kFileMode);
        QrEdAnswerFile(path);
        QrEdClickCentre(w_.Find(button));
        page_->SetLibraryMode(ProgramPage::kNormal);
      });
    };
  };
  auto fileList = [](const std::string& path) {
    PlatRef<PlatDataObject> data;
    EXPECT_TRUE(PlatSucceeded(WsCreateFileDropData({path}, data.Out())));
    return data;
  };
  const std::vector<filekinds::ReadingWay> ways = {
      {"LoadBank", load(ProgramPage::kLoadBank), QrEdBeeps(1)},
      {"LoadProg", load(ProgramPage::kLoadProgram), QrEdBeeps(1)},
      {"dropped on an item",
       [&](const std::string& path) { return told([&] { DropData(fileList(path).Get(), list_, ItemPoint(7)); }); }, ""},
      {"a file manager's drop on an item",
       [&](const std::string& path) {
         return told([&] {
           WsPoint at = ItemPoint(7);
           WsClientToScreen(list_, &at);
           for (int phase : {0, 1}) WsInternalExternalDrag(at, {path}, 0, kWsDropEffectCopy, phase);
         });
       },
       ""},
      {"a file list pasted",
       [&](const std::string& path) {
         return told([&] {
           WsOleSetClipboard(fileList(path).Get());
           WsSetFocus(list_);
           QrEdKey(list_, 'V', kPlatModCtrl);
           WsOleSetClipboard(nullptr);
         });
       },
       QrEdBeeps(1)},
      {"the context menu over a file list on the clipboard",
       [&](const std::string& path) {
         bool pasteOffered = true;
         const std::string beeps = told([&] {
           WsOleSetClipboard(fileList(path).Get());
           QrEdWatchMenus();
           QrEdDismissMenu();
           ClickItem(3, 0, 1);
           WsOleSetClipboard(nullptr);
           for (const QrEdMenuSeen& m : QrEdMenusSeen())
             for (size_t i = 0; i < m.ids.size(); ++i)
               if (m.ids[i] == ProgramPage::kCmdPaste) pasteOffered = (m.flags[i] & kMfGrayed) == 0;
         });
         return beeps + (pasteOffered ? "Paste offered" : "");
       },
       ""},
  };
  filekinds::ExpectNoPlainFileIsRead(w_.Folder().Path(), ways, [&] {
    void* data = nullptr;
    const VstIntPtr n = w_.Dispatch(effGetChunk, 0, 0, &data);
    return std::string(static_cast<const char*>(data), static_cast<size_t>(n > 0 ? n : 0));
  });
}

// Save Bank and Load Bank on paths as long as the system takes them (the
// file loaded back is the one saved); a path past what the system takes
// fails with the warning beep.
TEST_F(QrEdProgramTest, SavesAndLoadsTakePathsAsLongAsTheSystemDoes)
{
  NameSlots(1);
  page_->SetLibraryMode(ProgramPage::kFileMode);
  auto run = [&](int button, const std::string& typed) {
    const int beeps = WsBeepCount();
    QrEdAnswerFile(typed);
    QrEdClickCentre(w_.Find(button));
    w_.RenderPastSwitch();
    return QrEdBeeps(WsBeepCount() - beeps);
  };
  int renames = 0;
  filekinds::ExpectLongPathsSaveAndLoad(
      {w_.Folder().Path(),
       [&](const std::string& path) {
         const std::string told = run(ProgramPage::kSaveBank, path.substr(0, path.size() - 4));  // ".fxb" added
         if (told.empty()) {
           EXPECT_EQ(ProgramPage::LastBankPath(), path);
         }
         return told;
       },
       [&](const std::string& path) { return run(ProgramPage::kLoadBank, path); },
       [&] { return SlotName(0); },
       [&] {
         Select(0);
         E()->SetProgramNameEx(("Renamed " + std::to_string(++renames)).c_str(), false);
         E()->WriteProgram(0, false);
       },
       QrEdBeeps(1)});
}

}  // namespace
