#include "corvane/editor/CCorvaneBackLayerEdit.h"

#include <cstdio>
#include <new>

#include "corvane/editor/CZ4417CtrlCCDisplay.h"
#include "corvane/editor/CZ4417FooterLayer.h"
#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/editor/VruCtrlKnob.h"
#include "corvane/editor/VruCtrlSlideSwitch.h"
#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CorvaneVst.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlLed.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruPopupMenu.h"
#include "paramvalues/ParamValues.h"

namespace {

using namespace czparam;

constexpr int kCursorArrow = 0;
constexpr int kCursorHand = 10;
constexpr uint32_t kPressBit = 0x80000000u;
constexpr int kKnobBitmap = 81;
constexpr int kFieldFont = 10;
constexpr int kSelectedFont = 12;

struct KnobRow {
  int parameter, x, y, maximum;
  uint32_t flags;
};
constexpr KnobRow kKnobsRows[CCorvaneBackLayerEdit::kKnobs] = {
    {77, 53, 26, 1000, kCzRowMenuHand},   {4, 224, 26, 1000, kCzRowMenuHand},   {5, 281, 26, 1000, kCzRowMenuHand},
    {7, 411, 26, 1280, kCzRowMenuHand},   {8, 468, 26, 1000, kCzRowMenuHand},   {9, 525, 26, 1000, kCzRowMenuHand},
    {10, 582, 26, 1500, kCzRowMenuHand},  {20, 167, 102, 1000, kCzRowMenuHand}, {21, 224, 102, 1000, kCzRowMenuHand},
    {22, 281, 102, 1000, kCzRowMenuHand}, {24, 411, 102, 1000, kCzRowMenuHand}, {25, 468, 102, 1000, kCzRowMenuHand},
    {26, 525, 102, 1000, kCzRowMenuHand}, {27, 582, 102, 1000, kCzRowMenuHand}, {49, 654, 102, 1000, kCzRowMenuHand},
    {0, 711, 102, 1000, kCzRowMenuHand},  {14, 167, 178, 1000, kCzRowMenuHand}, {19, 597, 178, 1200, kCzRowMenuHand},
    {52, 654, 178, 1200, kCzRowMenuHand}, {1, 711, 178, 1000, kCzRowMenuHand},  {54, 711, 268, 1000, kCzRowMenuHand},
    {55, 597, 268, 1000, kCzRowMenuHand}, {76, 654, 268, 1000, kCzRowMenuHand}, {64, 167, 268, 1000, kCzRowHand},
    {65, 224, 268, 1000, kCzRowHand},     {67, 281, 268, 1000, kCzRowHand},     {66, 338, 268, 1000, kCzRowHand},
    {68, 167, 330, 1000, kCzRowHand},     {69, 224, 330, 1000, kCzRowHand},     {71, 281, 330, 1000, kCzRowHand},
    {70, 338, 330, 1000, kCzRowHand},     {48, 477, 178, 1000, kCzRowMenuHand}, {29, 534, 178, 1000, kCzRowMenuHand},
};
constexpr int kMgKnob = 7, kArpKnob = 16, kFirstExtAmount = 23, kLastExtAmount = 30;

struct SelectRow {
  int bitmap, count;
  float start, sweep;
  PanelControlInfo info;
  int x, y;
};
constexpr SelectRow kSelectsRows[CCorvaneBackLayerEdit::kSelectKnobs] = {
    {82, 3, 135.0f, -90.0f, {2, 110, 26, kCzRowMenuHand}, 110, 26},
    {82, 3, 135.0f, -90.0f, {3, 167, 26, kCzRowMenuHand}, 167, 26},
    {84, 11, 246.0f, -312.0f, {12, 570, 26, kCzRowMenuHand}, 711, 26},
    {83, 4, 135.0f, -90.0f, {kFxMode, 405, 178, kCzRowMenuHand}, 405, 178},
};

struct PlacedRow {
  int x, y, bitmap, count;
  PanelControlInfo info;
};
constexpr PlacedRow kSlidesRows[CCorvaneBackLayerEdit::kSlides] = {
    {344, 26, 86, 3, {6, 344, 26, kCzRowMenuHand}},   {660, 29, 85, 2, {11, 660, 29, kCzRowMenuHand}},
    {344, 106, 86, 3, {23, 344, 106, kCzRowMenuHand}}, {230, 178, 86, 3, {15, 230, 178, kCzRowMenuHand}},
    {287, 178, 86, 3, {16, 287, 178, kCzRowMenuHand}}, {344, 181, 85, 2, {17, 344, 181, kCzRowMenuHand}},
};
constexpr PlacedRow kSwitchesRows[CCorvaneBackLayerEdit::kSwitches] = {
    {68, 102, 88, 2, {56, 68, 102, kCzRowMenuHand}},   {92, 102, 88, 2, {kMgTempoSync, 92, 102, kCzRowMenuHand}},
    {40, 178, 90, 2, {kArpeggio, 40, 178, kCzRowMenuHand}}, {68, 178, 88, 2, {60, 68, 178, kCzRowMenuHand}},
    {92, 178, 88, 2, {kArpTempoSync, 92, 178, kCzRowMenuHand}}, {409, 267, 87, 2, {kHold, 409, 267, kCzRowMenuHand}},
    {433, 267, 88, 2, {kKeyAssign, 433, 267, kCzRowHand}}, {457, 267, 88, 2, {kKeyAssign, 433, 267, kCzRowHand}},
    {481, 267, 88, 2, {kKeyAssign, 433, 267, kCzRowHand}}, {521, 352, 96, 1, {-1, 521, 352, kCzRowHand}},
    {586, 342, 97, 1, {-1, 586, 342, kCzRowHand}},
};
constexpr int kKeyAssign0 = 6, kMenuButton0 = 9;
constexpr PlacedRow kLampsRows[CCorvaneBackLayerEdit::kLamps] = {
    {160, 168, 92, 4, {-1, 160, 168, 0}},
    {160, 92, 93, 16, {-1, 160, 92, 0}},
};

struct TextRow {
  int x, y, columns, width, minimum, maximum;
  PanelControlInfo info;
};
constexpr TextRow kTextsRows[CCorvaneBackLayerEdit::kTexts] = {
    {118, 112, 5, 30, 0, 1, {kMgBaseNote, 118, 106, kCzRowMenuHand}},
    {118, 188, 5, 30, 0, 1, {kArpBaseNote, 118, 182, kCzRowMenuHand}},
    {59, 278, 12, 72, 0, 1, {kExtMod1Source, 59, 278, kCzRowHand}},
    {59, 340, 12, 72, 0, 1, {kExtMod2Source, 59, 340, kCzRowHand}},
    {536, 258, 4, 24, 100, 1699, {kVoicesUnison, 536, 258, kCzRowHand}},
    {536, 274, 4, 24, 100, 3299, {kVoicesTotal, 536, 274, kCzRowHand}},
};
constexpr int kUnisonField = 4, kTotalField = 5;
constexpr int kUnisonCounts = 16, kTotalCounts = 32;

struct DisplayRow {
  int parameter, x, y;
};
constexpr DisplayRow kDisplayRows[CCorvaneBackLayerEdit::kDisplays] = {
    {77, 59, 69},   {2, 115, 69},   {3, 173, 69},   {4, 230, 69},   {5, 287, 69},   {6, 344, 69},
    {7, 417, 69},   {8, 474, 69},   {9, 531, 69},   {10, 588, 69},  {11, 660, 69},  {12, 717, 69},
    {56, 67, 131},  {57, 92, 131},  {58, 125, 131}, {20, 173, 146}, {21, 230, 146}, {22, 287, 146},
    {23, 344, 146}, {24, 417, 146}, {25, 474, 146}, {26, 531, 146}, {27, 588, 146}, {49, 660, 146},
    {0, 717, 146},  {13, 40, 207},  {60, 67, 207},  {61, 92, 207},  {62, 125, 207}, {14, 173, 221},
    {15, 230, 221}, {16, 287, 221}, {17, 344, 221}, {28, 411, 221}, {48, 483, 221}, {29, 540, 221},
    {19, 604, 221}, {52, 660, 221}, {1, 717, 221},  {32, 408, 295}, {55, 604, 295}, {76, 660, 295},
    {54, 717, 295},
};

bool IsOn(float v) { return v >= 0.5f; }

// The knob rows as PanelControlInfo, for the shared look-ups.
struct KnobInfos {
  PanelControlInfo rows[CCorvaneBackLayerEdit::kKnobs];
  constexpr KnobInfos() : rows()
  {
    for (int i = 0; i < CCorvaneBackLayerEdit::kKnobs; ++i)
      rows[i] = PanelControlInfo{kKnobsRows[i].parameter, kKnobsRows[i].x, kKnobsRows[i].y, kKnobsRows[i].flags};
  }
};
constexpr KnobInfos kKnobInfos;

}  // namespace

