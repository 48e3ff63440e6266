#include "quorumrack/editor/ProgramPage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>

#include "platform/com/PlatFileStream.h"
#include "platform/trace.h"
#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/editor/GuiProgramList.h"
#include "quorumrack/editor/PopupMenu.h"
#include "quorumrack/editor/PreviewFileDialog.h"
#include "quorumrack/editor/ValueFormats.h"
#include "quorumrack/engine/QrHostError.h"
#include "quorumrack/engine/QrMemoryStream.h"
#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/host/QrHostedPlugin.h"

namespace {

constexpr int kPrograms = QuorumrackEffect::kNumPrograms;
constexpr int kSynthMenuNone = 1;  // menu 165: None 1, RV-70 2, Corvane 3
constexpr int kChannelNone = 40992;
constexpr int kChannelFirst = 40993;

// The built-in categories of string 32793, in their order.
std::vector<std::string> BuiltInCategories()
{
  std::vector<std::string> out;
  const std::string all = WsLoadString(32793);
  for (int i = 0;; ++i) {
    std::string f = SplitString(all.c_str(), i, '\n');
    if (f.empty()) {
      if (SplitString(all.c_str(), i + 1, '\n').empty()) break;
      continue;
    }
    out.push_back(f);
  }
  return out;
}

// "Mmm dd hh:mm:ss yyyy" of a file time, in local time; empty for zero.
std::string DateText(uint64_t fileTime)
{
  if (fileTime == 0) return std::string();
  constexpr uint64_t kUnixEpoch = 116444736000000000ull;  // 1970-01-01 in 100-ns units since 1601
  if (fileTime < kUnixEpoch) return std::string();
  const time_t seconds = static_cast<time_t>((fileTime - kUnixEpoch) / 10000000ull);
  std::tm tm{};
  if (!localtime_r(&seconds, &tm)) return std::string();
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %02d %02d:%02d:%02d %04d", kMonths[std::clamp(tm.tm_mon, 0, 11)], tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
  return buf;
}

// Field index of a string-table entry of the file dialogs: 0 load title, 1
// save title, 2 extension, 3 filter.
std::string FileText(bool bank, int field) { return LoadStringField(bank ? 32770 : 32771, field); }

}  // namespace

ProgramPage::ProgramPage(QuorumrackEffect* engine) : EnginePage(engine), meter_(engine), dropTarget_(this) {}

ProgramPage::~ProgramPage()
{
  if (accel_) WsDestroyAcceleratorTable(accel_);
}

std::string& ProgramPage::LastBankPath()
{
  static std::string* path = new std::string();
  return *path;
}

// ---------------------------------------------------------------------------
// Set-up.

void ProgramPage::OnTemplateApplied()
{
  if (!filtering_) filtering_ = WsAddMessageFilter(this);
  Listen(true);
  if (!dropRegistered_) dropRegistered_ = PlatSucceeded(WsRegisterDragDrop(hwnd_, &dropTarget_));
  if (!accel_) accel_ = WsLoadAccelerators(129);
  const WsHwnd number = Item(kNumber);
  gui::SetFormatter(number, &Formats().programNumber);
  gui::SetRange(number, GuiRange{0, kPrograms - 1, 0, 0, 0});
  const WsHwnd list = Item(kList);
  GuiGrid grid{4, 8};
  WsSendMessage(list, GLM_SETGRID, reinterpret_cast<WsWParam>(&grid), 0);
  gui::SetRange(list, GuiRange{0, kPrograms - 1, 0, 0, 0}, false);
  WsSendMessage(list, GLM_SETPAGE, static_cast<WsWParam>(keptPage_), 0);
  for (int i = 0; i < kPrograms; ++i) {
    GuiListItem item;
    item.index = i;
    item.text = GuiCallbackText();
    WsSendMessage(list, GLM_SETITEM, reinterpret_cast<WsWParam>(&item), 0);
  }
  WsInvalidateRect(list, nullptr, false);
  UpdatePageButtons();
  for (int id : {kChannel1, kChannelCommon, kChannel2}) gui::SetFormatter(Item(id), &Formats().midiChannel);
  const WsHwnd meterHost = Item(kMeterHost);
  if (engine_->HasControlSurface() && meterHost) {
    meter_.Attach(meterHost);
    const WsPoint p = TemplateChildPlace(QrTemplate::kLibrary, kMeterHost);
    gui::MoveTo(meterHost, p.x, p.y);
  } else if (meterHost) {
    WsDestroyWindow(meterHost);
  }
  SetLibraryMode(kNormal, true);
}

void ProgramPage::OnDestroy()
{
  keptPage_ = static_cast<int>(WsSendMessage(Item(kList), GLM_GETPAGE, 0, 0));
  SetLibraryMode(kNormal);
  if (dropRegistered_) WsRevokeDragDrop(hwnd_);
  dropRegistered_ = false;
  transfer_.Clear();
  Listen(false);
  if (filtering_) WsRemoveMessageFilter(this);
  filtering_ = false;
}

// ---------------------------------------------------------------------------
// Modes and refresh.

