// The vector joystick: its controller values both ways, the control's
// geometry (press radius, drag circle, fine mode, Ctrl to centre), the pads
// around it, incoming controllers and program changes.
#include <cmath>
#include <cstdlib>

#include "GfEdFixture.h"
#include "glideformer/editor/GFCtrlJoystick.h"

namespace {

// The stick's centre in window coordinates.
constexpr int kCx = 36 + 99, kCy = 111 + 101;

class GfEdJoystick : public GfEdFixture {
 protected:
  void SetUp() override
  {
    GfEdFixture::SetUp();
    CGFCore::Guard guard(*core_);
    synth()->setControllerNumber(2, 16);
    synth()->setControllerNumber(3, 17);
    synth()->setJoystickPolarity(0);
  }
  CGFCtrlJoystick* stick() { return back()->GetJoystick(); }
  GFJoystickValue value() { return static_cast<GFJoystickValue>(stick()->GetValue()); }
};

}  // namespace

TEST(GfEdJoystickMapping, AxisPositionsGiveTheseControllerValues)
{
  struct Case {
    int x, y, polarity;
    int xValue, yValue;
  };
  const Case cases[] = {
      {0, 0, 0, 64, 64},      {509, 0, 0, 0, 64},    {-509, 0, 0, 127, 64}, {360, 0, 0, 18, 64},
      {1, 0, 0, 64, 64},      {-1, 0, 0, 65, 64},    {500, 0, 0, 0, 64},    {-500, 0, 0, 127, 64},
      {0, 509, 0, 64, 127},   {0, -509, 0, 64, 0},   {0, -360, 0, 64, 17},  {0, -1, 0, 64, 63},
      {0, 509, 1, 64, 0},     {0, -509, 1, 64, 127}, {360, -360, 0, 18, 17},
  };
  for (const Case& c : cases) {
    int xv = -1, yv = -1;
    GFJoystickToControllers(GFPackJoystick(c.x, c.y), c.polarity, &xv, &yv);
    EXPECT_EQ(xv, c.xValue) << c.x << "," << c.y << " polarity " << c.polarity;
    EXPECT_EQ(yv, c.yValue) << c.x << "," << c.y << " polarity " << c.polarity;
  }
  // Received values come back to the same positions, up to truncation.
  EXPECT_EQ(GFControllerToJoystickX(64), 0);
  EXPECT_EQ(GFControllerToJoystickX(0), 500);
  EXPECT_EQ(GFControllerToJoystickX(127), -500);
  EXPECT_EQ(GFControllerToJoystickY(64, 0), 0);
  EXPECT_EQ(GFControllerToJoystickY(0, 0), -500);
  EXPECT_EQ(GFControllerToJoystickY(127, 0), 500);
  EXPECT_EQ(GFControllerToJoystickY(0, 1), 500);
  for (int v = 0; v < 128; ++v) {
    int xv = 0, yv = 0;
    GFJoystickToControllers(GFPackJoystick(GFControllerToJoystickX(v), GFControllerToJoystickY(v, 0)), 0, &xv, &yv);
    EXPECT_NEAR(xv, v, 1) << v;
    EXPECT_NEAR(yv, v, 1) << v;
  }
}

TEST(GfEdJoystickMapping, SignMagnitudeHalvesKeepMinusZero)
{
  EXPECT_EQ(GFPackJoystick(-3, 5), 0x00058003u);
  EXPECT_EQ(GFJoystickX(0x8000u), 0);
  EXPECT_EQ(GFJoystickY(0x81FDu << 16), -509);
}

TEST_F(GfEdJoystick, PressesInsideTheWellMoveTheStickAndSendBothControllers)
{
  // 60 pixels out on the diagonal: about 420 on both axes.
  Press(kCx - 42, kCy - 42);
  Release(kCx - 42, kCy - 42);
  EXPECT_EQ(GFJoystickX(value()), 420);
  EXPECT_EQ(GFJoystickY(value()), 420);
  int xv = 0, yv = 0;
  GFJoystickToControllers(value(), 0, &xv, &yv);
  EXPECT_EQ(editor_->sent, (std::vector<std::pair<int, int>>{{16, xv}, {17, yv}}));
  // Beyond radius 60 the press is not the stick's.
  editor_->sent.clear();
  Click(kCx + 61, kCy);
  EXPECT_TRUE(editor_->sent.empty());
}

TEST_F(GfEdJoystick, CtrlClickCentresAndAlwaysReports)
{
  Click(kCx - 20, kCy);
  editor_->sent.clear();
  Click(kCx + 30, kCy + 30, kPlatModCtrl);
  EXPECT_EQ(value(), 0u);
  EXPECT_EQ(editor_->sent, (std::vector<std::pair<int, int>>{{16, 64}, {17, 64}}));
  editor_->sent.clear();
  Click(kCx, kCy, kPlatModCtrl);  // already centred: reported all the same
  EXPECT_EQ(editor_->sent.size(), 2u);
}

