#include "corvane/editor/CCorvaneBackLayer.h"

#include <cstdio>
#include <new>

#include "corvane/editor/CZ4417CtrlCCDisplay.h"
#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/editor/VruCtrlKnob.h"
#include "corvane/editor/VruCtrlSlideSwitch.h"
#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlLed.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruMouse.h"
#include "paramvalues/ParamValues.h"

namespace {

using namespace czparam;

constexpr int kDisplayFont = 9;
constexpr int kCursorArrow = 0;
constexpr int kCursorHand = 10;

bool IsOn(float v) { return v >= 0.5f; }

}  // namespace

CCorvaneBackLayer::CCorvaneBackLayer(const CzPanelLook& look, CZ4417CtrlCCDisplay** displays)
    : look_(look), displays_(displays), displayCount_(look.displayCount)
{
}

// ---------------------------------------------------------------------------
// Creation and destruction.

bool CCorvaneBackLayer::OnCreate()
{
  const char* error = nullptr;
  if (!CreateControls()) error = "Failed to call CreateControls().";
  else if (!CreateMenus()) error = "Failed to call CreateMenus().";
  if (error) {
    VruTrace("%s::OnCreate() - %s", look_.name, error);
    RemoveAllCtrls();
    DestroyControls();
    return false;
  }
  if (plugin_ && plugin_->controllerAssignShown.load()) ShowControllerAssign();
  return true;
}

bool CCorvaneBackLayer::CreateControls()
{
  try {
    MakeControls();
    return true;
  } catch (const char* e) {
    VruTrace("%s::CreateControls() - %s", look_.name, e);
    return false;
  }
}

bool CCorvaneBackLayer::OnDestroy()
{
  frozen_ = true;
  DestroyMenus();
  RemoveAllCtrls();
  DestroyControls();
  return true;
}

CVruBmp* CCorvaneBackLayer::RecordBackground() const
{
  return look_.backgroundUnderControls ? Bitmap(look_.background) : nullptr;
}

void CCorvaneBackLayer::MakeKnobs(CVruCtrlKnob** knobs, const CzKnobRow* rows, int count)
{
  for (int i = 0; i < count; ++i) {
    const CzKnobRow& r = rows[i];
    CVruCtrlKnobParam p;
    PlaceRecord(p, r);
    p.frames = look_.knobFrames;
    p.unused = look_.recordWord;
    p.maximum = r.maximum;
    p.unitsPerPixel = 10;
    Make(knobs[i], p, kCzKindKnob, i, "Failed to allocate memory for a knob.", "Failed to create a knob.", kCursorHand);
    Follow(r.info.parameter, knobs[i], CzFollow::kKnob);
  }
}

void CCorvaneBackLayer::MakeSelectKnobs(CVruCtrlSelectKnob** knobs, const CzSelectRow* rows, int count)
{
  for (int i = 0; i < count; ++i) {
    const CzSelectRow& r = rows[i];
    CVruCtrlSelectKnobParam p;
    PlaceRecord(p, r);
    p.count = r.count;
    p.unused = look_.recordWord;
    p.pixelsPerStep = 16;
    p.startAngle = r.start;
    p.sweepAngle = r.sweep;
    Make(knobs[i], p, kCzKindSelectKnob, i, "Failed to allocate memory for a select knob.",
         "Failed to create select a select knob.", kCursorHand);
    Follow(r.info.parameter, knobs[i], look_.steps, r.count);
  }
}

void CCorvaneBackLayer::MakeSlides(CVruCtrlSlideSwitch** slides, const CzStripRow* rows, int count)
{
  for (int i = 0; i < count; ++i) {
    const CzStripRow& r = rows[i];
    CVruCtrlSlideSwitchParam p;
    PlaceRecord(p, r);
    p.count = r.count;
    Make(slides[i], p, kCzKindSlide, i, "Failed to allocate memory for a slide switch.", look_.slideCreateError,
         kCursorHand);
    Follow(r.info.parameter, slides[i], look_.steps, r.count);
  }
}

