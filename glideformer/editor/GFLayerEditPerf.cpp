#include "glideformer/editor/GFLayerEditPerf.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFEditPerfTexts.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int32_t kIdList = GFFourCC("epbu");
constexpr int32_t kIdSpeaker = GFFourCC("swsp");
constexpr int32_t kIdPartNo = GFFourCC("tepp");
constexpr int32_t kIdBank = GFFourCC("tepb");
constexpr int32_t kIdPatchNo = GFFourCC("tepn");
constexpr int32_t kIdPatchName = GFFourCC("tepP");
constexpr int32_t kIdModified = GFFourCC("tepA");

constexpr uint32_t kHighlight = 0xFF3345A3u;
constexpr int kBmpListButton = 67;
constexpr int kBmpSpeaker = 68;
constexpr int kBmpFontLabelWhite = kGFBmpFontWhite;  // 19
constexpr int kBmpFontFieldWhite = 27;

// Speaker switch positions.
enum : int { kMuted = 0, kPlaying = 1, kCurrentBit = 2, kNoPatch = 4 };

int RowTop(int part) { return 39 + 12 * part; }
bool InRow(int part, int x, int y) { return x >= 4 && x <= 198 && y >= RowTop(part) && y <= RowTop(part) + 11; }

const char* const kDashes = "---------------";

}  // namespace

CGFLayerEditPerf::CGFLayerEditPerf() = default;

CGFLayerEditPerf::~CGFLayerEditPerf() { DestroyControls(); }

// ---------------------------------------------------------------------------
// Sound data of the current performance.

int CGFLayerEditPerf::PartParam(int part, int param)
{
  if (!core_ || !synth_) return kGFBadValue;
  CGFCore::Guard guard(*core_);
  return synth_->getPartParameter(core_->GetBank(), core_->GetProgram(), part, param, 0);
}

bool CGFLayerEditPerf::SetPartParam(int part, int param, int value)
{
  if (!core_ || !synth_) return false;
  CGFCore::Guard guard(*core_);
  return synth_->setPartParameter(core_->GetBank(), core_->GetProgram(), part, param, value);
}

void CGFLayerEditPerf::PatchName(int bank, int patch, char* buffer)
{
  buffer[0] = '\0';
  if (!core_ || !synth_) return;
  bool ok;
  {
    CGFCore::Guard guard(*core_);
    ok = synth_->getPatchName(bank, patch, buffer, 0);
  }
  if (!ok) VruTrace("CGFLayerEditPerf::DoRefresh   getPatchName == false");
}

int CGFLayerEditPerf::MuteMask()
{
  if (!core_ || !synth_) return 0;
  CGFCore::Guard guard(*core_);
  return synth_->getPartMuteMask();
}

// ---------------------------------------------------------------------------
// Lifecycle.

bool CGFLayerEditPerf::CreateButton()
{
  CVruCtrlButtonParam param;
  param.x = 164;
  param.y = 27;
  param.bitmap = Bitmap(kBmpListButton);
  param.count = 3;
  listButton_ = MakeButton(param, kIdList, 0, true);
  if (listButton_) return true;
  VruTrace("CGFLayerEditPerf::CreateButton() - %s", "Failed to create Button.");
  return false;
}

bool CGFLayerEditPerf::CreateSwitch()
{
  for (int i = 0; i < kParts; ++i) {
    speakers_[i] = GFMakeSwitch(this, 4, RowTop(i), kBmpSpeaker, 6, kIdSpeaker, i);
    if (!speakers_[i]) {
      VruTrace("CGFLayerEditPerf::CreateSwitch() - %s", "Failed to create Switch Speaker.");
      return false;
    }
  }
  return true;
}

bool CGFLayerEditPerf::CreateRowFields(CVruCtrlCharEditText** fields, const char* name, int32_t id, int x, int columns,
                                       int normalFont, int selectedFont, int minimum, int maximum, int step)
{
  for (int i = 0; i < kParts; ++i) {
    GFFieldSpec spec;
    spec.x = x;
    spec.y = 41 + 12 * i;
    spec.columns = columns;
    spec.normalFont = normalFont;
    spec.selectedFont = selectedFont;
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.step = step;
    fields[i] = GFMakeField(this, spec, id, i);
    if (!fields[i]) {
      VruTrace("CGFLayerEditPerf::CreateChrEdtTxt%s() - Failed to create ChrEdtTxt %s.", name, name);
      return false;
    }
  }
  return true;
}

