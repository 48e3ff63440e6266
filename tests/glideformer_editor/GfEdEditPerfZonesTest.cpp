// The right half of the performance edit page against the real performance
// edit buffer: the detail fields (drags, typing, click cycles, menus), the
// zone fields with their partner bounds, notes from a MIDI keyboard while a
// key field is typed into, and the zone graph's bars, drags and resets.
#include <string>

#include "GfEdEditPerf.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/editor/GFEditPerfTexts.h"

namespace {

class GfEdEditPerfZones : public GfEdEditPerf {
 protected:
  CVruCtrlCharEditText* Detail(int i) { return page()->GetDetail(i); }
  CVruCtrlCharEditText* Zone(int i) { return page()->GetZone(i); }
  std::string DetailText(int i) { return Detail(i)->GetDisplayText(); }
  std::string ZoneText(int i) { return Zone(i)->GetDisplayText(); }
  void SetZone(int part, int keyLow, int keyHi, int velLow, int velHi)
  {
    SetPartParameter(part, 5, keyLow);
    SetPartParameter(part, 6, keyHi);
    SetPartParameter(part, 7, velLow);
    SetPartParameter(part, 8, velHi);
  }
  // Window points of the zone graph.
  static int KeyX(float key) { return kGFLowerX + static_cast<int>(22.0f + key * 2.9375f); }
  static int KeyLaneY(int part) { return kGFLowerY + 167 + 6 * part + 1; }
  static int VelocityLaneX(int part) { return kGFLowerX + 422 + 6 * part + 1; }
  static int VelocityY(int velocity) { return kGFLowerY + 167 + static_cast<int>((127 - velocity) * 0.503937f); }
};

std::string Note(int key)
{
  char text[16];
  GFNoteNameField(key, text);
  return text;
}

}  // namespace

TEST_F(GfEdEditPerfZones, DetailsShowThePartsSettings)
{
  SetPartPatch(0, 0, 1);
  SetPartParameter(0, 2, 87);
  SetPartParameter(0, 16, 250);
  SetPartParameter(0, 9, 5);
  SetPartParameter(0, 10, -12);
  SetPartParameter(0, 3, 1);
  SetPartParameter(0, 15, 1);
  SetPartParameter(0, 11, 4);
  SetPartParameter(0, 12, 10);
  Refresh();
  EXPECT_EQ(DetailText(kGFDetailLevel), "   87");
  EXPECT_EQ(Detail(kGFDetailLevel)->GetValue(), 870);
  EXPECT_EQ(DetailText(kGFDetailDelay), "  250");
  EXPECT_EQ(DetailText(kGFDetailTranspose), "   +5");
  EXPECT_EQ(DetailText(kGFDetailDetune), "  -12");
  EXPECT_EQ(DetailText(kGFDetailFxBus), "A:99/B: 1");
  EXPECT_EQ(DetailText(kGFDetailSustain), "DISABLED");
  EXPECT_EQ(DetailText(kGFDetailScale), "USER 1");
  EXPECT_EQ(DetailText(kGFDetailRootKey), "A#");

  // Dragging the level up 3 pixels, typing beyond the ranges.
  DragField(Detail(kGFDetailLevel), -3);
  EXPECT_EQ(PartParameter(0, 2), 90);
  EXPECT_EQ(DetailText(kGFDetailLevel), "   90");
  struct Typed {
    int detail;
    const char* text;
    int param, value;
    const char* shown;
  };
  const Typed typed[] = {
      {kGFDetailLevel, "120", 2, 99, "   99"},      {kGFDetailDelay, "-4", 16, 0, "    0"},
      {kGFDetailTranspose, "30", 9, 24, "  +24"},   {kGFDetailDetune, "-60", 10, -49, "  -49"},
      {kGFDetailFxBus, "200", 3, 105, "    PATCH"}, {kGFDetailFxBus, "104", 3, 104, "      ALL"},
      {kGFDetailFxBus, "99", 3, 99, "A: 1/B:99"},
  };
  for (const Typed& t : typed) {
    TypeInto(Detail(t.detail), t.text);
    EXPECT_EQ(PartParameter(0, t.param), t.value) << t.text;
    EXPECT_EQ(DetailText(t.detail), t.shown) << t.text;
  }
  DragField(Detail(kGFDetailFxBus), 99);  // down to BUS-A
  EXPECT_EQ(PartParameter(0, 3), 0);
  EXPECT_EQ(DetailText(kGFDetailFxBus), "    BUS-A");
}

