#include "glideformer/patchpages/GFLayerEditPatchFilter.h"

#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/patchpages/GFPatchTexts.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int kMacroParam = 42;
constexpr int kF = kGFBmpFontField, kS = kGFBmpFontSelected;

const GFParamField kNumbers[CGFLayerEditPatchFilter::kNumberCount] = {
    {{100, 173, 8, 0, 999, 10, kF, kS}, 65, 0, 99, kGFTextPlain, 8},            // Cutoff
    {{100, 185, 8, -1279, 1279, 10, kF, kS}, 51, -127, 127, kGFTextSigned, 8},  // KBD Tracking
    {{100, 197, 8, 0, 999, 10, kF, kS}, 66, 0, 99, kGFTextPlain, 8},            // Exciter
    {{274, 185, 6, -1279, 1279, 10, kF, kS}, 53, -127, 127, kGFTextSigned, 6},  // Amount of source 1
    {{274, 209, 6, -1279, 1279, 10, kF, kS}, 55, -127, 127, kGFTextSigned, 6},  // Amount of source 2
};
const GFFieldLayout kMenus[CGFLayerEditPatchFilter::kMenuCount] = {
    {52, 161, 16, 0, 1, 1, kF, kS},   // Macro
    {172, 185, 15, 0, 1, 1, kF, kS},  // Source1
    {172, 209, 15, 0, 1, 1, kF, kS},  // Source2
};
const int kMenuParams[CGFLayerEditPatchFilter::kMenuCount] = {kMacroParam, 52, 54};

// Cutoff, keyboard tracking, exciter, amounts 1 and 2 (parameters 65, 51,
// 66, 53, 55), then sources 1 and 2 (52, 54).
const int kMacroParams[7] = {65, 51, 66, 53, 55, 52, 54};
const int kMacroRows[4][7] = {
    {99, 20, 0, 0, 0, 6, 5},    // BYPASS
    {0, 20, 0, 80, 0, 6, 5},    // LOWPASS
    {50, 20, 0, 60, 0, 5, 6},   // LOWPASS/LFO
    {10, 20, 0, 127, 0, 7, 6},  // AFTERTOUCH SWEEP
};
const char* const kMacroItems[4] = {"BYPASS", "LOWPASS", "LOWPASS/LFO", "AFTERTOUCH SWEEP"};

}  // namespace

CGFLayerEditPatchFilter::CGFLayerEditPatchFilter() = default;

CGFLayerEditPatchFilter::~CGFLayerEditPatchFilter()
{
  DestroyCtrl(m_pMenuMacro);
  DestroyChrEdtTxtNumbers();
  DestroyChrEdtTxtMenus();
}

void CGFLayerEditPatchFilter::GetMenuText(int menu, int value, char* buffer)
{
  if (menu == kMacro)
    GetFilterMacroName(value, buffer, kGFPatchTextSize);
  else if (menu == kSource1 || menu == kSource2)
    GetModSourceName(value, buffer, false);
}

bool CGFLayerEditPatchFilter::CreateChrEdtTxtNumbers()
{
  try {
    MakeParamFields(m_apNumbers, kNumbers, kNumberCount, kIdNumber, "Failed to allocate ChrEdtTxt Numbers instance.",
                    "Failed to create ChrEdtTxt Numbers.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPatchFilter::CreateChrEdtTxtNumbers() - %s", e);
    return false;
  }
}

bool CGFLayerEditPatchFilter::CreateChrEdtTxtMenus()
{
  try {
    MakeFields(m_apMenus, kMenus, kMenuCount, kIdMenu, "Failed to allocate ChrEdtTxt Menus instance.",
               "Failed to create ChrEdtTxt Menus.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPatchFilter::CreateChrEdtTxtMenus() - %s", e);
    return false;
  }
}

bool CGFLayerEditPatchFilter::CreateMenuMacro()
{
  try {
    m_pMenuMacro = MakeMenu(kMacroItems, 4, "Failed to allocate Menu Macro instance.", "Failed to create Menu Macro.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditPatchFilter::CreateMenuMacro() - %s", e);
    return false;
  }
}

void CGFLayerEditPatchFilter::DestroyChrEdtTxtNumbers() { DestroyFields(m_apNumbers, kNumberCount); }
void CGFLayerEditPatchFilter::DestroyChrEdtTxtMenus() { DestroyFields(m_apMenus, kMenuCount); }

bool CGFLayerEditPatchFilter::OnCreate()
{
  try {
    if (!CGFLayerEditPatch::OnCreate()) throw "Failed to call CGFLayerEditPatch::OnCreate().";
    if (!CreateChrEdtTxtNumbers()) throw "Failed to create ChrEdtTxt Numbers.";
    if (!CreateChrEdtTxtMenus()) throw "Failed to create ChrEdtTxt Menus.";
    if (!CreateMenuMacro()) throw "Failed to create Menu Macro.";
    return true;
  } catch (const char* e) {
    VruTrace("%s", e);
    return false;
  }
}

bool CGFLayerEditPatchFilter::OnDestroy()
{
  DestroyCtrl(m_pMenuMacro);
  DestroyChrEdtTxtNumbers();
  DestroyChrEdtTxtMenus();
  return CGFLayerEditPatch::OnDestroy();
}

