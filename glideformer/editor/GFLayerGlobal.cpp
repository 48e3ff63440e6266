#include "glideformer/editor/GFLayerGlobal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFLayerEditBase.h"
#include "glideformer/shell/GFCore.h"

namespace {

struct FieldSpec {
  int x, y, columns, min, max, step;
  int font;
};
constexpr int kFont = kGFBmpFontField;
constexpr int kLabelFont = kGFBmpFontLabel;
constexpr int kHeadingFont = kGFBmpFontWhite;

// In field order; the twelve notes lie on the keyboard picture like keys.
const FieldSpec kFields[CGFLayerGlobal::kFieldCount] = {
    {142, 41, 18, 0, 95, 1, kFont},          // MIDI Controller 1
    {142, 53, 18, 0, 95, 1, kFont},          // MIDI Controller 2
    {142, 77, 18, 0, 95, 1, kFont},          // Joystick-X
    {142, 89, 18, 0, 95, 1, kFont},          // Joystick-Y
    {142, 173, 3, 1, 12, 1, kFont},          // Pitch Bend Range
    {328, 137, 6, -249, 249, 10, kFont},     // Transpose
    {304, 125, 4, 42000, 46000, 4, kLabelFont},  // "A4="
    {328, 125, 6, 42000, 46000, 6, kFont},   // master tune
    {364, 125, 3, 42000, 46000, 2, kLabelFont},  // " Hz"
    {328, 149, 6, 0, 15, 10, kFont},         // Scale
    {235, 214, 3, -990, 990, 10, kFont},     // C
    {249, 185, 3, -990, 990, 10, kFont},     // C#
    {268, 214, 3, -990, 990, 10, kFont},     // D
    {288, 185, 3, -990, 990, 10, kFont},     // D#
    {302, 214, 3, -990, 990, 10, kFont},     // E
    {336, 214, 3, -990, 990, 10, kFont},     // F
    {344, 185, 3, -990, 990, 10, kFont},     // F#
    {370, 214, 3, -990, 990, 10, kFont},     // G
    {387, 185, 3, -990, 990, 10, kFont},     // G#
    {403, 214, 3, -990, 990, 10, kFont},     // A
    {428, 185, 3, -990, 990, 10, kFont},     // A#
    {436, 214, 3, -990, 990, 10, kFont},     // B
    {142, 125, 7, 0, 1, 1, kFont},           // Control Change filter
    {142, 137, 7, 0, 1, 1, kFont},           // Program Change filter
    {142, 149, 7, 0, 1, 1, kFont},           // Aftertouch filter
    {142, 197, 3, 0, 1, 1, kFont},           // Wave Sequence Sync
    {340, 41, 2, 0, 1, 1, kFont},            // Polarity 1
    {340, 53, 2, 0, 1, 1, kFont},            // Polarity 2
    {328, 89, 6, 0, 1, 1, kFont},            // Joystick polarity
    {142, 221, 3, 0, 1, 1, kFont},           // Output 3/4
};

const GFLcdLabel kLabels[] = {
    {0, 3, "MIDI Controller", kHeadingFont},
    {1, 3, "MIDI Controller 1:                       Polarity 1:", kLabelFont},
    {2, 3, "MIDI Controller 2:                       Polarity 2:", kLabelFont},
    {3, 3, "Joystick", kHeadingFont},
    {4, 3, "Joystick-X:", kLabelFont},
    {5, 3, "Joystick-Y:", kLabelFont},
    {5, 3, "                                         Polarity:", kLabelFont},
    {7, 3, "MIDI Filter", kHeadingFont},
    {8, 3, "Control Change:", kLabelFont},
    {9, 3, "Program Change:", kLabelFont},
    {10, 3, "Aftertouch:", kLabelFont},
    {12, 3, "Pitch Bend Range:", kHeadingFont},
    {14, 3, "Wave Sequence Sync:", kHeadingFont},
    {16, 3, "Output 3/4:", kHeadingFont},
    {7, 37, "Tuning", kHeadingFont},
    {8, 37, "Master Tune:", kLabelFont},
    {9, 37, "Transpose:", kLabelFont},
    {10, 37, "Scale:", kLabelFont},
};

constexpr int kBmpKeyboard = 11;
constexpr int kKeyboardX = 226;
constexpr int kKeyboardY = 162;

const char* const kUserScaleTexts[12] = {"USER 1", "USER 2", "USER 3", "USER 4", "USER 5", "USER 6",
                                         "USER 7", "USER 8", "USER 9", "USER10", "USER11", "USER12"};

bool IsToggle(int i) { return i >= CGFLayerGlobal::kFilterControl && i <= CGFLayerGlobal::kOutput34; }
bool IsNote(int i) { return i >= CGFLayerGlobal::kNoteC && i < CGFLayerGlobal::kNoteC + 12; }
bool IsTune(int i) { return i >= CGFLayerGlobal::kTuneLabel && i <= CGFLayerGlobal::kTuneUnit; }

}  // namespace

