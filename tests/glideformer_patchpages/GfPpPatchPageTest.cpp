// The patch page: what the header and the oscillator rows show, the structure
// rules, the RAM/ROM wave rule, the speaker switches, row selection, the
// patch number and name, the part menu, and a part without a patch.
#include <cstring>

#include "GfPpFixture.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlSwitch.h"

namespace {

class GfPpPatchPage : public GfPpFixture {
 protected:
  CVruCtrlCharEditText* H(int field) { return Page()->GetHeaderField(field); }
  CVruCtrlCharEditText* R(int column, int osc) { return Page()->GetRowField(column, osc); }
  CVruCtrlSwitch* Speaker(int osc) { return Page()->GetSpeakerSwitch(osc); }
  std::string WaveName(int bank, int wave)
  {
    char name[32] = {};
    CGFCore::Guard guard(*core());
    synth()->getWaveName(bank, wave, name, 0);
    return name;
  }
};

using P = CGFLayerEditPatch;

}  // namespace

TEST_F(GfPpPatchPage, HeaderAndRowsShowThePatchOfTheCurrentPart)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5);
  SetOsc(0, 2, 3);
  SetOsc(0, 3, 100);
  SetOsc(0, 72, 7);
  SetOsc(1, 2, 0);  // a wave sequence of RAM1
  SetOsc(1, 3, 5);
  editor_->RequestRefreshAll(false);
  Tick();
  EXPECT_EQ(Text(H(P::kHeaderPart)), "1");
  EXPECT_EQ(Text(H(P::kHeaderBank)), "ROM4");
  EXPECT_EQ(Value(H(P::kHeaderBank)), 3);
  EXPECT_EQ(Text(H(P::kHeaderNumber)), " 5");
  EXPECT_EQ(Value(H(P::kHeaderNumber)), 50);
  EXPECT_EQ(Text(H(P::kHeaderStructure)), "4osc");
  EXPECT_EQ(Text(H(P::kHeaderModified)), "*");  // the structure was written
  for (int osc = 0; osc < 4; ++osc) EXPECT_EQ(Text(R(P::kColLetter, osc)), std::string(1, "ABCD"[osc]));
  EXPECT_EQ(Text(R(P::kColNumber, 0)), "100");
  EXPECT_EQ(Value(R(P::kColNumber, 0)), 1000);
  EXPECT_EQ(Text(R(P::kColLevel, 0)), " 7");
  EXPECT_EQ(Value(R(P::kColLevel, 0)), 70);
  EXPECT_EQ(Text(R(P::kColWaveSeqMark, 0)), " ");
  EXPECT_EQ(Text(R(P::kColName, 0)), WaveName(3, 100).substr(0, 10));
  // A wave sequence: the mark, and its name without its leading "*".
  EXPECT_EQ(Text(R(P::kColBank, 1)), "RAM1");
  EXPECT_EQ(Text(R(P::kColNumber, 1)), "  5");
  EXPECT_EQ(Text(R(P::kColWaveSeqMark, 1)), "*");
  EXPECT_EQ(Text(R(P::kColName, 1)), WaveName(0, 5).substr(1, 7));
  // The current row is highlighted; the speaker of row A shows "sounding, current".
  EXPECT_EQ(R(P::kColName, 0)->GetParam().backColor, 0xFF3345A3u);
  EXPECT_EQ(R(P::kColName, 1)->GetParam().backColor, 0u);
  EXPECT_EQ(Speaker(0)->GetValue(), 3);
  EXPECT_EQ(Speaker(1)->GetValue(), 1);
}

TEST_F(GfPpPatchPage, APartWithoutAPatchShowsDashesAndIgnoresItsButtons)
{
  ShowPatch(kGFModeMixEnvFilter, 3, 5);
  ASSERT_TRUE(SetPart(0, 1, -1));
  editor_->RequestRefreshAll(false);
  Tick();
  CGFLayerEditPatch* page = Page();
  EXPECT_EQ(Text(H(P::kHeaderPart)), "1");
  EXPECT_EQ(Text(H(P::kHeaderNumber)), "--");
  EXPECT_EQ(Text(H(P::kHeaderBank)), "----");
  EXPECT_EQ(Text(H(P::kHeaderName)), "---------------");
  EXPECT_EQ(Text(H(P::kHeaderStructure)), "--- ");
  EXPECT_EQ(Text(H(P::kHeaderHardSync)), "--- ");
  for (int osc = 0; osc < 4; ++osc) {
    EXPECT_EQ(Speaker(osc)->GetValue(), 4) << osc;
    EXPECT_TRUE(page->IsOscAbsent(osc)) << osc;
  }
  EXPECT_FALSE(editor_->patchEditable_);
  EXPECT_TRUE(page->IsNoPatch());
  // Tab, List, MIXENV and MIXENVMOD reports are dropped.
  ClickCtrl(page->GetTabButton(kGFTabAmp));
  ClickCtrl(page->GetTabButton(kGFTabList));
  ClickCtrl(page->GetMixEnvButton(1));
  Ticks(2);
  EXPECT_EQ(editor_->mode_, kGFModeMixEnvFilter);
  EXPECT_EQ(list(), nullptr);
  // The bank, structure and hard-sync fields do not react.
  ClickCtrl(H(P::kHeaderStructure));
  ClickCtrl(H(P::kHeaderHardSync));
  EXPECT_TRUE(PlatHeadlessMenuLog().empty());
}

