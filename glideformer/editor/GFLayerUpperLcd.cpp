#include "glideformer/editor/GFLayerUpperLcd.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlCharStaticText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFEditorBase.h"
#include "paramvalues/ParamValues.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int32_t kIdModeButton = 0x6D646274;  // 'mdbt'
constexpr int32_t kIdField = 0x75636574;       // 'ucet'
constexpr int32_t kIdTitle = 0x73747874;       // 'stxt'

struct ButtonSpec {
  int x;
  int bitmap;
  int values;
  bool shown;
};
const ButtonSpec kButtons[kGFModeButtonCount] = {
    {4, kGFBmpSelect, 2, true},       {64, kGFBmpEdit, 2, true},       {124, kGFBmpGlobal, 2, true},
    {302, kGFBmpWrite, 3, true},      {363, kGFBmpFile, 2, true},      {424, kGFBmpPreview, 2, true},
    {241, kGFBmpLoadAll, 2, false},   {302, kGFBmpSaveAll, 2, false},  {363, kGFBmpImport, 2, false},
    {363, kGFBmpUpperOk, 3, false},   {424, kGFBmpUpperCancel, 3, false},
};

const GFFieldSpec kFields[5] = {
    {12, 17, 5, kGFBmpFontLarge, kGFBmpFontLarge, 0, 1, 1},
    {84, 17, 2, kGFBmpFontLarge, kGFBmpFontLargeSelected, 0, 499, 10},
    {132, 17, 15, kGFBmpFontLarge, kGFBmpFontLargeSelected, 0, 1, 1},
    {472, 5, 2, kGFBmpFontField, kGFBmpFontSelected, 0, 999, 10},
    {312, 17, 1, kGFBmpFontLarge, kGFBmpFontLarge, 0, 1, 1},
};

const char kBankNames[kGFBankCount][8] = {"RAM1  ", "RAM2  ", "RAM3  ", "ROM4  ", "ROM5  ", "ROM6  ",
                                         "ROM7  ", "ROM8  ", "ROM9  ", "ROM10 ", "ROM11 "};
const char* const kBankMenuItems[kGFBankCount] = {"RAM1", "RAM2", "RAM3", "ROM4",  "ROM5", "ROM6",
                                                  "ROM7", "ROM8", "ROM9", "ROM10", "ROM11"};

const char* BankName(int bank) { return bank >= 0 && bank < kGFBankCount ? kBankNames[bank] : "     "; }

bool IsPatchPage(int mode) { return mode >= kGFModeLastPatch && mode <= kGFModeMixEnvModLfo2; }

}  // namespace

int CGFLayerUpperLcd::ParseTyped(const char* text, int minimum, int maximum)
{
  long long v = 0;
  if (text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Digits beyond any field's range only saturate.
    for (; *p >= '0' && *p <= '9'; ++p)
      if (v < 1000000000LL) v = v * 10 + (*p - '0');
    if (negative) v = -v;
  }
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
  return static_cast<int>(v);
}

CGFLayerUpperLcd::CGFLayerUpperLcd() = default;
CGFLayerUpperLcd::~CGFLayerUpperLcd() = default;

CVruCtrlButton* CGFLayerUpperLcd::GetModeButton(int index) const
{
  return index >= 0 && index < kGFModeButtonCount ? buttons_[index] : nullptr;
}

CVruCtrlCharEditText* CGFLayerUpperLcd::GetField(int index) const
{
  return index >= 0 && index < 5 ? fields_[index] : nullptr;
}

int CGFLayerUpperLcd::FieldValue(int index) const
{
  CVruCtrlCharEditText* field = GetField(index);
  return field ? field->GetValue() : 0;
}

// ---------------------------------------------------------------------------
// Creation.

bool CGFLayerUpperLcd::CreateModeButtons()
{
  try {
    for (int i = 0; i < kGFModeButtonCount; ++i) {
      CVruCtrlButtonParam param;
      param.x = kButtons[i].x;
      param.y = 39;
      param.bitmap = Bitmap(kButtons[i].bitmap);
      param.count = kButtons[i].values;
      buttons_[i] = MakeButton(param, kIdModeButton, i, kButtons[i].shown);
      if (!buttons_[i]) throw "Failed to create mode button.";
    }
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerUpperLcd::CreateModeButtons() - %s", e);
    DestroyModeButtons();
    return false;
  }
}

void CGFLayerUpperLcd::DestroyModeButtons()
{
  for (CVruCtrlButton*& button : buttons_) DestroyCtrl(button);
}