void CCorvaneBackLayer::MakeSwitches(CVruCtrlSwitch** switches, const CzStripRow* rows, int count)
{
  for (int i = 0; i < count; ++i) {
    const CzStripRow& r = rows[i];
    CVruCtrlSwitchParam p;
    PlaceRecord(p, r);
    p.count = r.count;
    p.unused = 7;
    Make(switches[i], p, look_.switchKind, i, "Failed to allocate memory for a switch.", look_.switchCreateError,
         kCursorHand);
  }
}

void CCorvaneBackLayer::MakeLamps(const CzStripRow (&rows)[kLamps])
{
  for (int i = 0; i < kLamps; ++i) {
    const CzStripRow& r = rows[i];
    CVruCtrlLedParam p;
    PlaceRecord(p, r);
    p.unused = look_.recordWord;
    p.frames = r.count;
    Make(lamps_[i], p, kCzKindLamp, i, "Failed to allocate memory for a LED.", look_.lampCreateError, look_.lampCursor);
  }
}

void CCorvaneBackLayer::MakeDisplays()
{
  for (int i = 0; i < displayCount_; ++i) {
    const CzDisplayRow& d = look_.displays[i];
    auto* display = new (std::nothrow) CZ4417CtrlCCDisplay();
    if (!display) throw "Failed to allocate memory for a Learn Control.";
    displays_[i] = display;
    CZ4417CtrlCCDisplayParam p;
    p.x = d.x;
    p.y = d.y;
    p.width = 16;
    p.height = 11;
    p.charBitmap = Bitmap(kDisplayFont);
    p.background = Bitmap(look_.background);
    p.backgroundX = d.bgX;
    p.backgroundY = d.bgY;
    p.glyphWidth = 0;
    p.glyphHeight = 0;
    p.columns = 2;
    p.textX = 2;
    p.textY = 2;
    p.frameColour = 0xFFFFFFFFu;
    p.idleColour = 0x80000000u;
    p.learnColour = 0x80FFFFFFu;
    if (!display->Create(&p, kCzKindDisplay, i)) throw "Failed to create a Learn Control.";
    AddCtrl(display, false);
    display->Hide(false);
    display->SetListener(this);
  }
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

// ---------------------------------------------------------------------------
// The tick and the full refresh.

void CCorvaneBackLayer::UpdateLamps()
{
  CCorvaneEngine* engine = plugin_ ? plugin_->GetEngine() : nullptr;
  if (!engine) return;
  // Each strip holds the frames without sync first, then those with sync.
  if (CVruCtrlLed* mg = lamps_[1]) {
    const int levels = look_.mgLampLevels;
    const int frame = (mgSync_ ? levels : 0) + GFNormalToIndex(engine->GetLampLevel(0), levels, 0);
    if (frame != mg->GetValue()) mg->SetValue(frame, true);
  }
  if (CVruCtrlLed* arp = lamps_[0]) {
    const int frame = (arpSync_ ? 2 : 0) + (engine->GetLampLevel(1) >= 0.5f ? 1 : 0);
    if (frame != arp->GetValue()) arp->SetValue(frame, true);
  }
}

void CCorvaneBackLayer::OnIdle(int elapsedMs)
{
  HideToolTipWhenOutside();
  UpdateLamps();
  for (int i = 0; i < GetCtrlCount(); ++i)
    if (CVruCtrl* c = GetCtrl(i)) c->OnIdle(elapsedMs);
}

void CCorvaneBackLayer::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  if (CVruBmp* back = Bitmap(look_.background)) ctx->DrawBitmap(0, 0, back->GetWidth(), back->GetHeight(), back, 0, 0);
  RefreshPanelState();
  RefreshDisplayTexts();
  for (int i = 0; i < GetCtrlCount(); ++i)
    if (CVruCtrl* c = GetCtrl(i)) c->Redraw(true, false);
  UpdateAll(false);
}

// ---------------------------------------------------------------------------
// Following the plug-in.

void CCorvaneBackLayer::NoteSync(int index, float value)
{
  if (index == kArpTempoSync) arpSync_ = IsOn(value);
  if (index == kMgTempoSync) mgSync_ = IsOn(value);
}