void ProgramPage::SetLibraryMode(int mode, bool force)
{
  if (mode == mode_ && !force) return;
  mode_ = mode;
  if (!hwnd_) return;
  gui::Show(Item(kList), mode != kInfoMode);
  gui::Enable(Item(kName), mode != kWriteMode);
  for (int i = 0; i < 4; ++i) gui::Enable(Item(kPage0 + i), mode != kInfoMode);
  gui::Show(Item(kWrite), mode == kNormal || mode == kWriteMode);
  gui::SetPressed(Item(kWrite), mode == kWriteMode);
  gui::Show(Item(kFile), mode == kNormal);
  gui::Show(Item(kInfo), mode == kNormal || mode == kInfoMode);
  gui::SetPressed(Item(kInfo), mode == kInfoMode);
  gui::Show(Item(kPreview), mode == kNormal);
  for (int id : {kOk, kCancel}) gui::Show(Item(id), mode == kWriteMode);
  for (int id = kLoadBank; id <= kFileCancel; ++id) gui::Show(Item(id), mode == kFileMode);
  for (int id = kInfoClose; id <= kInfoLast; ++id) gui::Show(Item(id), mode == kInfoMode);
  Refresh();
}

void ProgramPage::FillInfo()
{
  auto effect = [&](int position) { return engine_->GetChainEffect(position); };
  for (int part = 0; part < 2; ++part) {
    const int base = part * 13;  // 10285.. for Synth1, 10298.. for Synth2
    AEffect* synth = effect(3 * part);
    gui::SetText(Item(10285 + base), HostedPlugin::GetEffectName(synth));
    gui::SetText(Item(10287 + base), HostedPlugin::GetVoicesText(synth));
    gui::SetText(Item(10289 + base), HostedPlugin::GetUnisonVoicesText(synth));
    const std::string keys = HostedPlugin::GetKeyAssignText(synth);
    gui::SetText(Item(10290 + base), "[" + keys + "]");
    for (int fx = 0; fx < 2; ++fx) {
      AEffect* e = effect(3 * part + 1 + fx);
      gui::SetText(Item(10292 + base + 3 * fx), HostedPlugin::GetInfoFieldText(e));
      gui::SetText(Item(10293 + base + 3 * fx), HostedPlugin::GetInfoSubFieldText(e));
    }
  }
  for (int m = 0; m < 2; ++m) {
    AEffect* e = effect(kPosMasterFx1 + m);
    gui::SetText(Item(10311 + 3 * m), HostedPlugin::GetInfoFieldText(e));
    gui::SetText(Item(10312 + 3 * m), HostedPlugin::GetInfoSubFieldText(e));
  }
  uint64_t stamp = 0;
  std::string author, comment;
  engine_->GetProgramInfo(&stamp, nullptr, &author, &comment);
  gui::SetText(Item(kAuthor), author);
  gui::SetText(Item(kComment), comment);
  gui::SetText(Item(kDate), DateText(stamp));
}

void ProgramPage::Refresh()
{
  if (!hwnd_) return;
  std::string category;
  engine_->GetProgramInfo(nullptr, &category, nullptr, nullptr);
  gui::SetText(Item(kCategory), category);
  if (mode_ != kWriteMode) {
    gui::SetText(Item(kName), HostedPlugin::GetProgramName(engine_->getAeffect()));
    const int program = engine_->getProgram();
    gui::SetValue(Item(kNumber), program);
    gui::SetValue(Item(kList), program);
  }
  if (mode_ == kInfoMode) FillInfo();
  gui::SetPressed(Item(kPreview), engine_->IsSongPlaying());
  gui::SetText(Item(kSynth1Name), HostedPlugin::GetEffectName(engine_->GetChainEffect(kPosSynth1)));
  gui::SetText(Item(kSynth2Name), HostedPlugin::GetEffectName(engine_->GetChainEffect(kPosSynth2)));
  const SynthPair kinds = engine_->GetSynthKinds();
  gui::SetFrame(Item(kSynth1Picture), kinds.synth1);
  gui::SetFrame(Item(kSynth2Picture), kinds.synth2);
  gui::SetFrame(Item(kSynth1Lamp), kinds.synth1 != kSynthNone ? 3 : 0);
  gui::SetFrame(Item(kSynth2Lamp), kinds.synth2 != kSynthNone ? 3 : 0);
  MidiChannelMap map{};
  engine_->GetMidiChannels(&map);
  auto channel = [](uint8_t c) { return c >= 16 ? 255 : static_cast<int>(c); };
  gui::SetValue(Item(kChannel1), channel(map.channel[MidiChannelMap::kSynth1]));
  gui::SetValue(Item(kChannel2), channel(map.channel[MidiChannelMap::kSynth2]));
  gui::SetValue(Item(kChannelCommon), channel(map.channel[MidiChannelMap::kCommon]));
}

void ProgramPage::UpdatePageButtons()
{
  const int page = static_cast<int>(WsSendMessage(Item(kList), GLM_GETPAGE, 0, 0));
  for (int i = 0; i < 4; ++i) gui::SetPressed(Item(kPage0 + i), i == page);
}

