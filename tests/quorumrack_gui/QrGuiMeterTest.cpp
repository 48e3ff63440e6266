// Level meters on the test clock: rises at once, the fall at the release
// rate, the held peak and its end, the kinds, the painted bar.
#include <gtest/gtest.h>

#include "quorumrack/editor/GuiLevelMeter.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

class QrGuiMeterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ok()); }
  WsHwnd Make(const std::string& attrs, const GuiRange& range, uint16_t pic = 0, int w = 4, int h = 100)
  {
    templates_.push_back(std::make_unique<QrGuiTemplate>(
        QrGuiRec(1, "gui_form", 0, 0, 400, 300),
        std::vector<QrGuiRec>{QrGuiRec(10, "gui_levelmeter", 40, 40, w, h).Pic(pic).Attrs(attrs).Colors(0xFF000040u, 0xFF00FF00u)}));
    const WsHwnd m = page_.Create(templates_.back()->Child(0));
    WsSendMessage(m, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&range), 0);
    return m;
  }
  GuiLevelMeter* Meter(WsHwnd h) { return static_cast<GuiLevelMeter*>(GuiControlOf(h)); }
  void Feed(WsHwnd h, int32_t v) { WsSendMessage(h, GUIM_SETVALUE, static_cast<WsWParam>(static_cast<intptr_t>(v)), 1); }

  QrGuiWorld world_;
  QrGuiPage page_{world_};
  std::vector<std::unique_ptr<QrGuiTemplate>> templates_;
};

TEST_F(QrGuiMeterTest, TheBarFallsAtTheReleaseRateAndThePeakHoldsThenVanishes)
{
  const WsHwnd m = Make("", GuiRange{0, 1000, 0, 0, 0});
  EXPECT_EQ(Meter(m)->ReleaseMs(), 500u);
  EXPECT_EQ(Meter(m)->HoldMs(), 2000u);
  Feed(m, 1000);
  Feed(m, 0);
  EXPECT_EQ(Meter(m)->Level(), 1000);  // a lower value does not move the bar
  std::vector<int32_t> fall;
  for (int i = 0; i < 11; ++i) {
    world_.Advance(50);
    fall.push_back(Meter(m)->Level());
  }
  EXPECT_EQ(fall, (std::vector<int32_t>{900, 800, 700, 600, 500, 400, 300, 200, 100, 0, 0}));
  EXPECT_EQ(Meter(m)->Peak(), 1000);
  world_.Advance(1440);  // 1990 ms after the peak
  EXPECT_EQ(Meter(m)->Peak(), 1000);
  world_.Advance(20);
  EXPECT_EQ(Meter(m)->Peak(), 0);
  EXPECT_TRUE(page_.notes.empty());  // the meter tells nobody
}

TEST_F(QrGuiMeterTest, AValueAtThePeakHoldsItAgain)
{
  const WsHwnd m = Make("", GuiRange{0, 100, 0, 0, 0});
  Feed(m, 80);
  world_.Advance(1500);
  Feed(m, 80);
  world_.Advance(1500);
  EXPECT_EQ(Meter(m)->Peak(), 80);
  world_.Advance(600);
  EXPECT_EQ(Meter(m)->Peak(), 0);
}

TEST_F(QrGuiMeterTest, WithoutTimersTheDisplayFollowsTheValue)
{
  const WsHwnd m = Make("type:bargraph notimer", GuiRange{0, 100, 0, 0, 0});
  for (int v : {70, 20, 90, 0}) {
    Feed(m, v);
    EXPECT_EQ(Meter(m)->Level(), v);
    EXPECT_EQ(Meter(m)->Peak(), v);
  }
  // Release 0 is taken as the fastest fall, 1 ms.
  WsSendMessage(m, GMM_SETRELEASE, 0, 0);
  EXPECT_EQ(WsSendMessage(m, GMM_GETRELEASE, 0, 0), 1);
}

