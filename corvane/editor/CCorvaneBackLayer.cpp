#include "corvane/editor/CCorvaneBackLayer.h"

#include <new>

#include "corvane/editor/CZ4417CtrlCCDisplay.h"
#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/plugin/CorvaneVst.h"
#include "framework/gui/VruMouse.h"
#include "paramvalues/ParamValues.h"

namespace {
constexpr int kDisplayFont = 9;
constexpr int kCursorArrow = 0;
}  // namespace

CCorvaneBackLayer::CCorvaneBackLayer(CZ4417CtrlCCDisplay** displays, int count)
    : displays_(displays), displayCount_(count)
{
}

CCorvaneVst* CCorvaneBackLayer::Corvane() const { return static_cast<CCorvaneVst*>(plugin_); }

void CCorvaneBackLayer::NoteSync(int index, float value)
{
  if (index == czparam::kArpTempoSync) arpSync_ = value >= 0.5f;
  if (index == czparam::kMgTempoSync) mgSync_ = value >= 0.5f;
}

CZ4417CtrlCCDisplay* CCorvaneBackLayer::MakeDisplay(int index, int x, int y, int bgX, int bgY, int backgroundIndex)
{
  auto* display = new (std::nothrow) CZ4417CtrlCCDisplay();
  if (!display) throw "Failed to allocate memory for a Learn Control.";
  displays_[index] = display;
  CZ4417CtrlCCDisplayParam p;
  p.x = x;
  p.y = y;
  p.width = 16;
  p.height = 11;
  p.charBitmap = Bitmap(kDisplayFont);
  p.background = Bitmap(backgroundIndex);
  p.backgroundX = bgX;
  p.backgroundY = bgY;
  p.glyphWidth = 0;
  p.glyphHeight = 0;
  p.columns = 2;
  p.textX = 2;
  p.textY = 2;
  p.frameColour = 0xFFFFFFFFu;
  p.idleColour = 0x80000000u;
  p.learnColour = 0x80FFFFFFu;
  if (!display->Create(&p, kCzKindDisplay, index)) throw "Failed to create a Learn Control.";
  AddCtrl(display, false);
  display->Hide(false);
  display->SetListener(this);
  return display;
}

void CCorvaneBackLayer::DestroyDisplays()
{
  for (int i = 0; i < displayCount_; ++i) {
    if (!displays_[i]) continue;
    displays_[i]->Destroy();
    delete displays_[i];
    displays_[i] = nullptr;
  }
}

void CCorvaneBackLayer::SetLearnDisplayText(int display, const char* text)
{
  if (display < 0 || display >= GetLearnDisplayCount() || display >= displayCount_) return;
  if (displays_[display]) displays_[display]->SetText(text, true);
}

void CCorvaneBackLayer::RefreshDisplayTexts()
{
  for (int i = 0; i < GetLearnDisplayCount() && i < displayCount_; ++i) {
    char text[4] = {};
    CzControllerText(ReadControllerOfParam(GetLearnDisplayParameter(i)), text, sizeof text);
    SetLearnDisplayText(i, text);
  }
}

void CCorvaneBackLayer::ShowControllerAssign()
{
  CZ4417PanelLayer::ShowControllerAssign();
  for (int i = 0; i < GetLearnDisplayCount() && i < displayCount_; ++i) {
    if (!displays_[i]) continue;
    char text[4] = {};
    CzControllerText(ReadControllerOfParam(GetLearnDisplayParameter(i)), text, sizeof text);
    displays_[i]->Show(false);
    SetLearnDisplayText(i, text);
  }
}

void CCorvaneBackLayer::HideControllerAssign()
{
  CZ4417PanelLayer::HideControllerAssign();
  for (int i = 0; i < GetLearnDisplayCount() && i < displayCount_; ++i)
    if (displays_[i] && i != learnIndex_) displays_[i]->Hide(false);
}

