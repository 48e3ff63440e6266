#include "glideformer/patchpages/GFEditPatchMixEnvModBase.h"

#include <cstdio>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/patchpages/GFPatchGraphs.h"
#include "glideformer/patchpages/GFPatchTexts.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int kRowY[4] = {53, 77, 101, 125};
int SourceParam(int row) { return 16 + 2 * row; }
int AmountParam(int row) { return 17 + 2 * row; }
const char* const kRowLabels[4] = {
    "X-Source1:       Amount:", "X-Source2:       Amount:", "Y-Source1:       Amount:", "Y-Source2:       Amount:"};

}  // namespace

CGFEditPatchMixEnvModBase::CGFEditPatchMixEnvModBase(const GFMixEnvModPageSpec& spec) : CGFEditPatchMixIn(spec) {}
CGFEditPatchMixEnvModBase::~CGFEditPatchMixEnvModBase() = default;

// ---------------------------------------------------------------------------
// Creation.

bool CGFEditPatchMixEnvModBase::CreateChrEdtTxtNumbers()
{
  GFFieldLayout layout[kRowCount];
  for (int r = 0; r < kRowCount; ++r)
    layout[r] = {328, kRowY[r], 6, -1279, 1279, 10, kGFBmpFontField, kGFBmpFontSelected};
  return GetLayer()->CreateFieldGroup(m_pChrEdtTxtNumbers, layout, kRowCount, m_spec.amountId, "Numbers",
                                      "%s::CreateChrEdtTxtNumbers() - %s", m_spec.className);
}

bool CGFEditPatchMixEnvModBase::CreateChrEdtTxtMenus()
{
  GFFieldLayout layout[kRowCount];
  for (int r = 0; r < kRowCount; ++r) layout[r] = {226, kRowY[r], 15, 0, 1, 1, kGFBmpFontField, kGFBmpFontSelected};
  return GetLayer()->CreateFieldGroup(m_pChrEdtTxtMenus, layout, kRowCount, m_spec.sourceId, "Menus",
                                      "%s::CreateChrEdtTxtMenus() - %s", m_spec.className);
}

void CGFEditPatchMixEnvModBase::DestroyChrEdtTxtNumbers()
{
  CGFLayerEditPatch::DestroyFields(m_pChrEdtTxtNumbers, kRowCount);
}
void CGFEditPatchMixEnvModBase::DestroyChrEdtTxtMenus()
{
  CGFLayerEditPatch::DestroyFields(m_pChrEdtTxtMenus, kRowCount);
}

const char* CGFEditPatchMixEnvModBase::CreateEditor()
{
  if (!CreateChrEdtTxtNumbers()) return "Failed to create ChrEdtTxt Numbers.";
  if (!CreateChrEdtTxtMenus()) return "Failed to create ChrEdtTxt Menus.";
  return nullptr;
}

void CGFEditPatchMixEnvModBase::DestroyEditor()
{
  DestroyChrEdtTxtMenus();
  DestroyChrEdtTxtNumbers();
}

// ---------------------------------------------------------------------------
// Refresh and drawing.

void CGFEditPatchMixEnvModBase::RefreshEditor()
{
  CGFLayerEditPatch* page = GetLayer();
  const CGFLayerEditPatch::PatchRef ref = page->CurrentPatchRef();
  if (ref.Valid()) {
    int amounts[kRowCount] = {}, sources[kRowCount] = {};
    for (int r = 0; r < kRowCount; ++r) {
      amounts[r] = page->GetPatchParam(AmountParam(r));
      sources[r] = page->GetPatchParam(SourceParam(r));
    }
    char text[kGFPatchTextSize];
    for (int r = 0; r < kRowCount; ++r) {
      const bool inUse = page->IsModRowInUse(r);
      if (inUse)
        FormatNumberText(amounts[r], text, 6);
      else
        std::snprintf(text, sizeof text, "   ");
      CGFLayerEditPatch::ShowField(m_pChrEdtTxtNumbers[r], inUse ? amounts[r] * 10 : -10, text, true);
    }
    for (int r = 0; r < kRowCount; ++r) {
      if (page->IsModRowInUse(r))
        CGFLayerEditBase::GetModSourceName(sources[r], text, false);
      else
        std::snprintf(text, sizeof text, "   ");
      CGFLayerEditPatch::ShowField(m_pChrEdtTxtMenus[r], sources[r], text, true);
    }
  }
  page->SetMixEnvButtonValue(1, 1, true);
  DrawModLabels();
  DrawModGraph();
}

