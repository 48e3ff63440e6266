#include "glideformer/editor/GFLayerSelectPerf.h"

#include <cstdio>
#include <cstring>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int32_t kIdBankButton = 0x626E6B62;  // 'bnkb'
constexpr int kPerfCount = 50;
constexpr int kRowsPerColumn = 13;
constexpr int kGridX = 3, kGridY = 27, kGridW = 479, kGridH = 156;
constexpr int kPlaceW = 119, kPlaceH = 12;
constexpr uint32_t kHighlight = 0xFF3345A3u;

int PlaceX(int n) { return kGridX + 120 * (n / kRowsPerColumn); }
int PlaceY(int n) { return kGridY + 12 * (n % kRowsPerColumn); }

// The 50 names of a bank as the grid shows them: "%2d " and 15 characters.
struct BankNames {
  char text[kPerfCount][20];
};

void NameText(CGFSynth* synth, int bank, int n, char* out)
{
  char name[16] = {};
  // A renamed current performance shows its new name.
  if (synth) synth->getPerfNameWithEdits(bank, n, name, 0);
  for (int i = 0; i < 15; ++i)
    if (name[i] == '\0') name[i] = ' ';
  name[15] = '\0';
  std::snprintf(out, 20, "%2d %s", n, name);
}

void ReadNames(CGFLayerLowerLcd* page, int bank, BankNames* names)
{
  CGFCore* core = page->GetCore();
  if (!core) return;
  CGFCore::Guard guard(*core);
  for (int n = 0; n < kPerfCount; ++n) NameText(page->GetSynth(), bank, n, names->text[n]);
}

void ReadName(CGFLayerLowerLcd* page, int bank, int n, char* out)
{
  out[0] = '\0';
  CGFCore* core = page->GetCore();
  if (!core) return;
  CGFCore::Guard guard(*core);
  NameText(page->GetSynth(), bank, n, out);
}

void DrawNameText(CGFLayerLowerLcd* page, int n, const char* text, bool highlighted, bool update)
{
  CVruOffscreenContext* ctx = page->GetOffscreenContext();
  if (!ctx || n < 0 || n >= kPerfCount) return;
  const int x = PlaceX(n), y = PlaceY(n);
  ctx->ClearRect(x, y, kPlaceW, kPlaceH);
  if (highlighted) {
    ctx->SetFillColor(kHighlight);
    ctx->FillRect(x, y, kPlaceW, kPlaceH);
  }
  ctx->DrawCharString(x + 2, y + 2, text, 19, page->Bitmap(highlighted ? kGFBmpFontWhite : kGFBmpFontField), 0, 0);
  if (update) page->InvalidateArea(x, y, kPlaceW, kPlaceH);
}

void DrawAllNames(CGFLayerLowerLcd* page, int bank, bool update)
{
  BankNames names;
  ReadNames(page, bank, &names);
  for (int n = 0; n < kPerfCount; ++n) DrawNameText(page, n, names.text[n], false, false);
  if (update) page->InvalidateArea(kGridX, kGridY, kGridW, kGridH);
}

void Highlight(CGFLayerLowerLcd* page, int bank, int n, bool update)
{
  char text[20];
  ReadName(page, bank, n, text);
  DrawNameText(page, n, text, true, update);
}

void ClearGrid(CGFLayerLowerLcd* page)
{
  if (CVruOffscreenContext* ctx = page->GetOffscreenContext()) ctx->ClearRect(kGridX, kGridY, kGridW, kGridH);
}

void DrawSeparators(CGFLayerLowerLcd* page)
{
  CVruOffscreenContext* ctx = page->GetOffscreenContext();
  if (!ctx) return;
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(kHighlight);
  for (int x : {122, 242, 362}) {
    ctx->MoveTo(x, 27);
    ctx->LineTo(x, 183);
  }
  page->InvalidateArea(kGridX, kGridY, kGridW, kGridH + 1);
}

}  // namespace

int GFSelectPerfHitTest(int x, int y)
{
  if (x < 3 || x >= 483 || y < 27 || y >= 183) return -1;
  const int n = ((x - 3) / 120) * kRowsPerColumn + (y - 27) / 12;
  return n < kPerfCount ? n : -1;
}

// ---------------------------------------------------------------------------
// What both pages share.

CGFLayerSelectPerfBase::CGFLayerSelectPerfBase(const char* className) : className_(className) {}
CGFLayerSelectPerfBase::~CGFLayerSelectPerfBase() = default;

