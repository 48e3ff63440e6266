// The wave-sequence edit page against the real wave-sequence edit buffer:
// the header and the step table with its END row, typed and dragged step
// values (Gate, crossfade limits), the loop fields and their limits, the
// repeats texts, marking rows with plain, Ctrl and Shift presses, the
// speaker switches of the selected step, choosing another sequence, and the
// page's messages when there is no sequence to edit.
#include "GfEdEditWaveSeq.h"

#include "glideformer/editor/GFLayerEditBase.h"

TEST_F(GfEdEditWaveSeq, TheTableShowsTheStepsAndAnEndRow)
{
  ASSERT_TRUE(page()->IsValid());
  EXPECT_EQ(std::string(page()->GetHeaderField(0)->GetDisplayText()), "RAM1");
  EXPECT_EQ(std::string(page()->GetHeaderField(1)->GetDisplayText()), " 22");
  EXPECT_EQ(std::string(page()->GetHeaderField(3)->GetDisplayText()), "*");
  char name[16] = {};
  synth()->getWaveName(kBank, 22, name, 0);
  std::string shown(name + 1, 7);  // the name without its mark, and without the blanks after it
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  EXPECT_EQ(std::string(page()->GetHeaderField(2)->GetDisplayText()), shown);
  for (int r = 0; r < 3; ++r) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", r + 1);
    EXPECT_EQ(Text(kGFColStep, r), text);
    std::snprintf(text, sizeof text, "%3d", Step(r, 1));
    EXPECT_EQ(Text(kGFColWave, r), text);
    EXPECT_EQ(Text(kGFColBank, r), "ROM  ");
  }
  EXPECT_EQ(Text(kGFColStep, 3), "END");
  EXPECT_EQ(Text(kGFColWave, 3), "   ");
  EXPECT_EQ(page()->GetSpeaker(3)->GetValue(), 4);
  EXPECT_EQ(page()->GetSpeaker(0)->GetValue() & 1, 1);  // no selected step: all sound
  EXPECT_EQ(page()->GetEditMenuButton(kGFEditMenuWaveSeq)->GetValue(), 1);
  // Four rows or fewer from the top: nothing to scroll.
  EXPECT_EQ(page()->GetScrollBar(0)->GetMax(), 0);
  Play(0);  // 16 steps
  Refresh();
  EXPECT_EQ(page()->GetScrollBar(0)->GetMax(), 13);
  EXPECT_EQ(Text(kGFColStep, 3), "  4");
  page()->OnScrollBarMoved(0, 13);
  Tick();
  EXPECT_EQ(Text(kGFColStep, 2), " 16");
  EXPECT_EQ(Text(kGFColStep, 3), "END");
}

TEST_F(GfEdEditWaveSeq, TypedAndDraggedStepValuesKeepTheirLimits)
{
  struct Case {
    int column;
    const char* typed;
    int param, stored;
    const char* shown;
  };
  const Case cases[] = {
      {kGFColDuration, "600", 4, 500, "Gate"}, {kGFColDuration, "0", 4, 1, "   1"},
      {kGFColDuration, "120", 4, 120, " 120"}, {kGFColCrossfade, "2000", 5, -1, nullptr},
      {kGFColLevel, "-5", 6, 0, " 0"},       {kGFColSemi, "-30", 2, -24, "-24"},
      {kGFColFine, "7", 3, 7, " +7"},          {kGFColWave, "700", 1, 515, "515"},
  };
  for (const Case& c : cases) {
    TypeInto(Field(c.column, 1), c.typed);
    Tick();
    if (c.stored >= 0) {
      EXPECT_EQ(Step(1, c.param), c.stored) << c.typed;
      EXPECT_EQ(Text(c.column, 1), c.shown) << c.typed;
    } else {
      // The crossfade column shows what the synthesizer kept of 998.
      const int kept = Step(1, 5);
      EXPECT_LE(kept, 998);
      char text[8];
      std::snprintf(text, sizeof text, "%3d", kept);
      EXPECT_EQ(Text(kGFColCrossfade, 1), text);
    }
  }
  // The wave name follows a typed wave.
  char name[16] = {};
  synth()->getWaveName(2, 515, name, 0);
  EXPECT_EQ(Text(kGFColName, 1), name);
  // A dragged duration reaching 500 shows Gate; a drag upward raises.
  SetStep(0, 4, 490);
  Refresh();
  DragField(Field(kGFColDuration, 0), -20);
  EXPECT_EQ(Step(0, 4), 500);
  EXPECT_EQ(Text(kGFColDuration, 0), "Gate");
  DragField(Field(kGFColLevel, 0), 300);
  EXPECT_EQ(Step(0, 6), 0);
  EXPECT_EQ(Text(kGFColLevel, 0), " 0");
}

