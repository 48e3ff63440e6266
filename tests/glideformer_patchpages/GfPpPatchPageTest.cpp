// The patch page: header, oscillator rows, structure rules, the RAM/ROM wave
// rule, speaker switches, row selection, and the page of a part without a patch.
#include "GfPpFixture.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlSwitch.h"

using GfPpPatchPage = GfPpFixture;

TEST_F(GfPpPatchPage, ShowsThePatchOfTheCurrentPart)
{
  ShowPatch(kGFModeMixEnvPitch, 3, 5);
  CGFLayerEditPatch* page = Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page->GetHeaderField(CGFLayerEditPatch::kHeaderPart)), "1");
  EXPECT_EQ(Text(page->GetHeaderField(CGFLayerEditPatch::kHeaderBank)), "ROM4");
  EXPECT_EQ(Text(page->GetHeaderField(CGFLayerEditPatch::kHeaderNumber)), " 5");
  EXPECT_EQ(Text(page->GetHeaderField(CGFLayerEditPatch::kHeaderStructure)), "4osc");
  for (int osc = 0; osc < 4; ++osc)
    EXPECT_EQ(Text(page->GetRowField(CGFLayerEditPatch::kColLetter, osc)), std::string(1, "ABCD"[osc]));
}