void ProgramPage::EngineChanged(uint32_t flags)
{
  if (!hwnd_) return;
  if (flags & ChangeFlag::kProgram) {
    if (mode_ == kWriteMode) SetLibraryMode(kNormal);
    const WsHwnd list = Item(kList);
    gui::SetValue(list, engine_->getProgram(), false);
    WsSendMessage(list, GLM_PAGETOSELECTION, 0, 1);
    UpdatePageButtons();
    WsInvalidateRect(list, nullptr, false);
    gui::EndEdit(Item(kName), false);
  }
  Refresh();
}

// ---------------------------------------------------------------------------
// Keys.

bool ProgramPage::PreTranslateMessage(WsMsg* msg)
{
  if (!hwnd_ || !msg) return false;
  const WsHwnd focus = WsGetFocus();
  if (!focus || !WsIsChild(hwnd_, focus)) return false;
  if (WsSendMessage(focus, kWmGetDlgCode, msg->wParam, 0) & kDlgcWantMessage) return false;
  if (msg->message == kWmKeyDown && mode_ != kNormal && (msg->wParam == kVkReturn || msg->wParam == kVkEscape)) {
    WsPostMessage(hwnd_, kWmCommand, msg->wParam == kVkReturn ? kIdOk : kIdCancel, 0);
    return true;
  }
  return accel_ && WsTranslateAccelerator(hwnd_, accel_, msg);
}

// ---------------------------------------------------------------------------
// Hit test and drop effects.

ProgramPage::Hit ProgramPage::HitTest(WsPoint screen) const
{
  Hit hit;
  WsPoint client = screen;
  WsScreenToClient(hwnd_, &client);
  const WsHwnd child = WsChildWindowFromPoint(hwnd_, client);
  const int id = child && child != hwnd_ ? WsGetDlgCtrlID(child) : 0;
  if (id == kNumber || id == kName) {
    hit.target = engine_->getProgram();
    hit.onName = true;
  } else if (id == kList) {
    WsPoint p = screen;
    WsScreenToClient(child, &p);
    int item = -1;
    if (WsSendMessage(child, GLM_HITTEST, reinterpret_cast<WsWParam>(&p), reinterpret_cast<WsLParam>(&item))) hit.target = item;
    hit.onList = true;
  } else if (id >= kPage0 && id < kPage0 + 4) {
    hit.page = id - kPage0;
  }
  if (hit.target < 0 && hit.page < 0) {
    const WsRect both = WsUnion(gui::ScreenRect(Item(kNumber)), gui::ScreenRect(Item(kName)));
    if (both.Contains(screen)) {
      hit.target = engine_->getProgram();
      hit.onName = true;
    }
  }
  return hit;
}

uint32_t ProgramPage::DropEffect(uint32_t keys, WsPoint screen, uint32_t allowed) const
{
  Hit hit = HitTest(screen);
  if (hit.onName) hit.target = -1;  // the fields are no drop target
  auto allow = [allowed](uint32_t e) { return (allowed & e) ? e : kWsDropEffectNone; };
  if (transfer_.hasInfo) {
    if (hit.target < 0) return hit.page >= 0 ? kWsDropEffectScroll : kWsDropEffectNone;
    if (transfer_.sameEngine) {
      if ((keys & kMkAlt) && (allowed & kWsDropEffectCopy)) return kWsDropEffectCopy;
      if ((keys & kMkControl) && (allowed & kWsDropEffectMove)) return kWsDropEffectMove;
      if (allowed & kWsDropEffectLink) return kWsDropEffectLink;
      return allow(kWsDropEffectCopy);
    }
    return allow(kWsDropEffectCopy);
  }
  if (transfer_.kind == kKindBank) return hit.onList ? allow(kWsDropEffectCopy) : kWsDropEffectNone;
  if (transfer_.kind == kKindProgram) {
    if (hit.target >= 0) return allow(kWsDropEffectCopy);
    return hit.page >= 0 ? kWsDropEffectScroll : kWsDropEffectNone;
  }
  return kWsDropEffectNone;
}

void ProgramPage::MarkDrop(WsPoint screen, uint32_t effect)
{
  const WsHwnd list = Item(kList);
  Hit hit = HitTest(screen);
  if (hit.onName) hit.target = -1;
  if (hit.page >= 0 && hit.page != WsSendMessage(list, GLM_GETPAGE, 0, 0)) {
    WsSendMessage(list, GLM_SETPAGE, static_cast<WsWParam>(hit.page), 1);
    UpdatePageButtons();
  }
  if (transfer_.kind == kKindBank && !transfer_.hasInfo) {
    const bool on = hit.onList;
    if (on != markedList_) gui::SetStyle(list, kGuiListHighlight, on ? kGuiListHighlight : 0);
    markedList_ = on;
    return;
  }
  const bool move = effect == kWsDropEffectMove;
  const int target = effect == kWsDropEffectNone || effect == kWsDropEffectScroll ? -1 : hit.target;
  if (target == markedTarget_ && move == markedMove_) return;
  gui::SetStyle(list, kGuiListInsertBar, move ? kGuiListInsertBar : 0);
  WsSendMessage(list, GLM_SETDROPMARK, static_cast<WsWParam>(static_cast<intptr_t>(target)), 1);
  markedTarget_ = target;
  markedMove_ = move;
}