// ---------------------------------------------------------------------------
// Texts.

void CGFLayerGlobal::GetPitchBendRangeText(int range, char* buffer)
{
  if (!buffer) return;
  if (range == 0)
    std::strcpy(buffer, "OFF");
  else if (range >= 1 && range <= 12)
    std::snprintf(buffer, 4, "%3d", range);
  else
    std::strcpy(buffer, "err");
}

void CGFLayerGlobal::GetUserScaleText(int scale, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, scale >= 0 && scale <= 11 ? kUserScaleTexts[scale] : "err");
}

void CGFLayerGlobal::GetFilterText(int value, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, value == 0 ? "ENABLE" : value == 1 ? "DISABLE" : "err");
}

void CGFLayerGlobal::GetJoystickPolarityText(int value, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, value == 0 ? "Normal" : value == 1 ? "Invert" : "err");
}

void CGFLayerGlobal::GetPolarityText(int value, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, value == 0 ? "+" : value == 1 ? "+-" : "err");
}

void CGFLayerGlobal::GetControllerText(int number, char* buffer)
{
  if (!buffer) return;
  if (number == 0)
    std::strcpy(buffer, "OFF");
  else if (number >= 1 && number <= 95)
    GetCCName(number - 1, buffer, 32, 1);
  else
    std::strcpy(buffer, "err");
}

void CGFLayerGlobal::GetMasterTuneText(float hz, char* buffer)
{
  if (!buffer) return;
  const int whole = static_cast<int>(hz);
  const int hundredths = static_cast<int>(hz * 100.0f - static_cast<float>(whole) * 100.0f + 0.005f);
  std::snprintf(buffer, 16, "%3d.%s%d", whole, hundredths < 10 ? "0" : "", hundredths);
}

// ---------------------------------------------------------------------------
// Lifecycle.

CGFLayerGlobal::CGFLayerGlobal() = default;

CGFLayerGlobal::~CGFLayerGlobal()
{
  DestroyMenus();
  DestroyControls();
}

bool CGFLayerGlobal::OnCreate()
{
  try {
    if (!CGFLayerLowerLcd::OnCreate()) throw "Failed to call CGFLayerLowerLcd::OnCreate().";
    if (!CreateControls()) throw "Failed to create controls.";
    if (!CreateMenus()) throw "Faield to create menus.";
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerGlobal::OnCreate() - %s", e);
    return false;
  }
}

bool CGFLayerGlobal::OnDestroy()
{
  RemoveAllCtrls();
  DestroyMenus();
  DestroyControls();
  return CGFLayerLowerLcd::OnDestroy();
}

