// Loading bitmap and PNG resources, including resources whose headers lie.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruPng.h"
#include "platform/resources.h"

namespace {

// The resources of this test program, filled by the tests themselves.
std::vector<std::vector<unsigned char>> gBlobs;
std::vector<PlatResource> gTable;

void AddResource(PlatResName type, PlatResName name, std::vector<unsigned char> bytes)
{
  gBlobs.push_back(std::move(bytes));
  gTable.push_back(PlatResource{type, name, gBlobs.back().data(), gBlobs.back().size()});
  // Re-point every row: the blob vector may have moved its elements.
  for (size_t i = 0; i < gTable.size(); ++i) {
    gTable[i].data = gBlobs[i].data();
    gTable[i].size = gBlobs[i].size();
  }
}

void Put32(std::vector<unsigned char>& v, size_t at, uint32_t x)
{
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<unsigned char>(x >> (8 * i));
}

// A bitmap resource: 40-byte info header, palette, rows bottom-up padded to 4.
std::vector<unsigned char> Dib(int width, int height, int bits, uint32_t colorsUsed,
                               const std::vector<uint32_t>& palette,
                               const std::vector<unsigned char>& rows)
{
  std::vector<unsigned char> v(40);
  Put32(v, 0, 40);
  Put32(v, 4, static_cast<uint32_t>(width));
  Put32(v, 8, static_cast<uint32_t>(height));
  v[12] = 1;
  v[14] = static_cast<unsigned char>(bits);
  Put32(v, 32, colorsUsed);
  for (uint32_t c : palette) {
    size_t at = v.size();
    v.resize(at + 4);
    Put32(v, at, c);
  }
  v.insert(v.end(), rows.begin(), rows.end());
  return v;
}

std::vector<uint32_t> Palette256()
{
  std::vector<uint32_t> p(256);
  for (uint32_t i = 0; i < 256; ++i) p[i] = 0x00010101u * i;  // grey ramp (B, G, R, reserved)
  return p;
}

}  // namespace

const PlatResource* PlatResourceTable(size_t* count)
{
  *count = gTable.size();
  return gTable.data();
}

namespace {

TEST(GuiCtlBitmapLoad, EightBitRowsArePaddedAndFlipped)
{
  // 3 x 2 pixels: each row of 3 bytes is padded to 4; the stored first row is the bottom.
  AddResource(PlatResName::Id(kPlatResBitmap), PlatResName::Id(101),
              Dib(3, 2, 8, 0, Palette256(), {1, 2, 3, 0xEE, 4, 5, 6, 0xEE}));
  CVruBmp bmp;
  ASSERT_TRUE(bmp.LoadBitmapResource(uint16_t{101}));
  ASSERT_EQ(bmp.GetWidth(), 3);
  ASSERT_EQ(bmp.GetHeight(), 2);
  const uint32_t* p = bmp.GetPixels();
  EXPECT_EQ(p[0], 0xFF040404u);  // top row from the last stored row
  EXPECT_EQ(p[2], 0xFF060606u);
  EXPECT_EQ(p[3], 0xFF010101u);
  EXPECT_EQ(p[5], 0xFF030303u);
  EXPECT_EQ(bmp.GetStride(), 12);
}

TEST(GuiCtlBitmapLoad, DepthsTable)
{
  struct Case {
    const char* what;
    std::vector<unsigned char> dib;
    uint32_t topLeft, bottomRight;
  } cases[] = {
      {"24-bit is opaque", Dib(2, 2, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}),
       0xFF090807u, 0xFF060504u},
      {"32-bit keeps its alpha", Dib(1, 2, 32, 0, {}, {1, 2, 3, 0x40, 5, 6, 7, 0x80}), 0x80070605u,
       0x40030201u},
      {"8-bit with a colour count uses that palette; indices past it stay inside",
       Dib(2, 1, 8, 2, {0x00112233, 0x00445566}, {1, 9, 0, 0}), 0xFF445566u, 0xFF445566u},
      {"24-bit with a colour count loads transparent",
       Dib(1, 1, 24, 1, {0x00FFFFFF}, {1, 2, 3, 0}), 0u, 0u},
      {"16-bit loads transparent", Dib(2, 1, 16, 0, {}, {1, 2, 3, 4}), 0u, 0u},
  };
  uint16_t id = 200;
  for (const Case& c : cases) {
    AddResource(PlatResName::Id(kPlatResBitmap), PlatResName::Id(id), c.dib);
    CVruBmp bmp;
    ASSERT_TRUE(bmp.LoadBitmapResource(id)) << c.what;
    const int n = bmp.GetWidth() * bmp.GetHeight();
    EXPECT_EQ(bmp.GetPixels()[0], c.topLeft) << c.what;
    EXPECT_EQ(bmp.GetPixels()[n - 1], c.bottomRight) << c.what;
    ++id;
  }
}