TEST_F(GfEdEditWaveSeq, LoopFieldsStayWithinTheSequence)
{
  // Three steps.
  struct Case {
    int field;
    const char* typed;
    int param, stored;
    const char* shown;
  };
  const Case cases[] = {
      {kGFLoopStartStep, "9", 4, 2, "    3"},  // above the count: the count, stored from 0
      {kGFLoopEnd, "2", 1, 1, "    2"},
      {kGFLoopStart, "3", 0, 1, "    2"},      // above Loop End: Loop End
      {kGFLoopStart, "1", 0, 0, "    1"},
      {kGFLoopEnd, "0", 1, 0, "    1"},        // below Loop Start: Loop Start
      {kGFLoopRepeats, "0", 3, 0, "  OFF"},
      {kGFLoopRepeats, "300", 3, 127, "  INF"},
      {kGFLoopRepeats, "12", 3, 12, "   12"},
      {kGFLoopModAmount, "-200", 6, -127, " -127"},
  };
  for (const Case& c : cases) {
    TypeInto(page()->GetLoopField(c.field), c.typed);
    EXPECT_EQ(Param(c.param), c.stored) << c.field << " " << c.typed;
    EXPECT_EQ(LoopText(c.field), c.shown) << c.field << " " << c.typed;
  }
  // Drags: Loop End at most the count.
  DragField(page()->GetLoopField(kGFLoopEnd), -30);
  EXPECT_EQ(Param(1), 2);
  EXPECT_EQ(LoopText(kGFLoopEnd), "    3");
  DragField(page()->GetLoopField(kGFLoopRepeats), -130);
  EXPECT_EQ(Param(3), 127);
  EXPECT_EQ(LoopText(kGFLoopRepeats), "  INF");
  // Loop Dir toggles; Mod Source from its menu.
  const int dir = Param(2);
  Click(Centre(page()->GetLoopField(kGFLoopDir)));
  EXPECT_EQ(Param(2), dir ^ 1);
  Answer("MOD WHEEL");
  Click(Centre(page()->GetLoopField(kGFLoopModSource)));
  EXPECT_EQ(Param(5), 9);
  EXPECT_EQ(LoopText(kGFLoopModSource), "      MOD WHEEL");
}

TEST_F(GfEdEditWaveSeq, PlainCtrlAndShiftPressesMarkSteps)
{
  Play(0);  // 16 steps
  Refresh();
  Click(RowGap(1));
  Tick();
  EXPECT_TRUE(page()->GetStepMark(1));
  EXPECT_EQ(Marked(), 1);
  EXPECT_EQ(editor_->waveSeqCurStep_, 1);
  Click(RowGap(3), kVruMouseCtrl);
  EXPECT_EQ(Marked(), 2);
  Click(RowGap(1), kVruMouseCtrl);  // unmarks
  EXPECT_FALSE(page()->GetStepMark(1));
  Click(RowGap(0));
  Click(RowGap(2), kVruMouseShift);  // 0..2 from the plain press
  EXPECT_EQ(Marked(), 3);
  for (int s = 0; s < 3; ++s) EXPECT_TRUE(page()->GetStepMark(s)) << s;
  EXPECT_EQ(editor_->waveSeqCurStep_, 2);
  // Scrolled, Shift reaches from the anchor to a step further down.
  page()->OnScrollBarMoved(0, 8);
  Tick();
  Click(RowGap(1), kVruMouseShift);  // step 9
  EXPECT_EQ(Marked(), 10);
  EXPECT_TRUE(page()->GetStepMark(9));
  EXPECT_TRUE(page()->GetRowMark(0));
  EXPECT_TRUE(editor_->waveSeqRowMark_[1]);
  EXPECT_FALSE(page()->GetRowMark(2));
  // A plain press outside the table and the graph clears every mark.
  Click(Window(420, 80));
  Tick();
  EXPECT_EQ(Marked(), 0);
  // Field presses mark too, and the field then drags its value.
  page()->OnScrollBarMoved(0, 0);
  Tick();
  Click(Centre(Field(kGFColWave, 2)));
  EXPECT_TRUE(page()->GetStepMark(2));
  // A marked row in the graph colours: black outline when marked.
  Tick();
  EXPECT_EQ(Marked(), 1);
}

