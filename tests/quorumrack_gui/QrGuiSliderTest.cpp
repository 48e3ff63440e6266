// Slider, knob and wheel: presses, drags, snapping, keys, the slider's
// paging timer and the wheel's return, as the parent hears them.
#include <gtest/gtest.h>

#include "quorumrack/editor/GuiSlider.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

using Heard = std::vector<std::pair<int, int>>;

class QrGuiSliderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ok()); }
  WsHwnd Make(const QrGuiRec& r, const GuiRange& range)
  {
    templates_.push_back(std::make_unique<QrGuiTemplate>(QrGuiRec(1, "gui_form", 0, 0, 400, 300), std::vector<QrGuiRec>{r}));
    const WsHwnd h = page_.Create(templates_.back()->Child(0));
    WsSendMessage(h, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&range), 0);
    page_.Clear();
    return h;
  }
  int32_t Value(WsHwnd h) { return static_cast<int32_t>(WsSendMessage(h, GUIM_GETVALUE, 0, 0)); }
  void Set(WsHwnd h, int32_t v) { WsSendMessage(h, GUIM_SETVALUE, static_cast<WsWParam>(static_cast<intptr_t>(v)), 0); }
  // (code, value) of what the parent heard, track notifications as codes only.
  std::vector<std::pair<int, int>> Notes()
  {
    std::vector<std::pair<int, int>> v;
    for (const QrGuiNote& n : page_.notes) v.emplace_back(n.code, n.code == GUIN_VALUECHANGED ? n.value : 0);
    return v;
  }
  void NoDoubleClick() { world_.Advance(600); }

  QrGuiWorld world_;
  QrGuiPage page_{world_};
  std::vector<std::unique_ptr<QrGuiTemplate>> templates_;
};

constexpr int kV = GUIN_VALUECHANGED, kB = GUIN_BEGINTRACK, kE = GUIN_ENDTRACK;

TEST(QrGuiMulDivTest, RoundsHalvesAwayFromZeroAndGuardsZero)
{
  EXPECT_EQ(GuiMulDiv(1, 127, 12), 11);
  EXPECT_EQ(GuiMulDiv(-20, 127, -40), 64);  // 63.5
  EXPECT_EQ(GuiMulDiv(-4, 127, -40), 13);   // 12.7
  EXPECT_EQ(GuiMulDiv(4, 127, -40), -13);
  EXPECT_EQ(GuiMulDiv(5, 1, 10), 1);        // 0.5
  EXPECT_EQ(GuiMulDiv(-5, 1, 10), -1);
  EXPECT_EQ(GuiMulDiv(7, 3, 0), 0);         // a zero-length track moves nothing
}

TEST_F(QrGuiSliderTest, AbsoluteKnobFollowsTheAngleAndStopsAtTheEnds)
{
  const WsHwnd k = Make(QrGuiRec(10, "gui_knob", 20, 20, 39, 39).Pic(8211).Attrs("type:circularabs"), GuiRange{0, 127, 0, 0, 0});
  struct Case {
    int x, y, value;
  };
  const Case cases[] = {{19, 0, 63}, {38, 19, 101}, {0, 19, 25}, {15, 38, 0}, {23, 38, 127}};
  for (const Case& c : cases) {
    NoDoubleClick();
    QrGuiPress(k, c.x, c.y);
    EXPECT_EQ(Value(k), c.value) << c.x << "," << c.y;
    QrGuiRelease(k, c.x, c.y);
  }
  // Clockwise past the maximum stays at the maximum.
  NoDoubleClick();
  Set(k, 0);
  QrGuiPress(k, 36, 37);
  QrGuiMove(k, 30, 38);
  QrGuiMove(k, 20, 38);
  QrGuiMove(k, 5, 37);
  EXPECT_EQ(Value(k), 127);
  QrGuiRelease(k, 5, 37);
}

