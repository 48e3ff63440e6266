#include "corvane/editor/CZ4417LayerBase.h"

#include <cstdio>
#include <cstring>

#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruPopupMenu.h"
#include "framework/gui/VruWindow.h"

CZ4417LayerBase::CZ4417LayerBase() = default;
CZ4417LayerBase::~CZ4417LayerBase() = default;

bool CZ4417LayerBase::Create(int x, int y, CZ4417VstEditor* editor, CZ4417Vst* plugin, CVruBmp** bitmaps)
{
  editor_ = editor;
  plugin_ = plugin;
  bitmaps_ = bitmaps;
  if (!CVruWindowLayer::Create(x, y, GetLayerWidth(), GetLayerHeight(), editor)) {
    VruTrace("CZ4417LayerBase::Create() - %s", "Failed to create the layer.");
    // Nothing is left in the window.
    Destroy();
    if (editor && editor->HasLayer(this)) editor->RemoveLayer(this, false);
    return false;
  }
  return true;
}

CVruBmp* CZ4417LayerBase::Bitmap(int index) const
{
  return bitmaps_ && index >= 0 && index < 100 ? bitmaps_[index] : nullptr;
}

void CZ4417LayerBase::OnIdle(int) {}
void CZ4417LayerBase::DoRefresh() {}
void CZ4417LayerBase::OnParameterChanged(int, float, bool) {}
void CZ4417LayerBase::OnGlobalParameterChanged(int, float, bool) {}
void CZ4417LayerBase::OnControllerAssignChanged(int, int) {}
void CZ4417LayerBase::SetProgram(int, bool) {}
void CZ4417LayerBase::OnModifiedChanged(bool) {}
void CZ4417LayerBase::OnProgramNameChanged(const char*, bool) {}
void CZ4417LayerBase::OnTempoChanged(float) {}
void CZ4417LayerBase::OnReserved() {}
void CZ4417LayerBase::OnNoteOn(int, int) {}
void CZ4417LayerBase::OnNoteOff(int) {}
void CZ4417LayerBase::OnControlChange(int, int) {}
void CZ4417LayerBase::OnAllNotesOff() {}
void CZ4417LayerBase::SetView(int) {}

bool CZ4417LayerBase::OnVruMouseLButtonDown(CVruMouse*, int, int, unsigned)
{
  // An open text entry ends.
  if (CVruKey* key = CVruKey::GetInstance())
    if (key->GetFocusedListener()) CVruKey::ReleaseFocus();
  CVruMouse::SetCapture(this, GetWindow());
  return true;
}

bool CZ4417LayerBase::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  if (CVruMouse* mouse = CVruMouse::GetInstance())
    if (mouse->GetCaptureTarget() == static_cast<CVruMouseGroup*>(this)) CVruMouse::ReleaseCapture();
  return true;
}

void CZ4417LayerBase::OnTimer(int elapsedMs)
{
  if (frozen_ || (editor_ && editor_->AreLayersFrozen())) return;
  if (refreshPending_) {
    refreshPending_ = false;
    Refresh();
  }
  OnIdle(elapsedMs);
}

void CZ4417LayerBase::Refresh()
{
  if (plugin_) {
    const int params = plugin_->GetNumParams();
    for (int i = 0; i < params; ++i) OnParameterChanged(i, ReadParameter(i), false);
    const int rows = plugin_->GetNumGlobalParams();
    for (int r = 0; r < rows; ++r) OnGlobalParameterChanged(r, ReadGlobalParam(r), false);
  }
  DoRefresh();
  if (IsShown()) UpdateAll(false);
}

void CZ4417LayerBase::RequestRefresh(bool immediate)
{
  if (immediate) {
    refreshPending_ = false;
    Refresh();
  } else {
    refreshPending_ = true;
  }
}

void CZ4417LayerBase::HideToolTipWithPointer(bool inside)
{
  if (!editor_) return;
  if (!editor_->IsToolTipWanted() && editor_->toolTipParameter == -1) return;
  CVruMouse* mouse = CVruMouse::GetInstance();
  if (mouse && mouse->GetCaptureTarget()) return;
  int sx = 0, sy = 0;
  if (!VruGetCursorPos(&sx, &sy)) return;
  VruPoint p{sx, sy};
  if (!ScreenToLayer(&p)) return;
  const bool in = p.x >= 0 && p.y >= 0 && p.x < GetWidth() && p.y < GetHeight();
  if (in != inside) return;
  editor_->SetToolTipText(nullptr, nullptr);
  editor_->toolTipParameter = -1;
}

