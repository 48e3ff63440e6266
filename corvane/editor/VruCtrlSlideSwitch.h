#pragma once
// A vertical switch of two or three positions drawn from a filmstrip (one
// frame per position). A press or drag picks the position under the pointer,
// the top being the highest; the switch reports it and its owner sets it.
#include <cstdint>

#include "corvane/editor/VruCtrlStrip.h"

struct CVruCtrlSlideSwitchParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;   // 0: the strip's width
  int32_t height = 0;  // 0: strip height / positions
  CVruBmp* bitmap = nullptr;      // required
  CVruBmp* background = nullptr;  // null: the rectangle is cleared instead
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  int32_t count = 1;  // positions, at least 1
  int32_t unused = 0;
};

class CVruCtrlSlideSwitch : public CVruCtrlStrip {
 public:
  CVruCtrlSlideSwitch();
  ~CVruCtrlSlideSwitch() override;

  bool Create(const CVruCtrlSlideSwitchParam* param, int32_t id1, int32_t id2);
  void Destroy() override;
  void Draw(CVruContext* context) override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;

  // The position a pointer at y (control coordinates) picks.
  int PositionAt(int y) const;
  const CVruCtrlSlideSwitchParam& GetParam() const { return m_param; }

 private:
  void Pick(int y);

  CVruCtrlSlideSwitchParam m_param;
};