TEST(GuiCtlBitmapLoad, BrokenHeadersAreRefused)
{
  auto good = Dib(4, 4, 8, 0, Palette256(), std::vector<unsigned char>(16, 7));
  auto with = [&](size_t at, uint32_t value) {
    auto v = good;
    Put32(v, at, value);
    return v;
  };
  struct Case {
    const char* what;
    std::vector<unsigned char> dib;
  } cases[] = {
      {"shorter than the header", std::vector<unsigned char>(good.begin(), good.begin() + 39)},
      {"header size below 40", with(0, 12)},
      {"header size past the data", with(0, 100000)},
      {"zero width", with(4, 0)},
      {"negative height", with(8, static_cast<uint32_t>(-4))},
      {"absurd height", with(8, 0x40000000)},
      {"colour count above 256", with(32, 300)},
      {"rows missing", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"palette missing", std::vector<unsigned char>(good.begin(), good.begin() + 100)},
      {"24-bit rows missing",
       Dib(4, 4, 24, 0, {}, std::vector<unsigned char>(4 * 12 - 1, 1))},
  };
  uint16_t id = 300;
  for (const Case& c : cases) {
    AddResource(PlatResName::Id(kPlatResBitmap), PlatResName::Id(id), c.dib);
    CVruBmp bmp;
    EXPECT_FALSE(bmp.LoadBitmapResource(id)) << c.what;
    EXPECT_EQ(bmp.GetPixels(), nullptr) << c.what;
    EXPECT_EQ(bmp.GetWidth(), 0) << c.what;
    ++id;
  }
  CVruBmp missing;
  EXPECT_FALSE(missing.LoadBitmapResource(uint16_t{9999}));
}

TEST(GuiCtlBitmapLoad, PngIsFlattenedOntoBlack)
{
  const uint32_t src[4] = {0xFFFF0000u, 0x80FFFFFFu, 0x00FFFFFFu, 0xFF0000FFu};
  std::vector<unsigned char> png;
  ASSERT_TRUE(VruEncodePng(&png, src, 2, 2, 2));
  AddResource(PlatResName::Text("PNG"), PlatResName::Id(7), png);
  AddResource(PlatResName::Text("PNG"), PlatResName::Id(8), {1, 2, 3, 4});
  CVruBmp bmp;
  ASSERT_TRUE(bmp.LoadPng(uint16_t{7}));
  ASSERT_EQ(bmp.GetWidth(), 2);
  EXPECT_EQ(bmp.GetPixels()[0], 0xFFFF0000u);
  EXPECT_EQ(bmp.GetPixels()[1], 0xFF808080u);
  EXPECT_EQ(bmp.GetPixels()[2], 0xFF000000u);
  EXPECT_EQ(bmp.GetPixels()[3], 0xFF0000FFu);
  // The screenshot writer produces the same file the encoder does.
  const std::string path = ::testing::TempDir() + "guictl_shot.png";
  ASSERT_TRUE(VruWritePng(path.c_str(), src, 2, 2, 2));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> file(4096);
  file.resize(std::fread(file.data(), 1, file.size(), f));
  std::fclose(f);
  std::remove(path.c_str());
  std::vector<uint32_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(VruDecodePng(file.data(), file.size(), &back, &w, &h));
  EXPECT_EQ(back, std::vector<uint32_t>(src, src + 4));
  EXPECT_FALSE(bmp.LoadPng(uint16_t{8}));  // not a PNG
  EXPECT_EQ(bmp.GetPixels(), nullptr);
  EXPECT_FALSE(bmp.LoadPng(uint16_t{9}));  // no such resource
}

TEST(GuiCtlBitmapLoad, DibSectionIsOneAtATime)
{
  CVruBmp bmp;
  ASSERT_TRUE(bmp.Create(4, 4));
  for (int i = 0; i < 16; ++i) bmp.GetPixels()[i] = static_cast<uint32_t>(i + 1);
  VruDibSection* dib = bmp.Win32GetHandle(-1, 2, 3, 3);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(bmp.Win32GetHandle(0, 0, 1, 1), nullptr);  // already made
  EXPECT_EQ(dib->pixels[0], 0u);                        // left of the bitmap
  EXPECT_EQ(dib->pixels[1], 9u);                        // (0, 2)
  EXPECT_EQ(dib->pixels[3 * 2 + 1], 0u);                // below the bitmap
  bmp.Win32ReleaseHandle();
  EXPECT_NE(bmp.Win32GetHandle(0, 0, 1, 1), nullptr);
}

}  // namespace
