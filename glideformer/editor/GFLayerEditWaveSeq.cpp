#include "glideformer/editor/GFLayerEditWaveSeq.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlScrollBar.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/editor/GFWaveSeqSteps.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int32_t kIdSpeaker = GFFourCC("swsW");
constexpr int32_t kIdHeader = GFFourCC("teww");
constexpr int32_t kIdLoop = GFFourCC("tewi");
constexpr int32_t kIdScroll = GFFourCC("sbws");
constexpr int32_t kIdButton = GFFourCC("ewbt");
constexpr int32_t kColumnIds[kGFColCount] = {GFFourCC("tews"), GFFourCC("tewb"), GFFourCC("tewn"),
                                             GFFourCC("tewp"), GFFourCC("tewd"), GFFourCC("tewx"),
                                             GFFourCC("tewl"), GFFourCC("tewS"), GFFourCC("tewf")};
constexpr uint32_t kFieldColour = 0xFFFF0077u;
constexpr uint32_t kMarkColour = 0xFF3345A3u;
constexpr int kBmpFontFieldWhite = 27;
constexpr int kBmpSpeaker = 68;

// The step table's columns: position, width, fonts, range and step.
struct ColumnSpec {
  int x, columns, normal, selected, minimum, maximum, step;
  const char* name;
};
const ColumnSpec kColumns[kGFColCount] = {
    {28, 3, kGFBmpFontLabel, kGFBmpFontWhite, 10, 2569, 10, "Step"},
    {52, 5, kGFBmpFontField, kBmpFontFieldWhite, 0, 1, 1, "Bank"},
    {88, 3, kGFBmpFontField, kBmpFontFieldWhite, 320, 5159, 10, "No"},
    {112, 10, kGFBmpFontField, kBmpFontFieldWhite, 0, 1, 1, "Wavname"},
    {208, 4, kGFBmpFontField, kBmpFontFieldWhite, 10, 5009, 10, "Duration"},
    {244, 3, kGFBmpFontField, kBmpFontFieldWhite, 0, 9989, 10, "Xfade"},
    {274, 2, kGFBmpFontField, kBmpFontFieldWhite, 0, 999, 10, "Level"},
    {298, 3, kGFBmpFontField, kBmpFontFieldWhite, -249, 249, 10, "Semi"},
    {328, 3, kGFBmpFontField, kBmpFontFieldWhite, -999, 999, 10, "Fine"},
};
// The step parameter a column edits (-1: none).
constexpr int kColumnParam[kGFColCount] = {-1, 0, 1, -1, 4, 5, 6, 2, 3};
// Blanks of an empty row, by column.
const char* const kBlanks[kGFColCount] = {"   ", "     ", "   ", "          ", "    ", "   ", "  ", "   ", "   "};

struct HeaderSpec {
  int x, columns, normal, selected, minimum, maximum, step;
};
const HeaderSpec kHeader[5] = {
    {10, 5, kGFBmpFontField, kGFBmpFontSelected, 0, 1, 1},
    {46, 3, kGFBmpFontField, kGFBmpFontSelected, 0, 319, 10},
    {76, 7, kGFBmpFontField, kGFBmpFontSelected, 0, 1, 1},
    {70, 1, kGFBmpFontLabel, kGFBmpFontWhite, 0, 1, 1},
    {118, 1, kGFBmpFontLabel, kGFBmpFontWhite, 0, 1, 1},
};

struct LoopSpec {
  int x, y, columns, minimum, maximum;
};
const LoopSpec kLoop[kGFLoopFieldCount] = {
    {388, 92, 15, 0, 1},     {448, 32, 5, 0, 1},      {448, 104, 5, -1279, 1279}, {448, 34, 5, 0, 1},
    {448, 20, 5, 10, 2559},  {448, 44, 5, 10, 2559},  {448, 56, 5, 10, 2559},     {448, 68, 5, 0, 1279},
};