void CGFLayerEditPatchFilter::DrawLabels()
{
  struct Label {
    int row, column;
    const char* text;
    int bitmap;
  };
  static const Label kLabels[] = {
      {11, 1, "Macro:", kGFBmpFontLabel},        {12, 27, "Source1:", kGFBmpFontBlue},
      {12, 44, "Amount:", kGFBmpFontBlue},       {12, 2, "Cutoff:", kGFBmpFontLabel},
      {13, 2, "KBD Tracking:", kGFBmpFontLabel}, {14, 27, "Source2:", kGFBmpFontBlue},
      {14, 44, "Amount:", kGFBmpFontBlue},       {14, 2, "Exciter:", kGFBmpFontLabel},
  };
  for (const Label& l : kLabels) DrawLcdString(l.row, l.column, l.text, 24, l.bitmap, 0);
}

void CGFLayerEditPatchFilter::DoRefresh()
{
  CGFLayerEditPatch::DoRefresh();
  if (CurrentPatchRef().Valid()) {
    int params[kNumberCount + kMenuCount], values[kNumberCount + kMenuCount];
    for (int i = 0; i < kNumberCount; ++i) params[i] = kNumbers[i].param;
    for (int i = 0; i < kMenuCount; ++i) params[kNumberCount + i] = kMenuParams[i];
    ReadOscParams(params, kNumberCount + kMenuCount, values);
    for (int i = 0; i < kNumberCount; ++i) ShowParam(m_apNumbers[i], kNumbers[i], values[i], true);
    for (int i = 0; i < kMenuCount; ++i) {
      char text[kGFPatchTextSize];
      GetMenuText(i, values[kNumberCount + i], text);
      ShowField(m_apMenus[i], values[kNumberCount + i], text, true);
    }
  }
  SetEditPatchButtonValue(kGFTabFilter, 1, true);
  DrawLabels();
}

void CGFLayerEditPatchFilter::OnIdle(int elapsedMs)
{
  CGFLayerEditPatch::OnIdle(elapsedMs);
  TickFields(m_apNumbers, kNumberCount, elapsedMs);
  TickFields(m_apMenus, kMenuCount, elapsedMs);
}

void CGFLayerEditPatchFilter::ApplyMacro(int macro)
{
  if (macro < 0 || macro >= 4) return;
  const int* row = kMacroRows[macro];
  if (core_ && synth_) {
    const PatchRef ref = CurrentPatchRef();
    CGFCore::Guard guard(*core_);
    for (int i = 0; i < 7; ++i) synth_->setOscParameter(ref.bank, ref.number, m_iCurOsc, kMacroParams[i], row[i]);
  }
  for (int i = 0; i < kNumberCount; ++i) ShowParam(m_apNumbers[i], kNumbers[i], row[i], false);
  for (int i = 0; i < 2; ++i) {
    char text[kGFPatchTextSize];
    GetMenuText(kSource1 + i, row[5 + i], text);
    ShowField(m_apMenus[kSource1 + i], row[5 + i], text, false);
  }
}

void CGFLayerEditPatchFilter::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditPatch::OnVruCtrlIntValueChanged(ctrl, value);
  const int i = FieldIndex(ctrl, kIdNumber, kNumberCount);
  if (i < 0 || !HasPatch()) return;
  // Every one of the five values is part of the macro.
  if (DragParam(m_apNumbers[i], kNumbers[i], value)) SetMacroUser(kMacroParam, m_apMenus[kMacro]);
}

void CGFLayerEditPatchFilter::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  CGFLayerEditPatch::OnVruCtrlPtrValueChanged(ctrl, value);
  const int i = FieldIndex(ctrl, kIdNumber, kNumberCount);
  const char* text = static_cast<const char*>(value);
  if (i < 0 || !text) return;
  TypeParam(m_apNumbers[i], kNumbers[i], text);
  SetMacroUser(kMacroParam, m_apMenus[kMacro]);
}

bool CGFLayerEditPatchFilter::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (CGFLayerEditPatch::OnVruCtrlMouseLButtonDblClk(ctrl, x, y, flags)) return true;
  const int i = FieldIndex(ctrl, kIdNumber, kNumberCount);
  if (i < 0 || !HasPatch() || !m_apNumbers[i]) return false;
  m_apNumbers[i]->BeginEdit(nullptr);
  return true;
}

bool CGFLayerEditPatchFilter::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  const bool consumed = CGFLayerEditPatch::OnVruCtrlMouseLButtonDown(ctrl, x, y, flags);
  RequestRefresh(false);
  if (consumed) return true;
  const int i = FieldIndex(ctrl, kIdMenu, kMenuCount);
  if (i < 0 || !HasPatch()) return false;
  CVruCtrlCharEditText* field = m_apMenus[i];
  if (!field) return true;
  CVruPopupMenu* menu = i == kMacro ? m_pMenuMacro : GetMenuSourceCmn();
  const int current = field->GetValue();
  CheckOnly(menu, current);
  const int chosen = TrackFieldMenu(menu, field);
  if (chosen < 0 || chosen == current) return true;
  SetOscParam(kMenuParams[i], chosen);
  char text[kGFPatchTextSize];
  GetMenuText(i, chosen, text);
  ShowField(field, chosen, text, false);
  if (i == kMacro)
    ApplyMacro(chosen);
  else
    SetMacroUser(kMacroParam, m_apMenus[kMacro]);
  return true;
}
