// The About page: its two lines and how it lies over the panel.
#include "GfEdFixture.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruContext.h"
#include "glideformer/editor/GFLayerAbout.h"

TEST(GfEdAboutLines, VersionAndProcessorLines)
{
  char line[32];
  CGFLayerAbout::VersionLine(0x01000002, line, sizeof line);
  EXPECT_STREQ(line, "Ver. 1.0.0");  // the lowest byte is not shown
  CGFLayerAbout::VersionLine(0x0203047F, line, sizeof line);
  EXPECT_STREQ(line, "Ver. 2.3.4");
  EXPECT_STREQ(CGFLayerAbout::ProcessorLine(kVruCpuSse | kVruCpuDaz), "Optimized for SSE2 Instruction Set");
  EXPECT_STREQ(CGFLayerAbout::ProcessorLine(kVruCpuDaz), "Optimized for SSE2 Instruction Set");
  EXPECT_STREQ(CGFLayerAbout::ProcessorLine(kVruCpuSse | kVruCpuMmx), "Optimized for SSE Instruction Set");
  EXPECT_STREQ(CGFLayerAbout::ProcessorLine(kVruCpuMmx), "");
}

using GfEdAbout = GfEdFixture;

TEST_F(GfEdAbout, ThePageDimsThePanelAndShowsThePictureAndTheVersion)
{
  const uint32_t panel = PixelAt(5, 60);
  const uint32_t keys = PixelAt(700, 430);
  editor_->showAbout_ = true;
  Tick();
  ASSERT_NE(editor_->GetAboutPage(), nullptr);
  // Black at half opacity over the panel.
  EXPECT_EQ(PixelAt(5, 60), VruBlendPixel(0xFF000000u | panel, 0x80000000u) & 0xFFFFFFu);
  EXPECT_EQ(PixelAt(700, 430), VruBlendPixel(0xFF000000u | keys, 0x80000000u) & 0xFFFFFFu);
  // The picture, centred at 146, 38 and opaque.
  CVruBmp* picture = CGFEditorBase::GetBitmaps()[kGFBmpAbout];
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 500);
  EXPECT_EQ(picture->GetHeight(), 375);
  EXPECT_EQ(PixelAt(146 + 250, 38 + 300), picture->GetPixels()[300 * 500 + 250] & 0xFFFFFFu);
  // The version line in white, ending at x 634 on the line at y 314.
  const std::vector<uint32_t> shot = Screenshot();
  int white = 0;
  for (int y = 314; y < 323; ++y)
    for (int x = 634 - 6 * 10; x < 634; ++x) white += (shot[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu) == 0xFFFFFFu;
  EXPECT_GT(white, 20);
  for (int y = 314; y < 323; ++y)
    for (int x = 634; x < 646; ++x) EXPECT_NE(shot[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu, 0xFFFFFFu);
}