int RowY(int row) { return 64 + 12 * row; }
int Limit(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

CGFLayerEditWaveSeq::CGFLayerEditWaveSeq() = default;

CGFLayerEditWaveSeq::~CGFLayerEditWaveSeq() { DestroyControls(); }

// ---------------------------------------------------------------------------
// Sound data.

void CGFLayerEditWaveSeq::GetEditedWaveSeq(int* bank, int* number)
{
  if (auditioning_) {
    *bank = capSeqBank_;
    *number = capSeqNo_;
    return;
  }
  *bank = *number = kGFBadValue;
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  const int b = core_->GetBank(), p = core_->GetProgram(), part = GetCurrentPart();
  const int patchBank = synth_->getPartParameter(b, p, part, 0, 0);
  const int patch = synth_->getPartParameter(b, p, part, 1, 0);
  *bank = synth_->getOscParameter(patchBank, patch, GetCurrentOsc(), 2, 0);
  *number = synth_->getOscParameter(patchBank, patch, GetCurrentOsc(), 3, 0);
}

int CGFLayerEditWaveSeq::GetEditedStepCount()
{
  if (auditioning_) return capCount_;
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  if (!core_ || !synth_) return -1;
  CGFCore::Guard guard(*core_);
  return GFWaveSeqStepCount(*synth_, bank, number);
}

int CGFLayerEditWaveSeq::GetPatchBankOfPart()
{
  if (auditioning_) return capPatchBank_;
  if (!core_ || !synth_) return kGFBadValue;
  CGFCore::Guard guard(*core_);
  return synth_->getPartParameter(core_->GetBank(), core_->GetProgram(), GetCurrentPart(), 0, 0);
}

int CGFLayerEditWaveSeq::GetPatchNoOfPart()
{
  if (auditioning_) return capPatchNo_;
  if (!core_ || !synth_) return kGFBadValue;
  CGFCore::Guard guard(*core_);
  return synth_->getPartParameter(core_->GetBank(), core_->GetProgram(), GetCurrentPart(), 1, 0);
}

int CGFLayerEditWaveSeq::StepParam(int step, int param)
{
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  if (!core_ || !synth_ || step < 0) return kGFBadValue;
  CGFCore::Guard guard(*core_);
  return synth_->getWaveSeqStepParameter(bank, number, step, param, 0);
}

bool CGFLayerEditWaveSeq::SetStepParam(int step, int param, int value)
{
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  if (!core_ || !synth_) return false;
  CGFCore::Guard guard(*core_);
  return synth_->setWaveSeqStepParameter(bank, number, step, param, value);
}

int CGFLayerEditWaveSeq::SeqParam(int param)
{
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  if (!core_ || !synth_) return kGFBadValue;
  CGFCore::Guard guard(*core_);
  return synth_->getWaveSeqParameter(bank, number, param, 0);
}

bool CGFLayerEditWaveSeq::SetSeqParam(int param, int value)
{
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  if (!core_ || !synth_) return false;
  CGFCore::Guard guard(*core_);
  return synth_->setWaveSeqParameter(bank, number, param, value);
}

void CGFLayerEditWaveSeq::WaveName(int bank, int wave, char* buffer)
{
  buffer[0] = '\0';
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  synth_->getWaveName(bank, wave, buffer, 0);
}

int CGFLayerEditWaveSeq::SelectedStep()
{
  if (!core_ || !synth_) return -1;
  CGFCore::Guard guard(*core_);
  return synth_->getCurrentWaveSeqStep();
}

int CGFLayerEditWaveSeq::ReadSteps(GFSeqStep* steps)
{
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  if (!core_ || !synth_) return 0;
  CGFCore::Guard guard(*core_);
  const int count = GFReadWaveSeqSteps(*synth_, bank, number, steps);
  // While an audition holds the target, the count is the captured one.
  const int limit = GetEditedStepCount();
  return count < 0 ? 0 : (limit >= 0 && limit < count ? limit : count);
}

// ---------------------------------------------------------------------------
// Lifecycle.

bool CGFLayerEditWaveSeq::CreateSwitch()
{
  for (int r = 0; r < kRows; ++r) {
    // Hidden until the first refresh sets them.
    speakers_[r] = GFMakeSwitch(this, 15, 62 + 12 * r, kBmpSpeaker, 6, kIdSpeaker, r, false);
    if (!speakers_[r]) {
      VruTrace("CGFLayerEditWaveSeq::CreateSwitch() - %s", "Failed to create Switch Speaker.");
      return false;
    }
  }
  return true;
}

bool CGFLayerEditWaveSeq::CreateColumn(int column)
{
  const ColumnSpec& c = kColumns[column];
  for (int r = 0; r < kRows; ++r) {
    GFFieldSpec spec{c.x, RowY(r), c.columns, c.normal, c.selected, c.minimum, c.maximum, c.step, kFieldColour};
    columns_[column][r] = GFMakeField(this, spec, kColumnIds[column], r);
    if (!columns_[column][r]) {
      VruTrace("CGFLayerEditWaveSeq::CreateChrEdtTxt%s() - Failed to create ChrEdtTxt %s.", c.name, c.name);
      return false;
    }
    // Numbers may be typed longer than the field shows; they are limited after.
    columns_[column][r]->SetMaxLength(8);
  }
  return true;
}

bool CGFLayerEditWaveSeq::CreateChrEdtTxtWave()
{
  for (int i = 0; i < 5; ++i) {
    const HeaderSpec& h = kHeader[i];
    GFFieldSpec spec{h.x, 35, h.columns, h.normal, h.selected, h.minimum, h.maximum, h.step, kFieldColour};
    header_[i] = GFMakeField(this, spec, kIdHeader, i);
    if (!header_[i]) {
      VruTrace("CGFLayerEditWaveSeq::CreateChrEdtTxtWave() - %s", "Failed to create ChrEdtTxt Wave.");
      return false;
    }
  }
  // A typed number may be longer than its three places.
  header_[1]->SetMaxLength(8);
  return true;
}

bool CGFLayerEditWaveSeq::CreateChrEdtTxtInfo()
{
  for (int i = 0; i < kGFLoopFieldCount; ++i) {
    const LoopSpec& l = kLoop[i];
    GFFieldSpec spec{l.x, l.y, l.columns, kGFBmpFontField, kGFBmpFontSelected, l.minimum, l.maximum, 10, kFieldColour};
    loop_[i] = GFMakeField(this, spec, kIdLoop, i);
    if (!loop_[i]) {
      VruTrace("CGFLayerEditWaveSeq::CreateChrEdtTxtInfo() - %s", "Failed to create ChrEdtTxt Info.");
      return false;
    }
    loop_[i]->SetMaxLength(8);
  }
  loop_[3]->Hide(false);
  return true;
}

bool CGFLayerEditWaveSeq::CreateScrollBar()
{
  struct BarSpec {
    int x, y, w, h, arrows, vertical, maximum, page, line, pageStep;
  };
  const BarSpec bars[2] = {{354, 61, 12, 50, kGFBmpScrollVertical, 1, 4, 4, 1, 3},
                           {6, 227, 451, 12, kGFBmpScrollHorizontal, 0, 475, 475, 0, 0}};
  for (int i = 0; i < 2; ++i) {
    const BarSpec& b = bars[i];
    auto* bar = new (std::nothrow) CVruCtrlScrollBar();
    if (!bar) {
      VruTrace("CGFLayerEditWaveSeq::CreateScrollBar() - %s", "Failed to allocate memory for Scroll Bar.");
      return false;
    }
    CVruCtrlScrollBarParam param;
    param.x = b.x;
    param.y = b.y;
    param.width = b.w;
    param.height = b.h;
    param.buttons = Bitmap(b.arrows);
    // The panel behind the bar, at the bar's place in the window.
    param.background = Bitmap(kGFBmpPanel);
    param.backgroundX = kGFLowerX + b.x;
    param.backgroundY = kGFLowerY + b.y;
    param.vertical = b.vertical;
    param.minimum = 0;
    param.maximum = b.maximum;
    param.page = b.page;
    param.lineStep = b.line;
    param.pageStep = b.pageStep;
    param.trackColor = kMarkColour;
    if (!bar->Create(&param, kIdScroll, i) || !AddCtrl(bar, false)) {
      delete bar;
      VruTrace("CGFLayerEditWaveSeq::CreateScrollBar() - %s", "Failed to create Scroll Bar.");
      return false;
    }
    bar->Show(false);
    bar->SetListener(this);
    scrollBars_[i] = bar;
  }
  return true;
}

bool CGFLayerEditWaveSeq::CreateEditWavSeqButtons()
{
  struct ButtonSpec {
    int x, y, bitmap, values;
  };
  const ButtonSpec specs[4] = {{469, 227, 91, 2}, {458, 227, 92, 2}, {168, 49, 67, 3}, {4, 49, 105, 3}};
  for (int i = 0; i < 4; ++i) {
    CVruCtrlButtonParam param;
    param.x = specs[i].x;
    param.y = specs[i].y;
    param.bitmap = Bitmap(specs[i].bitmap);
    param.count = specs[i].values;
    buttons_[i] = MakeButton(param, kIdButton, i, true);
    if (!buttons_[i]) {
      VruTrace("CGFLayerEditWaveSeq::CreateEditWavSeqButtons() - %s", "Failed to create edit wavseq button.");
      return false;
    }
  }
  return true;
}

bool CGFLayerEditWaveSeq::CreateMenuInsertDelete()
{
  try {
    static const char* const kItems[2] = {"INSERT", "DELETE"};
    stepMenu_ = GFMakeMenu(kItems, 2, "Failed to allocate Menu InsertDelete instance.",
                           "Failed to create Menu InsertDelete.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditWaveSeq::CreateMenuInsertDelete() - %s", e);
    return false;
  }
}

bool CGFLayerEditWaveSeq::OnCreate()
{
  const char* failure = nullptr;
  if (!CGFLayerEditBase::OnCreate()) {
    failure = "Failed to call CGFLayerEditBase::OnCreate().";
  } else if (!CreateSwitch()) {
    failure = "Failed to create switch.";
  } else if (!CreateChrEdtTxtWave()) {
    failure = "Failed to create ChrEdtTxt Wave.";
  } else {
    static const char* const kFailures[kGFColCount] = {
        "Failed to create ChrEdtTxt Step.",     "Failed to create ChrEdtTxt Bank.",
        "Failed to create ChrEdtTxt No.",       "Failed to create ChrEdtTxt Wavname.",
        "Failed to create ChrEdtTxt Duration.", "Failed to create ChrEdtTxt Xfade.",
        "Failed to create ChrEdtTxt Level.",    "Failed to create ChrEdtTxt Semi.",
        "Failed to create ChrEdtTxt Fine."};
    for (int c = 0; c < kGFColCount && !failure; ++c)
      if (!CreateColumn(c)) failure = kFailures[c];
    if (!failure) {
      if (!CreateChrEdtTxtInfo())
        failure = "Failed to create ChrEdtTxt Info.";
      else if (!CreateScrollBar())
        failure = "Failed to create Scroll Bar.";
      else if (!CreateEditWavSeqButtons())
        failure = "Failed to create edit wavseq buttons.";
      else if (!CreateMenuInsertDelete())
        failure = "Failed to create Menu InsertDelete.";
    }
  }
  if (failure) {
    VruTrace("%s", failure);
    return false;
  }
  if (editor_) {
    top_ = GetWaveSeqTopStep();
    if (top_ < 0 || top_ >= kMarks) top_ = 0;
    graph_.ratio = editor_->waveSeqScrollRatio_;
    graph_.zoom = editor_->waveSeqZoomLevel_;
    graph_.a = GetWaveSeqView1();
    graph_.b = GetWaveSeqView2();
    graph_.c = GetWaveSeqView3();
    graph_.d = GetWaveSeqView4();
  }
  return true;
}

void CGFLayerEditWaveSeq::DestroyControls()
{
  DestroyCtrl(stepMenu_);
  for (auto*& b : buttons_) DestroyCtrl(b);
  for (auto*& s : scrollBars_) DestroyCtrl(s);
  for (auto*& f : loop_) DestroyCtrl(f);
  for (int c = kGFColCount - 1; c >= 0; --c)
    for (auto*& f : columns_[c]) DestroyCtrl(f);
  for (auto*& f : header_) DestroyCtrl(f);
  for (auto*& s : speakers_) DestroyCtrl(s);
}

bool CGFLayerEditWaveSeq::OnDestroy()
{
  StopAudition();
  if (listAuditioning_) OnLayerListItemReleased(nullptr, 0, 0);
  if (CVruMouse* mouse = CVruMouse::GetInstance())
    if (mouse->GetCaptureTarget() == static_cast<CVruMouseGroup*>(this)) CVruMouse::ReleaseCapture();
  DestroyControls();
  return CGFLayerEditBase::OnDestroy();
}

void CGFLayerEditWaveSeq::HandleProgramChanged(int program)
{
  for (auto* bar : scrollBars_)
    if (bar) bar->SetValue(0, true);
  top_ = 0;
  SetWaveSeqTopStep(0);
  graph_.zoom = 0;
  keepListButtons_ = true;
  if (CVruKey* key = CVruKey::GetInstance())
    if (dynamic_cast<CVruCtrl*>(key->GetFocusedListener())) CVruKey::ReleaseFocus();
  CGFLayerEditBase::HandleProgramChanged(program);
}

void CGFLayerEditWaveSeq::EndAllTextEdits()
{
  for (auto* f : header_)
    if (f) f->EndEdit();
  for (auto& column : columns_)
    for (auto* f : column)
      if (f) f->EndEdit();
  for (auto* f : loop_)
    if (f) f->EndEdit();
}

void CGFLayerEditWaveSeq::EndTypingBeforeLeaving() { EndAllTextEdits(); }
void CGFLayerEditWaveSeq::OnEditMenuPerform(int) { LeaveFor(kGFModeEditPerf); }
void CGFLayerEditWaveSeq::OnEditMenuPatch(int) { LeaveFor(kGFModeLastPatch); }
void CGFLayerEditWaveSeq::OnEditMenuEffects(int) { LeaveFor(kGFModeEditFx); }

void CGFLayerEditWaveSeq::OnWaveSeqParamModified(int, int, bool modified)
{
  if (header_[4]) header_[4]->SetText(modified ? "*" : " ", true);
}

// ---------------------------------------------------------------------------
// Modes and marks.

bool CGFLayerEditWaveSeq::IsInsertMode()
{
  return editor_ && editor_->GetListPage() && editor_->GetWaveListMode() == kGFWaveListInsert;
}

bool CGFLayerEditWaveSeq::IsReplaceMode()
{
  return editor_ && editor_->GetListPage() && editor_->GetWaveListMode() == kGFWaveListReplace;
}

bool CGFLayerEditWaveSeq::IsSelectableEndRow(int row)
{
  return row >= 0 && row < kRows && top_ + row == CountForLoops() && !IsReplaceMode();
}

int CGFLayerEditWaveSeq::MarkedCount()
{
  int n = 0;
  for (bool m : stepMarks_) n += m ? 1 : 0;
  return n;
}

void CGFLayerEditWaveSeq::Mark(int step, bool on)
{
  if (step < 0 || step >= kMarks) return;
  stepMarks_[step] = on;
  SetWaveSeqStepMark(step, on);
}

void CGFLayerEditWaveSeq::MarkRow(int row, bool on)
{
  if (row < 0 || row >= kRows) return;
  rowMarks_[row] = on;
  SetWaveSeqRowMark(row, on);
}

void CGFLayerEditWaveSeq::ClearMarks(int count)
{
  for (int r = 0; r < kRows; ++r) MarkRow(r, false);
  const int last = count >= kGFMaxSeqSteps ? kGFMaxSeqSteps - 1 : count;
  for (int s = 0; s <= last; ++s) Mark(s, false);
  markBelow_ = false;
}

void CGFLayerEditWaveSeq::TakeRowMarksFromSteps()
{
  for (int r = 0; r < kRows; ++r) MarkRow(r, GetStepMark(top_ + r));
  markBelow_ = IsInsertMode() && GetStepMark(top_ + kRows);
}

void CGFLayerEditWaveSeq::SetTop(int top)
{
  if (top < 0) top = 0;
  if (top > kMarks - 1) top = kMarks - 1;
  top_ = top;
  if (scrollBars_[0]) scrollBars_[0]->SetValue(top, true);
  SetWaveSeqValue(top, 0);
  TakeRowMarksFromSteps();
}

bool CGFLayerEditWaveSeq::SelectRow(int row, unsigned flags, bool keepGraph)
{
  const int count = CountForLoops();
  const int step = top_ + row;
  const bool conditions = !IsInsertMode() && !IsSelectableEndRow(row) && !endSelected_;
  bool unmarked = false;
  if (flags == kVruMouseCtrl && conditions) {
    const bool on = !GetStepMark(step);
    MarkRow(row, on);
    Mark(step, on);
    unmarked = !on;
    anchor_ = step;
    SetWaveSeqCurStep(step);
  } else if (flags == kVruMouseShift && conditions) {
    const int lo = anchor_ < step ? anchor_ : step, hi = anchor_ < step ? step : anchor_;
    for (int r = 0; r < kRows; ++r) MarkRow(r, top_ + r >= lo && top_ + r <= hi);
    for (int s = 0; s < count && s < kMarks; ++s) {
      const bool inside = s >= lo && s <= hi;
      Mark(s, inside);
      if (inside) SetWaveSeqCurStep(s);
    }
  } else {
    ClearMarks(count);
    MarkRow(row, true);
    Mark(step, true);
    endSelected_ = false;
    anchor_ = step;
    SetWaveSeqCurStep(step);
  }
  markBelow_ = IsInsertMode() && GetStepMark(top_ + kRows);
  pagePending_ = true;
  if (!keepGraph && count > 0) {
    const int scroll = GraphScrollForStep(step);
    if (scroll != -1) {
      if (scrollBars_[1]) scrollBars_[1]->SetValue(scroll, true);
      SetWaveSeqValue(scroll, 1);
      graphDirty_ = true;
    }
  }
  if (row >= 0 && row < kRows && step == count && !IsReplaceMode() && editor_ && !editor_->GetListPage())
    endSelected_ = true;
  return unmarked;
}

void CGFLayerEditWaveSeq::ClearEndRowSelection()
{
  const int count = CountForLoops();
  if (GetWaveSeqCurStep() != count || count < 1) return;
  Mark(count, false);
  const int row = count - 1 - top_;
  if (!GetRowMark(row)) SelectRow(row, 0, false);
}

void CGFLayerEditWaveSeq::ToggleSelectedStep(int row)
{
  for (auto* s : speakers_)
    if (s) s->SetValue(4, true);
  const int step = top_ + row + 1;
  if (!core_ || !synth_) return;
  const bool same = SelectedStep() == step;
  {
    CGFCore::Guard guard(*core_);
    synth_->setCurrentWaveSeqStep(same ? -1 : step);
  }
  if (!same && speakers_[row]) speakers_[row]->SetValue(GetRowMark(row) ? 3 : 1, true);
}

void CGFLayerEditWaveSeq::EnsureCurrentStepVisible()
{
  const int c = GetWaveSeqCurStep();
  if (c < top_)
    SetTop(c - 1 > 0 ? c - 1 : 0);
  else if (c > top_ + kRows - 1)
    SetTop(c - (kRows - 1));
  SetWaveSeqTopStep(top_);
  if (!GetRowMark(c - top_)) SelectRow(c - top_, 0, false);
}

int CGFLayerEditWaveSeq::ScrollTableToStep(int step)
{
  if (step < top_)
    SetTop(step);
  else if (step > top_ + kRows - 1)
    SetTop(step - (kRows - 1));
  SetWaveSeqTopStep(top_);
  return step - top_;
}

// ---------------------------------------------------------------------------
// Refresh.

void CGFLayerEditWaveSeq::DrawStaticTexts()
{
  DrawLcdString(0, 1, "Bank  No  Wave Name", 19, kGFBmpFontWhite, -6);
  const char* columns = "   Step Bank  No  WaveName        Dur XFade Lev Semi Fine";
  DrawLcdString(2, 0, columns, static_cast<int>(std::strlen(columns)), kGFBmpFontWhite, -1);
  const struct {
    int row;
    const char* text;
  } labels[] = {{0, "Start Step:"}, {1, "Loop Dir:"}, {2, "Start:"},      {3, "End:"},
                {4, "Repeats:"},    {5, "Mod Source:"}, {7, "Mod Amount:"}};
  for (const auto& l : labels)
    DrawLcdString(l.row, 62, l.text, static_cast<int>(std::strlen(l.text)), kGFBmpFontBlue, -9);
  if (CVruOffscreenContext* ctx = GetOffscreenContext()) {
    ctx->SetPenColor(kMarkColour);
    ctx->SetPenWidth(1.0f);
    ctx->DrawRect(10, 61, 345, 50);
    ctx->DrawRect(6, 116, 475, 112);
  }
}

void CGFLayerEditWaveSeq::DrawRowMarks()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  const bool insert = IsInsertMode();
  if (ctx) {
    if (!insert) {
      ctx->SetFillColor(kMarkColour);
      for (int r = 0; r < kRows; ++r) {
        if (rowMarks_[r])
          ctx->FillRect(13, 62 + 12 * r, 339, 11);
        else
          ctx->ClearRect(13, 62 + 12 * r, 339, 11);
      }
    } else {
      ctx->SetFillColor(0xFFFFFFFFu);
      const int ys[5] = {62, 73, 85, 97, 109};
      for (int i = 0; i < 5; ++i) {
        const bool on = i < kRows ? rowMarks_[i] : markBelow_;
        if (on)
          ctx->FillRect(23, ys[i], 329, 1);
        else
          ctx->ClearRect(23, ys[i], 329, 1);
      }
    }
  }
  for (int r = 0; r < kRows; ++r) {
    const bool lit = rowMarks_[r] && !insert;
    for (int c = 0; c < kGFColCount; ++c) {
      CVruCtrlCharEditText* f = columns_[c][r];
      if (!f) continue;
      if (lit) {
        CVruBmp* white = Bitmap(c <= kGFColBank ? kGFBmpFontWhite : kBmpFontFieldWhite);
        f->SetCharBitmap(white);
        f->SetSelectedCharBitmap(white);
        f->SetBackColor(kMarkColour);
      } else {
        CVruBmp* normal = Bitmap(c == kGFColStep ? kGFBmpFontLabel : kGFBmpFontField);
        f->SetCharBitmap(normal);
        f->SetSelectedCharBitmap(c == kGFColName ? Bitmap(kBmpFontFieldWhite) : normal);
        f->SetBackColor(0u);
      }
    }
  }
}

