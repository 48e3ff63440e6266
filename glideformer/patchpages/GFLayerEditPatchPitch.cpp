#include "glideformer/patchpages/GFLayerEditPatchPitch.h"

#include <cmath>
#include <cstdio>

#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/patchpages/GFPatchGraphs.h"
#include "glideformer/patchpages/GFPatchTexts.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int kMacroParam = 41;
constexpr int kF = kGFBmpFontField, kS = kGFBmpFontSelected;

const GFParamField kNumbers[CGFLayerEditPatchPitch::kNumberCount] = {
    {{52, 161, 5, -249, 249, 10, kF, kS}, 0, -24, 24, kGFTextSigned, 5},        // Semi
    {{52, 173, 5, -999, 999, 10, kF, kS}, 1, -99, 99, kGFTextSigned, 5},        // Fine
    {{52, 185, 5, -1009, 1009, 10, kF, kS}, 4, -100, 100, kGFTextSlope, 5},     // Slope
    {{442, 185, 6, -1279, 1279, 10, kF, kS}, 48, -127, 127, kGFTextSigned, 6},  // Amount of source 1
    {{442, 209, 6, -1279, 1279, 10, kF, kS}, 50, -127, 127, kGFTextSigned, 6},  // Amount of source 2
    {{184, 173, 4, -1279, 1279, 10, kF, kS}, 69, -127, 127, kGFTextSigned, 4},  // Ramp Amount
    {{184, 185, 4, 0, 1009, 10, kF, kS}, 70, 0, 100, kGFTextRampTime, 4},       // Ramp Time
    {{184, 197, 4, -1279, 1279, 10, kF, kS}, 71, -127, 127, kGFTextSigned, 4},  // Velocity Amt
};

const GFFieldLayout kMenus[CGFLayerEditPatchPitch::kMenuCount] = {
    {136, 161, 16, 0, 1, 1, kF, kS},      // Macro
    {346, 185, 15, 0, 1, 1, kF, kS},      // Source1
    {346, 209, 15, 0, 1, 1, kF, kS},      // Source2
    {172, 209, 6, -19, 129, 10, kF, kS},  // Bend Range
};
const int kMenuParams[CGFLayerEditPatchPitch::kMenuCount] = {kMacroParam, 47, 49, 46};

// The presets: amounts 1 and 2, ramp amount and time, velocity amount
// (parameters 48, 50, 69, 70, 71), then sources 1 and 2 and the bend range
// (47, 49, 46).
const int kMacroParams[8] = {48, 50, 69, 70, 71, 47, 49, 46};
const int kMacroRows[7][8] = {
    {10, 0, 0, 0, 0, 4, 5, -1},      // DEFAULT
    {99, 10, 0, 0, 0, 6, 4, -1},     // ENVELOPE 1 BEND
    {10, 0, 98, 80, 0, 4, 6, -1},    // DESCENDING SWEEP
    {10, 0, -98, 80, 0, 4, 6, -1},   // ASCENDING SWEEP
    {56, 0, 0, 0, 0, 7, 4, -1},      // AFTERTOUCH BEND
    {56, -56, 0, 0, 0, 10, 11, -1},  // MIDI-BEND
    {56, -50, 0, 0, 0, 7, 10, -1},   // AFT + MIDI-BEND
};
const char* const kMacroItems[7] = {"DEFAULT",         "ENVELOPE 1 BEND", "DESCENDING SWEEP", "ASCENDING SWEEP",
                                    "AFTERTOUCH BEND", "MIDI-BEND",       "AFT + MIDI-BEND"};

constexpr int kBmpRampBackground = 7;

const GFPanelFields kFields = GFPanelFieldsOf("CGFLayerEditPatchPitch::", "%s", CGFLayerEditPatchPitch::kIdNumber,
                                               CGFLayerEditPatchPitch::kIdMenu, kNumbers, kMenus);

}  // namespace

