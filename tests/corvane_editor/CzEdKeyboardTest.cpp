// The main panel's keyboard: its picture and hit map agree, a key pressed on
// it plays the engine (velocity 127, released as a note-on of velocity 0),
// and keys show what the plug-in holds, a key struck twice staying down
// until both are released.
#include "CzEdFixture.h"
#include "corvane/editor/CzKeyboardLayout.h"

namespace {

class Keyboard : public CzEdFixture {
 protected:
  // Is key k (0 = note 36) shown pressed?
  bool Down(int key)
  {
    int first = 0, second = 0, bit = 0;
    czkeys::KeySegments(key, &first, &second, &bit);
    return (mainPanel()->GetKeyboard()->GetSegmentState(first) & static_cast<uint32_t>(bit)) != 0;
  }
  // A point on key k in window coordinates.
  void KeyPoint(int key, int* x, int* y)
  {
    const VruRect& r = mainPanel()->GetKeyboard()->GetRect();
    if (czkeys::IsBlack(key)) {
      int l = 0, rr = 0;
      czkeys::BlackBand(key, &l, &rr);
      *x = r.left + (l + rr) / 2;
      *y = r.top + 40;
    } else {
      *x = r.left + czkeys::WhiteIndex(key) * czkeys::kWhiteWidth + 9;
      *y = r.top + 130;
    }
  }
};

}  // namespace

TEST_F(Keyboard, TheHitMapMatchesTheKeyGeometry)
{
  CVruCtrlKeyboard* kbd = mainPanel()->GetKeyboard();
  ASSERT_NE(kbd, nullptr);
  EXPECT_EQ(kbd->GetRect().left, 97);
  EXPECT_EQ(kbd->GetRect().top, 216);
  EXPECT_EQ(kbd->GetRect().right - kbd->GetRect().left, czkeys::kWidth);
  EXPECT_EQ(kbd->GetRect().bottom - kbd->GetRect().top, czkeys::kHeight);
  for (int key = 0; key < czkeys::kKeyCount; ++key) {
    int x = 0, y = 0;
    KeyPoint(key, &x, &y);
    EXPECT_EQ(kbd->HitTestKeyMap(x - 97, y - 216), key) << key;
  }
  EXPECT_EQ(kbd->HitTestKeyMap(-1, 10), -1);
  EXPECT_EQ(kbd->HitTestKeyMap(10, czkeys::kHeight), -1);
  // Every key has its segment and bit; no two keys of a segment share a bit.
  for (int s = 0; s < czkeys::kSegmentCount; ++s) {
    unsigned bits = 0;
    for (int key = 0; key < czkeys::kKeyCount; ++key) {
      int first = 0, second = 0, bit = 0;
      czkeys::KeySegments(key, &first, &second, &bit);
      if (first != s && second != s) continue;
      EXPECT_EQ(bits & static_cast<unsigned>(bit), 0u) << "segment " << s;
      bits |= static_cast<unsigned>(bit);
    }
  }
}

TEST_F(Keyboard, APressedKeyPlaysTheEngine)
{
  I().engine->Take();
  int x = 0, y = 0;
  KeyPoint(24, &x, &y);  // C4, note 60
  I().Press(x, y);
  EXPECT_EQ(I().engine->Take(), (std::vector<std::pair<int, int>>{{60, 127}}));
  EXPECT_EQ(vst()->GetHeldKeyCount(60), 1);
  Tick();
  EXPECT_TRUE(Down(24));
  // Sliding to the next key: its note first, then the old one's release.
  int x2 = 0, y2 = 0;
  KeyPoint(25, &x2, &y2);
  I().Move(x2, y2);
  EXPECT_EQ(I().engine->Take(), (std::vector<std::pair<int, int>>{{61, 127}, {60, -1}}));
  I().Release(x2, y2);
  EXPECT_EQ(I().engine->Take(), (std::vector<std::pair<int, int>>{{61, -1}}));
  Tick();
  EXPECT_FALSE(Down(24));
  EXPECT_FALSE(Down(25));
  // The lowest and the highest key.
  KeyPoint(0, &x, &y);
  I().Click(x, y);
  KeyPoint(60, &x, &y);
  I().Click(x, y);
  EXPECT_EQ(I().engine->Take(), (std::vector<std::pair<int, int>>{{36, 127}, {36, -1}, {96, 127}, {96, -1}}));
}

TEST_F(Keyboard, KeysShowTheNotesThePluginHolds)
{
  I().Midi(0x90, 64, 100);
  I().Midi(0x90, 64, 90);
  Tick();
  EXPECT_TRUE(Down(64 - 36));
  I().Midi(0x80, 64, 0);
  Tick();
  EXPECT_TRUE(Down(64 - 36));  // still held once
  I().Midi(0x90, 64, 0);
  Tick();
  EXPECT_FALSE(Down(64 - 36));
  // A key held while the panel is built shows down at once.
  I().Midi(0x90, 50, 100);
  I().View(kCzViewEdit);
  I().View(kCzViewMain);
  EXPECT_TRUE(Down(50 - 36));
  // All notes off lets every key up.
  I().Midi(0x90, 52, 100);
  I().Midi(0xB0, 123, 0);
  Tick();
  EXPECT_FALSE(Down(50 - 36));
  EXPECT_FALSE(Down(52 - 36));
  // Notes outside the keyboard change nothing shown.
  I().Midi(0x90, 20, 100);
  I().Midi(0x90, 120, 100);
  Tick();
  for (int key = 0; key < czkeys::kKeyCount; ++key) EXPECT_FALSE(Down(key)) << key;
}
