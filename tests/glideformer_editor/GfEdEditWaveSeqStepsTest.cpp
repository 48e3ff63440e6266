// The wave-sequence page's step menu, wave list and audition against the
// real wave-sequence edit buffer: what INSERT puts where, when INSERT and
// DELETE are offered, what the wave list's APPLY does in INSERT and in
// REPLACE mode, the mode changes at the ends (empty and full), and the
// audition of steps and list items under the core lock.
#include "GfEdEditWaveSeq.h"

namespace {

class GfEdEditWaveSeqSteps : public GfEdEditWaveSeq {
 protected:
  // Right press on a row's gap, answering the menu with text (empty: dismiss).
  void StepMenu(int row, const std::string& answer, unsigned mods = 0)
  {
    Answer(answer);
    RightClick(RowGap(row), mods);
  }
  // The INSERT and DELETE items the last step menu offered.
  std::pair<bool, bool> Offered()
  {
    const auto log = PlatHeadlessMenuLog();
    EXPECT_FALSE(log.empty());
    if (log.empty()) return {false, false};
    const PlatMenu& m = log.back().menu;
    return {m.items[0].enabled, m.items[1].enabled};
  }
  size_t MenusShown() { return PlatHeadlessMenuLog().size(); }
  void OpenList()
  {
    ClickButton(kGFWaveSeqList);
    Tick();
    ASSERT_NE(list(), nullptr);
    ASSERT_EQ(list()->GetKind(), kGFListWave);
  }
};

}  // namespace

TEST_F(GfEdEditWaveSeqSteps, InsertCopiesANeighbourWithTheNextOrPreviousWave)
{
  SetStep(0, 1, 32);
  SetStep(1, 1, 515);
  SetStep(2, 1, 200);
  Refresh();
  const int d0 = Step(0, 4), d1 = Step(1, 4), l1 = Step(1, 6);
  // On the first row: a copy of the first step, the previous wave (32 stays).
  StepMenu(0, "INSERT");
  EXPECT_EQ(Offered(), std::make_pair(true, true));
  ASSERT_EQ(Count(), 4);
  EXPECT_EQ(Step(0, 1), 32);
  EXPECT_EQ(Step(0, 4), d0);
  // On the third row (now the 515 step): a copy of the step above, 515 stays.
  Tick();
  StepMenu(2, "INSERT");
  ASSERT_EQ(Count(), 5);
  EXPECT_EQ(Step(2, 1), 33);  // after the copy of step 0 (wave 32): 33
  Tick();
  StepMenu(3, "INSERT");
  ASSERT_EQ(Count(), 6);
  EXPECT_EQ(Step(3, 1), 34);
  // Step 4 is the 515 one; inserting before step 5 (wave 200) copies it.
  page()->OnScrollBarMoved(0, 2);
  Tick();
  StepMenu(3, "INSERT");  // step 5
  ASSERT_EQ(Count(), 7);
  EXPECT_EQ(Step(5, 1), 515);
  EXPECT_EQ(Step(5, 4), d1);
  EXPECT_EQ(Step(5, 6), l1);
  // A right press on a field of a row opens the menu for that row as well.
  Answer("INSERT");
  RightClick(Centre(Field(kGFColLevel, 1)));
  ASSERT_EQ(Count(), 8);
  // The END row appends a copy of the last step.
  page()->OnScrollBarMoved(0, 5);
  Tick();
  ASSERT_EQ(Text(kGFColStep, 3), "END");
  StepMenu(3, "INSERT");
  EXPECT_EQ(Offered(), std::make_pair(true, false));
  ASSERT_EQ(Count(), 9);
  EXPECT_EQ(Step(8, 1), 201);
}

TEST_F(GfEdEditWaveSeqSteps, AnEmptySequenceGetsTheFirstStepsDefaults)
{
  Empty();
  Refresh();
  EXPECT_EQ(Text(kGFColStep, 0), "END");
  EXPECT_EQ(Text(kGFColStep, 1), "   ");
  // Zoom has nothing to act on.
  ClickButton(kGFWaveSeqZoomIn);
  EXPECT_EQ(page()->GetGraph().zoom, 0);
  EXPECT_EQ(page()->GetEditButton(kGFWaveSeqZoomIn)->GetValue(), 1);  // its unavailable look
  StepMenu(0, "INSERT");
  EXPECT_EQ(Offered(), std::make_pair(true, false));
  ASSERT_EQ(Count(), 1);
  const int expected[7] = {2, 32, 0, 0, 24, 24, 99};
  for (int p = 1; p < 7; ++p) EXPECT_EQ(Step(0, p), expected[p]) << p;
}