bool CGFLayerEditPerf::CreateMenu(CVruPopupMenu** menu, const char* name, const char* const* items, int count)
{
  try {
    *menu = GFMakeMenu(items, count, "Failed to allocate Menu instance.", "Failed to create Menu.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPerf::CreateMenu%s() - %s", name, e);
    return false;
  }
}

bool CGFLayerEditPerf::OnCreate()
{
  try {
    if (!CGFLayerEditBase::OnCreate()) throw "Failed to call CGFLayerEditBase::OnCreate().";
    if (!CreateButton()) throw "Failed to create Button.";
    if (!CreateSwitch()) throw "Failed to create switch.";
    if (!CreateRowFields(partNo_, "Part", kIdPartNo, 22, 1, kGFBmpFontLabel, kBmpFontLabelWhite, 0, 1, 1))
      throw "Failed to create ChrEdtTxt Part.";
    if (!CreateRowFields(bank_, "Bank", kIdBank, 34, 5, kGFBmpFontField, kBmpFontFieldWhite, 0, 1, 1))
      throw "Failed to create ChrEdtTxt Bank.";
    if (!CreateRowFields(patchNo_, "No", kIdPatchNo, 70, 2, kGFBmpFontField, kBmpFontFieldWhite, -19, 349, 10))
      throw "Failed to create ChrEdtTxt No.";
    if (!CreateRowFields(patchName_, "Patchname", kIdPatchName, 88, 15, kGFBmpFontField, kBmpFontFieldWhite, 0, 1, 1))
      throw "Failed to create ChrEdtTxt Patchname.";
    if (!CreateRowFields(modified_, "Modify", kIdModified, 178, 1, kGFBmpFontLabel, kBmpFontLabelWhite, 0, 1, 1))
      throw "Failed to create ChrEdtTxt Modify.";
    if (!CreateChrEdtTxtDetails()) throw "Failed to create ChrEdtTxt Details.";
    if (!CreateChrEdtTxtZones()) throw "Failed to create ChrEdtTxt Zones.";
    static const char* const kSustainItems[] = {"ENABLED", "DISABLED"};
    static const char* const kVModeItems[] = {"POLYPHONIC", "UNI RETRIG", "UNI LEGATO"};
    static const char* const kKPrioItems[] = {"LOW", "HI", "LAST"};
    const char* scaleItems[kGFScaleCount];
    for (int i = 0; i < kGFScaleCount; ++i) scaleItems[i] = GFScaleText(i);
    const char* playItems[kGFRootKeyCount];
    for (int i = 0; i < kGFRootKeyCount; ++i) playItems[i] = GFRootKeyText(i);
    if (!CreateMenu(&menuSustain_, "Sustain", kSustainItems, 2) || !CreateMenu(&menuVMode_, "VMode", kVModeItems, 3) ||
        !CreateMenu(&menuKPrio_, "KPrio", kKPrioItems, 3) ||
        !CreateMenu(&menuScale_, "Scale", scaleItems, kGFScaleCount) ||
        !CreateMenu(&menuPlay_, "Play", playItems, kGFRootKeyCount))
      throw "Failed to create Menu Macro.";
    for (int i = 0; i < kParts; ++i) {
      char text[12];
      std::snprintf(text, sizeof text, "%d", i + 1);
      partNo_[i]->SetText(text, true);
    }
    if (editor_) {
      currentPart_ = GetCurrentPart();
      if (currentPart_ < 0 || currentPart_ >= kParts) currentPart_ = 0;
      SetCurrentPart(currentPart_, false);
    }
    previousPart_ = 7;
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPerf:: - %s", e);
    return false;
  }
}

void CGFLayerEditPerf::DestroyControls()
{
  DestroyCtrl(menuPlay_);
  DestroyCtrl(menuScale_);
  DestroyCtrl(menuKPrio_);
  DestroyCtrl(menuVMode_);
  DestroyCtrl(menuSustain_);
  for (auto*& f : zones_) DestroyCtrl(f);
  for (auto*& f : details_) DestroyCtrl(f);
  for (CVruCtrlCharEditText** group : {modified_, patchName_, patchNo_, bank_, partNo_})
    for (int i = 0; i < kParts; ++i) DestroyCtrl(group[i]);
  for (auto*& s : speakers_) DestroyCtrl(s);
  DestroyCtrl(listButton_);
}

bool CGFLayerEditPerf::OnDestroy()
{
  EndListAudition();
  if (CVruMouse* mouse = CVruMouse::GetInstance())
    if (mouse->GetCaptureTarget() == static_cast<CVruMouseGroup*>(this)) CVruMouse::ReleaseCapture();
  DestroyControls();
  return CGFLayerEditBase::OnDestroy();
}

// ---------------------------------------------------------------------------
// Selection and the edit menu.

