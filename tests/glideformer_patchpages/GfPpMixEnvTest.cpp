// The mix-envelope pages: the MIX grid by structure, dragging points (the
// pointer-to-value rule, the one-pixel offset of points 0 and 1, Shift, the
// 254 limit), centre and corner double clicks, point buttons and the
// selected point across pages, times, loop and repeats, the 1osc lock and
// the navigation between the pages.
#include "GfPpFixture.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "glideformer/patchpages/GFPatchGraphs.h"

namespace {

using MixBase = CGFEditPatchMixEnvBase;

class GfPpMixEnv : public GfPpFixture {
 protected:
  MixBase* M() { return dynamic_cast<MixBase*>(editor_->GetLowerPage()); }
  void Refresh()
  {
    editor_->RequestRefreshAll(false);
    Tick();
  }
  void SetPoint(int p, int x, int y)
  {
    SetPatch(4 + p, x);
    SetPatch(9 + p, y);
  }
  int X(int p) { return Patch(4 + p); }
  int Y(int p) { return Patch(9 + p); }
  // Shows the amp mix-envelope page with 4osc and spread points.
  void Show(int structure = 2, int mode = GfPpMixMode(kGFTabAmp))
  {
    ShowPatch(mode, 3, 5, 0);
    SetPatch(kPatchStructure, structure);
    const int xs[5] = {0, 64, 127, 190, 254}, ys[5] = {127, 20, 127, 230, 127};
    for (int p = 0; p < 5; ++p) SetPoint(p, xs[p], ys[p]);
    SetPatch(0, 10);
    SetPatch(1, 20);
    SetPatch(2, 30);
    SetPatch(3, 40);
    editor_->mixEnvPoint_ = -1;
    Refresh();
  }
  // Page coordinates of the top-left pixel of point p's square.
  int Px(int p) { return GFMixPointPx(X(p)); }
  int Py(int p) { return GFMixPointPy(Y(p), Patch(kPatchStructure)); }
  std::string Column(int p)
  {
    std::string s;
    for (int osc = 0; osc < 4; ++osc) s += Text(M()->GetMixField(osc, p)) + "|";
    return s;
  }
};

}  // namespace

TEST_F(GfPpMixEnv, GridShowsEachPointsMixByStructure)
{
  Show(2);
  EXPECT_EQ(Column(0), "100|  0|  0|  0|");
  EXPECT_EQ(Column(2), " 25| 25| 25| 25|");
  EXPECT_EQ(Column(4), "  0|  0|100|  0|");
  EXPECT_EQ(Value(M()->GetMixField(0, 0)), 1000);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(Text(M()->GetTimeField(t)), std::to_string(10 * (t + 1))) << t;
  EXPECT_EQ(Page()->GetMixEnvButton(0)->GetValue(), 1);
  // 2osc: B and D do not sound.
  SetPatch(kPatchStructure, 1);
  Refresh();
  EXPECT_EQ(Column(4), "  0| --|100| --|");
  // 1osc: A alone, no times, loop or repeats.
  SetPatch(kPatchStructure, 0);
  Refresh();
  for (int p = 0; p < 5; ++p) EXPECT_EQ(Column(p), "100| --| --| --|") << p;
  EXPECT_EQ(Text(M()->GetTimeField(0)), "--");
  EXPECT_EQ(Text(M()->GetMixEnvMenuField(MixBase::kLoop)), "---");
  EXPECT_EQ(Text(M()->GetMixEnvMenuField(MixBase::kRepeats)), "---");
}