void ProgramPage::ClearDropMarks()
{
  const WsHwnd list = Item(kList);
  if (markedList_) gui::SetStyle(list, kGuiListHighlight | kGuiListInsertBar, 0);
  if (markedTarget_ >= 0) WsSendMessage(list, GLM_SETDROPMARK, static_cast<WsWParam>(-1), 1);
  if (markedMove_) gui::SetStyle(list, kGuiListInsertBar, 0);
  markedList_ = false;
  markedTarget_ = -1;
  markedMove_ = false;
}

PlatResult ProgramPage::DropTarget::QueryInterface(const PlatIid& iid, void** out)
{
  if (!out) return kPlatPointer;
  if (iid == kPlatIidUnknown) {
    *out = static_cast<PlatUnknown*>(this);
    return kPlatOk;
  }
  *out = nullptr;
  return kPlatNoInterface;
}

PlatResult ProgramPage::DropTarget::DragEnter(PlatDataObject* data, uint32_t keys, WsPoint pt, uint32_t* effect)
{
  if (!page_->IsWindow()) return kPlatOk;
  page_->transfer_.Attach(data, page_->engine_->InstanceToken());
  const uint32_t e = page_->DropEffect(keys, pt, effect ? *effect : kWsDropEffectNone);
  if (effect) *effect = e;
  page_->MarkDrop(pt, e);
  return kPlatOk;
}

PlatResult ProgramPage::DropTarget::DragOver(uint32_t keys, WsPoint pt, uint32_t* effect)
{
  if (!page_->IsWindow()) return kPlatOk;
  const uint32_t e = page_->DropEffect(keys, pt, effect ? *effect : kWsDropEffectNone);
  if (effect) *effect = e;
  page_->MarkDrop(pt, e);
  return kPlatOk;
}

PlatResult ProgramPage::DropTarget::DragLeave()
{
  if (!page_->IsWindow()) return kPlatOk;
  page_->ClearDropMarks();
  page_->transfer_.Clear();
  return kPlatOk;
}

PlatResult ProgramPage::DropTarget::Drop(PlatDataObject* data, uint32_t keys, WsPoint pt, uint32_t* effect)
{
  if (!page_->IsWindow()) return kPlatOk;
  page_->transfer_.Attach(data, page_->engine_->InstanceToken());
  page_->RunDrop(pt, keys, effect);
  return kPlatOk;
}

void ProgramPage::RunDrop(WsPoint screen, uint32_t keys, uint32_t* effect)
{
  const uint32_t allowed = effect ? *effect : kWsDropEffectNone;
  const uint32_t e = DropEffect(keys, screen, allowed);
  ClearDropMarks();
  Hit hit = HitTest(screen);
  if (hit.onName) hit.target = -1;
  PlatResult r = kPlatOk;
  std::string error;
  bool tried = true;
  if (e == kWsDropEffectNone || e == kWsDropEffectScroll) {
    tried = false;
  } else if (transfer_.hasInfo && transfer_.sameEngine) {
    const int mode = e == kWsDropEffectLink ? 0 : e == kWsDropEffectMove ? 2 : 1;
    r = hit.target >= 0 && engine_->MoveProgram(transfer_.info.program, hit.target, mode) ? kPlatOk : kPlatFail;
  } else if (transfer_.kind == kKindBank && hit.onList && transfer_.stream) {
    r = LoadImage(-1, false, transfer_.stream.Get(), &error);
  } else if (transfer_.kind == kKindProgram && hit.target >= 0 && transfer_.stream) {
    r = LoadImage(hit.target, true, transfer_.stream.Get(), &error);
  } else {
    tried = false;
  }
  transfer_.Clear();
  // A failed drop takes nothing, so a moving source keeps its data.
  const bool ok = tried && PlatSucceeded(r);
  if (effect) *effect = ok ? e : kWsDropEffectNone;
  if (tried) Finish("Drop", r, error);
}

PlatResult ProgramPage::LoadImage(int index, bool alsoSlot, PlatStream* stream, std::string* error)
{
  // The engine reads into a record of its own and takes it over only when
  // the whole image read: whatever fails here leaves the bank, the edit
  // buffer and the current program as they were.
  try {
    const PlatResult r = engine_->LoadPreset(index, alsoSlot, true, stream);
    if (r == kPlatFail) *error = engine_->GetErrorText();  // the engine's own words for a failed read
    return r;
  } catch (const HostError& e) {
    *error = e.what();
  } catch (const std::bad_alloc&) {
    return kPlatOutOfMemory;
  }
  return kPlatFail;
}

void ProgramPage::Finish(const char* command, PlatResult result, const std::string& text)
{
  if (PlatSucceeded(result)) {
    lastError_.clear();
    return;
  }
  lastError_ = text.empty() ? ErrorText(result) : text;
  PlatTrace("ProgramPage::%s() - %s", command, lastError_.c_str());
  Beep();
}

// ---------------------------------------------------------------------------
// Commands.

