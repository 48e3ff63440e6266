#include "corvane/editor/CCorvaneBackLayerEdit.h"

#include <new>

#include "corvane/editor/CZ4417CtrlCCDisplay.h"
#include "corvane/editor/CZ4417FooterLayer.h"
#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/editor/VruCtrlKnob.h"
#include "corvane/editor/VruCtrlSlideSwitch.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlLed.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruPopupMenu.h"
#include "paramvalues/ParamValues.h"

namespace {

using namespace czparam;

constexpr uint32_t kPressBit = 0x80000000u;
constexpr int kKnobBitmap = 81;
constexpr int kFieldFont = 10;
constexpr int kSelectedFont = 12;

// Every knob draws the same strip; its tool tip is anchored at its corner.
constexpr CzKnobRow kKnobsRows[CCorvaneBackLayerEdit::kKnobs] = {
    {53, 26, kKnobBitmap, 1000, {77, 53, 26, kCzRowMenuHand}},
    {224, 26, kKnobBitmap, 1000, {4, 224, 26, kCzRowMenuHand}},
    {281, 26, kKnobBitmap, 1000, {5, 281, 26, kCzRowMenuHand}},
    {411, 26, kKnobBitmap, 1280, {7, 411, 26, kCzRowMenuHand}},
    {468, 26, kKnobBitmap, 1000, {8, 468, 26, kCzRowMenuHand}},
    {525, 26, kKnobBitmap, 1000, {9, 525, 26, kCzRowMenuHand}},
    {582, 26, kKnobBitmap, 1500, {10, 582, 26, kCzRowMenuHand}},
    {167, 102, kKnobBitmap, 1000, {20, 167, 102, kCzRowMenuHand}},
    {224, 102, kKnobBitmap, 1000, {21, 224, 102, kCzRowMenuHand}},
    {281, 102, kKnobBitmap, 1000, {22, 281, 102, kCzRowMenuHand}},
    {411, 102, kKnobBitmap, 1000, {24, 411, 102, kCzRowMenuHand}},
    {468, 102, kKnobBitmap, 1000, {25, 468, 102, kCzRowMenuHand}},
    {525, 102, kKnobBitmap, 1000, {26, 525, 102, kCzRowMenuHand}},
    {582, 102, kKnobBitmap, 1000, {27, 582, 102, kCzRowMenuHand}},
    {654, 102, kKnobBitmap, 1000, {49, 654, 102, kCzRowMenuHand}},
    {711, 102, kKnobBitmap, 1000, {0, 711, 102, kCzRowMenuHand}},
    {167, 178, kKnobBitmap, 1000, {14, 167, 178, kCzRowMenuHand}},
    {597, 178, kKnobBitmap, 1200, {19, 597, 178, kCzRowMenuHand}},
    {654, 178, kKnobBitmap, 1200, {52, 654, 178, kCzRowMenuHand}},
    {711, 178, kKnobBitmap, 1000, {1, 711, 178, kCzRowMenuHand}},
    {711, 268, kKnobBitmap, 1000, {54, 711, 268, kCzRowMenuHand}},
    {597, 268, kKnobBitmap, 1000, {55, 597, 268, kCzRowMenuHand}},
    {654, 268, kKnobBitmap, 1000, {76, 654, 268, kCzRowMenuHand}},
    {167, 268, kKnobBitmap, 1000, {64, 167, 268, kCzRowHand}},
    {224, 268, kKnobBitmap, 1000, {65, 224, 268, kCzRowHand}},
    {281, 268, kKnobBitmap, 1000, {67, 281, 268, kCzRowHand}},
    {338, 268, kKnobBitmap, 1000, {66, 338, 268, kCzRowHand}},
    {167, 330, kKnobBitmap, 1000, {68, 167, 330, kCzRowHand}},
    {224, 330, kKnobBitmap, 1000, {69, 224, 330, kCzRowHand}},
    {281, 330, kKnobBitmap, 1000, {71, 281, 330, kCzRowHand}},
    {338, 330, kKnobBitmap, 1000, {70, 338, 330, kCzRowHand}},
    {477, 178, kKnobBitmap, 1000, {48, 477, 178, kCzRowMenuHand}},
    {534, 178, kKnobBitmap, 1000, {29, 534, 178, kCzRowMenuHand}},
};
constexpr int kMgKnob = 7, kArpKnob = 16, kFirstExtAmount = 23, kLastExtAmount = 30;

constexpr CzSelectRow kSelectsRows[CCorvaneBackLayerEdit::kSelectKnobs] = {
    {110, 26, 82, 3, 135.0f, -90.0f, {2, 110, 26, kCzRowMenuHand}},
    {167, 26, 82, 3, 135.0f, -90.0f, {3, 167, 26, kCzRowMenuHand}},
    {711, 26, 84, 11, 246.0f, -312.0f, {12, 570, 26, kCzRowMenuHand}},
    {405, 178, 83, 4, 135.0f, -90.0f, {kFxMode, 405, 178, kCzRowMenuHand}},
};

constexpr CzStripRow kSlidesRows[CCorvaneBackLayerEdit::kSlides] = {
    {344, 26, 86, 3, {6, 344, 26, kCzRowMenuHand}},   {660, 29, 85, 2, {11, 660, 29, kCzRowMenuHand}},
    {344, 106, 86, 3, {23, 344, 106, kCzRowMenuHand}}, {230, 178, 86, 3, {15, 230, 178, kCzRowMenuHand}},
    {287, 178, 86, 3, {16, 287, 178, kCzRowMenuHand}}, {344, 181, 85, 2, {17, 344, 181, kCzRowMenuHand}},
};
constexpr CzStripRow kSwitchesRows[CCorvaneBackLayerEdit::kSwitches] = {
    {68, 102, 88, 2, {56, 68, 102, kCzRowMenuHand}},   {92, 102, 88, 2, {kMgTempoSync, 92, 102, kCzRowMenuHand}},
    {40, 178, 90, 2, {kArpeggio, 40, 178, kCzRowMenuHand}}, {68, 178, 88, 2, {60, 68, 178, kCzRowMenuHand}},
    {92, 178, 88, 2, {kArpTempoSync, 92, 178, kCzRowMenuHand}}, {409, 267, 87, 2, {kHold, 409, 267, kCzRowMenuHand}},
    {433, 267, 88, 2, {kKeyAssign, 433, 267, kCzRowHand}}, {457, 267, 88, 2, {kKeyAssign, 433, 267, kCzRowHand}},
    {481, 267, 88, 2, {kKeyAssign, 433, 267, kCzRowHand}}, {521, 352, 96, 1, {-1, 521, 352, kCzRowHand}},
    {586, 342, 97, 1, {-1, 586, 342, kCzRowHand}},
};
constexpr int kKeyAssign0 = 6, kMenuButton0 = 9;
// Neither lamp has a parameter.
constexpr CzStripRow kLampsRows[CCorvaneBackLayer::kLamps] = {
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

constexpr CzDisplayRow kDisplayRows[CCorvaneBackLayerEdit::kDisplays] = {
    {77, 59, 69},   {2, 115, 69},   {3, 173, 69},   {4, 230, 69},   {5, 287, 69},   {6, 344, 69},
    {7, 417, 69},   {8, 474, 69},   {9, 531, 69},   {10, 588, 69},  {11, 660, 69},  {12, 717, 69},
    {56, 67, 131},  {57, 92, 131},  {58, 125, 131}, {20, 173, 146}, {21, 230, 146}, {22, 287, 146},
    {23, 344, 146}, {24, 417, 146}, {25, 474, 146}, {26, 531, 146}, {27, 588, 146}, {49, 660, 146},
    {0, 717, 146},  {13, 40, 207},  {60, 67, 207},  {61, 92, 207},  {62, 125, 207}, {14, 173, 221},
    {15, 230, 221}, {16, 287, 221}, {17, 344, 221}, {28, 411, 221}, {48, 483, 221}, {29, 540, 221},
    {19, 604, 221}, {52, 660, 221}, {1, 717, 221},  {32, 408, 295}, {55, 604, 295}, {76, 660, 295},
    {54, 717, 295},
};

// Hovers: the tool tip right of the knobs, select knobs and slide switches,
// above the switches and fields; the lamps name no parameter.
constexpr CzHoverRule kHoverRules[] = {
    {kCzKindKnob, CzHoverCursor::kHand, CzHoverTip::kEdited, 30, 0},
    {kCzKindSelectKnob, CzHoverCursor::kHandOrParameter, CzHoverTip::kRow, 30, 0},
    {kCzKindSlide, CzHoverCursor::kHandOrParameter, CzHoverTip::kRow, 35, 0},
    {kCzKindSwitchEdit, CzHoverCursor::kHandOrParameter, CzHoverTip::kRow, 0, -25},
    {kCzKindText, CzHoverCursor::kHandOrParameter, CzHoverTip::kRow, 0, -25},
    {kCzKindLamp, CzHoverCursor::kArrow, CzHoverTip::kNoneAtRow, 20, 0},
};

constexpr CzPanelLook kLook{
    "CCorvaneBackLayerEdit",
    CCorvaneBackLayerEdit::kBackground,
    true,  // every control draws over the panel background
    127,
    7,
    -1,  // the lamps keep the default cursor
    8,
    CzFollow::kIndex,
    kCzKindSwitchEdit,
    "Failed to create select a slide switch.",
    "Failed to create select a switch.",
    "Failed to create select a LED.",
    kDisplayRows,
    CCorvaneBackLayerEdit::kDisplays,
    kHoverRules,
    static_cast<int>(sizeof kHoverRules / sizeof kHoverRules[0]),
};

}  // namespace

CCorvaneBackLayerEdit::CCorvaneBackLayerEdit() : CCorvaneBackLayer(kLook, displayArray_) {}

CCorvaneBackLayerEdit::~CCorvaneBackLayerEdit()
{
  if (IsCreated()) Destroy();
  DestroyMenus();
  DestroyControls();
}

const PanelControlInfo* CCorvaneBackLayerEdit::RowOf(int32_t kind, int index)
{
  if (index < 0) return nullptr;
  if (kind == kCzKindKnob && index < kKnobs) return &kKnobsRows[index].info;
  if (kind == kCzKindSelectKnob && index < kSelectKnobs) return &kSelectsRows[index].info;
  if (kind == kCzKindSlide && index < kSlides) return &kSlidesRows[index].info;
  if (kind == kCzKindSwitchEdit && index < kSwitches) return &kSwitchesRows[index].info;
  if (kind == kCzKindLamp && index < kLamps) return &kLampsRows[index].info;
  if (kind == kCzKindText && index < kTexts) return &kTextsRows[index].info;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Creation.

void CCorvaneBackLayerEdit::MakeControls()
{
  MakeKnobs(knobs_, kKnobsRows, kKnobs);
  // Knobs 7 and 16 show the times while their tempo sync is on; the
  // arpeggiator's count down from the top of the knob.
  Follow(kMgTimes, knobs_[kMgKnob], CzFollow::kKnob);
  Follow(kArpTimes, knobs_[kArpKnob], CzFollow::kKnobFromTop);
  MakeSelectKnobs(selects_, kSelectsRows, kSelectKnobs);
  MakeSlides(slides_, kSlidesRows, kSlides);
  // ARP LATCH is a switch; the others step.
  Follow(kArpLatch, slides_[5], CzFollow::kOnOff);
  MakeSwitches(switches_, kSwitchesRows, kSwitches);
  for (int i = 0; i < kKeyAssign0; ++i) Follow(kSwitchesRows[i].info.parameter, switches_[i], CzFollow::kOnOff);
  FollowKeyAssign(switches_[kKeyAssign0], switches_[kKeyAssign0 + 1], switches_[kKeyAssign0 + 2]);
  MakeLamps(kLampsRows);
  for (int i = 0; i < kTexts; ++i) {
    const TextRow& r = kTextsRows[i];
    CVruCtrlCharEditTextParam p;
    p.x = p.backgroundX = r.x;
    p.y = p.backgroundY = r.y;
    p.width = r.width;
    p.height = 0;
    p.charBitmap = Bitmap(kFieldFont);
    p.background = RecordBackground();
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
  // The base notes and sources show their display texts, the voice counts
  // theirs with the count in the value.
  for (int i = 0; i < kUnisonField; ++i) Follow(kTextsRows[i].info.parameter, texts_[i], CzFollow::kText);
  Follow(kVoicesUnison, texts_[kUnisonField], CzFollow::kCount, kUnisonCounts);
  Follow(kVoicesTotal, texts_[kTotalField], CzFollow::kCount, kTotalCounts);
  MakeDisplays();
}

bool CCorvaneBackLayerEdit::CreateMenus()
{
  try {
    // The base-note menu serves both base notes, the source menu both sources.
    MakeStepMenu(baseNoteMenu_, "Failed to create base note menu.", kMgBaseNote, 10);
    MakeStepMenu(extModMenu_, "Failed to create ExtMod menu.", kExtMod1Source, 9);
    return true;
  } catch (const char* e) {
    VruTrace("CCorvaneBackLayerEdit::CreateMenus() - %s", e);
    DestroyMenus();
    return false;
  }
}

void CCorvaneBackLayerEdit::MakeStepMenu(CVruPopupMenu*& menu, const char* createError, int parameter, int steps)
{
  menu = new (std::nothrow) CVruPopupMenu();
  if (!menu) throw "Out of memory.";
  if (!menu->Create()) throw createError;
  for (int i = 0; i < steps; ++i) {
    char text[32] = {};
    ReadParamDisplay(parameter, GFStepToNormal(i, steps, 0), text);
    menu->InsertItem(i, i + 1, text);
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

// ---------------------------------------------------------------------------
// Following the plug-in.

void CCorvaneBackLayerEdit::OnGlobalParameterChanged(int row, float value, bool)
{
  if (row < 22 || row > 25 || !extModMenu_) return;
  char text[32] = {};
  CZ4417Vst::GetControllerName(GFNormalToIndex(value, 128, 0), text, sizeof text);
  extModMenu_->SetItemText(row - 17, text);
}

// ---------------------------------------------------------------------------
// Control reports.

void CCorvaneBackLayerEdit::SetCount(int field, int count, bool toolTip)
{
  const int parameter = kTextsRows[field].info.parameter;
  const int counts = field == kUnisonField ? kUnisonCounts : kTotalCounts;
  if (count == GFNormalToIndex(ReadParameter(parameter), counts, 1)) return;
  SetParamLocked(parameter, GFStepToNormal(count, counts, 1), toolTip);
}

void CCorvaneBackLayerEdit::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl || !plugin_) return;
  const int32_t kind = ctrl->GetId1();
  const int i = ctrl->GetId2();
  const bool press = (static_cast<uint32_t>(value) & kPressBit) != 0;
  if (kind == kCzKindKnob && i >= 0 && i < kKnobs) {
    const int p = kKnobsRows[i].info.parameter;
    const float v = GFStepToNormal(value, kKnobsRows[i].maximum + 1, 0);
    // The external-modulation amounts are set without automation.
    if (i >= kFirstExtAmount && i <= kLastExtAmount) SetParamLocked(p, v, true);
    else Automate(EditedParameter(p), v);
  } else if (kind == kCzKindSelectKnob && i >= 0 && i < kSelectKnobs) {
    Automate(kSelectsRows[i].info.parameter, GFStepToNormal(value, kSelectsRows[i].count, 0));
  } else if (kind == kCzKindSlide && i >= 0 && i < kSlides) {
    const int p = kSlidesRows[i].info.parameter;
    if (i == 1 || i == 5) Automate(p, value != 0 ? 1.0f : 0.0f);
    else Automate(p, GFStepToNormal(value, 3, 0));
  } else if (kind == kCzKindSwitchEdit && i >= 0 && i < kSwitches) {
    if (!press) return;
    if (i < kKeyAssign0) Toggle(kSwitchesRows[i].info.parameter);
    else if (i < kMenuButton0) PressKeyAssign(i - kKeyAssign0);
    else if (editor_) editor_->TrackProgramMenu(521, 352);
  } else if (kind == kCzKindText && (i == kUnisonField || i == kTotalField)) {
    if (value >= 0) SetCount(i, value / 100, true);
  }
}

void CCorvaneBackLayerEdit::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  if (!ctrl || ctrl->GetId1() != kCzKindText) return;
  const int i = ctrl->GetId2();
  if (i != kUnisonField && i != kTotalField) return;
  SetCount(i, CzLeadingInteger(static_cast<const char*>(value)), false);
}

bool CCorvaneBackLayerEdit::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (CCorvaneBackLayer::OnVruCtrlMouseLButtonDown(ctrl, x, y, flags)) return true;
  if (!ctrl || ctrl->GetId1() != kCzKindText) return false;
  const int i = ctrl->GetId2();
  if (i < 0 || i >= 4) return false;
  TrackFieldMenu(i);
  return true;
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