TEST_F(GfPpMixEnv, DraggingAPointWritesXAndYFromThePointer)
{
  Show(2);
  const int x = Px(2), y = Py(2);
  Press(WX(x), WY(y));
  EXPECT_EQ(M()->GetDragPoint(), 2);
  EXPECT_EQ(editor_->mixEnvPoint_, 2);  // the press selects the point
  EXPECT_EQ(X(2), 127);                 // the press alone moves nothing
  Move(WX(x + 20), WY(y));
  int ex = 0, ey = 0;
  GFMixValueFromPointer(static_cast<float>(x + 20), static_cast<float>(y), &ex, &ey);
  EXPECT_EQ(X(2), ex);
  EXPECT_EQ(Y(2), ey);
  int a, b, c, d;
  CalcMixFromXY(ex, ey, 2, &a, &b, &c, &d);
  EXPECT_EQ(Value(M()->GetMixField(2, 2)), c * 10);
  // Past the right edge: 254, never 255.
  Move(WX(x + 300), WY(y));
  EXPECT_EQ(X(2), 254);
  Move(WX(x - 400), WY(y + 400));
  EXPECT_EQ(X(2), 0);
  EXPECT_EQ(Y(2), 254);
  Release(WX(x - 400), WY(y + 400));
  EXPECT_EQ(M()->GetDragPoint(), -1);
}

TEST_F(GfPpMixEnv, PointerOffsetsShiftAndTheOnePixelOfPointsZeroAndOne)
{
  struct Case {
    int point;
    int dy;
  };
  for (const Case& c : {Case{1, 9}, Case{3, 10}}) {
    Show(2);
    const int x = Px(c.point), y = Py(c.point);
    Press(WX(x), WY(y));
    Move(WX(x + 20), WY(y + 10));
    int ex = 0, ey = 0;
    GFMixValueFromPointer(static_cast<float>(x + 20), static_cast<float>(y + c.dy), &ex, &ey);
    EXPECT_EQ(X(c.point), ex) << c.point;
    EXPECT_EQ(Y(c.point), ey) << c.point;
    // Shift moves a tenth as far; releasing Shift goes on from the fraction.
    Move(WX(x + 30), WY(y + 10), kVruMouseShift);
    GFMixValueFromPointer(static_cast<float>(x + 21), static_cast<float>(y + c.dy), &ex, &ey);
    EXPECT_EQ(X(c.point), ex) << c.point;
    Move(WX(x + 40), WY(y + 10));
    GFMixValueFromPointer(static_cast<float>(x + 31), static_cast<float>(y + c.dy), &ex, &ey);
    EXPECT_EQ(X(c.point), ex) << c.point;
    Release(WX(x + 40), WY(y + 10));
  }
}

TEST_F(GfPpMixEnv, TwoOscillatorPointsLieOnTheMiddleLine)
{
  Show(1);
  // Every point is hit for y 75..85 whatever its Y.
  const int x = Px(3);
  Press(WX(x), WY(75));
  EXPECT_EQ(M()->GetDragPoint(), 3);
  Move(WX(x + 10), WY(95));
  EXPECT_EQ(Text(M()->GetMixField(1, 3)), "  -");
  EXPECT_EQ(Text(M()->GetMixField(3, 3)), "  -");
  int ex = 0, ey = 0;
  GFMixValueFromPointer(static_cast<float>(x + 10), 95.0f, &ex, &ey);
  EXPECT_EQ(Y(3), ey);  // written, though not drawn
  Release(WX(x + 10), WY(95));
}

TEST_F(GfPpMixEnv, DoubleClicksCentreAPointOrSendTheSelectedOneToACorner)
{
  Show(2);
  // A double click on a point: the centre; the selection stays as the press left it.
  DoubleClick(WX(Px(3)), WY(Py(3)));
  EXPECT_EQ(X(3), 127);
  EXPECT_EQ(Y(3), 127);
  EXPECT_EQ(Column(3), " 25| 25| 25| 25|");
  EXPECT_EQ(editor_->mixEnvPoint_, 3);
  struct Case {
    int x, y, ex, ey;
  };
  for (const Case& c :
       {Case{365, 80, 0, 127}, Case{420, 20, 127, 0}, Case{480, 80, 254, 127}, Case{420, 138, 127, 254}}) {
    DoubleClick(WX(c.x), WY(c.y));
    EXPECT_EQ(X(3), c.ex) << c.x << "," << c.y;
    EXPECT_EQ(Y(3), c.ey) << c.x << "," << c.y;
    EXPECT_EQ(editor_->mixEnvPoint_, 3);
  }
  // With no point selected a corner does nothing.
  Click(WX(395), WY(120));  // beside every point: deselects
  EXPECT_EQ(editor_->mixEnvPoint_, -1);
  DoubleClick(WX(365), WY(80));
  EXPECT_EQ(X(3), 127);
  EXPECT_EQ(Y(3), 254);
}

