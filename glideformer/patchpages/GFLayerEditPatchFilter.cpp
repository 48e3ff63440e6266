#include "glideformer/patchpages/GFLayerEditPatchFilter.h"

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

const GFPanelFields kFields = GFPanelFieldsOf("CGFLayerEditPatchFilter::", "%s", CGFLayerEditPatchFilter::kIdNumber,
                                               CGFLayerEditPatchFilter::kIdMenu, kNumbers, kMenus);

}  // namespace

CGFLayerEditPatchFilter::CGFLayerEditPatchFilter() : CGFLayerEditPatchPanel(kFields) {}

CGFLayerEditPatchFilter::~CGFLayerEditPatchFilter() { DestroyCtrl(m_pMenuMacro); }

void CGFLayerEditPatchFilter::GetMenuText(int menu, int value, char* buffer)
{
  if (menu == kMacro)
    GetFilterMacroName(value, buffer, kGFPatchTextSize);
  else if (menu == kSource1 || menu == kSource2)
    GetModSourceName(value, buffer, false);
}

bool CGFLayerEditPatchFilter::CreateMenuMacro() { return CreatePanelMenu("Macro", &m_pMenuMacro, kMacroItems, 4); }

const char* CGFLayerEditPatchFilter::CreatePanelMenus()
{
  return CreateMenuMacro() ? nullptr : "Failed to create Menu Macro.";
}

bool CGFLayerEditPatchFilter::OnDestroy()
{
  DestroyCtrl(m_pMenuMacro);
  return CGFLayerEditPatchPanel::OnDestroy();
}

void CGFLayerEditPatchFilter::DrawLabels()
{
  static const GFLcdLabel kLabels[] = {
      {11, 1, "Macro:", kGFBmpFontLabel},        {12, 27, "Source1:", kGFBmpFontBlue},
      {12, 44, "Amount:", kGFBmpFontBlue},       {12, 2, "Cutoff:", kGFBmpFontLabel},
      {13, 2, "KBD Tracking:", kGFBmpFontLabel}, {14, 27, "Source2:", kGFBmpFontBlue},
      {14, 44, "Amount:", kGFBmpFontBlue},       {14, 2, "Exciter:", kGFBmpFontLabel},
  };
  DrawLcdLabels(kLabels);
}

void CGFLayerEditPatchFilter::DoRefresh()
{
  CGFLayerEditPatch::DoRefresh();
  ShowFieldValues(kMenuParams, &GetMenuText);
  SetEditPatchButtonValue(kGFTabFilter, 1, true);
  DrawLabels();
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
  // Every one of the five values is part of the macro.
  if (DragNumber(ctrl, value) >= 0) SetMacroUser(kMacroParam, m_apMenus[kMacro]);
}

void CGFLayerEditPatchFilter::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  CGFLayerEditPatch::OnVruCtrlPtrValueChanged(ctrl, value);
  if (TypeNumber(ctrl, value) >= 0) SetMacroUser(kMacroParam, m_apMenus[kMacro]);
}

bool CGFLayerEditPatchFilter::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  const bool consumed = CGFLayerEditPatch::OnVruCtrlMouseLButtonDown(ctrl, x, y, flags);
  RequestRefresh(false);
  if (consumed) return true;
  const int i = MenuIndex(ctrl);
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
