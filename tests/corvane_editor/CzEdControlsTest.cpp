// The knob, select knob and slide switch on their own: the angle of the
// sweep and its dead zone, the three edit-knob modes (circular, relative,
// linear) with Alt swapping linear and circular, the linear snap to the
// grid, the unclamped drag, the slide switch's bands and the knob's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "corvane/editor/VruCtrlKnob.h"
#include "corvane/editor/VruCtrlSlideSwitch.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruMouse.h"

namespace {

// Records what a control reports.
class Recorder : public CVruCtrlListener {
 public:
  void OnVruCtrlIntValueChanged(CVruCtrl*, int value) override { values.push_back(value); }
  void OnVruCtrlPressed(CVruCtrl*) override { ++pressed; }
  void OnVruCtrlReleased(CVruCtrl*) override { ++released; }
  bool OnVruCtrlQueryDefaultValue(CVruCtrl*, int* value) override
  {
    if (defaultValue < 0) return false;
    *value = defaultValue;
    return true;
  }
  int Last() const { return values.empty() ? -99999 : values.back(); }
  std::vector<int> values;
  int pressed = 0;
  int released = 0;
  int defaultValue = -1;
};

class Controls : public ::testing::Test {
 protected:
  void SetUp() override
  {
    CVruMouse::Initialize();
    VruSetKnobMode(kVruKnobLinear);
    strip_.Create(40, 40 * 101);
  }
  void TearDown() override
  {
    VruSetKnobMode(kVruKnobLinear);
    CVruMouse::Uninitialize();
  }
  CVruMouse* M() { return CVruMouse::GetInstance(); }

  // A knob of 0..1000, 10 units per pixel, on a 40 x 40 frame.
  void MakeKnob(CVruCtrlKnob& knob, int value = 0)
  {
    CVruCtrlKnobParam p;
    p.bitmap = &strip_;
    p.frames = 101;
    p.maximum = 1000;
    p.unitsPerPixel = 10;
    ASSERT_TRUE(knob.Create(&p, 1, 0));
    knob.SetValue(value, false);
    knob.SetListener(&rec_);
  }
  void MakeSelect(CVruCtrlSelectKnob& knob, int count, float start, float sweep)
  {
    selectStrip_.Create(40, 40 * count);
    CVruCtrlSelectKnobParam p;
    p.bitmap = &selectStrip_;
    p.count = count;
    p.pixelsPerStep = 16;
    p.startAngle = start;
    p.sweepAngle = sweep;
    ASSERT_TRUE(knob.Create(&p, 2, 0));
    knob.SetListener(&rec_);
  }
  // A point at the angle (degrees counter-clockwise from 3 o'clock) on a
  // circle of radius r around the 40 x 40 frame's centre.
  static void At(double degrees, double r, int* x, int* y)
  {
    *x = 20 + static_cast<int>(std::lround(r * std::cos(degrees * M_PI / 180.0)));
    *y = 20 - static_cast<int>(std::lround(r * std::sin(degrees * M_PI / 180.0)));
  }

  CVruBmp strip_;
  CVruBmp selectStrip_;
  Recorder rec_;
};

}  // namespace

TEST_F(Controls, CreateNeedsARecordAndAStrip)
{
  CVruCtrlKnob knob;
  EXPECT_FALSE(knob.Create(nullptr, 1, 0));
  CVruCtrlKnobParam p;
  EXPECT_FALSE(knob.Create(&p, 1, 0));
  CVruCtrlSlideSwitch slide;
  CVruCtrlSlideSwitchParam sp;
  EXPECT_FALSE(slide.Create(&sp, 1, 0));
  CVruCtrlSelectKnob select;
  CVruCtrlSelectKnobParam kp;
  EXPECT_FALSE(select.Create(&kp, 1, 0));
  // Sizes come from the strip.
  MakeKnob(knob);
  EXPECT_EQ(knob.GetRect().right - knob.GetRect().left, 40);
  EXPECT_EQ(knob.GetRect().bottom - knob.GetRect().top, 40);
  EXPECT_EQ(knob.GetMax(), 1000);
}

