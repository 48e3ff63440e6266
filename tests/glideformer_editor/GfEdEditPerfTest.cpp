// The performance edit page against the real synthesizer's performance edit
// buffer: the part rows, choosing a part's patch by drag, typing, the bank
// menu and the patch list (with its audition), muting and soloing, the
// edit-menu buttons, and the navigation by double click.
#include "GfEdEditPerf.h"

#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/editor/GFLayerEditBase.h"

TEST_F(GfEdEditPerf, RowsShowEachPartsPatchAndAPartWithoutOne)
{
  SetPartPatch(2, 4, 7);
  SetPartPatch(5, 0, -1);
  Refresh();
  char name[16] = {};
  synth()->getPatchName(4, 7, name, 0);
  EXPECT_EQ(RowText(kGFPerfGroupPartNo, 2), "3");
  EXPECT_EQ(RowText(kGFPerfGroupBank, 2), "ROM5");
  EXPECT_EQ(RowText(kGFPerfGroupPatchNo, 2), " 7");
  EXPECT_EQ(RowText(kGFPerfGroupPatchName, 2), name);
  EXPECT_EQ(RowText(kGFPerfGroupPatchNo, 5), "--");
  EXPECT_EQ(RowText(kGFPerfGroupBank, 5), "    ");
  EXPECT_EQ(RowText(kGFPerfGroupPatchName, 5), "---------------");
  EXPECT_EQ(page()->GetSpeaker(5)->GetValue(), 4);
  EXPECT_EQ(page()->GetSpeaker(0)->GetValue(), 3);  // current and playing
  EXPECT_EQ(page()->GetSpeaker(2)->GetValue(), 1);
  // The current row is highlighted: white glyphs on the blue bar.
  EXPECT_EQ(PixelAt(277 + 8, 92 + 39 + 1), 0x3345A3u);
  EXPECT_NE(PixelAt(277 + 8, 92 + 39 + 12 * 2 + 1), 0x3345A3u);
  // Its switch does nothing, its bank opens no menu.
  Click(Speaker(5));
  EXPECT_EQ(synth()->getPartMuteMask(), 0);
  Tick();
  EXPECT_EQ(page()->GetCurrentPartShown(), 0);
  ClickRow(kGFPerfGroupBank, 5);  // selects the part
  Tick();
  EXPECT_EQ(page()->GetCurrentPartShown(), 5);
  EXPECT_EQ(page()->GetSpeaker(5)->GetValue(), 5);
  ClickRow(kGFPerfGroupBank, 5);
  EXPECT_TRUE(PlatHeadlessMenuLog().empty());
  // PATCH is unavailable for it.
  EXPECT_EQ(EditMenuValue(kGFEditMenuPatch), 2);
  EXPECT_EQ(EditMenuValue(kGFEditMenuWaveSeq), 2);
  EXPECT_EQ(EditMenuValue(kGFEditMenuPerform), 1);
}

TEST_F(GfEdEditPerf, DraggedAndTypedPatchNumbersClampOrRemoveThePatch)
{
  // Drags from patch 3 (field value 30), 10 a pixel, upward raising it; the
  // field's range -19..349 makes the patch -1..34, and -9..-1 patch 0.
  struct Case {
    int start;
    int down;
    unsigned mods;
    int patch;
    const char* shown;
  };
  const Case cases[] = {
      {3, 2, 0, 1, " 1"},   {3, 3, 0, 0, " 0"},   {3, 4, 0, -1, "--"}, {3, -5, 0, 8, " 8"},
      {3, -40, 0, 34, "34"}, {0, 1, 0, -1, "--"}, {0, 5, kVruMouseShift, 0, " 0"},  // -5 with Shift
      {0, 9, kVruMouseShift, 0, " 0"}, {0, 10, kVruMouseShift, -1, "--"},
  };
  for (const Case& c : cases) {
    SetPartPatch(0, 1, c.start);
    Refresh();
    DragField(RowField(kGFPerfGroupPatchNo, 0), c.down, c.mods);
    EXPECT_EQ(PartParameter(0, 1), c.patch) << c.start << " " << c.down;
    EXPECT_EQ(RowText(kGFPerfGroupPatchNo, 0), c.shown) << c.start << " " << c.down;
    EXPECT_EQ(page()->GetSpeaker(0)->GetValue(), c.patch < 0 ? 5 : 3) << c.start << " " << c.down;
    EXPECT_EQ(EditMenuValue(kGFEditMenuPatch), c.patch < 0 ? 2 : 0) << c.start << " " << c.down;
  }

  struct Typed {
    const char* text;
    int patch;
    const char* shown;
  };
  for (const Typed& t : {Typed{"40", 34, "34"}, Typed{"-3", -1, "--"}, Typed{"ab", 0, " 0"}, Typed{"7", 7, " 7"}}) {
    TypeRow(kGFPerfGroupPatchNo, 0, t.text);
    EXPECT_EQ(PartParameter(0, 1), t.patch) << t.text;
    EXPECT_EQ(RowText(kGFPerfGroupPatchNo, 0), t.shown) << t.text;
  }
  Tick();
  EXPECT_EQ(RowText(kGFPerfGroupPatchNo, 0), " 7");
}

