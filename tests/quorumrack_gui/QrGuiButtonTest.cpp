// Buttons: states and captions, clicks of plain, touch, check and repeat
// buttons by mouse and Space, the repeat timers, Ctrl-click.
#include <gtest/gtest.h>

#include "quorumrack/editor/GuiButton.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

class QrGuiButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ok()); }
  WsHwnd Make(const std::string& attrs, const std::string& caption = "")
  {
    templates_.push_back(std::make_unique<QrGuiTemplate>(
        QrGuiRec(1, "gui_form", 0, 0, 400, 300),
        std::vector<QrGuiRec>{QrGuiRec(10, "gui_button", 40, 40, 60, 20).Attrs(attrs).Caption(caption)}));
    const WsHwnd h = page_.Create(templates_.back()->Child(0));
    page_.Clear();
    return h;
  }
  GuiButton* Button(WsHwnd h) { return static_cast<GuiButton*>(GuiControlOf(h)); }
  int32_t Value(WsHwnd h) { return static_cast<int32_t>(WsSendMessage(h, GUIM_GETVALUE, 0, 0)); }

  QrGuiWorld world_;
  QrGuiPage page_{world_};
  std::vector<std::unique_ptr<QrGuiTemplate>> templates_;
};

constexpr int kC = kNmClick, kB = GUIN_BEGINTRACK, kE = GUIN_ENDTRACK, kV = GUIN_VALUECHANGED;

TEST(QrGuiButtonStateTest, StateIndexForEachNumberOfStates)
{
  struct Case {
    int states;
    bool pressed;
    int32_t value;
    int index;
  };
  const Case cases[] = {{4, false, 0, 0}, {4, true, 0, 1}, {4, false, 1, 2}, {4, true, 1, 3},
                        {3, false, 0, 0}, {3, false, 1, 1}, {3, true, 1, 2},  {3, true, 0, 2},
                        {2, false, 0, 0}, {2, true, 0, 1},  {2, false, 1, 1}, {1, true, 1, 0}, {0, true, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(GuiButton::StateIndex(c.states, c.pressed, c.value), c.index) << c.states << c.pressed << c.value;
}

TEST_F(QrGuiButtonTest, CaptionsAreTheLinesOfTheTextUpToEight)
{
  const WsHwnd h = Make("", "OFF\nON");
  EXPECT_EQ(Button(h)->Captions(), (std::vector<std::string>{"OFF", "ON"}));
  WsSetWindowText(h, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj");
  EXPECT_EQ(Button(h)->Captions().size(), 8u);
  EXPECT_EQ(Button(h)->Captions().back(), "h");
  WsSetWindowText(h, "x\n\ny\n");
  EXPECT_EQ(Button(h)->Captions(), (std::vector<std::string>{"x", "", "y"}));
  WsSetWindowText(h, "");
  EXPECT_TRUE(Button(h)->Captions().empty());
}

TEST_F(QrGuiButtonTest, APlainButtonClicksOnReleaseOverIt)
{
  const WsHwnd h = Make("");
  QrGuiPress(h, 10, 10);
  EXPECT_TRUE(Button(h)->PressedLook());
  QrGuiMove(h, 100, 10);  // out
  EXPECT_FALSE(Button(h)->PressedLook());
  QrGuiRelease(h, 100, 10);
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kB, kE}));
  page_.Clear();
  world_.Advance(600);
  QrGuiPress(h, 10, 10);
  QrGuiMove(h, 100, 10);
  QrGuiMove(h, 20, 10);  // back in before the release
  QrGuiRelease(h, 20, 10);
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kB, kC, kE}));
  EXPECT_EQ(Value(h), 0);  // no autocheck: the value stays
}

TEST_F(QrGuiButtonTest, TouchAutocheckTogglesWhenItGoesDown)
{
  const WsHwnd h = Make("type:touch autocheck");
  QrGuiPress(h, 10, 10);
  EXPECT_EQ(Value(h), 1);
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kB, kV, kC}));
  QrGuiRelease(h, 10, 10);
  world_.Advance(600);
  QrGuiClick(h, 10, 10);
  EXPECT_EQ(Value(h), 0);
}

TEST_F(QrGuiButtonTest, SpaceClicksAsThePointerDecides)
{
  const WsHwnd plain = Make("");
  WsSetFocus(plain);
  QrGuiMove(page_.Hwnd(), 300, 200);  // the pointer away from the button
  QrGuiKey(plain, kVkSpace);
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kB, kE}));
  page_.Clear();
  QrGuiMove(plain, 5, 5);
  QrGuiKey(plain, kVkSpace);
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kB, kC, kE}));
  const WsHwnd touch = Make("type:touch");
  WsSetFocus(touch);
  QrGuiMove(page_.Hwnd(), 300, 200);
  page_.Clear();
  QrGuiKey(touch, kVkSpace);
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kB, kC, kE}));
}

TEST_F(QrGuiButtonTest, AutorepeatClicksAfterTheDelayThenEveryInterval)
{
  const WsHwnd h = Make("type:touch autorepeat");
  const GuiRepeat r{1000, 50};
  WsSendMessage(h, GBM_SETREPEAT, reinterpret_cast<WsWParam>(&r), 0);
  GuiRepeat got;
  WsSendMessage(h, GBM_GETREPEAT, reinterpret_cast<WsWParam>(&got), 0);
  EXPECT_EQ(got.delay, 1000u);
  QrGuiPress(h, 10, 10);
  auto clicks = [&] {
    int n = 0;
    for (int c : page_.Codes(10)) n += c == kC;
    return n;
  };
  EXPECT_EQ(clicks(), 1);
  world_.Advance(990);
  EXPECT_EQ(clicks(), 1);
  world_.Advance(20);
  EXPECT_EQ(clicks(), 2);
  world_.Advance(200);
  EXPECT_EQ(clicks(), 6);
  // Away from the button the repeats wait; back over it they go on.
  QrGuiMove(h, 200, 10);
  world_.Advance(200);
  EXPECT_EQ(clicks(), 6);
  QrGuiMove(h, 10, 10);
  world_.Advance(100);
  EXPECT_EQ(clicks(), 8);
  QrGuiRelease(h, 10, 10);
  world_.Advance(500);
  EXPECT_EQ(clicks(), 8);
  EXPECT_EQ(page_.Codes(10).back(), kE);
}

TEST_F(QrGuiButtonTest, CtrlClickSetsTheDefaultAndClicksWithoutTracking)
{
  const WsHwnd h = Make("type:autocheck");
  WsSendMessage(h, GUIM_SETVALUE, 1, 0);
  QrGuiPress(h, 10, 10, kPlatModCtrl);
  QrGuiRelease(h, 10, 10, kPlatModCtrl);
  EXPECT_EQ(Value(h), 0);
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kV, kC}));
}

}  // namespace
