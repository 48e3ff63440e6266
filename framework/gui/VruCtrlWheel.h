#pragma once
// Drag wheel drawn from a bitmap strip: a vertical drag changes the reported
// value by a step per pixel (1 with Shift); the owner sets the shown value.
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"

struct CVruCtrlWheelParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;  // 0: strip height / frames
  CVruBmp* bitmap = nullptr;
  CVruBmp* overlay = nullptr;
  int32_t overlayX = 0;
  int32_t overlayY = 0;
  int32_t frames = 1;  // at least 1
  int32_t minimum = 0;
  int32_t maximum = 0;
  int32_t step = 1;  // value change per pixel without Shift (at least 1)
  int32_t releaseValue = 0;
  int32_t releaseFlag = 0;  // non-zero: report releaseValue when let go
};

class CVruCtrlWheel : public CVruCtrl {
 public:
  CVruCtrlWheel();
  ~CVruCtrlWheel() override;

  bool Create(const CVruCtrlWheelParam* param, int32_t id1, int32_t id2);
  void Draw(CVruContext* context) override;
  void SetValue(int value, bool redraw) override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;

  const CVruCtrlWheelParam& GetParam() const { return m_param; }
  // (value - minimum) x frames / (maximum - minimum + 1).
  int GetFrame() const;

 private:
  CVruCtrlWheelParam m_param;
  int m_iLastX = 0;
  int m_iLastY = 0;
  int32_t m_iAccumulator = 0;
  int32_t m_iLastReported = 0;
};

// The drag arithmetic shared by the wheel and the text field: moves the
// accumulator for a pointer move from lastY to y and answers the new value
// limited to minimum..maximum (the accumulator itself stays unlimited).
int32_t VruDragStep(int32_t* accumulator, int lastY, int y, int32_t step, bool shift,
                    int32_t minimum, int32_t maximum);