TEST_F(GfPpPatchPage, StructureStepsAndMovesTheCurrentRowOntoARowItHas)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5, 2);  // 4osc, row C current
  ASSERT_EQ(editor_->currentOsc_, 2);
  const int sync = Patch(25);
  ClickCtrl(H(P::kHeaderStructure));  // 4osc -> 1osc
  Tick();
  EXPECT_EQ(Patch(kPatchStructure), 0);
  EXPECT_EQ(editor_->currentOsc_, 0);
  EXPECT_EQ(Page()->GetCurOsc(), 0);
  EXPECT_EQ(Text(H(P::kHeaderStructure)), "1osc");
  EXPECT_EQ(Text(H(P::kHeaderHardSync)), "--- ");
  for (int osc = 1; osc < 4; ++osc) {
    EXPECT_EQ(Text(R(P::kColLetter, osc)), " ") << osc;
    EXPECT_EQ(Speaker(osc)->GetValue(), 4) << osc;
  }
  // Hard sync does not toggle under 1osc.
  ClickCtrl(H(P::kHeaderHardSync));
  EXPECT_EQ(Patch(25), sync);
  ClickCtrl(H(P::kHeaderStructure));  // -> 2osc: rows A and C
  Tick();
  EXPECT_EQ(Patch(kPatchStructure), 1);
  EXPECT_EQ(Text(R(P::kColLetter, 2)), "C");
  EXPECT_EQ(Text(R(P::kColLetter, 1)), " ");
  ClickCtrl(H(P::kHeaderHardSync));
  EXPECT_EQ(Patch(25), (sync & 1) ^ 1);
  // A double click steps twice: 2osc -> 4osc -> 1osc.
  DoubleClickCtrl(H(P::kHeaderStructure));
  Tick();
  EXPECT_EQ(Patch(kPatchStructure), 0);
}

TEST_F(GfPpPatchPage, RowsBAndDMoveToAAndCUnderTwoOscillators)
{
  struct Case {
    int current, moved;
  };
  for (const Case& c : {Case{1, 0}, Case{3, 2}, Case{2, 2}, Case{0, 0}}) {
    ShowPatch(kGFModeMixEnvAmp, 3, 5, c.current);
    SetPatch(kPatchStructure, 1);
    editor_->RequestRefreshAll(false);
    Tick();
    EXPECT_EQ(editor_->currentOsc_, c.moved) << c.current;
    EXPECT_TRUE(Page()->IsOscAbsent(1));
    EXPECT_TRUE(Page()->IsOscAbsent(3));
  }
}

TEST_F(GfPpPatchPage, ARamBankHoldsOnlyWaveSequencesAndRomWavesNeedARomBank)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5, 0);
  SetOsc(0, 2, 3);
  SetOsc(0, 3, 100);
  editor_->RequestRefreshAll(false);
  Tick();
  // A first press on the bank field of another row only selects that row.
  ClickCtrl(R(P::kColBank, 1));
  EXPECT_TRUE(PlatHeadlessMenuLog().empty());
  EXPECT_EQ(editor_->currentOsc_, 1);
  ClickCtrl(R(P::kColBank, 0));
  Tick();
  EXPECT_EQ(editor_->currentOsc_, 0);
  // RAM2 for a row that plays wave 100: the bank, then wave sequence 31.
  AnswerMenu(2);
  ClickCtrl(R(P::kColBank, 0));
  EXPECT_EQ(CurOsc(2), 1);
  EXPECT_EQ(CurOsc(3), 31);
  EXPECT_EQ(Text(R(P::kColBank, 0)), "RAM2");
  EXPECT_EQ(Text(R(P::kColNumber, 0)), " 31");
  EXPECT_EQ(Value(R(P::kColNumber, 0)), 310);
  EXPECT_EQ(Text(R(P::kColWaveSeqMark, 0)), "*");
  // The bank menu came up at the field with RAM1..ROM11 and the bank checked.
  const auto log = PlatHeadlessMenuLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().menu.items.size(), 11u);
  EXPECT_TRUE(log.back().menu.items[3].checked);
  // Typing wave 200 while the row shows RAM2: the number, then ROM11.
  TypeInto(R(P::kColNumber, 0), "200");
  EXPECT_EQ(CurOsc(3), 200);
  EXPECT_EQ(CurOsc(2), 10);
  EXPECT_EQ(Text(R(P::kColBank, 0)), "ROM11");
  EXPECT_EQ(Text(R(P::kColNumber, 0)), "200");
  // Dragging the number into the wave sequences of ROM11 keeps the bank.
  DragCtrl(R(P::kColNumber, 0), -190);
  EXPECT_EQ(CurOsc(3), 10);
  EXPECT_EQ(CurOsc(2), 10);
  // Back to RAM1 by menu, then dragged past 31: ROM11 again.
  AnswerMenu(1);
  ClickCtrl(R(P::kColBank, 0));
  EXPECT_EQ(CurOsc(2), 0);
  DragCtrl(R(P::kColNumber, 0), 30);
  EXPECT_EQ(CurOsc(3), 40);
  EXPECT_EQ(CurOsc(2), 10);
  EXPECT_EQ(Text(R(P::kColBank, 0)), "ROM11");
}

