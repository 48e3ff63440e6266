#pragma once
// What the panels' own filmstrip controls (knob, select knob, slide switch)
// have in common: one frame of a vertical strip drawn for the value, a value
// kept within the range that only the owner sets, and presses, moves and the
// right button reported to the listener before the control acts on them.
#include <cstdint>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"

class CVruCtrlStrip : public CVruCtrl {
 public:
  // Clamped into the range; marked for drawing when it changes and redraw is set.
  void SetValue(int value, bool redraw) override;
  // Reported to the listener; always handled.
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;

 protected:
  // Places the control on its strip (a width or height of 0 comes from the
  // strip holding `frames` frames), takes its identifiers and its range, and
  // marks it created and due for drawing.
  void CreateOnStrip(int x, int y, int width, int height, const CVruBmp* strip, int frames, int32_t id1, int32_t id2,
                     int minimum, int maximum);
  // Frame `frame` of the strip over the background region at (bgX, bgY), or
  // over the cleared rectangle without a background; with clearFirst the
  // rectangle is cleared under the background too.
  void DrawStripFrame(CVruContext* context, CVruBmp* strip, CVruBmp* background, int bgX, int bgY, int frame,
                      bool clearFirst);
  // The listener takes the press itself.
  bool ListenerTakesPress(int x, int y, unsigned flags);
  // A move the control may act on: nothing else holds the mouse and the
  // listener did not take the move.
  bool MayTakeMove(int x, int y, unsigned flags);
};