CCorvaneBackLayerEdit::CCorvaneBackLayerEdit() : CCorvaneBackLayer(displayArray_, kDisplays) {}

CCorvaneBackLayerEdit::~CCorvaneBackLayerEdit()
{
  if (IsCreated()) Destroy();
  DestroyMenus();
  DestroyControls();
}

const PanelControlInfo* CCorvaneBackLayerEdit::RowOf(int32_t kind, int index)
{
  if (index < 0) return nullptr;
  if (kind == kCzKindKnob && index < kKnobs) return &kKnobInfos.rows[index];
  if (kind == kCzKindSelectKnob && index < kSelectKnobs) return &kSelectsRows[index].info;
  if (kind == kCzKindSlide && index < kSlides) return &kSlidesRows[index].info;
  if (kind == kCzKindSwitchEdit && index < kSwitches) return &kSwitchesRows[index].info;
  if (kind == kCzKindLamp && index < kLamps) return &kLampsRows[index].info;
  if (kind == kCzKindText && index < kTexts) return &kTextsRows[index].info;
  return nullptr;
}

int CCorvaneBackLayerEdit::GetLearnDisplayParameter(int display)
{
  return display >= 0 && display < kDisplays ? kDisplayRows[display].parameter : -1;
}

int CCorvaneBackLayerEdit::KnobParameter(int knob) const
{
  if (knob == kMgKnob) return mgSync_ ? kMgTimes : kMgFrequency;
  if (knob == kArpKnob) return arpSync_ ? kArpTimes : kArpSpeed;
  return knob >= 0 && knob < kKnobs ? kKnobsRows[knob].parameter : -1;
}