bool CGFLayerUpperLcd::CreateUpperChrEdtTxt()
{
  try {
    for (int i = 0; i < 5; ++i) {
      fields_[i] = GFAddField(this, kFields[i], kIdField, i, "Failed to allocate UpperChrEdtTxt instance.",
                              "Failed to create UpperChrEdtTxt.");
      // Numbers may be typed longer than the field shows; they are limited after.
      if (i == kGFFieldNumber || i == kGFFieldVolume) fields_[i]->SetMaxLength(8);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerUpperLcd::CreateUpperChrEdtTxt() - %s", e);
    return false;
  }
}

void CGFLayerUpperLcd::DestroyUpperChrEdtTxt()
{
  for (CVruCtrlCharEditText*& field : fields_) DestroyCtrl(field);
}

bool CGFLayerUpperLcd::CreateMenuUpperLcd()
{
  try {
    bankMenu_ = GFMakeMenu(kBankMenuItems, kGFBankCount, "Failed to allocate Menu UpperLcd instance.",
                           "Failed to create Menu UpperLcd.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerUpperLcd::CreateMenuUpperLcd() - %s", e);
    return false;
  }
}

bool CGFLayerUpperLcd::CreateMenuPreview()
{
  try {
    previewMenu_ =
        GFMakeMenu(nullptr, 0, "Failed to allocate Menu Preview instance.", "Failed to create Menu Preview.");
    for (int i = 0; i < CGFCore::kNumSongs; ++i) {
      char name[18] = {};
      if (core_) core_->GetPreviewSongName(i, name, sizeof name);
      previewMenu_->InsertItem(i, i + 1, name);
    }
    previewMenu_->EnableAllItems(true);
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerUpperLcd::CreateMenuPreview() - %s", e);
    return false;
  }
}

bool CGFLayerUpperLcd::OnCreate()
{
  try {
    if (!CreateModeButtons()) throw "Failed to create mode buttons.";
    CVruCtrlCharStaticTextParam param;
    param.x = 4;
    param.y = 5;
    param.charBitmap = Bitmap(kGFBmpFontLabel);
    param.glyphWidth = 0;
    param.glyphHeight = 0;
    param.lines = 1;
    param.columns = 31;
    title_ = GFAddCtrl(this, new (std::nothrow) CVruCtrlCharStaticText(), param, kIdTitle, 0, true,
                       "Failed to allocate CharStaticText instance.", "Failed to create CharStaticText.");
    if (!CreateUpperChrEdtTxt()) throw "Failed to create UpperChrEdtTxt.";
    if (!CreateMenuUpperLcd()) throw "Failed to create MenuUpperLcd.";
    if (!CreateMenuPreview()) throw "Failed to create MenuPreview.";
    if (core_) listening_ = core_->AddListener(this);
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      synth_->getPerfNameWithEdits(core_->GetBank(), core_->GetProgram(), perfName_, 0);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerUpperLcd::OnCreate() - %s", e);
    return false;
  }
}

bool CGFLayerUpperLcd::OnDestroy()
{
  // A window closed between WRITE and OK must not leave MIDI program changes
  // blocked for good, nor open again on a write page without OK and CANCEL.
  if (writeMode_) {
    writeMode_ = false;
    if (GetMode() == kGFModeSelectPerfWrite) RequestMode(writeFromPerfEdit_ ? kGFModeEditPerf : kGFModeSelectPerf);
    writeFromPerfEdit_ = false;
    LeaveWriteMode();
  }
  if (core_ && listening_) core_->RemoveListener(this);
  listening_ = false;
  RemoveAllCtrls();
  if (previewMenu_) previewMenu_->Destroy();
  delete previewMenu_;
  previewMenu_ = nullptr;
  if (bankMenu_) bankMenu_->Destroy();
  delete bankMenu_;
  bankMenu_ = nullptr;
  DestroyUpperChrEdtTxt();
  DestroyCtrl(title_);
  DestroyModeButtons();
  return true;
}

// ---------------------------------------------------------------------------
// Buttons and fields.

void CGFLayerUpperLcd::ShowButton(int index, bool shown)
{
  CVruCtrlButton* button = GetModeButton(index);
  if (!button) return;
  if (shown) {
    button->Show(false);
    button->SetDirty();
  } else if (button->IsShown()) {
    button->Hide(false);
    // Where a hidden button was, the display shows through again.
    const VruRect& r = button->GetRect();
    if (CVruOffscreenContext* ctx = GetOffscreenContext()) ctx->ClearRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    InvalidateArea(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
}

void CGFLayerUpperLcd::ShowButtons(std::initializer_list<int> indices, bool shown)
{
  for (int index : indices) ShowButton(index, shown);
}

void CGFLayerUpperLcd::EnableProgramChanges(bool enable)
{
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  synth_->EnableProgramChange(enable);
}

void CGFLayerUpperLcd::SetButton(int index, int value)
{
  if (CVruCtrlButton* button = GetModeButton(index)) button->SetValue(value, true);
}

// Number and volume fields hold ten times the step they show ("%2d").
void CGFLayerUpperLcd::SetStepField(int index, int step, bool redraw)
{
  CVruCtrlCharEditText* field = GetField(index);
  if (!field) return;
  char text[16];
  std::snprintf(text, sizeof text, "%2d", step);
  field->SetValue(step * 10, redraw);
  field->SetText(text, redraw);
}

void CGFLayerUpperLcd::SetVolumeField(int step) { SetStepField(kGFFieldVolume, step, true); }

void CGFLayerUpperLcd::SetNumberField(int number) { SetStepField(kGFFieldNumber, number, true); }

void CGFLayerUpperLcd::SetBankField(int bank)
{
  CVruCtrlCharEditText* field = GetField(kGFFieldBank);
  if (!field) return;
  field->SetValue(bank, true);
  field->SetText(BankName(bank), true);
}

void CGFLayerUpperLcd::SetMode(int mode)
{
  if (title_) title_->SetText(CGFEditorBase::GetModeTitle(mode), true);
  for (int i = 0; i < kGFModeButtonCount; ++i) SetButton(i, 0);
  const bool fileMode = GetUpperLcdFlag();
  if (!fileMode) SetButton(kGFButtonPreview, GetPreviewSwitch());
  if (mode == kGFModeSelectPerf) {
    if (!fileMode) ShowButton(kGFButtonWrite, true);
    SetButton(kGFButtonSelect, 1);
  } else if (mode == kGFModeSelectPerfWrite) {
    EnableRomBankItems(false);
    SetButton(kGFButtonWrite, 1);
    SetButton(kGFButtonSelect, 1);
  } else if (mode == kGFModeEditPerf || GFIsPatchPageMode(mode) || mode == kGFModeEditWaveSeq) {
    if (!fileMode) ShowButton(kGFButtonWrite, true);
    SetButton(kGFButtonEdit, 1);
  } else if (mode == kGFModeEditFx) {
    if (!fileMode) ShowButton(kGFButtonWrite, false);
    SetButton(kGFButtonEdit, 1);
  } else if (mode == kGFModeGlobal) {
    if (!fileMode) ShowButton(kGFButtonWrite, false);
    SetButton(kGFButtonGlobal, 1);
  } else {
    return;
  }
  RequestRefresh(false);
}

void CGFLayerUpperLcd::EnableWriteButton() { SetButton(kGFButtonWrite, 0); }

void CGFLayerUpperLcd::EnableRomBankItems(bool enable)
{
  if (!bankMenu_) return;
  for (int i = 3; i < kGFBankCount; ++i) bankMenu_->EnableItem(i, enable);
}

void CGFLayerUpperLcd::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  ctx->ClearRect(0, 0, GetLayerWidth(), GetLayerHeight());
  for (CVruCtrlButton* button : buttons_)
    if (button) button->Redraw(true, false);
  if (title_) {
    title_->SetText(CGFEditorBase::GetModeTitle(GetMode()), false);
    title_->Redraw(true, false);
  }
  const PerfState perf = ReadPerfState();
  if (targetToRam1_) {
    targetToRam1_ = false;
    NotifyPerfBankChanged(0);
    NotifyPerfNoChanged(FieldValue(kGFFieldNumber) / 10);
    if (fields_[kGFFieldBank]) fields_[kGFFieldBank]->SetText(kBankNames[0], false);
  } else if (fields_[kGFFieldBank]) {
    fields_[kGFFieldBank]->SetValue(perf.bank, false);
    fields_[kGFFieldBank]->SetText(BankName(perf.bank), false);
  }
  SetStepField(kGFFieldNumber, perf.number, false);
  ShowPerfName(perf.name, false);
  SetStepField(kGFFieldVolume, GFNormalToIndex(perf.volume, 100, 0), false);
  if (fields_[kGFFieldModified]) fields_[kGFFieldModified]->SetText(perf.unchanged ? " " : "*", false);
  for (CVruCtrlCharEditText* field : fields_)
    if (field) field->Redraw(true, false);
  ctx->DrawCharString(382, 5, "Master Volume:", 14, Bitmap(kGFBmpFontBlue), 0, 0);
}

CGFLayerUpperLcd::PerfState CGFLayerUpperLcd::ReadPerfState()
{
  PerfState perf;
  if (!core_ || !synth_) return perf;
  CGFCore::Guard guard(*core_);
  perf.bank = core_->GetBank();
  perf.number = core_->GetProgram();
  synth_->getPerfNameWithEdits(perf.bank, perf.number, perf.name, 0);
  perf.volume = synth_->GetMasterVolume();
  perf.unchanged = synth_->isPerfEditUnchanged();
  return perf;
}

void CGFLayerUpperLcd::ShowPerfName(const char* name, bool redraw)
{
  std::memcpy(perfName_, name, sizeof perfName_);
  perfName_[15] = '\0';
  char shown[16];
  std::memcpy(shown, perfName_, sizeof shown);
  TrimName(shown, 15);
  if (fields_[kGFFieldName]) fields_[kGFFieldName]->SetText(shown, redraw);
}

void CGFLayerUpperLcd::RefreshPerfFields()
{
  const PerfState perf = ReadPerfState();
  SetBankField(perf.bank);
  SetNumberField(perf.number);
  ShowPerfName(perf.name, true);
  SetVolumeField(GFNormalToIndex(perf.volume, 100, 0));
}

void CGFLayerUpperLcd::OnIdle(int elapsedMs)
{
  for (CVruCtrlButton* button : buttons_)
    if (button) button->OnIdle(elapsedMs);
  if (title_) title_->OnIdle(elapsedMs);
  for (CVruCtrlCharEditText* field : fields_)
    if (field) field->OnIdle(elapsedMs);
}

// ---------------------------------------------------------------------------
// Notifications.

void CGFLayerUpperLcd::OnPerfParamModified(int, int, bool modified)
{
  if (fields_[kGFFieldModified]) {
    fields_[kGFFieldModified]->SetText(modified ? "*" : " ", true);
    fields_[kGFFieldModified]->Redraw(true, false);
  }
}

void CGFLayerUpperLcd::OnPerfNoChanged(int number) { SetNumberField(number); }

void CGFLayerUpperLcd::OnPerfBankChanged(int bank) { SetBankField(bank); }

void CGFLayerUpperLcd::OnEditMenuButton(int button, int value)
{
  const bool leaves = button == 0 || button == 2 || (button == 3 && (value == 0 || value == 1));
  if (leaves && writeMode_) {
    writeMode_ = false;
    LeaveWriteMode();
  }
}

bool CGFLayerUpperLcd::OnUpperHook(int, int) { return false; }

void CGFLayerUpperLcd::HandleParameterSet(int, int index, float value)
{
  if (index == 0) SetVolumeField(GFNormalToIndex(value, 100, 0));
}

void CGFLayerUpperLcd::CurrentPatch(int* bank, int* patch)
{
  *bank = *patch = -1;
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  const int b = core_->GetBank(), p = core_->GetProgram();
  *bank = synth_->getPartParameter(b, p, GetCurrentPart(), 0, 0);
  *patch = synth_->getPartParameter(b, p, GetCurrentPart(), 1, 0);
}

void CGFLayerUpperLcd::HandleProgramChanged(int program)
{
  CGFLayerBase::HandleProgramChanged(program);
  int patchBank = 0, patch = 0;
  CurrentPatch(&patchBank, &patch);
  int wave = 0;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    wave = synth_->getOscParameter(patchBank, patch, GetCurrentOsc(), 3, 0);
  }
  const bool greyed = (IsPatchMode(true) && patch == -1) || (GetMode() == kGFModeEditWaveSeq && wave > 31);
  SetButton(kGFButtonWrite, greyed ? 2 : 0);
  RequestRefresh(false);
}

void CGFLayerUpperLcd::HandleProgramNameChanged()
{
  CGFLayerBase::HandleProgramNameChanged();
  char name[16] = {};
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->getPerfNameWithEdits(core_->GetBank(), core_->GetProgram(), name, 0);
  }
  std::memcpy(perfName_, name, sizeof perfName_);
  TrimName(name, 15);
  if (fields_[kGFFieldName]) fields_[kGFFieldName]->SetText(name, true);
}