void CGFEditPatchMixEnvModBase::DrawModLabels()
{
  CGFLayerEditPatch* page = GetLayer();
  for (int r = 0; r < kRowCount; ++r) page->DrawLcdString(1 + 2 * r, 36, kRowLabels[r], 24, kGFBmpFontBlue, 0);
}

void CGFEditPatchMixEnvModBase::DrawModGraph()
{
  CGFLayerEditPatch* page = GetLayer();
  const bool hasPatch = page->CurrentPatchRef().Valid();
  int amounts[kRowCount] = {};
  if (hasPatch)
    for (int r = 0; r < kRowCount; ++r) amounts[r] = page->GetPatchParam(AmountParam(r));
  GFDrawModGraph(page->GetOffscreenContext(), hasPatch, page->m_iStructure, amounts, page->Bitmap(kGFBmpFontLabel));
}

void CGFEditPatchMixEnvModBase::IdleEditor(int elapsedMs)
{
  CGFLayerEditPatch::TickFields(m_pChrEdtTxtNumbers, kRowCount, elapsedMs);
  CGFLayerEditPatch::TickFields(m_pChrEdtTxtMenus, kRowCount, elapsedMs);
  if (!m_bRedrawGraph) return;
  m_bRedrawGraph = false;
  DrawModGraph();
  GetLayer()->InvalidateArea(kGFModGraphX, kGFModGraphY, kGFModGraphSize, kGFModGraphSize);
}

// ---------------------------------------------------------------------------
// Fields.

bool CGFEditPatchMixEnvModBase::EditorCtrlPress(CVruCtrl* ctrl)
{
  CGFLayerEditPatch* page = GetLayer();
  const int r = CGFLayerEditPatch::FieldIndex(ctrl, m_spec.sourceId, kRowCount);
  if (r < 0 || !page->IsModRowInUse(r)) return false;
  CVruCtrlCharEditText* field = m_pChrEdtTxtMenus[r];
  if (!field) return true;
  CVruPopupMenu* menu = page->GetMenuSourceCmn();
  const int current = field->GetValue();
  if (menu) {
    menu->CheckAllItems(false);
    menu->CheckItem(current, true);
  }
  const int chosen = page->TrackFieldMenu(menu, field);
  if (chosen >= 0 && chosen != current) {
    page->SetPatchParam(SourceParam(r), chosen);
    char text[kGFPatchTextSize];
    CGFLayerEditBase::GetModSourceName(chosen, text, false);
    CGFLayerEditPatch::ShowField(field, chosen, text, false);
  }
  return true;
}

void CGFEditPatchMixEnvModBase::EditorIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditPatch* page = GetLayer();
  const int r = CGFLayerEditPatch::FieldIndex(ctrl, m_spec.amountId, kRowCount);
  if (r < 0 || !page->IsModRowInUse(r)) return;
  const int amount = value / 10;
  if (amount == page->GetPatchParam(AmountParam(r))) return;
  page->SetPatchParam(AmountParam(r), amount);
  char text[kGFPatchTextSize];
  FormatNumberText(amount, text, 6);
  CGFLayerEditPatch::ShowField(m_pChrEdtTxtNumbers[r], value, text, false);
  m_bRedrawGraph = true;
}

