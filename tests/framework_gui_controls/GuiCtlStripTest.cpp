// Bitmap-strip controls driven through the window's mouse routing.
#include "GuiCtlFixture.h"

#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlKeyboard.h"
#include "framework/gui/VruCtrlLed.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruCtrlWheel.h"

namespace {

using GuiCtlStrip = GuiFixture;

TEST_F(GuiCtlStrip, ButtonFramesAndReleaseInsideOnly)
{
  auto strip = MakeStrip(8, 4, 6);  // count 3: six frames, height 24 / (2 x 3)
  CVruCtrlButtonParam p;
  p.x = 10;
  p.y = 10;
  p.bitmap = strip.get();
  p.count = 3;
  CVruCtrlButton button;
  ASSERT_TRUE(button.Create(&p, 1, 2));
  EXPECT_EQ(button.GetRect().bottom - button.GetRect().top, 4);
  button.m_pListener = &rec;
  layer->AddCtrl(&button, false);
  button.SetValue(1, true);  // hidden: drawn once shown, because it is dirty
  button.Show(true);
  EXPECT_EQ(LayerPixel(12, 12), FrameColour(2));

  Press(12, 12);
  EXPECT_EQ(Capture(), static_cast<CVruMouseGroup*>(&button));
  Tick(button, 1);
  EXPECT_EQ(LayerPixel(12, 12), FrameColour(3));
  MoveTo(40, 40);  // dragged out: shown up again
  Tick(button, 1);
  EXPECT_EQ(LayerPixel(12, 12), FrameColour(2));
  Release(40, 40);
  EXPECT_EQ(Capture(), nullptr);
  EXPECT_EQ(rec.Take(), Log{});  // released outside: nothing reported

  Later();
  Press(12, 12);
  Release(13, 12);
  EXPECT_EQ(rec.Take(), Log{"value 1"});  // the owner decides the new value
  EXPECT_EQ(button.GetValue(), 1);
  button.SetValue(7, false);
  EXPECT_EQ(button.GetValue(), 2);  // clamped by the count

  rec.consumeDown = true;  // a consumed press neither captures nor presses
  Later();
  Press(12, 12);
  EXPECT_EQ(Capture(), nullptr);
  EXPECT_FALSE(button.IsPressed());
  Release(12, 12);
}

TEST_F(GuiCtlStrip, SwitchReportsPressAndReleaseButKeepsItsValue)
{
  auto strip = MakeStrip(6, 5, 4);
  CVruCtrlSwitchParam p;
  p.x = 0;
  p.y = 0;
  p.bitmap = strip.get();
  p.count = 2;
  CVruCtrlSwitch sw;
  ASSERT_TRUE(sw.Create(&p, 1, 0));
  EXPECT_EQ(sw.GetMax(), 1);
  sw.m_pListener = &rec;
  layer->AddCtrl(&sw, false);
  sw.Show(false);
  sw.SetValue(1, true);
  Press(2, 2);
  Tick(sw, 1);
  EXPECT_EQ(LayerPixel(2, 2), FrameColour(3));
  Release(2, 2);
  EXPECT_EQ(rec.Take(), (Log{"pressed", "value* 1", "value 1", "released"}));
  EXPECT_EQ(sw.GetValue(), 1);
  Tick(sw, 1);
  EXPECT_EQ(LayerPixel(2, 2), FrameColour(2));
  sw.SetValue(-1, true);  // negative: pressed look, value at the minimum
  EXPECT_TRUE(sw.IsPressed());
  EXPECT_EQ(sw.GetValue(), 0);
  PlatHeadlessPress(Native(), 1, 2, 2);
  EXPECT_EQ(rec.Take(), Log{"rdown"});
  CVruCtrlSwitch none;
  CVruCtrlSwitchParam empty;
  EXPECT_FALSE(none.Create(&empty, 0, 0));  // a switch needs its strip
  EXPECT_FALSE(none.Create(nullptr, 0, 0));
}

TEST_F(GuiCtlStrip, LedReportsItsReleaseOnce)
{
  auto strip = MakeStrip(4, 4, 4);
  auto other = MakeStrip(4, 4, 1);
  CVruCtrlLedParam p;
  p.x = 20;
  p.y = 0;
  p.bitmap = strip.get();
  p.frames = 4;
  CVruCtrlLed led;
  ASSERT_TRUE(led.Create(&p, 1, 0));
  led.m_pListener = &rec;
  layer->AddCtrl(&led, false);
  led.Show(false);
  led.SetValue(2, true);
  Tick(led, 1);
  EXPECT_EQ(LayerPixel(21, 1), FrameColour(2));
  Press(21, 1);
  Release(21, 1);
  EXPECT_EQ(rec.Take(), (Log{"pressed", "value* 2", "value 2", "released"}));
  // The record is the property table.
  EXPECT_EQ(led.GetProperty(9), 4);
  EXPECT_EQ(led.GetProperty(0), 20);
  EXPECT_EQ(led.GetProperty(10), 0);
  led.SetProperty(4, 0, other.get());
  led.SetProperty(12, 5, nullptr);  // ignored
  EXPECT_EQ(led.GetPropertyBitmap(4), other.get());
}

TEST_F(GuiCtlStrip, WheelFramesTable)
{
  auto strip = MakeStrip(4, 2, 32);
  CVruCtrlWheelParam p;
  p.bitmap = strip.get();
  p.frames = 32;
  p.minimum = 0;
  p.maximum = 127;
  CVruCtrlWheel wheel;
  ASSERT_TRUE(wheel.Create(&p, 1, 0));
  const struct {
    int value, frame;
  } cases[] = {{127, 31}, {4, 1}, {0, 0}, {3, 0}, {64, 16}, {200, 31}};
  for (const auto& c : cases) {
    wheel.SetValue(c.value, true);
    EXPECT_EQ(wheel.GetFrame(), c.frame) << c.value;
  }
}

TEST_F(GuiCtlStrip, WheelDragSnapsToTheStepAndClamps)
{
  auto strip = MakeStrip(8, 8, 4);
  CVruCtrlWheelParam p;
  p.x = 0;
  p.y = 0;
  p.bitmap = strip.get();
  p.frames = 4;
  p.minimum = 0;
  p.maximum = 127;
  p.step = 4;
  CVruCtrlWheel wheel;
  ASSERT_TRUE(wheel.Create(&p, 1, 0));
  wheel.m_pListener = &rec;
  layer->AddCtrl(&wheel, false);
  wheel.Show(false);

  // The accumulator at 10 (from a Shift drag): one plain pixel down gives 8, up gives 12.
  struct Case {
    int dy;
    const char* report;
  } cases[] = {{1, "value 8"}, {-1, "value 12"}};
  for (const Case& c : cases) {
    Later();
    wheel.SetValue(0, false);
    Press(4, 4);
    MoveTo(4, -6, kVruMouseShift);  // ten pixels up, step 1
    MoveTo(4, -6 + c.dy);
    Release(4, -6 + c.dy);
    EXPECT_EQ(rec.Take(), (Log{"pressed", "value 10", c.report, "released"})) << c.dy;
  }

  // Far past the maximum and back: the value stays at the maximum until the
  // accumulator is in range again.
  Later();
  wheel.SetValue(120, false);
  Press(4, 4);
  MoveTo(4, -16);  // +80: 127
  MoveTo(4, -10);  // accumulator 176: still 127, no report
  MoveTo(4, 4);    // 120
  Release(4, 4);
  EXPECT_EQ(rec.Take(), (Log{"pressed", "value 127", "value 120", "released"}));
}

TEST_F(GuiCtlStrip, WheelDefaultAndSpringBack)
{
  auto strip = MakeStrip(8, 8, 4);
  CVruCtrlWheelParam p;
  p.bitmap = strip.get();
  p.frames = 4;
  p.minimum = 0;
  p.maximum = 127;
  p.releaseValue = 64;
  p.releaseFlag = 1;
  CVruCtrlWheel wheel;
  ASSERT_TRUE(wheel.Create(&p, 1, 0));
  wheel.m_pListener = &rec;
  layer->AddCtrl(&wheel, false);
  wheel.Show(false);
  rec.hasDefault = true;
  rec.defaultValue = 7;
  Press(2, 2, kVruMouseCtrl);
  EXPECT_EQ(wheel.GetValue(), 7);
  Release(2, 2);
  EXPECT_EQ(rec.Take(), (Log{"pressed", "default?", "value 64", "released"}));
}

// A keyboard of four keys over three segments of four pixels: key 1 is a
// "black" key over segments 0 and 1; one hit-map byte names key 9, which does not exist.
struct KeyboardRig {
  std::unique_ptr<CVruBmp> keys = MakeStrip(12, 4, 8);
  int32_t segments[12] = {0, 0, 4, 4, 4, 0, 8, 4, 8, 0, 12, 4};
  int32_t keyTable[16] = {0, -1, 1, 0, 0, 1, 2, 0, 1, -1, 1, 0, 2, -1, 1, 0};
  uint8_t hitMap[48];
  CVruCtrlKeyboardParam param;
  KeyboardRig()
  {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 12; ++x) hitMap[y * 12 + x] = static_cast<uint8_t>(x < 4 ? 0 : x < 8 ? 2 : 3);
    hitMap[3] = hitMap[4] = 1;
    hitMap[11] = 9;
    param.x = 30;
    param.y = 30;
    param.keys = keys.get();
    param.keyCount = 4;
    param.segmentCount = 3;
    param.segments = segments;
    param.keyTable = keyTable;
    param.hitMap = hitMap;
    param.firstNote = 57;
  }
};

