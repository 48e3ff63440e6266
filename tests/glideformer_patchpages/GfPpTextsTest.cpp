// The texts the patch pages show for their values, with the values outside
// their lists.
#include <gtest/gtest.h>

#include <string>

#include "glideformer/patchpages/GFPatchTexts.h"

namespace {
using TextFn = void (*)(int, char*, size_t);
std::string Text(TextFn fn, int value)
{
  char buffer[kGFPatchTextSize];
  fn(value, buffer, sizeof buffer);
  return buffer;
}
}  // namespace

TEST(GfPpTexts, EveryListWithItsEndsAndOutsiders)
{
  struct Case {
    TextFn fn;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {GetStructureName, 0, "1osc"},
      {GetStructureName, 2, "4osc"},
      {GetStructureName, 3, "err"},
      {GetStructureName, -1, "err"},
      {GetMacroText, 0, "DEFAULT"},
      {GetMacroText, 3, "ORGAN RELEASE"},
      {GetMacroText, 10, "OFF"},
      {GetMacroText, -1, "USER"},
      {GetMacroText, 11, "err"},
      {GetPitchMacroName, 1, "ENVELOPE 1 BEND"},
      {GetPitchMacroName, 6, "AFT + MIDI-BEND"},
      {GetPitchMacroName, -1, "USER"},
      {GetPitchMacroName, 7, "err"},
      {GetPanMacroName, 3, "KBD + VELOCITY"},
      {GetPanMacroName, 1, "KEYBOARD PAN"},
      {GetPanMacroName, 4, "err"},
      {GetPanMacroName, -1, "USER"},
      {GetFilterMacroName, 3, "AFTERTOUCH SWEEP"},
      {GetFilterMacroName, 2, "LOWPASS/LFO"},
      {GetFilterMacroName, -2, "err"},
      {GetLfoShapeText, 1, "  SQUARE"},
      {GetLfoShapeText, 4, "  RANDOM"},
      {GetLfoShapeText, 0, "TRIANGLE"},
      {GetLfoShapeText, 5, "err"},
      {GetLfoSyncText, 1, "      ON"},
      {GetLfoSyncText, 0, "     OFF"},
      {GetLfoSyncText, 2, "err"},
      {GetLoopText, 0, "OFF"},
      {GetLoopText, 4, "0<->3"},
      {GetLoopText, 6, "2<->3"},
      {GetLoopText, 7, "err"},
      {GetBendRangeText, -1, "GLOBAL"},
      {GetBendRangeText, 0, "   OFF"},
      {GetBendRangeText, 1, "     1"},
      {GetBendRangeText, 12, "    12"},
      {GetBendRangeText, 13, "err"},
      {GetBendRangeText, -2, "err"},
      {GetRampTimeText, 100, "  ON"},
      {GetRampTimeText, 99, "  99"},
      {GetRampTimeText, 0, "   0"},
      {GetSlopeText, 50, "+1.00"},
      {GetSlopeText, -25, "-0.50"},
      {GetSlopeText, 1, "+0.02"},
      {GetSlopeText, 100, "+2.00"},
      {GetSlopeText, 0, "+0.00"},
      {GetSlopeText, -18, "-0.36"},
      {GetSlopeText, -100, "-2.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.fn, c.value), c.text) << c.value;
}

TEST(GfPpTexts, ShortBuffersStayTerminated)
{
  char small[4];
  GetMacroText(3, small, sizeof small);
  EXPECT_STREQ(small, "ORG");
  GetSlopeText(-100, small, sizeof small);
  EXPECT_STREQ(small, "-2.");
}