TEST_F(QrGuiSliderTest, LinearKnobMovesALineStepPerStepOfTheRangeAndSnaps)
{
  const WsHwnd k = Make(QrGuiRec(10, "gui_knob", 20, 20, 39, 39).Pic(8211), GuiRange{0, 127, 0, 0, 10});
  QrGuiPress(k, 19, 37);
  QrGuiMove(k, 19, 36);  // 11 up the range, snapped to 10
  EXPECT_EQ(Value(k), 10);
  QrGuiMove(k, 19, 35);
  EXPECT_EQ(Value(k), 20);
  QrGuiMove(k, 19, 37);
  EXPECT_EQ(Value(k), 0);
  QrGuiRelease(k, 19, 37);
  EXPECT_EQ(Notes(), (Heard{{kB, 0}, {kV, 10}, {kV, 20}, {kV, 0}, {kE, 0}}));
  // With Shift the same movement is ten times slower and not snapped.
  NoDoubleClick();
  page_.Clear();
  QrGuiPress(k, 19, 30, kPlatModShift);
  for (int y = 29; y >= 10; --y) QrGuiMove(k, 19, y, kPlatModShift);
  QrGuiRelease(k, 19, 10, kPlatModShift);
  EXPECT_EQ(Value(k), 20);  // each pixel is 10 or 11 of the range: one unit with Shift
}

TEST_F(QrGuiSliderTest, CtrlClickResetsWithoutTracking)
{
  const WsHwnd k = Make(QrGuiRec(10, "gui_knob", 20, 20, 39, 39).Pic(8211), GuiRange{0, 127, 64, 0, 0});
  Set(k, 3);
  QrGuiPress(k, 19, 19, kPlatModCtrl);
  QrGuiRelease(k, 19, 19, kPlatModCtrl);
  EXPECT_EQ(Value(k), 64);
  EXPECT_EQ(Notes(), (Heard{{kV, 64}}));
  EXPECT_EQ(WsGetFocus(), k);
}

TEST_F(QrGuiSliderTest, KeysStepByLinePageOrOneWithShift)
{
  struct Case {
    const char* cls;
    int key;
    unsigned mods;
    int32_t from, to;
  };
  const Case cases[] = {
      {"gui_knob", kVkPrior, 0, 50, 66},        {"gui_knob", kVkPrior, kPlatModShift, 50, 53},
      {"gui_knob", kVkNext, 0, 50, 36},         {"gui_knob", kVkEnd, 0, 50, 0},
      {"gui_knob", kVkHome, 0, 50, 126},        {"gui_knob", kVkUp, 0, 50, 54},
      {"gui_knob", kVkRight, kPlatModShift, 50, 51}, {"gui_knob", kVkLeft, 0, 50, 48},
      {"gui_slider", kVkDown, kPlatModShift, 50, 49}, {"gui_slider", kVkPrior, 0, 120, 127},
      {"gui_wheel", kVkPrior, kPlatModShift, 50, 65},  // the wheel pages by page even with Shift
      {"gui_wheel", kVkUp, 0, 50, 54},
  };
  for (const Case& c : cases) {
    const WsHwnd h = Make(QrGuiRec(10, c.cls, 20, 20, 39, 39), GuiRange{0, 127, 0, 15, 3});
    Set(h, c.from);
    WsSetFocus(h);
    QrGuiKey(h, c.key, c.mods);
    EXPECT_EQ(Value(h), c.to) << c.cls << " key " << c.key << " mods " << c.mods;
    WsDestroyWindow(h);
  }
}

TEST_F(QrGuiSliderTest, SliderPagesTowardsThePointerEveryHundredMilliseconds)
{
  // Thumb 16 x 32, track 16..56 for a 72-pixel slider: the pointer at y 40
  // stands for 51.
  const WsHwnd s = Make(QrGuiRec(10, "gui_slider", 50, 50, 16, 72).Pic(8212), GuiRange{0, 127, 0, 15, 0});
  Set(s, 127);
  QrGuiPress(s, 8, 40);
  EXPECT_EQ(Value(s), 127);  // not on the thumb: nothing yet
  std::vector<int32_t> steps;
  for (int i = 0; i < 8; ++i) {
    world_.Advance(100);
    steps.push_back(Value(s));
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{112, 97, 82, 67, 52, 37, 52, 37}));
  QrGuiRelease(s, 8, 40);
  world_.Advance(300);
  EXPECT_EQ(Value(s), 37);  // the timer ended with the capture
  EXPECT_EQ(Notes().front().first, kB);
  EXPECT_EQ(Notes().back().first, kE);
}