void CGFLayerUpperLcd::HandleBankChanged(int bank)
{
  CGFLayerBase::HandleBankChanged(bank);
  if (GetMode() != kGFModeSelectPerfWrite) RefreshPerfFields();
}

// ---------------------------------------------------------------------------
// Controls.

bool CGFLayerUpperLcd::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned)
{
  if (ctrl == buttons_[kGFButtonPreview] && x >= 48 && x <= 59 && y >= 0 && y <= 11) {
    TrackPreviewMenu();
    return true;
  }
  if (ctrl == fields_[kGFFieldBank]) {
    TrackBankMenu();
    return true;
  }
  return false;
}

bool CGFLayerUpperLcd::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int, int, unsigned)
{
  CVruCtrlCharEditText* field = nullptr;
  if (ctrl == fields_[kGFFieldNumber] || ctrl == fields_[kGFFieldVolume])
    field = static_cast<CVruCtrlCharEditText*>(ctrl);
  else if (ctrl == fields_[kGFFieldName] && GetMode() != kGFModeSelectPerfWrite)
    field = fields_[kGFFieldName];
  if (!field) return false;
  field->BeginEdit(nullptr);
  return true;
}

void CGFLayerUpperLcd::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl) return;
  if (ctrl->GetId1() == kIdModeButton) {
    switch (ctrl->GetId2()) {
      case kGFButtonSelect: ModeButtonSelectProc(value); break;
      case kGFButtonEdit: ModeButtonEditProc(value); break;
      case kGFButtonGlobal: ModeButtonGlobalProc(value); break;
      case kGFButtonWrite: ModeButtonWriteProc(value); break;
      case kGFButtonFile: ModeButtonFileProc(value); break;
      case kGFButtonPreview: ModeButtonPreviewProc(value); break;
      case kGFButtonLoadAll: ModeButtonLoadAllProc(value); break;
      case kGFButtonSaveAll: ModeButtonSaveAllProc(value); break;
      case kGFButtonImport: ModeButtonImportProc(value); break;
      case kGFButtonOk: ModeButtonOkProc(value); break;
      case kGFButtonCancel: ModeButtonCancelProc(value); break;
      default: break;
    }
    return;
  }
  if (ctrl == fields_[kGFFieldNumber]) {
    const int n = value / 10;
    if (n != typedNumber_) OnPerfNoEntered(n);
  } else if (ctrl == fields_[kGFFieldVolume]) {
    const int n = value / 10;
    if (core_) core_->NotifyParameterChanged(0, 0, GFStepToNormal(n, 100, 0), 0);
    SetVolumeField(n);
  }
}

