#include "glideformer/editor/GFLayerBack.h"

#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrlKeyboard.h"
#include "framework/gui/VruCtrlWheel.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFCtrlJoystick.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/editor/GFKeyboardLayout.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int32_t kIdJoystick = 0x6A73746B;  // 'jstk'
constexpr int32_t kIdWheel = 0x7768656C;     // 'whel'
constexpr int32_t kIdKeyboard = 0x6B626420;  // 'kbd '
constexpr int kCursorArrow = 0;
constexpr int kCursorHand = 10;
constexpr uint32_t kPressed = 0x80000000u;

// The keyboard's three geometry tables, made from the same layout as its picture.
struct KeyboardTables {
  int32_t segments[gfkeys::kStripCount * 4];
  int32_t keys[gfkeys::kKeyCount * 4];
  uint8_t hitMap[gfkeys::kWidth * gfkeys::kHeight];
  KeyboardTables()
  {
    using namespace gfkeys;
    for (int s = 0; s < kStripCount; ++s) {
      int l = 0, r = 0;
      StripExtent(s, &l, &r);
      const int32_t row[4] = {l, 0, r, kHeight};
      std::memcpy(segments + 4 * s, row, sizeof row);
    }
    std::memset(hitMap, 255, sizeof hitMap);
    for (int k = 0; k < kKeyCount; ++k) {
      int first = 0, second = 0, bit = 0;
      KeyStrips(k, &first, &second, &bit);
      const int32_t row[4] = {first, second, bit, 0};
      std::memcpy(keys + 4 * k, row, sizeof row);
      int l = 0, r = 0;
      UpperBand(k, &l, &r);
      for (int y = 0; y < kBlackHeight; ++y) std::memset(hitMap + y * kWidth + l, k, static_cast<size_t>(r - l));
      if (!IsBlack(k)) {
        const int x0 = WhiteIndex(k) * kWhiteWidth;
        for (int y = kBlackHeight; y < kHeight; ++y) std::memset(hitMap + y * kWidth + x0, k, kWhiteWidth);
      }
    }
  }
};

const KeyboardTables& Keyboard()
{
  static const KeyboardTables tables;
  return tables;
}

