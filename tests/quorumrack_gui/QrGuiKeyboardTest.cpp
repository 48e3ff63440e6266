// The on-screen keyboard: key layout and fitting, which key a point hits,
// notes played by pressing and sliding, counted notes.
#include <gtest/gtest.h>

#include "quorumrack/editor/GuiKeyboard.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

class QrGuiKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(world_.Ok());
    kb_ = Make(8221, 8222);
    WsSendMessage(kb_, GKM_SETKEYRANGE, (108u << 16) | 21u, 0);
    ASSERT_EQ(WsSendMessage(kb_, GKM_FITKEYRANGE, 0, 0), 1);
    page_.Clear();
  }
  WsHwnd Make(uint16_t white, uint16_t black)
  {
    templates_.push_back(std::make_unique<QrGuiTemplate>(
        QrGuiRec(1, "gui_form", 0, 0, 800, 300),
        std::vector<QrGuiRec>{QrGuiRec(10, "gui_keyboard", 20, 20, 600, 70).Back(white).Pic(black)}));
    return page_.Create(templates_.back()->Child(0));
  }
  GuiKeyboard* Kb() { return static_cast<GuiKeyboard*>(GuiControlOf(kb_)); }
  std::vector<std::pair<int, int>> NoteEvents()
  {
    std::vector<std::pair<int, int>> v;
    for (const QrGuiNote& n : page_.notes)
      if (n.code == GUIN_NOTEON || n.code == GUIN_NOTEOFF) v.emplace_back(n.code == GUIN_NOTEON ? n.extra : -n.extra, n.on);
    return v;
  }

  QrGuiWorld world_;
  QrGuiPage page_{world_};
  std::vector<std::unique_ptr<QrGuiTemplate>> templates_;
  WsHwnd kb_ = nullptr;
};

TEST_F(QrGuiKeyboardTest, EightyEightKeysFitFiftyTwoWhiteKeys)
{
  WsRect r;
  WsGetClientRect(kb_, &r);
  EXPECT_EQ(r.Width(), 52 * 13);
  EXPECT_EQ(r.Width(), 676);
  EXPECT_TRUE(Kb()->Shaded());
  EXPECT_EQ(Kb()->KeyX(21), 0);                         // A0 at the left
  EXPECT_EQ(Kb()->KeyX(108) + Kb()->KeyWidth(108), 676);  // C8 ends at the right
  EXPECT_EQ(Kb()->KeyWidth(22), 8);                      // black keys are half the 16-pixel frame
  EXPECT_EQ(WsSendMessage(kb_, GKM_GETKEYRANGE, 0, 0), static_cast<WsResult>((108u << 16) | 21u));
  // The two words are sorted.
  WsSendMessage(kb_, GKM_SETKEYRANGE, (21u << 16) | 108u, 0);
  EXPECT_EQ(WsSendMessage(kb_, GKM_GETKEYRANGE, 0, 0), static_cast<WsResult>((108u << 16) | 21u));
}

TEST_F(QrGuiKeyboardTest, BlackKeysWinWhereTheyOverlapWhiteOnes)
{
  const int c4 = 60;
  const int x = Kb()->KeyX(c4);
  struct Case {
    int x, y, note;
  };
  const Case cases[] = {
      {x + 2, 60, c4},                 // the front of C4
      {Kb()->KeyX(61) + 3, 10, 61},    // on C#4
      {x + 2, 10, c4},                 // the upper part of C4, left of C#4
      {Kb()->KeyX(62) + 6, 10, 62},    // between C#4 and D#4 on D4
      {x + 13 + 1, 60, 62},            // the front of D4
      {-1, 10, -1},
      {700, 10, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Kb()->NoteAt(WsPoint{c.x, c.y}), c.note) << c.x << "," << c.y;
}

TEST_F(QrGuiKeyboardTest, SlidingPlaysTheNextKeyAndReleasingEndsTheNote)
{
  const int c4x = Kb()->KeyX(60) + 2, d4x = Kb()->KeyX(62) + 2;
  QrGuiPress(kb_, c4x, 60);
  EXPECT_EQ(Kb()->HeldNote(), 60);
  QrGuiMove(kb_, d4x, 60);
  QrGuiMove(kb_, d4x + 1, 60);  // the same key: nothing new
  QrGuiMove(kb_, 800, 60);      // outside: the note ends while the button is held
  QrGuiMove(kb_, d4x, 60);
  QrGuiRelease(kb_, 800, 60);
  EXPECT_EQ(NoteEvents(), (std::vector<std::pair<int, int>>{{60, 1}, {-60, 0}, {62, 1}, {-62, 0}, {62, 1}, {-62, 0}}));
  EXPECT_EQ(page_.Codes(10).front(), GUIN_BEGINTRACK);
  EXPECT_EQ(page_.Codes(10).back(), GUIN_ENDTRACK);
  EXPECT_EQ(Kb()->HeldNote(), -1);
}

TEST_F(QrGuiKeyboardTest, CountedNotesSaturateAndCanBeSetAndRead)
{
  auto counters = [&] {
    std::vector<uint8_t> c(128);
    WsSendMessage(kb_, GKM_GETNOTES, reinterpret_cast<WsWParam>(c.data()), 128);
    return c;
  };
  WsSendMessage(kb_, GKM_COUNTNOTE, (1u << 16) | 64u, 1);
  WsSendMessage(kb_, GKM_COUNTNOTE, (1u << 16) | 64u, 1);
  WsSendMessage(kb_, GKM_COUNTNOTE, 64u, 1);
  EXPECT_EQ(counters()[64], 1);
  WsSendMessage(kb_, GKM_COUNTNOTE, 30u, 0);
  EXPECT_EQ(counters()[30], 0);
  std::vector<uint8_t> full(128, 255);
  WsSendMessage(kb_, GKM_SETNOTES, reinterpret_cast<WsWParam>(full.data()), (1 << 16) | 128);
  WsSendMessage(kb_, GKM_COUNTNOTE, (1u << 16) | 5u, 0);
  EXPECT_EQ(counters()[5], 255);
  WsSendMessage(kb_, GKM_SETNOTES, reinterpret_cast<WsWParam>(full.data()), 7);  // other sizes change nothing
  EXPECT_EQ(counters()[9], 255);
  WsSendMessage(kb_, GKM_SETNOTES, 0, 0);
  EXPECT_EQ(counters()[9], 0);
  EXPECT_EQ(WsSendMessage(kb_, GKM_GETNOTES, 0, 128), 0);
  EXPECT_TRUE(NoteEvents().empty());  // counted notes are shown, never played
}

TEST_F(QrGuiKeyboardTest, WithoutTheBlackKeyPictureNothingFits)
{
  const WsHwnd bare = Make(8221, 0);
  EXPECT_EQ(WsSendMessage(bare, GKM_FITKEYRANGE, 0, 0), 0);
}

}  // namespace
