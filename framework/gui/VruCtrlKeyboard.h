#pragma once
// On-screen keyboard: vertical segments of a key picture, each drawn from the
// row of the key bitmap that its keys' state bits select; a per-pixel hit map
// tells which key lies under the pointer. It reports notes; the owner shows
// them pressed or released with SetValue.
#include <cstdint>
#include <vector>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"

struct CVruCtrlKeyboardParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;   // 0: the key bitmap's width
  int32_t height = 0;  // 0: key bitmap height / 8
  CVruBmp* keys = nullptr;  // 8 rows, one per combination of the three state bits
  int32_t unused[4] = {0, 0, 0, 0};
  int32_t keyCount = 0;
  int32_t segmentCount = 0;
  // Per segment: left, top, right, bottom relative to the control (left and right used).
  const int32_t* segments = nullptr;
  // Per key: first segment or -1, second segment or -1, state bit (1, 2 or 4), not used.
  const int32_t* keyTable = nullptr;
  // One byte per pixel of the control, rows of width bytes: key index, 255 for none.
  const uint8_t* hitMap = nullptr;
  int32_t firstNote = 0;  // note number of key 0
};

class CVruCtrlKeyboard : public CVruCtrl {
 public:
  static constexpr int kNoKey = 255;

  CVruCtrlKeyboard();
  ~CVruCtrlKeyboard() override;

  virtual bool Create(const CVruCtrlKeyboardParam* param, int32_t id1, int32_t id2);
  void Destroy() override;
  void Draw(CVruContext* context) override;
  void Redraw(bool force, bool immediate) override;
  // note (bit 31 set: pressed) of a key of this keyboard; other notes are ignored.
  void SetValue(int value, bool redraw) override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;

  // The key under (x, y) in control coordinates, -1 for none.
  int HitTestKeyMap(int x, int y) const;

  const CVruCtrlKeyboardParam& GetParam() const { return m_param; }
  uint32_t GetSegmentState(int segment) const;
  // The span (control x) the last Draw painted; empty when left >= right.
  int GetDrawnLeft() const { return m_iDrawnLeft; }
  int GetDrawnRight() const { return m_iDrawnRight; }

 private:
  int KeyAt(int x, int y) const;  // kNoKey for none
  void SetKeyState(int key, bool pressed);
  void ReportNote(int key, bool pressed);

  CVruCtrlKeyboardParam m_param;
  int m_iKeyUnder = kNoKey;
  int m_iLastKey = kNoKey;
  std::vector<uint32_t> m_segments;
  // The hit map's own size: the control's size at Create, whatever Move or
  // Resize do later.
  int m_iMapWidth = 0;
  int m_iMapHeight = 0;
  int m_iDrawnLeft = 0;
  int m_iDrawnRight = 0;
};
