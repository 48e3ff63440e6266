// Layers in a window: composition order, hit testing, capture, destruction.
#include "GuiCtlFixture.h"

#include "framework/gui/VruCtrlButton.h"

namespace {

class SolidLayer : public CVruWindowLayer {
 public:
  explicit SolidLayer(uint32_t colour) : m_colour(colour) {}
  bool OnCreate() override
  {
    GetOffscreenContext()->SetFillColor(m_colour);
    GetOffscreenContext()->FillRect(0, 0, GetWidth(), GetHeight());
    return true;
  }
  bool OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned) override
  {
    hits.push_back({x, y});
    return answer;
  }
  bool OnDestroy() override { return allowDestroy; }
  std::vector<VruPoint> hits;
  bool answer = true;
  bool allowDestroy = true;

 private:
  uint32_t m_colour;
};

using GuiCtlLayer = GuiFixture;

TEST_F(GuiCtlLayer, ComposeInListOrderOnlyWhenShown)
{
  layer->Hide(true);
  SolidLayer red(0xFFFF0000), blue(0x800000FF);
  ASSERT_TRUE(red.Create(0, 0, 20, 20, window.get()));
  ASSERT_TRUE(blue.Create(10, 10, 20, 20, window.get()));
  EXPECT_EQ(BackPixel(5, 5), 0u);  // created layers are not drawn before Show
  red.Show(true);
  blue.Show(true);
  EXPECT_EQ(BackPixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(BackPixel(15, 15), VruBlendPixel(0xFFFF0000u, 0x800000FFu));  // blue over red
  EXPECT_EQ(BackPixel(25, 25), VruBlendPixel(0u, 0x800000FFu));
  EXPECT_EQ(BackPixel(30, 30), 0u);  // the right and bottom edges are outside

  // A hidden layer moves without drawing; once shown again it is drawn at its new place.
  blue.Hide(true);
  EXPECT_EQ(BackPixel(15, 15), 0xFFFF0000u);
  EXPECT_TRUE(blue.Move(40, 0, true));
  EXPECT_EQ(blue.GetLeft(), 40);
  blue.Show(true);
  EXPECT_EQ(BackPixel(45, 5), VruBlendPixel(0u, 0x800000FFu));
  EXPECT_EQ(BackPixel(15, 15), 0xFFFF0000u);

  // Shrinking with redraw clears what the layer no longer covers.
  ASSERT_TRUE(red.Resize(5, 5, true));
  EXPECT_EQ(BackPixel(12, 2), 0u);
  EXPECT_EQ(red.GetOffscreenWidth(), 5);
}

TEST_F(GuiCtlLayer, DestroyedLayerLeavesTheWindow)
{
  auto* pink = new SolidLayer(0xFFFF00FF);
  ASSERT_TRUE(pink->Create(0, 0, 8, 8, window.get()));
  pink->Show(true);
  ASSERT_TRUE(window->HasLayer(pink));
  ASSERT_TRUE(pink->Destroy());  // the owner forgot RemoveLayer
  EXPECT_FALSE(window->HasLayer(pink));
  EXPECT_FALSE(pink->IsCreated());
  delete pink;
  window->UpdateAll(true);  // would compose from freed memory if still listed
  window->FlushDirtyRect();
  EXPECT_EQ(BackPixel(2, 2), VruBlendPixel(0u, 0u));  // only the empty fixture layer
  SolidLayer notCreated(0);
  EXPECT_FALSE(notCreated.Show(true));
  EXPECT_FALSE(notCreated.Move(1, 1, true));
  EXPECT_FALSE(notCreated.Destroy());
}

TEST_F(GuiCtlLayer, RefusedDestroyKeepsLayer)
{
  SolidLayer stubborn(0xFF00FF00);
  ASSERT_TRUE(stubborn.Create(0, 0, 4, 4, window.get()));
  stubborn.allowDestroy = false;
  EXPECT_FALSE(stubborn.Destroy());
  EXPECT_TRUE(stubborn.IsCreated());
  EXPECT_NE(stubborn.GetOffscreenContext(), nullptr);
  EXPECT_TRUE(window->HasLayer(&stubborn));
  stubborn.allowDestroy = true;
  EXPECT_TRUE(stubborn.Destroy());
  EXPECT_FALSE(window->HasLayer(&stubborn));
}

TEST_F(GuiCtlLayer, LaterLayerAndEarlierControlWinTheHitTest)
{
  SolidLayer bottom(0xFF111111), top(0xFF222222);
  ASSERT_TRUE(bottom.Create(0, 0, 30, 30, window.get()));
  ASSERT_TRUE(top.Create(10, 10, 30, 30, window.get()));
  bottom.Show(true);
  top.Show(true);
  Press(15, 16);
  Release(15, 16);
  ASSERT_EQ(top.hits.size(), 1u);
  EXPECT_EQ(top.hits[0].x, 5);
  EXPECT_EQ(top.hits[0].y, 6);
  EXPECT_TRUE(bottom.hits.empty());
  top.answer = false;  // declined: the layer below gets it
  Later();
  Press(15, 16);
  Release(15, 16);
  EXPECT_EQ(bottom.hits.size(), 1u);

  // Two overlapping buttons: the one added first takes the press.
  auto strip = MakeStrip(8, 4, 2);
  CVruCtrlButtonParam p;
  p.x = 2;
  p.y = 2;
  p.bitmap = strip.get();
  CVruCtrlButton first, second;
  ASSERT_TRUE(first.Create(&p, 1, 0));
  p.x = 4;
  ASSERT_TRUE(second.Create(&p, 2, 0));
  ASSERT_TRUE(bottom.AddCtrl(&first, false));
  ASSERT_TRUE(bottom.AddCtrl(&second, false));
  first.Show(false);
  second.Show(false);
  Later();
  Press(5, 3);
  EXPECT_TRUE(first.IsPressed());
  EXPECT_FALSE(second.IsPressed());
  EXPECT_EQ(Capture(), static_cast<CVruMouseGroup*>(&first));
  Release(5, 3);
}

TEST_F(GuiCtlLayer, CapturingLayerGetsEventsItselfAnywhere)
{
  SolidLayer owner(0xFF333333);
  ASSERT_TRUE(owner.Create(20, 20, 10, 10, window.get()));
  owner.Show(true);
  auto strip = MakeStrip(8, 4, 2);
  CVruCtrlButtonParam p;
  p.bitmap = strip.get();
  CVruCtrlButton button;
  ASSERT_TRUE(button.Create(&p, 3, 0));
  owner.AddCtrl(&button, false);
  button.Show(false);
  CVruMouse::SetCapture(&owner, window.get());
  Press(21, 21);  // over the button, but the layer holds the capture
  EXPECT_FALSE(button.IsPressed());
  ASSERT_EQ(owner.hits.size(), 1u);
  EXPECT_EQ(owner.hits[0].x, 1);
  Later();
  Press(2, 3);  // outside the layer: still delivered, in layer coordinates
  ASSERT_EQ(owner.hits.size(), 2u);
  EXPECT_EQ(owner.hits[1].x, -18);
  EXPECT_EQ(owner.hits[1].y, -17);
  CVruMouse::ReleaseCapture();
}

TEST_F(GuiCtlLayer, DirtyControlReachesTheScreenAtTheFlush)
{
  auto strip = MakeStrip(8, 4, 2);
  CVruCtrlButtonParam p;
  p.x = 5;
  p.y = 6;
  p.bitmap = strip.get();
  CVruCtrlButton button;
  ASSERT_TRUE(button.Create(&p, 1, 0));
  layer->AddCtrl(&button, false);
  button.Show(false);
  button.OnIdle(16);  // drawn into the layer; the window only notes the area
  EXPECT_EQ(LayerPixel(6, 7), FrameColour(0));
  EXPECT_NE(BackPixel(6, 7), FrameColour(0));
  const VruRect& dirty = window->GetDirtyRect();
  EXPECT_EQ(dirty.left, 5);
  EXPECT_EQ(dirty.bottom, 10);
  window->FlushDirtyRect();
  EXPECT_EQ(BackPixel(6, 7), FrameColour(0));
  Native()->PumpEvents(0);  // the paint that the update asked for
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(Native(), &w, &h);
  ASSERT_EQ(w, kWidth);
  EXPECT_EQ(shot[7 * w + 6] & 0x00FFFFFFu, FrameColour(0) & 0x00FFFFFFu);
  EXPECT_EQ(shot[7 * w + 20] & 0x00FFFFFFu, 0u);
}

}  // namespace
