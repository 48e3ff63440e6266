#pragma once
// The three value controls the user drags: a slider (a thumb along a
// track), a knob (a strip of frames turned by angle or by straight
// movement) and a wheel (a strip of frames, optionally springing back).
#include "quorumrack/editor/GuiControl.h"

// MulDiv of the window system: a x b / c rounded to the nearest integer,
// halves away from zero; 0 for a divisor of 0 (a zero-length track or a line
// step wider than the range moves nothing).
int32_t GuiMulDiv(int64_t a, int64_t b, int64_t c);

// Slider and knob types in style bits 0-1.
enum GuiSliderType : uint32_t { kGuiSliderJump = 0, kGuiSliderTouch = 1, kGuiSliderDefault = 2 };
enum GuiKnobType : uint32_t { kGuiKnobCircularAbs = 0, kGuiKnobCircularRel = 1, kGuiKnobLinear = 2 };
inline constexpr uint32_t kGuiWheelAutoReturn = 1;
inline constexpr uintptr_t kGuiSliderPagingTimer = 128;

class GuiDragControl : public GuiControl {
 protected:
  // The value snapped to the line grid from the minimum (not with Shift).
  int32_t Snap(int32_t v) const;
  bool ShiftHeld() const;
  // Key table shared by the three; wheel: Page keys always by page.
  bool HandleKey(int vk, bool wheel);
  WsPoint ref_;
  int32_t dragValue_ = 0;
  bool tracking_ = false;
};

class GuiSlider final : public GuiDragControl {
 public:
  GuiSlider();
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;

  WsRect Track() const;
  int32_t ValueAt(WsPoint p) const;
  int32_t PositionOf(int32_t v) const;
  WsRect ThumbRect(int32_t v) const;

 private:
  WsSize Thumb() const;
  bool onThumb_ = false;
};

class GuiKnob final : public GuiDragControl {
 public:
  GuiKnob();
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;

  int32_t AngleValue(WsPoint p1, WsPoint p2) const;
  int32_t AngleDelta(WsPoint p1, WsPoint p2) const;
  int32_t LinearValue(WsPoint p) const;

 private:
  // The angles of two points on the same turn.
  void Angles(WsPoint p1, WsPoint p2, float* a1, double* a2) const;
};

class GuiWheel final : public GuiDragControl {
 public:
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;
  int32_t PositionValue(WsPoint p) const;

 private:
  bool AutoReturn() const { return style_ & kGuiWheelAutoReturn; }
};

// The strip frame of a knob or wheel for the value: (frames - 1) x (value -
// min) / max(1, max - min).
int32_t GuiStripFrame(int32_t frames, int32_t value, int32_t min, int32_t max);