void CGFLayerEditWaveSeq::ShowRow(int row, int count)
{
  const int s = top_ + row;
  char text[32];
  if (s < count) {
    const int selected = SelectedStep();
    const bool sounding = selected == s + 1 || selected == -1;
    speakers_[row]->SetValue((sounding ? 1 : 0) + (rowMarks_[row] && !IsInsertMode() ? 2 : 0), false);
    std::snprintf(text, sizeof text, "%3d", s + 1);
    columns_[kGFColStep][row]->SetValue(s + 1, false);
    columns_[kGFColStep][row]->SetText(text, false);
    const int bank = StepParam(s, 0), wave = StepParam(s, 1);
    columns_[kGFColBank][row]->SetValue(bank, false);
    columns_[kGFColBank][row]->SetText("ROM  ", false);
    std::snprintf(text, sizeof text, "%3d", wave);
    columns_[kGFColWave][row]->SetValue(wave * 10, false);
    columns_[kGFColWave][row]->SetText(text, false);
    WaveName(bank, wave, text);
    columns_[kGFColName][row]->SetText(text, false);
    const int duration = StepParam(s, 4);
    if (duration >= 500)
      std::snprintf(text, sizeof text, "Gate");
    else
      std::snprintf(text, sizeof text, "%4d", duration);
    columns_[kGFColDuration][row]->SetValue(duration * 10, false);
    columns_[kGFColDuration][row]->SetText(text, false);
    const int crossfade = StepParam(s, 5);
    std::snprintf(text, sizeof text, "%3d", crossfade);
    columns_[kGFColCrossfade][row]->SetValue(crossfade * 10, false);
    columns_[kGFColCrossfade][row]->SetText(text, false);
    const int level = StepParam(s, 6);
    std::snprintf(text, sizeof text, "%2d", level);
    columns_[kGFColLevel][row]->SetValue(level * 10, false);
    columns_[kGFColLevel][row]->SetText(text, false);
    const int semi = StepParam(s, 2), fine = StepParam(s, 3);
    columns_[kGFColSemi][row]->SetValue(semi * 10, false);
    columns_[kGFColSemi][row]->SetText(FormatNumberText(semi, text, 3), false);
    columns_[kGFColFine][row]->SetValue(fine * 10, false);
    columns_[kGFColFine][row]->SetText(FormatNumberText(fine, text, 3), false);
  } else {
    speakers_[row]->SetValue(4, false);
    for (int c = 0; c < kGFColCount; ++c) columns_[c][row]->SetText(kBlanks[c], false);
    columns_[kGFColStep][row]->SetText(s == count ? "END" : "   ", false);
  }
}