CVruCtrl* CZ4417LayerBase::FindCtrl(int32_t id1, int32_t id2) const
{
  for (int i = 0; i < GetCtrlCount(); ++i) {
    CVruCtrl* c = GetCtrl(i);
    if (c && c->GetId1() == id1 && c->GetId2() == id2) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Reads of plug-in state.

float CZ4417LayerBase::ReadParameter(int index)
{
  if (!plugin_) return 0.0f;
  CzPluginLock hold(plugin_);
  return plugin_->getParameter(index);
}

float CZ4417LayerBase::ReadGlobalParam(int row)
{
  if (!plugin_) return 0.0f;
  CzPluginLock hold(plugin_);
  return plugin_->GetGlobalParam(row);
}

void CZ4417LayerBase::ReadGlobalParamDisplay(int row, char* text, int maxLen)
{
  text[0] = '\0';
  if (!plugin_) return;
  CzPluginLock hold(plugin_);
  plugin_->GetGlobalParamDisplay(row, text, maxLen);
  text[maxLen - 1] = '\0';
}

void CZ4417LayerBase::ReadParamDisplay(int index, float value, char* text)
{
  text[0] = '\0';
  if (!plugin_) return;
  CzPluginLock hold(plugin_);
  plugin_->GetParamDisplay(index, value, text);
}

void CZ4417LayerBase::ReadParameterDisplay(int index, char* text)
{
  text[0] = '\0';
  if (!plugin_) return;
  CzPluginLock hold(plugin_);
  plugin_->getParameterDisplay(index, text);
}

int CZ4417LayerBase::ReadControllerOfParam(int parameter)
{
  if (!plugin_) return -1;
  CzPluginLock hold(plugin_);
  return plugin_->GetControllerOfParam(parameter);
}

void CZ4417LayerBase::ReadProgramName(int program, char* text, int maxLen, bool useEditBuffer)
{
  text[0] = '\0';
  if (!plugin_) return;
  CzPluginLock hold(plugin_);
  plugin_->GetProgramNameAt(program, text, maxLen, useEditBuffer);
}

void CZ4417LayerBase::ReadCurrentProgramName(char* text, int maxLen)
{
  text[0] = '\0';
  if (!plugin_) return;
  CzPluginLock hold(plugin_);
  plugin_->GetCurrentProgramName(text, maxLen, true);
}

// ---------------------------------------------------------------------------
// The panel base.

void CZ4417PanelLayer::SetCursorIndex(int index) { CVruMouse::SetCursor(index); }

void CZ4417PanelLayer::ShowParameterToolTip(int parameter, int)
{
  if (!editor_) return;
  if (parameter < 0 || !plugin_) {
    editor_->SetToolTipText(nullptr, nullptr);
    editor_->toolTipParameter = parameter;
    return;
  }
  char name[32] = {};
  char display[48] = {};
  char label[48] = {};
  {
    CzPluginLock hold(plugin_);
    plugin_->getParameterName(parameter, name);
    plugin_->getParameterDisplay(parameter, display);
    plugin_->getParameterLabel(parameter, label);
  }
  name[sizeof name - 1] = '\0';
  // A hidden parameter's name follows a leading terminator.
  const char* shownName = name[0] == '\0' ? name + 1 : name;
  char value[48] = {};
  // A long display and label are cut to what the tip can show.
  if (std::snprintf(value, sizeof value, "%s%s", display, label) < 0) value[0] = '\0';
  const int nameLen = static_cast<int>(strnlen(shownName, sizeof name - 1));
  const int valueLen = static_cast<int>(std::strlen(value));
  if (nameLen <= valueLen) {
    editor_->SetToolTipText(shownName, value);
  } else {
    // The value ends under the end of the name.
    int pad = nameLen - valueLen;
    if (pad > 32) pad = 32;
    char padded[96] = {};
    std::snprintf(padded, sizeof padded, "%*s%s", pad, "", value);
    editor_->SetToolTipText(shownName, padded);
  }
  editor_->toolTipParameter = parameter;
}

void CZ4417PanelLayer::MoveToolTip(int x, int y, int)
{
  if (editor_) editor_->SetToolTipPosition(x, y);
}

void CZ4417PanelLayer::ShowControllerAssign()
{
  if (plugin_) plugin_->controllerAssignShown.store(true);
}

void CZ4417PanelLayer::HideControllerAssign()
{
  if (plugin_) plugin_->controllerAssignShown.store(false);
}

void CZ4417PanelLayer::SetLearnParameter(int) {}
int CZ4417PanelLayer::GetLearnParameter() { return -1; }

void CZ4417PanelLayer::TrackControlMenu(int x, int y, int parameter)
{
  if (parameter < 0 || !editor_) return;
  CVruPopupMenu* list = editor_->GetCCListMenu();
  CVruPopupMenu* menu = editor_->GetControlMenu();
  if (!list || !menu) return;
  list->CheckAllItems(false);
  const int controller = ReadControllerOfParam(parameter);
  list->CheckItem(controller + 1, true);
  menu->SetItemText(1, GetLearnParameter() == parameter ? "Cancel to learn" : "Learn");
  const int k = menu->TrackCommand(x, y, editor_);
  if (k >= kCzMenuController && k <= kCzMenuNone) {
    {
      CzPluginLock hold(plugin_);
      plugin_->AssignControllerToParam(parameter, k % 256);
    }
    editor_->DeliverNotifications();
  } else if (k == kCzMenuLearn) {
    SetLearnParameter(GetLearnParameter() == parameter ? -1 : parameter);
  }
}

void CZ4417PanelLayer::HideToolTipWhenOutside() { HideToolTipWithPointer(false); }

void CZ4417PanelLayer::RestoreParameter(int parameter)
{
  if (parameter < 0 || !plugin_) return;
  float value = 0.0f;
  bool automatable = false;
  {
    CzPluginLock hold(plugin_);
    value = plugin_->GetParam(plugin_->getProgram(), parameter);
    automatable = plugin_->IsParamAutomatable(parameter);
  }
  if (automatable) {
    plugin_->setParameterAutomated(parameter, value);
  } else {
    CzPluginLock hold(plugin_);
    plugin_->SetParam(parameter, value, 0, false);
  }
  if (editor_) editor_->DeliverNotifications();
}

void CZ4417PanelLayer::Automate(int parameter, float value, bool toolTip)
{
  if (!plugin_ || parameter < 0) return;
  plugin_->setParameterAutomated(parameter, value);
  if (editor_) editor_->DeliverNotifications();
  if (toolTip) ShowParameterToolTip(parameter);
}

void CZ4417PanelLayer::SetParamLocked(int parameter, float value, bool toolTip)
{
  if (!plugin_ || parameter < 0) return;
  {
    CzPluginLock hold(plugin_);
    plugin_->SetParam(parameter, value, 0, false);
  }
  if (editor_) editor_->DeliverNotifications();
  if (toolTip) ShowParameterToolTip(parameter);
}
