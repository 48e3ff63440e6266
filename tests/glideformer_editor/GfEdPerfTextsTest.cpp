// The texts and zone arithmetic of the performance edit page on their own:
// FX Bus and detail texts, the click cycles, note names and how typed keys
// are read (also a text too short for the name's place), and the zone
// graph's lanes and pointer positions.
#include <gtest/gtest.h>

#include <string>

#include "glideformer/editor/GFEditPerfTexts.h"

TEST(GfEdPerfTexts, FxBusAndDetailTexts)
{
  struct Case {
    int value;
    const char* text;
  };
  const Case cases[] = {{0, "    BUS-A"}, {1, "A:99/B: 1"}, {50, "A:50/B:50"}, {99, "A: 1/B:99"},
                        {100, "    BUS-B"}, {101, "    BUS-C"}, {102, "    C + D"}, {103, "    BUS-D"},
                        {104, "      ALL"}, {105, "    PATCH"}};
  for (const Case& c : cases) {
    char text[16] = {};
    GFFormatFxBus(c.value, text);
    EXPECT_STREQ(text, c.text) << c.value;
  }
  char kept[16] = "unchanged";
  GFFormatFxBus(106, kept);
  GFFormatFxBus(-1, kept);
  EXPECT_STREQ(kept, "unchanged");

  EXPECT_STREQ(GFSustainText(0), "ENABLED");
  EXPECT_STREQ(GFSustainText(1), "DISABLED");
  EXPECT_STREQ(GFSustainText(2), "err");
  EXPECT_STREQ(GFVoiceModeText(0), "---");
  EXPECT_STREQ(GFVoiceModeText(3), "UNI LEGATO");
  EXPECT_STREQ(GFKeyPriorityText(3), "---");
  EXPECT_STREQ(GFScaleText(4), "USER 1");
  EXPECT_STREQ(GFScaleText(15), "USER 12");
  EXPECT_STREQ(GFScaleText(16), "err");
  EXPECT_STREQ(GFRootKeyText(11), "B");
  EXPECT_STREQ(GFRootKeyText(-1), "err");
  // Click cycles: unused codes step into the cycle.
  EXPECT_EQ(GFNextVoiceMode(0), 1);
  EXPECT_EQ(GFNextVoiceMode(1), 2);
  EXPECT_EQ(GFNextVoiceMode(3), 1);
  EXPECT_EQ(GFNextKeyPriority(3), 1);
  EXPECT_EQ(GFNextKeyPriority(2), 0);
  EXPECT_EQ(GFNextKeyPriority(1), 2);
}

TEST(GfEdPerfTexts, NoteNamesAndTypedKeys)
{
  char name[8];
  GFNoteName(12, name);
  EXPECT_STREQ(name, "C 0");
  GFNoteName(60, name);
  EXPECT_STREQ(name, "C 4");
  GFNoteName(127, name);
  EXPECT_STREQ(name, "G 9");
  GFNoteName(1, name);
  EXPECT_EQ(std::string(name), std::string("C#") + kGFGlyphMinusOne);
  char field[12];
  GFNoteNameField(61, field);
  EXPECT_STREQ(field, "     C#4");

  // Every field text reads back as its key.
  for (int key = 0; key < 128; ++key) {
    GFNoteNameField(key, field);
    EXPECT_EQ(GFParseNoteName(field), key) << key;
  }
  struct Case {
    const char* text;
    int key;
  };
  const Case cases[] = {
      {"C 4", 0},         // the name alone stands where the field form has blanks
      {"     C 4", 60},   // the field's own form
      {"     C 4xx", 60},
      {"0", 0},
      {"", 0},
      {"abc", 0},        // no number, no name
      {"     X 4", 0},
      {"12", -1},        // a number that is no name (the caller reads numbers first)
      {"   ", 0},
      {"C", 0},  // one character: nothing read beyond it
  };
  for (const Case& c : cases) EXPECT_EQ(GFParseNoteName(c.text), c.key) << '"' << c.text << '"';

  EXPECT_TRUE(GFIsZeroText("", 8));
  EXPECT_TRUE(GFIsZeroText(" 0 00", 8));
  EXPECT_FALSE(GFIsZeroText(" 0 1", 8));
  EXPECT_TRUE(GFIsZeroText(" 0 1", 3));  // only the first three count
  EXPECT_FALSE(GFIsZeroText("0", 0));
}

TEST(GfEdPerfTexts, ZoneLanesAndPointerPositions)
{
  // Lanes: part i's key lane at y 167 + 6 i .. 170 + 6 i, velocity lane at x 422 + 6 i.
  EXPECT_EQ(GFZoneKeyLaneAt(22, 167), 0);
  EXPECT_EQ(GFZoneKeyLaneAt(398, 170), 0);
  EXPECT_EQ(GFZoneKeyLaneAt(200, 171), -1);  // the gap between lanes 0 and 1
  EXPECT_EQ(GFZoneKeyLaneAt(200, 173), 1);
  EXPECT_EQ(GFZoneKeyLaneAt(200, 209 + 3), 7);
  EXPECT_EQ(GFZoneKeyLaneAt(21, 167), -1);
  EXPECT_EQ(GFZoneKeyLaneAt(399, 167), -1);
  EXPECT_EQ(GFZoneVelocityLaneAt(422, 167), 0);
  EXPECT_EQ(GFZoneVelocityLaneAt(425, 231), 0);
  EXPECT_EQ(GFZoneVelocityLaneAt(426, 200), -1);
  EXPECT_EQ(GFZoneVelocityLaneAt(464, 200), 7);
  EXPECT_EQ(GFZoneVelocityLaneAt(464, 232), -1);

  struct KeyCase {
    float x;
    int key;
  };
  for (const KeyCase& c : {KeyCase{22.0f, 0}, KeyCase{0.0f, 0}, KeyCase{-1.0e6f, 0}, KeyCase{22.0f + 60 * 2.9375f + 0.5f, 60},
                           KeyCase{398.0f, 127}, KeyCase{1.0e6f, 127}})
    EXPECT_EQ(GFZoneKeyAt(c.x), c.key) << c.x;
  struct VelCase {
    float y;
    int velocity;
  };
  for (const VelCase& c : {VelCase{167.0f, 127}, VelCase{150.0f, 127}, VelCase{231.0f, 1}, VelCase{300.0f, 1},
                           VelCase{199.0f, 64}})
    EXPECT_EQ(GFZoneVelocityAt(c.y), c.velocity) << c.y;
  // Geometry of the bars: key 127's right end at the lane's end.
  EXPECT_FLOAT_EQ(GFZoneKeyX(128), 398.0f);
  EXPECT_NEAR(GFZoneVelocityY(0), 167.0f + 64.0f, 0.01f);
  // A press exactly at a zone's middle: index 2 k equal to low + high takes the high bound.
  EXPECT_EQ(GFZoneKeyIndexAt(22 + 188), 63);
  EXPECT_EQ(GFZoneVelocityIndexAt(167), 127);
}