TEST_F(GfPpPatchPage, SpeakerSwitchesSoloUnmuteAndToggle)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5, 0);
  auto mask = [&] {
    CGFCore::Guard guard(*core());
    return synth()->getOscMuteMask();
  };
  auto shown = [&] {
    std::string s;
    for (int osc = 0; osc < 4; ++osc) s += static_cast<char>('0' + Speaker(osc)->GetValue());
    return s;
  };
  ASSERT_EQ(mask(), 0);
  ASSERT_EQ(shown(), "3111");
  struct Step {
    int osc;
    unsigned mods;
    int mask;
    const char* shown;
  };
  const Step steps[] = {
      {1, 0, 0b1101, "2100"},              // B alone
      {1, 0, 0, "3111"},                   // B again: all sound
      {1, 0, 0b1101, "2100"},              // B alone
      {0, 0, 0b1110, "3000"},              // the muted A alone
      {2, kVruMouseCtrl, 0b1010, "3010"},  // Ctrl: only C changes
      {2, kVruMouseCtrl, 0b1110, "3000"},
      {0, kVruMouseCtrl, 0b1111, "2000"},
  };
  for (const Step& s : steps) {
    ClickCtrl(Speaker(s.osc), s.mods);
    EXPECT_EQ(mask(), s.mask) << s.osc << " " << s.mods;
    EXPECT_EQ(shown(), s.shown) << s.osc << " " << s.mods;
  }
}

TEST_F(GfPpPatchPage, APressOnARowMakesItCurrent)
{
  ShowPatch(kGFModeMixEnvLfo1, 3, 5, 0);
  Click(WX(200), WY(87 + 24 + 5));  // row C, beside its fields
  EXPECT_EQ(editor_->currentOsc_, 2);
  Tick();
  EXPECT_EQ(R(P::kColName, 2)->GetParam().backColor, 0xFF3345A3u);
  EXPECT_EQ(R(P::kColName, 0)->GetParam().backColor, 0u);
  EXPECT_EQ(editor_->oscHighlighted_, 0);
  // A press on the level field of row D selects D and goes on as a drag.
  const int level = Osc(3, 72);
  DragCtrl(R(P::kColLevel, 3), -3);
  EXPECT_EQ(editor_->currentOsc_, 3);
  EXPECT_EQ(Osc(3, 72), level > 3 ? level - 3 : 0);
}

TEST_F(GfPpPatchPage, PatchNumberStopsAt0And34AndTypedNumbersAreHeld)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 1);
  DragCtrl(H(P::kHeaderNumber), -5);
  int bank = 0, number = 0;
  CurrentPatch(&bank, &number);
  EXPECT_EQ(number, 0);
  Tick();
  EXPECT_EQ(Text(H(P::kHeaderNumber)), " 0");
  ShowPatch(kGFModeMixEnvPitch, 3, 30);
  DragCtrl(H(P::kHeaderNumber), 10);
  CurrentPatch(&bank, &number);
  EXPECT_EQ(number, 34);
  Tick();
  TypeInto(H(P::kHeaderNumber), "40");
  Tick();
  CurrentPatch(&bank, &number);
  EXPECT_EQ(number, 34);
  TypeInto(H(P::kHeaderNumber), "12");
  Tick();
  CurrentPatch(&bank, &number);
  EXPECT_EQ(number, 12);
  EXPECT_EQ(Text(H(P::kHeaderNumber)), "12");
}

