// Scroll bar geometry, hit parts, repeats and thumb drag.
#include "GuiCtlFixture.h"

#include "framework/gui/VruCtrlScrollBar.h"

namespace {

class GuiCtlScrollBar : public GuiFixture {
 protected:
  void SetUp() override
  {
    GuiFixture::SetUp();
    buttons = MakeStrip(6, 5, 8);  // buttons 6 x 5
  }
  CVruCtrlScrollBarParam Param(int height, int minimum, int maximum, int page)
  {
    CVruCtrlScrollBarParam p;
    p.x = 0;
    p.y = 0;
    p.width = 6;
    p.height = height;
    p.buttons = buttons.get();
    p.minimum = minimum;
    p.maximum = maximum;
    p.page = page;
    return p;
  }
  std::unique_ptr<CVruBmp> buttons;
};

TEST_F(GuiCtlScrollBar, GeometryTable)
{
  struct Case {
    const char* what;
    int height, minimum, maximum, page, value;
    int thumb, freeLength, position;
  } cases[] = {
      {"track 200, page 10 of 0..100", 210, 0, 100, 10, 50, 18, 182, 91},
      {"tiny page: thumb of 8", 210, 0, 100, 1, 50, 8, 192, 96},
      {"no range", 210, 5, 5, 10, 5, 1, 1, 0},
      {"thumb longer than the track", 14, 0, 100, 10, 60, 8, -4, 0},
      {"range not starting at 0 stays on the track", 210, 100, 200, 10, 200, 18, 182, 182},
  };
  for (const Case& c : cases) {
    CVruCtrlScrollBarParam p = Param(c.height, c.minimum, c.maximum, c.page);
    CVruCtrlScrollBar bar;
    ASSERT_TRUE(bar.Create(&p, 1, 0)) << c.what;
    EXPECT_EQ(bar.GetValue(), c.minimum) << c.what;
    bar.SetValue(c.value, true);
    EXPECT_EQ(bar.GetThumbLength(), c.thumb) << c.what;
    EXPECT_EQ(bar.GetFreeLength(), c.freeLength) << c.what;
    EXPECT_EQ(bar.GetThumbPosition(), c.position) << c.what;
    EXPECT_EQ(bar.PositionToValue(c.freeLength > 0 ? c.freeLength : 3),
              c.freeLength > 0 ? c.maximum : c.minimum)
        << c.what;
  }
  CVruCtrlScrollBar bar;
  CVruCtrlScrollBarParam noButtons = Param(40, 0, 10, 1);
  noButtons.buttons = nullptr;
  EXPECT_FALSE(bar.Create(&noButtons, 0, 0));
}

TEST_F(GuiCtlScrollBar, HoldingTheSecondButtonRepeats)
{
  CVruCtrlScrollBarParam p = Param(45, 0, 100, 10);  // track 35, thumb 8
  CVruCtrlScrollBar bar;
  ASSERT_TRUE(bar.Create(&p, 1, 0));
  bar.m_pListener = &rec;
  rec.applyValue = true;
  layer->AddCtrl(&bar, false);
  bar.Show(false);
  EXPECT_EQ(bar.HitTest(2, 42), CVruCtrlScrollBar::kSecondButton);
  EXPECT_EQ(bar.HitTest(2, 2), CVruCtrlScrollBar::kFirstButton);
  EXPECT_EQ(bar.HitTest(6, 20), CVruCtrlScrollBar::kNone);

  Press(2, 42);
  EXPECT_EQ(rec.Take(), Log{"value 1"});  // one step at the press
  Tick(bar, 31);                          // 496 ms
  EXPECT_EQ(rec.Take(), Log{});
  EXPECT_EQ(LayerPixel(1, 42), FrameColour(5));  // second button pressed
  Tick(bar, 1);                                  // 512 ms
  Tick(bar, 2);                                  // then one a tick
  EXPECT_EQ(rec.Take(), (Log{"value 2", "value 3", "value 4"}));
  bar.SetValue(99, true);
  Tick(bar, 3);
  EXPECT_EQ(rec.Take(), Log{"value 100"});  // stops at the maximum
  MoveTo(2, 2);  // the repeat keeps its part when the pointer moves away
  Release(2, 2);
  Tick(bar, 1);
  EXPECT_EQ(bar.GetPressedPart(), CVruCtrlScrollBar::kNone);
  EXPECT_EQ(LayerPixel(1, 42), FrameColour(4));
  // Thumb: the track colour between the edges.
  bar.SetValue(0, true);
  Tick(bar, 1);
  EXPECT_EQ(LayerPixel(2, 6), 0xFFFFFFFFu);
  EXPECT_EQ(LayerPixel(0, 20), 0xFFFFFFFFu);  // left edge of the track
  EXPECT_EQ(LayerPixel(2, 20), 0u);
}

TEST_F(GuiCtlScrollBar, TrackPagesAndThumbDragStopsAtTheEnds)
{
  CVruCtrlScrollBarParam p = Param(45, 0, 100, 10);
  CVruCtrlScrollBar bar;
  ASSERT_TRUE(bar.Create(&p, 1, 0));
  bar.m_pListener = &rec;
  layer->AddCtrl(&bar, false);
  bar.Show(false);
  Press(2, 30);  // after the thumb
  Release(2, 30);
  EXPECT_EQ(rec.Take(), Log{"value 9"});
  Later();
  Press(2, 7);  // on the thumb
  MoveTo(2, 47);
  MoveTo(2, -100);
  Release(2, -100);
  EXPECT_EQ(rec.Take(), (Log{"value 100", "value 0"}));

  // A thumb that cannot move: dragging reports the minimum, never divides by zero.
  CVruCtrlScrollBarParam q = Param(14, 0, 100, 10);
  q.x = 20;
  CVruCtrlScrollBar stuck;
  ASSERT_TRUE(stuck.Create(&q, 2, 0));
  stuck.m_pListener = &rec;
  layer->AddCtrl(&stuck, false);
  stuck.Show(false);
  Later();
  Press(22, 6);
  MoveTo(22, 9);
  Release(22, 9);
  EXPECT_EQ(rec.Take(), Log{"value 0"});
}

TEST_F(GuiCtlScrollBar, WithoutRangePressesAreIgnored)
{
  CVruCtrlScrollBarParam p = Param(45, 3, 3, 10);
  CVruCtrlScrollBar bar;
  ASSERT_TRUE(bar.Create(&p, 1, 0));
  bar.m_pListener = &rec;
  layer->AddCtrl(&bar, false);
  bar.Show(true);
  EXPECT_EQ(LayerPixel(1, 1), FrameColour(2));
  EXPECT_EQ(LayerPixel(1, 42), FrameColour(6));
  EXPECT_EQ(LayerPixel(2, 6), 0u);  // no thumb
  Press(2, 42);
  EXPECT_EQ(Capture(), nullptr);
  Release(2, 42);
  EXPECT_EQ(rec.Take(), Log{});
}

TEST_F(GuiCtlScrollBar, HorizontalHitTest)
{
  CVruCtrlScrollBarParam p = Param(5, 0, 100, 10);
  p.width = 60;
  p.vertical = 0;  // track 48
  CVruCtrlScrollBar bar;
  ASSERT_TRUE(bar.Create(&p, 1, 0));
  bar.SetValue(50, false);
  const int thumbStart = 6 + bar.GetThumbPosition();
  EXPECT_EQ(bar.HitTest(2, 2), CVruCtrlScrollBar::kFirstButton);
  EXPECT_EQ(bar.HitTest(57, 2), CVruCtrlScrollBar::kSecondButton);
  EXPECT_EQ(bar.HitTest(thumbStart - 1, 2), CVruCtrlScrollBar::kTrackBefore);
  EXPECT_EQ(bar.HitTest(thumbStart + 1, 2), CVruCtrlScrollBar::kThumb);
  EXPECT_EQ(bar.HitTest(thumbStart + bar.GetThumbLength() + 1, 2), CVruCtrlScrollBar::kTrackAfter);
  EXPECT_EQ(bar.HitTest(20, 5), CVruCtrlScrollBar::kNone);
}

}  // namespace
