#pragma once
// Vertical or horizontal scroll bar: track edges and thumb drawn with the
// context's pen and fill colour, end buttons from a strip of 8 frames. Steps
// by a line on the buttons and by a page on the track, repeats while held,
// and lets the thumb be dragged; it reports values, the owner sets them.
#include <cstdint>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"

struct CVruCtrlScrollBarParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 1;
  int32_t height = 1;
  // Frames: 0 first button, 1 pressed, 2 without range, 3 pressed without
  // range, 4-7 the same for the second; button = bitmap width x height / 8.
  CVruBmp* buttons = nullptr;
  CVruBmp* background = nullptr;
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  int32_t vertical = 1;
  int32_t minimum = 0;
  int32_t maximum = 100;
  int32_t page = 10;
  int32_t lineStep = 1;
  int32_t pageStep = 9;
  uint32_t trackColor = 0xFFFFFFFFu;
  uint32_t unused = 0xFFFFFFFFu;
  uint32_t backColor = 0;
};

class CVruCtrlScrollBar : public CVruCtrl {
 public:
  enum Part { kNone = 0, kFirstButton, kSecondButton, kTrackBefore, kTrackAfter, kThumb };
  static constexpr int kRepeatDelayMs = 500;
  static constexpr int kRepeatIntervalMs = 16;

  CVruCtrlScrollBar();
  ~CVruCtrlScrollBar() override;

  bool Create(const CVruCtrlScrollBarParam* param, int32_t id1, int32_t id2);
  void Draw(CVruContext* context) override;
  void OnIdle(int elapsedMs) override;
  void SetValue(int value, bool redraw) override;
  void SetMin(int value) override;
  void SetMax(int value) override;
  void SetPageSize(int page, bool redraw);
  void SetLineStep(int step) { m_param.lineStep = step; }
  void SetPageStep(int step) { m_param.pageStep = step; }
  Part HitTest(int x, int y) const;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;

  const CVruCtrlScrollBarParam& GetParam() const { return m_param; }
  Part GetPressedPart() const { return m_ePressed; }
  int GetTrackLength() const { return m_iTrack; }
  int GetFreeLength() const { return m_iFree; }
  int GetThumbLength() const { return m_iThumb; }
  int GetThumbPosition() const { return m_iThumbPos; }
  int ValueToPosition(int value) const;
  int PositionToValue(int position) const;

 private:
  void Recompute();
  void Step(Part part);

  CVruCtrlScrollBarParam m_param;
  int m_iButtonWidth = 0;
  int m_iButtonHeight = 0;
  Part m_ePressed = kNone;
  int m_iRepeat = 0;
  int m_iPressX = 0;
  int m_iPressY = 0;
  int m_iPressValue = 0;
  int m_iPressThumbPos = 0;
  int m_iTrack = 0;
  int m_iFree = 1;
  int m_iThumb = 1;
  int m_iThumbPos = 0;
};