TEST_F(Controls, KnobFrameFollowsTheValue)
{
  CVruCtrlKnob knob;
  MakeKnob(knob);
  struct Case {
    int value, frame;
  };
  for (const Case& c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{500, 50}, Case{990, 99}, Case{991, 100},
                        Case{1000, 100}}) {
    knob.SetValue(c.value, false);
    EXPECT_EQ(knob.GetFrame(), c.frame) << c.value;
  }
  // Values outside the range are held at its ends; the control reports nothing.
  knob.SetValue(5000, true);
  EXPECT_EQ(knob.GetValue(), 1000);
  knob.SetValue(-3, true);
  EXPECT_EQ(knob.GetValue(), 0);
  EXPECT_TRUE(rec_.values.empty());
}

TEST_F(Controls, KnobSweepAndItsDeadZone)
{
  CVruCtrlKnob knob;
  MakeKnob(knob);
  int x = 0, y = 0;
  // From 246 degrees (fraction 0) clockwise through the top (0.5) to 294 degrees (1).
  struct Case {
    double degrees, fraction;
  };
  for (const Case& c : {Case{246, 0.0}, Case{90, 0.5}, Case{168, 0.25}, Case{12, 0.75}}) {
    At(c.degrees, 15, &x, &y);
    EXPECT_NEAR(knob.AngleToFraction(x, y), c.fraction, 0.03) << c.degrees;
  }
  // The dead zone at the bottom: the half next to the start reads 0, the half next to the end 1.
  At(258, 15, &x, &y);
  EXPECT_EQ(knob.AngleToFraction(x, y), 0.0f);
  At(282, 15, &x, &y);
  EXPECT_EQ(knob.AngleToFraction(x, y), 1.0f);
}

TEST_F(Controls, KnobLinearDragWithShiftAndSnap)
{
  CVruCtrlKnob knob;
  MakeKnob(knob, 100);
  // Press reports the value, 30 pixels up at 10 per pixel add 300.
  knob.OnVruMouseLButtonDown(M(), 20, 20, 0);
  EXPECT_EQ(rec_.pressed, 1);
  EXPECT_EQ(rec_.Last(), 100);
  knob.OnVruMouseMove(M(), 20, -10, 0);
  EXPECT_EQ(rec_.Last(), 400);
  knob.OnVruMouseLButtonUp(M(), 20, -10, 0);
  EXPECT_EQ(rec_.released, 1);
  // With Shift, one unit per pixel.
  knob.SetValue(100, false);
  knob.OnVruMouseLButtonDown(M(), 20, 20, kVruMouseShift);
  knob.OnVruMouseMove(M(), 20, -10, kVruMouseShift);
  EXPECT_EQ(rec_.Last(), 130);
  knob.OnVruMouseLButtonUp(M(), 20, -10, 0);
  // From 37 the first coarse move snaps to the grid in its own direction.
  knob.SetValue(37, false);
  knob.OnVruMouseLButtonDown(M(), 20, 20, 0);
  knob.OnVruMouseMove(M(), 20, 19, 0);
  EXPECT_EQ(rec_.Last(), 40);
  knob.OnVruMouseLButtonUp(M(), 20, 19, 0);
  knob.OnVruMouseLButtonDown(M(), 20, 20, 0);
  knob.OnVruMouseMove(M(), 20, 21, 0);
  EXPECT_EQ(rec_.Last(), 30);
  knob.OnVruMouseLButtonUp(M(), 20, 21, 0);
  // Far beyond the maximum and back: the same distance before the value falls.
  knob.SetValue(900, false);
  knob.OnVruMouseLButtonDown(M(), 20, 20, 0);
  knob.OnVruMouseMove(M(), 20, -80, 0);  // +1000, held at 1000
  EXPECT_EQ(rec_.Last(), 1000);
  rec_.values.clear();
  knob.OnVruMouseMove(M(), 20, -10, 0);  // back 70 pixels: still above the top
  EXPECT_TRUE(rec_.values.empty());
  knob.OnVruMouseMove(M(), 20, 30, 0);  // 40 more down: 1900 - 700 - 400
  EXPECT_EQ(rec_.Last(), 800);
  knob.OnVruMouseLButtonUp(M(), 20, 30, 0);
}