void CGFLayerEditWaveSeq::ShowRepeats(int v, bool redraw)
{
  char text[32];
  GetRepeatsText(v, text);
  PadLeft(text, 2);
  loop_[kGFLoopRepeats]->SetValue(v * 10, redraw);
  loop_[kGFLoopRepeats]->SetText(text, redraw);
}

void CGFLayerEditWaveSeq::ShowLoopFields()
{
  char text[32];
  const int source = SeqParam(5);
  GetModSourceName(source, text, true);
  loop_[kGFLoopModSource]->SetValue(source, false);
  loop_[kGFLoopModSource]->SetText(text, false);
  const int dir = SeqParam(2);
  loop_[kGFLoopDir]->SetValue(dir, false);
  loop_[kGFLoopDir]->SetText(dir == 0 ? "  FOR" : dir == 1 ? "  B/F" : "err", false);
  const int amount = SeqParam(6);
  loop_[kGFLoopModAmount]->SetValue(amount * 10, false);
  loop_[kGFLoopModAmount]->SetText(FormatNumberText(amount, text, 5), false);
  const struct {
    int field, param;
  } fromOne[] = {{kGFLoopStartStep, 4}, {kGFLoopStart, 0}, {kGFLoopEnd, 1}};
  for (const auto& f : fromOne) {
    const int v = SeqParam(f.param) + 1;
    FormatNumberByWidth(text, 5, v);
    loop_[f.field]->SetValue(v * 10, false);
    loop_[f.field]->SetText(text, false);
  }
  ShowRepeats(SeqParam(3), false);
}

