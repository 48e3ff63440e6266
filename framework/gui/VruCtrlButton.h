#pragma once
// Push button drawn from a bitmap strip: two frames (up, pressed) per value.
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"

// Also the record of the switch. A width or height of 0 is taken from the
// strip: its width, and its height / (2 x count).
struct CVruCtrlButtonParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  CVruBmp* bitmap = nullptr;
  CVruBmp* overlay = nullptr;  // drawn under the frame over the whole control, or null
  int32_t overlayX = 0;
  int32_t overlayY = 0;
  int32_t count = 1;  // values of a button, positions of a switch (at least 1)
  int32_t unused = 0;
};

class CVruCtrlButton : public CVruCtrl {
 public:
  CVruCtrlButton();
  ~CVruCtrlButton() override;

  bool Create(const CVruCtrlButtonParam* param, int32_t id1, int32_t id2);
  void Destroy() override;
  void Draw(CVruContext* context) override;
  void SetValue(int value, bool redraw) override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;

  const CVruCtrlButtonParam& GetParam() const { return m_param; }
  bool IsPressed() const { return m_uPressed != 0; }
  // The strip frame Draw copies: value x 2, plus 1 while pressed.
  int GetFrame() const;

 private:
  CVruCtrlButtonParam m_param;
  uint32_t m_uPressed = 0;
};