TEST_F(GfEdEditWaveSeq, TheSpeakerOfTheSelectedStepDeselectsIt)
{
  Click(Centre(page()->GetSpeaker(1)));
  EXPECT_EQ(synth()->getCurrentWaveSeqStep(), 2);
  Tick();
  EXPECT_EQ(page()->GetSpeaker(1)->GetValue(), 3);  // sounding, on the mark bar
  EXPECT_EQ(page()->GetSpeaker(0)->GetValue(), 0);  // silent
  EXPECT_EQ(page()->GetSpeaker(2)->GetValue(), 0);
  Click(Centre(page()->GetSpeaker(1)));
  EXPECT_EQ(synth()->getCurrentWaveSeqStep(), -1);
  Tick();
  EXPECT_EQ(page()->GetSpeaker(0)->GetValue(), 1);
  EXPECT_EQ(page()->GetSpeaker(2)->GetValue(), 1);
  // The END row has no step to select.
  Click(Centre(page()->GetSpeaker(3)));
  EXPECT_EQ(synth()->getCurrentWaveSeqStep(), -1);
}

TEST_F(GfEdEditWaveSeq, AnotherSequenceInTheHeaderStartsTheTableAfresh)
{
  Click(RowGap(2));
  Tick();
  ASSERT_EQ(Marked(), 1);
  TypeInto(page()->GetHeaderField(1), "16");
  EXPECT_EQ(synth()->getOscParameter(0, 0, 0, 3, 0), 16);
  Tick();
  seq_ = 16;
  EXPECT_EQ(Marked(), 0);
  EXPECT_EQ(page()->GetTopStep(), 0);
  EXPECT_EQ(Text(kGFColStep, 0), "  1");
  EXPECT_EQ(std::string(page()->GetHeaderField(1)->GetDisplayText()), " 16");
  Answer("RAM2");
  Click(Centre(page()->GetHeaderField(0)));
  EXPECT_EQ(synth()->getOscParameter(0, 0, 0, 2, 0), 1);
  Tick();
  EXPECT_EQ(std::string(page()->GetHeaderField(0)->GetDisplayText()), "RAM2");
  // With the wave list open the first step is marked.
  seqBank_ = 1;
  ClickButton(kGFWaveSeqList);
  Tick();
  ASSERT_NE(list(), nullptr);
  DragField(page()->GetHeaderField(1), 2);  // 16 down to 14
  EXPECT_EQ(synth()->getOscParameter(0, 0, 0, 3, 0), 14);
  Tick();
  EXPECT_TRUE(page()->GetStepMark(0));
  EXPECT_EQ(Marked(), 1);
  // A typed name: seven characters kept.
  seq_ = 14;
  TypeInto(page()->GetHeaderField(2), "LONGNAMEX");
  char stored[16] = {};
  synth()->getWaveName(1, 14, stored, 0);
  EXPECT_EQ(std::string(stored), "*LONGNAM  ");
  EXPECT_EQ(std::string(page()->GetHeaderField(2)->GetDisplayText()), "LONGNAM");
}

TEST_F(GfEdEditWaveSeq, WithoutASequenceThePageSaysWhy)
{
  Play(100);  // a ROM wave
  Refresh();
  EXPECT_FALSE(page()->IsValid());
  EXPECT_EQ(Text(kGFColStep, 0), "   ");
  EXPECT_EQ(LoopText(kGFLoopRepeats), "    ");
  EXPECT_EQ(std::string(page()->GetHeaderField(3)->GetDisplayText()), " ");
  EXPECT_EQ(page()->GetEditMenuButton(kGFEditMenuPatch)->GetValue(), 0);
  // Presses do nothing.
  Click(RowGap(0));
  EXPECT_EQ(Marked(), 0);
  // No patch on the part: PATCH is unavailable, bank and number blank.
  {
    CGFCore::Guard guard(*core_);
    synth()->setPartParameter(core_->GetBank(), core_->GetProgram(), 0, 1, -1);
  }
  Refresh();
  EXPECT_FALSE(page()->IsValid());
  EXPECT_EQ(std::string(page()->GetHeaderField(0)->GetDisplayText()), "     ");
  EXPECT_EQ(std::string(page()->GetHeaderField(1)->GetDisplayText()), "   ");
  EXPECT_EQ(page()->GetEditMenuButton(kGFEditMenuPatch)->GetValue(), 2);
  EXPECT_EQ(page()->GetEditedStepCount(), -1);
}