bool InRect(int x, int y, int left, int top, int right, int bottom)
{
  return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace

CGFLayerBack::CGFLayerBack()
{
  for (auto& c : controllerToShow_) c.store(-1, std::memory_order_relaxed);
}

CGFLayerBack::~CGFLayerBack() = default;

bool CGFLayerBack::Create(CVruWindow* window, CGFCore* core, CVruBmp** bitmaps)
{
  if (!CGFLayerBase::Create(0, 0, window, core, bitmaps)) return false;
  RequestRefresh(false);
  return true;
}

int CGFLayerBack::GetLayerWidth()
{
  CVruBmp* panel = Bitmap(kGFBmpPanel);
  return panel && panel->GetWidth() > 0 ? panel->GetWidth() : kGFEditorWidth;
}

int CGFLayerBack::GetLayerHeight()
{
  CVruBmp* panel = Bitmap(kGFBmpPanel);
  return panel && panel->GetHeight() > 0 ? panel->GetHeight() : kGFEditorHeight;
}

bool CGFLayerBack::CreateJoystick()
{
  try {
    if (joystick_) throw "Joystick is already created.";
    joystick_ = new (std::nothrow) CGFCtrlJoystick();
    if (!joystick_) throw "Out of memory.";
    GFJoystickParam param;
    param.x = 36;
    param.y = 111;
    param.width = 202;
    param.height = 204;
    param.ball = Bitmap(kGFBmpBall);
    param.background = Bitmap(kGFBmpPanel);
    param.backgroundX = 36;
    param.backgroundY = 111;
    param.shadow = Bitmap(kGFBmpShadow);
    if (!joystick_->Create(&param, kIdJoystick, 0) || !AddCtrl(joystick_, false)) throw "Failed to create Joystick.";
    joystick_->Show(false);
    joystick_->SetDirty();
    joystick_->SetListener(this);
    const GFJoystickValue saved = GetSavedJoystick();
    if (saved != kGFNoSavedJoystick) joystick_->SetValue(static_cast<int>(saved), false);
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerBack::CreateJoystick() - %s", e);
    DestroyCtrl(joystick_);
    return false;
  }
}

bool CGFLayerBack::CreateWheels()
{
  try {
    for (int i = 0; i < 2; ++i) {
      if (wheels_[i]) throw "Wheel is already created.";
      wheels_[i] = new (std::nothrow) CVruCtrlWheel();
      if (!wheels_[i]) throw "Out of memory.";
      CVruCtrlWheelParam param;
      param.x = i == 0 ? 21 : 56;
      param.y = 373;
      param.bitmap = Bitmap(kGFBmpWheel);
      param.overlay = Bitmap(kGFBmpPanel);
      param.overlayX = param.x;
      param.overlayY = param.y;
      param.frames = 128;
      param.minimum = 0;
      param.maximum = 1270;
      param.step = 10;
      param.releaseValue = i == 0 ? 640 : 0;
      param.releaseFlag = i == 0 ? 1 : 0;  // the pitch-bend wheel springs back
      if (!wheels_[i]->Create(&param, kIdWheel, i) || !AddCtrl(wheels_[i], false)) throw "Failed to create wheel.";
      wheels_[i]->Show(false);
      wheels_[i]->SetValue(i == 0 ? 640 : 0, false);
      wheels_[i]->SetDirty();
      wheels_[i]->SetListener(this);
    }
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerBack::CreateWheels() - %s", e);
    DestroyCtrl(wheels_[0]);
    DestroyCtrl(wheels_[1]);
    return false;
  }
}

bool CGFLayerBack::CreateKeyboard()
{
  try {
    if (keyboard_) throw "Keyboard is already created.";
    keyboard_ = new (std::nothrow) CVruCtrlKeyboard();
    if (!keyboard_) throw "Out of memory.";
    const KeyboardTables& tables = Keyboard();
    CVruCtrlKeyboardParam param;
    param.x = 93;
    param.y = 370;
    param.keys = Bitmap(kGFBmpKeys);
    param.keyCount = gfkeys::kKeyCount;
    param.segmentCount = gfkeys::kStripCount;
    param.segments = tables.segments;
    param.keyTable = tables.keys;
    param.hitMap = tables.hitMap;
    param.firstNote = gfkeys::kLowestNote;
    if (!keyboard_->Create(&param, kIdKeyboard, 0) || !AddCtrl(keyboard_, false)) throw "Failed to create keyboard.";
    keyboard_->Show(false);
    keyboard_->SetListener(this);
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerBack::CreateKeyboard() - %s", e);
    DestroyCtrl(keyboard_);
    return false;
  }
}

bool CGFLayerBack::OnCreate()
{
  const char* error = nullptr;
  if (!CreateJoystick())
    error = "Failed to create Joystick.";
  else if (!CreateWheels())
    error = "Failed to create wheels.";
  else if (!CreateKeyboard())
    error = "Failed to create keyboard.";
  if (error) {
    VruTrace("CGFLayerBack::OnCreate() - %s", error);
    return false;
  }
  if (core_) listening_ = core_->AddListener(this);
  return true;
}

bool CGFLayerBack::OnDestroy()
{
  if (joystick_) SetSavedJoystick(static_cast<GFJoystickValue>(joystick_->GetValue()));
  if (core_ && listening_) core_->RemoveListener(this);
  listening_ = false;
  RemoveAllCtrls();
  requestSink_ = nullptr;
  DestroyCtrl(keyboard_);
  DestroyCtrl(wheels_[1]);
  DestroyCtrl(wheels_[0]);
  DestroyCtrl(joystick_);
  return true;
}

void CGFLayerBack::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  CVruBmp* panel = Bitmap(kGFBmpPanel);
  if (ctx && panel) ctx->DrawBitmap(0, 0, panel->GetWidth(), panel->GetHeight(), panel, 0, 0);
  if (joystick_) joystick_->Redraw(true, false);
  for (CVruCtrlWheel* wheel : wheels_)
    if (wheel) wheel->Redraw(true, false);
  if (keyboard_ && core_) {
    // Every key is shown from the table now; notes arriving from here on are
    // recorded again and shown at the next tick.
    for (auto& word : keysToShow_) word.store(0, std::memory_order_relaxed);
    allKeysToShow_.store(false, std::memory_order_relaxed);
    int held[128];
    {
      CGFCore::Guard guard(*core_);
      std::memcpy(held, core_->m_aiNoteCount, sizeof held);
    }
    for (int note = 0; note < 128; ++note)
      keyboard_->SetValue(static_cast<int>(static_cast<uint32_t>(note) | (held[note] > 0 ? kPressed : 0u)), false);
    keyboard_->Redraw(true, false);
  }
  if (core_ && synth_) {
    CGFCore::Guard guard(*core_);
    SetJoystickPolarity(synth_->getJoystickPolarity());
  }
}