TEST_F(GfEdEditWaveSeqSteps, TwoMarkedStepsCanOnlyBeDeleted)
{
  Play(16);  // five steps
  Refresh();
  const int wave4 = Step(4, 1);
  // A row below the END row opens no menu.
  page()->OnScrollBarMoved(0, 3);
  Tick();
  ASSERT_EQ(Text(kGFColStep, 2), "END");
  const size_t before = MenusShown();
  RightClick(RowGap(3));
  EXPECT_EQ(MenusShown(), before);
  page()->OnScrollBarMoved(0, 1);
  Tick();
  Click(RowGap(2));                 // step 3
  Click(RowGap(3), kVruMouseCtrl);  // step 4
  ASSERT_EQ(Marked(), 2);
  StepMenu(3, "DELETE");  // a marked row keeps the marks
  EXPECT_EQ(Offered(), std::make_pair(false, true));
  ASSERT_EQ(Count(), 3);
  // The lowest deleted position: now the END position, so the new last step is marked.
  EXPECT_EQ(Marked(), 1);
  EXPECT_TRUE(page()->GetStepMark(2));
  EXPECT_EQ(editor_->waveSeqCurStep_, 2);
  Tick();
  EXPECT_EQ(page()->GetTopStep(), 0);
  EXPECT_NE(Step(2, 1), wave4);
  // A refused INSERT (two marked) writes nothing; a dismissed menu neither.
  Click(RowGap(0));
  Click(RowGap(1), kVruMouseCtrl);
  StepMenu(1, "INSERT");
  EXPECT_EQ(Count(), 3);
  StepMenu(1, "");
  EXPECT_EQ(Count(), 3);
}

TEST_F(GfEdEditWaveSeqSteps, AFullSequenceOffersNoInsertAndTheListReplaces)
{
  Grow(255);
  Refresh();
  page()->OnScrollBarMoved(0, 252);
  Tick();
  EXPECT_EQ(Text(kGFColStep, 2), "255");
  EXPECT_EQ(Text(kGFColStep, 3), "END");
  StepMenu(2, "INSERT");
  EXPECT_EQ(Offered(), std::make_pair(false, true));
  EXPECT_EQ(Count(), 255);
  StepMenu(3, "INSERT");  // the END row of a full sequence
  EXPECT_EQ(Offered(), std::make_pair(false, false));
  EXPECT_EQ(Count(), 255);
  // Below the last row of the table: no menu.
  const size_t before = MenusShown();
  RightClick(Window(190, 62 + 12 * 4 + 2));
  EXPECT_EQ(MenusShown(), before);
  // The wave list opens in REPLACE mode; in INSERT mode it has nothing to apply.
  OpenList();
  EXPECT_EQ(editor_->GetWaveListMode(), kGFWaveListReplace);
  EXPECT_EQ(list()->GetWaveListModeField(), kGFWaveListReplace);
  EXPECT_EQ(list()->GetButton(0)->GetValue(), 0);
  ClickModeLed(kGFWaveListInsert);
  EXPECT_EQ(list()->GetButton(0)->GetValue(), 2);
  EXPECT_EQ(list()->GetButton(1)->GetValue(), 2);
}

TEST_F(GfEdEditWaveSeqSteps, TheWaveListReplacesMarkedStepsOrInsertsAStep)
{
  Play(0);  // 16 steps
  Refresh();
  Click(RowGap(2));
  OpenList();
  EXPECT_EQ(editor_->GetWaveListMode(), kGFWaveListReplace);
  // The list opens at the wave of the current step, which alone stays marked.
  EXPECT_EQ(list()->GetSelected(), Step(2, 1) - 32);
  Click(RowGap(1), kVruMouseCtrl);
  ASSERT_EQ(Marked(), 2);
  EXPECT_EQ(std::string(list()->GetItemText(0)).substr(0, 4), "032:");
  // REPLACE: APPLY writes the chosen wave into both marked steps.
  list()->SelectItem(68);
  ClickListButton(0);
  EXPECT_EQ(Step(1, 1), 100);
  EXPECT_EQ(Step(2, 1), 100);
  EXPECT_EQ(Count(), 16);
  // INSERT: one insertion point; APPLY inserts the chosen wave there.
  ClickModeLed(kGFWaveListInsert);
  EXPECT_EQ(editor_->GetWaveListMode(), kGFWaveListInsert);
  Tick();
  EXPECT_TRUE(page()->IsInsertMode());
  EXPECT_EQ(Marked(), 1);
  const int point = editor_->waveSeqCurStep_;
  list()->SelectItem(10);
  ClickListButton(0);
  ASSERT_EQ(Count(), 17);
  EXPECT_EQ(Step(point, 1), 42);
  // OK inserts and closes; closing puts the list mode back to REPLACE.
  ClickListButton(1);
  EXPECT_EQ(Count(), 18);
  Tick();
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(editor_->GetWaveListMode(), kGFWaveListReplace);
  EXPECT_EQ(page()->GetEditButton(kGFWaveSeqList)->GetValue(), 0);
}

