#include "glideformer/editor/GFLayerEditBase.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/shell/GFCore.h"

namespace {

struct EditMenuSpec {
  int x;
  int bitmap;  // cache position
  int mode;    // edit-menu mode the button stands for (-1: the previous page)
};
// Index order; on screen PERFORM, PATCH, WAVE SEQ, EFFECTS and Back at the right.
const EditMenuSpec kEditMenu[kGFEditMenuCount] = {
    {4, 45, kGFModeEditPerf},
    {64, 46, kGFModeLastPatch},
    {184, 47, kGFModeEditFx},
    {124, 48, kGFModeEditWaveSeq},
    {442, 52, -1},
};
constexpr int kEditMenuY = 3;

const char* const kBankNames[kGFBankCount] = {"RAM1", "RAM2", "RAM3", "ROM4", "ROM5",  "ROM6",
                                              "ROM7", "ROM8", "ROM9", "ROM10", "ROM11"};

const char* const kModSourceNames[13] = {"LINEAR KEYBOARD", "CENTERED KBD", "LINEAR VELOCITY", "EXP VELOCITY",
                                         "LFO 1",           "LFO 2",        "ENV 1",           "AFTERTOUCH",
                                         "AFT + MODWHEEL",  "MOD WHEEL",    "MIDI 1",          "MIDI 2",
                                         "MOD PEDAL"};

bool IsEditModeNumber(int mode) { return mode >= kGFModeEditPerf && mode <= kGFModeEditWaveSeq; }

}  // namespace

CGFLayerEditBase::CGFLayerEditBase() = default;

CGFLayerEditBase::~CGFLayerEditBase()
{
  DestroyCtrl(bankMenu_);
  DestroyEditMenuButtons();
}

// ---------------------------------------------------------------------------
// Lifecycle.

bool CGFLayerEditBase::OnCreate()
{
  const char* failure = nullptr;
  if (!CGFLayerLowerLcd::OnCreate())
    failure = "Failed to call CGFLayerEditBase::OnCreate().";
  else if (!CreateEditMenuButtons())
    failure = "Failed to create edit menu buttons.";
  else if (!CreateMenuBankCmn())
    failure = "Failed to create Menu BankCmn.";
  if (!failure) return true;
  VruTrace("%s", failure);
  return false;
}

bool CGFLayerEditBase::OnDestroy()
{
  DestroyCtrl(bankMenu_);
  DestroyEditMenuButtons();
  return CGFLayerLowerLcd::OnDestroy();
}

bool CGFLayerEditBase::CreateEditMenuButtons()
{
  try {
    for (int i = 0; i < kGFEditMenuCount; ++i) {
      CVruCtrlButtonParam param;
      param.x = kEditMenu[i].x;
      param.y = kEditMenuY;
      param.bitmap = Bitmap(kEditMenu[i].bitmap);
      param.count = 3;
      editMenuButtons_[i] = GFAddButton(this, param, kIdEditMenuButton, i,
                                        "Failed to allocate edit menu button instance.",
                                        "Failed to create edit menu button.");
    }
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditBase::CreateEditMenuButtons() - %s", e);
    return false;
  }
}

void CGFLayerEditBase::DestroyEditMenuButtons()
{
  for (CVruCtrlButton*& button : editMenuButtons_) DestroyCtrl(button);
}

bool CGFLayerEditBase::CreateMenuBankCmn()
{
  try {
    bankMenu_ = GFMakeMenu(kBankNames, kGFBankCount, "Failed to allocate Menu BankCmn instance.",
                           "Failed to create Menu BankCmn.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditBase::CreateMenuBankCmn() - %s", e);
    return false;
  }
}

void CGFLayerEditBase::OnIdle(int elapsedMs)
{
  CGFLayerLowerLcd::OnIdle(elapsedMs);
  for (CVruCtrlButton* button : editMenuButtons_)
    if (button) button->OnIdle(elapsedMs);
}

void CGFLayerEditBase::DoRefresh()
{
  CGFLayerLowerLcd::DoRefresh();
  for (CVruCtrlButton* button : editMenuButtons_)
    if (button) button->Redraw(true, false);
}

void CGFLayerEditBase::HandleProgramChanged(int program)
{
  CGFLayerLowerLcd::HandleProgramChanged(program);
  RequestRefresh(false);
}