void CGFLayerBack::OnIdle(int elapsedMs)
{
  ShowIncomingMidi();
  if (joystick_) joystick_->OnIdle(elapsedMs);
  for (CVruCtrlWheel* wheel : wheels_)
    if (wheel) wheel->OnIdle(elapsedMs);
  if (keyboard_) keyboard_->OnIdle(elapsedMs);
}

void CGFLayerBack::SendMidi(int status, int data1, int data2)
{
  if (core_) core_->MidiIn(status, data1, data2, 0);
}

void CGFLayerBack::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl) return;
  switch (ctrl->GetId1()) {
    case kIdJoystick:
      if (joystick_) joystick_->SetValue(value, true);
      OnJoystickChanged(static_cast<GFJoystickValue>(value));
      break;
    case kIdKeyboard: {
      const uint32_t v = static_cast<uint32_t>(value);
      SendMidi(0x90, static_cast<int>(v & 0x7F), (v & kPressed) ? 127 : 0);
      break;
    }
    case kIdWheel:
      if (ctrl->GetId2() == 0) {
        const int msb = value / 10;
        SendMidi(0xE0, msb == 127 ? 127 : 0, msb);
      } else {
        SendMidi(0xB0, 1, value / 10);
      }
      break;
    default: break;
  }
}

void CGFLayerBack::OnMidiIn(CVruVstCore*, int status, int data1, int data2, int)
{
  // Data bytes index tables below: only their 7 bits count.
  data1 &= 0x7F;
  data2 &= 0x7F;
  switch (status & 0xF0) {
    case 0x80:
    case 0x90:
      keysToShow_[data1 >> 5].fetch_or(1u << (data1 & 31), std::memory_order_release);
      break;
    case 0xB0:
      if (data1 < 120)
        controllerToShow_[data1].store(data2, std::memory_order_release);
      else if (data1 == 120 || data1 >= 123)
        allKeysToShow_.store(true, std::memory_order_release);
      break;
    case 0xE0: bendToShow_.store(data2, std::memory_order_release); break;
    default: break;
  }
}

void CGFLayerBack::ShowIncomingMidi()
{
  uint32_t keys[4];
  bool any = false;
  const bool all = allKeysToShow_.exchange(false, std::memory_order_acquire);
  for (int i = 0; i < 4; ++i) {
    keys[i] = keysToShow_[i].exchange(0, std::memory_order_acquire);
    if (all) keys[i] = 0xFFFFFFFFu;
    any = any || keys[i];
  }
  if (any && keyboard_ && core_) {
    int held[128];
    {
      CGFCore::Guard guard(*core_);
      std::memcpy(held, core_->m_aiNoteCount, sizeof held);
    }
    for (int note = 0; note < 128; ++note)
      if (keys[note >> 5] & (1u << (note & 31)))
        keyboard_->SetValue(static_cast<int>(static_cast<uint32_t>(note) | (held[note] > 0 ? kPressed : 0u)), true);
  }
  const int bend = bendToShow_.exchange(-1, std::memory_order_acquire);
  if (bend >= 0 && wheels_[0]) wheels_[0]->SetValue(bend * 10, true);
  for (int cc = 0; cc < 120; ++cc) {
    const int value = controllerToShow_[cc].exchange(-1, std::memory_order_acquire);
    if (value >= 0) OnMidiController(cc, value);
  }
}

