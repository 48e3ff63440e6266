// The wave-sequence edit page's step menu (INSERT, DELETE), the wave list it
// owns (INSERT or REPLACE) and the audition of waves under the core lock.
#include <cstdio>

#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlScrollBar.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/editor/GFLayerEditWaveSeq.h"
#include "glideformer/editor/GFWaveSeqSteps.h"
#include "glideformer/shell/GFCore.h"

namespace {
constexpr int kAuditionBank = 10;  // any bank: only ROM waves are played
constexpr int kAuditionKey = 60;
constexpr int kWaveItems = 484;
}  // namespace

// ---------------------------------------------------------------------------
// The step menu.

bool CGFLayerEditWaveSeq::OnVruMouseRButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (!valid_) return false;
  return StepMenu(x, y, flags);
}

bool CGFLayerEditWaveSeq::StepMenu(int x, int y, unsigned flags)
{
  const int count = CountForLoops();
  int row = -1;
  for (int r = 0; r < kRows; ++r)
    if (x >= 15 && x <= 354 && y >= 62 + 12 * r && y <= 73 + 12 * r) {
      row = r;
      break;
    }
  if (row < 0) return false;
  if (!(top_ + row < count || count == 0 || IsSelectableEndRow(row))) return false;
  if (!(GetRowMark(row) && !(flags & kVruMouseCtrl))) SelectRow(row, flags, false);
  if (!stepMenu_) return false;
  stepMenu_->CheckAllItems(false);
  UpdateInsertDeleteMenu(row);
  const int choice = TrackMenu(stepMenu_, x, y);
  if (choice == 0)
    InsertStep(top_ + row, 0, count, false, true);
  else if (choice == 1)
    DeleteMarkedSteps();
  return true;
}

void CGFLayerEditWaveSeq::UpdateInsertDeleteMenu(int row)
{
  if (!stepMenu_) return;
  const GFStepMenuItems items = GFStepMenuAvailability(CountForLoops(), IsSelectableEndRow(row), MarkedCount());
  stepMenu_->EnableItem(0, items.insert);
  stepMenu_->EnableItem(1, items.remove);
}

GFSeqStep CGFLayerEditWaveSeq::NewStepValues(int position)
{
  GFSeqStep steps[kGFMaxSeqSteps];
  const int count = ReadSteps(steps);
  return GFNewStepValues(steps, count, position);
}

void CGFLayerEditWaveSeq::InsertStep(int position, int wave, int previousCount, bool useGivenWave, bool refresh)
{
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  GFSeqStep s = NewStepValues(position);
  if (useGivenWave) s.wave = wave;
  if (core_ && synth_) {
    // A position the synthesizer cannot take (-1 among them) is refused there.
    CGFCore::Guard guard(*core_);
    synth_->insertWaveSeqStep(bank, number, position, s.bank, s.wave, s.duration, s.crossfade, s.level, s.semi,
                              s.fine);
  }
  ShowCrossfadeColumn(true);
  CGFLayerList* list = editor_ ? editor_->GetListPage() : nullptr;
  const bool waveList = list && list->GetKind() == kGFListWave;
  if (previousCount == 0 && waveList && IsReplaceMode()) {
    list->SetButtonValue(0, 0);
    list->SetButtonValue(1, 0);
  }
  if (CountForLoops() >= kGFMaxSeqSteps && IsInsertMode() && list) list->SetWaveListMode(kGFWaveListReplace);
  if (refresh) RequestRefresh(false);
}

void CGFLayerEditWaveSeq::DeleteMarkedSteps()
{
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  int count = CountForLoops();
  int last = -1;
  for (int i = count - 1; i >= 0; --i) {
    if (!GetStepMark(i)) continue;
    if (GetWaveSeqValue(1) > 0 && graph_.lastShown >= count - 2) redrawAfterRefresh_ = true;
    Mark(i, false);
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      synth_->deleteWaveSeqStep(bank, number, i);
    }
    count = CountForLoops();
    anchor_ = i - 1 > 0 ? i - 1 : 0;
    last = i == count ? anchor_ : i;
    SetWaveSeqCurStep(last);
  }
  if (last < 0) return;
  if (top_ > 0 && top_ > count - 3) SetTop(count - 3 > 0 ? count - 3 : 0);
  SetWaveSeqTopStep(top_);
  for (int r = 0; r < kRows; ++r) MarkRow(r, false);
  Mark(last, true);
  MarkRow(last - top_, true);
  if (count == 0 && IsReplaceMode())
    if (CGFLayerList* list = editor_->GetListPage()) list->SetWaveListMode(kGFWaveListInsert);
  RequestRefresh(false);
}

void CGFLayerEditWaveSeq::AssignWaveToMarkedSteps(int wave, bool refresh)
{
  for (int s = 0; s < CountForLoops() && s < kMarks; ++s)
    if (GetStepMark(s)) SetStepParam(s, 1, wave);
  if (refresh) RequestRefresh(false);
}

// ---------------------------------------------------------------------------
// The wave list.