int ProgramPage::CommandTarget() const
{
  const int mark = static_cast<int>(WsSendMessage(WsGetDlgItem(hwnd_, kList), GLM_GETDROPMARK, 0, 0));
  if (mark >= 0 && mark < kPrograms) return mark;
  const int current = engine_->getProgram();
  return current >= 0 && current < kPrograms ? current : -1;
}

void ProgramPage::Copy()
{
  const int target = CommandTarget();
  if (target < 0) return;
  PlatResult r = kPlatOk;
  std::string error;
  try {
    PlatRef<PlatDataObject> object;
    ThrowIfFailed(engine_->CopyToDataObject(target, object.Out()));
    ThrowIfFailed(WsOleSetClipboard(object.Get()));
    HostSettings* raw = nullptr;
    engine_->GetSettings(&raw);
    PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
    if (settings) settings->SetClipboardObject(object.Get());
  } catch (const SystemError& e) {
    r = kPlatFail;
    error = e.what();
  } catch (...) {
    r = kPlatFail;
  }
  Finish("Copy", r, error);
}

void ProgramPage::Paste()
{
  const int target = CommandTarget();
  PlatResult r = kPlatOk;
  std::string error;
  try {
    PlatRef<PlatDataObject> data;
    ThrowIfFailed(WsOleGetClipboard(data.Out()));
    PlatRef<PlatStream> stream;
    ThrowIfFailed(GetPresetStream(data.Get(), stream.Out()));
    const uint32_t kind = DetectPresetStream(stream.Get());
    if (kind == kQrBankMagic) r = LoadImage(-1, false, stream.Get(), &error);
    else if (kind == kQrProgramMagic && target >= 0) r = LoadImage(target, false, stream.Get(), &error);
  } catch (const SystemError& e) {
    r = kPlatFail;
    error = e.what();
  } catch (...) {
    r = kPlatFail;
  }
  Finish("Paste", r, error);
}

void ProgramPage::Erase()
{
  const int target = CommandTarget();
  if (target < 0) return;
  Finish("Erase", engine_->InitProgram(target, true, true) ? kPlatOk : kPlatFail, engine_->GetErrorText());
}

void ProgramPage::OnCommand(int id)
{
  switch (id) {
    case kIdOk:
      if (mode_ == kWriteMode) {
        const int target = gui::GetValue(Item(kList));
        if (target >= 0 && target < kPrograms) engine_->WriteProgram(target, true);
        SetLibraryMode(kNormal);
      }
      break;
    case kIdCancel: SetLibraryMode(kNormal); break;
    case kCmdCopy: Copy(); break;
    case kCmdPaste: Paste(); break;
    case kCmdErase: Erase(); break;
    case kCmdCut: break;  // routed here, does nothing
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Menus.

void ProgramPage::ContextMenu(WsPoint screen)
{
  const Hit hit = HitTest(screen);
  const WsHwnd list = Item(kList);
  const bool overList = hit.onList && hit.target >= 0;
  if (!overList && !hit.onName) return;
  const OwnedMenu menu = LoadPopupMenu(129);
  if (!menu) return;
  const WsHwnd self = hwnd_;
  if (overList) {
    gui::SetStyle(list, kGuiListInsertBar, 0);
    WsSendMessage(list, GLM_SETDROPMARK, static_cast<WsWParam>(hit.target), 1);
  } else {
    for (int id : {kNumber, kName}) gui::SetStyle(Item(id), kGuiStyleBorderMask, 1u << kGuiStyleBorderShift);
  }
  // What the clipboard holds: a program (with the rack's info), or a stream
  // whose head tells program from bank.
  bool program = false, bank = false;
  PlatRef<PlatDataObject> clip;
  if (PlatSucceeded(WsOleGetClipboard(clip.Out())) && clip) {
    ClipInfo info{};
    if (PlatSucceeded(ReadClipInfo(clip.Get(), &info))) {
      program = info.program >= 0;
      bank = info.program == -1;
    } else {
      PlatRef<PlatStream> stream;
      if (PlatSucceeded(GetPresetStream(clip.Get(), stream.Out())) && stream) {
        const uint32_t kind = DetectPresetStream(stream.Get());
        program = kind == kQrProgramMagic;
        bank = kind == kQrBankMagic;
      }
    }
  }
  const int target = hit.target;
  auto enable = [&](uint32_t id, bool on) { WsEnableMenuItem(menu.get(), id, on ? kMfEnabled : kMfGrayed); };
  enable(kCmdCopy, target >= 0);
  enable(kCmdErase, target >= 0);
  enable(kCmdPaste, bank || (program && target >= 0));
  const int command = TrackPopupMenu(menu.get(), kTpmReturnCmd, screen, self);
  if (!WsIsWindow(self)) return;
  if (command) WsSendMessage(self, kWmCommand, static_cast<WsWParam>(command), 0);
  if (!WsIsWindow(self)) return;
  if (overList) WsSendMessage(list, GLM_SETDROPMARK, static_cast<WsWParam>(-1), 1);
  else
    for (int id : {kNumber, kName}) gui::SetStyle(Item(id), kGuiStyleBorderMask, 0);
}

void ProgramPage::CategoryMenu()
{
  const WsHwnd field = Item(kCategory);
  gui::EndEdit(field, true);
  std::string current;
  engine_->GetProgramInfo(nullptr, &current, nullptr, nullptr);
  std::vector<std::string> collected = engine_->GetCategories();
  const std::vector<std::string> builtIn = BuiltInCategories();
  const OwnedMenu menu = NewPopupMenu();
  std::vector<std::string> texts;
  auto append = [&](const std::string& c) {
    texts.push_back(c);
    WsAppendMenu(menu.get(), c == current ? kMfChecked : kMfString, texts.size(), c.c_str());
  };
  for (const std::string& c : builtIn) {
    append(c);
    collected.erase(std::remove(collected.begin(), collected.end(), c), collected.end());
  }
  if (!collected.empty()) {
    WsAppendMenu(menu.get(), kMfSeparator, 0, nullptr);
    for (const std::string& c : collected) append(c);
  }
  const WsRect r = gui::ScreenRect(field);
  const int command = TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{r.left, r.bottom}, hwnd_);
  if (command >= 1 && command <= static_cast<int>(texts.size()))
    engine_->SetProgramInfo(0, texts[static_cast<size_t>(command - 1)].c_str(), nullptr, nullptr);
}

void ProgramPage::SongMenu()
{
  const std::vector<std::string> songs = engine_->GetSongList();
  if (songs.empty()) return;
  const OwnedMenu menu = NewPopupMenu();
  const int current = engine_->GetSong();
  for (size_t i = 0; i < songs.size(); ++i)
    WsAppendMenu(menu.get(), static_cast<int>(i) == current ? kMfChecked : kMfString, i + 1, songs[i].c_str());
  const WsRect r = gui::ScreenRect(Item(kPreview));
  const int command = TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{r.left, r.bottom}, hwnd_);
  if (command >= 1) engine_->SetSong(command - 1);
}