void CGFLayerEditWaveSeq::ShowHeader(int bank, int number)
{
  char text[32];
  const bool bankOk = bank >= 0 && bank < kGFBankCount;
  header_[0]->SetValue(bankOk ? bank : 0, false);
  if (bankOk)
    GetBankName(bank, text);
  else
    std::snprintf(text, sizeof text, "     ");
  header_[0]->SetText(text, false);
  if (bankOk) {
    std::snprintf(text, sizeof text, "%3d", number);
    header_[1]->SetValue(number * 10, false);
    header_[1]->SetText(text, false);
  } else {
    header_[1]->SetText("   ", false);
  }
  char name[16] = {};
  WaveName(bank, number, name);
  StripWaveSeqMark(name, number);
  TrimName(name, 7);
  header_[2]->SetText(name, false);
  header_[3]->SetText(valid_ ? "*" : " ", false);
  bool unchanged = true;
  if (core_ && synth_ && bankOk) {
    CGFCore::Guard guard(*core_);
    unchanged = synth_->isWaveSeqEditUnchanged(bank, number);
  }
  header_[4]->SetText(unchanged ? " " : "*", false);
  for (auto* f : header_) f->Redraw(true, false);
}

void CGFLayerEditWaveSeq::UpdateEditMenuButtons(int bank, int number)
{
  const bool bankOk = bank >= 0 && bank < kGFBankCount;
  const bool seq = number >= 0 && number <= 31;
  SetEditMenuButtonValue(kGFEditMenuPatch, !seq && !bankOk ? kGFEditMenuUnavailable : kGFEditMenuAvailable, true);
  SetEditMenuButtonValue(kGFEditMenuWaveSeq, kGFEditMenuCurrent, true);
  int back = kGFEditMenuUnavailable;
  if (IsEditMode(false)) {
    if (IsPatchMode(false))
      back = bankOk ? kGFEditMenuAvailable : kGFEditMenuUnavailable;
    else
      back = kGFEditMenuAvailable;
  }
  SetEditMenuButtonValue(kGFEditMenuBack, back, true);
}

void CGFLayerEditWaveSeq::ShowCrossfadeColumn(bool redraw)
{
  const int count = CountForLoops();
  char text[16];
  for (int r = 0; r < kRows; ++r) {
    if (top_ + r >= count) continue;
    const int crossfade = StepParam(top_ + r, 5);
    std::snprintf(text, sizeof text, "%3d", crossfade);
    columns_[kGFColCrossfade][r]->SetValue(crossfade * 10, redraw);
    columns_[kGFColCrossfade][r]->SetText(text, redraw);
  }
}

void CGFLayerEditWaveSeq::DoRefresh()
{
  CGFLayerEditBase::DoRefresh();
  if (!refreshedOnce_) {
    refreshedOnce_ = true;
    ClearEndRowSelection();
  }
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  const int count = GetEditedStepCount();
  for (int s = 0; s < kMarks; ++s) stepMarks_[s] = GetWaveSeqStepMark(s);
  for (int r = 0; r < kRows; ++r) rowMarks_[r] = GetWaveSeqRowMark(r);
  markBelow_ = IsInsertMode() && GetStepMark(top_ + kRows);
  DrawRowMarks();
  CGFLayerList* list = editor_ ? editor_->GetListPage() : nullptr;
  const bool waveList = list && list->GetKind() == kGFListWave;
  valid_ = GFIsWaveSeqRef(bank, number) && count >= 0;
  if (valid_) {
    if (!keepListButtons_ && waveList) {
      list->SetButtonValue(0, 0);
      list->SetButtonValue(1, 0);
    } else {
      keepListButtons_ = false;
    }
    for (int r = 0; r < kRows; ++r) ShowRow(r, count);
    ShowLoopFields();
    if (CVruCtrlScrollBar* bar = scrollBars_[0]) {
      if (count <= kRows && top_ == 0) {
        bar->SetMax(0);
        bar->SetPageSize(count, false);
        bar->SetPageStep(0);
      } else {
        bar->SetMax(count - 3);
        bar->SetPageSize(kRows, false);
        bar->SetPageStep(3);
      }
      bar->Redraw(true, false);
    }
  } else {
    if (waveList) {
      list->SetButtonValue(0, 2);
      list->SetButtonValue(1, 2);
    }
    for (int r = 0; r < kRows; ++r) {
      speakers_[r]->SetValue(4, false);
      for (int c = 0; c < kGFColCount; ++c) columns_[c][r]->SetText(kBlanks[c], false);
    }
    for (auto* f : loop_) f->SetText("    ", false);
    if (bank < 0 || bank >= kGFBankCount)
      DrawLcdString(11, 17, "no patch is assigned to the selected part", 41, kGFBmpFontLabel, 0);
    else
      DrawLcdString(11, 17, "    this wave is not a wave sequence", 36, kGFBmpFontLabel, 0);
  }
  for (auto* s : speakers_) {
    s->Show(false);
    s->Redraw(true, false);
  }
  for (auto& column : columns_)
    for (auto* f : column) f->Redraw(true, false);
  for (auto* f : loop_) f->Redraw(true, false);
  ShowHeader(bank, number);
  UpdateEditMenuButtons(bank, number);
  const int zoomLook = valid_ && count == 0 ? 2 : 0;
  buttons_[kGFWaveSeqZoomIn]->SetValue(zoomLook, true);
  buttons_[kGFWaveSeqZoomOut]->SetValue(zoomLook, true);
  buttons_[kGFWaveSeqAudition]->SetValue(GetWaveSeqButton4State() ? 1 : 0, true);
  for (auto* b : buttons_) b->Redraw(true, false);
  DrawStaticTexts();
  graph_.a = GetWaveSeqView1();
  graph_.b = GetWaveSeqView2();
  graph_.c = GetWaveSeqView3();
  graph_.d = GetWaveSeqView4();
  DrawGraph();
  scrollBars_[0]->SetValue(GetWaveSeqValue(0), true);
  scrollBars_[1]->SetValue(GetWaveSeqValue(1), true);
  for (auto* bar : scrollBars_) bar->Redraw(true, false);
  if (redrawAfterRefresh_) {
    redrawAfterRefresh_ = false;
    DrawGraph();
  }
}

