#include "corvane/editor/CCorvaneBackLayerMain.h"

#include <vector>

#include "corvane/editor/CZ4417CtrlCCDisplay.h"
#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/editor/CzKeyboardLayout.h"
#include "corvane/editor/VruCtrlKnob.h"
#include "corvane/editor/VruCtrlSlideSwitch.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "framework/gui/VruCtrlKeyboard.h"
#include "framework/gui/VruCtrlLed.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruCtrlWheel.h"
#include "framework/gui/VruMouse.h"
#include "paramvalues/ParamValues.h"

namespace {

using namespace czparam;

constexpr int kCursorArrow = 0;
constexpr int kCursorHand = 10;
constexpr uint32_t kPressBit = 0x80000000u;

constexpr CzKnobRow kKnobsRows[CCorvaneBackLayerMain::kKnobs] = {
    {43, 111, 25, 1000, {0, 43, 81, kCzRowMenuHand}},     {82, 111, 26, 1000, {1, 82, 81, kCzRowMenuHand}},
    {180, 111, 27, 1000, {4, 180, 81, kCzRowMenuHand}},   {210, 111, 28, 1000, {5, 210, 81, kCzRowMenuHand}},
    {273, 111, 29, 1280, {7, 273, 81, kCzRowMenuHand}},   {303, 111, 30, 1000, {8, 303, 81, kCzRowMenuHand}},
    {334, 111, 31, 1000, {9, 334, 81, kCzRowMenuHand}},   {364, 111, 32, 1500, {10, 364, 81, kCzRowMenuHand}},
    {473, 111, 33, 1000, {14, 473, 81, kCzRowMenuHand}},  {82, 151, 34, 1200, {19, 82, 181, kCzRowMenuHand}},
    {149, 151, 35, 1000, {20, 149, 181, kCzRowMenuHand}}, {179, 151, 36, 1000, {21, 179, 181, kCzRowMenuHand}},
    {210, 151, 37, 1000, {22, 210, 181, kCzRowMenuHand}}, {273, 151, 38, 1000, {24, 273, 181, kCzRowMenuHand}},
    {303, 151, 39, 1000, {25, 303, 181, kCzRowMenuHand}}, {334, 151, 40, 1000, {26, 334, 181, kCzRowMenuHand}},
    {364, 151, 41, 1000, {27, 364, 181, kCzRowMenuHand}}, {434, 151, 42, 1000, {29, 434, 181, kCzRowMenuHand}},
};

struct WheelRow {
  int x, y, bitmap, returns;
  PanelControlInfo info;
};
constexpr WheelRow kWheelsRows[CCorvaneBackLayerMain::kWheels] = {
    {38, 244, 47, 1, {kPitchBend, 58, 214, kCzRowHand}},
    {70, 244, 48, 0, {kModulation, 90, 214, kCzRowHand}},
};

constexpr CzSelectRow kSelectsRows[CCorvaneBackLayerMain::kSelectKnobs] = {
    {121, 111, 43, 3, 135.0f, -90.0f, {2, 121, 81, kCzRowMenuHand}},
    {149, 111, 44, 3, 135.0f, -90.0f, {3, 149, 81, kCzRowMenuHand}},
    {434, 111, 45, 11, 246.0f, -312.0f, {12, 434, 81, kCzRowMenuHand}},
    {403, 151, 46, 4, 135.0f, -90.0f, {kFxMode, 403, 181, kCzRowMenuHand}},
};

constexpr CzStripRow kSlidesRows[CCorvaneBackLayerMain::kSlides] = {
    {238, 113, 49, 3, {6, 238, 81, kCzRowMenuHand}},  {408, 114, 50, 2, {11, 408, 81, kCzRowMenuHand}},
    {501, 113, 51, 3, {15, 501, 81, kCzRowMenuHand}}, {525, 113, 52, 3, {16, 525, 81, kCzRowMenuHand}},
    {548, 114, 53, 2, {17, 548, 81, kCzRowMenuHand}}, {238, 153, 56, 3, {23, 238, 181, kCzRowMenuHand}},
};

constexpr CzStripRow kSwitchesRows[CCorvaneBackLayerMain::kSwitches] = {
    // Bank buttons 1 to 4, the write button.
    {581, 112, 58, 2, {-1, 581, 81, kCzRowHand}},
    {599, 112, 59, 2, {-1, 599, 81, kCzRowHand}},
    {616, 112, 60, 2, {-1, 616, 81, kCzRowHand}},
    {634, 112, 61, 2, {-1, 634, 81, kCzRowHand}},
    {701, 112, 76, 2, {-1, 701, 81, kCzRowHand}},
    // ARPEGGIO, HOLD, KEY ASSIGN (steps 0, 1, 2).
    {471, 151, 63, 2, {kArpeggio, 471, 181, kCzRowMenuHand}},
    {500, 151, 64, 2, {kHold, 500, 181, kCzRowMenuHand}},
    {517, 151, 65, 2, {kKeyAssign, 517, 181, kCzRowHand}},
    {535, 151, 66, 2, {kKeyAssign, 517, 181, kCzRowHand}},
    {553, 151, 67, 2, {kKeyAssign, 517, 181, kCzRowHand}},
    // Program buttons 1 to 8.
    {582, 151, 68, 2, {-1, 582, 181, kCzRowHand}},
    {599, 151, 69, 2, {-1, 599, 181, kCzRowHand}},
    {617, 151, 70, 2, {-1, 617, 181, kCzRowHand}},
    {635, 151, 71, 2, {-1, 635, 181, kCzRowHand}},
    {652, 151, 72, 2, {-1, 652, 181, kCzRowHand}},
    {670, 151, 73, 2, {-1, 670, 181, kCzRowHand}},
    {687, 151, 74, 2, {-1, 687, 181, kCzRowHand}},
    {705, 151, 75, 2, {-1, 705, 181, kCzRowHand}},
    // The two menu buttons.
    {602, 195, 94, 1, {-1, 602, 225, kCzRowHand}},
    {638, 188, 95, 1, {-1, 602, 225, kCzRowHand}},
};
constexpr int kBankButton0 = 0, kWriteButton = 4, kArpeggioButton = 5, kHoldButton = 6, kKeyAssign0 = 7;
constexpr int kProgramButton0 = 10, kMenuButton0 = 18;

constexpr CzStripRow kLampsRows[CCorvaneBackLayer::kLamps] = {
    {468, 107, 77, 4, {-1, 468, 81, 0}},
    {125, 156, 79, 22, {kMgTempoSync, 125, 181, kCzRowMenuHand}},
};

// ARP SPEED's display takes its background from VCA ATTENUATOR's place.
constexpr CzDisplayRow kDisplayRows[CCorvaneBackLayerMain::kDisplays] = {
    {0, 44, 95},   {1, 83, 95},   {2, 121, 95},  {3, 150, 95},          {4, 180, 95},  {5, 211, 95},
    {6, 236, 95},  {7, 274, 95},  {8, 304, 95},  {9, 335, 95},          {10, 365, 95}, {11, 405, 95},
    {12, 435, 95}, {13, 469, 175}, {14, 474, 95, 150, 95}, {15, 498, 95}, {16, 521, 95}, {17, 546, 95},
    {19, 83, 175}, {20, 150, 175}, {21, 180, 175}, {22, 211, 175},      {23, 236, 175}, {24, 274, 175},
    {25, 304, 175}, {26, 335, 175}, {27, 365, 175}, {28, 405, 175},     {29, 435, 175}, {32, 498, 175},
};

// Hovers: the knobs show the parameter they edit, the switches theirs at
// their anchor, the other controls 20 pixels to the right of it; the wheels
// show none.
constexpr CzHoverRule kHoverRules[] = {
    {kCzKindKnob, CzHoverCursor::kHand, CzHoverTip::kEdited, 0, 0},
    {kCzKindSwitchMain, CzHoverCursor::kHandOrParameter, CzHoverTip::kRow, 0, 0},
    {kCzKindSelectKnob, CzHoverCursor::kHandOrParameter, CzHoverTip::kRow, 20, 0},
    {kCzKindSlide, CzHoverCursor::kHandOrParameter, CzHoverTip::kRow, 20, 0},
    {kCzKindLamp, CzHoverCursor::kHandOrParameter, CzHoverTip::kRow, 20, 0},
    {kCzKindWheel, CzHoverCursor::kHandFlag, CzHoverTip::kNone, 0, 0},
};

constexpr CzPanelLook kLook{
    "CCorvaneBackLayerMain",
    CCorvaneBackLayerMain::kBackground,
    false,  // the controls' records carry no background
    101,
    0,
    kCursorHand,
    11,
    CzFollow::kStep,
    kCzKindSwitchMain,
    "Failed to create a slide switch.",
    "Failed to create a switch.",
    "Failed to create a LED.",
    kDisplayRows,
    CCorvaneBackLayerMain::kDisplays,
    kHoverRules,
    static_cast<int>(sizeof kHoverRules / sizeof kHoverRules[0]),
};

constexpr int kKeyboardX = 97, kKeyboardY = 216, kKeyBitmap = 80;

// The keyboard's tables, built once from its geometry.
struct KeyboardTables {
  int32_t segments[czkeys::kSegmentCount * 4];
  int32_t keys[czkeys::kKeyCount * 4];
  std::vector<uint8_t> hitMap;
};

const KeyboardTables& Keyboard()
{
  static const KeyboardTables tables = [] {
    KeyboardTables t{};
    for (int s = 0; s < czkeys::kSegmentCount; ++s) {
      int l = 0, r = 0;
      czkeys::SegmentExtent(s, &l, &r);
      t.segments[s * 4 + 0] = l;
      t.segments[s * 4 + 1] = 0;
      t.segments[s * 4 + 2] = r;
      t.segments[s * 4 + 3] = czkeys::kHeight;
    }
    for (int k = 0; k < czkeys::kKeyCount; ++k) {
      int first = 0, second = 0, bit = 0;
      czkeys::KeySegments(k, &first, &second, &bit);
      t.keys[k * 4 + 0] = first;
      t.keys[k * 4 + 1] = second;
      t.keys[k * 4 + 2] = bit;
      t.keys[k * 4 + 3] = 0;
    }
    t.hitMap.assign(static_cast<size_t>(czkeys::kWidth) * czkeys::kHeight, 255);
    for (int y = 0; y < czkeys::kHeight; ++y)
      for (int x = 0; x < czkeys::kWidth; ++x) {
        const int key = czkeys::KeyAt(x, y);
        if (key >= 0) t.hitMap[static_cast<size_t>(y) * czkeys::kWidth + x] = static_cast<uint8_t>(key);
      }
    return t;
  }();
  return tables;
}

}  // namespace