void ProgramPage::SynthMenu(int part)
{
  const OwnedMenu menu = LoadPopupMenu(165);
  if (!menu) return;
  SynthPair pair = engine_->GetSynthKinds();
  int& kind = part == 0 ? pair.synth1 : pair.synth2;
  WsCheckMenuItem(menu.get(), static_cast<uint32_t>(kind + kSynthMenuNone), kMfChecked);
  const WsRect r = gui::ScreenRect(Item(part == 0 ? kSynth1Name : kSynth2Name));
  const int command = TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{r.left, r.bottom}, hwnd_);
  if (command < kSynthMenuNone || command > kSynthMenuNone + kSynthCorvane) return;
  kind = command - kSynthMenuNone;
  engine_->SelectSynths(pair);
}

void ProgramPage::ChannelMenu(int slot, int control)
{
  const OwnedMenu menu = LoadPopupMenu(163);
  if (!menu) return;
  // Items 1 and 2 carry a second text, shown while the control surface's
  // auxiliary and main port are attached.
  const bool second[2] = {engine_->IsSurfaceAuxAttached(), engine_->IsSurfaceAttached()};
  for (int i = 0; i < 2; ++i) {
    const auto id = static_cast<uint32_t>(kChannelFirst + i);
    if (!MenuHasCommand(menu.get(), static_cast<int>(id))) continue;
    WsMenuItemInfo info;
    info.mask = kMiimString;
    info.text = SplitString(WsGetMenuString(menu.get(), id, kMfByCommand).c_str(), second[i] ? 1 : 0, '\n');
    WsSetMenuItemInfo(menu.get(), id, false, info);
  }
  MidiChannelMap map{};
  engine_->GetMidiChannels(&map);
  const uint8_t own = map.channel[slot];
  WsCheckMenuRadioItem(menu.get(), kChannelNone, kChannelFirst + 15, own < 16 ? kChannelFirst + own : kChannelNone, kMfByCommand);
  for (int s = 0; s < 3; ++s)
    if (s != slot && map.channel[s] < 16) WsCheckMenuItem(menu.get(), kChannelFirst + map.channel[s], kMfChecked);
  const WsRect r = gui::ScreenRect(Item(control));
  const int command = TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{r.left, r.bottom}, hwnd_);
  if (command < kChannelNone || command > kChannelFirst + 15) return;
  map.Assign(slot, command == kChannelNone ? 255 : command - kChannelFirst);
  engine_->SetMidiChannels(map);
}

// ---------------------------------------------------------------------------
// Files.

void ProgramPage::LoadFile(bool bank)
{
  const WsHwnd button = Item(bank ? kLoadBank : kLoadProgram);
  gui::SetPressed(button, true);
  PreviewFileDialog dialog(bank, !bank, true, FileText(bank, 0), FileText(bank, 2), bank ? LastBankPath() : std::string(),
                           PreviewFileDialog::kFileMustExist | PreviewFileDialog::kHideReadOnly, FileText(bank, 3), hwnd_);
  const bool chosen = dialog.DoModal();
  if (!IsWindow()) return;
  gui::SetPressed(button, false);
  if (!chosen) return;
  const WsCursor* old = WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kWait));
  PlatRef<PlatStream> stream;
  std::string error;
  PlatResult r = PlatOpenFileStream(dialog.Path().c_str(), kPlatFileReadShared, stream.Out());
  if (PlatSucceeded(r)) r = LoadImage(bank ? -1 : engine_->getProgram(), false, stream.Get(), &error);
  if (PlatSucceeded(r) && bank) LastBankPath() = dialog.Path();
  WsSetCursor(const_cast<WsCursor*>(old));
  Finish("LoadFile", r, error);
}