CGFLayerEditPatchPitch::CGFLayerEditPatchPitch() : CGFLayerEditPatchPanel(kFields) {}

CGFLayerEditPatchPitch::~CGFLayerEditPatchPitch()
{
  DestroyCtrl(m_pMenuBendRange);
  DestroyCtrl(m_pMenuMacro);
}

void CGFLayerEditPatchPitch::GetMenuText(int menu, int value, char* buffer)
{
  switch (menu) {
    case kMacro:
      GetPitchMacroName(value, buffer, kGFPatchTextSize);
      break;
    case kSource1:
    case kSource2:
      GetModSourceName(value, buffer, false);
      break;
    case kBendRange:
      GetBendRangeText(value, buffer, kGFPatchTextSize);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Creation.

bool CGFLayerEditPatchPitch::CreateMenuMacro() { return CreatePanelMenu("Macro", &m_pMenuMacro, kMacroItems, 7); }

bool CGFLayerEditPatchPitch::CreateMenuBendRange()
{
  // Item k stands for the bend range k - 1.
  static const char* const kItems[14] = {"GLOBAL", "OFF", "1", "2", "3",  "4",  "5",
                                         "6",      "7",   "8", "9", "10", "11", "12"};
  return CreatePanelMenu("BendRange", &m_pMenuBendRange, kItems, 14);
}

const char* CGFLayerEditPatchPitch::CreatePanelMenus()
{
  if (!CreateMenuMacro()) return "Failed to create Menu Macro.";
  if (!CreateMenuBendRange()) return "Failed to create Menu BendRange.";
  return nullptr;
}

bool CGFLayerEditPatchPitch::OnDestroy()
{
  DestroyCtrl(m_pMenuBendRange);
  DestroyCtrl(m_pMenuMacro);
  return CGFLayerEditPatchPanel::OnDestroy();
}

// ---------------------------------------------------------------------------
// Drawing.

void CGFLayerEditPatchPitch::DrawLabels()
{
  static const GFLcdLabel kLabels[] = {
      {11, 1, "Semi:", kGFBmpFontLabel},          {11, 15, "Macro:", kGFBmpFontLabel},
      {12, 16, "Ramp Amount:", kGFBmpFontLabel},  {12, 1, "Fine:", kGFBmpFontLabel},
      {12, 56, "Source1:", kGFBmpFontBlue},       {12, 72, "Amount:", kGFBmpFontBlue},
      {13, 16, "Ramp Time:", kGFBmpFontLabel},    {13, 1, "Slope:", kGFBmpFontLabel},
      {14, 56, "Source2:", kGFBmpFontBlue},       {14, 72, "Amount:", kGFBmpFontBlue},
      {14, 16, "Velocity Amt:", kGFBmpFontLabel}, {15, 16, "Bend Range:", kGFBmpFontLabel},
  };
  DrawLcdLabels(kLabels);
}

void CGFLayerEditPatchPitch::DrawRampGraph()
{
  const int amount = m_apNumbers[kRampAmount] ? m_apNumbers[kRampAmount]->GetValue() / 10 : 0;
  const int time = m_apNumbers[kRampTime] ? m_apNumbers[kRampTime]->GetValue() / 10 : 0;
  GFDrawRampGraph(GetOffscreenContext(), HasPatch(), amount, time);
}

void CGFLayerEditPatchPitch::DoRefresh()
{
  CGFLayerEditPatch::DoRefresh();
  ShowFieldValues(kMenuParams, &GetMenuText);
  SetEditPatchButtonValue(kGFTabPitch, 1, true);
  DrawLabels();
  if (CVruOffscreenContext* ctx = GetOffscreenContext())
    if (CVruBmp* bg = Bitmap(kBmpRampBackground)) ctx->DrawBitmap(218, 168, bg->GetWidth(), bg->GetHeight(), bg, 0, 0);
  DrawRampGraph();
}

void CGFLayerEditPatchPitch::OnIdle(int elapsedMs)
{
  CGFLayerEditPatchPanel::OnIdle(elapsedMs);
  if (m_bRampAmountDirty) {
    m_bRampAmountDirty = false;
    DrawRampGraph();
    InvalidateArea(233, 166, 107, 71);
  }
  if (m_bRampTimeDirty) {
    m_bRampTimeDirty = false;
    DrawRampGraph();
    InvalidateArea(233, 166, 107, 71);
  }
}

// ---------------------------------------------------------------------------
// Fields and menus.

void CGFLayerEditPatchPitch::ApplyMacro(int macro)
{
  if (macro < 0 || macro >= 7) return;
  const int* row = kMacroRows[macro];
  if (core_ && synth_) {
    const PatchRef ref = CurrentPatchRef();
    CGFCore::Guard guard(*core_);
    for (int i = 0; i < 8; ++i) synth_->setOscParameter(ref.bank, ref.number, m_iCurOsc, kMacroParams[i], row[i]);
  }
  // Amounts 1 and 2, ramp amount and time and velocity amount are number
  // fields 3 to 7; the sources and the bend range menu fields 1 to 3.
  for (int i = 0; i < 5; ++i) ShowParam(m_apNumbers[kAmount1 + i], kNumbers[kAmount1 + i], row[i], false);
  for (int i = 0; i < 3; ++i) {
    char text[kGFPatchTextSize];
    GetMenuText(kSource1 + i, row[5 + i], text);
    ShowField(m_apMenus[kSource1 + i], row[5 + i], text, false);
  }
}

void CGFLayerEditPatchPitch::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditPatch::OnVruCtrlIntValueChanged(ctrl, value);
  const int i = DragNumber(ctrl, value);
  if (i < 0) return;
  if (i == kRampAmount) m_bRampAmountDirty = true;
  if (i == kRampTime) m_bRampTimeDirty = true;
  if (i >= kAmount1) SetMacroUser(kMacroParam, m_apMenus[kMacro]);
}

void CGFLayerEditPatchPitch::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  CGFLayerEditPatch::OnVruCtrlPtrValueChanged(ctrl, value);
  const int i = NumberIndex(ctrl);
  const char* text = static_cast<const char*>(value);
  if (i < 0 || !text) return;
  CVruCtrlCharEditText* field = m_apNumbers[i];
  if (i == kSlope) {
    // A factor with two decimals; the stored slope is half of it in hundredths.
    // The tiny bias keeps a typed decimal such as 0.58 from landing below
    // its own hundredth.
    const double typed = ParseTypedNumber(text) * 100.0;
    const double biased = typed + (typed < 0 ? -1e-9 : 1e-9);
    const int s = biased > 200.0 ? 200 : (biased < -200.0 ? -200 : static_cast<int>(biased));
    const int v = s / 2;
    SetOscParam(kNumbers[kSlope].param, v);
    ShowParam(field, kNumbers[kSlope], v, false);
  } else if (i == kRampTime) {
    if (ParseTypedInt(text) >= 100) {
      SetOscParam(kNumbers[kRampTime].param, 100);
      ShowField(field, 1000, "  ON", false);
    } else {
      EnterEditNo4Osc(text, 0, 100, m_iCurOsc, kNumbers[kRampTime].param, field, 4, false);
    }
  } else {
    TypeParam(field, kNumbers[i], text);
  }
  if (i == kRampAmount) m_bRampAmountDirty = true;
  if (i == kRampTime) m_bRampTimeDirty = true;
  if (i >= kAmount1) SetMacroUser(kMacroParam, m_apMenus[kMacro]);
}

