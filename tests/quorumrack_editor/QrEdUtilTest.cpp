// The editor's small helpers: error texts, step conversions, the MIDI state
// accessors, gradient fills, the number formats and string-table fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/winsys/WsGdi.h"
#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/editor/ValueFormats.h"

namespace {

TEST(QrEdUtil, ErrorTextReadsCodesOfBothKindsAndFallsBackToTheNumber)
{
  // A code of the system facility reads as the system error it wraps.
  EXPECT_EQ(ErrorText(static_cast<int32_t>(0x80070002u)), ErrorText(2));
  EXPECT_FALSE(ErrorText(2).empty());
  EXPECT_NE(ErrorText(2).find("file"), std::string::npos);
  EXPECT_NE(ErrorText(static_cast<int32_t>(0x80004005u)), "0x80004005");
  EXPECT_EQ(ErrorText(static_cast<int32_t>(0x8BAD1234u)), "0x8BAD1234");
  // No text starts or ends with a blank or a line end.
  for (int32_t code : {2, 5, 13, static_cast<int32_t>(0x80004005u)}) {
    const std::string t = ErrorText(code);
    EXPECT_NE(t.front(), ' ');
    EXPECT_NE(t.back(), '\n');
  }
  EXPECT_STREQ(SystemError(static_cast<int32_t>(0x8BAD1234u)).what(), "0x8BAD1234");
}

TEST(QrEdUtil, StepConversionsRoundHalvesUpAndHoldTheRange)
{
  struct Case {
    double x;
    int low, high, step;
  } cases[] = {
      {0.5, 0, 127, 64},   {1.0, 0, 127, 127}, {0.0, 0, 127, 0},   {-3.0, 0, 127, 0},
      {7.0, 0, 127, 127},  {0.5, 0, 1, 1},     {0.49, 0, 1, 0},    {0.5, 10, 20, 15},
      {std::numeric_limits<double>::quiet_NaN(), 0, 127, 0},       {1e300, 0, 127, 127},
      {0.5, 5, 5, 5},  // an empty range answers its low end
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizedToStep(c.x, c.low, c.high), c.step) << c.x << " " << c.low << ".." << c.high;
  EXPECT_FLOAT_EQ(StepToNormalized(200, 0, 127), 1.0f);
  EXPECT_FLOAT_EQ(StepToNormalized(-5, 0, 127), 0.0f);
  EXPECT_FLOAT_EQ(StepToNormalized(64, 0, 128), 0.5f);
  EXPECT_FLOAT_EQ(StepToNormalized(3, 3, 3), 0.0f);
  for (int v = 0; v <= 127; ++v) EXPECT_EQ(NormalizedToStep(StepToNormalized(v, 0, 127), 0, 127), v);
}

TEST(QrEdUtil, MidiStateReadsNothingReceivedAsCentreAndZero)
{
  MidiStateMap s{};
  ResetControllers(&s);
  EXPECT_EQ(GetBend(s), 8192);
  EXPECT_EQ(GetController(s, 1), 0);
  s.bend = 0x4000;  // bit 14: not received
  EXPECT_EQ(GetBend(s), 8192);
  s.bend = 16383;
  EXPECT_EQ(GetBend(s), 16383);
  s.controllers[1] = 99;
  EXPECT_EQ(GetController(s, 1), 99);
  EXPECT_EQ(GetController(s, 96), 0);
  EXPECT_EQ(GetController(s, -1), 0);
}

TEST(QrEdUtil, GradientRectPutsEachColourInItsCorner)
{
  WsBitmap* bmp = WsCreateDibSection(40, 40, 32);
  WsDC* dc = WsCreateCompatibleDC(nullptr);
  WsSelectBitmap(dc, bmp);
  const WsColorRef white = WsRgb(255, 255, 255), silver = WsRgb(0xC0, 0xC0, 0xC0);
  auto red = [&](int x, int y) { return WsRValue(WsGetPixel(dc, x, y)); };
  ASSERT_TRUE(GradientRect(dc, WsRect{0, 0, 40, 40}, white, silver, 2));
  EXPECT_GE(red(0, 0), 0xFC);
  EXPECT_LE(red(39, 39), 0xC4);
  EXPECT_NEAR(red(39, 0), (0xFF + 0xC0) / 2, 4);
  EXPECT_NEAR(red(0, 39), (0xFF + 0xC0) / 2, 4);
  ASSERT_TRUE(GradientRect(dc, WsRect{0, 0, 40, 40}, white, silver, 3));
  EXPECT_GE(red(39, 0), 0xFC);
  EXPECT_LE(red(0, 39), 0xC4);
  ASSERT_TRUE(GradientRect(dc, WsRect{0, 0, 40, 40}, WsRgb(0, 0, 0), WsRgb(200, 0, 0), 0));
  EXPECT_LT(red(0, 20), red(39, 20));
  EXPECT_NEAR(red(20, 0), red(20, 39), 2);
  ASSERT_TRUE(GradientRect(dc, WsRect{0, 0, 40, 40}, WsRgb(0, 0, 0), WsRgb(200, 0, 0), 1));
  EXPECT_LT(red(20, 0), red(20, 39));
  WsFillSolid(dc, WsRect{0, 0, 40, 40}, WsRgb(1, 2, 3));
  EXPECT_FALSE(GradientRect(dc, WsRect{0, 0, 40, 40}, white, silver, 4));
  EXPECT_EQ(WsGetPixel(dc, 20, 20), WsRgb(1, 2, 3));
  WsDeleteDC(dc);
  WsDeleteBitmap(bmp);
}

TEST(QrEdFormats, EachFormatShowsAndReadsItsNotation)
{
  struct Case {
    ValueFormatter* f;
    int32_t value;
    const char* text;
  } shows[] = {
      {&Formats().midiChannel, 0, "01"},      {&Formats().midiChannel, 15, "16"},
      {&Formats().midiChannel, 255, "--"},    {&Formats().midiChannel, -1, "--"},
      {&Formats().tempo, 1200, "120.0"},      {&Formats().tempo, 200, " 20.0"},
      {&Formats().controllerNumber, 7, "007"}, {&Formats().controllerNumber, 127, "127"},
      {&Formats().controllerNumber, 128, "---"}, {&Formats().controllerNumber, 255, "---"},
      {&Formats().controllerNumber, -1, "---"}, {&Formats().programNumber, 5, "005"},
      {&Formats().twoDigit, 7, "07"},          {&Formats().twoDigit, 100, "100"},
  };
  for (const Case& c : shows) {
    std::string s;
    c.f->Format(&s, c.value);
    EXPECT_EQ(s, c.text) << c.value;
  }
  struct Parse {
    ValueFormatter* f;
    const char* text;
    int32_t value;
  } reads[] = {
      {&Formats().midiChannel, "--", -1},   {&Formats().midiChannel, "3", 2},  {&Formats().tempo, "120.05", 1200},
      {&Formats().tempo, "99.99", 999},     {&Formats().tempo, "350", 3500},   {&Formats().controllerNumber, "12", 12},
      {&Formats().programNumber, "042", 42}, {&Formats().twoDigit, "x", 0},    {&Formats().tempo, "nan", 0},
  };
  for (const Parse& p : reads) EXPECT_EQ(p.f->Parse(p.text), p.value) << p.text;
}

TEST(QrEdFormats, SplitStringCountsFieldsBetweenSeparators)
{
  EXPECT_EQ(SplitString("a\n\nb", 0, '\n'), "a");
  EXPECT_EQ(SplitString("a\n\nb", 1, '\n'), "");
  EXPECT_EQ(SplitString("a\n\nb", 2, '\n'), "b");
  EXPECT_EQ(SplitString("a\n\nb", 3, '\n'), "");
  EXPECT_EQ(SplitString("a\n", 1, '\n'), "");
  EXPECT_EQ(SplitString("a|b|", 1, '|'), "b");
  EXPECT_EQ(SplitString("a|b|", 2, '|'), "");
  EXPECT_EQ(SplitString(nullptr, 0, '\n'), "");
  EXPECT_EQ(SplitString("", 0, '\n'), "");
  EXPECT_EQ(SplitString("one", -1, '\n'), "");
}

}  // namespace