// ---------------------------------------------------------------------------
// Creation.

bool CCorvaneBackLayerEdit::OnCreate()
{
  const char* error = nullptr;
  if (!CreateControls()) error = "Failed to call CreateControls().";
  else if (!CreateMenus()) error = "Failed to call CreateMenus().";
  if (error) {
    VruTrace("CCorvaneBackLayerEdit::OnCreate() - %s", error);
    RemoveAllCtrls();
    DestroyControls();
    return false;
  }
  if (plugin_ && plugin_->controllerAssignShown.load()) ShowControllerAssign();
  return true;
}

bool CCorvaneBackLayerEdit::CreateControls()
{
  try {
    CVruBmp* background = Bitmap(kBackground);
    for (int i = 0; i < kKnobs; ++i) {
      const KnobRow& r = kKnobsRows[i];
      CVruCtrlKnobParam p;
      p.x = p.backgroundX = r.x;
      p.y = p.backgroundY = r.y;
      p.bitmap = Bitmap(kKnobBitmap);
      p.background = background;
      p.frames = 127;
      p.unused = 7;
      p.maximum = r.maximum;
      p.unitsPerPixel = 10;
      Make(knobs_[i], p, kCzKindKnob, i, "Failed to allocate memory for a knob.", "Failed to create a knob.", kCursorHand);
      // Knobs 7 and 16 show one of two parameters (the sync switches decide).
      if (i != kMgKnob && i != kArpKnob) Follow(r.parameter, knobs_[i], Rule::kKnob);
    }
    for (int i = 0; i < kSelectKnobs; ++i) {
      const SelectRow& r = kSelectsRows[i];
      CVruCtrlSelectKnobParam p;
      p.x = p.backgroundX = r.x;
      p.y = p.backgroundY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.background = background;
      p.count = r.count;
      p.unused = 7;
      p.pixelsPerStep = 16;
      p.startAngle = r.start;
      p.sweepAngle = r.sweep;
      Make(selects_[i], p, kCzKindSelectKnob, i, "Failed to allocate memory for a select knob.",
           "Failed to create select a select knob.", kCursorHand);
      Follow(r.info.parameter, selects_[i], Rule::kIndex, r.count);
    }
    for (int i = 0; i < kSlides; ++i) {
      const PlacedRow& r = kSlidesRows[i];
      CVruCtrlSlideSwitchParam p;
      p.x = p.backgroundX = r.x;
      p.y = p.backgroundY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.background = background;
      p.count = r.count;
      Make(slides_[i], p, kCzKindSlide, i, "Failed to allocate memory for a slide switch.",
           "Failed to create select a slide switch.", kCursorHand);
      // ARP LATCH is a switch; the others step.
      if (i == 5) Follow(r.info.parameter, slides_[i], Rule::kOnOff);
      else Follow(r.info.parameter, slides_[i], Rule::kIndex, r.count);
    }
    for (int i = 0; i < kSwitches; ++i) {
      const PlacedRow& r = kSwitchesRows[i];
      CVruCtrlSwitchParam p;
      p.x = p.overlayX = r.x;
      p.y = p.overlayY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.overlay = background;
      p.count = r.count;
      p.unused = 7;
      Make(switches_[i], p, kCzKindSwitchEdit, i, "Failed to allocate memory for a switch.",
           "Failed to create select a switch.", kCursorHand);
    }
    for (int i : {0, 2, 3, 5}) Follow(kSwitchesRows[i].info.parameter, switches_[i], Rule::kOnOff);
    for (int i = 0; i < kLamps; ++i) {
      const PlacedRow& r = kLampsRows[i];
      CVruCtrlLedParam p;
      p.x = p.overlayX = r.x;
      p.y = p.overlayY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.overlay = background;
      p.unused = 7;
      p.frames = r.count;
      Make(lamps_[i], p, kCzKindLamp, i, "Failed to allocate memory for a LED.", "Failed to create select a LED.", -1);
    }
    for (int i = 0; i < kTexts; ++i) {
      const TextRow& r = kTextsRows[i];
      CVruCtrlCharEditTextParam p;
      p.x = p.backgroundX = r.x;
      p.y = p.backgroundY = r.y;
      p.width = r.width;
      p.height = 0;
      p.charBitmap = Bitmap(kFieldFont);
      p.background = background;
      p.glyphWidth = 0;
      p.glyphHeight = 0;
      p.lines = 1;
      p.columns = r.columns;
      p.minimum = r.minimum;
      p.maximum = r.maximum;
      p.step = 10;
      p.selectedCharBitmap = Bitmap(kSelectedFont);
      p.colour = 0xFFFFFFFFu;
      p.backColor = 0;
      Make(texts_[i], p, kCzKindText, i, "Failed to allocate memory for a Edit Text.", "Failed to create a Char LCD.", -1);
      texts_[i]->SetMaxLength(r.columns);
    }
    for (int i = 0; i < kDisplays; ++i) {
      const DisplayRow& d = kDisplayRows[i];
      MakeDisplay(i, d.x, d.y, d.x, d.y, kBackground);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CCorvaneBackLayerEdit::CreateControls() - %s", e);
    RemoveAllCtrls();
    DestroyControls();
    return false;
  }
}

bool CCorvaneBackLayerEdit::CreateMenus()
{
  try {
    baseNoteMenu_ = new (std::nothrow) CVruPopupMenu();
    if (!baseNoteMenu_) throw "Out of memory.";
    if (!baseNoteMenu_->Create()) throw "Failed to create base note menu.";
    for (int i = 0; i < 10; ++i) {
      char text[32] = {};
      ReadParamDisplay(kMgBaseNote, GFStepToNormal(i, 10, 0), text);
      baseNoteMenu_->InsertItem(i, i + 1, text);
    }
    extModMenu_ = new (std::nothrow) CVruPopupMenu();
    if (!extModMenu_) throw "Out of memory.";
    if (!extModMenu_->Create()) throw "Failed to create ExtMod menu.";
    for (int i = 0; i < 9; ++i) {
      char text[32] = {};
      ReadParamDisplay(kExtMod1Source, GFStepToNormal(i, 9, 0), text);
      extModMenu_->InsertItem(i, i + 1, text);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CCorvaneBackLayerEdit::CreateMenus() - %s", e);
    DestroyMenus();
    return false;
  }
}

void CCorvaneBackLayerEdit::DestroyMenus()
{
  for (CVruPopupMenu** m : {&extModMenu_, &baseNoteMenu_}) {
    if (!*m) continue;
    (*m)->Destroy();
    delete *m;
    *m = nullptr;
  }
}

void CCorvaneBackLayerEdit::DestroyControls()
{
  DestroyDisplays();
  DestroyAll(texts_);
  DestroyAll(lamps_);
  DestroyAll(switches_);
  DestroyAll(slides_);
  DestroyAll(selects_);
  DestroyAll(knobs_);
}

bool CCorvaneBackLayerEdit::OnDestroy()
{
  frozen_ = true;
  DestroyMenus();
  RemoveAllCtrls();
  DestroyControls();
  return true;
}

// ---------------------------------------------------------------------------
// The tick and the full refresh.

void CCorvaneBackLayerEdit::UpdateLamps()
{
  CCorvaneEngine* engine = plugin_ ? plugin_->GetEngine() : nullptr;
  if (!engine) return;
  if (CVruCtrlLed* mg = lamps_[1]) {
    const int frame = (mgSync_ ? 8 : 0) + GFNormalToIndex(engine->GetLampLevel(0), 8, 0);
    if (frame != mg->GetValue()) mg->SetValue(frame, true);
  }
  if (CVruCtrlLed* arp = lamps_[0]) {
    const int frame = (arpSync_ ? 2 : 0) + (engine->GetLampLevel(1) >= 0.5f ? 1 : 0);
    if (frame != arp->GetValue()) arp->SetValue(frame, true);
  }
}

void CCorvaneBackLayerEdit::OnIdle(int elapsedMs)
{
  HideToolTipWhenOutside();
  UpdateLamps();
  for (int i = 0; i < GetCtrlCount(); ++i)
    if (CVruCtrl* c = GetCtrl(i)) c->OnIdle(elapsedMs);
}

void CCorvaneBackLayerEdit::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  if (CVruBmp* back = Bitmap(kBackground)) ctx->DrawBitmap(0, 0, back->GetWidth(), back->GetHeight(), back, 0, 0);
  RefreshDisplayTexts();
  for (int i = 0; i < GetCtrlCount(); ++i)
    if (CVruCtrl* c = GetCtrl(i)) c->Redraw(true, false);
  UpdateAll(false);
}

// ---------------------------------------------------------------------------
// Following the plug-in.

void CCorvaneBackLayerEdit::OnParameterChanged(int index, float value, bool redraw)
{
  if (index < 0 || index > 95) return;
  NoteSync(index, value);
  auto setSwitch = [&](int i, int v) {
    if (switches_[i]) switches_[i]->SetValue(v, redraw);
  };
  switch (index) {
    case kArpSpeed:
      if (!arpSync_) SetKnob(knobs_[kArpKnob], value, redraw);
      break;
    case kArpTimes:
      // The times count down from the top of the knob.
      if (arpSync_ && knobs_[kArpKnob]) {
        const int m = knobs_[kArpKnob]->GetMax();
        knobs_[kArpKnob]->SetValue(m - GFNormalToIndex(1.0f - value, m + 1, 0), redraw);
      }
      break;
    case kMgFrequency:
    case kMgTimes:
      if (mgSync_ == (index == kMgTimes)) SetKnob(knobs_[kMgKnob], value, redraw);
      break;
    case kArpTempoSync:
      setSwitch(4, IsOn(value) ? 1 : 0);
      FollowSync(IsOn(value), knobs_[kArpKnob], kArpTimes, kArpSpeed, redraw);
      break;
    case kMgTempoSync:
      setSwitch(1, IsOn(value) ? 1 : 0);
      FollowSync(IsOn(value), knobs_[kMgKnob], kMgTimes, kMgFrequency, redraw);
      break;
    case kKeyAssign: {
      CVruCtrl* const buttons[3] = {switches_[kKeyAssign0], switches_[kKeyAssign0 + 1], switches_[kKeyAssign0 + 2]};
      FollowKeyAssign(buttons, GFNormalToIndex(value, 3, 0), redraw);
      break;
    }
    case kMgBaseNote:
    case kArpBaseNote:
    case kExtMod1Source:
    case kExtMod2Source: {
      const int field = index == kMgBaseNote ? 0 : index == kArpBaseNote ? 1 : index == kExtMod1Source ? 2 : 3;
      char text[32] = {};
      ReadParameterDisplay(index, text);
      if (texts_[field]) texts_[field]->SetText(text, redraw);
      break;
    }
    case kVoicesUnison:
    case kVoicesTotal: {
      const bool unison = index == kVoicesUnison;
      const int field = unison ? kUnisonField : kTotalField;
      const int n = GFNormalToIndex(value, unison ? kUnisonCounts : kTotalCounts, 1);
      char display[32] = {};
      ReadParameterDisplay(index, display);
      char text[40];
      std::snprintf(text, sizeof text, " %s ", display);
      if (texts_[field]) {
        texts_[field]->SetValue(n * 100, false);
        texts_[field]->SetText(text, redraw);
      }
      break;
    }
    default:
      ApplyFollow(index, value, redraw);
      if (index == kFxMode) RefreshToolTip(kFxSpeed);
      break;
  }
  RefreshToolTip(index);
}

void CCorvaneBackLayerEdit::OnGlobalParameterChanged(int row, float value, bool)
{
  if (row < 22 || row > 25 || !extModMenu_) return;
  char text[32] = {};
  CZ4417Vst::GetControllerName(GFNormalToIndex(value, 128, 0), text, sizeof text);
  extModMenu_->SetItemText(row - 17, text);
}

// ---------------------------------------------------------------------------
// Control reports.

void CCorvaneBackLayerEdit::SetCount(int field, int count)
{
  const int parameter = kTextsRows[field].info.parameter;
  const int counts = field == kUnisonField ? kUnisonCounts : kTotalCounts;
  if (count == GFNormalToIndex(ReadParameter(parameter), counts, 1)) return;
  SetParamLocked(parameter, GFStepToNormal(count, counts, 1), false);
}

void CCorvaneBackLayerEdit::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl || !plugin_) return;
  const int32_t kind = ctrl->GetId1();
  const int i = ctrl->GetId2();
  const bool press = (static_cast<uint32_t>(value) & kPressBit) != 0;
  if (kind == kCzKindKnob && i >= 0 && i < kKnobs) {
    const float v = GFStepToNormal(value, kKnobsRows[i].maximum + 1, 0);
    if (i >= kFirstExtAmount && i <= kLastExtAmount) SetParamLocked(kKnobsRows[i].parameter, v, true);
    else Automate(KnobParameter(i), v);
  } else if (kind == kCzKindSelectKnob && i >= 0 && i < kSelectKnobs) {
    Automate(kSelectsRows[i].info.parameter, GFStepToNormal(value, kSelectsRows[i].count, 0));
  } else if (kind == kCzKindSlide && i >= 0 && i < kSlides) {
    const int p = kSlidesRows[i].info.parameter;
    if (i == 1 || i == 5) Automate(p, value != 0 ? 1.0f : 0.0f);
    else Automate(p, GFStepToNormal(value, 3, 0));
  } else if (kind == kCzKindSwitchEdit && i >= 0 && i < kSwitches) {
    if (!press) return;
    if (i < kKeyAssign0) {
      const int p = kSwitchesRows[i].info.parameter;
      Automate(p, IsOn(ReadParameter(p)) ? 0.0f : 1.0f);
    } else if (i < kMenuButton0) {
      SetParamLocked(kKeyAssign, 0.5f * static_cast<float>(i - kKeyAssign0), true);
    } else if (editor_) {
      editor_->TrackProgramMenu(521, 352);
    }
  } else if (kind == kCzKindText && (i == kUnisonField || i == kTotalField)) {
    if (value < 0) return;
    const int n = value / 100;
    const int parameter = kTextsRows[i].info.parameter;
    const int counts = i == kUnisonField ? kUnisonCounts : kTotalCounts;
    if (n != GFNormalToIndex(ReadParameter(parameter), counts, 1)) SetParamLocked(parameter, GFStepToNormal(n, counts, 1), true);
  }
}