int CCorvaneBackLayer::EditedParameter(int rowParameter) const
{
  if (rowParameter == kArpSpeed) return arpSync_ ? kArpTimes : kArpSpeed;
  if (rowParameter == kMgFrequency) return mgSync_ ? kMgTimes : kMgFrequency;
  return rowParameter;
}

bool CCorvaneBackLayer::KnobShows(int parameter) const
{
  switch (parameter) {
    case kArpSpeed: return !arpSync_;
    case kArpTimes: return arpSync_;
    case kMgFrequency: return !mgSync_;
    case kMgTimes: return mgSync_;
    default: return true;
  }
}

void CCorvaneBackLayer::Follow(int parameter, CVruCtrl* ctrl, CzFollow rule, int steps)
{
  if (parameter < 0 || parameter >= 96) return;
  follow_[parameter] = FollowEntry{ctrl, rule, steps};
}

void CCorvaneBackLayer::FollowKeyAssign(CVruCtrl* step0, CVruCtrl* step1, CVruCtrl* step2)
{
  keyAssign_[0] = step0;
  keyAssign_[1] = step1;
  keyAssign_[2] = step2;
}

bool CCorvaneBackLayer::ApplyFollow(int parameter, float value, bool redraw)
{
  if (parameter < 0 || parameter >= 96) return false;
  const FollowEntry& f = follow_[parameter];
  if (!f.ctrl) return false;
  if (!KnobShows(parameter)) return false;
  switch (f.rule) {
    case CzFollow::kKnob:
      f.ctrl->SetValue(GFNormalToIndex(value, f.ctrl->GetMax() + 1, 0), redraw);
      break;
    case CzFollow::kKnobFromTop: {
      const int m = f.ctrl->GetMax();
      f.ctrl->SetValue(m - GFNormalToIndex(1.0f - value, m + 1, 0), redraw);
      break;
    }
    case CzFollow::kStep: f.ctrl->SetValue(GFNormalToStep(value, f.steps, 0), redraw); break;
    case CzFollow::kIndex: f.ctrl->SetValue(GFNormalToIndex(value, f.steps, 0), redraw); break;
    case CzFollow::kOnOff: f.ctrl->SetValue(IsOn(value) ? 1 : 0, redraw); break;
    case CzFollow::kText: {
      char text[32] = {};
      ReadParameterDisplay(parameter, text);
      f.ctrl->SetText(text, redraw);
      break;
    }
    case CzFollow::kCount: {
      char display[32] = {};
      ReadParameterDisplay(parameter, display);
      char text[40];
      std::snprintf(text, sizeof text, " %s ", display);
      f.ctrl->SetValue(GFNormalToIndex(value, f.steps, 1) * 100, false);
      f.ctrl->SetText(text, redraw);
      break;
    }
    case CzFollow::kNone: return false;
  }
  return true;
}

void CCorvaneBackLayer::FollowSync(bool on, CVruCtrl* knob, int syncedParameter, int freeParameter, bool redraw)
{
  if (knob) knob->SetValue(GFNormalToIndex(ReadParameter(on ? syncedParameter : freeParameter), knob->GetMax() + 1, 0),
                           redraw);
  if (!editor_) return;
  if (on && editor_->toolTipParameter == freeParameter) ShowParameterToolTip(syncedParameter);
  else if (!on && editor_->toolTipParameter == syncedParameter) ShowParameterToolTip(freeParameter);
}

void CCorvaneBackLayer::RefreshToolTip(int parameter)
{
  if (editor_ && parameter == editor_->toolTipParameter) ShowParameterToolTip(parameter);
}

