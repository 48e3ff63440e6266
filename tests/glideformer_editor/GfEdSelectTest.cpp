// The performance select pages against the real core: which name a press
// hits, what a click selects, how the highlight follows the synthesizer, the
// bank buttons, and the write page's target.
#include "GfEdFixture.h"
#include "framework/gui/VruCtrlButton.h"
#include "glideformer/editor/GFLayerSelectPerf.h"

namespace {

class GfEdSelect : public GfEdFixture {
 protected:
  // The window point of the name of performance n.
  static int NameX(int n) { return 277 + 3 + 120 * (n / 13) + 40; }
  static int NameY(int n) { return 92 + 27 + 12 * (n % 13) + 5; }
  CGFLayerSelectPerf* page() { return dynamic_cast<CGFLayerSelectPerf*>(lower()); }
  CGFLayerSelectPerfWrite* writePage() { return dynamic_cast<CGFLayerSelectPerfWrite*>(lower()); }
  int ButtonValue(int bank)
  {
    return static_cast<CVruCtrlButton*>(Ctrl(lower(), "bnkb", bank))->GetValue();
  }
};

}  // namespace

TEST(GfEdSelectGeometry, NamesUnderPagePoints)
{
  struct Case {
    int x, y, n;
  };
  const Case cases[] = {
      {3, 27, 0},    {122, 27, 0},  {123, 27, 13},  {122, 182, 12}, {482, 27, 39}, {482, 146, 48},
      {482, 158, 49}, {482, 170, -1}, {483, 27, -1}, {2, 27, -1},    {3, 26, -1},  {3, 183, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GFSelectPerfHitTest(c.x, c.y), c.n) << c.x << "," << c.y;
}

TEST_F(GfEdSelect, AClickSelectsAPerformanceAndTheHighlightFollowsTheCore)
{
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->GetCurrentNumber(), 0);
  Click(NameX(17), NameY(17));
  EXPECT_EQ(core_->GetProgram(), 17);
  EXPECT_EQ(page()->GetCurrentNumber(), 0);  // the highlight waits for the core's notification
  Tick();
  EXPECT_EQ(page()->GetCurrentNumber(), 17);
  const uint32_t highlight = PixelAt(NameX(17) - 40 + 1, NameY(17) - 5 + 1);
  EXPECT_EQ(highlight, 0x3345A3u);
  EXPECT_NE(PixelAt(NameX(0) - 40 + 1, NameY(0) - 5 + 1), 0x3345A3u);
  // Clicking the current performance again changes nothing.
  midi_.Take();
  Click(NameX(17), NameY(17));
  Tick();
  EXPECT_EQ(core_->GetProgram(), 17);
  // A program change from elsewhere (the host, MIDI) moves the highlight.
  core_->SetProgram(33, 0);
  Tick();
  EXPECT_EQ(page()->GetCurrentNumber(), 33);
  // Presses between the names are not the page's.
  const int program = core_->GetProgram();
  Click(277 + 483 + 1, NameY(3));
  Click(NameX(49), 92 + 183 + 2);
  EXPECT_EQ(core_->GetProgram(), program);
}

TEST_F(GfEdSelect, ABankButtonShowsNamesWithoutChangingTheSound)
{
  Click(277 + 4 + 43 * 6 + 10, 92 + 3 + 5);  // ROM7
  EXPECT_EQ(editor_->GetBankIndex2ShowOnly(), 6);
  EXPECT_EQ(core_->GetBank(), 0);
  Tick();
  EXPECT_EQ(ButtonValue(6), 1);
  EXPECT_EQ(ButtonValue(0), 0);
  // No highlight: the current performance lies in another bank.
  EXPECT_NE(PixelAt(NameX(0) - 40 + 1, NameY(0) - 5 + 1), 0x3345A3u);
  // A name in the bank shown selects that bank and performance.
  Click(NameX(8), NameY(8));
  EXPECT_EQ(core_->GetBank(), 6);
  EXPECT_EQ(core_->GetProgram(), 8);
  Tick();
  EXPECT_EQ(PixelAt(NameX(8) - 40 + 1, NameY(8) - 5 + 1), 0x3345A3u);
  // A bank change from elsewhere shows the new bank.
  core_->SetBank(2, 0);
  core_->SetProgram(4, 0);
  Tick();
  EXPECT_EQ(editor_->GetBankIndex2ShowOnly(), 2);
  EXPECT_EQ(page()->GetCurrentNumber(), 4);
}

TEST_F(GfEdSelect, ADoubleClickOpensThePerformanceEditPage)
{
  DoubleClick(NameX(5), NameY(5));
  EXPECT_EQ(core_->GetProgram(), 5);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditPerf);
  EXPECT_EQ(editor_->editMenuMode_, kGFModeEditPerf);
}

TEST_F(GfEdSelect, TheWritePageTakesOnlyRamBanksAndMovesTheTargetInBothDisplays)
{
  core_->SetBank(1, 0);
  core_->SetProgram(7, 0);
  SwitchTo(kGFModeSelectPerfWrite);
  ASSERT_NE(writePage(), nullptr);
  Tick();
  EXPECT_EQ(writePage()->GetTargetNumber(), 7);
  for (int b = 0; b < 11; ++b) EXPECT_EQ(ButtonValue(b), b == 1 ? 1 : (b < 3 ? 0 : 2)) << b;
  // The greyed ROM buttons do nothing.
  Click(277 + 4 + 43 * 5 + 10, 92 + 3 + 5);
  Tick();
  EXPECT_EQ(editor_->GetBankIndex2ShowOnly(), 1);
  // RAM3 shows its names without a highlight and without moving the target.
  Click(277 + 4 + 43 * 2 + 10, 92 + 3 + 5);
  Tick();
  EXPECT_EQ(editor_->GetBankIndex2ShowOnly(), 2);
  EXPECT_EQ(writePage()->GetTargetBank(), 1);
  EXPECT_NE(PixelAt(NameX(7) - 40 + 1, NameY(7) - 5 + 1), 0x3345A3u);
  // A name there makes RAM3 and that number the target, in the upper display too.
  Click(NameX(20), NameY(20));
  Tick();
  EXPECT_EQ(writePage()->GetTargetBank(), 2);
  EXPECT_EQ(writePage()->GetTargetNumber(), 20);
  EXPECT_EQ(upper()->GetField(kGFFieldBank)->GetValue(), 2);
  EXPECT_EQ(upper()->GetField(kGFFieldNumber)->GetValue(), 200);
  EXPECT_STREQ(upper()->GetField(kGFFieldNumber)->GetDisplayText(), "20");
  EXPECT_EQ(PixelAt(NameX(20) - 40 + 1, NameY(20) - 5 + 1), 0x3345A3u);
  // Nothing changed in the synthesizer.
  EXPECT_EQ(core_->GetBank(), 1);
  EXPECT_EQ(core_->GetProgram(), 7);
}
