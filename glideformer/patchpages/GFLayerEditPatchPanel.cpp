#include "glideformer/patchpages/GFLayerEditPatchPanel.h"

#include <cstdio>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/patchpages/GFPatchTexts.h"

CGFLayerEditPatchPanel::CGFLayerEditPatchPanel(const GFPanelFields& fields) : m_fields(fields) {}

CGFLayerEditPatchPanel::~CGFLayerEditPatchPanel()
{
  // A page whose creation failed half way is deleted without OnDestroy.
  DestroyChrEdtTxtNumbers();
  DestroyChrEdtTxtMenus();
}

bool CGFLayerEditPatchPanel::CreateChrEdtTxtNumbers()
{
  GFFieldLayout layout[kMaxNumbers];
  for (int i = 0; i < m_fields.numberCount; ++i) layout[i] = m_fields.numbers[i].layout;
  return CreateFieldGroup(m_apNumbers, layout, m_fields.numberCount, m_fields.numberId, "Numbers",
                          "%sCreateChrEdtTxtNumbers() - %s", m_fields.className);
}

bool CGFLayerEditPatchPanel::CreateChrEdtTxtMenus()
{
  return CreateFieldGroup(m_apMenus, m_fields.menus, m_fields.menuCount, m_fields.menuId, "Menus",
                          "%sCreateChrEdtTxtMenus() - %s", m_fields.className);
}

bool CGFLayerEditPatchPanel::CreatePanelMenu(const char* name, CVruPopupMenu** menu, const char* const* items,
                                             int count)
{
  char allocText[64], createText[64];
  std::snprintf(allocText, sizeof allocText, "Failed to allocate Menu %s instance.", name);
  std::snprintf(createText, sizeof createText, "Failed to create Menu %s.", name);
  try {
    *menu = GFMakeMenu(items, count, allocText, createText);
    return true;
  } catch (const char* e) {
    VruTrace("%sCreateMenu%s() - %s", m_fields.className, name, e);
    return false;
  }
}

void CGFLayerEditPatchPanel::DestroyChrEdtTxtNumbers() { DestroyFields(m_apNumbers, kMaxNumbers); }
void CGFLayerEditPatchPanel::DestroyChrEdtTxtMenus() { DestroyFields(m_apMenus, kMaxMenus); }

bool CGFLayerEditPatchPanel::OnCreate()
{
  try {
    if (!CGFLayerEditPatch::OnCreate()) throw "Failed to call CGFLayerEditPatch::OnCreate().";
    if (!CreateChrEdtTxtNumbers()) throw "Failed to create ChrEdtTxt Numbers.";
    if (!CreateChrEdtTxtMenus()) throw "Failed to create ChrEdtTxt Menus.";
    if (const char* failure = CreatePanelMenus()) throw failure;
    return true;
  } catch (const char* e) {
    VruTrace(m_fields.onCreateTrace, e);
    return false;
  }
}

bool CGFLayerEditPatchPanel::OnDestroy()
{
  DestroyChrEdtTxtNumbers();
  DestroyChrEdtTxtMenus();
  return CGFLayerEditPatch::OnDestroy();
}

void CGFLayerEditPatchPanel::OnIdle(int elapsedMs)
{
  CGFLayerEditPatch::OnIdle(elapsedMs);
  TickFields(m_apNumbers, m_fields.numberCount, elapsedMs);
  TickFields(m_apMenus, m_fields.menuCount, elapsedMs);
}

void CGFLayerEditPatchPanel::ShowFieldValues(const int* menuParams, void (*menuText)(int, int, char*))
{
  if (!CurrentPatchRef().Valid()) return;
  const int n = m_fields.numberCount, m = m_fields.menuCount;
  int params[kMaxNumbers + kMaxMenus], values[kMaxNumbers + kMaxMenus];
  for (int i = 0; i < n; ++i) params[i] = m_fields.numbers[i].param;
  for (int i = 0; i < m; ++i) params[n + i] = menuParams[i];
  ReadOscParams(params, n + m, values);
  for (int i = 0; i < n; ++i) ShowParam(m_apNumbers[i], m_fields.numbers[i], values[i], true);
  for (int i = 0; i < m; ++i) {
    char text[kGFPatchTextSize];
    menuText(i, values[n + i], text);
    ShowField(m_apMenus[i], values[n + i], text, true);
  }
}

int CGFLayerEditPatchPanel::DragNumber(CVruCtrl* ctrl, int reported, int paramOffset)
{
  const int i = NumberIndex(ctrl);
  if (i < 0 || !HasPatch()) return -1;
  GFParamField spec = m_fields.numbers[i];
  spec.param += paramOffset;
  return DragParam(m_apNumbers[i], spec, reported) ? i : -1;
}

int CGFLayerEditPatchPanel::TypeNumber(CVruCtrl* ctrl, const void* typed, int paramOffset)
{
  const int i = NumberIndex(ctrl);
  const char* text = static_cast<const char*>(typed);
  if (i < 0 || !text) return -1;
  GFParamField spec = m_fields.numbers[i];
  spec.param += paramOffset;
  TypeParam(m_apNumbers[i], spec, text);
  return i;
}

bool CGFLayerEditPatchPanel::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (CGFLayerEditPatch::OnVruCtrlMouseLButtonDblClk(ctrl, x, y, flags)) return true;
  const int i = NumberIndex(ctrl);
  if (i < 0 || !HasPatch() || !m_apNumbers[i]) return false;
  m_apNumbers[i]->BeginEdit(nullptr);
  return true;
}