void CGFLayerUpperLcd::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  const char* text = static_cast<const char*>(value);
  if (!ctrl || !text) return;
  if (ctrl == fields_[kGFFieldNumber]) {
    OnPerfNoEntered(ParseTyped(text, 0, CGFCore::kNumPrograms - 1));
  } else if (ctrl == fields_[kGFFieldName]) {
    if (core_) core_->SetProgramName(text);
    fields_[kGFFieldName]->SetText(text, true);
    std::strncpy(perfName_, text, 15);
    perfName_[15] = '\0';
  } else if (ctrl == fields_[kGFFieldVolume]) {
    const int n = ParseTyped(text, 0, 99);
    if (core_) core_->NotifyParameterChanged(0, 0, GFStepToNormal(n, 100, 0), 0);
    SetVolumeField(n);
  }
}

bool CGFLayerUpperLcd::OnVruMouseRButtonDown(CVruMouse*, int x, int y, unsigned)
{
  if (writeMode_ || GetUpperLcdFlag()) return false;
  if (x < 425 || x > 483 || y < 39 || y > 50) return false;
  TrackPreviewMenu();
  return true;
}

void CGFLayerUpperLcd::OnPerfNoEntered(int number)
{
  typedNumber_ = number;
  const int shown = GetBankIndex2ShowOnly();
  if (GetMode() == kGFModeSelectPerfWrite) {
    if (FieldValue(kGFFieldBank) != shown) SetBankField(shown);
    NotifyPerfNoChanged(number);
    return;
  }
  const int bank = FieldValue(kGFFieldBank);
  // The bank is named each time, so the number lands in the bank shown.
  GFSelectPerformance(core_, bank, number);
  SetMixEnvPoint(-1);
  SetBankIndex2ShowOnly(bank);
}

