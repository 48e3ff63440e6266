// The lower display base: the controller names, the number and OFF/ON texts,
// the six shared menus, and the empty display of a mode without a page.
#include <cstring>

#include "GfEdFixture.h"
#include "framework/gui/VruPopupMenu.h"

TEST(GfEdLowerText, ControllerNames)
{
  struct Case {
    int index, size, form;
    const char* text;
  };
  const Case cases[] = {
      {0, 32, 0, "CC 1:Modulation Wheel"}, {0, 32, 1, "CC 1:Modulation"}, {9, 32, 1, "CC10:Pan"},
      {10, 32, 0, "CC11:Expression Controller"}, {2, 32, 0, "CC 3"}, {99, 32, 0, "CC100"},
      {126, 32, 0, "No Assign"},           {126, 32, 1, "No Assign"},      {63, 32, 1, "CC64:Damper Pedal"},
      {90, 32, 1, "CC91:Ext FX Depth"},    {128, 32, 0, "CC 1:Modulation Wheel"},  // modulo 128
      {0, 5, 0, "CC 1"},                   // cut, and still terminated
      {127, 32, 0, ""},                    // the 128th row does not exist
  };
  for (const Case& c : cases) {
    char buffer[40];
    std::memset(buffer, 'x', sizeof buffer);
    GetCCName(c.index, buffer, c.size, c.form);
    EXPECT_STREQ(buffer, c.text) << c.index << " " << c.size << " " << c.form;
  }
  char untouched[8] = "keep";
  GetCCName(0, untouched, 8, 2);
  EXPECT_STREQ(untouched, "keep");
}

TEST(GfEdLowerText, SignedNumbersAndOnOff)
{
  struct Case {
    int value, width;
    const char* text;
  };
  const Case cases[] = {
      {5, 4, "  +5"}, {-12, 4, " -12"}, {0, 3, "  0"}, {123, 2, "+123"}, {7, -1, "+7"},
      {-7, -1, "-7"}, {0, -1, "0"},     {42, 3, "+42"}, {-2147483647, 3, "-2147483647"},
  };
  for (const Case& c : cases) {
    char buffer[32];
    EXPECT_STREQ(FormatNumberText(c.value, buffer, c.width), c.text) << c.value << " " << c.width;
  }
  char text[8];
  OnOffText(0, text);
  EXPECT_STREQ(text, "OFF");
  OnOffText(1, text);
  EXPECT_STREQ(text, "ON");
  OnOffText(2, text);
  EXPECT_STREQ(text, "err");
}

using GfEdLower = GfEdFixture;

TEST_F(GfEdLower, TheSharedMenusHoldTheirItemsWithIdentifiersFromOne)
{
  SwitchTo(kGFModeGlobal);  // a plain lower display
  CGFLayerLowerLcd* page = lower();
  struct Case {
    CVruPopupMenu* menu;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {page->GetMenuSourceCmn(),
       {"LINEAR KEYBOARD", "CENTERED KEYBOARD", "LINEAR VELOCITY", "EXPONENTIAL VELOCITY", "LFO 1", "LFO 2", "ENV 1",
        "AFTERTOUCH", "AFTERTOUCH + MODWHEEL", "MOD WHEEL", "MIDI 1", "MIDI 2", "MOD PEDAL"}},
      {page->GetMenuLoopCmn(), {"OFF", "0->3", "1->3", "2->3", "0<->3", "1<->3", "2<->3"}},
      {page->GetMenuRepeatsCmn(), {"OFF", "1 - 126", "INF"}},
      {page->GetMenuMacro4AmpAndEnvCmn(),
       {"DEFAULT", "PIANO", "ORGAN", "ORGAN RELEASE", "BRASS", "STRING", "CLAV", "DRUM", "RAMP", "ON", "OFF"}},
      {page->GetMenuLfoShapeCmn(), {"TRIANGLE", "SQUARE", "SAWTOOTH", "RAMP", "RANDOM"}},
      {page->GetMenuOnOffCmn(), {"OFF", "ON"}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.menu, nullptr);
    const PlatMenu* m = c.menu->GetMenuHandle();
    ASSERT_EQ(m->items.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(m->items[i].text, c.items[i]);
      EXPECT_EQ(m->items[i].id, static_cast<int>(i) + 1);
      EXPECT_TRUE(m->items[i].enabled);
    }
  }
  // The tenth macro item comes back as identifier 10 ("ON").
  PlatHeadlessMenuAnswer answer;
  answer.kind = PlatHeadlessMenuAnswer::kText;
  answer.text = "ON";
  PlatHeadlessPushMenuAnswer(answer);
  EXPECT_EQ(page->GetMenuMacro4AmpAndEnvCmn()->TrackCommand(10, 10, editor_), 10);
}

TEST_F(GfEdLower, AModeWithoutAPageShowsTheEmptyDisplay)
{
  const uint32_t glass = PixelAt(600, 300);  // below the names of the select page
  SwitchTo(22);
  CGFLayerLowerLcd* page = lower();
  EXPECT_EQ(page->GetCtrlCount(), 0);
  EXPECT_TRUE(page->IsListening());
  // Cleared to transparent: the display's glass of the panel shows.
  CVruBmp* bmp = page->GetOffscreenContext()->GetBitmap();
  for (int i = 0; i < bmp->GetWidth() * bmp->GetHeight(); i += 97) ASSERT_EQ(bmp->GetPixels()[i], 0u);
  EXPECT_EQ(PixelAt(600, 300), glass);
  const uint32_t panel = CGFEditorBase::GetBitmaps()[kGFBmpPanel]->GetPixels()[150 * 792 + 500] & 0xFFFFFFu;
  EXPECT_EQ(PixelAt(500, 150), panel);
  // Written text lands on the display's grid.
  page->DrawLcdString(1, 2, "AB", 2, kGFBmpFontLabel, 0);
  bool drawn = false;
  for (int y = 41; y < 50; ++y)
    for (int x = 16; x < 28; ++x) drawn = drawn || bmp->GetPixels()[y * bmp->GetWidth() + x] != 0;
  EXPECT_TRUE(drawn);
}