TEST_F(GfEdJoystick, DraggingFarOutKeepsTheBallOnItsCircle)
{
  Press(kCx, kCy);
  for (int i = 1; i <= 10; ++i) Move(kCx + 30 * i, kCy + 25 * i);
  const GFJoystickValue v = value();
  Release(kCx + 300, kCy + 250);
  const int x = GFJoystickX(v), y = GFJoystickY(v);
  EXPECT_LE(x, 0);
  EXPECT_LE(y, 0);
  EXPECT_LE(std::abs(x), kGFJoystickMax);
  EXPECT_LE(std::abs(y), kGFJoystickMax);
  // On the radius-51 circle: 510 units from the centre, give or take truncation.
  EXPECT_NEAR(std::sqrt(static_cast<double>(x * x + y * y)), 510.0, 15.0);
  // The ball is drawn on the circle too.
  Tick();
  int bx = 0, by = 0;
  stick()->BallPosition(&bx, &by);
  const int dx = bx - (36 + 89), dy = by - (111 + 91);
  EXPECT_LE(dx * dx + dy * dy, 2809);
}

TEST_F(GfEdJoystick, ShiftDragsAtATenthOfTheSpeed)
{
  Press(kCx, kCy);
  Move(kCx - 40, kCy, kPlatModShift);
  EXPECT_EQ(GFJoystickX(value()), 40);  // 4 pixels, 10 units each
  Move(kCx - 40, kCy);                   // Shift let go: the stick follows the mouse again
  Move(kCx - 41, kCy);
  EXPECT_EQ(GFJoystickX(value()), 410);
  Release(kCx - 41, kCy);
}

TEST_F(GfEdJoystick, DoubleClicksOnThePadsPutTheStickOnItsRim)
{
  struct Case {
    int x, y;
    int xValue, yValue;
  };
  const Case cases[] = {
      {23, 213, 0, 64},     // left pad A
      {135, 100, 64, 127},  // top pad B
      {249, 213, 127, 64},  // right pad C
      {135, 324, 64, 0},    // bottom pad D
      {77, 270, 18, 17},    // lower left
      {192, 155, 110, 109}, // upper right
  };
  for (const Case& c : cases) {
    editor_->sent.clear();
    DoubleClick(c.x, c.y);
    EXPECT_EQ(editor_->sent, (std::vector<std::pair<int, int>>{{16, c.xValue}, {17, c.yValue}})) << c.x << "," << c.y;
  }
  // Between the pads nothing happens.
  editor_->sent.clear();
  DoubleClick(50, 330);
  EXPECT_TRUE(editor_->sent.empty());
}

TEST_F(GfEdJoystick, AnAxisSetToOffSendsNothing)
{
  {
    CGFCore::Guard guard(*core_);
    synth()->setControllerNumber(2, 0);
  }
  DoubleClick(23, 213);
  EXPECT_EQ(editor_->sent, (std::vector<std::pair<int, int>>{{17, 64}}));
  // ... and incoming controller 0 (a bank select) does not move it.
  core_->MidiIn(0xB0, 0, 0, 0);
  Tick();
  EXPECT_EQ(GFJoystickX(value()), 509);
}

TEST_F(GfEdJoystick, IncomingControllersMoveTheStickWithoutSending)
{
  core_->MidiIn(0xB0, 16, 0, 0);    // X to the left rim
  core_->MidiIn(0xB0, 17, 127, 0);  // Y to the top
  EXPECT_EQ(value(), 0u);  // shown at the tick
  Tick();
  EXPECT_EQ(GFJoystickX(value()), 500);
  EXPECT_EQ(GFJoystickY(value()), 500);
  EXPECT_TRUE(editor_->sent.empty());
  // One controller number for both axes moves both.
  {
    CGFCore::Guard guard(*core_);
    synth()->setControllerNumber(3, 16);
  }
  core_->MidiIn(0xB0, 16, 64, 0);
  Tick();
  EXPECT_EQ(value(), 0u);
}

TEST_F(GfEdJoystick, AProgramChangeCentresTheStickAndTheWindowKeepsItsPlace)
{
  DoubleClick(23, 213);
  ASSERT_EQ(GFJoystickX(value()), 509);
  Close();
  Open();
  EXPECT_EQ(GFJoystickX(value()), 509);
  editor_->sent.clear();
  core_->SetProgram(3, 0);
  Tick();
  EXPECT_EQ(value(), 0u);
  EXPECT_TRUE(editor_->sent.empty());
  EXPECT_EQ(GFJoystickX(editor_->savedJoystick_), 509);  // the saved place is not touched
}

TEST_F(GfEdJoystick, TheShadowFollowsTheBallAndStaysFinite)
{
  for (int dx = -60; dx <= 60; dx += 15) {
    for (int dy = -60; dy <= 60; dy += 15) {
      stick()->SetValue(static_cast<int>(GFPackJoystick(-dx * 10, -dy * 10)), true);
      int bx = 0, by = 0, sx = 0, sy = 0;
      stick()->BallPosition(&bx, &by);
      stick()->ShadowPosition(bx, by, &sx, &sy);
      EXPECT_LT(std::abs(sx - bx), 40) << dx << "," << dy;
      EXPECT_EQ(sx - bx, sy - by);
    }
  }
}