void CGFLayerUpperLcd::TrackPreviewMenu()
{
  if (!previewMenu_ || !core_) return;
  const int current = GetPreviewSong();
  previewMenu_->CheckAllItems(false);
  if (current != -1) previewMenu_->CheckItem(current, true);
  // Just below the PREVIEW button: 701, 70 of the window.
  const int choice = TrackMenu(previewMenu_, 424, 50);
  if (choice == -1 || choice == current) return;
  SetPreviewSong(choice);
  core_->SelectPreviewSong(choice);
  CVruCtrlButton* preview = buttons_[kGFButtonPreview];
  if (preview && preview->GetValue() == 1) core_->StartPreviewSong();
}

void CGFLayerUpperLcd::TrackBankMenu()
{
  CVruCtrlCharEditText* field = fields_[kGFFieldBank];
  if (!bankMenu_ || !field || !core_) return;
  const int value = field->GetValue();
  bankMenu_->CheckAllItems(false);
  bankMenu_->CheckItem(value, true);
  const VruRect& r = field->GetRect();
  const int choice = TrackMenu(bankMenu_, r.left, r.top);
  if (choice < 0 || choice == value) return;
  if (GetMode() == kGFModeSelectPerfWrite) {
    NotifyPerfBankChanged(choice);
    NotifyPerfNoChanged(FieldValue(kGFFieldNumber) / 10);
  } else {
    GFSelectPerformance(core_, choice, CoreProgram());
  }
}