void CCorvaneBackLayer::SetLearnParameter(int parameter)
{
  const bool shown = plugin_ && plugin_->controllerAssignShown.load();
  if (learnIndex_ >= 0 && learnIndex_ < displayCount_ && displays_[learnIndex_]) {
    displays_[learnIndex_]->SetValue(0, true);
    if (!shown) displays_[learnIndex_]->Hide(false);
  }
  learnIndex_ = -1;
  if (parameter >= 0) {
    for (int i = 0; i < GetLearnDisplayCount() && i < displayCount_; ++i) {
      if (GetLearnDisplayParameter(i) != parameter || !displays_[i]) continue;
      learnIndex_ = i;
      displays_[i]->Show(false);
      displays_[i]->SetValue(1, true);
      char text[4] = {};
      CzControllerText(ReadControllerOfParam(parameter), text, sizeof text);
      displays_[i]->SetText(text, true);
    }
  }
  // A control change on any thread finds the parameter there.
  if (editor_) editor_->SetLearnTarget(learnIndex_ >= 0 ? parameter : -1);
}

int CCorvaneBackLayer::GetLearnParameter() { return GetLearnDisplayParameter(learnIndex_); }

void CCorvaneBackLayer::OnControlChange(int controller, int)
{
  if (learnIndex_ < 0) return;
  const int parameter = GetLearnDisplayParameter(learnIndex_);
  SetLearnParameter(-1);
  if (!plugin_) return;
  {
    CzPluginLock hold(plugin_);
    plugin_->AssignControllerToParam(parameter, controller);
  }
  if (editor_) editor_->DeliverNotifications();
}

void CCorvaneBackLayer::OnControllerAssignChanged(int parameter, int controller)
{
  char text[4] = {};
  CzControllerText(controller, text, sizeof text);
  for (int i = 0; i < GetLearnDisplayCount() && i < displayCount_; ++i)
    if (GetLearnDisplayParameter(i) == parameter) SetLearnDisplayText(i, text);
}

bool CCorvaneBackLayer::OnVruMouseMove(CVruMouse*, int, int, unsigned)
{
  CVruMouse::SetCursor(kCursorArrow);
  ShowParameterToolTip(-1);
  return false;
}

void CCorvaneBackLayer::Hover(int cursor, int x, int y, int parameter)
{
  CVruMouse::SetCursor(cursor);
  MoveToolTip(x, y);
  ShowParameterToolTip(parameter);
}

// ---------------------------------------------------------------------------
// Following the plug-in.

void CCorvaneBackLayer::Follow(int parameter, CVruCtrl* ctrl, Rule rule, int steps)
{
  if (parameter < 0 || parameter >= 96) return;
  follow_[parameter] = FollowEntry{ctrl, rule, steps};
}

void CCorvaneBackLayer::SetKnob(CVruCtrl* knob, float value, bool redraw)
{
  if (knob) knob->SetValue(GFNormalToIndex(value, knob->GetMax() + 1, 0), redraw);
}

bool CCorvaneBackLayer::ApplyFollow(int parameter, float value, bool redraw)
{
  if (parameter < 0 || parameter >= 96) return false;
  const FollowEntry& f = follow_[parameter];
  if (!f.ctrl) return false;
  switch (f.rule) {
    case Rule::kKnob: SetKnob(f.ctrl, value, redraw); break;
    case Rule::kStep: f.ctrl->SetValue(GFNormalToStep(value, f.steps, 0), redraw); break;
    case Rule::kIndex: f.ctrl->SetValue(GFNormalToIndex(value, f.steps, 0), redraw); break;
    case Rule::kOnOff: f.ctrl->SetValue(value >= 0.5f ? 1 : 0, redraw); break;
    case Rule::kNone: return false;
  }
  return true;
}

void CCorvaneBackLayer::FollowSync(bool on, CVruCtrl* knob, int syncedParameter, int freeParameter, bool redraw)
{
  SetKnob(knob, ReadParameter(on ? syncedParameter : freeParameter), redraw);
  if (!editor_) return;
  if (on && editor_->toolTipParameter == freeParameter) ShowParameterToolTip(syncedParameter);
  else if (!on && editor_->toolTipParameter == syncedParameter) ShowParameterToolTip(freeParameter);
}

void CCorvaneBackLayer::FollowKeyAssign(CVruCtrl* const* buttons, int k, bool redraw)
{
  for (int i = 0; i < 3; ++i)
    if (buttons[i]) buttons[i]->SetValue(0, redraw);
  if (k >= 0 && k < 3 && buttons[k]) buttons[k]->SetValue(1, redraw);
}

void CCorvaneBackLayer::RefreshToolTip(int parameter)
{
  if (editor_ && parameter == editor_->toolTipParameter) ShowParameterToolTip(parameter);
}
