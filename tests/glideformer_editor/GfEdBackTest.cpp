// The background page: the keyboard and the wheels play through the core and
// show what the core counted; incoming MIDI moves them; the keyboard's tables
// follow its layout; the logo opens the About page.
#include "GfEdFixture.h"
#include "framework/gui/VruCtrlKeyboard.h"
#include "framework/gui/VruCtrlWheel.h"
#include "glideformer/editor/GFKeyboardLayout.h"
#include "glideformer/editor/GFLayerAbout.h"

namespace {

using Midi = std::tuple<int, int, int>;

class GfEdBack : public GfEdFixture {
 protected:
  bool KeyLit(int note)
  {
    const int key = note - gfkeys::kLowestNote;
    int first = 0, second = 0, bit = 0;
    gfkeys::KeyStrips(key, &first, &second, &bit);
    return (back()->GetKeyboard()->GetSegmentState(first) & static_cast<uint32_t>(bit)) != 0;
  }
  // The middle of a key's lower part (white) or of its band (black), in the window.
  static void KeyPoint(int note, int* x, int* y)
  {
    const int key = note - gfkeys::kLowestNote;
    int l = 0, r = 0;
    gfkeys::UpperBand(key, &l, &r);
    if (gfkeys::IsBlack(key)) {
      *x = 93 + (l + r) / 2;
      *y = 370 + 20;
    } else {
      *x = 93 + gfkeys::WhiteIndex(key) * gfkeys::kWhiteWidth + 6;
      *y = 370 + 60;
    }
  }
};

}  // namespace

TEST_F(GfEdBack, AKeyPlaysThroughTheCoreAndLightsOnceTheCoreCountedIt)
{
  int x = 0, y = 0;
  KeyPoint(60, &x, &y);
  midi_.Take();
  Press(x, y);
  EXPECT_EQ(midi_.Take(), (std::vector<Midi>{{0x90, 60, 127}}));
  EXPECT_EQ(core_->m_aiNoteCount[60], 1);
  EXPECT_FALSE(KeyLit(60));  // shown at the tick
  Tick();
  EXPECT_TRUE(KeyLit(60));
  Release(x, y);
  EXPECT_EQ(midi_.Take(), (std::vector<Midi>{{0x90, 60, 0}}));
  Tick();
  EXPECT_FALSE(KeyLit(60));
  // A slide across the keys plays legato: the next note before the old one stops.
  int x2 = 0, y2 = 0;
  KeyPoint(62, &x2, &y2);
  Press(x, y);
  Move(x2, y2);
  Release(x2, y2);
  EXPECT_EQ(midi_.Take(), (std::vector<Midi>{{0x90, 60, 127}, {0x90, 62, 127}, {0x90, 60, 0}, {0x90, 62, 0}}));
  // Incoming notes light the keys the same way, black keys too.
  core_->MidiIn(0x90, 61, 90, 0);
  Tick();
  EXPECT_TRUE(KeyLit(61));
  core_->MidiIn(0xB0, 123, 0, 0);  // all notes off
  Tick();
  EXPECT_FALSE(KeyLit(61));
}

TEST_F(GfEdBack, ThePitchWheelBendsAndSpringsBackTheModWheelStays)
{
  midi_.Take();
  Drag(29, 405, 29, 200);  // far past the top
  std::vector<Midi> sent = midi_.Take();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], Midi(0xE0, 127, 127));  // the top
  EXPECT_EQ(sent.back(), Midi(0xE0, 0, 64));               // released: the centre again
  Tick();
  EXPECT_EQ(back()->GetWheel(0)->GetValue(), 640);
  // The modulation wheel: 40 pixels up from the bottom, 10 units a pixel.
  Drag(64, 430, 64, 390);
  sent = midi_.Take();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), Midi(0xB0, 1, 40));
  Tick();
  EXPECT_EQ(back()->GetWheel(1)->GetValue(), 400);
}

TEST_F(GfEdBack, IncomingBendAndModulationMoveTheWheelsWithoutSending)
{
  core_->MidiIn(0xB0, 1, 100, 0);
  core_->MidiIn(0xE0, 0, 20, 0);
  EXPECT_EQ(midi_.Take().size(), 2u);  // only what came in
  Tick();
  EXPECT_EQ(back()->GetWheel(1)->GetValue(), 1000);
  EXPECT_EQ(back()->GetWheel(0)->GetValue(), 200);
  EXPECT_TRUE(midi_.Take().empty());
}

TEST_F(GfEdBack, DataBytesAreReadAsSevenBits)
{
  // A malformed message straight from a core: no table is read past its end.
  back()->OnMidiIn(core_, 0x90, 200, 300, 0);
  back()->OnMidiIn(core_, 0xB0, 129, 255, 0);
  back()->OnMidiIn(core_, 0xE0, 0, 255, 0);
  Tick();
  EXPECT_EQ(back()->GetWheel(0)->GetValue(), 1270);
  EXPECT_EQ(back()->GetWheel(1)->GetValue(), 1270);  // controller 129 is controller 1
}

