// The performance and wave-sequence edit pages as the user sees them: each
// drawn the same way twice (a refresh draws nothing else than the first
// draw), the lines and texts the pages draw themselves where they belong.
// With GF_SCREENS_DIR set the screens are written as PNG files (scripts/demo
// does that).
#include <string>

#include "GfEdPageSummary.h"
#include "glideformer/editor/GFLayerEditPerf.h"
#include "glideformer/editor/GFLayerEditWaveSeq.h"

namespace {

class GfEdEditScreens : public GfEdFixture {
 protected:
  static uint32_t At(const std::vector<uint32_t>& shot, int x, int y)
  {
    return shot[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu;
  }
  static std::vector<uint32_t> Region(const std::vector<uint32_t>& shot, int x0, int y0, int w, int h)
  {
    std::vector<uint32_t> out;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) out.push_back(At(shot, x, y));
    return out;
  }
  void SetPart(int part, int param, int value)
  {
    CGFCore::Guard guard(*core_);
    synth()->setPartParameter(core_->GetBank(), core_->GetProgram(), part, param, value);
  }
};

}  // namespace

TEST_F(GfEdEditScreens, ThePerformanceEditPageWithItsZones)
{
  // A split and a layer, so the graph has bars of several lengths.
  const int zones[8][4] = {{0, 59, 1, 127},  {60, 127, 1, 127}, {36, 84, 64, 127}, {0, 127, 1, 63},
                           {24, 48, 1, 127}, {72, 96, 1, 127},  {0, 127, 100, 127}, {48, 72, 30, 90}};
  for (int p = 0; p < 8; ++p)
    for (int k = 0; k < 4; ++k) SetPart(p, 5 + k, zones[p][k]);
  SetPart(6, 1, -1);
  core_->GetSynth()->setPartMuteMask(0x20);
  SwitchTo(kGFModeEditPerf);
  Tick();
  const std::vector<uint32_t> shot = Screenshot();
  GfEdWriteScreen("perform-edit", shot);
  // The separator between the rows and the details, the current row's bar.
  EXPECT_EQ(At(shot, kGFLowerX + 198, kGFLowerY + 100), 0x3345A3u);
  EXPECT_EQ(At(shot, kGFLowerX + 5, kGFLowerY + 40), 0x3345A3u);
  // Drawn again, the page looks the same.
  editor_->RequestRefreshAll(false);
  Tick();
  EXPECT_EQ(Region(Screenshot(), kGFLowerX, kGFLowerY, kGFLowerWidth, kGFLowerHeight),
            Region(shot, kGFLowerX, kGFLowerY, kGFLowerWidth, kGFLowerHeight));
}

TEST_F(GfEdEditScreens, TheWaveSequencePageWithAGraphOfManySteps)
{
  // Part 1's patch plays wave sequence RAM1 0 (16 steps) on its first
  // oscillator; the steps get durations, crossfades and levels of their own.
  SetPart(0, 0, 0);
  SetPart(0, 1, 0);
  {
    CGFCore::Guard guard(*core_);
    synth()->setOscParameter(0, 0, 0, 2, 0);
    synth()->setOscParameter(0, 0, 0, 3, 0);
    for (int s = 0; s < 16; ++s) {
      synth()->setWaveSeqStepParameter(0, 0, s, 4, 12 + (s * 7) % 30);
      synth()->setWaveSeqStepParameter(0, 0, s, 5, (s % 4) * 8);
      synth()->setWaveSeqStepParameter(0, 0, s, 6, 40 + (s * 13) % 60);
    }
    synth()->setCurrentWaveSeqStep(-1);
  }
  SwitchTo(kGFModeEditWaveSeq);
  Tick();
  auto* page = dynamic_cast<CGFLayerEditWaveSeq*>(lower());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->IsValid());
  // Steps 2 and 3 marked.
  Click(kGFLowerX + 190, kGFLowerY + 67 + 12 * 1);
  Click(kGFLowerX + 190, kGFLowerY + 67 + 12 * 2, kVruMouseCtrl);
  Ticks(2);
  const std::vector<uint32_t> shot = Screenshot();
  GfEdWriteScreen("waveseq-edit", shot);
  // The frames around the table and the graph; the marked rows' bars.
  EXPECT_EQ(At(shot, kGFLowerX + 10, kGFLowerY + 80), 0x3345A3u);
  EXPECT_EQ(At(shot, kGFLowerX + 6, kGFLowerY + 170), 0x3345A3u);
  EXPECT_EQ(At(shot, kGFLowerX + 200, kGFLowerY + 62 + 12 + 5), 0x3345A3u);
  EXPECT_NE(At(shot, kGFLowerX + 200, kGFLowerY + 62 + 5), 0x3345A3u);
  editor_->RequestRefreshAll(false);
  Tick();
  EXPECT_EQ(Region(Screenshot(), kGFLowerX, kGFLowerY, kGFLowerWidth, kGFLowerHeight),
            Region(shot, kGFLowerX, kGFLowerY, kGFLowerWidth, kGFLowerHeight));
}