bool CGFLayerSelectPerfBase::OnCreate()
{
  try {
    if (!CGFLayerLowerLcd::OnCreate()) throw "Failed to call CGFLayerLowerLcd::OnCreate().";
    if (!CreateBankButtonRow(bankButtons_, kIdBankButton, 4, 3)) {
      VruTrace("%s::CreateBankButtons() - %s", className_, "Failed to create bank button.");
      throw "Failed to create Bank buttons.";
    }
    mark_ = CoreProgram();
    SetBankIndex2ShowOnly(CoreBank());
    return true;
  } catch (const char* e) {
    VruTrace("%s::OnCreate() - %s", className_, e);
    return false;
  }
}

bool CGFLayerSelectPerfBase::OnDestroy()
{
  RemoveAllCtrls();
  DestroyBankButtonRow(bankButtons_);
  return CGFLayerLowerLcd::OnDestroy();
}

void CGFLayerSelectPerfBase::SetThingsAsProgramHasChanged(int value)
{
  newMark_ = value;
  markChanged_ = true;
}

void CGFLayerSelectPerfBase::HandleProgramChanged(int program)
{
  CGFLayerLowerLcd::HandleProgramChanged(program);
  markChanged_ = true;
  newMark_ = program;
  ResetSelections();
}

void CGFLayerSelectPerfBase::HandleProgramNameChanged()
{
  CGFLayerLowerLcd::HandleProgramNameChanged();
  nameChanged_ = true;
}

void CGFLayerSelectPerfBase::HandleBankChanged(int bank)
{
  CGFLayerLowerLcd::HandleBankChanged(bank);
  bankChanged_ = true;
  ShowBank(bank);
}

void CGFLayerSelectPerfBase::DrawNamePlace(int number, bool update)
{
  char text[20];
  ReadName(this, GetBankIndex2ShowOnly(), number, text);
  DrawNameText(this, number, text, false, update);
}

void CGFLayerSelectPerfBase::RelayGrid(bool mark, bool buttons)
{
  const int shown = GetBankIndex2ShowOnly();
  ClearGrid(this);
  DrawAllNames(this, shown, true);
  if (mark) Highlight(this, shown, mark_, true);
  if (buttons) ShowBankButtons(shown);
  DrawSeparators(this);
}

void CGFLayerSelectPerfBase::DrawNames()
{
  const int shown = GetBankIndex2ShowOnly();
  if (shown == CoreBank() && !relay_ && !bankChanged_) {
    Highlight(this, shown, mark_, true);
    if (prevMark_ != mark_) DrawNamePlace(prevMark_, true);
    return;
  }
  RelayGrid(MarksRelaidGrid(shown), false);
  relay_ = false;
  bankChanged_ = false;
}

void CGFLayerSelectPerfBase::OnIdle(int elapsedMs)
{
  const int shown = GetBankIndex2ShowOnly();
  if (relay_) {
    relay_ = false;
    RelayGrid(shown == MarkBank(), true);
  }
  if (nameChanged_) {
    nameChanged_ = false;
    DrawNamePlace(mark_, true);
    Highlight(this, shown, mark_, true);
  }
  if (markChanged_) {
    markChanged_ = false;
    prevMark_ = mark_;
    mark_ = newMark_;
    DrawNames();
  }
  TickBankButtonRow(bankButtons_, elapsedMs);
}

// ---------------------------------------------------------------------------
// Performance select.

CGFLayerSelectPerf::CGFLayerSelectPerf() : CGFLayerSelectPerfBase("CGFLayerSelectPerf") {}

bool CGFLayerSelectPerf::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned)
{
  const int n = GFSelectPerfHitTest(x, y);
  if (n < 0) return false;
  if (!core_) return true;
  const int shown = GetBankIndex2ShowOnly();
  if (shown == CoreBank() && n == mark_) return true;
  // The bank is named each time: a bank chosen by MIDI meanwhile must not
  // send the click into the bank selected before.
  GFSelectPerformance(core_, shown, n);
  return true;
}

bool CGFLayerSelectPerf::OnVruMouseLButtonDblClk(CVruMouse*, int x, int y, unsigned)
{
  if (GFSelectPerfHitTest(x, y) < 0) return false;
  RequestMode(kGFModeEditPerf);
  SetEditMenuMode(kGFModeEditPerf);
  return true;
}