void CGFLayerEditBase::HandleBankChanged(int bank)
{
  CGFLayerLowerLcd::HandleBankChanged(bank);
  RequestRefresh(false);
}

// ---------------------------------------------------------------------------
// Edit-menu buttons.

void CGFLayerEditBase::EndTypingBeforeLeaving() {}
void CGFLayerEditBase::OnEditMenuPerform(int) {}
void CGFLayerEditBase::OnEditMenuPatch(int) {}
void CGFLayerEditBase::OnEditMenuEffects(int) {}
void CGFLayerEditBase::OnEditMenuWaveSeq(int) {}

void CGFLayerEditBase::SetEditMenuButtonValue(int button, int value, bool redraw)
{
  if (CVruCtrlButton* b = GetEditMenuButton(button)) b->SetValue(value, redraw);
}

void CGFLayerEditBase::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl || ctrl->GetId1() != kIdEditMenuButton) return;
  const int index = ctrl->GetId2();
  if (index >= kGFEditMenuPerform && index <= kGFEditMenuWaveSeq) {
    NotifyEditMenuButton(index, value);
  } else if (index == kGFEditMenuBack) {
    if (IsEditModeNumber(GetPrevMode())) NotifyEditMenuButton(index, value);
  }
}

void CGFLayerEditBase::OnEditMenuButton(int button, int value)
{
  const int remembered = GetEditMenuMode();
  const bool usable = value == kGFEditMenuAvailable || value == kGFEditMenuCurrent;
  // A page button runs its handler and becomes the remembered edit mode; one
  // that cannot be used now keeps the mode remembered before.
  auto open = [&](bool can, void (CGFLayerEditBase::*handler)(int), int mode) {
    if (!can) {
      SetEditMenuMode(remembered);
      return;
    }
    (this->*handler)(value);
    SetEditMenuMode(mode);
  };
  switch (button) {
    case kGFEditMenuPerform:
      open(true, &CGFLayerEditBase::OnEditMenuPerform, kGFModeEditPerf);
      return;
    case kGFEditMenuPatch:
      open(usable && IsPatchEditable(), &CGFLayerEditBase::OnEditMenuPatch, kGFModeLastPatch);
      return;
    case kGFEditMenuEffects:
      open(true, &CGFLayerEditBase::OnEditMenuEffects, kGFModeEditFx);
      return;
    case kGFEditMenuWaveSeq:
      open(usable && IsWaveSeqEditable(), &CGFLayerEditBase::OnEditMenuWaveSeq, kGFModeEditWaveSeq);
      return;
    case kGFEditMenuBack: {
      CVruCtrlButton* back = GetEditMenuButton(kGFEditMenuBack);
      if (usable) {
        if (back && back->GetValue() == kGFEditMenuUnavailable) {
          back->SetValue(value, true);
          SetEditMenuMode(remembered);
        } else {
          const int prev = GetPrevMode();
          RequestMode(prev);
          SetEditMenuMode(prev);
        }
      } else if (value == kGFEditMenuUnavailable) {
        if (back) back->SetValue(kGFEditMenuUnavailable, true);
        SetEditMenuMode(remembered);
      } else {
        SetEditMenuMode(remembered);
      }
      return;
    }
    default:
      SetEditMenuMode(remembered);
      return;
  }
}

void CGFLayerEditBase::LeaveFor(int mode)
{
  EndTypingBeforeLeaving();
  RequestMode(mode);
}

void CGFLayerEditBase::UpdatePatchButton(bool hasPatch)
{
  if (!hasPatch) {
    SetPatchEditable(false);
    SetEditMenuButtonValue(kGFEditMenuPatch, kGFEditMenuUnavailable, true);
  } else if (!IsPatchEditable()) {
    SetEditMenuButtonValue(kGFEditMenuPatch, kGFEditMenuAvailable, true);
    SetPatchEditable(true);
  }
}

// ---------------------------------------------------------------------------
// Numeric entry.