// ---------------------------------------------------------------------------
// Mode procedures.

void CGFLayerUpperLcd::ModeButtonSelectProc(int)
{
  const int mode = GetMode();
  if (mode == kGFModeSelectPerfWrite) return;
  if (writeMode_) {
    writeMode_ = false;
    LeaveWriteMode();
  }
  if (mode != kGFModeSelectPerf) RequestMode(kGFModeSelectPerf);
}

void CGFLayerUpperLcd::ModeButtonEditProc(int)
{
  const int mode = GetMode();
  if (mode == kGFModeSelectPerfWrite) {
    AbandonPerfWrite();
  }
  const bool onEditPage = mode == kGFModeEditPerf || (mode >= kGFModeMixEnvPitch && mode <= kGFModeEditWaveSeq);
  if (!onEditPage) RequestMode(GetEditMenuMode());
}

void CGFLayerUpperLcd::ModeButtonGlobalProc(int)
{
  const int mode = GetMode();
  if (mode == kGFModeSelectPerfWrite) {
    AbandonPerfWrite();
  } else if (IsPatchPage(mode) && writeMode_) {
    writeMode_ = false;
    LeaveWriteMode();
  }
  RequestMode(kGFModeGlobal);
}

void CGFLayerUpperLcd::ReturnFromPerfWrite()
{
  RequestMode(writeFromPerfEdit_ ? kGFModeEditPerf : kGFModeSelectPerf);
  writeFromPerfEdit_ = false;
  EnableRomBankItems(true);
}

void CGFLayerUpperLcd::AbandonPerfWrite()
{
  writeFromPerfEdit_ = false;
  writeMode_ = false;
  LeaveWriteMode();
  EnableRomBankItems(true);
}

void CGFLayerUpperLcd::EnterWriteMode()
{
  SetButton(kGFButtonWrite, 1);
  writeMode_ = true;
  ShowButtons({kGFButtonFile, kGFButtonPreview}, false);
  ShowButtons({kGFButtonOk, kGFButtonCancel}, true);
  // MIDI program changes must not change the performance meanwhile.
  EnableProgramChanges(false);
  RequestRefresh(false);
}

void CGFLayerUpperLcd::ModeButtonWriteProc(int value)
{
  if (value != 0) return;
  const int mode = GetMode();
  if (mode == kGFModeSelectPerf) {
    RequestMode(kGFModeSelectPerfWrite);
    if (CoreBank() >= kGFUserBankCount) targetToRam1_ = true;
  } else if (mode == kGFModeEditPerf) {
    writeFromPerfEdit_ = true;
    RequestMode(kGFModeSelectPerfWrite);
    if (FieldValue(kGFFieldBank) >= kGFUserBankCount) targetToRam1_ = true;
  } else if (IsPatchPage(mode)) {
    OpenPatchWriteList(-1, -1);
  } else if (mode == kGFModeEditWaveSeq) {
    OpenWaveSeqWriteList(-1, -1);
  } else {
    return;
  }
  EnterWriteMode();
}

void CGFLayerUpperLcd::ModeButtonFileProc(int value)
{
  if (value != 0) return;
  SetButton(kGFButtonFile, 1);
  writeMode_ = false;
  ShowButtons({kGFButtonWrite, kGFButtonFile, kGFButtonPreview}, false);
  ShowButtons({kGFButtonLoadAll, kGFButtonSaveAll, kGFButtonImport, kGFButtonCancel}, true);
  SetUpperLcdFlag(true);
  RequestRefresh(false);
}

void CGFLayerUpperLcd::ModeButtonPreviewProc(int value)
{
  if (!core_) return;
  if (value == 0) {
    SetButton(kGFButtonPreview, 1);
    SetPreviewSwitch(1);
    core_->SelectPreviewSong(GetPreviewSong());
    core_->StartPreviewSong();
  } else if (value == 1) {
    SetButton(kGFButtonPreview, 0);
    SetPreviewSwitch(0);
    core_->StopPreviewSong();
  }
}