void CGFLayerEditWaveSeq::TickControls(int elapsedMs)
{
  for (auto* s : speakers_)
    if (s) s->OnIdle(elapsedMs);
  for (auto* f : header_)
    if (f) f->OnIdle(elapsedMs);
  for (auto& column : columns_)
    for (auto* f : column)
      if (f) f->OnIdle(elapsedMs);
  for (auto* f : loop_)
    if (f) f->OnIdle(elapsedMs);
  for (auto* bar : scrollBars_)
    if (bar) bar->OnIdle(elapsedMs);
  for (auto* b : buttons_)
    if (b) b->OnIdle(elapsedMs);
}

void CGFLayerEditWaveSeq::OnIdle(int elapsedMs)
{
  CGFLayerEditBase::OnIdle(elapsedMs);
  if (pagePending_) {
    pagePending_ = false;
    RequestRefresh(true);
  }
  TickControls(elapsedMs);
  bool drawn = false;
  if (graphDirty_) {
    graphDirty_ = false;
    DrawGraph();
    drawn = true;
  }
  if (graph_.zoomChanged) {
    // The first draw put the scroll value at its place for the new scale.
    graph_.zoomChanged = false;
    DrawGraph();
    drawn = true;
  }
  if (drawn) InvalidateArea(7, 117, 473, 110);
}

// ---------------------------------------------------------------------------
// Controls.

CVruCtrlCharEditText* CGFLayerEditWaveSeq::GetRowField(int column, int row) const
{
  return column >= 0 && column < kGFColCount && row >= 0 && row < kRows ? columns_[column][row] : nullptr;
}

int CGFLayerEditWaveSeq::RowOf(const CVruCtrl* ctrl, int* column)
{
  *column = -1;
  if (!ctrl) return -1;
  for (int c = 0; c < kGFColCount; ++c)
    if (ctrl->GetId1() == kColumnIds[c]) {
      *column = c;
      const int row = ctrl->GetId2();
      return row >= 0 && row < kRows ? row : -1;
    }
  return -1;
}

void CGFLayerEditWaveSeq::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditBase::OnVruCtrlIntValueChanged(ctrl, value);
  if (!ctrl || !valid_) return;
  const int32_t id = ctrl->GetId1();
  const int index = ctrl->GetId2();
  if (id == kIdButton) {
    OnEditButton(index, value, false);
  } else if (id == kIdScroll) {
    OnScrollBarMoved(index, value);
  } else if (id == kIdHeader) {
    OnHeaderDragged(index, value);
  } else if (id == kIdLoop) {
    OnLoopFieldDragged(index, value);
  } else {
    int column;
    const int row = RowOf(ctrl, &column);
    if (row >= 0) OnStepFieldDragged(column, row, value);
  }
}

void CGFLayerEditWaveSeq::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  const char* text = static_cast<const char*>(value);
  if (!ctrl || !text || !valid_) return;
  if (ctrl->GetId1() == kIdHeader) {
    OnHeaderTyped(ctrl->GetId2(), text);
  } else if (ctrl->GetId1() == kIdLoop) {
    OnLoopFieldTyped(ctrl->GetId2(), text);
  } else {
    int column;
    const int row = RowOf(ctrl, &column);
    if (row >= 0) OnStepFieldTyped(column, row, text);
  }
}

bool CGFLayerEditWaveSeq::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int y, unsigned flags)
{
  if (!ctrl || !valid_) return false;
  const int32_t id = ctrl->GetId1();
  const int index = ctrl->GetId2();
  if (id == kIdSpeaker) {
    if (index < 0 || index >= kRows) return true;
    if (top_ + index + 1 <= CountForLoops()) {
      ToggleSelectedStep(index);
      if (GetRowMark(index) && !(flags & kVruMouseCtrl) && MarkedCount() <= 1)
        pagePending_ = true;
      else
        SelectRow(index, flags, false);
    }
    return true;
  }
  if (id == kIdHeader) {
    if (index == 0) {
      TrackHeaderBankMenu();
      return true;
    }
    return false;
  }
  if (id == kIdLoop) {
    if (index == kGFLoopModSource) {
      TrackModSourceMenu();
      return true;
    }
    if (index == kGFLoopDir) {
      ToggleLoopDir();
      return true;
    }
    return false;
  }
  int column;
  const int row = RowOf(ctrl, &column);
  if (row < 0) return false;
  return OnStepFieldPressed(column, row, y, flags);
}

bool CGFLayerEditWaveSeq::OnStepFieldPressed(int, int row, int y, unsigned flags)
{
  const int count = CountForLoops();
  bool below = false;
  if (IsInsertMode()) {
    const CVruCtrlCharEditText* duration = columns_[kGFColDuration][row];
    const int height = duration ? duration->GetRect().bottom - duration->GetRect().top : 9;
    if (2 * y >= height) {
      ++row;
      below = top_ + row <= count;
    }
  }
  StartStepAudition(top_ + row);
  if (top_ + row + 1 > count && !below && !IsSelectableEndRow(row)) return false;
  if (GetRowMark(row) && !(flags & kVruMouseCtrl) && MarkedCount() <= 1) return false;
  return SelectRow(row, flags, false);
}

bool CGFLayerEditWaveSeq::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (!ctrl || !valid_) return false;
  auto* field = dynamic_cast<CVruCtrlCharEditText*>(ctrl);
  const int32_t id = ctrl->GetId1();
  const int index = ctrl->GetId2();
  if (id == kIdLoop) {
    if (index == kGFLoopDir) return OnVruCtrlMouseLButtonDown(ctrl, x, y, flags);
    if (index == kGFLoopModAmount || (index >= kGFLoopStartStep && index <= kGFLoopRepeats)) {
      if (field) field->BeginEdit(nullptr);
      return true;
    }
    return false;
  }
  if (id == kIdHeader) {
    if (index == 1 || index == 2) {
      if (field) field->BeginEdit(nullptr);
      return true;
    }
    return false;
  }
  int column;
  const int row = RowOf(ctrl, &column);
  if (row < 0 || top_ + row >= CountForLoops()) return false;
  switch (column) {
    case kGFColSemi:
    case kGFColDuration:
    case kGFColFine:
    case kGFColLevel:
    case kGFColWave:
    case kGFColCrossfade: BeginEditNo(field, IsInsertMode()); return true;
    default: return false;
  }
}