bool CGFLayerGlobal::CreateControls()
{
  try {
    for (int i = 0; i < kFieldCount; ++i) {
      const FieldSpec& s = kFields[i];
      fields_[i] = GFAddField(this, {s.x, s.y, s.columns, s.font, kGFBmpFontSelected, s.min, s.max, s.step}, kIdField,
                              i, "Failed to allocate memory for Global Layer CharEditText.",
                              "Failed to create Global Layer CharEditText.");
      // Numbers may be typed longer than the field shows; they are clamped after.
      fields_[i]->SetMaxLength(16);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerGlobal::CreateControls() - %s", e);
    DestroyControls();
    return false;
  }
}

void CGFLayerGlobal::DestroyControls()
{
  for (CVruCtrlCharEditText*& field : fields_) DestroyCtrl(field);
}

bool CGFLayerGlobal::CreateMenus()
{
  try {
    controllerMenu_ =
        GFMakeMenu(nullptr, 0, "Out of memory for control change menu.", "Failed to create control change menu.");
    controllerMenu_->InsertItem(0, 1, "OFF");
    for (int n = 1; n <= 95; ++n) {
      char name[32];
      GetCCName(n - 1, name, sizeof name, 0);
      controllerMenu_->InsertItem(n, n + 1, name);
    }
    controllerMenu_->EnableAllItems(true);

    pitchBendMenu_ = GFMakeMenu(nullptr, 0, "Out of memory for pitch bend menu.", "Failed to create pitch bend menu.");
    pitchBendMenu_->InsertItem(0, 1, "OFF");
    for (int n = 1; n <= 12; ++n) {
      char text[12];
      std::snprintf(text, sizeof text, "%d", n);
      pitchBendMenu_->InsertItem(n, n + 1, text);
    }
    pitchBendMenu_->EnableAllItems(true);

    userScaleMenu_ = GFMakeMenu(nullptr, 0, "Out of memory for user scale menu.", "Failed to create user scale menu.");
    for (int n = 0; n < 12; ++n) {
      char text[20];
      std::snprintf(text, sizeof text, "USER %d", n + 1);
      userScaleMenu_->InsertItem(n, n + 1, text);
    }
    userScaleMenu_->EnableAllItems(true);
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerGlobal::CreateMenus() - %s", e);
    DestroyMenus();
    return false;
  }
}

void CGFLayerGlobal::DestroyMenus()
{
  DestroyCtrl(userScaleMenu_);
  DestroyCtrl(pitchBendMenu_);
  DestroyCtrl(controllerMenu_);
}

// ---------------------------------------------------------------------------
// Refresh.

void CGFLayerGlobal::DrawLabels()
{
  DrawLcdLabels(kLabels);
  CVruBmp* keyboard = Bitmap(kBmpKeyboard);
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (keyboard && ctx)
    ctx->DrawBitmap(kKeyboardX, kKeyboardY, keyboard->GetWidth(), keyboard->GetHeight(), keyboard, 0, 0);
}

void CGFLayerGlobal::SetField(int i, int value, const char* text, bool redraw)
{
  CVruCtrlCharEditText* field = GetField(i);
  if (!field) return;
  field->SetValue(value, redraw);
  field->SetText(text, redraw);
}

void CGFLayerGlobal::ShowNotes(int scale, bool redraw)
{
  for (int note = 0; note < 12; ++note) {
    int cents = 0;
    if (core_ && synth_) {
      CGFCore::Guard guard(*core_);
      cents = synth_->getUserScaleNote(scale, note);
    }
    char text[16];
    SetField(kNoteC + note, cents * 10, FormatNumberText(cents, text, 3), redraw);
    if (fields_[kNoteC + note]) fields_[kNoteC + note]->Redraw(true, false);
  }
}

void CGFLayerGlobal::SetMasterTuneField(float hz, bool redraw, bool onlyIfChanged, bool write)
{
  if (hz == -1.0f) {
    if (fields_[kTune]) fields_[kTune]->SetText("err", redraw);
    return;
  }
  hz = hz < 420.0f ? 420.0f : hz > 460.0f ? 460.0f : hz;
  if (!(hz >= 420.0f)) hz = 420.0f;  // not a number
  if (onlyIfChanged && core_ && synth_) {
    CGFCore::Guard guard(*core_);
    if (synth_->getMasterTune() == hz) return;
  }
  if (write && core_ && synth_) {
    CGFCore::Guard guard(*core_);
    synth_->setMasterTune(hz);
  }
  const int value = static_cast<int>(hz * 100.0f);
  for (int i = kTuneLabel; i <= kTuneUnit; ++i)
    if (fields_[i]) fields_[i]->SetValue(value, redraw);
  char text[16];
  GetMasterTuneText(hz, text);
  if (fields_[kTune]) fields_[kTune]->SetText(text, redraw);
}

void CGFLayerGlobal::DoRefresh()
{
  CGFLayerLowerLcd::DoRefresh();
  DrawLabels();
  if (!core_ || !synth_) return;
  int controllers[4], bend, transpose, filters[3], sync, polarity[2], joystickPolarity;
  float tune;
  bool output34;
  {
    CGFCore::Guard guard(*core_);
    for (int i = 0; i < 4; ++i) controllers[i] = synth_->getControllerNumber(i);
    bend = synth_->getPitchBendRange();
    transpose = synth_->getTranspose();
    tune = synth_->getMasterTune();
    for (int i = 0; i < 3; ++i) filters[i] = synth_->getMidiReceiveFilter(i);
    sync = synth_->getWaveSeqSync();
    for (int i = 0; i < 2; ++i) polarity[i] = synth_->getControllerPolarity(i);
    joystickPolarity = synth_->getJoystickPolarity();
    output34 = core_->GetOutput34();
  }
  char text[48];
  for (int i = 0; i < 4; ++i) {
    GetControllerText(controllers[i], text);
    SetField(kController1 + i, controllers[i], text, false);
  }
  GetPitchBendRangeText(bend, text);
  SetField(kPitchBend, bend, text, false);
  SetField(kTranspose, transpose * 10, FormatNumberText(transpose, text, 6), false);
  if (fields_[kTuneLabel]) fields_[kTuneLabel]->SetText("A4=", false);
  if (fields_[kTuneUnit]) fields_[kTuneUnit]->SetText(" Hz", false);
  // Showing the tune never writes it: a loaded value stays as it is.
  SetMasterTuneField(tune, false, false, false);
  const int scale = GetGlobalUserScale();
  GetUserScaleText(scale, text);
  SetField(kScale, scale, text, false);
  ShowNotes(scale, false);
  for (int i = 0; i < 3; ++i) {
    GetFilterText(filters[i], text);
    SetField(kFilterControl + i, filters[i], text, false);
  }
  OnOffText(sync, text);
  SetField(kWaveSeqSync, sync, text, false);
  for (int i = 0; i < 2; ++i) {
    GetPolarityText(polarity[i], text);
    SetField(kPolarity1 + i, polarity[i], text, false);
  }
  GetJoystickPolarityText(joystickPolarity, text);
  SetField(kJoystickPolarity, joystickPolarity, text, false);
  SetJoystickPolarity(joystickPolarity);
  OnOffText(output34 ? 1 : 0, text);
  SetField(kOutput34, output34 ? 1 : 0, text, false);
  for (CVruCtrlCharEditText* field : fields_)
    if (field) field->Redraw(true, false);
}

void CGFLayerGlobal::OnIdle(int elapsedMs)
{
  CGFLayerLowerLcd::OnIdle(elapsedMs);
  for (CVruCtrlCharEditText* field : fields_)
    if (field) field->OnIdle(elapsedMs);
}

void CGFLayerGlobal::OnPitchBendRangeChanged(int semitones)
{
  char text[16];
  GetPitchBendRangeText(semitones, text);
  SetField(kPitchBend, semitones, text, true);
}

// ---------------------------------------------------------------------------
// Controls.

void CGFLayerGlobal::RunMenu(int i)
{
  CVruPopupMenu* menu = i == kPitchBend ? pitchBendMenu_ : i == kScale ? userScaleMenu_ : controllerMenu_;
  CVruCtrlCharEditText* field = fields_[i];
  if (!menu || !field) return;
  const int current = field->GetValue();
  menu->CheckAllItems(false);
  menu->CheckItem(current, true);
  const VruRect& rc = field->GetRect();
  const int chosen = TrackMenu(menu, rc.left, rc.top);
  if (chosen == -1 || chosen == current) return;
  char text[48];
  if (i == kScale) {
    SetGlobalUserScale(chosen);
    ShowNotes(chosen, true);
    GetUserScaleText(chosen, text);
  } else if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    if (i == kPitchBend)
      synth_->setPitchBendRange(chosen);
    else
      synth_->setControllerNumber(i, chosen);
  }
  if (i == kPitchBend)
    GetPitchBendRangeText(chosen, text);
  else if (i != kScale)
    GetControllerText(chosen, text);
  SetField(i, chosen, text, true);
}