template <class Open>
void CGFLayerUpperLcd::RunFileDialog(Open open, bool changesSound)
{
  if (editor_) open(*editor_);
  LeaveFileMode();
  // What a load or an import brings in shows on every page; a save changes
  // nothing but this display's buttons.
  if (!changesSound)
    RequestRefresh(false);
  else if (editor_)
    editor_->RequestRefreshAll(false);
}

void CGFLayerUpperLcd::ModeButtonLoadAllProc(int)
{
  RunFileDialog([](CGFEditorBase& editor) { editor.OpenLoadBankDialog(); }, true);
}

void CGFLayerUpperLcd::ModeButtonSaveAllProc(int)
{
  RunFileDialog([](CGFEditorBase& editor) { editor.OpenSaveBankDialog(); }, false);
}

void CGFLayerUpperLcd::ModeButtonImportProc(int)
{
  RunFileDialog([](CGFEditorBase& editor) { editor.OpenImportSyxDialog(); }, true);
}

void CGFLayerUpperLcd::ModeButtonSaveProgramProc(int)
{
  RunFileDialog([](CGFEditorBase& editor) { editor.OpenSaveProgramDialog(); }, false);
}

void CGFLayerUpperLcd::LeaveWriteMode()
{
  SetButton(kGFButtonWrite, 0);
  ShowButtons({kGFButtonOk, kGFButtonCancel}, false);
  ShowButtons({kGFButtonFile, kGFButtonPreview}, true);
  EnableProgramChanges(true);
}

void CGFLayerUpperLcd::LeaveFileMode()
{
  SetButton(kGFButtonFile, 0);
  ShowButtons({kGFButtonLoadAll, kGFButtonSaveAll, kGFButtonImport, kGFButtonCancel}, false);
  SetUpperLcdFlag(false);
  const int mode = GetMode();
  const bool write = mode == kGFModeSelectPerf || (mode >= kGFModeEditPerf && mode <= kGFModeMixEnvModLfo2) ||
                     mode == kGFModeEditWaveSeq;
  ShowButton(kGFButtonWrite, write);
  ShowButtons({kGFButtonFile, kGFButtonPreview}, true);
}

// The list a write on a patch or wave-sequence page waits for: asked for,
// not open yet.
bool CGFLayerUpperLcd::WaitingForList() const
{
  if (!editor_) return false;
  const int pending = editor_->pendingListKind_;
  return !editor_->GetListPage() && (pending == kGFListPatchWrite || pending == kGFListWaveSeqWrite);
}

void CGFLayerUpperLcd::ModeButtonOkProc(int)
{
  const int mode = GetMode();
  if (mode == kGFModeSelectPerfWrite) {
    const int bank = FieldValue(kGFFieldBank), number = FieldValue(kGFFieldNumber) / 10;
    bool ok = false;
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      ok = synth_->writePerformance(bank, number);
    }
    if (editor_) editor_->RequestRefreshAll(false);
    if (ok) {
      GFSelectPerformance(core_, bank, number);
    } else {
      ShowWriteFailure("Failed to write the performance.");
    }
    ReturnFromPerfWrite();
  } else if (IsPatchPage(mode) || mode == kGFModeEditWaveSeq) {
    // The list opens at the tick after WRITE; until then there is no target.
    CGFLayerList* list = editor_ ? editor_->GetListPage() : nullptr;
    const int kind = IsPatchPage(mode) ? kGFListPatchWrite : kGFListWaveSeqWrite;
    if (!list || list->GetKind() != kind) return;
    const int bank = list->GetBankShown(), selected = list->GetSelected();
    editor_->RequestCloseListLayer();
    if (kind == kGFListPatchWrite)
      WritePatchTo(bank, selected);
    else
      WriteWaveSeqTo(bank, selected);
  } else {
    ShowMessage("error in CGFLayerUpperLcd::ModeButtonOkProc()", "message box");
    return;
  }
  writeMode_ = false;
  LeaveWriteMode();
  RequestRefresh(false);
}

void CGFLayerUpperLcd::ShowWriteFailure(const char* text)
{
  char product[32] = {};
  if (core_) core_->GetProductString(product, sizeof product);
  ShowMessage(text, product);
}

void CGFLayerUpperLcd::WritePatchTo(int bank, int number)
{
  bool ok = false;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    ok = synth_->writePatch(bank, number);
    if (ok) {
      const int b = core_->GetBank(), p = core_->GetProgram();
      synth_->setPartParameter(b, p, GetCurrentPart(), 0, bank);
      synth_->setPartParameter(b, p, GetCurrentPart(), 1, number);
    }
  }
  if (!ok) ShowWriteFailure("Failed to write the patch.");
  if (editor_) editor_->RequestRefreshAll(false);
}