void CGFLayerSelectPerf::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int)
{
  if (ctrl && ctrl->GetId1() == kIdBankButton) ShowBank(ctrl->GetId2());
}

void CGFLayerSelectPerf::ShowBank(int bank, int)
{
  if (bank == GetBankIndex2ShowOnly()) return;
  relay_ = true;
  SetBankIndex2ShowOnly(bank);
}

void CGFLayerSelectPerf::HandleProgramChanged(int program)
{
  const int bank = CoreBank();
  if (GetBankIndex2ShowOnly() != bank) ShowBank(bank);
  CGFLayerSelectPerfBase::HandleProgramChanged(program);
}

void CGFLayerSelectPerf::ShowBankButtons(int shown)
{
  for (int b = 0; b < kGFBankCount; ++b)
    if (bankButtons_[b]) bankButtons_[b]->SetValue(b == shown ? 1 : 0, true);
}

void CGFLayerSelectPerf::DoRefresh()
{
  CGFLayerLowerLcd::DoRefresh();
  const int shown = GetBankIndex2ShowOnly();
  DrawSeparators(this);
  DrawAllNames(this, shown, false);
  if (shown == CoreBank()) Highlight(this, shown, mark_, false);
  for (int b = 0; b < kGFBankCount; ++b) {
    if (!bankButtons_[b]) continue;
    bankButtons_[b]->SetValue(b == shown ? 1 : 0, false);
    bankButtons_[b]->Redraw(true, false);
  }
}

// ---------------------------------------------------------------------------
// Performance select, write mode.

CGFLayerSelectPerfWrite::CGFLayerSelectPerfWrite() : CGFLayerSelectPerfBase("CGFLayerSelectPerfWrite") {}

bool CGFLayerSelectPerfWrite::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned)
{
  const int n = GFSelectPerfHitTest(x, y);
  if (n < 0) return false;
  const int shown = GetBankIndex2ShowOnly();
  if (shown == targetBank_) {
    if (n != mark_) NotifyPerfNoChanged(n);
  } else {
    NotifyPerfBankChanged(shown);
    NotifyPerfNoChanged(n);
  }
  return true;
}

bool CGFLayerSelectPerfWrite::OnVruMouseLButtonDblClk(CVruMouse*, int x, int y, unsigned)
{
  return GFSelectPerfHitTest(x, y) >= 0;
}

void CGFLayerSelectPerfWrite::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int)
{
  // Only the RAM banks can take the performance; the greyed ROM buttons do nothing.
  if (ctrl && ctrl->GetId1() == kIdBankButton && ctrl->GetId2() < kGFUserBankCount) ShowBank(ctrl->GetId2());
}

void CGFLayerSelectPerfWrite::ShowBank(int bank, int)
{
  const int shown = GetBankIndex2ShowOnly();
  if (bank == shown) return;
  relay_ = true;
  prevBankShown_ = shown;
  SetBankIndex2ShowOnly(bank);
}

void CGFLayerSelectPerfWrite::OnPerfNoChanged(int number)
{
  markChanged_ = true;
  newMark_ = number;
  targetBank_ = GetBankIndex2ShowOnly();
}

void CGFLayerSelectPerfWrite::OnPerfBankChanged(int bank)
{
  bankChanged_ = true;
  ShowBank(bank);
}

void CGFLayerSelectPerfWrite::ShowBankButtons(int shown)
{
  if (CVruCtrlButton* old = GetBankButton(prevBankShown_))
    old->SetValue(prevBankShown_ < kGFUserBankCount ? 0 : 2, true);
  if (CVruCtrlButton* now = GetBankButton(shown)) now->SetValue(1, true);
}

void CGFLayerSelectPerfWrite::DoRefresh()
{
  CGFLayerLowerLcd::DoRefresh();
  const int shown = GetBankIndex2ShowOnly();
  DrawSeparators(this);
  for (int b = 0; b < kGFBankCount; ++b) {
    if (!bankButtons_[b]) continue;
    bankButtons_[b]->SetValue(b == shown ? 1 : (b < kGFUserBankCount ? 0 : 2), false);
    bankButtons_[b]->Redraw(true, false);
  }
  if (firstRefresh_) {
    firstRefresh_ = false;
    targetBank_ = shown;
  }
  DrawAllNames(this, shown, false);
  Highlight(this, shown, mark_, false);
}