void CGFLayerGlobal::Toggle(int i)
{
  CVruCtrlCharEditText* field = fields_[i];
  if (!field || !core_ || !synth_) return;
  const int now = ~field->GetValue() & 1;
  char text[16];
  {
    CGFCore::Guard guard(*core_);
    switch (i) {
      case kFilterControl:
      case kFilterProgram:
      case kFilterAftertouch:
        synth_->setMidiReceiveFilter(i - kFilterControl, now);
        GetFilterText(now, text);
        break;
      case kWaveSeqSync:
        synth_->setWaveSeqSync(now);
        OnOffText(now, text);
        break;
      case kPolarity1:
      case kPolarity2:
        synth_->setControllerPolarity(i - kPolarity1, now);
        GetPolarityText(now, text);
        break;
      case kJoystickPolarity:
        SetJoystickPolarity(now);
        synth_->setJoystickPolarity(now);
        GetJoystickPolarityText(now, text);
        break;
      case kOutput34:
        core_->SetOutput34(!core_->GetOutput34());
        OnOffText(now, text);
        break;
      default:
        return;
    }
  }
  SetField(i, now, text, true);
}

bool CGFLayerGlobal::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl || ctrl->GetId1() != kIdField) return false;
  const int i = ctrl->GetId2();
  if (i < 0 || i >= kFieldCount || ctrl != fields_[i]) return false;
  if (i <= kPitchBend || i == kScale) {
    RunMenu(i);
    return true;
  }
  if (IsToggle(i)) {
    Toggle(i);
    return true;
  }
  return false;
}