void CGFLayerEditPerf::SelectPart(int part)
{
  if (part < 0 || part >= kParts) return;
  previousPart_ = currentPart_;
  partRefreshPending_ = true;
  currentPart_ = part;
  SetCurrentPart(part, false);
  ResetWaveSeqEditState();
}

void CGFLayerEditPerf::SyncPatchList(int patch)
{
  CGFLayerList* list = editor_ ? editor_->GetListPage() : nullptr;
  if (!list || list->GetKind() != kGFListPatch) return;
  list->SetBank(PartParam(currentPart_, 0));
  if (patch == 255) patch = PartParam(currentPart_, 1);
  list->SelectItem(patch + 1);
}

void CGFLayerEditPerf::EndAllTextEdits()
{
  for (CVruCtrlCharEditText** group : {partNo_, bank_, patchNo_, patchName_})
    for (int i = 0; i < kParts; ++i)
      if (group[i]) group[i]->EndEdit();
  for (auto* f : details_)
    if (f) f->EndEdit();
  for (auto* f : zones_)
    if (f) f->EndEdit();
}

void CGFLayerEditPerf::UpdateEditMenuButton(int button)
{
  const int n = PartParam(currentPart_, 1);
  switch (button) {
    case kGFEditMenuPerform: SetEditMenuButtonValue(button, kGFEditMenuCurrent, true); break;
    case kGFEditMenuPatch: UpdatePatchButton(n != -1); break;
    case kGFEditMenuWaveSeq:
      // The wave-sequence page is reached from the patch pages only.
      SetWaveSeqEditable(false);
      SetEditMenuButtonValue(button, kGFEditMenuUnavailable, true);
      break;
    case kGFEditMenuBack: {
      int value;
      const int prev = GetPrevMode();
      if (!IsEditMode(false))
        value = kGFEditMenuUnavailable;
      else if (n != -1)
        value = prev == kGFModeEditWaveSeq && !IsWaveSeqOsc() ? kGFEditMenuUnavailable : kGFEditMenuAvailable;
      else
        value = prev == kGFModeEditFx ? kGFEditMenuAvailable : kGFEditMenuUnavailable;
      SetEditMenuButtonValue(button, value, true);
      break;
    }
    default: break;
  }
}

void CGFLayerEditPerf::EndTypingBeforeLeaving() { EndAllTextEdits(); }
void CGFLayerEditPerf::OnEditMenuPatch(int) { LeaveFor(kGFModeLastPatch); }
void CGFLayerEditPerf::OnEditMenuEffects(int) { LeaveFor(kGFModeEditFx); }
void CGFLayerEditPerf::OnEditMenuWaveSeq(int) { LeaveFor(kGFModeEditWaveSeq); }

void CGFLayerEditPerf::GoToPatchPage()
{
  EndAllTextEdits();
  RequestMode(kGFModeLastPatch);
}

// ---------------------------------------------------------------------------
// Refresh.

void CGFLayerEditPerf::HighlightCurrentRow()
{
  if (CVruOffscreenContext* ctx = GetOffscreenContext()) {
    ctx->SetFillColor(kHighlight);
    ctx->ClearRect(4, RowTop(previousPart_), 194, 11);
    ctx->FillRect(4, RowTop(currentPart_), 194, 11);
  }
  SetPrevPart(previousPart_);
  struct Column {
    CVruCtrlCharEditText** fields;
    int normal, lit;
  };
  const Column columns[] = {{partNo_, kGFBmpFontLabel, kBmpFontLabelWhite},
                            {bank_, kGFBmpFontField, kBmpFontFieldWhite},
                            {patchNo_, kGFBmpFontField, kBmpFontFieldWhite},
                            {patchName_, kGFBmpFontField, kBmpFontFieldWhite},
                            {modified_, kGFBmpFontLabel, kBmpFontLabelWhite}};
  for (const Column& c : columns) {
    if (CVruCtrlCharEditText* prev = c.fields[previousPart_]) {
      prev->SetCharBitmap(Bitmap(c.normal));
      prev->SetSelectedCharBitmap(Bitmap(c.normal));
      prev->SetBackColor(0u);
    }
    if (CVruCtrlCharEditText* cur = c.fields[currentPart_]) {
      cur->SetCharBitmap(Bitmap(c.lit));
      cur->SetSelectedCharBitmap(Bitmap(c.lit));
      cur->SetBackColor(kHighlight);
    }
  }
}

