#include "glideformer/patchpages/GFLayerEditPatchLfo.h"

#include <cstdio>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/patchpages/GFPatchTexts.h"

namespace {

constexpr int kF = kGFBmpFontField, kS = kGFBmpFontSelected;

// With the LFO-1 parameters; LFO 2 adds 9.
const GFParamField kNumbers[CGFLayerEditPatchLfo::kNumberCount] = {
    {{70, 161, 8, 0, 999, 10, kF, kS}, 5, 0, 99, kGFTextPlain, 8},              // Rate
    {{70, 185, 8, 0, 999, 10, kF, kS}, 7, 0, 99, kGFTextPlain, 8},              // Delay
    {{70, 197, 8, 0, 1279, 10, kF, kS}, 6, 0, 127, kGFTextPlain, 8},            // Init Amt
    {{70, 221, 8, 0, 999, 10, kF, kS}, 8, 0, 99, kGFTextPlain, 8},              // Fade-in
    {{262, 173, 6, -1279, 1279, 10, kF, kS}, 13, -127, 127, kGFTextSigned, 6},  // depth modulation amount
    {{262, 197, 6, -1279, 1279, 10, kF, kS}, 11, -127, 127, kGFTextSigned, 6},  // rate modulation amount
};
const GFFieldLayout kMenus[CGFLayerEditPatchLfo::kMenuCount] = {
    {70, 173, 8, 0, 1, 1, kF, kS},    // Shape
    {70, 209, 8, 0, 1, 1, kF, kS},    // Sync
    {154, 173, 15, 0, 1, 1, kF, kS},  // Depth Mod Source
    {154, 197, 15, 0, 1, 1, kF, kS},  // Rate Mod Source
};
constexpr int kShapeSyncParam = 9;
const int kMenuParams[CGFLayerEditPatchLfo::kMenuCount] = {kShapeSyncParam, kShapeSyncParam, 12, 10};

const GFPanelFields kLfo1Fields = GFPanelFieldsOf("CGFLayerEditPatchLfo1::", "%s", CGFLayerEditPatchLfo1::kIdNumber,
                                                   CGFLayerEditPatchLfo1::kIdMenu, kNumbers, kMenus);
const GFPanelFields kLfo2Fields = GFPanelFieldsOf("CGFLayerEditPatchLfo2::", "%s", CGFLayerEditPatchLfo2::kIdNumber,
                                                   CGFLayerEditPatchLfo2::kIdMenu, kNumbers, kMenus);

}  // namespace

CGFLayerEditPatchLfo::CGFLayerEditPatchLfo(const GFPanelFields& fields, int offset, int tab)
    : CGFLayerEditPatchPanel(fields), m_iOffset(offset), m_iTab(tab)
{
}

CGFLayerEditPatchLfo1::CGFLayerEditPatchLfo1() : CGFLayerEditPatchLfo(kLfo1Fields, 0, kGFTabLfo1) {}
CGFLayerEditPatchLfo2::CGFLayerEditPatchLfo2() : CGFLayerEditPatchLfo(kLfo2Fields, 9, kGFTabLfo2) {}

void CGFLayerEditPatchLfo::GetMenuText(int menu, int value, char* buffer)
{
  switch (menu) {
    case kShape:
      GetLfoShapeText(value, buffer, kGFPatchTextSize);
      break;
    case kSync:
      GetLfoSyncText(value, buffer, kGFPatchTextSize);
      break;
    case kDepthSource:
    case kRateSource:
      GetModSourceName(value, buffer, false);
      break;
    default:
      break;
  }
}

void CGFLayerEditPatchLfo::DrawLabels()
{
  static const GFLcdLabel kLabels[] = {
      {11, 1, "Rate:", kGFBmpFontLabel},
      {11, 24, "Depth Mod Source: Amount:", kGFBmpFontBlue},
      {12, 1, "Shape:", kGFBmpFontLabel},
      {13, 1, "Delay:", kGFBmpFontLabel},
      {13, 24, "Rate Mod Source:  Amount:", kGFBmpFontBlue},
      {14, 1, "Init Amt:", kGFBmpFontLabel},
      {15, 1, "Sync:", kGFBmpFontLabel},
      {16, 1, "Fade-in:", kGFBmpFontLabel},
  };
  DrawLcdLabels(kLabels);
}