TEST_F(GuiCtlStrip, KeyboardShowsNotesSetByTheOwner)
{
  KeyboardRig rig;
  CVruCtrlKeyboard kb;
  ASSERT_TRUE(kb.Create(&rig.param, 1, 0));
  layer->AddCtrl(&kb, false);
  kb.Show(false);
  kb.Redraw(true, true);
  EXPECT_EQ(LayerPixel(31, 31), FrameColour(0));
  kb.SetValue(static_cast<int>(58u | 0x80000000u), true);  // key 1: segments 0 and 1, bit 2
  kb.SetValue(static_cast<int>(60u | 0x80000000u), true);  // key 3: segment 2, bit 1
  kb.SetValue(static_cast<int>(61u | 0x80000000u), true);  // not a key of this keyboard
  kb.SetValue(56, true);
  kb.OnIdle(16);
  EXPECT_EQ(kb.GetSegmentState(0), 2u);
  EXPECT_EQ(kb.GetSegmentState(1), 2u);
  EXPECT_EQ(kb.GetSegmentState(2), 1u);
  EXPECT_EQ(LayerPixel(31, 31), FrameColour(2));
  EXPECT_EQ(LayerPixel(41, 31), FrameColour(1));
  kb.SetValue(58, true);  // released
  kb.OnIdle(16);
  EXPECT_EQ(LayerPixel(31, 31), FrameColour(0));
  EXPECT_EQ(kb.GetDrawnLeft(), 0);  // only the two segments of key 1 were drawn again
  EXPECT_EQ(kb.GetDrawnRight(), 8);
  EXPECT_EQ(LayerPixel(41, 31), FrameColour(1));

  EXPECT_EQ(kb.HitTestKeyMap(0, 2), 0);
  EXPECT_EQ(kb.HitTestKeyMap(4, 0), 1);
  EXPECT_EQ(kb.HitTestKeyMap(11, 0), -1);  // byte 9: no such key
  EXPECT_EQ(kb.HitTestKeyMap(12, 0), -1);
  EXPECT_EQ(kb.HitTestKeyMap(-1, 0), -1);
  CVruCtrlKeyboard broken;
  CVruCtrlKeyboardParam noKeys;
  EXPECT_FALSE(broken.Create(&noKeys, 0, 0));
  EXPECT_FALSE(broken.Create(nullptr, 0, 0));
}