void CGFLayerEditPerf::DoRefresh()
{
  CGFLayerEditBase::DoRefresh();
  if (!core_ || !synth_) return;
  int patchNo[kParts], bank[kParts];
  for (int i = 0; i < kParts; ++i) {
    patchNo[i] = PartParam(i, 1);
    bank[i] = PartParam(i, 0);
  }
  HighlightCurrentRow();
  for (auto* f : partNo_) f->Redraw(true, false);
  for (int i = 0; i < kParts; ++i) {
    const int n = patchNo[i];
    patchNo_[i]->SetValue(n * 10, false);
    if (n == -1) {
      patchNo_[i]->SetText("--", false);
      bank_[i]->SetText("    ", false);
      patchName_[i]->SetText(kDashes, false);
    } else {
      char text[16];
      std::snprintf(text, sizeof text, "%2d", n);
      patchNo_[i]->SetText(text, false);
    }
    patchNo_[i]->Redraw(true, false);
  }
  listButton_->Redraw(true, false);
  const int mask = MuteMask();
  for (int i = 0; i < kParts; ++i) {
    const int current = i == currentPart_ ? 1 : 0;
    const int position =
        patchNo[i] == -1 ? kNoPatch + current : (((mask >> i) & 1) ? kMuted : kPlaying) + kCurrentBit * current;
    speakers_[i]->SetValue(position, false);
    speakers_[i]->Redraw(true, false);
  }
  for (int b = 0; b < kGFEditMenuCount; ++b) UpdateEditMenuButton(b);
  for (int i = 0; i < kParts; ++i) {
    if (patchNo[i] != -1) {
      char text[8];
      GetBankName(bank[i], text);
      bank_[i]->SetValue(bank[i], false);
      bank_[i]->SetText(text, false);
    }
    bank_[i]->Redraw(true, false);
  }
  for (int i = 0; i < kParts; ++i) {
    if (patchNo[i] != -1) {
      char name[kGFNameSize];
      PatchName(bank[i], patchNo[i], name);
      patchName_[i]->SetText(name, false);
    }
    patchName_[i]->Redraw(true, false);
  }
  for (int i = 0; i < kParts; ++i) {
    if (patchNo[i] != -1) {
      bool unchanged;
      {
        CGFCore::Guard guard(*core_);
        unchanged = synth_->isPartPatchEditUnchanged(i);
      }
      modified_[i]->SetText(unchanged ? " " : "*", false);
    }
    modified_[i]->Redraw(true, false);
  }
  RefreshDetails();
}

void CGFLayerEditPerf::OnIdle(int elapsedMs)
{
  CGFLayerEditBase::OnIdle(elapsedMs);
  if (partRefreshPending_) {
    partRefreshPending_ = false;
    RequestRefresh(true);
  }
  TakeHeardNote();
  if (listButton_) listButton_->OnIdle(elapsedMs);
  for (auto* s : speakers_)
    if (s) s->OnIdle(elapsedMs);
  for (CVruCtrlCharEditText** group : {partNo_, bank_, patchNo_, patchName_, modified_})
    for (int i = 0; i < kParts; ++i)
      if (group[i]) group[i]->OnIdle(elapsedMs);
  for (auto* f : details_)
    if (f) f->OnIdle(elapsedMs);
  for (auto* f : zones_)
    if (f) f->OnIdle(elapsedMs);
  if (zoneRedraw_ != kZoneNone) {
    const int which = zoneRedraw_;
    DrawZoneBars(which);
    if (which == kZoneAll || (which >= 0 && which < 8)) InvalidateArea(22, 167, 376, 45);
    if (which == kZoneAll || (which >= 8 && which < 16)) InvalidateArea(422, 167, 45, 64);
    zoneRedraw_ = kZoneNone;
  }
}

void CGFLayerEditPerf::OnPatchParamModified(int part, int, int, bool modified)
{
  if (part < 0 || part >= kParts || !modified_[part]) return;
  modified_[part]->SetText(modified ? "*" : " ", true);
}

void CGFLayerEditPerf::HandleProgramChanged(int program)
{
  CGFLayerEditBase::HandleProgramChanged(program);
  if (CVruKey* key = CVruKey::GetInstance())
    if (dynamic_cast<CVruCtrl*>(key->GetFocusedListener())) CVruKey::ReleaseFocus();
  SyncPatchList(255);
}

// ---------------------------------------------------------------------------
// Controls.