bool CGFLayerEditWaveSeq::OnVruCtrlMouseLButtonUp(CVruCtrl*, int, int, unsigned)
{
  StopAudition();
  return false;
}

bool CGFLayerEditWaveSeq::OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  // The control reports its own coordinates; the step menu works in the page's.
  if (ctrl) {
    x += ctrl->GetRect().left;
    y += ctrl->GetRect().top;
  }
  OnVruMouseRButtonDown(nullptr, x, y, flags);
  return false;
}

// ---------------------------------------------------------------------------
// Step fields.

void CGFLayerEditWaveSeq::OnStepFieldDragged(int column, int row, int value)
{
  const int step = top_ + row;
  if (step >= CountForLoops()) return;
  const int v = value / 10;
  if (column == kGFColCrossfade) {
    SetStepCrossfade(v, step, true);
    return;
  }
  const int param = kColumnParam[column];
  if (param < 1 || column == kGFColBank) return;  // plain fields are not dragged
  if (StepParam(step, param) == v) return;
  char text[16];
  switch (column) {
    case kGFColWave: std::snprintf(text, sizeof text, "%3d", v); break;
    case kGFColDuration:
      if (value >= 5000)
        std::snprintf(text, sizeof text, "Gate");
      else
        std::snprintf(text, sizeof text, "%4d", v);
      break;
    case kGFColLevel: std::snprintf(text, sizeof text, "%2d", v); break;
    default: FormatNumberText(v, text, 3); break;
  }
  CVruCtrlCharEditText* field = columns_[column][row];
  field->SetValue(value, true);
  field->SetText(text, true);
  if (!SetStepParam(step, param, v)) {
    VruTrace("FALSE in setWaveSeqStepParameter");
    return;
  }
  if (column == kGFColDuration) {
    ShowCrossfadeColumn(true);
    graphDirty_ = true;
  } else if (column == kGFColLevel) {
    graphDirty_ = true;
  } else if (column == kGFColWave) {
    char name[16];
    WaveName(columns_[kGFColBank][row]->GetValue(), columns_[kGFColWave][row]->GetValue() / 10, name);
    columns_[kGFColName][row]->SetText(name, true);
  }
}

void CGFLayerEditWaveSeq::OnStepFieldTyped(int column, int row, const char* text)
{
  const int step = top_ + row;
  if (step >= CountForLoops()) return;
  CVruCtrlCharEditText* field = columns_[column][row];
  const int n = ParseTypedInt(text);
  switch (column) {
    case kGFColSemi: EnterEditNo4WaveSeqStep(text, -24, 24, step, 2, field, 3, true); break;
    case kGFColFine: EnterEditNo4WaveSeqStep(text, -99, 99, step, 3, field, 3, true); break;
    case kGFColLevel:
      EnterEditNo4WaveSeqStep(text, 0, 99, step, 6, field, 2, false);
      graphDirty_ = true;
      break;
    case kGFColWave: {
      EnterEditNo4WaveSeqStep(text, 32, 515, step, 1, field, 3, false);
      char name[16] = {};
      const int bank = columns_[kGFColBank][row]->GetValue();
      bool ok = false;
      if (core_ && synth_) {
        CGFCore::Guard guard(*core_);
        ok = synth_->getWaveName(bank, Limit(n, 32, 515), name, 0);
      }
      if (!ok) VruTrace("CGFLayerEditWaveSeq::OnVruCtrlPtrValueChanged  FALSE!  getWaveName.");
      columns_[kGFColName][row]->SetText(name, true);
      break;
    }
    case kGFColDuration:
      if (n >= 500) {
        SetStepParam(step, 4, 500);
        field->SetValue(5000, true);
        field->SetText("Gate", true);
      } else {
        EnterEditNo4WaveSeqStep(n < 1 ? "1" : text, 1, 500, step, 4, field, 4, false);
      }
      ShowCrossfadeColumn(true);
      graphDirty_ = true;
      RequestRefresh(false);
      break;
    case kGFColCrossfade:
      SetStepCrossfade(Limit(n, 0, 998), step, false);
      graphDirty_ = true;
      break;
    default: break;
  }
}

void CGFLayerEditWaveSeq::SetStepCrossfade(int crossfade, int step, bool onlyIfChanged)
{
  if (onlyIfChanged && StepParam(step, 5) == crossfade) return;
  SetStepParam(step, 5, crossfade);
  // The synthesizer may have limited it: show what it kept.
  ShowCrossfadeColumn(true);
  if (onlyIfChanged) graphDirty_ = true;
}

// ---------------------------------------------------------------------------
// Header.

void CGFLayerEditWaveSeq::TrackHeaderBankMenu()
{
  CVruPopupMenu* menu = GetMenuBankCmn();
  CVruCtrlCharEditText* field = header_[0];
  if (!menu || !field) return;
  const int b = field->GetValue();
  menu->CheckAllItems(false);
  menu->CheckItem(b, true);
  const int c = TrackMenu(menu, field->GetRect().left, field->GetRect().top);
  if (c < 0 || c >= kGFBankCount || c == b) return;
  const int count = CountForLoops();
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  const int patchBank = GetPatchBankOfPart(), patch = GetPatchNoOfPart();
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setOscParameter(patchBank, patch, GetCurrentOsc(), 2, c);
  }
  char text[16];
  GetBankName(c, text);
  field->SetValue(c, true);
  field->SetText(text, true);
  ResetForWaveSeq(c, number, count);
}

void CGFLayerEditWaveSeq::OnHeaderDragged(int index, int value)
{
  if (index != 1) return;
  const int v = Limit(value / 10, 0, 31);
  const int patchBank = GetPatchBankOfPart(), patch = GetPatchNoOfPart();
  const int count = CountForLoops();
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  if (!core_ || !synth_) return;
  {
    CGFCore::Guard guard(*core_);
    if (synth_->getOscParameter(patchBank, patch, GetCurrentOsc(), 3, 0) == v) return;
    synth_->setOscParameter(patchBank, patch, GetCurrentOsc(), 3, v);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%3d", v);
  header_[1]->SetValue(v * 10, true);
  header_[1]->SetText(text, true);
  ResetForWaveSeq(bank, v, count);
}

void CGFLayerEditWaveSeq::OnHeaderTyped(int index, const char* text)
{
  int bank, number;
  GetEditedWaveSeq(&bank, &number);
  if (index == 1) {
    const int count = CountForLoops();
    EnterEditNo4Osc(text, 0, 31, GetCurrentOsc(), 3, header_[1], 3, false);
    ResetForWaveSeq(bank, ClampTyped(ParseTypedInt(text), 0, 31), count);
  } else if (index == 2) {
    char name[8] = {};
    for (int i = 0; i < 7 && text[i] != '\0'; ++i) name[i] = text[i];
    TrimName(name, 7);
    PadName(name, 7);
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      synth_->setWaveSeqName(bank, number, name);
    }
    TrimName(name, 7);
    header_[2]->SetText(name, true);
  }
}