void CGFLayerEditPatchLfo::DoRefresh()
{
  CGFLayerEditPatch::DoRefresh();
  if (CurrentPatchRef().Valid()) {
    int params[kNumberCount + 3], values[kNumberCount + 3];
    for (int i = 0; i < kNumberCount; ++i) params[i] = Param(kNumbers[i].param);
    params[kNumberCount] = Param(kShapeSyncParam);
    params[kNumberCount + 1] = Param(kMenuParams[kDepthSource]);
    params[kNumberCount + 2] = Param(kMenuParams[kRateSource]);
    ReadOscParams(params, kNumberCount + 3, values);
    for (int i = 0; i < kNumberCount; ++i) ShowParam(m_apNumbers[i], kNumbers[i], values[i], true);
    const int p = values[kNumberCount];
    const int menuValues[kMenuCount] = {p & 127, (p >> 7) & 1, values[kNumberCount + 1], values[kNumberCount + 2]};
    for (int i = 0; i < kMenuCount; ++i) {
      char text[kGFPatchTextSize];
      GetMenuText(i, menuValues[i], text);
      ShowField(m_apMenus[i], menuValues[i], text, true);
    }
  }
  SetEditPatchButtonValue(m_iTab, 1, true);
  DrawLabels();
}

void CGFLayerEditPatchLfo::SetSync(int on)
{
  const int p = GetOscParam(Param(kShapeSyncParam));
  SetOscParam(Param(kShapeSyncParam), (on & 1) * 128 + (p & 127));
}

void CGFLayerEditPatchLfo::SetShape(int shape)
{
  const int p = GetOscParam(Param(kShapeSyncParam));
  SetOscParam(Param(kShapeSyncParam), (p & 128) + (shape & 127));
}

void CGFLayerEditPatchLfo::ToggleSync()
{
  CVruCtrlCharEditText* field = m_apMenus[kSync];
  if (!field) return;
  const int on = ~field->GetValue() & 1;
  SetSync(on);
  char text[kGFPatchTextSize];
  GetMenuText(kSync, on, text);
  ShowField(field, on, text, false);
}

void CGFLayerEditPatchLfo::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditPatch::OnVruCtrlIntValueChanged(ctrl, value);
  DragNumber(ctrl, value, m_iOffset);
}

void CGFLayerEditPatchLfo::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  CGFLayerEditPatch::OnVruCtrlPtrValueChanged(ctrl, value);
  TypeNumber(ctrl, value, m_iOffset);
}

bool CGFLayerEditPatchLfo::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (CGFLayerEditPatch::OnVruCtrlMouseLButtonDown(ctrl, x, y, flags)) return true;
  const int i = MenuIndex(ctrl);
  if (i < 0 || !HasPatch()) return false;
  if (i == kSync) {
    ToggleSync();
    return true;
  }
  CVruCtrlCharEditText* field = m_apMenus[i];
  if (!field) return true;
  CVruPopupMenu* menu = i == kShape ? GetMenuLfoShapeCmn() : GetMenuSourceCmn();
  const int current = field->GetValue();
  CheckOnly(menu, current);
  const int chosen = TrackFieldMenu(menu, field);
  if (chosen < 0 || chosen == current) return true;
  if (i == kShape)
    SetShape(chosen);
  else
    SetOscParam(Param(kMenuParams[i]), chosen);
  char text[kGFPatchTextSize];
  GetMenuText(i, chosen, text);
  ShowField(field, chosen, text, false);
  return true;
}

bool CGFLayerEditPatchLfo::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (CGFLayerEditPatchPanel::OnVruCtrlMouseLButtonDblClk(ctrl, x, y, flags)) return true;
  // Each click of a double click on Sync toggles it.
  if (MenuIndex(ctrl) == kSync && HasPatch()) ToggleSync();
  return false;
}
