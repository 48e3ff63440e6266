#include "glideformer/patchpages/GFLayerEditPatchPan.h"

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/patchpages/GFPatchTexts.h"

namespace {

constexpr int kMacroParam = 44;
constexpr int kBusParam = 73;
constexpr int kF = kGFBmpFontField, kS = kGFBmpFontSelected;

const GFParamField kNumbers[CGFLayerEditPatchPan::kNumberCount] = {
    {{202, 185, 4, -1279, 1279, 10, kF, kS}, 64, -127, 127, kGFTextSigned, 4},  // Velocity Amount
    {{202, 197, 4, -1279, 1279, 10, kF, kS}, 63, -127, 127, kGFTextSigned, 4},  // Keyboard Amount
};
const GFFieldLayout kMenus[CGFLayerEditPatchPan::kMenuCount] = {
    {52, 173, 3, 0, 1, 1, kF, kS},    // BUS-A
    {52, 185, 3, 0, 1, 1, kF, kS},    // BUS-B
    {52, 197, 3, 0, 1, 1, kF, kS},    // BUS-C
    {52, 209, 3, 0, 1, 1, kF, kS},    // BUS-D
    {136, 173, 15, 0, 1, 1, kF, kS},  // Macro
};
// Velocity amount and keyboard amount of each preset.
const int kMacroRows[4][2] = {{0, 0}, {0, 127}, {127, 0}, {127, 127}};
const char* const kMacroItems[4] = {"OFF", "KEYBOARD PAN", "VELOCITY PAN", "KEYBOARD + VELOCITY"};

const GFPanelFields kFields = GFPanelFieldsOf("CGFLayerEditPatchPan::", "%s", CGFLayerEditPatchPan::kIdNumber,
                                               CGFLayerEditPatchPan::kIdMenu, kNumbers, kMenus);

}  // namespace

CGFLayerEditPatchPan::CGFLayerEditPatchPan() : CGFLayerEditPatchPanel(kFields) {}

CGFLayerEditPatchPan::~CGFLayerEditPatchPan() { DestroyCtrl(m_pMenuMacro); }

void CGFLayerEditPatchPan::GetMenuText(int menu, int value, char* buffer)
{
  if (menu >= kBusA && menu <= kBusD)
    OnOffText(value, buffer);
  else if (menu == kMacro)
    GetPanMacroName(value, buffer, kGFPatchTextSize);
}

bool CGFLayerEditPatchPan::CreateMenuMacro() { return CreatePanelMenu("Macro", &m_pMenuMacro, kMacroItems, 4); }

const char* CGFLayerEditPatchPan::CreatePanelMenus()
{
  return CreateMenuMacro() ? nullptr : "Failed to create Menu Macro.";
}

bool CGFLayerEditPatchPan::OnDestroy()
{
  DestroyCtrl(m_pMenuMacro);
  return CGFLayerEditPatchPanel::OnDestroy();
}

void CGFLayerEditPatchPan::DrawLabels()
{
  static const GFLcdLabel kLabels[] = {
      {11, 1, "FX-BUS        A-B Pan", 19},          {12, 1, "BUS-A:", kGFBmpFontLabel},
      {12, 15, "Macro:", kGFBmpFontLabel},           {13, 1, "BUS-B:", kGFBmpFontLabel},
      {13, 16, "Velocity Amount:", kGFBmpFontLabel}, {14, 1, "BUS-C:", kGFBmpFontLabel},
      {14, 16, "Keyboard Amount:", kGFBmpFontLabel}, {15, 1, "BUS-D:", kGFBmpFontLabel},
  };
  DrawLcdLabels(kLabels);
}