TEST_F(GfPpMixEnv, OverlappingPointsPressTakesTheSelectedOrLowerDoubleClickTheHigher)
{
  Show(2);
  SetPoint(1, 200, 60);
  SetPoint(3, 200, 60);
  Refresh();
  const int x = Px(1), y = Py(1);
  Press(WX(x), WY(y));
  EXPECT_EQ(M()->GetDragPoint(), 1);
  Release(WX(x), WY(y));
  ClickCtrl(M()->GetPointButton(3));
  EXPECT_EQ(editor_->mixEnvPoint_, 3);
  Press(WX(x), WY(y));
  EXPECT_EQ(M()->GetDragPoint(), 3);
  Release(WX(x), WY(y));
  // The double click takes the higher number: point 3 goes to the centre.
  ClickCtrl(M()->GetPointButton(3));  // deselect
  DoubleClick(WX(x), WY(y));
  EXPECT_EQ(X(3), 127);
  EXPECT_EQ(X(1), 200);
}

TEST_F(GfPpMixEnv, PointButtonsSelectAndTheSelectionOutlivesThePage)
{
  Show(2);
  ClickCtrl(M()->GetPointButton(2));
  EXPECT_EQ(editor_->mixEnvPoint_, 2);
  EXPECT_EQ(M()->GetPointButton(2)->GetValue(), 1);
  ClickCtrl(M()->GetPointButton(4));
  EXPECT_EQ(editor_->mixEnvPoint_, 4);
  EXPECT_EQ(M()->GetPointButton(2)->GetValue(), 0);
  EXPECT_EQ(M()->GetPointButton(4)->GetValue(), 1);
  ClickCtrl(M()->GetPointButton(4));  // the lit one: none
  EXPECT_EQ(editor_->mixEnvPoint_, -1);
  EXPECT_EQ(M()->GetPointButton(4)->GetValue(), 0);
  // Across the tabs and to the modulation page and back.
  ClickCtrl(M()->GetPointButton(1));
  ClickCtrl(Page()->GetTabButton(kGFTabLfo2));
  Ticks(2);
  ASSERT_EQ(editor_->mode_, GfPpMixMode(kGFTabLfo2));
  EXPECT_EQ(M()->GetPointButton(1)->GetValue(), 1);
  ClickCtrl(Page()->GetMixEnvButton(1));
  Ticks(2);
  ASSERT_EQ(editor_->mode_, GfPpModMode(kGFTabLfo2));
  ClickCtrl(Page()->GetMixEnvButton(0));
  Ticks(2);
  ASSERT_EQ(editor_->mode_, GfPpMixMode(kGFTabLfo2));
  EXPECT_EQ(editor_->mixEnvPoint_, 1);
  EXPECT_EQ(M()->GetPointButton(1)->GetValue(), 1);
  // Leaving through the edit menu clears it.
  ClickCtrl(Page()->GetEditMenuButton(kGFEditMenuPerform));
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditPerf);
  EXPECT_EQ(editor_->mixEnvPoint_, -1);
}