int CGFLayerEditPerf::GroupOf(const CVruCtrl* ctrl) const
{
  if (!ctrl) return kGFPerfGroupNone;
  switch (ctrl->GetId1()) {
    case kIdList: return kGFPerfGroupList;
    case kIdSpeaker: return kGFPerfGroupSpeaker;
    case kIdPartNo: return kGFPerfGroupPartNo;
    case kIdBank: return kGFPerfGroupBank;
    case kIdPatchNo: return kGFPerfGroupPatchNo;
    case kIdPatchName: return kGFPerfGroupPatchName;
    case GFFourCC("tepd"): return kGFPerfGroupDetail;
    case GFFourCC("tepz"): return kGFPerfGroupZone;
    default: return kGFPerfGroupNone;
  }
}

CVruCtrlCharEditText* CGFLayerEditPerf::GetRowField(int group, int part) const
{
  if (part < 0 || part >= kParts) return nullptr;
  switch (group) {
    case kGFPerfGroupPartNo: return partNo_[part];
    case kGFPerfGroupBank: return bank_[part];
    case kGFPerfGroupPatchNo: return patchNo_[part];
    case kGFPerfGroupPatchName: return patchName_[part];
    case kGFPerfGroupNone: return modified_[part];
    default: return nullptr;
  }
}

void CGFLayerEditPerf::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditBase::OnVruCtrlIntValueChanged(ctrl, value);
  const int index = ctrl ? ctrl->GetId2() : -1;
  switch (GroupOf(ctrl)) {
    case kGFPerfGroupList:
      if (value % 2 == 0)
        OpenPatchList(-1, -1);
      else if (editor_)
        editor_->RequestCloseListLayer();
      break;
    case kGFPerfGroupPatchNo:
      if (index >= 0 && index < kParts) OnPatchNoDragged(index, value);
      break;
    case kGFPerfGroupDetail: OnDetailDragged(index, value); break;
    case kGFPerfGroupZone: OnZoneDragged(index, value); break;
    default: break;
  }
}

void CGFLayerEditPerf::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  const char* text = static_cast<const char*>(value);
  if (!text) return;
  switch (GroupOf(ctrl)) {
    case kGFPerfGroupPatchNo: OnPatchNoTyped(text); break;
    case kGFPerfGroupDetail: OnDetailTyped(ctrl->GetId2(), text); break;
    case kGFPerfGroupZone: OnZoneTyped(ctrl->GetId2(), text); break;
    default: break;
  }
}

bool CGFLayerEditPerf::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned flags)
{
  if (!ctrl) return false;
  const int group = GroupOf(ctrl);
  const int index = ctrl->GetId2();
  if (group == kGFPerfGroupSpeaker) {
    if (index < 0 || index >= kParts) return true;
    const int position = ctrl->GetValue();
    if (position >= 0 && position <= 3) {
      OnSpeakerSwitch(index, flags);
      return false;  // the switch shows its press; its report is ignored
    }
    return true;  // a part without a patch has nothing to mute
  }
  const bool rowField = group == kGFPerfGroupPartNo || group == kGFPerfGroupBank || group == kGFPerfGroupPatchNo ||
                        group == kGFPerfGroupPatchName || ctrl->GetId1() == kIdModified;
  if (rowField) {
    if (index < 0 || index >= kParts) return true;
    if (index != currentPart_) {
      SelectPart(index);
      SyncPatchList(255);
      return group == kGFPerfGroupBank;
    }
    if (group == kGFPerfGroupBank) {
      TrackBankMenu(index);
      return true;
    }
    return false;
  }
  if (group == kGFPerfGroupDetail) {
    if (index >= kGFDetailSustain && index < kGFDetailCount) {
      OnDetailClicked(index);
      return true;
    }
    return false;
  }
  return false;
}

bool CGFLayerEditPerf::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl) return false;
  const int group = GroupOf(ctrl);
  const int index = ctrl->GetId2();
  auto* field = dynamic_cast<CVruCtrlCharEditText*>(ctrl);
  if (group == kGFPerfGroupPartNo || group == kGFPerfGroupPatchName || ctrl->GetId1() == kIdModified) {
    if (index >= 0 && index < kParts && PartHasPatch(index)) GoToPatchPage();
    return true;
  }
  if (group == kGFPerfGroupPatchNo) {
    BeginEditNo(field, false);
    return true;
  }
  if (group == kGFPerfGroupDetail) {
    if (index >= kGFDetailLevel && index <= kGFDetailFxBus) {
      if (field) field->BeginEdit(nullptr);
    } else if (index >= kGFDetailSustain && index <= kGFDetailKeyPriority) {
      OnDetailClicked(index);  // the second click of the double click
    }
    return true;
  }
  if (group == kGFPerfGroupZone && index >= 0 && index < kGFZoneCount) {
    const bool key = index == kGFZoneKeyLow || index == kGFZoneKeyHi;
    keyListening_ = key;
    velocityListening_ = !key;
    lowBound_ = index == kGFZoneKeyLow || index == kGFZoneVelLow;
    if (field) field->BeginEdit(nullptr);
    return true;
  }
  return false;
}

