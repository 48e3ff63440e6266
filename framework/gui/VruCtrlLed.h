#pragma once
// Indicator drawn from a bitmap strip: frame = value. It reports presses and
// one release; its record doubles as a property table.
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"

struct CVruCtrlLedParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;  // 0: strip height / frames
  CVruBmp* bitmap = nullptr;
  CVruBmp* overlay = nullptr;
  int32_t overlayX = 0;
  int32_t overlayY = 0;
  int32_t unused = 0;
  int32_t frames = 1;  // at least 1
};

class CVruCtrlLed : public CVruCtrl {
 public:
  CVruCtrlLed();
  ~CVruCtrlLed() override;

  // False for a null record or strip. Minimum 0, maximum frames - 1.
  bool Create(const CVruCtrlLedParam* param, int32_t id1, int32_t id2);
  void Destroy() override;
  void Draw(CVruContext* context) override;
  void SetValue(int value, bool redraw) override;
  // Word index of the record (0 to 9; words 4 and 5 are the bitmaps, given as
  // their address); 0 for other indices.
  intptr_t GetProperty(int index, int reserved = 0) override;
  // Words 0-3 and 6-9 take value, words 4 and 5 take pointer (a CVruBmp*).
  void SetProperty(int index, int value, void* pointer, int reserved = 0) override;
  // Words 4 and 5 as bitmaps (null for other indices).
  CVruBmp* GetPropertyBitmap(int index) const;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;

  const CVruCtrlLedParam& GetParam() const { return m_param; }

 private:
  CVruCtrlLedParam m_param;
};