bool CGFLayerEditPatchPitch::OpenMenu(int menu)
{
  CVruCtrlCharEditText* field = m_apMenus[menu];
  if (!field) return true;
  CVruPopupMenu* popup = menu == kMacro ? m_pMenuMacro : (menu == kBendRange ? m_pMenuBendRange : GetMenuSourceCmn());
  // The bend-range menu's items stand one above their values ("GLOBAL" is -1).
  const int offset = menu == kBendRange ? 1 : 0;
  const int current = field->GetValue();
  CheckOnly(popup, menu == kBendRange ? current + 1 : (current == -1 ? -1 : current));
  const int chosen = TrackFieldMenu(popup, field);
  if (chosen < 0 || chosen == current + offset) return true;
  const int value = chosen - offset;
  SetOscParam(kMenuParams[menu], value);
  char text[kGFPatchTextSize];
  GetMenuText(menu, value, text);
  ShowField(field, value, text, false);
  if (menu == kMacro) {
    RequestRefresh(false);
    ApplyMacro(value);
    m_bRampAmountDirty = m_bRampTimeDirty = true;
  } else {
    SetMacroUser(kMacroParam, m_apMenus[kMacro]);
  }
  return true;
}

bool CGFLayerEditPatchPitch::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (CGFLayerEditPatch::OnVruCtrlMouseLButtonDown(ctrl, x, y, flags)) return true;
  const int i = MenuIndex(ctrl);
  if (i < 0 || !HasPatch()) return false;
  return OpenMenu(i);
}