bool CGFLayerEditPerf::OnVruCtrlEditEnd(CVruCtrl* ctrl)
{
  if (GroupOf(ctrl) == kGFPerfGroupZone) {
    keyListening_ = velocityListening_ = false;
    zoneRedraw_ = kZoneAll;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Speakers.

void CGFLayerEditPerf::OnSpeakerSwitch(int part, unsigned flags)
{
  if (part < 0 || part >= kParts || !synth_ || !core_) return;
  const int mask = MuteMask();
  if (flags == kVruMouseCtrl) {
    {
      CGFCore::Guard guard(*core_);
      synth_->setPartMuteMask(mask ^ (1 << part));
    }
    const int position = speakers_[part]->GetValue();
    speakers_[part]->SetValue(position ^ 1, true);
    return;
  }
  bool anyMuted = false;
  for (auto* s : speakers_)
    if (s && (s->GetValue() == kMuted || s->GetValue() == kMuted + kCurrentBit)) anyMuted = true;
  const int own = speakers_[part]->GetValue();
  const bool ownMuted = own == kMuted || own == kMuted + kCurrentBit;
  const bool solo = ownMuted || !anyMuted;
  {
    CGFCore::Guard guard(*core_);
    synth_->setPartMuteMask(solo ? ~(1 << part) : 0);
  }
  for (int i = 0; i < kParts; ++i) {
    const int current = i == currentPart_ ? 1 : 0;
    int position;
    if (!PartHasPatch(i))
      position = kNoPatch + current;
    else if (solo)
      position = (i == part ? kPlaying : kMuted) + kCurrentBit * current;
    else
      position = kPlaying + kCurrentBit * current;
    speakers_[i]->SetValue(position, true);
  }
}

// ---------------------------------------------------------------------------
// A part's patch.

void CGFLayerEditPerf::ShowRowPatch(int part, int v)
{
  if (v >= 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d", v);
    patchNo_[part]->SetText(text, true);
    const int b = PartParam(part, 0);
    GetBankName(b, text);
    bank_[part]->SetValue(b, true);
    bank_[part]->SetText(text, true);
    char name[kGFNameSize] = {};
    bool ok = false;
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      ok = synth_->getPatchName(b, v, name, 0);
    }
    if (!ok) VruTrace("getPatchName return == FALSE!");
    patchName_[part]->SetText(name, true);
    speakers_[part]->SetValue(((MuteMask() >> part) & 1) ? kMuted + kCurrentBit : kPlaying + kCurrentBit, true);
  } else {
    patchNo_[part]->SetText("--", true);
    bank_[part]->SetText("    ", true);
    patchName_[part]->SetText(kDashes, true);
    modified_[part]->SetText(" ", true);
    speakers_[part]->SetValue(kNoPatch + 1, true);
    zoneRedraw_ = kZoneAll;
  }
  UpdateEditMenuButton(kGFEditMenuPatch);
  UpdateEditMenuButton(kGFEditMenuWaveSeq);
  UpdateEditMenuButton(kGFEditMenuBack);
  ResetWaveSeqEditState();
  SyncPatchList(255);
}

void CGFLayerEditPerf::OnPatchNoDragged(int part, int value)
{
  const int v = value / 10;
  if (v == PartParam(currentPart_, 1)) return;
  if (!SetPartParam(currentPart_, 1, v)) VruTrace("setPartParameter was false");
  patchNo_[part]->SetValue(value, true);
  ShowRowPatch(part, value >= -9 ? v : -1);
}

void CGFLayerEditPerf::OnPatchNoTyped(const char* text)
{
  CVruCtrlCharEditText* field = patchNo_[currentPart_];
  int n = ParseTypedInt(text);
  if (n >= 0) {
    EnterEditNo4Part(text, 0, kGFPatchesPerBank - 1, currentPart_, 1, field, 2, false);
  } else {
    if (!SetPartParam(currentPart_, 1, -1)) VruTrace("setPartParameter was false");
    field->SetValue(-10, true);
    field->SetText("--", true);
  }
  if (n > kGFPatchesPerBank - 1) n = kGFPatchesPerBank - 1;
  ShowRowPatch(currentPart_, n >= 0 ? n : -1);
}

void CGFLayerEditPerf::TrackBankMenu(int part)
{
  CVruCtrlCharEditText* numberField = patchNo_[part];
  if (numberField->GetValue() < -9) return;  // no patch
  CVruPopupMenu* menu = GetMenuBankCmn();
  if (!menu) return;
  const int b = PartParam(part, 0);
  menu->CheckAllItems(false);
  menu->CheckItem(b, true);
  const VruRect& r = bank_[part]->GetRect();
  const int c = TrackMenu(menu, r.left, r.top);
  if (c < 0 || c >= kGFBankCount || c == b) return;
  SetPartParam(currentPart_, 0, c);
  char text[kGFNameSize];
  GetBankName(c, text);
  bank_[part]->SetValue(c, true);
  bank_[part]->SetText(text, true);
  char name[kGFNameSize] = {};
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->getPatchName(c, numberField->GetValue() / 10, name, 0);
  }
  patchName_[part]->SetText(name, true);
  ResetWaveSeqEditState();
  SyncPatchList(255);
}