void CCorvaneBackLayer::OnParameterChanged(int index, float value, bool redraw)
{
  if (index < 0 || index > 95) return;
  NoteSync(index, value);
  ApplyFollow(index, value, redraw);
  if (index == kArpTempoSync) {
    FollowSync(arpSync_, follow_[kArpSpeed].ctrl, kArpTimes, kArpSpeed, redraw);
  } else if (index == kMgTempoSync) {
    FollowSync(mgSync_, follow_[kMgFrequency].ctrl, kMgTimes, kMgFrequency, redraw);
  } else if (index == kKeyAssign) {
    const int k = look_.steps == CzFollow::kIndex ? GFNormalToIndex(value, 3, 0) : GFNormalToStep(value, 3, 0);
    for (CVruCtrl* button : keyAssign_)
      if (button) button->SetValue(0, redraw);
    if (k >= 0 && k < 3 && keyAssign_[k]) keyAssign_[k]->SetValue(1, redraw);
  } else if (index == kFxMode) {
    // FX SPEED's text depends on the mode.
    RefreshToolTip(kFxSpeed);
  }
  RefreshToolTip(index);
}

// ---------------------------------------------------------------------------
// Control reports.

void CCorvaneBackLayer::Toggle(int parameter) { Automate(parameter, IsOn(ReadParameter(parameter)) ? 0.0f : 1.0f); }

void CCorvaneBackLayer::PressKeyAssign(int k) { SetParamLocked(kKeyAssign, 0.5f * static_cast<float>(k), true); }

bool CCorvaneBackLayer::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned flags)
{
  if (!ctrl || !(flags & kVruMouseCtrl)) return false;
  const int32_t kind = ctrl->GetId1();
  const PanelControlInfo* row = GetRow(kind, ctrl->GetId2());
  if (!row) return false;
  RestoreParameter(kind == kCzKindKnob ? EditedParameter(row->parameter) : row->parameter);
  return true;
}

bool CCorvaneBackLayer::OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int x, int y, unsigned)
{
  if (!ctrl) return false;
  const PanelControlInfo* row = GetRow(ctrl->GetId1(), ctrl->GetId2());
  if (!row || !(row->flags & 0xFFu)) return false;
  const VruRect& r = ctrl->GetRect();
  TrackControlMenu(r.left + x, r.top + y, row->parameter);
  return true;
}

void CCorvaneBackLayer::Hover(int cursor, int x, int y, int parameter)
{
  CVruMouse::SetCursor(cursor);
  MoveToolTip(x, y);
  ShowParameterToolTip(parameter);
}

bool CCorvaneBackLayer::OnVruCtrlMouseMove(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl) return false;
  const int32_t kind = ctrl->GetId1();
  if (kind == kCzKindDisplay) {
    Hover(kCursorArrow, 0, 0, -1);
    return false;
  }
  const PanelControlInfo* row = GetRow(kind, ctrl->GetId2());
  if (!row) return false;
  for (int i = 0; i < look_.hoverCount; ++i) {
    const CzHoverRule& h = look_.hovers[i];
    if (h.kind != kind) continue;
    const bool hand = (row->flags & kCzRowHand) != 0;
    int cursor = kCursorArrow;
    if (h.cursor == CzHoverCursor::kHand || (h.cursor == CzHoverCursor::kHandFlag && hand) ||
        (h.cursor == CzHoverCursor::kHandOrParameter && (hand || row->parameter >= 0)))
      cursor = kCursorHand;
    const int x = row->tipX + h.dx, y = row->tipY + h.dy;
    switch (h.tip) {
      case CzHoverTip::kEdited: Hover(cursor, x, y, EditedParameter(row->parameter)); break;
      case CzHoverTip::kRow: Hover(cursor, x, y, row->parameter); break;
      case CzHoverTip::kNoneAtRow: Hover(cursor, x, y, -1); break;
      case CzHoverTip::kNone: Hover(cursor, 0, 0, -1); break;
    }
    break;
  }
  return false;
}

bool CCorvaneBackLayer::OnVruMouseMove(CVruMouse*, int, int, unsigned)
{
  CVruMouse::SetCursor(kCursorArrow);
  ShowParameterToolTip(-1);
  return false;
}

// ---------------------------------------------------------------------------
// Controller assignment.

int CCorvaneBackLayer::GetLearnDisplayParameter(int display)
{
  return display >= 0 && display < displayCount_ ? look_.displays[display].parameter : -1;
}

int CCorvaneBackLayer::GetLearnDisplayCount() { return displayCount_; }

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
