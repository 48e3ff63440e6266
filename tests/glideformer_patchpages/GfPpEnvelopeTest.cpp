// The amplifier and envelope-1 panels: field texts, typed values, the
// eleven macros, the USER rules, and dragging the envelope graph's points
// with their frames, Shift, limits and hit order.
#include "GfPpFixture.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "glideformer/patchpages/GFPatchGraphs.h"

namespace {

using Env = CGFLayerEditPatchEnvelope;

class GfPpEnvelope : public GfPpFixture {
 protected:
  Env* E() { return PageAs<Env>(); }
  void Refresh()
  {
    editor_->RequestRefreshAll(false);
    Tick();
  }
  // Sets the envelope of oscillator 0: level and time parameters from first.
  void SetShape(int firstLevel, std::initializer_list<int> levels, int firstTime, std::initializer_list<int> times)
  {
    int i = 0;
    for (int l : levels) SetOsc(0, firstLevel + i++, l);
    i = 0;
    for (int t : times) SetOsc(0, firstTime + i++, t);
    Refresh();
  }
};

}  // namespace

TEST_F(GfPpEnvelope, AmpMacrosWriteLevelsAndTimes)
{
  ShowPatch(kGFModeMixEnvAmp, 3, 5, 0);
  ASSERT_NE(E(), nullptr);
  const int rows[11][8] = {
      {99, 99, 99, 99, 0, 30, 30, 10},  {99, 65, 55, 0, 33, 38, 86, 19}, {99, 99, 99, 99, 0, 0, 0, 3},
      {99, 99, 99, 99, 0, 0, 0, 48},    {0, 99, 40, 40, 2, 28, 15, 20},  {0, 99, 99, 99, 30, 0, 0, 55},
      {99, 99, 60, 0, 0, 15, 80, 7},    {99, 99, 40, 0, 1, 8, 15, 15},   {0, 66, 99, 99, 45, 40, 30, 85},
      {99, 99, 99, 99, 99, 99, 99, 99}, {0, 0, 0, 0, 99, 99, 99, 99},
  };
  const int params[8] = {37, 38, 39, 40, 33, 34, 35, 36};
  for (int m = 0; m < 11; ++m) {
    SetOsc(0, 43, -1);
    Refresh();
    AnswerMenu(m + 1);
    ClickCtrl(E()->GetMenuField(0));
    EXPECT_EQ(Osc(0, 43), m);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Osc(0, params[i]), rows[m][i]) << m << " " << params[i];
  }
  // OFF: the graph lies on the bottom edge and ends at x 466.
  GFGraphPoint v[5];
  GFEnvVertices(E()->Shape(), v);
  for (const GFGraphPoint& p : v) EXPECT_EQ(p.y, 204);
  EXPECT_EQ(v[4].x, 466);
  EXPECT_EQ(Text(E()->GetMenuField(0)), "OFF");
  EXPECT_EQ(Text(E()->GetNumberField(7)), " 99");  // Time 1
  // The macro shown again writes nothing.
  SetOsc(0, 37, 12);
  Refresh();
  AnswerMenu(11);
  ClickCtrl(E()->GetMenuField(0));
  EXPECT_EQ(Osc(0, 37), 12);
}

TEST_F(GfPpEnvelope, EnvelopeOneMacrosWriteFiveLevels)
{
  ShowPatch(kGFModeMixEnvEnv1, 3, 5, 0);
  ASSERT_NE(E(), nullptr);
  struct Case {
    int macro;
    int values[9];
  };
  for (const Case& c : {Case{9, {99, 99, 99, 99, 99, 99, 99, 99, 99}}, Case{1, {99, 70, 0, 0, 0, 27, 92, 0, 19}},
                        Case{10, {0, 0, 0, 0, 0, 99, 99, 99, 99}}, Case{3, {99, 99, 99, 99, 0, 0, 0, 0, 59}}}) {
    SetOsc(0, 45, -1);
    Refresh();
    AnswerMenu(c.macro + 1);
    ClickCtrl(E()->GetMenuField(0));
    EXPECT_EQ(Osc(0, 45), c.macro);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Osc(0, 27 + i), c.values[i]) << c.macro << " level " << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Osc(0, 23 + i), c.values[5 + i]) << c.macro << " time " << i;
    if (c.macro == 9) {
      // ON: every point and the held level on the top edge.
      GFGraphPoint v[5];
      GFEnvVertices(E()->Shape(), v);
      for (const GFGraphPoint& p : v) EXPECT_EQ(p.y, 162);
    }
  }
}

TEST_F(GfPpEnvelope, FieldsShowAndTakeTheirValues)
{
  ShowPatch(kGFModeMixEnvAmp, 3, 5, 0);
  SetOsc(0, 56, 127);
  SetOsc(0, 57, -3);
  SetOsc(0, 60, 0);
  SetOsc(0, 59, 8);
  SetOsc(0, 43, 4);
  Refresh();
  EXPECT_EQ(Text(E()->GetNumberField(0)), "  +127");
  EXPECT_EQ(Text(E()->GetNumberField(1)), "    -3");
  EXPECT_EQ(Text(E()->GetNumberField(11)), "   0");
  EXPECT_EQ(Text(E()->GetMenuField(1)), "AFT + MODWHEEL");
  EXPECT_EQ(Text(E()->GetMenuField(0)), "BRASS");
  // Amounts keep the macro; levels and times make it USER, typed or dragged.
  TypeInto(E()->GetNumberField(2), "-300");
  EXPECT_EQ(Osc(0, 58), -127);
  EXPECT_EQ(Osc(0, 43), 4);
  const int level = Osc(0, 39);
  TypeInto(E()->GetNumberField(5), std::to_string(level));  // the stored level again
  EXPECT_EQ(Osc(0, 43), -1);
  SetOsc(0, 43, 4);
  Refresh();
  TypeInto(E()->GetNumberField(9), "150");  // Time 3
  EXPECT_EQ(Osc(0, 35), 99);
  EXPECT_EQ(Text(E()->GetNumberField(9)), " 99");
  EXPECT_EQ(Osc(0, 43), -1);
  // A dragged field that keeps its value leaves the macro.
  SetOsc(0, 43, 4);
  SetOsc(0, 36, 99);
  Refresh();
  DragCtrl(E()->GetNumberField(10), 5);  // Time 4 at its top already
  EXPECT_EQ(Osc(0, 36), 99);
  EXPECT_EQ(Osc(0, 43), 4);
}