// ---------------------------------------------------------------------------
// The ramp graph's handles.

bool CGFLayerEditPatchPitch::StartRampDrag(int x, int y, bool timeFirst)
{
  const int amount = m_apNumbers[kRampAmount] ? m_apNumbers[kRampAmount]->GetValue() / 10 : 0;
  const int time = m_apNumbers[kRampTime] ? m_apNumbers[kRampTime]->GetValue() / 10 : 0;
  const int hit = GFRampHitTest(amount, time, x, y, timeFirst);
  if (hit == kGFRampNone) return false;
  m_drag.target = hit;
  if (hit == kGFRampAmount) {
    m_drag.last = y;
    m_drag.y = static_cast<float>(y);
  } else {
    m_drag.last = x;
    m_drag.x = static_cast<float>(x);
  }
  CVruMouse::SetCapture(this, GetWindow());
  return true;
}

bool CGFLayerEditPatchPitch::OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags)
{
  // A drag whose capture was taken away ends with the next press.
  m_drag.target = -1;
  if (CGFLayerEditPatch::OnVruMouseLButtonDown(mouse, x, y, flags)) return true;
  if (!HasPatch()) return false;
  return StartRampDrag(x, y, false);
}

bool CGFLayerEditPatchPitch::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  m_drag.target = -1;
  if (CGFLayerEditPatch::OnVruMouseLButtonDblClk(mouse, x, y, flags)) return true;
  if (!HasPatch()) return false;
  return StartRampDrag(x, y, true);
}

bool CGFLayerEditPatchPitch::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  // Only a drag of this panel's handles; another drag of the page goes on.
  if (m_drag.target < 0 || !HoldsCapture()) return false;
  const bool amount = m_drag.target == kGFRampAmount;
  const int now = amount ? y : x;
  float d = static_cast<float>(now - m_drag.last);
  if (flags & kVruMouseShift) d *= 0.1f;
  m_drag.last = now;
  if (amount) {
    m_drag.y += d;
    const int a = GFRampAmountFromDrag(m_drag.y);
    ShowParam(m_apNumbers[kRampAmount], kNumbers[kRampAmount], a, false);
    SetOscParam(kNumbers[kRampAmount].param, a);
    m_bRampAmountDirty = true;
  } else {
    m_drag.x += d;
    const int t = GFRampTimeFromDrag(m_drag.x);
    ShowParam(m_apNumbers[kRampTime], kNumbers[kRampTime], t, false);
    SetOscParam(kNumbers[kRampTime].param, t);
    m_bRampTimeDirty = true;
  }
  SetMacroUser(kMacroParam, m_apMenus[kMacro]);
  return true;
}

bool CGFLayerEditPatchPitch::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  if (m_drag.target < 0 || !HoldsCapture()) return false;
  m_drag.target = -1;
  CVruMouse::ReleaseCapture();
  return true;
}
