// The wave-sequence page's graph against the real edit buffer: its scroll
// range, zoom through the buttons, handle drags on the screen writing level,
// duration and crossfade, the graph following a step chosen in the table,
// and the insertion point chosen in the graph.
#include "GfEdEditWaveSeq.h"

namespace {

class GfEdEditWaveSeqGraph : public GfEdEditWaveSeq {
 protected:
  // Page x where step k starts, with the graph scrolled as the editor says.
  int StepX(int k)
  {
    const CGFWaveSeqGraph& g = page()->GetGraph();
    int x = 11 - editor_->waveSeqValue_[1];
    for (int i = 0; i < k; ++i) x += GFTrunc(g.Width(Step(i, 4)));
    return x;
  }
  // The level handle's centre of step k.
  Point LevelHandle(int k)
  {
    GFSeqStep steps[3];
    for (int i = 0; i < 3 && i < Count(); ++i) {
      steps[i].duration = Step(i, 4);
      steps[i].crossfade = Step(i, 5);
      steps[i].level = Step(i, 6);
    }
    const GFStepShape s = page()->GetGraph().Shape(steps, k);
    return Window(StepX(k) + GFTrunc((static_cast<float>(s.rL) + s.W - s.R) / 2.0f), 221 - Step(k, 6));
  }
  CVruCtrlScrollBar* Bar() { return page()->GetScrollBar(1); }
};

}  // namespace

TEST_F(GfEdEditWaveSeqGraph, GateStepsScrollAndShortOnesDoNot)
{
  for (int s = 0; s < 3; ++s) {
    SetStep(s, 4, 40);
    SetStep(s, 5, 0);
  }
  Refresh();
  EXPECT_EQ(Bar()->GetMax(), 0);
  for (int s = 0; s < 3; ++s) SetStep(s, 4, 500);
  Refresh();
  // 3 x 930 pixels from x 11, the last step without crossfade.
  EXPECT_EQ(Bar()->GetMax(), 11 + 2790 + 2 - 475);
  EXPECT_EQ(Bar()->GetParam().lineStep, 15);
  EXPECT_EQ(Text(kGFColDuration, 2), "Gate");
  // Scrolling moves the steps; a value beyond the end comes back.
  page()->OnScrollBarMoved(1, 930);
  Tick();
  EXPECT_EQ(editor_->waveSeqValue_[1], 930);
  EXPECT_NEAR(editor_->waveSeqScrollRatio_, 930.0 / Bar()->GetMax(), 1e-4);
}

TEST_F(GfEdEditWaveSeqGraph, ZoomButtonsStopAtTheirEndsAndKeepThePosition)
{
  for (int s = 0; s < 3; ++s) SetStep(s, 4, 500);
  Refresh();
  page()->OnScrollBarMoved(1, Bar()->GetMax() / 2);
  Tick();
  for (int i = 0; i < 5; ++i) {
    ClickButton(kGFWaveSeqZoomIn);
    Tick();
  }
  EXPECT_EQ(page()->GetGraph().zoom, -3);
  EXPECT_EQ(editor_->waveSeqZoomLevel_, -3);
  EXPECT_EQ(page()->GetEditButton(kGFWaveSeqZoomIn)->GetValue(), 1);
  EXPECT_FLOAT_EQ(editor_->waveSeqView_[1], 930.0f * 8);
  EXPECT_NEAR(static_cast<double>(Bar()->GetValue()) / Bar()->GetMax(), 0.5, 0.01);
  for (int i = 0; i < 12; ++i) {
    ClickButton(kGFWaveSeqZoomOut);
    Tick();
  }
  EXPECT_EQ(page()->GetGraph().zoom, 7);
  EXPECT_EQ(page()->GetEditButton(kGFWaveSeqZoomOut)->GetValue(), 1);
  EXPECT_EQ(page()->GetEditButton(kGFWaveSeqZoomIn)->GetValue(), 0);
  // 3 Gate steps of 7 pixels fit: nothing to scroll.
  EXPECT_EQ(Bar()->GetMax(), 0);
  // The zoom outlives the page; a program change puts it back.
  SwitchTo(kGFModeEditPerf);
  SwitchTo(kGFModeEditWaveSeq);
  Tick();
  EXPECT_EQ(page()->GetGraph().zoom, 7);
}