TEST_F(GfEdEditPerf, SpeakerSwitchesSoloUnmuteAndCtrlTogglesOnePart)
{
  for (int p = 0; p < 8; ++p) SetPartPatch(p, 0, p);
  Refresh();
  struct Case {
    int part;
    unsigned mods;
    int mask;
  };
  const Case cases[] = {
      {3, 0, 0xF7},                 // nothing muted: solo part 3
      {3, 0, 0},                    // again: unmute all
      {3, 0, 0xF7},
      {5, 0, 0xDF},                 // a muted part: solo it instead
      {0, kVruMouseCtrl, 0xDE},     // Ctrl: only its bit
      {0, kVruMouseCtrl, 0xDF},
      {5, 0, 0},                    // its own switch plays: unmute all
  };
  for (const Case& c : cases) {
    Click(Speaker(c.part), c.mods);
    EXPECT_EQ(synth()->getPartMuteMask(), c.mask) << c.part;
    for (int p = 0; p < 8; ++p) {
      const int muted = (c.mask >> p) & 1;
      EXPECT_EQ(page()->GetSpeaker(p)->GetValue(), (muted ? 0 : 1) + (p == 0 ? 2 : 0)) << c.part << " " << p;
    }
  }
  // The refresh shows the same.
  Click(Speaker(2));
  editor_->RequestRefreshAll(false);
  Tick();
  EXPECT_EQ(page()->GetSpeaker(2)->GetValue(), 1);
  EXPECT_EQ(page()->GetSpeaker(0)->GetValue(), 2);
}

TEST_F(GfEdEditPerf, TheBankMenuWritesOnlyAnotherBank)
{
  SetPartPatch(1, 2, 5);
  ClickRow(kGFPerfGroupPatchName, 1);
  Tick();
  ASSERT_EQ(page()->GetCurrentPartShown(), 1);
  const int perfUnchanged = synth()->isPerfEditUnchanged();
  // Dismissed, and the part's own bank: nothing written.
  PlatHeadlessPushMenuAnswer({});
  ClickRow(kGFPerfGroupBank, 1);
  PlatHeadlessMenuAnswer own;
  own.kind = PlatHeadlessMenuAnswer::kText;
  own.text = "RAM3";
  PlatHeadlessPushMenuAnswer(own);
  ClickRow(kGFPerfGroupBank, 1);
  EXPECT_EQ(PartParameter(1, 0), 2);
  EXPECT_EQ(synth()->isPerfEditUnchanged(), perfUnchanged);
  const auto log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].menu.items[2].checked);
  EXPECT_FALSE(log[0].menu.items[0].checked);
  PlatHeadlessMenuAnswer rom;
  rom.kind = PlatHeadlessMenuAnswer::kText;
  rom.text = "ROM9";
  PlatHeadlessPushMenuAnswer(rom);
  ClickRow(kGFPerfGroupBank, 1);
  EXPECT_EQ(PartParameter(1, 0), 8);
  EXPECT_EQ(RowText(kGFPerfGroupBank, 1), "ROM9");
  char name[16] = {};
  synth()->getPatchName(8, 5, name, 0);
  EXPECT_EQ(RowText(kGFPerfGroupPatchName, 1), name);
}

