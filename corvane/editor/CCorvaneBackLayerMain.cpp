#include "corvane/editor/CCorvaneBackLayerMain.h"

#include <mutex>
#include <new>
#include <vector>

#include "corvane/editor/CZ4417CtrlCCDisplay.h"
#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/editor/CzKeyboardLayout.h"
#include "corvane/editor/VruCtrlKnob.h"
#include "corvane/editor/VruCtrlSlideSwitch.h"
#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CorvaneVst.h"
#include "framework/VruSystem.h"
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

struct KnobRow {
  int x, y, bitmap, maximum;
  PanelControlInfo info;
};
constexpr KnobRow kKnobsRows[CCorvaneBackLayerMain::kKnobs] = {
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

struct SelectRow {
  int x, y, bitmap, count;
  float start, sweep;
  PanelControlInfo info;
};
constexpr SelectRow kSelectsRows[CCorvaneBackLayerMain::kSelectKnobs] = {
    {121, 111, 43, 3, 135.0f, -90.0f, {2, 121, 81, kCzRowMenuHand}},
    {149, 111, 44, 3, 135.0f, -90.0f, {3, 149, 81, kCzRowMenuHand}},
    {434, 111, 45, 11, 246.0f, -312.0f, {12, 434, 81, kCzRowMenuHand}},
    {403, 151, 46, 4, 135.0f, -90.0f, {kFxMode, 403, 181, kCzRowMenuHand}},
};

struct SlideRow {
  int x, y, bitmap, count;
  PanelControlInfo info;
};
constexpr SlideRow kSlidesRows[CCorvaneBackLayerMain::kSlides] = {
    {238, 113, 49, 3, {6, 238, 81, kCzRowMenuHand}},  {408, 114, 50, 2, {11, 408, 81, kCzRowMenuHand}},
    {501, 113, 51, 3, {15, 501, 81, kCzRowMenuHand}}, {525, 113, 52, 3, {16, 525, 81, kCzRowMenuHand}},
    {548, 114, 53, 2, {17, 548, 81, kCzRowMenuHand}}, {238, 153, 56, 3, {23, 238, 181, kCzRowMenuHand}},
};

struct SwitchRow {
  int x, y, bitmap, count;
  PanelControlInfo info;
};
constexpr SwitchRow kSwitchesRows[CCorvaneBackLayerMain::kSwitches] = {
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

struct LampRow {
  int x, y, bitmap, frames;
  PanelControlInfo info;
};
constexpr LampRow kLampsRows[CCorvaneBackLayerMain::kLamps] = {
    {468, 107, 77, 4, {-1, 468, 81, 0}},
    {125, 156, 79, 22, {kMgTempoSync, 125, 181, kCzRowMenuHand}},
};

struct DisplayRow {
  int parameter, x, y, bgX, bgY;
};
constexpr DisplayRow kDisplayRows[CCorvaneBackLayerMain::kDisplays] = {
    {0, 44, 95, 44, 95},     {1, 83, 95, 83, 95},     {2, 121, 95, 121, 95},   {3, 150, 95, 150, 95},
    {4, 180, 95, 180, 95},   {5, 211, 95, 211, 95},   {6, 236, 95, 236, 95},   {7, 274, 95, 274, 95},
    {8, 304, 95, 304, 95},   {9, 335, 95, 335, 95},   {10, 365, 95, 365, 95},  {11, 405, 95, 405, 95},
    {12, 435, 95, 435, 95},  {13, 469, 175, 469, 175}, {14, 474, 95, 150, 95}, {15, 498, 95, 498, 95},
    {16, 521, 95, 521, 95},  {17, 546, 95, 546, 95},  {19, 83, 175, 83, 175},  {20, 150, 175, 150, 175},
    {21, 180, 175, 180, 175}, {22, 211, 175, 211, 175}, {23, 236, 175, 236, 175}, {24, 274, 175, 274, 175},
    {25, 304, 175, 304, 175}, {26, 335, 175, 335, 175}, {27, 365, 175, 365, 175}, {28, 405, 175, 405, 175},
    {29, 435, 175, 435, 175}, {32, 498, 175, 498, 175},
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

bool IsOn(float v) { return v >= 0.5f; }

}  // namespace

CCorvaneBackLayerMain::CCorvaneBackLayerMain() : CCorvaneBackLayer(displayArray_, kDisplays) {}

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

int CCorvaneBackLayerMain::GetLearnDisplayParameter(int display)
{
  return display >= 0 && display < kDisplays ? kDisplayRows[display].parameter : -1;
}

int CCorvaneBackLayerMain::KnobParameter(int knob) const
{
  if (knob == 8) return arpSync_ ? kArpTimes : kArpSpeed;
  if (knob == 10) return mgSync_ ? kMgTimes : kMgFrequency;
  return knob >= 0 && knob < kKnobs ? kKnobsRows[knob].info.parameter : -1;
}

// ---------------------------------------------------------------------------
// Creation.

bool CCorvaneBackLayerMain::OnCreate()
{
  if (!CreateControls()) {
    VruTrace("CCorvaneBackLayerMain::OnCreate() - %s", "Failed to call CreateControls().");
    RemoveAllCtrls();
    DestroyControls();
    return false;
  }
  if (plugin_ && plugin_->controllerAssignShown.load()) ShowControllerAssign();
  return true;
}

bool CCorvaneBackLayerMain::CreateControls()
{
  try {
    for (int i = 0; i < kKnobs; ++i) {
      const KnobRow& r = kKnobsRows[i];
      CVruCtrlKnobParam p;
      p.x = p.backgroundX = r.x;
      p.y = p.backgroundY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.frames = 101;
      p.maximum = r.maximum;
      p.unitsPerPixel = 10;
      Make(knobs_[i], p, kCzKindKnob, i, "Failed to allocate memory for a knob.", "Failed to create a knob.", kCursorHand);
      // Knobs 8 and 10 show one of two parameters (the sync switches decide).
      if (i != 8 && i != 10) Follow(r.info.parameter, knobs_[i], Rule::kKnob);
    }
    for (int i = 0; i < kWheels; ++i) {
      const WheelRow& r = kWheelsRows[i];
      CVruCtrlWheelParam p;
      p.x = p.overlayX = r.x;
      p.y = p.overlayY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.frames = 128;
      p.maximum = 1000;
      p.step = 10;
      p.releaseValue = 500;
      p.releaseFlag = r.returns;
      Make(wheels_[i], p, kCzKindWheel, i, "Failed to allocate memory for a wheel.", "Failed to create a wheel.",
           kCursorHand);
      Follow(r.info.parameter, wheels_[i], Rule::kIndex, 1001);
    }
    for (int i = 0; i < kSelectKnobs; ++i) {
      const SelectRow& r = kSelectsRows[i];
      CVruCtrlSelectKnobParam p;
      p.x = p.backgroundX = r.x;
      p.y = p.backgroundY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.count = r.count;
      p.pixelsPerStep = 16;
      p.startAngle = r.start;
      p.sweepAngle = r.sweep;
      Make(selects_[i], p, kCzKindSelectKnob, i, "Failed to allocate memory for a select knob.",
           "Failed to create select a select knob.", kCursorHand);
      Follow(r.info.parameter, selects_[i], Rule::kStep, r.count);
    }
    for (int i = 0; i < kSlides; ++i) {
      const SlideRow& r = kSlidesRows[i];
      CVruCtrlSlideSwitchParam p;
      p.x = p.backgroundX = r.x;
      p.y = p.backgroundY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.count = r.count;
      Make(slides_[i], p, kCzKindSlide, i, "Failed to allocate memory for a slide switch.",
           "Failed to create a slide switch.", kCursorHand);
      // ARP LATCH is a switch; the others step.
      if (i == 4) Follow(r.info.parameter, slides_[i], Rule::kOnOff);
      else Follow(r.info.parameter, slides_[i], Rule::kStep, r.count);
    }
    for (int i = 0; i < kSwitches; ++i) {
      const SwitchRow& r = kSwitchesRows[i];
      CVruCtrlSwitchParam p;
      p.x = p.overlayX = r.x;
      p.y = p.overlayY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.count = r.count;
      p.unused = 7;
      Make(switches_[i], p, kCzKindSwitchMain, i, "Failed to allocate memory for a switch.", "Failed to create a switch.",
           kCursorHand);
    }
    Follow(kArpeggio, switches_[kArpeggioButton], Rule::kOnOff);
    Follow(kHold, switches_[kHoldButton], Rule::kOnOff);
    for (int i = 0; i < kLamps; ++i) {
      const LampRow& r = kLampsRows[i];
      CVruCtrlLedParam p;
      p.x = p.overlayX = r.x;
      p.y = p.overlayY = r.y;
      p.bitmap = Bitmap(r.bitmap);
      p.frames = r.frames;
      Make(lamps_[i], p, kCzKindLamp, i, "Failed to allocate memory for a LED.", "Failed to create a LED.", kCursorHand);
    }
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
    for (int i = 0; i < kDisplays; ++i) {
      const DisplayRow& d = kDisplayRows[i];
      MakeDisplay(i, d.x, d.y, d.bgX, d.bgY, kBackground);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CCorvaneBackLayerMain::CreateControls() - %s", e);
    return false;
  }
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

bool CCorvaneBackLayerMain::OnDestroy()
{
  frozen_ = true;
  RemoveAllCtrls();
  DestroyControls();
  return true;
}

// ---------------------------------------------------------------------------
// The tick and the full refresh.

void CCorvaneBackLayerMain::UpdateLamps()
{
  CCorvaneEngine* engine = plugin_ ? plugin_->GetEngine() : nullptr;
  if (!engine) return;
  if (CVruCtrlLed* mg = lamps_[1]) {
    const int frame = (mgSync_ ? 11 : 0) + GFNormalToIndex(engine->GetLampLevel(0), 11, 0);
    if (frame != mg->GetValue()) mg->SetValue(frame, true);
  }
  if (CVruCtrlLed* arp = lamps_[0]) {
    const int frame = (arpSync_ ? 2 : 0) + (engine->GetLampLevel(1) >= 0.5f ? 1 : 0);
    if (frame != arp->GetValue()) arp->SetValue(frame, true);
  }
}

void CCorvaneBackLayerMain::OnIdle(int elapsedMs)
{
  HideToolTipWhenOutside();
  UpdateLamps();
  for (int i = 0; i < GetCtrlCount(); ++i)
    if (CVruCtrl* c = GetCtrl(i)) c->OnIdle(elapsedMs);
}

void CCorvaneBackLayerMain::SetSwitchValue(int i, int value, bool redraw)
{
  if (i >= 0 && i < kSwitches && switches_[i]) switches_[i]->SetValue(value, redraw);
}

void CCorvaneBackLayerMain::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  if (CVruBmp* back = Bitmap(kBackground)) ctx->DrawBitmap(0, 0, back->GetWidth(), back->GetHeight(), back, 0, 0);
  if (keyboard_ && plugin_) {
    int held[128] = {};
    {
      CzPluginLock hold(plugin_);
      for (int n = 0; n < 128; ++n) held[n] = plugin_->GetHeldKeyCount(n);
    }
    for (int n = 0; n < 128; ++n)
      keyboard_->SetValue(static_cast<int>(static_cast<uint32_t>(n) | (held[n] ? kPressBit : 0u)), true);
  }
  RefreshDisplayTexts();
  for (int b = 0; b < 4; ++b) SetSwitchValue(kBankButton0 + b, 0, false);
  SetSwitchValue(kBankButton0 + shownBank_, 1, false);
  shownProgram_ = plugin_ ? plugin_->getProgram() & 7 : 0;
  for (int p = 0; p < 8; ++p) SetSwitchValue(kProgramButton0 + p, 0, false);
  SetSwitchValue(kProgramButton0 + shownProgram_, 1, false);
  for (int i = 0; i < GetCtrlCount(); ++i)
    if (CVruCtrl* c = GetCtrl(i)) c->Redraw(true, false);
  UpdateAll(false);
}

// ---------------------------------------------------------------------------
// Following the plug-in.

void CCorvaneBackLayerMain::OnParameterChanged(int index, float value, bool redraw)
{
  if (index < 0 || index > 95) return;
  NoteSync(index, value);
  switch (index) {
    case kArpSpeed:
    case kArpTimes:
      if (arpSync_ == (index == kArpTimes)) SetKnob(knobs_[8], value, redraw);
      break;
    case kMgFrequency:
    case kMgTimes:
      if (mgSync_ == (index == kMgTimes)) SetKnob(knobs_[10], value, redraw);
      break;
    case kArpTempoSync: FollowSync(IsOn(value), knobs_[8], kArpTimes, kArpSpeed, redraw); break;
    case kMgTempoSync: FollowSync(IsOn(value), knobs_[10], kMgTimes, kMgFrequency, redraw); break;
    case kKeyAssign: {
      CVruCtrl* const buttons[3] = {switches_[kKeyAssign0], switches_[kKeyAssign0 + 1], switches_[kKeyAssign0 + 2]};
      FollowKeyAssign(buttons, GFNormalToStep(value, 3, 0), redraw);
      break;
    }
    default:
      ApplyFollow(index, value, redraw);
      // FX SPEED's text depends on the mode.
      if (index == kFxMode) RefreshToolTip(kFxSpeed);
      break;
  }
  RefreshToolTip(index);
}

void CCorvaneBackLayerMain::SetProgram(int program, bool redraw)
{
  const int b = (program >> 3) & 3;
  if (b != shownBank_) {
    SetSwitchValue(kBankButton0 + shownBank_, 0, redraw);
    shownBank_ = b;
    SetSwitchValue(kBankButton0 + shownBank_, 1, redraw);
  }
  const int p = program & 7;
  if (p != shownProgram_) {
    SetSwitchValue(kProgramButton0 + shownProgram_, 0, redraw);
    shownProgram_ = p;
    SetSwitchValue(kProgramButton0 + shownProgram_, 1, redraw);
  }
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

void CCorvaneBackLayerMain::ShowControllerAssign() { CCorvaneBackLayer::ShowControllerAssign(); }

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
    Automate(KnobParameter(i), GFStepToNormal(value, kKnobsRows[i].maximum + 1, 0));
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
    if (!press) return;
    const int p = i == 0 ? kArpTempoSync : kMgTempoSync;
    Automate(p, IsOn(ReadParameter(p)) ? 0.0f : 1.0f);
  } else if (kind == kCzKindSwitchMain && i >= 0 && i < kSwitches) {
    if (!press) return;
    if (i >= kBankButton0 && i < kBankButton0 + 4) {
      const int b = i - kBankButton0;
      if (b != shownBank_) {
        SetSwitchValue(kBankButton0 + shownBank_, 0, true);
        shownBank_ = b;
        SetSwitchValue(kBankButton0 + shownBank_, 1, true);
      }
    } else if (i == kWriteButton) {
      if (editor_) editor_->OpenProgramList(1);
    } else if (i == kArpeggioButton || i == kHoldButton) {
      const int p = kSwitchesRows[i].info.parameter;
      Automate(p, IsOn(ReadParameter(p)) ? 0.0f : 1.0f);
    } else if (i >= kKeyAssign0 && i < kKeyAssign0 + 3) {
      SetParamLocked(kKeyAssign, 0.5f * static_cast<float>(i - kKeyAssign0), true);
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

bool CCorvaneBackLayerMain::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned flags)
{
  if (!ctrl || !(flags & kVruMouseCtrl)) return false;
  const int32_t kind = ctrl->GetId1();
  const PanelControlInfo* row = RowOf(kind, ctrl->GetId2());
  if (!row) return false;
  RestoreParameter(kind == kCzKindKnob ? KnobParameter(ctrl->GetId2()) : row->parameter);
  return true;
}

bool CCorvaneBackLayerMain::OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int x, int y, unsigned)
{
  if (!ctrl) return false;
  const PanelControlInfo* row = RowOf(ctrl->GetId1(), ctrl->GetId2());
  if (!row || !(row->flags & 0xFFu)) return false;
  const VruRect& r = ctrl->GetRect();
  TrackControlMenu(r.left + x, r.top + y, row->parameter);
  return true;
}

bool CCorvaneBackLayerMain::OnVruCtrlMouseMove(CVruCtrl* ctrl, int x, int y, unsigned)
{
  if (!ctrl) return false;
  const int32_t kind = ctrl->GetId1();
  const int i = ctrl->GetId2();
  if (kind == kCzKindKeyboard) {
    Hover(keyboard_ && keyboard_->HitTestKeyMap(x, y) >= 0 ? kCursorHand : kCursorArrow, 0, 0, -1);
    return false;
  }
  if (kind == kCzKindDisplay) {
    Hover(kCursorArrow, 0, 0, -1);
    return false;
  }
  const PanelControlInfo* row = RowOf(kind, i);
  if (!row) return false;
  const bool handOrParam = (row->flags & kCzRowHand) || row->parameter >= 0;
  if (kind == kCzKindKnob) {
    Hover(kCursorHand, row->tipX, row->tipY, KnobParameter(i));
  } else if (kind == kCzKindSwitchMain) {
    Hover(handOrParam ? kCursorHand : kCursorArrow, row->tipX, row->tipY, row->parameter);
  } else if (kind == kCzKindWheel) {
    Hover((row->flags & kCzRowHand) ? kCursorHand : kCursorArrow, 0, 0, -1);
  } else {
    Hover(handOrParam ? kCursorHand : kCursorArrow, row->tipX + 20, row->tipY, row->parameter);
  }
  return false;
}