TEST_F(GfEdEditWaveSeqGraph, HandleDragsWriteLevelDurationAndCrossfade)
{
  SetStep(0, 4, 100);
  SetStep(0, 5, 0);
  SetStep(0, 6, 50);
  Refresh();
  const Point level = LevelHandle(0);
  Press(level);
  EXPECT_EQ(page()->GetDragKind(), kGFDragLevel);
  EXPECT_EQ(page()->GetDragStep(), 0);
  // 10 pixels up from level 50: 220 - y for a whole pixel, so 59.
  Move(level.first, level.second - 10);
  EXPECT_EQ(Step(0, 6), 59);
  EXPECT_EQ(Text(kGFColLevel, 0), "59");
  Move(level.first, level.second - 300);
  EXPECT_EQ(Step(0, 6), 99);
  Move(level.first, level.second + 300);
  EXPECT_EQ(Step(0, 6), 0);
  Release(level);
  EXPECT_EQ(page()->GetDragKind(), kGFDragNone);
  // Shift moves a tenth as fast.
  SetStep(0, 6, 50);
  Refresh();
  const Point again = LevelHandle(0);
  Press(again);
  for (int i = 1; i <= 20; ++i) Move(again.first, again.second - i, kVruMouseShift);
  Release(again);
  // 2 pixels as the tenths add up: 51 or 52.
  EXPECT_GE(Step(0, 6), 51);
  EXPECT_LE(Step(0, 6), 52);
  // The duration handle at the middle of the step's end.
  Refresh();
  const Point duration = Window(StepX(1), GFTrunc(222.0f - (Step(0, 6) + 1) / 2.0f));
  Press(duration);
  EXPECT_EQ(page()->GetDragKind(), kGFDragDuration);
  Move(duration.first + 2000, duration.second);
  EXPECT_EQ(Step(0, 4), 500);
  EXPECT_EQ(Text(kGFColDuration, 0), "Gate");
  Move(duration.first - 2000, duration.second);
  EXPECT_EQ(Step(0, 4), 1);
  Release(duration);
  // The crossfade handle on the baseline at the step's end.
  SetStep(0, 4, 100);
  Refresh();
  const Point crossfade = Window(StepX(1), 221);
  Press(crossfade);
  EXPECT_EQ(page()->GetDragKind(), kGFDragCrossfade);
  Move(crossfade.first + 3000, crossfade.second);
  Release(crossfade);
  const int kept = Step(0, 5);
  EXPECT_LE(kept, 998);
  EXPECT_GT(kept, 0);
  char text[8];
  std::snprintf(text, sizeof text, "%3d", kept);
  EXPECT_EQ(Text(kGFColCrossfade, 0), text);
}

TEST_F(GfEdEditWaveSeqGraph, AStepChosenInTheTableComesIntoView)
{
  Play(0);  // 16 steps
  for (int s = 0; s < 16; ++s) SetStep(s, 4, 300);
  Refresh();
  ASSERT_GT(Bar()->GetMax(), 0);
  EXPECT_EQ(editor_->waveSeqValue_[1], 0);
  Click(RowGap(0));  // step 1 is shown: the graph stays
  Tick();
  EXPECT_EQ(editor_->waveSeqValue_[1], 0);
  page()->OnScrollBarMoved(0, 12);
  Tick();
  Click(RowGap(3));  // step 16, far right
  Tick();
  const int scrolled = editor_->waveSeqValue_[1];
  EXPECT_GT(scrolled, 0);
  EXPECT_EQ(Bar()->GetValue(), scrolled);
  // The chosen step's handles now lie in the graph.
  EXPECT_LT(StepX(15), 476);
  // Scrolled back to show step 15 at x 100, a press on its body selects it in
  // the table, which scrolls to show it.
  page()->OnScrollBarMoved(1, editor_->waveSeqValue_[1] + StepX(14) - 100);
  Tick();
  ASSERT_EQ(StepX(14), 100);
  Click(Window(120, 216));
  Tick();
  EXPECT_TRUE(page()->GetStepMark(14));
  EXPECT_EQ(Marked(), 1);
  EXPECT_EQ(page()->GetTopStep(), 12);
  EXPECT_TRUE(page()->GetRowMark(2));
}

TEST_F(GfEdEditWaveSeqGraph, InsertModeChoosesTheInsertionPointInTheGraph)
{
  for (int s = 0; s < 3; ++s) {
    SetStep(s, 4, 50);
    SetStep(s, 5, 0);
  }
  Refresh();
  ClickButton(kGFWaveSeqList);
  Tick();
  ASSERT_NE(list(), nullptr);
  ClickModeLed(kGFWaveListInsert);
  Tick();
  // Nearest the end of the third step: before the fourth (the END position).
  Click(Window(StepX(3) - 2, 150));
  Tick();
  EXPECT_EQ(editor_->waveSeqCurStep_, 3);
  EXPECT_TRUE(page()->GetStepMark(3));
  // Left of the middle of the first step's top edge: before the first.
  Click(Window(StepX(0) + 5, 150));
  Tick();
  EXPECT_EQ(editor_->waveSeqCurStep_, 0);
  // A white bar marks the point.
  const uint32_t bar = PixelAt(kGFLowerX + StepX(0), kGFLowerY + 150);
  for (int shift : {0, 8, 16}) EXPECT_GE((bar >> shift) & 0xFFu, 0xF0u) << std::hex << bar;
}