TEST_F(GfPpPatchPage, PatchBankAndNameAreWrittenForTheCurrentPart)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5);
  AnswerMenu(5);  // ROM5
  ClickCtrl(H(P::kHeaderBank));
  Tick();
  int bank = 0, number = 0;
  CurrentPatch(&bank, &number);
  EXPECT_EQ(bank, 4);
  EXPECT_EQ(Text(H(P::kHeaderBank)), "ROM5");
  TypeInto(H(P::kHeaderName), "Glass Pad   ");
  char name[32] = {};
  {
    CGFCore::Guard guard(*core());
    synth()->getPatchName(4, 5, name, 0);
  }
  EXPECT_EQ(std::string(name, 15), "Glass Pad      ");
  EXPECT_EQ(Text(H(P::kHeaderName)), "Glass Pad");
}

TEST_F(GfPpPatchPage, PartMenuOffersThePartsThatPlayAPatch)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5);
  SetPart(1, 1, 7);
  SetPart(2, 1, -1);
  AnswerMenu(2);
  ClickCtrl(H(P::kHeaderPart));
  const auto log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(log[0].menu.items.size(), 8u);
  EXPECT_TRUE(log[0].menu.items[0].checked);
  EXPECT_TRUE(log[0].menu.items[1].enabled);
  EXPECT_FALSE(log[0].menu.items[2].enabled);
  EXPECT_EQ(editor_->currentPart_, 1);
  Tick();
  EXPECT_EQ(Text(H(P::kHeaderPart)), "2");
  EXPECT_EQ(Text(H(P::kHeaderNumber)), " 7");
}

TEST_F(GfPpPatchPage, DoubleClicksOnAWaveSequenceRowOpenTheWaveSequencePage)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5, 0);
  SetOsc(0, 2, 3);
  SetOsc(0, 3, 200);
  SetOsc(1, 2, 0);
  SetOsc(1, 3, 4);
  editor_->RequestRefreshAll(false);
  Tick();
  // A wave: nothing.
  DoubleClickCtrl(R(P::kColName, 0));
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeMixEnvPitch);
  // A wave sequence: the first click selects the row, the double click the page.
  DoubleClickCtrl(R(P::kColName, 1));
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditWaveSeq);
}

TEST_F(GfPpPatchPage, PanPagesLeaveTheRowDoubleClickButOpenTheEffectsFromTheirLabel)
{
  ShowPatch(kGFModeMixEnvPan, 3, 5, 0);
  SetOsc(0, 2, 0);
  SetOsc(0, 3, 4);
  editor_->RequestRefreshAll(false);
  Tick();
  DoubleClick(WX(200), WY(87 + 5));
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeMixEnvPan);
  DoubleClick(WX(20), WY(165));
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditFx);
}

TEST_F(GfPpPatchPage, LevelsAreTypedAndDraggedWithinTheirRange)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5, 0);
  TypeInto(R(P::kColLevel, 0), "93");
  EXPECT_EQ(CurOsc(72), 93);
  EXPECT_EQ(Text(R(P::kColLevel, 0)), "93");
  // A text longer than the field's two columns cannot be typed; one that
  // arrives anyway is held at 99.
  Page()->OnVruCtrlPtrValueChanged(R(P::kColLevel, 0), "150");
  EXPECT_EQ(CurOsc(72), 99);
  EXPECT_EQ(Text(R(P::kColLevel, 0)), "99");
  DragCtrl(R(P::kColLevel, 0), -9);
  EXPECT_EQ(CurOsc(72), 90);
  EXPECT_EQ(Text(R(P::kColLevel, 0)), "90");
  Tick();
  // The patch's modified mark follows the synthesizer's report.
  EXPECT_EQ(Text(H(P::kHeaderModified)), "*");
}

TEST_F(GfPpPatchPage, EditMenuButtonsFollowTheCurrentOscillator)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5, 0);
  SetOsc(0, 2, 3);
  SetOsc(0, 3, 200);
  editor_->RequestRefreshAll(false);
  Tick();
  CGFLayerEditPatch* page = Page();
  EXPECT_EQ(page->GetEditMenuButton(kGFEditMenuPatch)->GetValue(), kGFEditMenuCurrent);
  EXPECT_EQ(page->GetEditMenuButton(kGFEditMenuWaveSeq)->GetValue(), kGFEditMenuUnavailable);
  EXPECT_FALSE(editor_->waveSeqEditable_);
  SetOsc(0, 2, 0);
  SetOsc(0, 3, 3);
  editor_->RequestRefreshAll(false);
  Tick();
  EXPECT_EQ(page->GetEditMenuButton(kGFEditMenuWaveSeq)->GetValue(), kGFEditMenuAvailable);
  EXPECT_TRUE(editor_->waveSeqEditable_);
  // PERFORM leaves the patch pages.
  ClickCtrl(page->GetEditMenuButton(kGFEditMenuPerform));
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditPerf);
}