void CGFLayerEditWaveSeq::OpenWaveList(int selection)
{
  if (!editor_) return;
  const int count = CountForLoops();
  if (selection < 0) {
    const int step = MarkedCount() > 0 ? GetWaveSeqCurStep() : 0;
    const int wave = StepParam(step < 0 ? 0 : step, 1);
    selection = wave >= 32 && wave <= 515 ? wave - 32 : 0;
  }
  if (count == 0) {
    selection = 0;
    editor_->SetWaveListMode(kGFWaveListInsert);
  } else if (count >= kGFMaxSeqSteps) {
    editor_->SetWaveListMode(kGFWaveListReplace);
  }
  GFListRequest request;
  request.owner = this;
  request.kind = kGFListWave;
  request.bankCount = 1;
  request.bank = 0;
  request.itemCount = kWaveItems;
  request.selected = selection;
  editor_->RequestListLayer(request);
  if (buttons_[kGFWaveSeqList]) buttons_[kGFWaveSeqList]->SetValue(1, true);
  EnsureCurrentStepVisible();
}

void CGFLayerEditWaveSeq::CloseWaveList()
{
  if (IsInsertMode()) {
    ClearEndRowSelection();
    pagePending_ = true;
  }
  if (editor_) editor_->RequestCloseListLayer();
  if (buttons_[kGFWaveSeqList]) buttons_[kGFWaveSeqList]->SetValue(0, true);
}

void CGFLayerEditWaveSeq::OnLayerListOpened(CGFLayerList*)
{
  if (buttons_[kGFWaveSeqList]) buttons_[kGFWaveSeqList]->SetValue(1, true);
}

void CGFLayerEditWaveSeq::OnLayerListClosed(CGFLayerList*)
{
  // A list closed while an item is held: its note ends too.
  if (listAuditioning_) OnLayerListItemReleased(nullptr, 0, 0);
  if (buttons_[kGFWaveSeqList]) buttons_[kGFWaveSeqList]->SetValue(0, true);
}

void CGFLayerEditWaveSeq::OnLayerListClose(CGFLayerList*) { CloseWaveList(); }

void CGFLayerEditWaveSeq::OnLayerListFill(CGFLayerList* list, int bank)
{
  if (!list) return;
  for (int i = 0; i < kWaveItems; ++i) {
    char name[16] = {};
    WaveName(bank, i + 32, name);
    char text[CGFLayerList::kTextSize];
    std::snprintf(text, sizeof text, "%03d:%s", i + 32, name);
    list->SetItemText(i, text);
  }
}

void CGFLayerEditWaveSeq::OnLayerListItemPressed(CGFLayerList* list, int, int index)
{
  CaptureAuditionTarget();
  AuditionWave(index + 32, 127);
  listAuditioning_ = true;
  if (list) list->SelectItem(index);
}

void CGFLayerEditWaveSeq::OnLayerListItemReleased(CGFLayerList*, int, int)
{
  AuditionWave(0, 0);
  listAuditioning_ = false;
}

void CGFLayerEditWaveSeq::OnLayerListButton(CGFLayerList* list, int button, int, int selected)
{
  if (!valid_ || !list) return;
  if (button == 0 || button == 1) {
    // A cleared selection or a place beyond the waves chooses nothing.
    if (selected < 0 || selected >= kWaveItems) return;
    if (list->GetWaveListModeField() == kGFWaveListInsert)
      InsertStep(MarkedCount() > 0 ? GetWaveSeqCurStep() : -1, selected + 32, CountForLoops(), true, true);
    else
      AssignWaveToMarkedSteps(selected + 32, true);
    if (button == 1) CloseWaveList();
  } else if (button == 2) {
    CloseWaveList();
  }
}

void CGFLayerEditWaveSeq::OnWaveListModeChanged(int mode)
{
  if (!valid_) return;
  const int count = CountForLoops();
  CGFLayerList* list = editor_ ? editor_->GetListPage() : nullptr;
  const bool waveList = list && list->GetKind() == kGFListWave;
  if (mode == kGFWaveListInsert) {
    if (waveList && (count == 0 || count >= kGFMaxSeqSteps)) {
      const int value = count == 0 ? 0 : 2;
      list->SetButtonValue(0, value);
      list->SetButtonValue(1, value);
    }
    SelectRow(GetWaveSeqCurStep() - top_, 0, false);
  } else {
    if (waveList && (count == 0 || count >= kGFMaxSeqSteps)) {
      const int value = count == 0 ? 2 : 0;
      list->SetButtonValue(0, value);
      list->SetButtonValue(1, value);
    }
    ClearEndRowSelection();
    SelectRow(GetWaveSeqCurStep() - top_, 0, false);
  }
}

// ---------------------------------------------------------------------------
// The audition.

void CGFLayerEditWaveSeq::AuditionWave(int wave, int velocity)
{
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  if (velocity > 0)
    synth_->auditionWave(kAuditionBank, wave, kAuditionKey, velocity);
  else
    synth_->auditionWave(0, 0, kAuditionKey, 0);
}

void CGFLayerEditWaveSeq::CaptureAuditionTarget()
{
  if (auditioning_) return;  // the target of the running audition stays
  capPatchBank_ = GetPatchBankOfPart();
  capPatchNo_ = GetPatchNoOfPart();
  GetEditedWaveSeq(&capSeqBank_, &capSeqNo_);
  capCount_ = CountForLoops();
}

void CGFLayerEditWaveSeq::StartStepAudition(int step)
{
  if (!GetWaveSeqButton4State()) return;
  const int count = CountForLoops();
  if (count <= 0 || step < 0 || step >= count) return;
  CaptureAuditionTarget();
  AuditionWave(StepParam(step, 1), 127);
  auditioning_ = true;
}

bool CGFLayerEditWaveSeq::StopAudition()
{
  if (!auditioning_) return false;
  auditioning_ = false;
  AuditionWave(0, 0);
  return true;
}