TEST_F(GfEdEditPerfZones, ClicksCycleVoiceModeKeyPriorityAndSustain)
{
  SetPartPatch(0, 6, 1);  // a ROM bank: the byte of voice mode and key priority holds bank bits too
  const int packed = PartParameter(0, 4);
  SetPartParameter(0, 4, (packed & ~0x0F) | 0x03);  // voice mode bits 0, key priority 3
  Refresh();
  const int before = PartParameter(0, 4);
  EXPECT_EQ(DetailText(kGFDetailVoiceMode), "---");
  EXPECT_EQ(DetailText(kGFDetailKeyPriority), "---");
  Click(PagePoint(Detail(kGFDetailVoiceMode)));
  EXPECT_EQ(DetailText(kGFDetailVoiceMode), "POLYPHONIC");
  EXPECT_EQ(PartParameter(0, 4), (before & ~0x0C) | 0x04);
  EXPECT_EQ(PartParameter(0, 0), 6);  // the bank is kept
  Click(PagePoint(Detail(kGFDetailKeyPriority)));
  EXPECT_EQ(DetailText(kGFDetailKeyPriority), "HI");
  EXPECT_EQ(PartParameter(0, 4) & 3, 1);
  Click(PagePoint(Detail(kGFDetailKeyPriority)));
  EXPECT_EQ(PartParameter(0, 4) & 3, 2);
  Click(PagePoint(Detail(kGFDetailKeyPriority)));
  EXPECT_EQ(DetailText(kGFDetailKeyPriority), "LOW");
  EXPECT_EQ((PartParameter(0, 4) >> 2) & 3, 1);
  EXPECT_EQ(PartParameter(0, 0), 6);
  // Sustain toggles; a double click toggles twice.
  const int sustain = PartParameter(0, 15);
  Click(PagePoint(Detail(kGFDetailSustain)));
  EXPECT_EQ(PartParameter(0, 15), sustain ^ 1);
  DoubleClick(PagePoint(Detail(kGFDetailSustain)).first, PagePoint(Detail(kGFDetailSustain)).second);
  EXPECT_EQ(PartParameter(0, 15), sustain ^ 1);
  // Clicks never start a drag: a moved press changes nothing more.
  DragField(Detail(kGFDetailVoiceMode), -20);
  EXPECT_EQ((PartParameter(0, 4) >> 2) & 3, 2);
}

TEST_F(GfEdEditPerfZones, ScaleAndRootKeyMenus)
{
  SetPartParameter(0, 11, 2);
  SetPartParameter(0, 12, 0);
  Refresh();
  PlatHeadlessMenuAnswer pick;
  pick.kind = PlatHeadlessMenuAnswer::kText;
  pick.text = "USER 3";
  PlatHeadlessPushMenuAnswer(pick);
  Click(PagePoint(Detail(kGFDetailScale)));
  EXPECT_EQ(PartParameter(0, 11), 6);
  EXPECT_EQ(DetailText(kGFDetailScale), "USER 3");
  pick.text = "G#";
  PlatHeadlessPushMenuAnswer(pick);
  Click(PagePoint(Detail(kGFDetailRootKey)));
  EXPECT_EQ(PartParameter(0, 12), 8);
  const auto log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].menu.items[2].checked);
  EXPECT_EQ(log[0].menu.items.size(), 16u);
  EXPECT_EQ(log[1].menu.items.size(), 12u);
  EXPECT_TRUE(log[1].menu.items[0].checked);
  // Both open at their fields' corners: 12 pixels apart, one above the other.
  EXPECT_EQ(log[1].screenX, log[0].screenX);
  EXPECT_EQ(log[1].screenY, log[0].screenY + 12);
  // Dismissed: nothing written.
  PlatHeadlessPushMenuAnswer({});
  Click(PagePoint(Detail(kGFDetailScale)));
  EXPECT_EQ(PartParameter(0, 11), 6);
}

