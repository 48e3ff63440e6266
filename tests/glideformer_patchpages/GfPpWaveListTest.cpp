// The patch page's wave list: opened on the current oscillator's bank with
// its wave selected, previews under the core lock, APPLY, OK, CANCEL and the
// double click, bank buttons, and the list following the current oscillator.
#include <cstdio>

#include "GfPpFixture.h"
#include "framework/gui/VruCtrlButton.h"

namespace {

class GfPpWaveList : public GfPpFixture {
 protected:
  // Shows the pitch page with oscillator A on (bank, wave) and opens the list.
  CGFLayerList* OpenOn(int bank, int wave)
  {
    ShowPatch(kGFModeMixEnvPitch, 3, 5, 0);
    SetOsc(0, 2, bank);
    SetOsc(0, 3, wave);
    editor_->RequestRefreshAll(false);
    Tick();
    ClickCtrl(Page()->GetTabButton(kGFTabList));
    Ticks(2);
    return list();
  }
  void ItemPoint(int index, int* x, int* y)
  {
    int px = 0, py = 0;
    ASSERT_TRUE(list()->PlaceOf(index, &px, &py)) << index;
    *x = px + 40;
    *y = py + 6;
  }
  bool Auditioning()
  {
    CGFCore::Guard guard(*core());
    return synth()->isAuditionActive();
  }
  void ClickListButton(int button)
  {
    CVruCtrlButton* b = list()->GetButton(button);
    ASSERT_NE(b, nullptr);
    const VruRect& r = b->GetRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void ClickBankButton(int bank)
  {
    CVruCtrlButton* b = list()->GetBankButton(bank);
    ASSERT_NE(b, nullptr);
    const VruRect& r = b->GetRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
};

}  // namespace

TEST_F(GfPpWaveList, OpensOnTheOscillatorsBankWithItsWaveSelected)
{
  CGFLayerList* l = OpenOn(1, 7);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetKind(), kGFListWaveSeq);
  EXPECT_EQ(l->GetBankShown(), 1);
  EXPECT_EQ(l->GetItemCount(), 32);
  EXPECT_EQ(l->GetSelected(), 7);
  EXPECT_EQ(l->GetButton(0)->GetValue(), 2);
  EXPECT_EQ(l->GetButton(1)->GetValue(), 2);
  EXPECT_EQ(l->GetButton(2)->GetValue(), 0);
  EXPECT_EQ(Page()->GetTabButton(kGFTabList)->GetValue(), 1);
  char name[32] = {};
  {
    CGFCore::Guard guard(*core());
    synth()->getWaveName(1, 7, name, 0);
  }
  char expected[48];
  std::snprintf(expected, sizeof expected, "007:%s", name);
  EXPECT_STREQ(l->GetItemText(7), expected);
  // A ROM bank lists its wave sequences and the 484 waves.
  CGFLayerList* rom = OpenOn(5, 300);
  ASSERT_NE(rom, nullptr);
  EXPECT_EQ(rom->GetItemCount(), 516);
  EXPECT_EQ(rom->GetSelected(), 300);
  // The List button closes it again.
  ClickCtrl(Page()->GetTabButton(kGFTabList));
  Ticks(2);
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(Page()->GetTabButton(kGFTabList)->GetValue(), 0);
}

TEST_F(GfPpWaveList, BankButtonsShowOtherBanksAndSelectOnlyTheOscillatorsWave)
{
  ASSERT_NE(OpenOn(1, 7), nullptr);
  ClickBankButton(4);
  Tick();
  EXPECT_EQ(list()->GetBankShown(), 4);
  EXPECT_EQ(list()->GetItemCount(), 516);
  EXPECT_EQ(list()->GetSelected(), -1);
  ClickBankButton(1);
  Tick();
  EXPECT_EQ(list()->GetItemCount(), 32);
  EXPECT_EQ(list()->GetSelected(), 7);
}

TEST_F(GfPpWaveList, APressPreviewsTheItemAndEnablesApplyAndOk)
{
  ASSERT_NE(OpenOn(3, 100), nullptr);
  int x = 0, y = 0;
  ItemPoint(100, &x, &y);  // the oscillator's own wave too
  Press(x, y);
  EXPECT_TRUE(Auditioning());
  EXPECT_EQ(list()->GetSelected(), 100);
  EXPECT_EQ(list()->GetButton(0)->GetValue(), 0);
  EXPECT_EQ(list()->GetButton(1)->GetValue(), 0);
  Release(x, y);
  EXPECT_FALSE(Auditioning());
  // Nothing was written by the preview.
  EXPECT_EQ(CurOsc(3), 100);
}

TEST_F(GfPpWaveList, ApplyWritesCancelKeepsItOkWritesAndCloses)
{
  ASSERT_NE(OpenOn(3, 100), nullptr);
  int x = 0, y = 0;
  ItemPoint(110, &x, &y);
  Click(x, y);
  ClickListButton(0);  // APPLY
  Tick();
  EXPECT_EQ(CurOsc(3), 110);
  EXPECT_EQ(CurOsc(2), 3);
  ASSERT_NE(list(), nullptr);
  ClickListButton(2);  // CANCEL
  Ticks(2);
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(CurOsc(3), 110);
  EXPECT_EQ(Text(Page()->GetRowField(CGFLayerEditPatch::kColNumber, 0)), "110");
  // OK writes and closes; here a wave sequence of another bank.
  ClickCtrl(Page()->GetTabButton(kGFTabList));
  Ticks(2);
  ASSERT_NE(list(), nullptr);
  ClickBankButton(0);
  ItemPoint(9, &x, &y);
  Click(x, y);
  ClickListButton(1);
  Ticks(2);
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(CurOsc(2), 0);
  EXPECT_EQ(CurOsc(3), 9);
}

TEST_F(GfPpWaveList, ADoubleClickOnAnItemWritesItAndCloses)
{
  ASSERT_NE(OpenOn(3, 100), nullptr);
  int x = 0, y = 0;
  ItemPoint(91, &x, &y);
  DoubleClick(x, y);
  Ticks(2);
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(CurOsc(3), 91);
}

TEST_F(GfPpWaveList, TheListFollowsTheCurrentOscillator)
{
  ASSERT_NE(OpenOn(3, 100), nullptr);
  SetOsc(2, 2, 2);
  SetOsc(2, 3, 30);
  Click(WX(200), WY(87 + 24 + 5));  // row C
  Tick();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetBankShown(), 2);
  EXPECT_EQ(list()->GetItemCount(), 32);
  EXPECT_EQ(list()->GetSelected(), 30);
  // A page change closes it.
  ClickCtrl(Page()->GetTabButton(kGFTabAmp));
  Ticks(2);
  EXPECT_EQ(editor_->mode_, kGFModeMixEnvAmp);
  EXPECT_EQ(list(), nullptr);
}
