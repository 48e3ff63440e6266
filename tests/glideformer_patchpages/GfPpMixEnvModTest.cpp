// The mix-envelope modulation pages: rows in use by structure, the graph's
// bars pressed and dragged (scale ends, Shift, the run past an end, the X
// over Y overlap), the envelope-1 page's swapped press and double click, the
// source menus, typed and dragged amounts, and the MIXENV button.
#include "GfPpFixture.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"

namespace {

using ModBase = CGFEditPatchMixEnvModBase;

class GfPpMixEnvMod : public GfPpFixture {
 protected:
  ModBase* M() { return dynamic_cast<ModBase*>(editor_->GetLowerPage()); }
  void Refresh()
  {
    editor_->RequestRefreshAll(false);
    Tick();
  }
  void Show(int structure, int tab = kGFTabAmp)
  {
    ShowPatch(GfPpModMode(tab), 3, 5, 0);
    SetPatch(kPatchStructure, structure);
    for (int r = 0; r < 4; ++r) {
      SetPatch(16 + 2 * r, r + 1);
      SetPatch(17 + 2 * r, 10 * (r + 1));
    }
    Refresh();
  }
  int Amount(int row) { return Patch(17 + 2 * row); }
  // A press and release at page (x, y).
  void Poke(int x, int y)
  {
    Press(WX(x), WY(y));
    Release(WX(x), WY(y));
  }
};

}  // namespace

TEST_F(GfPpMixEnvMod, RowsInUseFollowTheStructure)
{
  Show(2);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(Text(M()->GetAmountField(r)), "   " + std::string("+") + std::to_string(10 * (r + 1)));
    EXPECT_EQ(Value(M()->GetAmountField(r)), 100 * (r + 1));
  }
  EXPECT_EQ(Text(M()->GetSourceField(0)), "CENTERED KBD");
  EXPECT_EQ(Page()->GetMixEnvButton(1)->GetValue(), 1);
  SetPatch(17, -1);
  SetPatch(kPatchStructure, 1);
  Refresh();
  EXPECT_EQ(Text(M()->GetAmountField(0)), "    -1");
  EXPECT_EQ(Text(M()->GetAmountField(2)), "   ");
  EXPECT_EQ(Value(M()->GetAmountField(2)), -10);
  EXPECT_EQ(Text(M()->GetSourceField(3)), "   ");
  SetPatch(kPatchStructure, 0);
  Refresh();
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(Text(M()->GetAmountField(r)), "   ") << r;
    EXPECT_EQ(Text(M()->GetSourceField(r)), "   ") << r;
  }
  // One oscillator: no menu, no typing, no graph.
  ClickCtrl(M()->GetSourceField(0));
  EXPECT_TRUE(PlatHeadlessMenuLog().empty());
  DoubleClickCtrl(M()->GetAmountField(0));
  EXPECT_FALSE(M()->GetAmountField(0)->IsTyping());
  Poke(470, 70);
  EXPECT_EQ(Amount(0), -1);
}

TEST_F(GfPpMixEnvMod, APressOnABarSetsItsAmountFromThePosition)
{
  Show(2);
  struct Case {
    int row, x, y, amount;
  };
  const Case cases[] = {
      {0, 423, 70, 0},    {0, 424, 70, 2},     {0, 473, 70, 126},  {0, 474, 70, 127},   {0, 476, 70, 127},
      {0, 372, 70, -126}, {1, 450, 90, 68},    {1, 380, 81, -107}, {2, 430, 96, -39},   {2, 430, 30, 126},
      {2, 430, 29, 127},  {2, 430, 131, -126}, {3, 410, 40, 101},  {3, 410, 133, -127}, {0, 430, 70, 17},
  };
  for (const Case& c : cases) {
    Poke(c.x, c.y);
    EXPECT_EQ(Amount(c.row), c.amount) << c.row << " at " << c.x << "," << c.y;
  }
  Tick();
  char text[16];
  FormatNumberText(17, text, 6);
  EXPECT_EQ(Text(M()->GetAmountField(0)), text);
}