int CGFLayerEditBase::ParseTypedInt(const char* text)
{
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;  // saturate; clamped by the callers
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double CGFLayerEditBase::ParseTypedNumber(const char* text)
{
  if (!text) return 0.0;
  // The accepted part is copied into a bounded buffer of plain digits, so the
  // conversion sees neither words ("inf", "nan") nor hexadecimal forms.
  char number[48];
  int n = 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') number[n++] = *p++;
  bool digits = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    digits = true;
    if (n < 24) number[n++] = *p;
    else return number[0] == '-' ? -1e24 : 1e24;  // far outside every range; callers clamp
  }
  if (*p == '.') {
    number[n++] = *p++;
    for (; *p >= '0' && *p <= '9'; ++p) {
      digits = true;
      if (n < 40) number[n++] = *p;
    }
  }
  if (!digits) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (*q >= '0' && *q <= '9') {
      int exponent = 0;
      for (; *q >= '0' && *q <= '9'; ++q) exponent = exponent < 100 ? exponent * 10 + (*q - '0') : exponent;
      n += std::snprintf(number + n, sizeof number - static_cast<size_t>(n), "e%c%d", negative ? '-' : '+',
                         exponent > 60 ? 60 : exponent);
    }
  }
  number[n < static_cast<int>(sizeof number) ? n : static_cast<int>(sizeof number) - 1] = '\0';
  return std::strtod(number, nullptr);
}

void CGFLayerEditBase::GetCurrentPatch(int* bank, int* number)
{
  *bank = *number = -1;
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  const int b = core_->GetBank(), p = core_->GetProgram(), part = GetCurrentPart();
  *bank = synth_->getPartParameter(b, p, part, 0, 0);
  *number = synth_->getPartParameter(b, p, part, 1, 0);
}

void CGFLayerEditBase::GetCurrentWaveSeq(int* bank, int* number)
{
  int patchBank = -1, patch = -1;
  GetCurrentPatch(&patchBank, &patch);
  *bank = *number = -1;
  if (!core_ || !synth_) return;
  CGFCore::Guard guard(*core_);
  const int osc = GetCurrentOsc();
  *bank = synth_->getOscParameter(patchBank, patch, osc, 2, 0);
  *number = synth_->getOscParameter(patchBank, patch, osc, 3, 0);
}

void CGFLayerEditBase::ShowNumber(CVruCtrlCharEditText* field, int v, int width, bool useFormatter)
{
  if (!field) return;
  char text[32];
  if (useFormatter)
    FormatNumberText(v, text, width < 0 ? -1 : (width > 30 ? 30 : width));
  else
    FormatNumberByWidth(text, width, v);
  field->SetValue(v * 10, true);
  field->SetText(text, true);
}

template <class Write>
bool CGFLayerEditBase::WriteToSynth(Write write)
{
  if (!core_ || !synth_) return false;
  CGFCore::Guard guard(*core_);
  return write(*synth_);
}

void CGFLayerEditBase::EnterEditNo4Part(const char* text, int min, int max, int part, int param,
                                        CVruCtrlCharEditText* field, int width, bool useFormatter)
{
  const int v = ClampTyped(ParseTypedInt(text), min, max);
  const bool ok = WriteToSynth(
      [&](CGFSynth& synth) { return synth.setPartParameter(core_->GetBank(), core_->GetProgram(), part, param, v); });
  if (!ok) VruTrace("CGFLayerEditBase::EnterEditNo4Part   setPartParameter == FALSE");
  ShowNumber(field, v, width, useFormatter);
}

void CGFLayerEditBase::EnterEditNo4Osc(const char* text, int min, int max, int osc, int param,
                                       CVruCtrlCharEditText* field, int width, bool useFormatter)
{
  const int v = ClampTyped(ParseTypedInt(text), min, max);
  int bank = -1, patch = -1;
  GetCurrentPatch(&bank, &patch);
  const bool ok = WriteToSynth([&](CGFSynth& synth) { return synth.setOscParameter(bank, patch, osc, param, v); });
  if (!ok) VruTrace("CGFLayerEditBase::EnterEditNo4Osc  setOscParameter == false");
  ShowNumber(field, v, width, useFormatter);
}

void CGFLayerEditBase::EnterEditNo4Patch(const char* text, int min, int max, int param, CVruCtrlCharEditText* field,
                                         int width, bool useFormatter)
{
  const int v = ClampTyped(ParseTypedInt(text), min, max);
  int bank = -1, patch = -1;
  GetCurrentPatch(&bank, &patch);
  WriteToSynth([&](CGFSynth& synth) { return synth.setPatchParameter(bank, patch, param, v); });
  ShowNumber(field, v, width, useFormatter);
}