TEST_F(GfPpEnvelope, DraggingAPointMovesItsTimeAndLevel)
{
  ShowPatch(kGFModeMixEnvAmp, 3, 5, 0);
  SetShape(37, {0, 99, 50, 50}, 33, {10, 10, 10, 10});
  SetOsc(0, 43, 0);
  Refresh();
  // Point 1 at (Tx(10) + 2, Ly(99) + 1); its box is centred at (Tx(10) + 1, Ly(99)).
  const int x = GFEnvTimeX(10) + 1, y = GFEnvLevelY(99);
  Press(WX(x), WY(y));
  EXPECT_EQ(E()->GetDraggedPoint(), 1);
  Move(WX(x + 10), WY(y + 10));
  EXPECT_EQ(Osc(0, 33), GFEnvValueFromGraph(true, static_cast<float>(x + 10)));
  EXPECT_EQ(Osc(0, 38), GFEnvValueFromGraph(false, static_cast<float>(y + 10 - 1)));
  EXPECT_EQ(Osc(0, 43), -1);
  EXPECT_EQ(Text(E()->GetMenuField(0)), "USER");
  // Shift: a tenth as far.
  const int t1 = Osc(0, 33);
  Move(WX(x + 20), WY(y + 10), kVruMouseShift);
  EXPECT_EQ(Osc(0, 33), GFEnvValueFromGraph(true, static_cast<float>(x + 11)));
  EXPECT_GE(Osc(0, 33), t1);
  // Far right: 99, held until the pointer has come back that far.
  Move(WX(x + 300), WY(y + 10));
  EXPECT_EQ(Osc(0, 33), 99);
  Move(WX(x + 200), WY(y + 10));
  EXPECT_EQ(Osc(0, 33), 99);
  Release(WX(x + 200), WY(y + 10));
  EXPECT_EQ(E()->GetDraggedPoint(), -1);
  Move(WX(x), WY(y));
  EXPECT_EQ(Osc(0, 33), 99);
  // The amplifier's last point moves in time only, measured from point 3.
  SetShape(37, {0, 99, 50, 50}, 33, {10, 10, 10, 10});
  const int x4 = GFEnvTimeX(40);
  const int level3 = Osc(0, 40);
  Press(WX(x4), WY(203));
  EXPECT_EQ(E()->GetDraggedPoint(), 4);
  Move(WX(x4 + 8), WY(180));
  EXPECT_EQ(Osc(0, 36), GFEnvValueFromGraph(true, static_cast<float>(x4 + 8 - 1 - GFEnvTimePixels(30))));
  EXPECT_EQ(Osc(0, 40), level3);
  Release(WX(x4 + 8), WY(180));
}

TEST_F(GfPpEnvelope, EnvelopeOnesLastPointMovesOnBothAxes)
{
  ShowPatch(GfPpModMode(kGFTabEnv1), 3, 5, 0);
  SetShape(27, {0, 99, 50, 50, 30}, 23, {10, 10, 10, 10});
  const int x4 = GFEnvTimeX(40), y4 = GFEnvLevelY(30);
  // Not on the bottom edge: the level decides.
  Press(WX(x4), WY(203));
  EXPECT_EQ(E()->GetDraggedPoint(), -1);
  Release(WX(x4), WY(203));
  Press(WX(x4), WY(y4));
  ASSERT_EQ(E()->GetDraggedPoint(), 4);
  Move(WX(x4), WY(y4 - 20));
  EXPECT_EQ(Osc(0, 31), GFEnvValueFromGraph(false, static_cast<float>(y4 - 20)));
  EXPECT_GT(Osc(0, 31), 30);
  EXPECT_EQ(Osc(0, 45), -1);
  Release(WX(x4), WY(y4 - 20));
}

TEST_F(GfPpEnvelope, APressTakesTheHigherPointADoubleClickTheLower)
{
  ShowPatch(kGFModeMixEnvEnv1, 3, 5, 0);
  SetShape(27, {50, 50, 50, 50, 50}, 23, {0, 0, 0, 0});
  const int y = GFEnvLevelY(50);
  Press(WX(138), WY(y));
  EXPECT_EQ(E()->GetDraggedPoint(), 4);
  Release(WX(138), WY(y));
  // The double click's own press picks 4 again; the double click itself 0.
  Press(WX(138), WY(y));
  Release(WX(138), WY(y));
  PlatHeadlessPress(window_, 0, WX(138), WY(y));
  EXPECT_EQ(E()->GetDraggedPoint(), 0);
  Release(WX(138), WY(y));
  // Without a patch the graph takes no press.
  SetPart(0, 1, -1);
  Refresh();
  Press(WX(138), WY(y));
  EXPECT_EQ(E()->GetDraggedPoint(), -1);
  Release(WX(138), WY(y));
}