void CGFLayerEditPatchPan::DoRefresh()
{
  CGFLayerEditPatch::DoRefresh();
  if (CurrentPatchRef().Valid()) {
    const int params[4] = {kNumbers[0].param, kNumbers[1].param, kBusParam, kMacroParam};
    int values[4];
    ReadOscParams(params, 4, values);
    for (int i = 0; i < kNumberCount; ++i) ShowParam(m_apNumbers[i], kNumbers[i], values[i], true);
    char text[kGFPatchTextSize];
    for (int bus = kBusA; bus <= kBusD; ++bus) {
      const int on = (values[2] >> bus) & 1;
      GetMenuText(bus, on, text);
      ShowField(m_apMenus[bus], on, text, true);
    }
    GetMenuText(kMacro, values[3], text);
    ShowField(m_apMenus[kMacro], values[3], text, true);
  }
  SetEditPatchButtonValue(kGFTabPan, 1, true);
  DrawLabels();
}

void CGFLayerEditPatchPan::SetBusBit(int bus, int on)
{
  // The four low bits are four switches; the other bits are kept.
  const int mask = GetOscParam(kBusParam);
  SetOscParam(kBusParam, (mask & ~(1 << bus)) | ((on & 1) << bus));
}

void CGFLayerEditPatchPan::ApplyMacro(int macro)
{
  if (macro < 0 || macro >= 4) return;
  SetOscParam(kNumbers[kVelocityAmount].param, kMacroRows[macro][0]);
  SetOscParam(kNumbers[kKeyboardAmount].param, kMacroRows[macro][1]);
  ShowParam(m_apNumbers[kVelocityAmount], kNumbers[kVelocityAmount], kMacroRows[macro][0], false);
  ShowParam(m_apNumbers[kKeyboardAmount], kNumbers[kKeyboardAmount], kMacroRows[macro][1], false);
}

void CGFLayerEditPatchPan::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditPatch::OnVruCtrlIntValueChanged(ctrl, value);
  if (DragNumber(ctrl, value) >= 0) SetMacroUser(kMacroParam, m_apMenus[kMacro]);
}

void CGFLayerEditPatchPan::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  CGFLayerEditPatch::OnVruCtrlPtrValueChanged(ctrl, value);
  if (TypeNumber(ctrl, value) >= 0) SetMacroUser(kMacroParam, m_apMenus[kMacro]);
}

void CGFLayerEditPatchPan::ToggleBus(int bus)
{
  CVruCtrlCharEditText* field = m_apMenus[bus];
  if (!field) return;
  const int on = (field->GetValue() & 1) ^ 1;
  field->SetValue(on, true);
  SetBusBit(bus, on);
  char text[kGFPatchTextSize];
  GetMenuText(bus, on, text);
  field->SetText(text, true);
}

bool CGFLayerEditPatchPan::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (CGFLayerEditPatch::OnVruCtrlMouseLButtonDown(ctrl, x, y, flags)) return true;
  const int i = MenuIndex(ctrl);
  if (i < 0 || !HasPatch()) return false;
  if (i != kMacro) {
    ToggleBus(i);
    return true;
  }
  CVruCtrlCharEditText* field = m_apMenus[kMacro];
  if (!field) return true;
  const int current = field->GetValue();
  CheckOnly(m_pMenuMacro, current);
  const int chosen = TrackFieldMenu(m_pMenuMacro, field);
  if (chosen >= 0 && chosen != current) {
    SetOscParam(kMacroParam, chosen);
    char text[kGFPatchTextSize];
    GetMenuText(kMacro, chosen, text);
    ShowField(field, chosen, text, false);
    ApplyMacro(chosen);
  }
  return true;
}

bool CGFLayerEditPatchPan::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (CGFLayerEditPatchPanel::OnVruCtrlMouseLButtonDblClk(ctrl, x, y, flags)) return true;
  // Each click of a double click on a bus toggles it.
  const int m = MenuIndex(ctrl);
  if (m >= kBusA && m <= kBusD && HasPatch()) ToggleBus(m);
  return false;
}

bool CGFLayerEditPatchPan::OnVruMouseLButtonDblClk(CVruMouse*, int x, int y, unsigned)
{
  // The "FX-BUS" label leads to the effect edit page. The oscillator rows'
  // double click is not offered here.
  if (x < 8 || x > 48 || y < 159 || y > 170) return false;
  EndEditAll();
  RequestMode(kGFModeEditFx);
  return true;
}
