// The editor's bitmaps as the plug-in embeds them, against their description
// table and the sizes the pages rely on: every id at its size, every frame of
// a strip its own picture, fonts with their special glyphs.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/gui/VruBmp.h"
#include "glideformer/editor/GFEditorTypes.h"
#include "glideformer/editor/GFKeyboardLayout.h"
#include "tests/support/EditorFixture.h"
#include "tools/artgen/ArtTable.h"

namespace {

std::vector<ArtEntry> Table() { return edtest::ReadArtTable(GF_ART_TABLE); }

// Alpha of the pixels of one glyph (of its upper rows, when given), lowest
// and highest.
void GlyphAlpha(const CVruBmp& bmp, int code, int* lowest, int* highest, int rows = 0)
{
  const int h = bmp.GetHeight() / 128, w = bmp.GetWidth();
  *lowest = 255;
  *highest = 0;
  for (int y = 0; y < (rows > 0 ? rows : h); ++y)
    for (int x = 0; x < w; ++x) {
      const int a = static_cast<int>(bmp.GetPixels()[(code * h + y) * w + x] >> 24);
      if (a < *lowest) *lowest = a;
      if (a > *highest) *highest = a;
    }
}

}  // namespace

TEST(GfEdArt, TheTableNamesTheCacheInOrderAndEveryBitmapHasItsSize)
{
  edtest::ExpectEntriesInPlaceAtTheirSizes(Table(), kGFBitmapCount, &GFBitmapId);
  EXPECT_EQ(GFBitmapId(0), 1000);
  EXPECT_EQ(GFBitmapId(36), 1128);
  EXPECT_EQ(GFBitmapId(108), 2800);
  EXPECT_EQ(GFBitmapId(109), -1);
}

TEST(GfEdArt, TheSizesThePagesRelyOn)
{
  // id -> width, height, frames
  struct Size {
    int id, width, height, frames;
  };
  std::vector<Size> sizes = {
      {1000, 792, 452, 1}, {1002, 12, 2304, 128}, {1004, 676, 560, 8}, {1005, 17, 8192, 128},
      {1006, 473, 80, 1},  {1007, 21, 21, 1},     {1008, 21, 21, 1},   {1009, 121, 72, 1},
      {1010, 116, 118, 1}, {1011, 215, 127, 1},   {1012, 215, 127, 1}, {1013, 235, 65, 1},
      {1128, 12, 2304, 128}, {1200, 12, 96, 8},   {1201, 12, 96, 8},   {2800, 500, 375, 1},
      {2005, 59, 66, 6},   {2030, 59, 66, 6},     {2031, 59, 66, 6},   {2011, 41, 66, 6},
      {2701, 41, 66, 6},   {2702, 41, 66, 6},     {2400, 12, 48, 4},   {2401, 12, 48, 4},
  };
  for (int id : {1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1110, 1111, 1112, 1113, 1114, 1115, 1116, 1117,
                 1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127})
    sizes.push_back({id, 6, 1152, 128});
  for (int id : {2000, 2002, 2004, 2023, 2024, 2025, 2027, 2203}) sizes.push_back({id, 59, 44, 4});
  for (int id = 2100; id <= 2110; ++id) sizes.push_back({id, 41, 66, 6});
  for (int id = 2300; id <= 2304; ++id) sizes.push_back({id, 23, 44, 4});
  std::map<int, ArtEntry> byId;
  for (const ArtEntry& e : Table()) byId[e.id] = e;
  for (const Size& s : sizes) {
    ASSERT_TRUE(byId.count(s.id)) << s.id;
    EXPECT_EQ(byId[s.id].width, s.width) << s.id;
    EXPECT_EQ(byId[s.id].height, s.height) << s.id;
    EXPECT_EQ(byId[s.id].frames, s.frames) << s.id;
  }
}

TEST(GfEdArt, EveryFrameOfAStripIsItsOwnPicture)
{
  // Buttons, switches, lamps, arrows, key rows: no two frames alike (a
  // switch's empty positions are the only pictures shared).
  edtest::ExpectStripFramesDiffer(
      Table(), {.pairwiseUpTo = 12,
                .notStrips = {"font", "gf-font"},
                .mayMatch = [](const ArtEntry& e, int a, int b) {
                  return e.kind == "speaker-switch" && a >= 8 && b >= 8 && a / 2 == b / 2;
                }});
}

TEST(GfEdArt, FontsHaveTheirStylesAndSpecialGlyphs)
{
  for (const ArtEntry& e : Table()) {
    if (e.kind != "font" && e.kind != "gf-font") continue;
    CVruBmp bmp;
    ASSERT_TRUE(bmp.LoadBitmapResource(static_cast<uint16_t>(e.id)));
    const int h = bmp.GetHeight() / 128;
    auto glyphDiffers = [&](int a, int b) {
      const int w = bmp.GetWidth();
      for (int i = 0; i < w * h; ++i)
        if (bmp.GetPixels()[a * w * h + i] != bmp.GetPixels()[b * w * h + i]) return true;
      return false;
    };
    EXPECT_TRUE(glyphDiffers('A', 'B')) << e.id;
    EXPECT_TRUE(glyphDiffers('0', '8')) << e.id;
    EXPECT_TRUE(glyphDiffers(' ', 1)) << e.id << ": the caret";
    if (h == 9) {
      EXPECT_TRUE(glyphDiffers(' ', 23)) << e.id << ": the -1 cell";
    }
    int lo = 0, hi = 0;
    const std::string style = e.Option("style");
    GlyphAlpha(bmp, ' ', &lo, &hi);
    if (style == "plain") {
      EXPECT_EQ(hi, 0) << e.id << ": a blank shows the display";
      GlyphAlpha(bmp, 'M', &lo, &hi);
      EXPECT_EQ(hi, 255) << e.id;
    } else if (style == "grid") {
      // A shaded field over every row but the lowest, which stays free, so
      // that a field never touches a line drawn under it.
      GlyphAlpha(bmp, ' ', &lo, &hi, h - 1);
      EXPECT_GT(lo, 0) << e.id << ": the field's faint box";
      EXPECT_LT(hi, 0x80) << e.id;
      int lowLo = 0, lowHi = 0;
      GlyphAlpha(bmp, ' ', &lowLo, &lowHi);
      EXPECT_EQ(lowLo, 0) << e.id << ": the free lowest row";
    } else if (style == "inverse") {
      EXPECT_GT(lo, 0xE0) << e.id << ": the box";
      GlyphAlpha(bmp, 'M', &lo, &hi);
      EXPECT_EQ(lo, 0) << e.id << ": the glyph cut out of it";
    }
  }
}

TEST(GfEdArt, TheKeyPictureShowsEachStateBitInItsOwnKeys)
{
  CVruBmp bmp;
  ASSERT_TRUE(bmp.LoadBitmapResource(static_cast<uint16_t>(1004)));
  ASSERT_EQ(bmp.GetWidth(), 676);
  const edtest::KeyPicture keys{bmp, 70, &gfkeys::StripExtent};
  edtest::ExpectEveryKeyLightsItsStrips(keys, gfkeys::kKeyCount, &gfkeys::KeyStrips);
  // A state bit no key of a strip uses leaves that strip as it is: strip 0
  // (A0 alone) does not change with bits 1 and 4.
  EXPECT_FALSE(edtest::StripDiffers(keys, 0, 0, 1));
  EXPECT_FALSE(edtest::StripDiffers(keys, 0, 0, 4));
}