void CGFLayerEditBase::EnterEditNo4WaveSeqStep(const char* text, int min, int max, int step, int param,
                                               CVruCtrlCharEditText* field, int width, bool useFormatter)
{
  const int v = ClampTyped(ParseTypedInt(text), min, max);
  int bank = -1, seq = -1;
  GetCurrentWaveSeq(&bank, &seq);
  ShowNumber(field, v, width, useFormatter);
  const bool ok =
      WriteToSynth([&](CGFSynth& synth) { return synth.setWaveSeqStepParameter(bank, seq, step, param, v); });
  if (!ok) VruTrace("FALSE in setWaveSeqStepParameter in CGFLayerEditBase::EnterEditNo4WaveSeqStep");
}

void CGFLayerEditBase::EnterEditNo4WaveSeqParam(const char* text, int min, int max, int param,
                                                CVruCtrlCharEditText* field, bool storedOneLower, int width,
                                                bool useFormatter)
{
  const int v = ClampTyped(ParseTypedInt(text), min, max);
  int bank = -1, seq = -1;
  GetCurrentWaveSeq(&bank, &seq);
  ShowNumber(field, v, width, useFormatter);
  const bool ok = WriteToSynth(
      [&](CGFSynth& synth) { return synth.setWaveSeqParameter(bank, seq, param, storedOneLower ? v - 1 : v); });
  if (!ok) VruTrace("FALSE in setWaveSeqParameter in CGFLayerEditBase::EnterEditNo4WaveSeqParam");
}

void CGFLayerEditBase::EnterEditTxt4Patch(const char* text, int value, int param, CVruCtrlCharEditText* field)
{
  int bank = -1, patch = -1;
  GetCurrentPatch(&bank, &patch);
  WriteToSynth([&](CGFSynth& synth) { return synth.setPatchParameter(bank, patch, param, value); });
  if (!field) return;
  field->SetValue(value * 10, true);
  field->SetText(text ? text : "", true);
}

void CGFLayerEditBase::BeginEditNo(CVruCtrlCharEditText* field, bool alternate)
{
  if (!field) return;
  field->SetSelectedCharBitmap(Bitmap(alternate ? kGFBmpFontSelected : kGFBmpFontSelected + 7));
  field->BeginEdit(nullptr);
}

// ---------------------------------------------------------------------------
// Text helpers.

void CGFLayerEditBase::GetBankName(int bank, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, bank >= 0 && bank < kGFBankCount ? kBankNames[bank] : "err");
}

void CGFLayerEditBase::GetModSourceName(int source, char* buffer, bool rightAligned)
{
  if (!buffer) return;
  if (source < 0 || source >= 13) {
    std::strcpy(buffer, "err");
    return;
  }
  if (rightAligned)
    std::snprintf(buffer, 16, "%15s", kModSourceNames[source]);
  else
    std::strcpy(buffer, kModSourceNames[source]);
}

void CGFLayerEditBase::GetRepeatsText(int value, char* buffer)
{
  if (!buffer) return;
  if (value == 0)
    std::strcpy(buffer, "OFF");
  else if (value >= 1 && value <= 126)
    std::snprintf(buffer, 4, "%3d", value);
  else if (value == 127)
    std::strcpy(buffer, "INF");
  else
    std::strcpy(buffer, "err");
}

void CGFLayerEditBase::StripWaveSeqMark(char* name, int waveNumber)
{
  if (!name || waveNumber > 31) return;
  // The mark is the first character; the next seven move to the front.
  int i = 0;
  for (; i < 7 && name[i] != '\0' && name[i + 1] != '\0'; ++i) name[i] = name[i + 1];
  name[i] = '\0';
}

void CGFLayerEditBase::PadLeft(char* text, int count)
{
  if (!text) return;
  if (count < 0) count = 0;
  char out[32];
  int n = 0;
  for (; n < count && n < 31; ++n) out[n] = ' ';
  for (const char* p = text; *p && n < 31; ++p) out[n++] = *p;
  out[n] = '\0';
  std::memcpy(text, out, static_cast<size_t>(n) + 1);
}

void CGFLayerEditBase::FormatNumberByWidth(char* buffer, int width, int value)
{
  if (!buffer) return;
  if ((width >= 2 && width <= 9) || width == 12)
    std::snprintf(buffer, 16, "%*d", width, value);
  else
    std::snprintf(buffer, 16, "%d", value);
}