void CCorvaneBackLayerEdit::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  if (!ctrl || ctrl->GetId1() != kCzKindText) return;
  const int i = ctrl->GetId2();
  if (i != kUnisonField && i != kTotalField) return;
  SetCount(i, CzLeadingInteger(static_cast<const char*>(value)));
}

bool CCorvaneBackLayerEdit::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned flags)
{
  if (!ctrl) return false;
  const int32_t kind = ctrl->GetId1();
  const int i = ctrl->GetId2();
  const PanelControlInfo* row = RowOf(kind, i);
  if (!row) return false;
  if (flags & kVruMouseCtrl) {
    int parameter = row->parameter;
    if (kind == kCzKindKnob) parameter = KnobParameter(i);
    RestoreParameter(parameter);
    return true;
  }
  if (kind == kCzKindText && i < 4) {
    TrackFieldMenu(i);
    return true;
  }
  return false;
}

bool CCorvaneBackLayerEdit::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl || ctrl->GetId1() != kCzKindText) return false;
  const int i = ctrl->GetId2();
  if ((i != kUnisonField && i != kTotalField) || !texts_[i]) return false;
  texts_[i]->BeginEdit(nullptr);
  return true;
}

void CCorvaneBackLayerEdit::TrackFieldMenu(int field)
{
  if (!editor_) return;
  const bool baseNote = field < 2;
  CVruPopupMenu* menu = baseNote ? baseNoteMenu_ : extModMenu_;
  if (!menu) return;
  const int parameter = kTextsRows[field].info.parameter;
  const int count = baseNote ? 10 : 9;
  const int current = GFNormalToIndex(ReadParameter(parameter), count, 0);
  menu->CheckAllItems(false);
  menu->CheckItem(current, true);
  const int r = menu->Track(kTextsRows[field].x, kTextsRows[field].y, editor_);
  if (r < 0 || r == current) return;
  if (baseNote) Automate(parameter, GFStepToNormal(r, count, 0), false);
  else SetParamLocked(parameter, GFStepToNormal(r, count, 0), false);
}