// The hit map is laid out for the size the keyboard was created with; moving
// or resizing the control does not change which byte belongs to which pixel,
// and a hidden keyboard paints nothing.
TEST_F(GuiCtlStrip, KeyboardHitMapKeepsItsLayoutAndHiddenKeyboardDrawsNothing)
{
  KeyboardRig rig;
  CVruCtrlKeyboard kb;
  ASSERT_TRUE(kb.Create(&rig.param, 1, 0));
  layer->AddCtrl(&kb, false);
  ASSERT_TRUE(kb.Resize(24, 8, false));
  const struct {
    int x, y, key;
  } cases[] = {{4, 0, 1}, {0, 3, 0}, {5, 3, 2}, {9, 2, 3}, {15, 0, -1}, {2, 5, -1}, {23, 7, -1}};
  for (const auto& c : cases) EXPECT_EQ(kb.HitTestKeyMap(c.x, c.y), c.key) << c.x << "," << c.y;

  CVruCtrlKeyboard hidden;
  rig.param.x = 0;
  rig.param.y = 0;
  ASSERT_TRUE(hidden.Create(&rig.param, 1, 0));
  layer->AddCtrl(&hidden, false);
  const uint32_t before = LayerPixel(1, 1);
  hidden.Draw(layer->GetOffscreenContext());
  EXPECT_EQ(LayerPixel(1, 1), before);
  EXPECT_NE(hidden.GetSegmentState(0) & 0x80000000u, 0u);  // still waiting to be drawn
  hidden.Show(true);
  EXPECT_EQ(LayerPixel(1, 1), FrameColour(0));
}