void CGFEditPatchMixEnvModBase::EditorPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  const int r = CGFLayerEditPatch::FieldIndex(ctrl, m_spec.amountId, kRowCount);
  const char* text = static_cast<const char*>(value);
  if (r < 0 || !text) return;
  GetLayer()->EnterEditNo4Patch(text, -127, 127, AmountParam(r), m_pChrEdtTxtNumbers[r], 6, true);
  m_bRedrawGraph = true;
}

bool CGFEditPatchMixEnvModBase::EditorCtrlDblClk(CVruCtrl* ctrl)
{
  const int r = CGFLayerEditPatch::FieldIndex(ctrl, m_spec.amountId, kRowCount);
  if (r < 0 || !GetLayer()->IsModRowInUse(r) || !m_pChrEdtTxtNumbers[r]) return false;
  m_pChrEdtTxtNumbers[r]->BeginEdit(nullptr);
  return true;
}

// ---------------------------------------------------------------------------
// The graph.

bool CGFEditPatchMixEnvModBase::GraphUsable()
{
  CGFLayerEditPatch* page = GetLayer();
  return page->CurrentPatchRef().Valid() && page->m_iStructure != 0;
}

void CGFEditPatchMixEnvModBase::SetAmountFromGraph(float coordinate)
{
  const int row = m_iDragBar;
  if (row < 0 || row >= kRowCount) return;
  const int amount = GFModAmountFromGraph(row, coordinate);
  char text[kGFPatchTextSize];
  FormatNumberText(amount, text, 6);
  CGFLayerEditPatch::ShowField(m_pChrEdtTxtNumbers[row], amount * 10, text, false);
  GetLayer()->SetPatchParam(AmountParam(row), amount);
}

void CGFEditPatchMixEnvModBase::GrabBar(int row, int x, int y, bool setAmount)
{
  m_iDragBar = row;
  if (GFModIsXRow(row)) {
    m_ptDragLast.x = x;
    m_fDragPos[row] = static_cast<float>(x);
  } else {
    m_ptDragLast.y = y;
    m_fDragPos[row] = static_cast<float>(y);
  }
  CGFLayerEditPatch* page = GetLayer();
  CVruMouse::SetCapture(page, page->GetWindow());
  if (!setAmount) return;
  SetAmountFromGraph(m_fDragPos[row]);
  m_bRedrawGraph = true;
}

bool CGFEditPatchMixEnvModBase::EditorPress(int x, int y)
{
  if (!GraphUsable()) return false;
  const int row = GFModHitTest(GetLayer()->m_iStructure, x, y, false);
  if (row < 0) return false;
  GrabBar(row, x, y, !m_spec.pressOnlyGrabs);
  return true;
}

bool CGFEditPatchMixEnvModBase::EditorDblClk(int x, int y)
{
  if (!GraphUsable()) return false;
  const int row = GFModHitTest(GetLayer()->m_iStructure, x, y, true);
  if (row < 0) return false;
  GrabBar(row, x, y, m_spec.pressOnlyGrabs);
  return true;
}

bool CGFEditPatchMixEnvModBase::EditorMove(int x, int y, unsigned flags)
{
  const int row = m_iDragBar;
  if (row < 0 || row >= kRowCount || !GetLayer()->HoldsCapture()) return false;
  float d;
  if (GFModIsXRow(row)) {
    d = static_cast<float>(x - m_ptDragLast.x);
    m_ptDragLast.x = x;
  } else {
    d = static_cast<float>(y - m_ptDragLast.y);
    m_ptDragLast.y = y;
  }
  if (flags & kVruMouseShift) d *= 0.1f;
  m_fDragPos[row] += d;
  SetAmountFromGraph(m_fDragPos[row]);
  m_bRedrawGraph = true;
  return true;
}

bool CGFEditPatchMixEnvModBase::EditorRelease()
{
  if (!GetLayer()->HoldsCapture()) return false;
  m_iDragBar = -1;
  CVruMouse::ReleaseCapture();
  return true;
}

void CGFEditPatchMixEnvModBase::Navigate(int mode)
{
  CGFLayerEditPatch* page = GetLayer();
  page->EndAllTextEdits();
  page->RequestMode(mode);
}
