#pragma once
// The panels' rotary controls, drawn from vertical filmstrips: the knob (a
// continuous value, one frame per step of its picture) and the select knob
// (a few stepped positions). Neither changes its own value on input: it
// reports the value it would take and its owner sets it back.
//
// How a drag turns into a value follows the host's edit-knob mode, kept for
// the whole process: circular (the pointer's angle is the value), relative
// circular (turning around the centre moves the value) or linear (vertical
// drag). Alt held at the press swaps linear and circular for that drag.
#include <atomic>
#include <cstdint>

#include "corvane/editor/VruCtrlStrip.h"

enum VruKnobMode : int { kVruKnobCircular = 0, kVruKnobRelativeCircular = 1, kVruKnobLinear = 2 };

// The process-wide edit-knob mode (linear at start); read at every press.
int VruGetKnobMode();
void VruSetKnobMode(int mode);

struct CVruCtrlKnobParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;   // 0: the strip's width
  int32_t height = 0;  // 0: strip height / frames
  CVruBmp* bitmap = nullptr;      // required
  CVruBmp* background = nullptr;  // drawn first when set
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  int32_t frames = 2;  // at least 2
  int32_t unused = 0;
  int32_t minimum = 0;
  int32_t maximum = 1;
  int32_t unitsPerPixel = 1;  // linear drag without Shift, at least 1
};

struct CVruCtrlSelectKnobParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  CVruBmp* bitmap = nullptr;
  CVruBmp* background = nullptr;
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  int32_t count = 1;  // positions, at least 1
  int32_t unused = 0;
  int32_t pixelsPerStep = 1;  // linear drag, at least 1
  // Degrees counter-clockwise from 3 o'clock; a negative sweep turns clockwise.
  float startAngle = 0.0f;
  float sweepAngle = 360.0f;
};

// The angle and drag arithmetic the two knobs share, and the end of a drag.
class CVruCtrlRotary : public CVruCtrlStrip {
 public:
  // The pointer's place on the sweep, 0..1; the half of the dead zone next
  // to the end reads 1, the half next to the start 0.
  float AngleToFraction(int x, int y) const;
  // Half the signed angle (radians, clockwise positive) turned from the
  // first point to the second around the centre.
  float AngleDelta(int x1, int y1, int x2, int y2) const;
  // The value change for that turn: the whole range per 300 degrees.
  int AngleToValueDelta(int x1, int y1, int x2, int y2) const;

  float GetStartAngle() const { return m_fStart; }
  float GetSweep() const { return m_fSweep; }
  int GetDragMode() const { return m_iMode; }

  // Releases the mouse; losing it ends the drag.
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;

 protected:
  void SetAngles(float startRadians, float sweepRadians);
  // The mode of a drag that starts now with these modifiers.
  static int DragModeFor(unsigned flags);
  // After a press: the mouse is this control's, its cursor shows, an open
  // text entry ends.
  void BeginDrag();
  // Both angles of the two points with the wrap the turn's direction asks for.
  void TurnAngles(int x1, int y1, int x2, int y2, float* theta1, float* theta2) const;
  // The pointer's fraction in a circular drag: across the dead zone the
  // control stays at the end it came from.
  float FollowFraction(int x, int y);
  // Reports a value that differs from the last one reported.
  void ReportIfNew(int value);
  int Clamped(int value) const { return value < m_iMin ? m_iMin : (value > m_iMax ? m_iMax : value); }

  float m_fStart = 0.0f;   // a0
  float m_fSweep = 0.0f;   // s
  float m_fGap = 0.0f;     // g, half the dead zone
  float m_fInvSweep = 0.0f;
  int m_iRadius = 0;       // half of the record's width word
  float m_fSweepDegrees = 0.0f;

  // Drag state.
  int m_iLastX = 0;
  int m_iLastY = 0;
  int32_t m_iAccumulator = 0;
  float m_fStoredFraction = 0.0f;
  float m_fLastFraction = 0.0f;
  int32_t m_iLastReported = 0;
  int m_iMode = kVruKnobLinear;
};

class CVruCtrlKnob : public CVruCtrlRotary {
 public:
  CVruCtrlKnob();
  ~CVruCtrlKnob() override;

  bool Create(const CVruCtrlKnobParam* param, int32_t id1, int32_t id2);
  void Destroy() override;
  void Draw(CVruContext* context) override;
  void SetBackgroundBitmap(CVruBmp* bitmap, bool redraw);

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  // Offered to the listener first; otherwise a press.
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;

  const CVruCtrlKnobParam& GetParam() const { return m_param; }
  // The strip frame Draw copies for the value.
  int GetFrame() const;

 private:
  bool Press(int x, int y, unsigned flags);

  CVruCtrlKnobParam m_param;
};

class CVruCtrlSelectKnob : public CVruCtrlRotary {
 public:
  CVruCtrlSelectKnob();
  ~CVruCtrlSelectKnob() override;

  virtual bool Create(const CVruCtrlSelectKnobParam* param, int32_t id1, int32_t id2);
  void Destroy() override;
  void Draw(CVruContext* context) override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  // A press.
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;

  const CVruCtrlSelectKnobParam& GetParam() const { return m_param; }
  // GFNormalToIndex's rule: offset + clamp(trunc(count f - 1 / (2 count)), 0, count - 1).
  static int FractionToIndex(float f, int count, int offset);

 private:
  CVruCtrlSelectKnobParam m_param;
};