TEST_F(GfEdEditWaveSeqSteps, InsertModeMarksInsertionPointsAndTheEndAppends)
{
  OpenList();
  ClickModeLed(kGFWaveListInsert);
  Tick();
  // In INSERT mode the rows are insertion points 6 pixels higher; the END
  // position after the last step is one of them.
  Click(Window(190, 56 + 12 * 3 + 3));
  Tick();
  EXPECT_TRUE(page()->GetStepMark(3));
  EXPECT_EQ(editor_->waveSeqCurStep_, 3);
  list()->SelectItem(5);
  ClickListButton(0);
  ASSERT_EQ(Count(), 4);
  EXPECT_EQ(Step(3, 1), 37);
  // The lower half of a field's row is the point below it.
  const Point f = Centre(Field(kGFColLevel, 0));
  Click(f.first, f.second + 3);
  EXPECT_EQ(editor_->waveSeqCurStep_, 1);
  Click(f.first, f.second - 3);
  EXPECT_EQ(editor_->waveSeqCurStep_, 0);
  // Ctrl and Shift act as plain presses: one insertion point.
  Click(Window(190, 56 + 12 * 2 + 3), kVruMouseCtrl);
  Click(Window(190, 56 + 12 * 3 + 3), kVruMouseShift);
  EXPECT_EQ(Marked(), 1);
  EXPECT_EQ(editor_->waveSeqCurStep_, 3);
  // Deleting every step while the list replaces switches it to INSERT.
  ClickModeLed(kGFWaveListReplace);
  Tick();
  for (int r = 0; r < 4; ++r) Click(RowGap(r), r == 0 ? 0u : static_cast<unsigned>(kVruMouseCtrl));
  ASSERT_EQ(Marked(), 4);
  StepMenu(0, "DELETE");
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(editor_->GetWaveListMode(), kGFWaveListInsert);
  EXPECT_EQ(list()->GetWaveListModeField(), kGFWaveListInsert);
  // With nothing to replace, an empty sequence's APPLY inserts.
  Tick();
  EXPECT_EQ(list()->GetButton(0)->GetValue(), 0);
}

TEST_F(GfEdEditWaveSeqSteps, StepsAndListItemsSoundWhileHeld)
{
  // The audition toggle is off: a step row is silent.
  Press(RowGap(1));
  EXPECT_FALSE(synth()->isAuditionActive());
  Release(RowGap(1));
  ClickButton(kGFWaveSeqAudition);
  EXPECT_TRUE(editor_->waveSeqButton4_);
  EXPECT_EQ(page()->GetEditButton(kGFWaveSeqAudition)->GetValue(), 1);
  Press(RowGap(1));
  EXPECT_TRUE(synth()->isAuditionActive());
  EXPECT_TRUE(page()->IsAuditioning());
  Release(RowGap(1));
  EXPECT_FALSE(synth()->isAuditionActive());
  EXPECT_FALSE(page()->IsAuditioning());
  // A field press sounds too; the field's release stops it.
  const Point f = Centre(Field(kGFColWave, 0));
  Press(f);
  EXPECT_TRUE(synth()->isAuditionActive());
  Release(f);
  EXPECT_FALSE(synth()->isAuditionActive());
  // List items sound whatever the toggle.
  ClickButton(kGFWaveSeqAudition);
  EXPECT_FALSE(editor_->waveSeqButton4_);
  OpenList();
  const int item = list()->GetTop() + 3;
  Press(ItemPoint(item));
  EXPECT_TRUE(synth()->isAuditionActive());
  EXPECT_EQ(list()->GetSelected(), item);
  Release(ItemPoint(item));
  EXPECT_FALSE(synth()->isAuditionActive());
}
