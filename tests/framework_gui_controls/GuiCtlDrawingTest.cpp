// Pixel arithmetic of the offscreen context and the rasteriser, checked against
// values worked out by hand from the blending rules.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruContext.h"
#include "platform/message_box.h"

namespace {

uint32_t Px(CVruOffscreenContext& c, int x, int y)
{
  return c.GetBitmap()->GetPixels()[y * c.GetWidth() + x];
}

void Fill(CVruBmp& b, uint32_t v)
{
  for (int i = 0; i < b.GetWidth() * b.GetHeight(); ++i) b.GetPixels()[i] = v;
}

// Marks the covered pixels of a context as a text picture ('#' set, '.' clear).
std::vector<std::string> Picture(CVruOffscreenContext& c)
{
  std::vector<std::string> rows;
  for (int y = 0; y < c.GetHeight(); ++y) {
    std::string row;
    for (int x = 0; x < c.GetWidth(); ++x) row += Px(c, x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(GuiCtlBlend, PixelTable)
{
  struct Case {
    uint32_t dst, src, expected;
    const char* what;
  } cases[] = {
      {0x0010FF80, 0x00000000, 0x0110FE80, "transparent over transparent: 255 -> 254, alpha 1"},
      {0x00000080, 0x00FFFFFF, 0x01010181, "transparent white still nudges the colour"},
      {0xFF0000FF, 0x80FF0000, 0xFF81007F, "half red over opaque blue"},
      {0x12345678, 0xFF9ABCDE, 0xFF9ABCDE, "opaque source replaces"},
      {0x80808080, 0x40FFFFFF, 0xC1A1A1A1, "alpha accumulates"},
      {0xFFFFFFFF, 0x00000000, 0xFFFEFEFE, "alpha stays limited to 255"},
  };
  for (const Case& c : cases) EXPECT_EQ(VruBlendPixel(c.dst, c.src), c.expected) << c.what;
}

// The blend packs two channels into one multiplication; every channel must
// still come out as the one-channel formula gives it.
TEST(GuiCtlBlend, EveryChannelMatchesTheFormula)
{
  auto channel = [](uint32_t cd, uint32_t cs, uint32_t sa) {
    const uint32_t a = sa * 256 + 255, na = 65535 - a;
    return ((cd * 256 + 255) * na + (cs * 256 + 255) * a) >> 24;
  };
  int bad = 0;
  for (uint32_t sa = 0; sa < 255; ++sa)
    for (uint32_t cd = 0; cd < 256; cd += 3)
      for (uint32_t cs = 0; cs < 256; cs += 5) {
        const uint32_t d = 0x80000000u | (cd << 16) | ((255 - cd) << 8) | cd;
        const uint32_t s = (sa << 24) | (cs << 16) | (cd << 8) | (255 - cs);
        const uint32_t out = VruBlendPixel(d, s);
        bad += ((out >> 16) & 0xFF) != channel(cd, cs, sa);
        bad += ((out >> 8) & 0xFF) != channel(255 - cd, cd, sa);
        bad += (out & 0xFF) != channel(cd, 255 - cs, sa);
      }
  EXPECT_EQ(bad, 0);
}

TEST(GuiCtlBlend, CopyClipsAtNegativeDestination)
{
  CVruOffscreenContext ctx(30, 4);
  CVruBmp src;
  ASSERT_TRUE(src.Create(40, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 40; ++x) src.GetPixels()[y * 40 + x] = 0xFF000000u | static_cast<uint32_t>(x);
  ctx.DrawBitmap(-5, 0, 20, 4, &src, 10, 0);
  for (int x = 0; x < 15; ++x) EXPECT_EQ(Px(ctx, x, 2), 0xFF000000u | (15u + x)) << x;
  EXPECT_EQ(Px(ctx, 15, 2), 0u);  // 15 columns only

  // A negative source start moves the destination instead.
  CVruOffscreenContext ctx2(10, 4);
  ctx2.DrawBitmap(0, 0, 5, 4, &src, -2, 0);
  EXPECT_EQ(Px(ctx2, 0, 0), 0u);
  EXPECT_EQ(Px(ctx2, 1, 0), 0u);
  EXPECT_EQ(Px(ctx2, 2, 0), 0xFF000000u);
  EXPECT_EQ(Px(ctx2, 4, 0), 0xFF000002u);
  EXPECT_EQ(Px(ctx2, 5, 0), 0u);
}

TEST(GuiCtlBlend, MaxClearScrollAndNullSources)
{
  CVruOffscreenContext ctx(4, 4);
  Fill(*ctx.GetBitmap(), 0x10F020A0);
  CVruBmp src;
  ASSERT_TRUE(src.Create(4, 4));
  Fill(src, 0x20103040);
  ctx.DrawBitmapMax(0, 0, 4, 4, &src, 0, 0);
  EXPECT_EQ(Px(ctx, 3, 3), 0x20F030A0u);

  ctx.ClearRect(-1, -1, 3, 2);  // clipped to the 2 x 1 corner
  EXPECT_EQ(Px(ctx, 0, 0), 0u);
  EXPECT_EQ(Px(ctx, 1, 0), 0u);
  EXPECT_EQ(Px(ctx, 2, 0), 0x20F030A0u);
  EXPECT_EQ(Px(ctx, 0, 1), 0x20F030A0u);

  PlatClearMessageBoxLog();
  ctx.DrawBitmap(0, 0, 4, 4, nullptr, 0, 0);
  ctx.DrawBitmapMax(0, 0, 4, 4, nullptr, 0, 0);
  auto log = PlatMessageBoxLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, "Source ptr = 0.");
  EXPECT_EQ(log[0].caption, "CVruOffscreenContext::Win32CopyBmp Erorr");
  EXPECT_EQ(log[1].caption, "VRU:CVruBmp Erorr");

  // Scrolling an overlapping area keeps every pixel: numbered pixels, moved right 1, down 1.
  CVruOffscreenContext sc(4, 4);
  for (int i = 0; i < 16; ++i) sc.GetBitmap()->GetPixels()[i] = static_cast<uint32_t>(i + 1);
  VruRect r{0, 0, 3, 3};
  sc.ScrollRect(&r, 1, 1);
  EXPECT_EQ(Px(sc, 1, 1), 1u);
  EXPECT_EQ(Px(sc, 3, 3), 11u);
  EXPECT_EQ(Px(sc, 3, 1), 3u);
  EXPECT_EQ(Px(sc, 0, 0), 1u);  // outside the destination: untouched
  VruRect up{1, 1, 4, 4};
  sc.ScrollRect(&up, -1, -1);
  EXPECT_EQ(Px(sc, 0, 0), 1u);
  EXPECT_EQ(Px(sc, 2, 2), 11u);
}

TEST(GuiCtlRaster, ShapesTable)
{
  struct Case {
    const char* what;
    void (*draw)(CVruOffscreenContext&);
    std::vector<std::string> picture;
  } cases[] = {
      {"FillRect covers width x height from (x, y)",
       [](CVruOffscreenContext& c) { c.FillRect(1, 1, 3, 2); },
       {"......", ".###..", ".###..", "......", "......"}},
      {"FillRect with fractions takes the pixel centres inside",
       [](CVruOffscreenContext& c) { c.FillRect(1.6f, 1.0f, 2.0f, 1.0f); },
       {"......", "..##..", "......", "......", "......"}},
      {"DrawRect outlines x..x+w-1, y..y+h-1",
       [](CVruOffscreenContext& c) { c.DrawRect(0, 0, 5, 4); },
       {"#####.", "#...#.", "#...#.", "#####.", "......"}},
      {"thin horizontal line includes both ends",
       [](CVruOffscreenContext& c) { c.MoveTo(1, 2); c.LineTo(4, 2); },
       {"......", "......", ".####.", "......", "......"}},
      {"thin steep line, one pixel per row",
       [](CVruOffscreenContext& c) { c.MoveTo(0, 0); c.LineTo(1, 3); },
       {"#.....", "#.....", ".#....", ".#....", "......"}},
      {"thin diagonal",
       [](CVruOffscreenContext& c) { c.MoveTo(0, 0); c.LineTo(3, 3); },
       {"#.....", ".#....", "..#...", "...#..", "......"}},
      {"width 1.5 on a half coordinate covers two rows, flat ends",
       [](CVruOffscreenContext& c) { c.SetPenWidth(1.5f); c.MoveTo(1.0f, 2.5f); c.LineTo(5.0f, 2.5f); },
       {"......", "......", ".####.", ".####.", "......"}},
      {"width 1.5 DrawRect is a single frame",
       [](CVruOffscreenContext& c) { c.SetPenWidth(1.5f); c.DrawRect(1, 1, 4, 4); },
       {"......", ".####.", ".#..#.", ".#..#.", ".####."}},
  };
  for (const Case& k : cases) {
    CVruOffscreenContext ctx(6, 5);
    k.draw(ctx);
    EXPECT_EQ(Picture(ctx), k.picture) << k.what;
  }
}

TEST(GuiCtlRaster, ColoursAreSourceOver)
{
  CVruOffscreenContext ctx(2, 1);
  ctx.SetFillColor(0x80FF0000);
  ctx.FillRect(0, 0, 1, 1);  // over transparent: the colour itself
  EXPECT_EQ(Px(ctx, 0, 0), 0x80FF0000u);
  ctx.GetBitmap()->GetPixels()[1] = 0xFF0000FF;
  ctx.SetPenColor(0x80FF0000);
  ctx.MoveTo(1, 0);
  ctx.LineTo(1, 0);
  EXPECT_EQ(Px(ctx, 1, 0), 0xFF80007Fu);
  EXPECT_EQ(VruSourceOver(0x12345678, 0x00FFFFFF), 0x12345678u);
}

TEST(GuiCtlRaster, ArcsRunInTheirQuadrant)
{
  const float pi = std::numbers::pi_v<float>;
  // DrawArc from 0 to pi/2, not clockwise: a sweep of -90 degrees, the upper right.
  // DrawCircleArc (start 0, sweep pi/2): a sweep of +90 degrees, the lower right.
  struct Case {
    bool circle;
    int xMin, xMax, yMin, yMax;
  } cases[] = {{false, 10, 17, 4, 11}, {true, 10, 16, 10, 16}};
  for (const Case& k : cases) {
    CVruOffscreenContext ctx(24, 24);
    if (k.circle)
      ctx.DrawCircleArc(10.0f, 10.0f, 5.0f, 0.0f, pi / 2);
    else
      ctx.DrawArc(10.0f, 10.0f, 5.0f, 0.0f, pi / 2, false);
    int count = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        if (Px(ctx, x, y)) {
          ++count;
          EXPECT_TRUE(x >= k.xMin && x <= k.xMax && y >= k.yMin && y <= k.yMax)
              << (k.circle ? "circle" : "arc") << " pixel " << x << "," << y;
        }
    EXPECT_GE(count, 7);
  }
}

TEST(GuiCtlText, DrawCharStringGlyphs)
{
  // A font of 128 glyphs, 2 x 3 pixels each, glyph n painted with colour n.
  CVruBmp font;
  ASSERT_TRUE(font.Create(2, 3 * 128));
  for (int g = 0; g < 128; ++g)
    for (int i = 0; i < 6; ++i) font.GetPixels()[g * 6 + i] = 0xFF000000u | static_cast<uint32_t>(g);
  CVruOffscreenContext ctx(12, 3);
  ctx.DrawCharString(0, 0, "AB", 4, &font, 0, 0);  // maximum 4, two characters
  EXPECT_EQ(Px(ctx, 0, 0), 0xFF000000u | 'A');
  EXPECT_EQ(Px(ctx, 3, 2), 0xFF000000u | 'B');
  EXPECT_EQ(Px(ctx, 4, 0), 0u);
  const char high[] = {'C', static_cast<char>(0xC1), 'D', 0};
  ctx.DrawCharString(4, 0, high, 3, &font, 2, 3);  // code 0xC1 draws no glyph
  EXPECT_EQ(Px(ctx, 4, 0), 0xFF000000u | 'C');
  EXPECT_EQ(Px(ctx, 6, 0), 0u);
  EXPECT_EQ(Px(ctx, 8, 0), 0xFF000000u | 'D');
  ctx.DrawCharString(0, 0, "EF", 1, &font, 2, 3);
  EXPECT_EQ(Px(ctx, 0, 0), 0xFF000000u | 'E');
  EXPECT_EQ(Px(ctx, 2, 0), 0xFF000000u | 'B');
}

TEST(GuiCtlContext, PlainContextCopiesWithoutBlending)
{
  std::vector<uint32_t> screen(8 * 2, 0xFF00FF00u);
  VruDeviceContext dc{screen.data(), 8, 2, 8};
  CVruContext plain(&dc);
  CVruOffscreenContext off(4, 2);
  Fill(*off.GetBitmap(), 0x00112233);  // fully transparent pixels arrive as they are
  off.CopyTo(&plain, 6, 0, 4, 2, 0, 0);
  EXPECT_EQ(screen[5], 0xFF00FF00u);
  EXPECT_EQ(screen[6], 0x00112233u);
  EXPECT_EQ(screen[15], 0x00112233u);
  plain.ClearRect(0, 0, 2, 1);  // a window context clears to opaque white
  EXPECT_EQ(screen[0], 0xFFFFFFFFu);
  EXPECT_EQ(screen[2], 0xFF00FF00u);
  CVruContext none;  // without a device context drawing does nothing
  none.FillRect(0, 0, 4, 4);
  none.DrawBitmap(0, 0, 4, 2, off.GetBitmap(), 0, 0);
}

TEST(GuiCtlContext, OffscreenResize)
{
  CVruOffscreenContext ctx(3, 3);
  ASSERT_TRUE(ctx.IsValid());
  EXPECT_TRUE(ctx.Resize(5, 2));
  EXPECT_EQ(ctx.GetWidth(), 5);
  EXPECT_EQ(ctx.GetHeight(), 2);
  EXPECT_EQ(Px(ctx, 4, 1), 0u);
  PlatClearMessageBoxLog();
  EXPECT_FALSE(ctx.Resize(0, 2));
  EXPECT_FALSE(ctx.IsValid());
}

}  // namespace