// ---------------------------------------------------------------------------
// The patch list.

void CGFLayerEditPerf::OpenPatchList(int bank, int selection)
{
  if (!editor_) return;
  if (bank < 0) bank = PartParam(currentPart_, 0);
  if (selection < 0) selection = PartParam(currentPart_, 1) + 1;
  GFListRequest request;
  request.owner = this;
  request.kind = kGFListPatch;
  request.bankCount = kGFBankCount;
  request.bank = bank;
  request.itemCount = kGFPatchesPerBank + 1;
  request.selected = selection;
  request.buttons[0] = 2;
  request.buttons[1] = 2;
  request.buttons[2] = 0;
  editor_->RequestListLayer(request);
}

void CGFLayerEditPerf::OnLayerListOpened(CGFLayerList*)
{
  if (listButton_) listButton_->SetValue(1, true);
}

void CGFLayerEditPerf::OnLayerListClosed(CGFLayerList*)
{
  EndListAudition();
  if (listButton_) listButton_->SetValue(0, true);
}

void CGFLayerEditPerf::OnLayerListFill(CGFLayerList* list, int bank)
{
  if (!list) return;
  list->SetItemText(0, "---:No Patch");
  for (int k = 1; k <= kGFPatchesPerBank; ++k) {
    char name[kGFNameSize] = {};
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      synth_->getPatchName(bank, k - 1, name, 0);
    }
    char text[CGFLayerList::kTextSize];
    std::snprintf(text, sizeof text, "%03d:%s", k - 1, name);
    list->SetItemText(k, text);
  }
}

void CGFLayerEditPerf::OnLayerListBankButton(CGFLayerList* list, int bank)
{
  if (!list) return;
  list->SetBank(bank);
  if (bank == PartParam(currentPart_, 0)) {
    list->SelectItem(PartParam(currentPart_, 1) + 1);
  } else {
    list->SelectItem(-1);
    // Nothing is chosen in this bank: APPLY and OK have nothing to write.
    list->SetButtonValue(0, 2);
    list->SetButtonValue(1, 2);
  }
}

void CGFLayerEditPerf::OnLayerListItemPressed(CGFLayerList* list, int bank, int index)
{
  if (!list) return;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->auditionPatch(bank, index - 1, 60, 127);
    listAuditioning_ = true;
  }
  list->SelectItem(index);
  if (editor_ && editor_->GetListPage() == list && list->GetKind() == kGFListPatch &&
      index >= 0 && index < list->GetItemCount()) {
    list->SetButtonValue(0, 0);
    list->SetButtonValue(1, 0);
  }
}

void CGFLayerEditPerf::OnLayerListItemReleased(CGFLayerList*, int, int)
{
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  synth_->auditionPatch(0, 0, 60, 0);
  listAuditioning_ = false;
}

// A list closed (or a page left) while an item is held: its note ends too.
void CGFLayerEditPerf::EndListAudition()
{
  if (listAuditioning_) OnLayerListItemReleased(nullptr, 0, 0);
}

void CGFLayerEditPerf::OnLayerListClose(CGFLayerList*)
{
  if (editor_) editor_->RequestCloseListLayer();
}

void CGFLayerEditPerf::OnLayerListButton(CGFLayerList*, int button, int bank, int selected)
{
  if (button == 0 || button == 1) {
    // Item 0 is "no patch"; a cleared selection writes nothing.
    if (selected < 0 || selected > kGFPatchesPerBank) return;
    SetPartParam(currentPart_, 0, bank);
    SetPartParam(currentPart_, 1, selected - 1);
    RequestRefresh(false);
    if (button == 1 && editor_) editor_->RequestCloseListLayer();
  } else if (button == 2) {
    if (editor_) editor_->RequestCloseListLayer();
  }
}

// ---------------------------------------------------------------------------
// The page's own mouse: row gaps and the zone graph.