TEST_F(Controls, KnobCircularAndRelativeModes)
{
  CVruCtrlKnob knob;
  MakeKnob(knob, 0);
  int x = 0, y = 0;
  VruSetKnobMode(kVruKnobCircular);
  At(90, 15, &x, &y);
  knob.OnVruMouseLButtonDown(M(), x, y, 0);
  EXPECT_NEAR(rec_.Last(), 500, 30);  // the knob jumps to the pointer
  // Across the dead zone from the maximum side the knob stays at the maximum.
  At(300, 15, &x, &y);
  knob.OnVruMouseMove(M(), x, y, 0);
  At(282, 15, &x, &y);
  knob.OnVruMouseMove(M(), x, y, 0);
  EXPECT_EQ(rec_.Last(), 1000);
  At(250, 15, &x, &y);  // just past the start: a jump of more than half, held at 1
  knob.OnVruMouseMove(M(), x, y, 0);
  EXPECT_EQ(rec_.Last(), 1000);
  knob.OnVruMouseLButtonUp(M(), x, y, 0);
  // Relative: turning clockwise by 90 degrees adds 90/300 of the range.
  VruSetKnobMode(kVruKnobRelativeCircular);
  knob.SetValue(100, false);
  rec_.values.clear();
  At(180, 15, &x, &y);
  knob.OnVruMouseLButtonDown(M(), x, y, 0);
  EXPECT_TRUE(rec_.values.empty());  // a press alone reports nothing
  At(90, 15, &x, &y);
  knob.OnVruMouseMove(M(), x, y, 0);
  EXPECT_NEAR(rec_.Last(), 400, 2);
  knob.OnVruMouseLButtonUp(M(), x, y, 0);
  // Alt swaps: in relative mode a press with Alt drags linearly.
  knob.SetValue(100, false);
  knob.OnVruMouseLButtonDown(M(), 20, 20, kVruMouseAlt);
  EXPECT_EQ(knob.GetDragMode(), kVruKnobLinear);
  knob.OnVruMouseMove(M(), 20, 10, kVruMouseAlt);
  EXPECT_EQ(rec_.Last(), 200);
  knob.OnVruMouseLButtonUp(M(), 20, 10, 0);
  // ... and in linear mode Alt gives circular.
  VruSetKnobMode(kVruKnobLinear);
  knob.OnVruMouseLButtonDown(M(), 20, 5, kVruMouseAlt);
  EXPECT_EQ(knob.GetDragMode(), kVruKnobCircular);
  knob.OnVruMouseLButtonUp(M(), 20, 5, 0);
}

TEST_F(Controls, KnobTakesADefaultValueOnCtrlClick)
{
  CVruCtrlKnob knob;
  MakeKnob(knob, 300);
  rec_.defaultValue = 500;
  knob.OnVruMouseLButtonDown(M(), 20, 20, kVruMouseCtrl);
  EXPECT_EQ(knob.GetValue(), 500);
  EXPECT_EQ(rec_.Last(), 500);
  knob.OnVruMouseLButtonUp(M(), 20, 20, 0);
}

