// The 21-byte effect block and its unpacked form.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "glideformer/core/GFFxBlockCodec.h"

namespace {

GFFxSettings Blank(int code1, int code2)
{
  GFFxSettings s;
  std::memset(&s, 0, sizeof s);
  s.w[kGFFxFx1Code] = code1;
  s.w[kGFFxFx2Code] = code2;
  return s;
}

}  // namespace

TEST(GfCoreFxCodec, EscapedTypeCodes)
{
  uint8_t b[21];
  GFFxSettings s = Blank(50, 2);  // type 48
  GFPackFxBlock(&s, b);
  EXPECT_EQ(b[0] & 0x3F, 2);
  EXPECT_TRUE(b[1] & 0x80);
  EXPECT_EQ(b[5] & 0x0F, 1);
  GFFxSettings u;
  GFUnpackFxBlock(b, &u);
  EXPECT_EQ(u.w[kGFFxFx1Code], 50);
  EXPECT_EQ(u.w[kGFFxFx2Code], 2);
  EXPECT_EQ(u.w[kGFFxEscape], 1);

  // Escape flag with a code-2 effect whose nibble is 0: "No Effect".
  std::memset(b, 0, sizeof b);
  b[0] = 2;
  b[1] = 0x80 | 2;
  b[13] = 3;
  GFUnpackFxBlock(b, &u);
  EXPECT_EQ(u.w[kGFFxFx1Code], 2);
  EXPECT_EQ(u.w[kGFFxFx2Code], 52);

  // The vocoder-delay types take both effects.
  for (int code1 : {56, 57}) {
    s = Blank(code1, 20);
    GFPackFxBlock(&s, b);
    GFUnpackFxBlock(b, &u);
    EXPECT_EQ(u.w[kGFFxFx1Code], code1);
    EXPECT_EQ(u.w[kGFFxFx2Code], 2);
  }
  s = Blank(3, 57);
  GFPackFxBlock(&s, b);
  GFUnpackFxBlock(b, &u);
  EXPECT_EQ(u.w[kGFFxFx2Code], 2);
}

TEST(GfCoreFxCodec, HeaderFieldsAndSigns)
{
  struct Case {
    int amount;
    uint8_t nibble;
    bool sign;
  };
  for (const Case c : {Case{-1, 15, true}, Case{-16, 0, true}, Case{15, 15, false}, Case{0, 0, false}}) {
    GFFxSettings s = Blank(2, 2);
    s.w[kGFFxMix3Amount] = c.amount;
    s.w[kGFFxMix4Amount] = c.amount;
    s.w[kGFFxRouting] = 1;
    s.w[kGFFxMix3Level] = 11;
    s.w[kGFFxMix4Level] = 1;
    s.w[kGFFxMix3Source] = 14;
    s.w[kGFFxMix4Source] = 9;
    uint8_t b[21];
    GFPackFxBlock(&s, b);
    EXPECT_EQ(b[4] & 15, c.nibble);
    EXPECT_EQ(b[4] >> 4, c.nibble);
    EXPECT_EQ((b[0] >> 6) & 1, c.sign);
    EXPECT_EQ((b[1] >> 6) & 1, c.sign);
    GFFxSettings u;
    GFUnpackFxBlock(b, &u);
    EXPECT_EQ(std::memcmp(&u, &s, sizeof s), 0) << c.amount;
  }
}

TEST(GfCoreFxCodec, ReverbSlotsAndKeptValues)
{
  GFFxSettings s = Blank(3, 2);  // type 1
  s.slot(0, 2) = -15;
  uint8_t b[21];
  GFPackFxBlock(&s, b);
  EXPECT_EQ(b[5 + 1] & 0x0F, 1);
  EXPECT_EQ(b[5 + 3] >> 7, 1);
  // Stored-only slots survive: reverb 7 and 8, rotary 8 and 9.
  s.slot(0, 7) = 9;
  s.slot(0, 8) = -7;
  s.w[kGFFxFx2Code] = 35;  // type 33
  s.slot(1, 8) = 200;
  s.slot(1, 9) = 17;
  GFPackFxBlock(&s, b);
  GFFxSettings u;
  GFUnpackFxBlock(b, &u);
  EXPECT_EQ(u.slot(0, 2), -15);
  EXPECT_EQ(u.slot(0, 7), 9);
  EXPECT_EQ(u.slot(0, 8), -7);
  EXPECT_EQ(u.slot(1, 8), 200);
  EXPECT_EQ(u.slot(1, 9), 17);
  EXPECT_EQ(GFSlotParam(1, 7), -1);
  EXPECT_EQ(GFSlotParam(1, 3), 20);
  EXPECT_EQ(GFSlotParam(33, 8), -1);
  EXPECT_EQ(GFSlotParam(0, 0), -1);
  EXPECT_EQ(GFSlotParam(56, 0), -1);
  EXPECT_EQ(GFSlotParam(3, 14), -1);
  EXPECT_EQ(GFSlotParam(55, 10), 28);
}

TEST(GfCoreFxCodec, UnpackPackUnpackIsStableForEveryType)
{
  // Any block unpacks to settings that pack and unpack to themselves, and
  // a packed block packs back bit for bit.
  std::mt19937 rng(77);
  for (int code1 = 0; code1 < 64; ++code1) {
    for (int round = 0; round < 20; ++round) {
      uint8_t b[21];
      for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
      b[0] = static_cast<uint8_t>((b[0] & 0xC0) | code1);
      GFFxSettings u1, u2, u3;
      GFUnpackFxBlock(b, &u1);
      uint8_t p1[21], p2[21];
      GFPackFxBlock(&u1, p1);
      GFUnpackFxBlock(p1, &u2);
      GFPackFxBlock(&u2, p2);
      ASSERT_EQ(std::memcmp(p1, p2, sizeof p1), 0) << "code " << code1;
      GFUnpackFxBlock(p2, &u3);
      ASSERT_EQ(std::memcmp(&u2, &u3, sizeof u2), 0) << "code " << code1;
      // Everything but the escape word survives the first pass as well.
      u1.w[kGFFxEscape] = u2.w[kGFFxEscape];
      ASSERT_EQ(std::memcmp(&u1, &u2, sizeof u1), 0) << "code " << code1;
    }
  }
}

TEST(GfCoreFxCodec, OutOfRangeValuesStayInTheirFields)
{
  // A value wider than its field must not disturb a neighbour.
  GFFxSettings s = Blank(3, 3);
  s.slot(0, 4) = 0x7FFF;  // u4 at area byte 5 bits 7-4
  s.slot(0, 7) = 0;       // u4 at area byte 5 bits 3-0
  uint8_t b[21];
  GFPackFxBlock(&s, b);
  GFFxSettings u;
  GFUnpackFxBlock(b, &u);
  EXPECT_EQ(u.slot(0, 4), 15);
  EXPECT_EQ(u.slot(0, 7), 0);
  EXPECT_EQ(u.slot(1, 4), 0);
}