TEST_F(GuiCtlStrip, KeyboardSlidePlaysNewNoteBeforeOldStops)
{
  KeyboardRig rig;
  CVruCtrlKeyboard kb;
  ASSERT_TRUE(kb.Create(&rig.param, 1, 0));
  kb.m_pListener = &rec;
  layer->AddCtrl(&kb, false);
  kb.Show(false);
  Press(31, 32);      // key 0
  MoveTo(35, 32);     // key 2
  MoveTo(41, 30);     // the byte naming key 9: no key
  MoveTo(41, 31);     // key 3
  Release(41, 31);
  EXPECT_EQ(rec.Take(), (Log{"pressed", "value* 57", "value* 59", "value 57", "value 59", "value* 60",
                             "value 60", "released"}));
  EXPECT_EQ(kb.GetSegmentState(0) & 7u, 0u);  // the mouse never changes what is shown
}

TEST_F(GuiCtlStrip, HoldIsReportedOnceAtHalfASecond)
{
  CVruCtrlButton button;
  button.m_pListener = &rec;
  button.SetHoldTime(0);
  for (int i = 0; i < 5; ++i) {
    button.TickHold(200);
    EXPECT_EQ(rec.log.size(), i >= 2 ? 1u : 0u) << i;
  }
  button.SetHoldTime(INT32_MAX);  // ended
  button.TickHold(200);
  EXPECT_EQ(rec.Take(), Log{"hold"});
}

TEST_F(GuiCtlStrip, DeletedControlsLeaveLayerAndCapture)
{
  auto strip = MakeStrip(8, 4, 2);
  CVruCtrlButtonParam p;
  p.bitmap = strip.get();
  auto* button = new CVruCtrlButton;
  ASSERT_TRUE(button->Create(&p, 1, 0));
  EXPECT_TRUE(button->IsCreated());
  layer->AddCtrl(button, false);
  button->Show(false);
  Press(2, 2);
  ASSERT_EQ(Capture(), static_cast<CVruMouseGroup*>(button));
  delete button;  // mid-press, as a page switch does
  EXPECT_EQ(Capture(), nullptr);
  EXPECT_EQ(layer->GetCtrlCount(), 0);
  MoveTo(3, 3);
  Release(3, 3);

  // Moving and resizing work on every created control.
  CVruCtrlButton moved;
  ASSERT_TRUE(moved.Create(&p, 1, 0));
  layer->AddCtrl(&moved, false);
  moved.Show(true);
  EXPECT_EQ(LayerPixel(1, 1), FrameColour(0));
  EXPECT_TRUE(moved.Move(20, 20, true));
  EXPECT_EQ(LayerPixel(1, 1), 0u);
  EXPECT_EQ(LayerPixel(21, 21), FrameColour(0));
  EXPECT_TRUE(moved.Resize(4, 4, true));
  EXPECT_EQ(LayerPixel(26, 21), 0u);
}

}  // namespace
