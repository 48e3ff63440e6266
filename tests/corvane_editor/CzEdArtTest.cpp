// The editor's bitmaps as the library embeds them, against their description
// table and the bitmap table: every id in its place with its size, depth and
// frame count, every frame of a strip its own picture, the key picture's
// rows, and the main panel's strips carrying the panel under them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "corvane/editor/CCorvaneVstEditor.h"
#include "corvane/editor/CzKeyboardLayout.h"
#include "framework/gui/VruBmp.h"
#include "platform/resources.h"
#include "tests/support/EditorFixture.h"
#include "tools/artgen/ArtTable.h"

namespace {

std::vector<ArtEntry> Table() { return edtest::ReadArtTable(CZ_ART_TABLE); }

int BitDepth(int id)
{
  const PlatResource* r = PlatFindResource(PlatResName::Id(kPlatResBitmap), PlatResName::Id(static_cast<uint32_t>(id)));
  if (!r || r->size < 16) return 0;
  return r->data[14] | (r->data[15] << 8);
}

}  // namespace

TEST(CzEdArt, EveryEntryOfTheBitmapTableIsDrawnAtItsSize)
{
  edtest::ExpectEntriesInPlaceAtTheirSizes(Table(), BitmapTable::kCount, &BitmapTable::ResourceId);
  EXPECT_EQ(BitmapTable::ResourceId(21), 199);
  EXPECT_EQ(BitmapTable::ResourceId(80), 185);
  EXPECT_EQ(BitmapTable::ResourceId(99), 207);
  EXPECT_EQ(BitmapTable::ResourceId(100), -1);
}

TEST(CzEdArt, SizesDepthsAndFramesTheEditorReliesOn)
{
  struct Size {
    int id, width, height, frames, depth;
  };
  std::vector<Size> sizes = {
      {11000, 792, 52, 1, 32},  {11205, 16, 20, 2, 8},   {11206, 16, 20, 2, 8},   {199, 500, 375, 1, 8},
      {128, 792, 452, 1, 8},    {186, 792, 452, 1, 8},   {187, 792, 452, 1, 8},   {192, 15, 42, 2, 32},
      {185, 648, 1200, 8, 32},  {188, 28, 127 * 28, 127, 32}, {182, 6, 24, 4, 32}, {184, 14, 22 * 14, 22, 32},
      {200, 8, 32, 4, 32},      {201, 8, 128, 16, 32},   {152, 20, 12800, 128, 32}, {153, 20, 12800, 128, 32},
      {148, 22, 66, 3, 32},     {150, 22, 242, 11, 32},  {151, 22, 88, 4, 32},    {191, 28, 308, 11, 32},
      {190, 28, 112, 4, 32},    {193, 15, 96, 3, 32}};
  for (int id = 10000; id <= 10007; ++id) sizes.push_back({id, 55, 44, 4, 32});
  for (int id = 11100; id <= 11104; ++id) sizes.push_back({id, 6, 1152, 128, 32});
  for (int id = 11200; id <= 11204; ++id) sizes.push_back({id, 37, 148, 4, 32});
  for (int id = 130; id <= 147; ++id) sizes.push_back({id, 22, 22 * 101, 101, 32});
  std::map<int, ArtEntry> byId;
  for (const ArtEntry& e : Table()) byId[e.id] = e;
  for (const Size& s : sizes) {
    ASSERT_TRUE(byId.count(s.id)) << s.id;
    EXPECT_EQ(byId[s.id].width, s.width) << s.id;
    EXPECT_EQ(byId[s.id].height, s.height) << s.id;
    EXPECT_EQ(byId[s.id].frames, s.frames) << s.id;
    EXPECT_EQ(BitDepth(s.id), s.depth) << s.id;
  }
}

TEST(CzEdArt, EveryFrameOfAStripIsItsOwnPicture)
{
  edtest::ExpectStripFramesDiffer(Table(), {.pairwiseUpTo = 22, .notStrips = {"font"}});
}

TEST(CzEdArt, MainPanelStripsCarryThePanelUnderThem)
{
  CVruBmp panel, knob, button;
  ASSERT_TRUE(panel.LoadBitmapResource(static_cast<uint16_t>(128)));
  ASSERT_TRUE(knob.LoadBitmapResource(static_cast<uint16_t>(130)));  // VOLUME at (43, 111)
  ASSERT_TRUE(button.LoadBitmapResource(static_cast<uint16_t>(173)));  // program 1 at (582, 151)
  // Opaque, with the panel's own pixels in the corners of every frame.
  for (int f : {0, 50, 100}) {
    const uint32_t corner = knob.GetPixels()[static_cast<size_t>(f) * 22 * 22];
    EXPECT_EQ(corner >> 24, 0xFFu);
    EXPECT_EQ(corner, panel.GetPixels()[111 * 792 + 43]) << f;
  }
  EXPECT_EQ(button.GetPixels()[0], panel.GetPixels()[151 * 792 + 582]);
  // The edit panel's strips are see-through at their corners: that panel
  // draws its own background under every control.
  CVruBmp editKnob;
  ASSERT_TRUE(editKnob.LoadBitmapResource(static_cast<uint16_t>(188)));
  EXPECT_EQ(editKnob.GetPixels()[0] >> 24, 0u);
}

TEST(CzEdArt, TheKeyPictureShowsEachStateBitInItsOwnKeys)
{
  CVruBmp bmp;
  ASSERT_TRUE(bmp.LoadBitmapResource(static_cast<uint16_t>(185)));
  ASSERT_EQ(bmp.GetWidth(), czkeys::kWidth);
  const edtest::KeyPicture keys{bmp, czkeys::kHeight, &czkeys::SegmentExtent};
  edtest::ExpectEveryKeyLightsItsStrips(keys, czkeys::kKeyCount, &czkeys::KeySegments);
  // Segment 2 (E and F, no black key) does not change with bit 4.
  EXPECT_FALSE(edtest::StripDiffers(keys, 2, 0, 4));
}

TEST(CzEdArt, FontsHoldTheirGlyphs)
{
  for (int id = 11100; id <= 11104; ++id) {
    CVruBmp bmp;
    ASSERT_TRUE(bmp.LoadBitmapResource(static_cast<uint16_t>(id)));
    auto glyphDiffers = [&](int a, int b) {
      for (int i = 0; i < 6 * 9; ++i)
        if (bmp.GetPixels()[a * 54 + i] != bmp.GetPixels()[b * 54 + i]) return true;
      return false;
    };
    EXPECT_TRUE(glyphDiffers('A', 'B')) << id;
    EXPECT_TRUE(glyphDiffers('0', '8')) << id;
    EXPECT_TRUE(glyphDiffers(' ', '-')) << id;
  }
}