TEST_F(GfEdEditPerfZones, ZoneFieldsPushTheirPartnerAndNeverInvert)
{
  SetZone(0, 40, 50, 30, 90);
  Refresh();
  EXPECT_EQ(ZoneText(kGFZoneKeyLow), Note(40));
  EXPECT_EQ(ZoneText(kGFZoneVelHi), "          90");
  // Key Low up by 15 passes Key Hi: Key Hi follows.
  DragField(Zone(kGFZoneKeyLow), -15);
  EXPECT_EQ(PartParameter(0, 5), 55);
  EXPECT_EQ(PartParameter(0, 6), 55);
  EXPECT_EQ(ZoneText(kGFZoneKeyHi), Note(55));
  // Key Low down never moves Key Hi.
  DragField(Zone(kGFZoneKeyLow), 20);
  EXPECT_EQ(PartParameter(0, 5), 35);
  EXPECT_EQ(PartParameter(0, 6), 55);
  // Velocity Hi below Velocity Low pulls it down.
  DragField(Zone(kGFZoneVelHi), 70);
  EXPECT_EQ(PartParameter(0, 8), 20);
  EXPECT_EQ(PartParameter(0, 7), 20);
  EXPECT_EQ(ZoneText(kGFZoneVelLow), "          20");
  // Typed keys and velocities.
  struct Typed {
    int zone;
    const char* text;
    int param, value;
  };
  const Typed typed[] = {
      {kGFZoneKeyHi, "60", 6, 60},       {kGFZoneKeyHi, "C 4", 6, 0},  // the name alone is read at the wrong place
      {kGFZoneKeyHi, "     C#5", 6, 73}, {kGFZoneKeyHi, "0", 6, 0},     {kGFZoneKeyHi, "300", 6, 127},
      {kGFZoneVelLow, "0", 7, 1},        {kGFZoneVelLow, "200", 7, 127}, {kGFZoneKeyLow, "x", 5, 0},
  };
  for (const Typed& t : typed) {
    TypeInto(Zone(t.zone), t.text);
    EXPECT_EQ(PartParameter(0, t.param), t.value) << t.text;
  }
  // The last Velocity Low of 127 pushed Velocity Hi up with it.
  EXPECT_EQ(PartParameter(0, 8), 127);
  TypeInto(Zone(kGFZoneKeyHi), "60");
  EXPECT_EQ(ZoneText(kGFZoneKeyHi), "     C 4");
  // A key typed in the field's own right-aligned form reads back.
  TypeInto(Zone(kGFZoneKeyHi), Note(61));
  EXPECT_EQ(PartParameter(0, 6), 61);
}

TEST_F(GfEdEditPerfZones, ANotePlayedWhileTypingIsTakenOnEnter)
{
  SetZone(0, 0, 100, 1, 127);
  Refresh();
  const Point p = PagePoint(Zone(kGFZoneKeyHi));
  DoubleClick(p.first, p.second);
  ASSERT_TRUE(Zone(kGFZoneKeyHi)->IsTyping());
  EXPECT_TRUE(page()->IsKeyListening());
  core_->MidiIn(0x90, 72, 100, 0);
  core_->MidiIn(0x91, 74, 0, 0);  // a note-off as note-on: not taken
  Tick();
  EXPECT_STREQ(Zone(kGFZoneKeyHi)->GetEditText(), "     C 5");
  EXPECT_EQ(PartParameter(0, 6), 100);  // nothing written yet
  Type("");
  EXPECT_EQ(PartParameter(0, 6), 72);
  EXPECT_FALSE(page()->IsKeyListening());
  // A velocity field takes the velocity.
  const Point v = PagePoint(Zone(kGFZoneVelLow));
  DoubleClick(v.first, v.second);
  EXPECT_TRUE(page()->IsVelocityListening());
  core_->MidiIn(0x92, 50, 33, 0);
  Tick();
  Type("");
  EXPECT_EQ(PartParameter(0, 7), 33);
  // Escape ends typing without taking the note; no more listening.
  DoubleClick(p.first, p.second);
  core_->MidiIn(0x90, 40, 100, 0);
  Tick();
  PlatHeadlessChar(window_, 27);
  EXPECT_FALSE(page()->IsKeyListening());
  EXPECT_EQ(PartParameter(0, 6), 72);
  core_->MidiIn(0x90, 41, 100, 0);
  Tick();
  EXPECT_EQ(ZoneText(kGFZoneKeyHi), Note(72));
}