TEST_F(GfPpMixEnvMod, DraggingRunsPastTheEndsAndShiftMovesATenth)
{
  Show(2);
  Press(WX(423), WY(70));
  EXPECT_EQ(M()->GetDragBar(), 0);
  Move(WX(400), WY(70));
  EXPECT_EQ(Amount(0), -57);
  Move(WX(300), WY(70));
  EXPECT_EQ(Amount(0), -127);
  Move(WX(360), WY(70));  // still past the end
  EXPECT_EQ(Amount(0), -127);
  Move(WX(423), WY(70));
  EXPECT_EQ(Amount(0), 0);
  Move(WX(433), WY(70), kVruMouseShift);
  EXPECT_EQ(Amount(0), 2);
  Move(WX(443), WY(70));
  EXPECT_EQ(Amount(0), 27);
  Release(WX(443), WY(70));
  EXPECT_EQ(M()->GetDragBar(), -1);
  // Y bars follow the pointer's height; 80 is their middle.
  Press(WX(430), WY(100));
  EXPECT_EQ(Amount(2), -49);
  Move(WX(500), WY(80));
  EXPECT_EQ(Amount(2), 0);
  Move(WX(500), WY(60));
  EXPECT_EQ(Amount(2), 50);
  Release(WX(500), WY(60));
}

TEST_F(GfPpMixEnvMod, WhereXAndYOverlapAPressTakesXADoubleClickY)
{
  Show(2);
  const int y1 = Amount(2);
  Press(WX(430), WY(70));
  Release(WX(430), WY(70));
  EXPECT_EQ(Amount(0), 17);
  PlatHeadlessPress(window_, 0, WX(430), WY(70));  // the double click
  EXPECT_EQ(M()->GetDragBar(), 2);
  EXPECT_EQ(Amount(2), y1);  // set up, not changed
  Move(WX(430), WY(60));
  EXPECT_EQ(Amount(2), 50);
  Release(WX(430), WY(60));
  // Two oscillators: only the X bars react.
  SetPatch(kPatchStructure, 1);
  Refresh();
  const int y2 = Amount(3);
  Poke(410, 40);
  EXPECT_EQ(Amount(3), y2);
}

TEST_F(GfPpMixEnvMod, TheEnvelopeOnePageSwapsPressAndDoubleClick)
{
  Show(2, kGFTabEnv1);
  const int x1 = Amount(0);
  Press(WX(450), WY(70));
  EXPECT_EQ(M()->GetDragBar(), 0);
  EXPECT_EQ(Amount(0), x1);  // the press only grabs
  Move(WX(460), WY(70));
  EXPECT_EQ(Amount(0), 93);  // the amount follows from the first move
  Release(WX(460), WY(70));
  // The double click sets the bar from the pressed position.
  DoubleClick(WX(440), WY(100));  // Y1 zone
  EXPECT_EQ(Amount(2), -49);
}

TEST_F(GfPpMixEnvMod, SourcesAndAmountsByMenuTypingAndDragging)
{
  Show(2, kGFTabFilter);
  AnswerMenu(2);  // the source already shown: nothing written, still consumed
  ClickCtrl(M()->GetSourceField(0));
  EXPECT_EQ(Patch(16), 1);
  const auto log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].menu.items[1].checked);
  AnswerMenu(13);
  ClickCtrl(M()->GetSourceField(3));
  EXPECT_EQ(Patch(22), 12);
  Tick();
  EXPECT_EQ(Text(M()->GetSourceField(3)), "MOD PEDAL");
  TypeInto(M()->GetAmountField(1), "300");
  EXPECT_EQ(Amount(1), 127);
  EXPECT_EQ(Text(M()->GetAmountField(1)), "  +127");
  TypeInto(M()->GetAmountField(2), "-64");
  EXPECT_EQ(Amount(2), -64);
  EXPECT_EQ(Text(M()->GetAmountField(2)), "   -64");
  // Dragged fields: one per pixel, and with Shift one per ten pixels.
  DragCtrl(M()->GetAmountField(0), 5);
  EXPECT_EQ(Amount(0), 15);
  DragCtrl(M()->GetAmountField(0), 25, kVruMouseShift);
  EXPECT_EQ(Amount(0), 17);
}

TEST_F(GfPpMixEnvMod, MixEnvLeadsBackAndTheTabsStayInTheFamily)
{
  Show(2, kGFTabPitch);
  ClickCtrl(Page()->GetMixEnvButton(1));  // its own family: nothing
  ClickCtrl(Page()->GetTabButton(kGFTabPitch));
  Ticks(2);
  EXPECT_EQ(editor_->mode_, GfPpModMode(kGFTabPitch));
  ClickCtrl(Page()->GetTabButton(kGFTabLfo1));
  Ticks(2);
  EXPECT_EQ(editor_->mode_, GfPpModMode(kGFTabLfo1));
  ClickCtrl(Page()->GetMixEnvButton(0));
  Ticks(2);
  EXPECT_EQ(editor_->mode_, GfPpMixMode(kGFTabLfo1));
}
