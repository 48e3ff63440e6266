#pragma once
// Multi-position switch drawn from a bitmap strip: a normal and a pressed
// frame per position. It reports presses and releases; the owner sets the position.
#include "framework/gui/VruCtrlButton.h"

using CVruCtrlSwitchParam = CVruCtrlButtonParam;

class CVruCtrlSwitch : public CVruCtrl {
 public:
  CVruCtrlSwitch();
  ~CVruCtrlSwitch() override;

  // False for a null record or strip. Minimum 0, maximum count - 1.
  bool Create(const CVruCtrlSwitchParam* param, int32_t id1, int32_t id2);
  void ResetParam() override;
  void Destroy() override;
  void Draw(CVruContext* context) override;
  // A negative value shows the switch pressed (and stores the minimum).
  void SetValue(int value, bool redraw) override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;

  const CVruCtrlSwitchParam& GetParam() const { return m_param; }
  bool IsPressed() const { return m_uPressed != 0; }
  int GetFrame() const { return m_iValue * 2 + (m_uPressed ? 1 : 0); }

 private:
  static CVruCtrlSwitchParam DefaultParam();

  CVruCtrlSwitchParam m_param = DefaultParam();
  uint32_t m_uPressed = 0;
};