bool CCorvaneBackLayerEdit::OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int x, int y, unsigned)
{
  if (!ctrl) return false;
  const PanelControlInfo* row = RowOf(ctrl->GetId1(), ctrl->GetId2());
  if (!row || !(row->flags & 0xFFu)) return false;
  const VruRect& r = ctrl->GetRect();
  TrackControlMenu(r.left + x, r.top + y, row->parameter);
  return true;
}

bool CCorvaneBackLayerEdit::OnVruCtrlMouseMove(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl) return false;
  const int32_t kind = ctrl->GetId1();
  const int i = ctrl->GetId2();
  if (kind == kCzKindDisplay) {
    Hover(kCursorArrow, 0, 0, -1);
    return false;
  }
  const PanelControlInfo* row = RowOf(kind, i);
  if (!row) return false;
  const int cursor = (row->flags & kCzRowHand) || row->parameter >= 0 ? kCursorHand : kCursorArrow;
  if (kind == kCzKindKnob) Hover(kCursorHand, row->tipX + 30, row->tipY, KnobParameter(i));
  else if (kind == kCzKindSelectKnob) Hover(cursor, row->tipX + 30, row->tipY, row->parameter);
  else if (kind == kCzKindSlide) Hover(cursor, row->tipX + 35, row->tipY, row->parameter);
  else if (kind == kCzKindLamp) Hover(kCursorArrow, row->tipX + 20, row->tipY, -1);
  else Hover(cursor, row->tipX, row->tipY - 25, row->parameter);
  return false;
}