void ProgramPage::SaveFile(bool bank)
{
  const WsHwnd button = Item(bank ? kSaveBank : kSaveProgram);
  gui::SetPressed(button, true);
  const int index = bank ? -1 : engine_->getProgram();
  std::string name = engine_->GetFileName(index);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  PreviewFileDialog dialog(bank, !bank, false, FileText(bank, 1), FileText(bank, 2), name,
                           PreviewFileDialog::kOverwritePrompt | PreviewFileDialog::kHideReadOnly, FileText(bank, 3),
                           hwnd_);
  const bool chosen = dialog.DoModal();
  if (!IsWindow()) return;
  gui::SetPressed(button, false);
  if (!chosen) return;
  // Written whole into memory first, then put in the file's place: a failed
  // save leaves the file that was there.
  PlatRef<MemoryStream> image = PlatRef<MemoryStream>::Adopt(MemoryStream::New());
  PlatResult r = image ? kPlatOk : kPlatOutOfMemory;
  std::string error;
  try {
    if (image) r = engine_->SavePreset(index, image.Get());
  } catch (const HostError& e) {  // a record the stream format cannot hold
    r = kPlatFail;
    error = e.what();
  } catch (const std::bad_alloc&) {
    r = kPlatOutOfMemory;
  }
  if (PlatSucceeded(r)) {
    uint8_t* data = nullptr;
    size_t size = 0;
    r = image->GetBuffer(&data, &size);
    if (PlatSucceeded(r)) r = PlatReplaceFile(dialog.Path().c_str(), data, size);
  }
  if (PlatSucceeded(r) && bank) LastBankPath() = dialog.Path();
  Finish("SaveFile", r, error);
}

// ---------------------------------------------------------------------------
// Dragging out.

void ProgramPage::DragOut(int program)
{
  PlatRef<PlatDataObject> data;
  if (PlatFailed(engine_->CopyToDataObject(program, data.Out())) || !data) return;
  PlatRef<WsDropSource> source;
  if (PlatFailed(ProgramDropSource::Create(source.Out())) || !source) return;
  // The item as the list draws it, held where the pointer took it.
  const WsHwnd list = Item(kList);
  GuiDragImage image;
  WsRect item;
  if (WsSendMessage(list, GLM_GETDRAGIMAGE, static_cast<WsWParam>(program), reinterpret_cast<WsLParam>(&image)) &&
      image.bitmap) {
    std::unique_ptr<WsBitmap> bitmap(image.bitmap);
    WsSendMessage(list, GLM_GETITEMRECT, static_cast<WsWParam>(program), reinterpret_cast<WsLParam>(&item));
    WsPoint at = WsGetMessagePos();
    WsScreenToClient(list, &at);
    WsSetDragImage(std::move(bitmap), WsPoint{at.x - item.left, at.y - item.top});
  }
  uint32_t effect = kWsDropEffectNone;
  WsDoDragDrop(data.Get(), source.Get(), kWsDropEffectCopy | kWsDropEffectMove | kWsDropEffectLink, &effect);
}

// ---------------------------------------------------------------------------
// Notifications.