TEST_F(Controls, SelectKnobPositions)
{
  CVruCtrlSelectKnob knob;
  MakeSelect(knob, 3, 135.0f, -90.0f);
  int x = 0, y = 0;
  VruSetKnobMode(kVruKnobCircular);
  // Straight up: half way, the middle position.
  knob.OnVruMouseLButtonDown(M(), 20, 2, 0);
  EXPECT_EQ(rec_.Last(), 1);
  knob.OnVruMouseLButtonUp(M(), 20, 2, 0);
  // In the dead zone just right of the end (3 o'clock) the last position,
  // just left of the start the first.
  At(0, 15, &x, &y);
  knob.OnVruMouseLButtonDown(M(), x, y, 0);
  EXPECT_EQ(rec_.Last(), 2);
  knob.OnVruMouseLButtonUp(M(), x, y, 0);
  At(180, 15, &x, &y);
  knob.OnVruMouseLButtonDown(M(), x, y, 0);
  EXPECT_EQ(rec_.Last(), 0);
  knob.OnVruMouseLButtonUp(M(), x, y, 0);
  // Linear: every drag starts in the middle of its step, 8 pixels give the next.
  VruSetKnobMode(kVruKnobLinear);
  knob.SetValue(0, false);
  rec_.values.clear();
  knob.OnVruMouseLButtonDown(M(), 20, 20, 0);
  EXPECT_TRUE(rec_.values.empty());
  knob.OnVruMouseMove(M(), 20, 13, 0);
  EXPECT_TRUE(rec_.values.empty());
  knob.OnVruMouseMove(M(), 20, 12, 0);
  EXPECT_EQ(rec_.Last(), 1);
  knob.OnVruMouseLButtonUp(M(), 20, 12, 0);
  EXPECT_EQ(rec_.released, 3 + 1);
  // Relative: an eighth of a turn clockwise (halved) moves the stored
  // fraction by about 0.39, one position of three.
  VruSetKnobMode(kVruKnobRelativeCircular);
  knob.SetValue(0, false);
  rec_.values.clear();
  At(90, 15, &x, &y);
  knob.OnVruMouseLButtonDown(M(), x, y, 0);
  At(45, 15, &x, &y);
  knob.OnVruMouseMove(M(), x, y, 0);
  EXPECT_EQ(rec_.Last(), 1);
  knob.OnVruMouseLButtonUp(M(), x, y, 0);
}

TEST_F(Controls, SelectKnobDeltaWrapsWithTheTurn)
{
  CVruCtrlSelectKnob knob;
  MakeSelect(knob, 11, 246.0f, -312.0f);
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Across 6 o'clock: a small clockwise turn stays small.
  At(280, 15, &x1, &y1);
  At(260, 15, &x2, &y2);
  EXPECT_NEAR(knob.AngleDelta(x1, y1, x2, y2), 20.0 * M_PI / 180.0 * 0.5, 0.05);
  EXPECT_NEAR(knob.AngleDelta(x2, y2, x1, y1), -20.0 * M_PI / 180.0 * 0.5, 0.05);
}

TEST_F(Controls, SlideSwitchBands)
{
  CVruBmp strip;
  strip.Create(15, 42 * 3);
  CVruCtrlSlideSwitch slide;
  CVruCtrlSlideSwitchParam p;
  p.bitmap = &strip;
  p.count = 3;
  ASSERT_TRUE(slide.Create(&p, 3, 0));
  slide.SetListener(&rec_);
  EXPECT_EQ(slide.GetMax(), 2);
  struct Case {
    int y, position;
  };
  for (const Case& c : {Case{0, 2}, Case{13, 2}, Case{14, 1}, Case{27, 1}, Case{28, 0}, Case{41, 0}, Case{-20, 2},
                        Case{90, 0}})
    EXPECT_EQ(slide.PositionAt(c.y), c.position) << c.y;
  // A press reports the position under the pointer only when it differs;
  // dragging follows while the switch holds the capture.
  slide.SetValue(0, false);
  slide.OnVruMouseLButtonDown(CVruMouse::GetInstance(), 5, 35, 0);
  EXPECT_TRUE(rec_.values.empty());
  slide.OnVruMouseMove(CVruMouse::GetInstance(), 5, 3, 0);
  EXPECT_EQ(rec_.Last(), 2);
  slide.OnVruMouseLButtonUp(CVruMouse::GetInstance(), 5, 3, 0);
  EXPECT_EQ(rec_.released, 1);
  rec_.values.clear();
  slide.OnVruMouseMove(CVruMouse::GetInstance(), 5, 20, 0);  // no capture: no report
  EXPECT_TRUE(rec_.values.empty());
}