void CGFLayerBack::OnMidiController(int controller, int value)
{
  if (controller == 1 && wheels_[1]) wheels_[1]->SetValue(value * 10, true);
  if (!core_ || !synth_ || !joystick_) return;
  int xController, yController;
  {
    CGFCore::Guard guard(*core_);
    xController = synth_->getControllerNumber(2);
    yController = synth_->getControllerNumber(3);
  }
  // Controller 0 is "off" for the joystick axes: it never moves them.
  if (controller == 0) return;
  if (controller == xController) {
    const GFJoystickValue v = GFPackJoystick(GFControllerToJoystickX(value), GFJoystickY(GetSavedJoystick()));
    joystick_->SetValue(static_cast<int>(v), true);
    SetSavedJoystick(v);
  }
  if (controller == yController) {
    const GFJoystickValue v =
        GFPackJoystick(GFJoystickX(GetSavedJoystick()), GFControllerToJoystickY(value, GetJoystickPolarity()));
    joystick_->SetValue(static_cast<int>(v), true);
    SetSavedJoystick(v);
  }
}

void CGFLayerBack::HandleProgramChanged(int)
{
  // A new performance centres the stick; nothing is sent.
  if (joystick_) joystick_->SetValue(0, true);
}

bool CGFLayerBack::OnVruMouseMove(CVruMouse*, int x, int y, unsigned)
{
  CVruMouse::SetCursor(InRect(x, y, 19, 17, 111, 48) ? kCursorHand : kCursorArrow);
  return true;
}

bool CGFLayerBack::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned)
{
  if (CVruKey::GetInstance()) CVruKey::ReleaseFocus();
  if (InRect(x, y, 19, 17, 111, 48)) {
    CVruMouse::SetCursor(kCursorArrow);
    if (editor_) editor_->showAbout_ = true;
  }
  return true;
}

bool CGFLayerBack::OnVruMouseLButtonDblClk(CVruMouse*, int x, int y, unsigned)
{
  struct HotSpot {
    bool circle;
    int a, b, c, d;  // rectangle left, top, right, bottom; or circle centre x, y
    GFJoystickValue value;
  };
  const uint32_t kNegativeZero = 0x8000u;
  const HotSpot spots[] = {
      {false, 14, 204, 32, 222, GFPackJoystick(509, 0)},
      {false, 126, 91, 144, 109, GFPackJoystick(0, 509)},
      {false, 240, 204, 258, 222, GFPackJoystick(-509, 0)},
      {false, 126, 315, 144, 333, kNegativeZero | (GFSignMagnitude(-509) << 16)},
      {true, 77, 155, 0, 0, GFPackJoystick(360, 360)},
      {true, 192, 155, 0, 0, GFPackJoystick(-360, 360)},
      {true, 192, 270, 0, 0, GFPackJoystick(-360, -360)},
      {true, 77, 270, 0, 0, GFPackJoystick(360, -360)},
  };
  for (const HotSpot& s : spots) {
    const bool hit = s.circle ? (x - s.a) * (x - s.a) + (y - s.b) * (y - s.b) < 784 : InRect(x, y, s.a, s.b, s.c, s.d);
    if (!hit) continue;
    if (joystick_) joystick_->SetValue(static_cast<int>(s.value), true);
    OnJoystickChanged(s.value);
    return true;
  }
  return false;
}