bool ProgramPage::OnNotify(const WsNmHdr* hdr, WsResult& result)
{
  const int id = static_cast<int>(hdr->idFrom);
  const int code = hdr->code;
  const auto* n = reinterpret_cast<const GuiNotify*>(hdr);
  result = 0;
  if (id == kNumber && code == GUIN_VALUECHANGED) {
    if (mode_ == kWriteMode) {
      gui::SetValue(Item(kList), n->value);
      WsSendMessage(Item(kList), GLM_PAGETOSELECTION, 0, 1);
      UpdatePageButtons();
    } else {
      engine_->SelectProgram(n->value, true);
    }
    return true;
  }
  if (id == kList) {
    switch (code) {
      case GUIN_VALUECHANGED:
        if (mode_ == kWriteMode) gui::SetValue(Item(kNumber), n->value);
        else engine_->SelectProgram(n->value, true);
        return true;
      case kNmDblClk:
        if (mode_ == kWriteMode) WsSendMessage(hwnd_, kWmCommand, kIdOk, 0);
        return true;
      case GUIN_PAGECHANGED: UpdatePageButtons(); return true;
      case GUIN_GETITEMTEXT: {
        const auto* item = reinterpret_cast<const GuiItemNotify*>(hdr);
        if (item->buffer && item->bufferSize > 0) {
          char name[kVstMaxProgNameLen + 1] = {};
          AEffect* own = engine_->getAeffect();
          own->dispatcher(own, effGetProgramNameIndexed, item->index, 0, name, 0.0f);
          name[sizeof name - 1] = 0;
          std::snprintf(item->buffer, static_cast<size_t>(item->bufferSize), "%s", name);
        }
        return true;
      }
      case GUIN_BEGINDRAG:
        if (mode_ != kWriteMode) DragOut(reinterpret_cast<const GuiItemNotify*>(hdr)->index);
        return true;
      default: return false;
    }
  }
  if (code == kNmClick && id >= kPage0 && id < kPage0 + 4) {
    WsSendMessage(Item(kList), GLM_SETPAGE, static_cast<WsWParam>(id - kPage0), 1);
    UpdatePageButtons();
    return true;
  }
  if (id == kName && code == GUIN_VALUECHANGED) {
    const std::string text = gui::GetText(Item(kName)).substr(0, 24);
    engine_->SetProgramNameEx(text.c_str(), true);
    return true;
  }
  if (id == kCategory) {
    if (code == GUIN_VALUECHANGED) {
      const std::string text = gui::GetText(Item(kCategory)).substr(0, 255);
      engine_->SetProgramInfo(0, text.c_str(), nullptr, nullptr);
      return true;
    }
    if (code == GUIN_DROPDOWN || code == kNmRClick) {
      CategoryMenu();
      result = code == kNmRClick ? 1 : 0;
      return true;
    }
    return false;
  }
  if ((id == kAuthor || id == kComment) && code == GUIN_VALUECHANGED) {
    const std::string author = gui::GetText(Item(kAuthor)).substr(0, 255);
    const std::string comment = gui::GetText(Item(kComment)).substr(0, 255);
    engine_->SetProgramInfo(0, nullptr, author.c_str(), comment.c_str());
    return true;
  }
  if (code == kNmClick) {
    switch (id) {
      case kWrite: SetLibraryMode(kWriteMode); return true;
      case kFile: SetLibraryMode(kFileMode); return true;
      case kInfo: SetLibraryMode(kInfoMode); return true;
      case kOk: WsPostMessage(hwnd_, kWmCommand, kIdOk, 0); return true;
      case kCancel:
      case kFileCancel:
      case kInfoClose: WsPostMessage(hwnd_, kWmCommand, kIdCancel, 0); return true;
      case kLoadBank: LoadFile(true); return true;
      case kLoadProgram: LoadFile(false); return true;
      case kSaveBank: SaveFile(true); return true;
      case kSaveProgram: SaveFile(false); return true;
      case kPreview:
        engine_->SetSongPlaying(!engine_->IsSongPlaying());
        Refresh();
        return true;
      case kSynth1Name: SynthMenu(0); return true;
      case kSynth2Name: SynthMenu(1); return true;
      case kChannel1: ChannelMenu(MidiChannelMap::kSynth1, id); return true;
      case kChannelCommon: ChannelMenu(MidiChannelMap::kCommon, id); return true;
      case kChannel2: ChannelMenu(MidiChannelMap::kSynth2, id); return true;
      case kCombination: engine_->SetMode(kModeCombination); return true;
      case kInstrument1:
      case kSynth1Picture:
        if (engine_->GetSynthKinds().synth1 != kSynthNone) engine_->SetMode(kModeInstrument1);
        return true;
      case kInstrument2:
      case kSynth2Picture:
        if (engine_->GetSynthKinds().synth2 != kSynthNone) engine_->SetMode(kModeInstrument2);
        return true;
      default: return false;
    }
  }
  if (code == kNmRClick) {
    // A click the page takes raises no context menu.
    result = 1;
    switch (id) {
      case kSynth1Box:
      case kSynth1Name:
      case kSynth1Picture: SynthMenu(0); return true;
      case kSynth2Box:
      case kSynth2Name:
      case kSynth2Picture: SynthMenu(1); return true;
      case kChannel1: ChannelMenu(MidiChannelMap::kSynth1, id); return true;
      case kChannelCommon: ChannelMenu(MidiChannelMap::kCommon, id); return true;
      case kChannel2: ChannelMenu(MidiChannelMap::kSynth2, id); return true;
      case kPreview: SongMenu(); return true;
      default: result = 0; return false;
    }
  }
  if (id == kPreview && code == GUIN_DROPDOWN) {
    SongMenu();
    return true;
  }
  return false;
}

bool ProgramPage::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  if (HandleEngineMessage(msg, wParam, lParam)) return true;
  switch (msg) {
    case GUIM_TEMPLATEAPPLIED:
      OnTemplateApplied();
      result = 0;
      return true;
    case kWmDestroy: OnDestroy(); return false;
    case kWmNotify: {
      const auto* hdr = reinterpret_cast<const WsNmHdr*>(lParam);
      return hdr && OnNotify(hdr, result);
    }
    case kWmCommand:
      OnCommand(WsLoWord(wParam));
      result = 0;
      return true;
    case kWmContextMenu: {
      WsPoint p{WsGetX(lParam), WsGetY(lParam)};
      if (lParam == -1) WsGetCursorPos(&p);
      ContextMenu(p);
      result = 0;
      return true;
    }
    default: return false;
  }
}