bool CGFLayerEditPerf::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned)
{
  for (int i = 0; i < kParts; ++i) {
    if (InRow(i, x, y)) {
      if (i != currentPart_) {
        SelectPart(i);
        SyncPatchList(255);
      }
      return true;
    }
    const bool keyLane = GFZoneKeyLaneAt(x, y) == i;
    const bool velocityLane = !keyLane && GFZoneVelocityLaneAt(x, y) == i;
    if (!keyLane && !velocityLane) continue;
    if (keyLane) {
      dragTarget_ = i;
      lastX_ = x;
      keyDrag_[i] = static_cast<float>(x);
      const int k = GFZoneKeyIndexAt(x);
      lowBound_ = 2 * k < PartParam(i, 5) + PartParam(i, 6);
    } else {
      dragTarget_ = i + 8;
      lastY_ = y;
      velocityDrag_[i] = static_cast<float>(y);
      const int v = GFZoneVelocityIndexAt(y);
      lowBound_ = 2 * v < PartParam(i, 7) + PartParam(i, 8);
    }
    CVruMouse::SetCapture(this, GetWindow());
    if (i != currentPart_) {
      SelectPart(i);
      SyncPatchList(255);
    }
    zoneRedraw_ = dragTarget_;
    ApplyZoneDrag(keyLane ? keyDrag_[i] : velocityDrag_[i], i);
    return true;
  }
  return false;
}

bool CGFLayerEditPerf::OnVruMouseLButtonDblClk(CVruMouse*, int x, int y, unsigned)
{
  bool handled = false;
  for (int i = 0; i < kParts && !handled; ++i) {
    if (InRow(i, x, y)) {
      if (PartHasPatch(i)) GoToPatchPage();
      handled = true;
    } else if (GFZoneKeyLaneAt(x, y) == i) {
      if (i != currentPart_) SelectPart(i);
      char text[16];
      GFNoteNameField(0, text);
      zones_[kGFZoneKeyLow]->SetValue(0, true);
      zones_[kGFZoneKeyLow]->SetText(text, true);
      GFNoteNameField(127, text);
      zones_[kGFZoneKeyHi]->SetValue(1270, true);
      zones_[kGFZoneKeyHi]->SetText(text, true);
      SetPartParam(i, 5, 0);
      SetPartParam(i, 6, 127);
      zoneRedraw_ = i;
      handled = true;
    } else if (GFZoneVelocityLaneAt(x, y) == i) {
      dragTarget_ = i + 8;
      if (i != currentPart_) SelectPart(i);
      char text[16];
      FormatNumberByWidth(text, 12, 1);
      zones_[kGFZoneVelLow]->SetValue(10, true);
      zones_[kGFZoneVelLow]->SetText(text, true);
      FormatNumberByWidth(text, 12, 127);
      zones_[kGFZoneVelHi]->SetValue(1270, true);
      zones_[kGFZoneVelHi]->SetText(text, true);
      SetPartParam(i, 7, 1);
      SetPartParam(i, 8, 127);
      zoneRedraw_ = i + 8;
      handled = true;
    }
  }
  if (x >= 206 && x < 249 && y >= 87 && y < 98) {
    EndAllTextEdits();
    RequestMode(kGFModeEditFx);
    handled = true;
  }
  return handled;
}

bool CGFLayerEditPerf::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  CVruMouse* mouse = CVruMouse::GetInstance();
  if (!mouse || mouse->GetCaptureTarget() != static_cast<CVruMouseGroup*>(this)) return false;
  if (dragTarget_ < 0 || dragTarget_ >= 16) return false;
  const int part = dragTarget_ % 8;
  float* position;
  float delta;
  if (dragTarget_ < 8) {
    delta = static_cast<float>(x - lastX_);
    lastX_ = x;
    position = &keyDrag_[part];
  } else {
    delta = static_cast<float>(y - lastY_);
    lastY_ = y;
    position = &velocityDrag_[part];
  }
  if (flags & kVruMouseShift) delta *= 0.1f;
  *position += delta;
  zoneRedraw_ = dragTarget_;
  ApplyZoneDrag(*position, part);
  return true;
}

bool CGFLayerEditPerf::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  CVruMouse* mouse = CVruMouse::GetInstance();
  if (!mouse || mouse->GetCaptureTarget() != static_cast<CVruMouseGroup*>(this)) return false;
  dragTarget_ = kZoneNone;
  CVruMouse::ReleaseCapture();
  return true;
}

bool CGFLayerEditPerf::OnVruMouseCaptureLost(CVruMouse*)
{
  dragTarget_ = kZoneNone;
  return true;
}