TEST_F(QrGuiSliderTest, SliderThumbDragAndJumpType)
{
  const WsHwnd s = Make(QrGuiRec(10, "gui_slider", 50, 50, 16, 72).Pic(8212), GuiRange{0, 127, 0, 0, 0});
  Set(s, 127);
  QrGuiPress(s, 8, 10);   // on the thumb (0..32)
  QrGuiMove(s, 8, 30);    // 20 pixels down: half the track
  EXPECT_EQ(Value(s), 64);  // ValueAt 83 - ValueAt 146 = -63, from 127
  QrGuiRelease(s, 8, 30);
  const WsHwnd j = Make(QrGuiRec(11, "gui_slider", 150, 50, 16, 72).Pic(8212).Attrs("type:Jump"), GuiRange{0, 127, 0, 0, 0});
  NoDoubleClick();
  QrGuiPress(j, 8, 36);
  EXPECT_EQ(Value(j), 64);  // straight to the point, the capitals notwithstanding
  QrGuiMove(j, 8, 56);
  EXPECT_EQ(Value(j), 0);
  QrGuiRelease(j, 8, 56);
}

TEST_F(QrGuiSliderTest, WheelReturnsToItsDefaultBeforeTheEndOfTracking)
{
  const WsHwnd w = Make(QrGuiRec(10, "gui_wheel", 20, 0, 27, 82).Pic(8219).Attrs("type:autoreturn"),
                        GuiRange{0, 16383, 8192, 0, 8});
  Set(w, 8192);
  QrGuiPress(w, 13, 41);
  QrGuiMove(w, 13, 21);  // a quarter of the height up
  const int32_t moved = Value(w);
  EXPECT_GT(moved, 8192 + 3900);
  EXPECT_EQ(moved % 8, 0);  // snapped to the line step
  QrGuiRelease(w, 13, 21);
  EXPECT_EQ(Value(w), 8192);
  const Heard h = Notes();
  ASSERT_GE(h.size(), 3u);
  EXPECT_EQ(h[h.size() - 2], (std::pair<int, int>{kV, 8192}));
  EXPECT_EQ(h.back().first, kE);
  // Keys: the value moves while the key is down and returns when it is let go.
  WsSetFocus(w);
  QrGuiKey(w, kVkUp);
  EXPECT_EQ(Value(w), 8192);
  PlatHeadlessKey(QrGuiNativeOf(w), kVkDown);  // down and up
  world_.Pump();
  EXPECT_EQ(Value(w), 8192);
}

TEST_F(QrGuiSliderTest, AnEmptyRangeYieldsItsMinimum)
{
  const WsHwnd k = Make(QrGuiRec(10, "gui_knob", 20, 20, 39, 39).Pic(8211).Attrs("type:circularabs"), GuiRange{5, 5, 5, 0, 0});
  QrGuiPress(k, 38, 19);
  EXPECT_EQ(Value(k), 5);
  QrGuiMove(k, 0, 19);
  EXPECT_EQ(Value(k), 5);
  QrGuiRelease(k, 0, 19);
  QrGuiKey(k, kVkPrior);
  EXPECT_EQ(Value(k), 5);
}

TEST_F(QrGuiSliderTest, StripFramesFollowTheValue)
{
  EXPECT_EQ(GuiStripFrame(127, 0, 0, 127), 0);
  EXPECT_EQ(GuiStripFrame(127, 127, 0, 127), 126);
  EXPECT_EQ(GuiStripFrame(128, 8192, 0, 16383), 63);
  EXPECT_EQ(GuiStripFrame(127, 3, 3, 3), 0);
}

}  // namespace
