// The global settings page: master tuning by drag and by typing, the scale
// and key menus, the note offsets of user scales (dimmed and closed to typing
// for the fixed scales), the polarity and receive switches, and the
// controller of each modulation source.
#include <cmath>

#include "CzEdFixture.h"

namespace {

class Global : public CzEdFixture {
 protected:
  void SetUp() override
  {
    CzEdFixture::SetUp();
    I().View(kCzViewGlobal);
    ASSERT_NE(globalPage(), nullptr);
  }
  void TypeInto(CVruCtrl* c, const std::string& text)
  {
    int x = 0, y = 0;
    Centre(c, &x, &y);
    I().DoubleClick(x, y);
    I().Type(text);
  }
  void ClickOn(CVruCtrl* c, int dy = -1)
  {
    const VruRect& r = c->GetRect();
    I().Click((r.left + r.right) / 2, dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy);
  }
  std::string Display(int row)
  {
    char text[32] = {};
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->GetGlobalParamDisplay(row, text, 24);
    return text;
  }
};

}  // namespace

TEST_F(Global, MasterTuningByDragAndTyping)
{
  CZ4417GlobalLayer* g = globalPage();
  EXPECT_STREQ(g->GetText(4)->GetDisplayText(), "A4=");
  EXPECT_STREQ(g->GetText(5)->GetDisplayText(), " 440.00");
  EXPECT_STREQ(g->GetText(6)->GetDisplayText(), "Hz");
  EXPECT_EQ(g->GetText(5)->GetValue(), 44000);
  // 20 pixels up at 10 hundredths of a hertz each.
  int x = 0, y = 0;
  Centre(g->GetText(5), &x, &y);
  I().Drag(x, y, x, y - 20);
  EXPECT_EQ(Display(0), "442.00");
  Tick();
  EXPECT_STREQ(g->GetText(5)->GetDisplayText(), " 442.00");
  // With Shift, one hundredth a pixel.
  I().Drag(x, y, x, y - 20, kVruMouseShift);
  EXPECT_EQ(Display(0), "442.20");
  // Typing a frequency; text that is no finite number changes nothing.
  TypeInto(g->GetText(5), "451.5");
  EXPECT_EQ(Display(0), "451.50");
  TypeInto(g->GetText(5), "nan");
  TypeInto(g->GetText(5), "tune");
  EXPECT_EQ(Display(0), "451.50");
  TypeInto(g->GetText(4), "1e9");
  EXPECT_EQ(Display(0), "460.00");
}

TEST_F(Global, ScalesKeysAndNoteOffsets)
{
  CZ4417GlobalLayer* g = globalPage();
  CVruBmp** bitmaps = editor()->GetBitmaps();
  // Equal Temp: the offsets are dimmed and take no typing, but follow drags.
  EXPECT_STREQ(g->GetText(7)->GetDisplayText(), "Equal Temp");
  CVruCtrlCharEditText* dSharp = g->GetText(9 + 3);
  EXPECT_EQ(dSharp->GetParam().charBitmap, bitmaps[13]);
  int x = 0, y = 0;
  Centre(dSharp, &x, &y);
  I().DoubleClick(x, y);
  EXPECT_FALSE(dSharp->IsTyping());
  // The scale menu: 16 scales, the current one checked.
  CzEdChooseCommand(4);  // User 1
  ClickOn(g->GetText(7));
  const std::vector<PlatHeadlessMenuRecord> log = PlatHeadlessMenuLog();
  ASSERT_FALSE(log.empty());
  ASSERT_EQ(log.back().menu.items.size(), 16u);
  EXPECT_TRUE(log.back().menu.items[0].checked);
  EXPECT_EQ(log.back().menu.items[3].text, "User 1");
  EXPECT_EQ(Display(1), "User 1");
  Tick();
  EXPECT_EQ(dSharp->GetParam().charBitmap, bitmaps[10]);
  // Typed offsets are held to -99..+99 cents.
  TypeInto(dSharp, "150");
  EXPECT_EQ(Display(5), "+99");
  TypeInto(dSharp, "-45");
  EXPECT_EQ(Display(5), "-45");
  Tick();
  EXPECT_STREQ(dSharp->GetDisplayText(), "-45");
  EXPECT_EQ(dSharp->GetValue(), -450);
  // A drag: 10 units a pixel, one cent; far down it stops at -99.
  Centre(dSharp, &x, &y);
  I().Drag(x, y, x, y + 200);
  EXPECT_EQ(Display(5), "-99");
  Tick();
  I().Drag(x, y, x, y - 30);
  EXPECT_EQ(Display(5), "-69");
  // The key menu.
  CzEdChooseCommand(3);  // D
  ClickOn(g->GetText(8));
  EXPECT_EQ(Display(30), "D ");
  Tick();
  EXPECT_STREQ(g->GetText(8)->GetDisplayText(), "D ");
}

TEST_F(Global, SwitchesAndControllerSources)
{
  CZ4417GlobalLayer* g = globalPage();
  // Polarity: the top is bipolar.
  ClickOn(g->GetSwitch(0), 1);
  EXPECT_FLOAT_EQ(I().Global(26), 1.0f);
  EXPECT_EQ(Display(26), "+-");
  Tick();
  EXPECT_EQ(g->GetSwitch(0)->GetValue(), 1);
  ClickOn(g->GetSwitch(0), 18);
  EXPECT_FLOAT_EQ(I().Global(26), 0.0f);
  // Receive switches: the top enables (stores 0), the bottom disables.
  ClickOn(g->GetSwitch(4), 18);
  EXPECT_FLOAT_EQ(I().Global(14), 1.0f);
  EXPECT_EQ(Display(14), "DIS");
  Tick();
  EXPECT_EQ(g->GetSwitch(4)->GetValue(), 0);
  ClickOn(g->GetSwitch(4), 1);
  EXPECT_FLOAT_EQ(I().Global(14), 0.0f);
  EXPECT_EQ(Display(14), "ENA");
  // A source's controller from the list; None stores "No Assign".
  CzEdChooseCommand(0x100 + 10);
  ClickOn(g->GetText(1));
  EXPECT_EQ(Display(23), "CC10:Pan");
  Tick();
  EXPECT_STREQ(g->GetText(1)->GetDisplayText(), "CC10:Pan");
  CzEdChooseCommand(0x1FF);
  ClickOn(g->GetText(1));
  EXPECT_EQ(Display(23), "No Assign");
  // The list marks the source's controller (None when it has none).
  CzEdDismissMenu();
  ClickOn(g->GetText(1));
  EXPECT_TRUE(PlatHeadlessMenuLog().back().menu.items[0].checked);
}