TEST_F(GfEdEditPerf, ThePatchListAppliesChoosesAndCancels)
{
  SetPartPatch(0, 3, 9);
  Refresh();
  ClickList();
  Tick();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetKind(), kGFListPatch);
  EXPECT_EQ(page()->GetListButton()->GetValue(), 1);
  EXPECT_EQ(list()->GetBankShown(), 3);
  EXPECT_EQ(list()->GetSelected(), 10);  // patch 9 is item 10
  EXPECT_STREQ(list()->GetItemText(0), "---:No Patch");
  EXPECT_EQ(std::string(list()->GetItemText(1)).substr(0, 4), "000:");
  EXPECT_EQ(list()->GetButton(0)->GetValue(), 2);  // nothing pressed yet
  // A press sounds the patch until the release, and makes APPLY and OK usable.
  PressItem(4);
  EXPECT_TRUE(synth()->isAuditionActive());
  ReleaseItem(4);
  EXPECT_FALSE(synth()->isAuditionActive());
  EXPECT_EQ(list()->GetSelected(), 4);
  EXPECT_EQ(list()->GetButton(0)->GetValue(), 0);
  ClickListButton(0);  // APPLY writes and keeps the list
  EXPECT_EQ(PartParameter(0, 0), 3);
  EXPECT_EQ(PartParameter(0, 1), 3);
  Tick();
  EXPECT_NE(list(), nullptr);
  EXPECT_EQ(RowText(kGFPerfGroupPatchNo, 0), " 3");
  // Another bank shows no selection; APPLY and OK have nothing to write.
  ClickBankButton(6);
  EXPECT_EQ(list()->GetBankShown(), 6);
  EXPECT_EQ(list()->GetSelected(), -1);
  EXPECT_EQ(list()->GetButton(0)->GetValue(), 2);
  EXPECT_EQ(list()->GetButton(1)->GetValue(), 2);
  page()->OnLayerListButton(list(), 1, 6, -1);  // as a stray OK would
  EXPECT_EQ(PartParameter(0, 0), 3);
  EXPECT_EQ(PartParameter(0, 1), 3);
  ClickBankButton(3);
  EXPECT_EQ(list()->GetSelected(), 4);
  // Item 0 with OK: no patch, the list closes.
  PressItem(0);
  EXPECT_FALSE(synth()->isAuditionActive());  // patch -1 sounds nothing
  ReleaseItem(0);
  ClickListButton(1);
  EXPECT_EQ(PartParameter(0, 1), -1);
  Tick();
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(page()->GetListButton()->GetValue(), 0);
  EXPECT_EQ(RowText(kGFPerfGroupPatchNo, 0), "--");
  // CANCEL writes nothing.
  ClickList();
  Tick();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetSelected(), 0);
  PressItem(7);
  ReleaseItem(7);
  ClickListButton(2);
  Tick();
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(PartParameter(0, 1), -1);
}

TEST_F(GfEdEditPerf, SelectingAnotherPartShowsItsPatchInTheOpenList)
{
  SetPartPatch(0, 3, 9);
  SetPartPatch(4, 7, 2);
  Refresh();
  ClickList();
  Tick();
  ASSERT_NE(list(), nullptr);
  ClickRow(kGFPerfGroupPartNo, 4);
  EXPECT_EQ(list()->GetBankShown(), 7);
  EXPECT_EQ(list()->GetSelected(), 3);
  // The List button (lit) closes it.
  Tick();
  ClickList();
  Tick();
  EXPECT_EQ(list(), nullptr);
}

TEST_F(GfEdEditPerf, TheBackButtonFollowsThePreviousPage)
{
  struct Case {
    int previous;
    bool patch;
    bool waveSeqOsc;
    int back;
  };
  const Case cases[] = {
      {kGFModeSelectPerf, true, false, 2},  {kGFModeGlobal, true, false, 2},
      {kGFModeEditFx, true, false, 0},      {kGFModeEditWaveSeq, true, false, 2},
      {kGFModeEditWaveSeq, true, true, 0},  {kGFModeEditFx, false, false, 0},
      {kGFModeMixEnvPitch, false, false, 2}, {kGFModeMixEnvPitch, true, false, 0},
  };
  for (const Case& c : cases) {
    SwitchTo(c.previous);
    SetPartPatch(0, 0, c.patch ? 1 : -1);
    if (c.patch) SetOscWave(0, 0, 1, c.waveSeqOsc ? 3 : 100);
    SwitchTo(kGFModeEditPerf);
    Tick();
    EXPECT_EQ(EditMenuValue(kGFEditMenuBack), c.back) << c.previous << " " << c.patch << " " << c.waveSeqOsc;
  }
}

TEST_F(GfEdEditPerf, DoubleClicksOpenThePatchPageAndTheEffectPage)
{
  SetPartPatch(3, 0, 4);
  SetPartPatch(6, 0, -1);
  Refresh();
  DoubleClick(RowPoint(kGFPerfGroupPatchName, 6).first, RowPoint(kGFPerfGroupPatchName, 6).second);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditPerf);  // no patch: nowhere to go
  DoubleClick(RowPoint(kGFPerfGroupPatchName, 3).first, RowPoint(kGFPerfGroupPatchName, 3).second);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeMixEnvPitch);  // the last patch page
  EXPECT_EQ(editor_->currentPart_, 3);
  SwitchTo(kGFModeEditPerf);
  // A row's gap.
  DoubleClick(277 + 196, 92 + 39 + 12 * 3 + 5);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeMixEnvPitch);
  SwitchTo(kGFModeEditPerf);
  DoubleClick(277 + 210, 92 + 90);  // "FX Bus:"
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditFx);
}

TEST_F(GfEdEditPerf, AHeldListItemStopsSoundingWhenThePageGoes)
{
  SetPartPatch(0, 3, 9);
  Refresh();
  ClickList();
  Tick();
  ASSERT_NE(list(), nullptr);
  PressItem(5);
  ASSERT_TRUE(synth()->isAuditionActive());
  // Another page opens while the item is held.
  SwitchTo(kGFModeSelectPerf);
  EXPECT_EQ(list(), nullptr);
  EXPECT_FALSE(synth()->isAuditionActive());
}