bool CGFLayerGlobal::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (!ctrl || ctrl->GetId1() != kIdField) return false;
  const int i = ctrl->GetId2();
  if (i < 0 || i >= kFieldCount || ctrl != fields_[i]) return false;
  if (i == kTranspose || i == kTune || IsNote(i)) {
    fields_[i]->BeginEdit(nullptr);
    return true;
  }
  if (i == kTuneLabel || i == kTuneUnit) {
    // Typing moves to the value field; the double click is used up here, or
    // the pages below would take it and end the typing at once.
    if (fields_[kTune]) fields_[kTune]->BeginEdit(nullptr);
    return true;
  }
  if (IsToggle(i)) OnVruCtrlMouseLButtonDown(ctrl, x, y, flags);
  return false;
}

void CGFLayerGlobal::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl || ctrl->GetId1() != kIdField || !core_ || !synth_) return;
  const int i = ctrl->GetId2();
  if (i < 0 || i >= kFieldCount || ctrl != fields_[i]) return;
  char text[16];
  if (i == kTranspose) {
    const int semitones = value / 10;
    {
      CGFCore::Guard guard(*core_);
      if (semitones == synth_->getTranspose()) return;
      synth_->setTranspose(semitones);
    }
    SetField(i, value, FormatNumberText(semitones, text, 6), true);
  } else if (IsTune(i)) {
    SetMasterTuneField(static_cast<float>(value) * 0.01f, true, true, true);
  } else if (IsNote(i)) {
    const int cents = value / 10;
    const int scale = GetGlobalUserScale();
    {
      CGFCore::Guard guard(*core_);
      if (cents == synth_->getUserScaleNote(scale, i - kNoteC)) return;
      synth_->setUserScaleNote(scale, i - kNoteC, cents);
    }
    SetField(i, value, FormatNumberText(cents, text, 3), true);
  }
}

void CGFLayerGlobal::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  const char* typed = static_cast<const char*>(value);
  if (!ctrl || !typed || ctrl->GetId1() != kIdField || !core_ || !synth_) return;
  const int i = ctrl->GetId2();
  if (i < 0 || i >= kFieldCount || ctrl != fields_[i]) return;
  char text[16];
  if (i == kTranspose) {
    const int semitones = CGFLayerEditBase::ClampTyped(CGFLayerEditBase::ParseTypedInt(typed), -24, 24);
    SetField(i, semitones * 10, FormatNumberText(semitones, text, 6), true);
    CGFCore::Guard guard(*core_);
    synth_->setTranspose(semitones);
  } else if (IsTune(i)) {
    const double hz = CGFLayerEditBase::ParseTypedNumber(typed);
    // Far outside the range: clamped before the conversion to float.
    SetMasterTuneField(static_cast<float>(hz < 0.0 ? 0.0 : hz > 1000.0 ? 1000.0 : hz), true, false, true);
  } else if (IsNote(i)) {
    const int cents = CGFLayerEditBase::ClampTyped(CGFLayerEditBase::ParseTypedInt(typed), -99, 99);
    SetField(i, cents * 10, FormatNumberText(cents, text, 3), true);
    CGFCore::Guard guard(*core_);
    synth_->setUserScaleNote(GetGlobalUserScale(), i - kNoteC, cents);
  }
}