TEST_F(GfEdBack, TheKeyboardTablesFollowItsLayout)
{
  CVruCtrlKeyboard* kbd = back()->GetKeyboard();
  ASSERT_NE(kbd, nullptr);
  const CVruCtrlKeyboardParam& p = kbd->GetParam();
  EXPECT_EQ(p.keyCount, 88);
  EXPECT_EQ(p.segmentCount, 52);
  EXPECT_EQ(p.firstNote, 21);
  EXPECT_EQ(kbd->GetRect().right - kbd->GetRect().left, 676);
  EXPECT_EQ(kbd->GetRect().bottom - kbd->GetRect().top, 70);
  // Upper rows: A0 0..10, A#0 11..18, B0 19..25, then bands of 8, 8, 7, 8, 8,
  // 7, 8, 7, 8, 7, 8, 7 per octave from C1 at 26, C8 663..675.
  struct Band {
    int x0, x1, key;
  };
  const Band bands[] = {{0, 10, 0},    {11, 18, 1},   {19, 25, 2},    {26, 33, 3},   {34, 41, 4},
                        {42, 48, 5},   {110, 116, 14}, {117, 124, 15}, {663, 675, 87}};
  for (const Band& b : bands)
    for (int x = b.x0; x <= b.x1; ++x) {
      EXPECT_EQ(kbd->HitTestKeyMap(x, 0), b.key) << x;
      EXPECT_EQ(kbd->HitTestKeyMap(x, 46), b.key) << x;
    }
  // Lower rows: white keys only, 13 pixels each.
  EXPECT_EQ(kbd->HitTestKeyMap(12, 47), 0);
  EXPECT_EQ(kbd->HitTestKeyMap(13, 69), 2);
  EXPECT_EQ(kbd->HitTestKeyMap(26, 50), 3);
  EXPECT_EQ(kbd->HitTestKeyMap(675, 69), 87);
  EXPECT_EQ(kbd->HitTestKeyMap(676, 69), -1);
  // Strips: the first five and the last.
  const int32_t* s = p.segments;
  const int extents[][2] = {{0, 8}, {8, 22}, {22, 32}, {32, 46}, {46, 62}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s[4 * i], extents[i][0]);
    EXPECT_EQ(s[4 * i + 2], extents[i][1]);
  }
  EXPECT_EQ(s[4 * 51], 660);
  EXPECT_EQ(s[4 * 51 + 2], 676);
  for (int i = 1; i < 52; ++i) EXPECT_EQ(s[4 * i], s[4 * (i - 1) + 2]) << "strips " << i - 1 << " and " << i;
  // Keys to strips: A0 0+1 bit 2, A#0 1 bit 4, B0 1+2 bit 1, C8 51 bit 1.
  const int32_t* k = p.keyTable;
  EXPECT_EQ((std::vector<int>{k[0], k[1], k[2]}), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ((std::vector<int>{k[4], k[5], k[6]}), (std::vector<int>{1, -1, 4}));
  EXPECT_EQ((std::vector<int>{k[8], k[9], k[10]}), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ((std::vector<int>{k[4 * 87], k[4 * 87 + 1], k[4 * 87 + 2]}), (std::vector<int>{51, -1, 1}));
  // Every pixel of a key lies in one of its strips, and no strip shows two
  // keys with the same state bit.
  for (int key = 0; key < 88; ++key) {
    const int a = k[4 * key], b = k[4 * key + 1];
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 676; ++x) {
        if (kbd->HitTestKeyMap(x, y) != key) continue;
        const bool inA = x >= s[4 * a] && x < s[4 * a + 2];
        const bool inB = b >= 0 && x >= s[4 * b] && x < s[4 * b + 2];
        ASSERT_TRUE(inA || inB) << "key " << key << " at " << x << "," << y;
      }
  }
  for (int strip = 0; strip < 52; ++strip) {
    int bits = 0;
    for (int key = 0; key < 88; ++key)
      if (k[4 * key] == strip || k[4 * key + 1] == strip) {
        EXPECT_EQ(bits & k[4 * key + 2], 0) << "strip " << strip;
        bits |= k[4 * key + 2];
      }
  }
}

TEST_F(GfEdBack, TheLogoOpensTheAboutPageAndALeftClickClosesIt)
{
  Move(60, 30);
  EXPECT_EQ(PlatHeadlessCursor(window_), PlatCursor::kHand);
  Move(200, 30);
  EXPECT_EQ(PlatHeadlessCursor(window_), PlatCursor::kArrow);
  Click(60, 30);
  EXPECT_EQ(editor_->GetAboutPage(), nullptr);
  Tick();
  ASSERT_NE(editor_->GetAboutPage(), nullptr);
  // Right clicks and moves neither close it nor reach the pages below.
  RightClick(500, 100);
  Move(135, 212);
  Click(135, 212, kPlatModCtrl);  // would centre the joystick; closes the page instead
  EXPECT_TRUE(editor_->sent.empty());
  EXPECT_FALSE(editor_->showAbout_);
  EXPECT_NE(editor_->GetAboutPage(), nullptr);  // until the tick
  Tick();
  EXPECT_EQ(editor_->GetAboutPage(), nullptr);
}