void CGFLayerUpperLcd::WriteWaveSeqTo(int bank, int number)
{
  bool ok = false;
  int patchBank = 0, patch = 0;
  CurrentPatch(&patchBank, &patch);
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    ok = synth_->writeWaveSeq(bank, number);
    if (ok) {
      const int osc = GetCurrentOsc();
      if (synth_->getOscParameter(patchBank, patch, osc, 2, 0) != bank)
        synth_->setOscParameter(patchBank, patch, osc, 2, bank);
      if (synth_->getOscParameter(patchBank, patch, osc, 3, 0) != number)
        synth_->setOscParameter(patchBank, patch, osc, 3, number);
    }
  }
  if (!ok) ShowWriteFailure("Failed to write the wave sequence.");
  if (editor_) editor_->RequestRefreshAll(false);
}

void CGFLayerUpperLcd::ModeButtonCancelProc(int) { CancelWrite(false); }

void CGFLayerUpperLcd::CancelWrite(bool listClosing)
{
  if (!writeMode_) {
    LeaveFileMode();
    RequestRefresh(false);
    return;
  }
  const int mode = GetMode();
  if (mode == kGFModeSelectPerfWrite) {
    writeMode_ = false;
    ReturnFromPerfWrite();
  } else if (IsPatchPage(mode) || mode == kGFModeEditWaveSeq) {
    // The list asked for opens at the next tick; a CANCEL before it is ignored.
    if (!listClosing && WaitingForList()) return;
    writeMode_ = false;
    if (editor_) editor_->RequestCloseListLayer();
  } else {
    writeMode_ = false;
    ShowMessage("error in CGFLayerUpperLcd::ModeButtonCancelProc()", "message box");
    return;
  }
  LeaveWriteMode();
  RequestRefresh(false);
}

// ---------------------------------------------------------------------------
// The write lists.

// The list of the RAM banks' items to write into; a ROM bank starts it at RAM1.
void CGFLayerUpperLcd::RequestWriteList(int kind, int bank, int number, int count)
{
  GFListRequest request;
  request.owner = this;
  request.kind = kind;
  request.bankCount = kGFUserBankCount;
  request.bank = bank >= kGFUserBankCount ? 0 : bank;
  request.itemCount = count;
  request.selected = number;
  request.buttons[0] = request.buttons[1] = request.buttons[2] = 3;
  if (editor_) editor_->RequestListLayer(request);
}

void CGFLayerUpperLcd::OpenPatchWriteList(int bank, int number)
{
  int patchBank = 0, patch = 0;
  CurrentPatch(&patchBank, &patch);
  if (bank == -1) bank = patchBank;
  if (number == -1) number = patch;
  RequestWriteList(kGFListPatchWrite, bank, number, 35);
}

void CGFLayerUpperLcd::OpenWaveSeqWriteList(int bank, int number)
{
  int patchBank = 0, patch = 0;
  CurrentPatch(&patchBank, &patch);
  int waveBank = 0, wave = 0;
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    waveBank = synth_->getOscParameter(patchBank, patch, GetCurrentOsc(), 2, 0);
    wave = synth_->getOscParameter(patchBank, patch, GetCurrentOsc(), 3, 0);
  }
  if (bank == -1) bank = waveBank;
  if (number == -1) number = wave;
  RequestWriteList(kGFListWaveSeqWrite, bank, number, 32);
}

void CGFLayerUpperLcd::OnLayerListBankButton(CGFLayerList* list, int bank)
{
  if (list && (list->GetKind() == kGFListPatchWrite || list->GetKind() == kGFListWaveSeqWrite)) list->SetBank(bank);
}

void CGFLayerUpperLcd::OnLayerListItemPressed(CGFLayerList* list, int, int index)
{
  if (list) list->SelectItem(index);
}

void CGFLayerUpperLcd::OnLayerListFill(CGFLayerList* list, int bank)
{
  if (!list || !core_ || !synth_) return;
  const int kind = list->GetKind();
  if (kind != kGFListPatchWrite && kind != kGFListWaveSeqWrite) return;
  const int count = kind == kGFListPatchWrite ? 35 : 32;
  CGFCore::Guard guard(*core_);
  for (int i = 0; i < count; ++i) {
    char name[16] = {};
    if (kind == kGFListPatchWrite)
      synth_->getStoredPatchName(bank, i, name);
    else
      synth_->getStoredWaveName(bank, i, name);
    name[15] = '\0';
    char text[CGFLayerList::kTextSize];
    std::snprintf(text, sizeof text, "%03d:%s", i, name);
    list->SetItemText(i, text);
  }
}

void CGFLayerUpperLcd::OnLayerListClosed(CGFLayerList*) { CancelWrite(true); }
