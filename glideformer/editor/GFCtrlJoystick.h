#pragma once
// The on-screen vector joystick: a ball in a round well. A press inside the
// well (radius 60 around its centre) moves the ball there; a drag keeps it
// inside radius 51; Shift drags at a tenth of the speed (the scale), Ctrl
// centres it. It reports GFJoystickValue words; the owner sets the value.
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"
#include "glideformer/editor/GFEditorTypes.h"

struct GFJoystickParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;   // 0: the ball's width
  int32_t height = 0;  // 0: the ball's height / frames
  CVruBmp* ball = nullptr;
  CVruBmp* background = nullptr;
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  int32_t frames = 1;
  int32_t minimum = -kGFJoystickMax;
  int32_t maximum = kGFJoystickMax;
  int32_t scale = 10;  // value units per pixel
  CVruBmp* shadow = nullptr;
};

class CGFCtrlJoystick : public CVruCtrl {
 public:
  static constexpr int kCentreX = 99;
  static constexpr int kCentreY = 101;

  CGFCtrlJoystick();
  ~CGFCtrlJoystick() override;

  bool Create(const GFJoystickParam* param, int32_t id1, int32_t id2);
  void Draw(CVruContext* context) override;
  void OnIdle(int elapsedMs) override;
  void SetValue(int value, bool redraw) override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;

  // The value of a control-local point.
  GFJoystickValue ValueOfPoint(int x, int y) const;
  // Moves a point beyond radius 53 onto radius 51 around (cx, cy).
  static void ClampToCircle(int* x, int* y, int cx, int cy);
  // Where Draw puts the ball's and the shadow's top-left corners.
  void BallPosition(int* bx, int* by) const;
  void ShadowPosition(int bx, int by, int* sx, int* sy) const;

 private:
  void MoveTo(int x, int y, unsigned flags);
  void Report(GFJoystickValue value);

  GFJoystickParam param_;
  int lastX_ = -100000;
  int lastY_ = -100000;
  int anchorX_ = 0;
  int anchorY_ = 0;
  bool fine_ = false;
  GFJoystickValue lastReported_ = 0xFFFFFFFFu;
};