TEST_F(GfPpMixEnv, TimesLoopAndRepeats)
{
  Show(2);
  struct Case {
    const char* typed;
    int stored;
    const char* shown;
  };
  for (const Case& c : {Case{"200", 127, "INF"}, Case{"INF", 0, "OFF"}, Case{"0", 0, "OFF"}, Case{"42", 42, " 42"},
                        Case{"126", 126, "126"}}) {
    TypeInto(M()->GetMixEnvMenuField(MixBase::kRepeats), c.typed);
    EXPECT_EQ(Patch(14), c.stored) << c.typed;
    EXPECT_EQ(Text(M()->GetMixEnvMenuField(MixBase::kRepeats)), c.shown) << c.typed;
  }
  // Two columns take no more than two digits; a longer text is held at 99.
  TypeInto(M()->GetTimeField(2), "77");
  EXPECT_EQ(Patch(2), 77);
  Page()->OnVruCtrlPtrValueChanged(M()->GetTimeField(2), "150");
  EXPECT_EQ(Patch(2), 99);
  EXPECT_EQ(Text(M()->GetTimeField(2)), "99");
  DragCtrl(M()->GetTimeField(0), 5);
  EXPECT_EQ(Patch(0), 15);
  DragCtrl(M()->GetMixEnvMenuField(MixBase::kRepeats), 100);
  EXPECT_EQ(Patch(14), 127);
  EXPECT_EQ(Text(M()->GetMixEnvMenuField(MixBase::kRepeats)), "INF");
  // The loop menu; its checked item writes nothing.
  SetPatch(15, 0);
  Refresh();
  AnswerMenu(6);
  ClickCtrl(M()->GetMixEnvMenuField(MixBase::kLoop));
  EXPECT_EQ(Patch(15), 5);
  EXPECT_EQ(Text(M()->GetMixEnvMenuField(MixBase::kLoop)), "1<->3");
  const auto log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].menu.items.size(), 7u);
  EXPECT_TRUE(log[0].menu.items[0].checked);
  // The mix fields take no typing.
  DoubleClickCtrl(M()->GetMixField(0, 0));
  EXPECT_FALSE(M()->GetMixField(0, 0)->IsTyping());
}

TEST_F(GfPpMixEnv, OneOscillatorLocksTheEditor)
{
  Show(0);
  const int x0 = X(2), y0 = Y(2);
  Press(WX(GFMixPointPx(x0)), WY(GFMixPointPy(y0, 2)));
  Move(WX(GFMixPointPx(x0) + 30), WY(GFMixPointPy(y0, 2)));
  Release(WX(GFMixPointPx(x0) + 30), WY(GFMixPointPy(y0, 2)));
  EXPECT_EQ(X(2), x0);
  ClickCtrl(M()->GetPointButton(2));
  EXPECT_EQ(editor_->mixEnvPoint_, -1);
  DoubleClickCtrl(M()->GetTimeField(0));
  EXPECT_FALSE(M()->GetTimeField(0)->IsTyping());
  DragCtrl(M()->GetTimeField(0), 5);
  EXPECT_EQ(Patch(0), 10);
  ClickCtrl(M()->GetMixEnvMenuField(MixBase::kLoop));
  EXPECT_TRUE(PlatHeadlessMenuLog().empty());
}

TEST_F(GfPpMixEnv, TabsAndMixEnvModLeadToTheirPages)
{
  Show(2, GfPpMixMode(kGFTabAmp));
  ClickCtrl(Page()->GetTabButton(kGFTabAmp));  // its own tab
  ClickCtrl(Page()->GetMixEnvButton(0));       // its own family
  Ticks(2);
  EXPECT_EQ(editor_->mode_, GfPpMixMode(kGFTabAmp));
  EXPECT_EQ(Page()->GetTabButton(kGFTabAmp)->GetValue(), 1);
  for (int tab : {kGFTabPitch, kGFTabFilter, kGFTabPan, kGFTabEnv1, kGFTabLfo1, kGFTabLfo2, kGFTabAmp}) {
    ClickCtrl(Page()->GetTabButton(tab));
    Ticks(2);
    EXPECT_EQ(editor_->mode_, GfPpMixMode(tab)) << tab;
    EXPECT_EQ(Page()->GetTabButton(tab)->GetValue(), 1) << tab;
    EXPECT_EQ(dynamic_cast<MixBase*>(Page())->GetSpec().mode, editor_->mode_) << tab;
  }
  ClickCtrl(Page()->GetMixEnvButton(1));
  Ticks(2);
  EXPECT_EQ(editor_->mode_, GfPpModMode(kGFTabAmp));
}