CCorvaneBackLayerMain::CCorvaneBackLayerMain() : CCorvaneBackLayer(kLook, displayArray_) {}

CCorvaneBackLayerMain::~CCorvaneBackLayerMain()
{
  if (IsCreated()) Destroy();
  DestroyControls();
}

const PanelControlInfo* CCorvaneBackLayerMain::RowOf(int32_t kind, int index)
{
  if (index < 0) return nullptr;
  if (kind == kCzKindKnob && index < kKnobs) return &kKnobsRows[index].info;
  if (kind == kCzKindWheel && index < kWheels) return &kWheelsRows[index].info;
  if (kind == kCzKindSelectKnob && index < kSelectKnobs) return &kSelectsRows[index].info;
  if (kind == kCzKindSlide && index < kSlides) return &kSlidesRows[index].info;
  if (kind == kCzKindSwitchMain && index < kSwitches) return &kSwitchesRows[index].info;
  if (kind == kCzKindLamp && index < kLamps) return &kLampsRows[index].info;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Creation.

void CCorvaneBackLayerMain::MakeControls()
{
  MakeKnobs(knobs_, kKnobsRows, kKnobs);
  // Knobs 8 and 10 show the times while their tempo sync is on.
  Follow(kArpTimes, knobs_[8], CzFollow::kKnob);
  Follow(kMgTimes, knobs_[10], CzFollow::kKnob);
  for (int i = 0; i < kWheels; ++i) {
    const WheelRow& r = kWheelsRows[i];
    CVruCtrlWheelParam p;
    PlaceRecord(p, r);
    p.frames = 128;
    p.maximum = 1000;
    p.step = 10;
    p.releaseValue = 500;
    p.releaseFlag = r.returns;
    Make(wheels_[i], p, kCzKindWheel, i, "Failed to allocate memory for a wheel.", "Failed to create a wheel.",
         kCursorHand);
    Follow(r.info.parameter, wheels_[i], CzFollow::kIndex, 1001);
  }
  MakeSelectKnobs(selects_, kSelectsRows, kSelectKnobs);
  MakeSlides(slides_, kSlidesRows, kSlides);
  // ARP LATCH is a switch; the others step.
  Follow(kArpLatch, slides_[4], CzFollow::kOnOff);
  MakeSwitches(switches_, kSwitchesRows, kSwitches);
  Follow(kArpeggio, switches_[kArpeggioButton], CzFollow::kOnOff);
  Follow(kHold, switches_[kHoldButton], CzFollow::kOnOff);
  FollowKeyAssign(switches_[kKeyAssign0], switches_[kKeyAssign0 + 1], switches_[kKeyAssign0 + 2]);
  MakeLamps(kLampsRows);
  const KeyboardTables& t = Keyboard();
  CVruCtrlKeyboardParam kp;
  kp.x = kKeyboardX;
  kp.y = kKeyboardY;
  kp.keys = Bitmap(kKeyBitmap);
  kp.keyCount = czkeys::kKeyCount;
  kp.segmentCount = czkeys::kSegmentCount;
  kp.segments = t.segments;
  kp.keyTable = t.keys;
  kp.hitMap = t.hitMap.data();
  kp.firstNote = czkeys::kLowestNote;
  Make(keyboard_, kp, kCzKindKeyboard, 0, "Failed to allocate memory for a Keyboard.", "Failed to create a Keyboard.",
       kCursorHand);
  MakeDisplays();
}

void CCorvaneBackLayerMain::DestroyControls()
{
  DestroyDisplays();
  if (keyboard_) {
    keyboard_->Destroy();
    delete keyboard_;
    keyboard_ = nullptr;
  }
  DestroyAll(lamps_);
  DestroyAll(switches_);
  DestroyAll(slides_);
  DestroyAll(selects_);
  DestroyAll(wheels_);
  DestroyAll(knobs_);
}

// ---------------------------------------------------------------------------
// The full refresh, banks and programs, the keyboard.

void CCorvaneBackLayerMain::SetSwitchValue(int i, int value, bool redraw)
{
  if (i >= 0 && i < kSwitches && switches_[i]) switches_[i]->SetValue(value, redraw);
}

void CCorvaneBackLayerMain::MoveLight(int first, int* shown, int lit, bool redraw)
{
  if (lit == *shown) return;
  SetSwitchValue(first + *shown, 0, redraw);
  *shown = lit;
  SetSwitchValue(first + *shown, 1, redraw);
}

void CCorvaneBackLayerMain::RefreshPanelState()
{
  if (keyboard_ && plugin_) {
    int held[128] = {};
    {
      CzPluginLock hold(plugin_);
      for (int n = 0; n < 128; ++n) held[n] = plugin_->GetHeldKeyCount(n);
    }
    for (int n = 0; n < 128; ++n)
      keyboard_->SetValue(static_cast<int>(static_cast<uint32_t>(n) | (held[n] ? kPressBit : 0u)), true);
  }
  for (int b = 0; b < 4; ++b) SetSwitchValue(kBankButton0 + b, 0, false);
  SetSwitchValue(kBankButton0 + shownBank_, 1, false);
  shownProgram_ = plugin_ ? plugin_->getProgram() & 7 : 0;
  for (int p = 0; p < 8; ++p) SetSwitchValue(kProgramButton0 + p, 0, false);
  SetSwitchValue(kProgramButton0 + shownProgram_, 1, false);
}

void CCorvaneBackLayerMain::SetProgram(int program, bool redraw)
{
  // Four banks of eight.
  MoveLight(kBankButton0, &shownBank_, (program >> 3) & 3, redraw);
  MoveLight(kProgramButton0, &shownProgram_, program & 7, redraw);
}

void CCorvaneBackLayerMain::OnNoteOn(int key, int velocity)
{
  if (velocity == 0) {
    OnNoteOff(key);
    return;
  }
  if (keyboard_) keyboard_->SetValue(static_cast<int>(static_cast<uint32_t>(key & 127) | kPressBit), true);
}

void CCorvaneBackLayerMain::OnNoteOff(int key)
{
  if (!keyboard_ || !plugin_) return;
  int held = 0;
  {
    CzPluginLock hold(plugin_);
    held = plugin_->GetHeldKeyCount(key & 127);
  }
  if (held == 0) keyboard_->SetValue(key & 127, true);
}

void CCorvaneBackLayerMain::OnAllNotesOff()
{
  for (int key = 0; key < 128; ++key) OnNoteOff(key);
}

// ---------------------------------------------------------------------------
// Control reports.

void CCorvaneBackLayerMain::SelectProgramLocked(int program)
{
  if (!plugin_) return;
  {
    CzPluginLock hold(plugin_);
    plugin_->SelectProgram(program, 0);
  }
  plugin_->FlushDisplayUpdate();
  if (editor_) editor_->DeliverNotifications();
}

void CCorvaneBackLayerMain::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl || !plugin_) return;
  const int32_t kind = ctrl->GetId1();
  const int i = ctrl->GetId2();
  const bool press = (static_cast<uint32_t>(value) & kPressBit) != 0;
  if (kind == kCzKindKnob && i >= 0 && i < kKnobs) {
    Automate(EditedParameter(kKnobsRows[i].info.parameter), GFStepToNormal(value, kKnobsRows[i].maximum + 1, 0));
  } else if (kind == kCzKindWheel && i >= 0 && i < kWheels) {
    SetParamLocked(kWheelsRows[i].info.parameter, GFStepToNormal(value, 1001, 0), false);
  } else if (kind == kCzKindSelectKnob && i >= 0 && i < kSelectKnobs) {
    Automate(kSelectsRows[i].info.parameter, GFNormalize(static_cast<float>(value), 0.0f,
                                                     static_cast<float>(kSelectsRows[i].count - 1)));
  } else if (kind == kCzKindSlide && i >= 0 && i < kSlides) {
    const int p = kSlidesRows[i].info.parameter;
    if (i == 1 || i == 4) Automate(p, (value & 1) ? 1.0f : 0.0f);
    else Automate(p, static_cast<float>(value) / 2.0f);
  } else if (kind == kCzKindLamp && i >= 0 && i < kLamps) {
    // The arpeggiator's lamp toggles ARP TEMPO SYNC, the generator's its own.
    if (press) Toggle(i == 0 ? kArpTempoSync : kMgTempoSync);
  } else if (kind == kCzKindSwitchMain && i >= 0 && i < kSwitches) {
    if (!press) return;
    if (i >= kBankButton0 && i < kBankButton0 + 4) {
      MoveLight(kBankButton0, &shownBank_, i - kBankButton0, true);
    } else if (i == kWriteButton) {
      if (editor_) editor_->OpenProgramList(1);
    } else if (i == kArpeggioButton || i == kHoldButton) {
      Toggle(kSwitchesRows[i].info.parameter);
    } else if (i >= kKeyAssign0 && i < kKeyAssign0 + 3) {
      PressKeyAssign(i - kKeyAssign0);
    } else if (i >= kProgramButton0 && i < kProgramButton0 + 8) {
      SelectProgramLocked(shownBank_ * 8 + (i - kProgramButton0));
      SetSwitchValue(kWriteButton, 0, true);
    } else if (i >= kMenuButton0) {
      if (editor_) editor_->TrackProgramMenu(602, 195);
    }
  } else if (kind == kCzKindKeyboard) {
    const int note = static_cast<int>(static_cast<uint32_t>(value) & ~kPressBit);
    if (note >= 128) return;
    {
      CzPluginLock hold(plugin_);
      plugin_->MidiProcMessage(0x90, note, press ? 127 : 0, 0);
    }
    if (editor_) editor_->DeliverNotifications();
  }
}

bool CCorvaneBackLayerMain::OnVruCtrlMouseMove(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (ctrl && ctrl->GetId1() == kCzKindKeyboard) {
    Hover(keyboard_ && keyboard_->HitTestKeyMap(x, y) >= 0 ? kCursorHand : kCursorArrow, 0, 0, -1);
    return false;
  }
  return CCorvaneBackLayer::OnVruCtrlMouseMove(ctrl, x, y, flags);
}