TEST_F(QrGuiMeterTest, KindsComeFromTheFirstWordFound)
{
  struct Case {
    const char* attrs;
    uint32_t kind;
    bool notimer;
  };
  const Case cases[] = {{"type:bargraph", kGuiMeterBarGraph, false},     {"type:peaktext", kGuiMeterPeakText, false},
                        {"type:releasetext", kGuiMeterReleaseText, false}, {"type:peakind", kGuiMeterPeakLamp, false},
                        {"type:notimer peaktext", kGuiMeterPeakText, true}, {"", kGuiMeterBarGraph, false}};
  for (const Case& c : cases) {
    const WsHwnd m = Make(c.attrs, GuiRange{0, 100, 0, 0, 0});
    const uint32_t style = static_cast<uint32_t>(WsSendMessage(m, GUIM_GETSTYLE, 0, 0));
    EXPECT_EQ(style & kGuiMeterKindMask, c.kind) << c.attrs;
    EXPECT_EQ((style & kGuiMeterNoTimer) != 0, c.notimer) << c.attrs;
    WsDestroyWindow(m);
  }
}

TEST_F(QrGuiMeterTest, ResetPeakAndAnEmptyRange)
{
  const WsHwnd m = Make("", GuiRange{0, 100, 0, 0, 0});
  Feed(m, 50);
  WsSendMessage(m, GMM_RESETPEAK, 0, 1);
  EXPECT_EQ(Meter(m)->Level(), 0);
  EXPECT_EQ(Meter(m)->Peak(), 0);
  world_.Advance(100);
  EXPECT_EQ(Meter(m)->Level(), 0);
}

TEST_F(QrGuiMeterTest, ThePaintedBarShowsLevelAndPeakMark)
{
  // No picture: unlit in the back colour, lit and the peak mark in the text colour.
  const WsHwnd m = Make("type:notimer", GuiRange{0, 100, 0, 0, 0});
  Feed(m, 40);
  world_.Pump();
  const WsBitmap* s = WsGetSurface(page_.Hwnd());
  EXPECT_EQ(s->Pixel(41, 40 + 59) & 0xFFFFFF, 0x000040u);  // above the level
  EXPECT_EQ(s->Pixel(41, 40 + 61) & 0xFFFFFF, 0x00FF00u);  // lit
  // With the meter picture: frame 0 dark, frame 1 lit.
  WsDestroyWindow(m);
  const WsHwnd p = Make("type:notimer", GuiRange{0, 71, 0, 0, 0}, 8218, 2, 71);
  Feed(p, 71);
  world_.Pump();
  PlatRef<IGuiPicture> pic;
  WsSendMessage(p, GUIM_GETPICTURE, reinterpret_cast<WsWParam>(pic.Out()), 0);
  ASSERT_TRUE(pic);
  const WsBitmap* b = static_cast<GuiPicture*>(pic.Get())->Bitmap();
  for (int y : {0, 35, 70}) EXPECT_EQ(s->Pixel(40, 40 + y), b->Pixel(2, y) | 0xFF000000u) << y;
}

}  // namespace

TEST_F(QrGuiMeterTest, ARestingValueRepaintsNothingAndRunsNoTimer)
{
  // Pages feed their meters on every idle pass; silence must cost nothing.
  for (const GuiRange range : {GuiRange{0, 100, 0, 0, 0}, GuiRange{100, 0, 100, 100, 100}}) {
    const WsHwnd m = Make("", range);
    PlatNativeWindow* native = QrGuiNativeOf(m);
    Feed(m, range.min);
    world_.Advance(60);
    const int rest = PlatHeadlessPresentCount(native);
    for (int pass = 0; pass < 5; ++pass) {
      Feed(m, range.min);
      world_.Advance(60);
    }
    EXPECT_EQ(PlatHeadlessPresentCount(native), rest) << "min " << range.min;
    // A real level still shows at once and repaints on its way down; once
    // it has fallen and its peak mark has gone, the meter is quiet again.
    Feed(m, range.max);
    world_.Advance(10);
    const int risen = PlatHeadlessPresentCount(native);
    EXPECT_GT(risen, rest);
    world_.Advance(200);
    EXPECT_GT(PlatHeadlessPresentCount(native), risen);
    EXPECT_NE(Meter(m)->Level(), range.max);
    Feed(m, range.min);  // the value itself changes once
    world_.Advance(2500);
    EXPECT_EQ(Meter(m)->Peak(), range.min);
    const int quiet = PlatHeadlessPresentCount(native);
    for (int pass = 0; pass < 5; ++pass) {
      Feed(m, range.min);
      world_.Advance(60);
    }
    EXPECT_EQ(PlatHeadlessPresentCount(native), quiet) << "min " << range.min;
  }
}