TEST_F(GfEdEditPerfZones, TheGraphShowsBarsAndTakesDrags)
{
  for (int p = 0; p < 8; ++p) SetPartPatch(p, 0, p);
  SetZone(0, 0, 127, 1, 127);
  SetZone(2, 36, 60, 64, 100);
  Refresh();
  // Bars: the current part's brighter.
  EXPECT_EQ(PixelAt(KeyX(64), KeyLaneY(0)), 0x3140D4u);
  EXPECT_EQ(PixelAt(KeyX(48), KeyLaneY(2)), 0x291C67u);
  EXPECT_NE(PixelAt(KeyX(80), KeyLaneY(2)), 0x291C67u);
  EXPECT_EQ(PixelAt(VelocityLaneX(2), VelocityY(80)), 0x291C67u);
  EXPECT_NE(PixelAt(VelocityLaneX(2), VelocityY(120)), 0x291C67u);
  // A press left of the middle of part 2's zone takes Key Low and selects part 2.
  Press(KeyX(40) + 1, KeyLaneY(2));
  EXPECT_EQ(page()->GetCurrentPartShown(), 2);
  EXPECT_EQ(PartParameter(2, 5), 40);
  Move(KeyX(70) + 1, KeyLaneY(2));  // past Key Hi: pushes it
  Release(KeyX(70) + 1, KeyLaneY(2));
  EXPECT_EQ(PartParameter(2, 5), 70);
  EXPECT_EQ(PartParameter(2, 6), 70);
  Tick();
  EXPECT_EQ(ZoneText(kGFZoneKeyLow), Note(70));
  EXPECT_EQ(PixelAt(KeyX(70) + 1, KeyLaneY(2)), 0x3140D4u);
  // Shift: a tenth of the distance; far outside the lane: the ends.
  SetZone(2, 30, 90, 64, 100);
  Refresh();
  Press(KeyX(100) + 1, KeyLaneY(2));  // right of the middle: Key Hi
  EXPECT_EQ(PartParameter(2, 6), 100);
  for (int i = 1; i <= 10; ++i) Move(KeyX(100) + 1 + 3 * i, KeyLaneY(2), kVruMouseShift);
  EXPECT_EQ(PartParameter(2, 6), GFZoneKeyAt(static_cast<float>(KeyX(100) + 1 - kGFLowerX) + 3.0f));
  Move(KeyX(100) + 5000, KeyLaneY(2) + 300);
  EXPECT_EQ(PartParameter(2, 6), 127);
  Release(KeyX(100) + 5000, KeyLaneY(2) + 300);
  EXPECT_EQ(PartParameter(2, 5), 30);
  // A velocity drag below Velocity Low pushes it down.
  Press(VelocityLaneX(2), VelocityY(70));  // below the middle: Velocity Low
  EXPECT_EQ(PartParameter(2, 7), GFZoneVelocityAt(static_cast<float>(VelocityY(70) - kGFLowerY)));
  Move(VelocityLaneX(2), VelocityY(1) + 20);
  Release(VelocityLaneX(2), VelocityY(1) + 20);
  EXPECT_EQ(PartParameter(2, 7), 1);
  Press(VelocityLaneX(2), VelocityY(127));
  Move(VelocityLaneX(2), VelocityY(1) + 40);
  Release(VelocityLaneX(2), VelocityY(1) + 40);
  EXPECT_EQ(PartParameter(2, 8), 1);
  EXPECT_EQ(PartParameter(2, 7), 1);
  // Double clicks reset the zones and select the part.
  DoubleClick(KeyX(10), KeyLaneY(5));
  EXPECT_EQ(page()->GetCurrentPartShown(), 5);
  EXPECT_EQ(PartParameter(5, 5), 0);
  EXPECT_EQ(PartParameter(5, 6), 127);
  DoubleClick(VelocityLaneX(2), VelocityY(60));
  EXPECT_EQ(PartParameter(2, 7), 1);
  EXPECT_EQ(PartParameter(2, 8), 127);
  Tick();
  EXPECT_EQ(page()->GetCurrentPartShown(), 2);
  EXPECT_EQ(ZoneText(kGFZoneVelHi), "         127");
}

TEST_F(GfEdEditPerfZones, APressAtAZonesMiddleTakesTheHighBound)
{
  SetZone(0, 40, 60, 1, 127);
  Refresh();
  // Key 50 is the middle: 2 x 50 = 40 + 60.
  const int x = kGFLowerX + 22 + static_cast<int>(50 / 0.3404255f) + 1;
  ASSERT_EQ(GFZoneKeyIndexAt(x - kGFLowerX), 50);
  Press(x, KeyLaneY(0));
  Release(x, KeyLaneY(0));
  EXPECT_EQ(PartParameter(0, 6), 50);
  EXPECT_EQ(PartParameter(0, 5), 40);
}