void CGFLayerEditWaveSeq::ResetForWaveSeq(int bank, int number, int)
{
  if (scrollBars_[1]) scrollBars_[1]->SetValue(0, true);
  SetWaveSeqValue(0, 0);
  SetWaveSeqValue(0, 1);
  ClearMarks(kGFMaxSeqSteps);
  top_ = 0;
  SetWaveSeqTopStep(0);
  SetWaveSeqCurStep(0);
  for (auto* s : speakers_)
    if (s) s->SetValue(4, true);
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setCurrentWaveSeqStep(-1);
  }
  CGFLayerList* list = editor_ ? editor_->GetListPage() : nullptr;
  if (list) {
    MarkRow(0, true);
    Mark(0, true);
    int wave = kGFBadValue;
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      if (GFWaveSeqStepCount(*synth_, bank, number) > 0) wave = synth_->getWaveSeqStepParameter(bank, number, 0, 1, 0);
    }
    list->SelectItem(wave >= 32 && wave <= 515 ? wave - 32 : 0);
  }
  RequestRefresh(false);
}

// ---------------------------------------------------------------------------
// Loop fields.

void CGFLayerEditWaveSeq::TrackModSourceMenu()
{
  CVruPopupMenu* menu = GetMenuSourceCmn();
  CVruCtrlCharEditText* field = loop_[kGFLoopModSource];
  if (!menu || !field) return;
  const int m = field->GetValue();
  menu->CheckAllItems(false);
  menu->CheckItem(m, true);
  const int c = TrackMenu(menu, field->GetRect().left, field->GetRect().top);
  if (c < 0 || c >= 13 || c == m) return;
  SetSeqParam(5, c);
  char text[32];
  GetModSourceName(c, text, true);
  field->SetValue(c, true);
  field->SetText(text, true);
}

void CGFLayerEditWaveSeq::ToggleLoopDir()
{
  CVruCtrlCharEditText* field = loop_[kGFLoopDir];
  const int d = (field->GetValue() & 1) ^ 1;
  SetSeqParam(2, d);
  field->SetValue(d, true);
  field->SetText(d == 0 ? "  FOR" : "  B/F", true);
}

void CGFLayerEditWaveSeq::OnLoopFieldDragged(int index, int value)
{
  const int count = CountForLoops();
  int param;
  int adjusted = value;
  bool fromOne = false;
  switch (index) {
    case kGFLoopModAmount: param = 6; break;
    case kGFLoopStartStep:
      param = 4;
      adjusted = adjusted < (count > 0 ? count * 10 : 10) ? adjusted : (count > 0 ? count * 10 : 10);
      fromOne = true;
      break;
    case kGFLoopStart:
      param = 0;
      if (adjusted > loop_[kGFLoopEnd]->GetValue()) adjusted = loop_[kGFLoopEnd]->GetValue();
      fromOne = true;
      break;
    case kGFLoopEnd:
      param = 1;
      if (adjusted > count * 10) adjusted = count * 10;
      if (adjusted < loop_[kGFLoopStart]->GetValue()) adjusted = loop_[kGFLoopStart]->GetValue();
      fromOne = true;
      break;
    case kGFLoopRepeats: param = 3; break;
    default: return;
  }
  const int v = (fromOne ? adjusted - 10 : adjusted) / 10;
  if (SeqParam(param) == v) return;
  SetSeqParam(param, v);
  CVruCtrlCharEditText* field = loop_[index];
  char text[32];
  if (index == kGFLoopRepeats) {
    ShowRepeats(v, true);
    ShowCrossfadeColumn(false);
    graphDirty_ = true;
    return;
  }
  if (index == kGFLoopModAmount)
    FormatNumberText(v, text, 5);
  else
    FormatNumberByWidth(text, 5, v + 1);
  field->SetValue(adjusted, true);
  field->SetText(text, true);
}

void CGFLayerEditWaveSeq::OnLoopFieldTyped(int index, const char* text)
{
  CVruCtrlCharEditText* field = index >= 0 && index < kGFLoopFieldCount ? loop_[index] : nullptr;
  if (!field) return;
  int n = ParseTypedInt(text);
  char number[16];
  switch (index) {
    case kGFLoopModAmount: EnterEditNo4WaveSeqParam(text, -127, 127, 6, field, false, 5, true); break;
    case kGFLoopStartStep: {
      int bank, seq;
      GetEditedWaveSeq(&bank, &seq);
      int steps = 0;
      if (core_ && synth_) {
        CGFCore::Guard guard(*core_);
        steps = GFWaveSeqStepCount(*synth_, bank, seq);
      }
      if (n > steps) n = steps;
      std::snprintf(number, sizeof number, "%3d", n);
      EnterEditNo4WaveSeqParam(number, 1, 255, 4, field, true, 5, false);
      break;
    }
    case kGFLoopStart:
      if (static_cast<long long>(n) * 10 > loop_[kGFLoopEnd]->GetValue()) n = loop_[kGFLoopEnd]->GetValue() / 10;
      std::snprintf(number, sizeof number, "%3d", n);
      EnterEditNo4WaveSeqParam(number, 1, 255, 0, field, true, 5, false);
      break;
    case kGFLoopEnd: {
      const int count = CountForLoops();
      if (n > count) n = count;
      if (n * 10 < loop_[kGFLoopStart]->GetValue()) n = loop_[kGFLoopStart]->GetValue() / 10;
      std::snprintf(number, sizeof number, "%3d", n);
      EnterEditNo4WaveSeqParam(number, 1, 255, 1, field, true, 5, false);
      break;
    }
    case kGFLoopRepeats:
      if (n <= 0 || n >= 127) {
        n = n <= 0 ? 0 : 127;
        SetSeqParam(3, n);
        ShowRepeats(n, true);
      } else {
        EnterEditNo4WaveSeqParam(text, 0, 127, 3, field, false, 5, false);
      }
      ShowCrossfadeColumn(false);
      graphDirty_ = true;
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Buttons and scroll bars.

void CGFLayerEditWaveSeq::OnEditButton(int button, int value, bool pressed)
{
  if (pressed) return;
  const int count = GetEditedStepCount();
  switch (button) {
    case kGFWaveSeqZoomIn:
      if (graph_.zoom > CGFWaveSeqGraph::kMinZoom && count > 0) ZoomGraph(0);
      break;
    case kGFWaveSeqZoomOut:
      if (graph_.zoom < CGFWaveSeqGraph::kMaxZoom && count > 0) ZoomGraph(1);
      break;
    case kGFWaveSeqList:
      if (value % 2 == 1)
        CloseWaveList();
      else
        OpenWaveList(-1);
      break;
    case kGFWaveSeqAudition: {
      const bool on = value % 2 == 0;
      buttons_[kGFWaveSeqAudition]->SetValue(on ? 1 : 0, true);
      SetWaveSeqButton4State(on);
      break;
    }
    default: break;
  }
}

void CGFLayerEditWaveSeq::OnScrollBarMoved(int bar, int value)
{
  if (bar == 0) {
    top_ = Limit(value, 0, kMarks - 1);
    for (int r = 0; r < kRows; ++r) MarkRow(r, GetStepMark(top_ + r));
    markBelow_ = IsInsertMode() && GetStepMark(top_ + kRows);
    SetWaveSeqTopStep(top_);
    scrollBars_[0]->SetValue(value, true);
    SetWaveSeqValue(value, 0);
    RequestRefresh(false);
  } else if (bar == 1) {
    scrollBars_[1]->SetValue(value, true);
    SetWaveSeqValue(value, 1);
    StoreGraphScrollRatio();
    graphDirty_ = true;
  }
}
