// The footer and the program list: the program number and name fields
// (drag, typing, the program menu), the step and write buttons, and the list
// in select and write mode.
#include <climits>

#include "CzEdFixture.h"

namespace {

class Programs : public CzEdFixture {
 protected:
  void ClickButton(CVruCtrl* c)
  {
    int x = 0, y = 0;
    Centre(c, &x, &y);
    I().Click(x, y);
  }
  // The centre of program p's entry in the list, window coordinates.
  void EntryCentre(int p, int* x, int* y)
  {
    int lx = 0, ly = 0;
    list()->GetListRect(&lx, &ly, nullptr, nullptr);
    const int c = p / 8, r = p % 8;
    *x = lx + 8 + c * 136 + 60;
    *y = ly + 4 + r * 17 + 8;
  }
  std::string StoredName(int p)
  {
    char name[32] = {};
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->GetProgramNameAt(p, name, 24, false);
    return name;
  }
};

}  // namespace

TEST_F(Programs, TheFooterShowsNumberAndName)
{
  vst()->setProgram(7);
  Tick();
  char name[32] = {};
  vst()->GetProgramNameAt(7, name, 32, true);
  EXPECT_STREQ(footer()->GetNumberField()->GetDisplayText(), "007:");
  EXPECT_STREQ(footer()->GetNameField()->GetDisplayText(), std::string(name).substr(0, 16).c_str());
  EXPECT_EQ(footer()->GetNumberField()->GetValue(), 7 * 40 + 20);
}

TEST_F(Programs, StepButtonsAndTheNumberField)
{
  ClickButton(footer()->GetButton(6));
  EXPECT_EQ(vst()->getProgram(), 1);
  ClickButton(footer()->GetButton(5));
  ClickButton(footer()->GetButton(5));  // nothing below program 0
  EXPECT_EQ(vst()->getProgram(), 0);
  vst()->setProgram(31);
  Tick();
  ClickButton(footer()->GetButton(6));
  EXPECT_EQ(vst()->getProgram(), 31);
  // Dragging the number field: 40 steps a program, 2 a pixel, re-centred after each change.
  vst()->setProgram(3);
  Tick();
  int x = 0, y = 0;
  Centre(footer()->GetNumberField(), &x, &y);
  I().Drag(x, y, x, y - 12);  // 20 + 24 steps up: program 4
  EXPECT_EQ(vst()->getProgram(), 4);
  Tick();
  EXPECT_EQ(footer()->GetNumberField()->GetValue(), 4 * 40 + 20);
  // Typed numbers are clamped into the programs.
  I().DoubleClick(x, y);
  ASSERT_TRUE(footer()->GetNumberField()->IsTyping());
  I().Type("99");
  EXPECT_EQ(vst()->getProgram(), 31);
  Tick();
  I().DoubleClick(x, y);
  I().Type("-5");
  EXPECT_EQ(vst()->getProgram(), 0);
  Tick();
  I().DoubleClick(x, y);
  I().Type("2147483648999");  // far beyond an int: the last program
  EXPECT_EQ(vst()->getProgram(), 31);
}

TEST_F(Programs, TheNameFieldRenamesAndOffersEveryProgram)
{
  int x = 0, y = 0;
  Centre(footer()->GetNameField(), &x, &y);
  I().DoubleClick(x, y);
  ASSERT_TRUE(footer()->GetNameField()->IsTyping());
  I().Type("Night Drive");
  Tick();
  EXPECT_STREQ(footer()->GetNameField()->GetDisplayText(), "Night Drive");
  EXPECT_TRUE(vst()->IsModified());
  // The right button: 32 programs by their stored names, the current one checked.
  vst()->setProgram(5);
  Tick();
  CzEdChooseCommand(10);  // program 9
  I().RightClick(x, y);
  const std::vector<PlatHeadlessMenuRecord> log = PlatHeadlessMenuLog();
  ASSERT_FALSE(log.empty());
  const PlatMenu& menu = log.back().menu;
  ASSERT_EQ(menu.items.size(), 32u);
  EXPECT_EQ(menu.items[0].text, "00: " + StoredName(0).substr(0, 21));
  for (int p = 0; p < 32; ++p) EXPECT_EQ(menu.items[static_cast<size_t>(p)].checked, p == 5) << p;
  EXPECT_EQ(vst()->getProgram(), 9);
}

TEST_F(Programs, TheListSelectsAndClosesInSelectMode)
{
  ClickButton(footer()->GetButton(3));
  Tick();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetMode(), 0);
  EXPECT_EQ(footer()->GetButton(3)->GetValue(), 1);
  int x = 0, y = 0;
  EntryCentre(13, &x, &y);
  I().Click(x, y);
  EXPECT_EQ(vst()->getProgram(), 13);
  Tick();
  EXPECT_EQ(list()->GetDrawnSelection(), 13);
  EXPECT_EQ(mainPanel()->GetShownBank(), 1);
  // A second press of the list button closes it.
  ClickButton(footer()->GetButton(3));
  Tick();
  EXPECT_EQ(list(), nullptr);
  EXPECT_EQ(footer()->GetButton(3)->GetValue(), 0);
  // A double click on an entry closes the list too.
  ClickButton(footer()->GetButton(3));
  Tick();
  EntryCentre(2, &x, &y);
  I().DoubleClick(x, y);
  EXPECT_EQ(vst()->getProgram(), 2);
  Tick();
  EXPECT_EQ(list(), nullptr);
}

TEST_F(Programs, WriteModeHighlightsThenWritesAndReturns)
{
  // Rename the edit buffer, then write it over program 20 from select mode.
  {
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->SetEditBufferName("Written Here");
  }
  ClickButton(footer()->GetButton(3));
  Tick();
  ClickButton(list()->GetButton(6));  // write mode
  Tick();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetMode(), 1);
  EXPECT_TRUE(vst()->writeSelectionOpen.load());
  EXPECT_FALSE(list()->GetButton(0)->IsShown());
  EXPECT_TRUE(list()->GetButton(4)->IsShown());
  EXPECT_EQ(list()->GetButton(6)->GetValue(), 1);
  int x = 0, y = 0;
  EntryCentre(20, &x, &y);
  I().Click(x, y);  // a single click only moves the highlight
  EXPECT_EQ(vst()->getProgram(), 0);
  Tick();
  EXPECT_EQ(list()->GetDrawnSelection(), 20);
  // While choosing, a program change from the host is not taken.
  vst()->setProgram(6);
  EXPECT_EQ(vst()->getProgram(), 0);
  ClickButton(list()->GetButton(4));  // OK
  EXPECT_EQ(vst()->getProgram(), 20);
  EXPECT_EQ(StoredName(20), "Written Here");
  EXPECT_FALSE(vst()->writeSelectionOpen.load());
  Tick();
  // Entered from select mode: back to it.
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetMode(), 0);
  // From the panel's write button: a double click writes and the list closes.
  ClickButton(footer()->GetButton(3));
  Tick();
  EXPECT_EQ(list(), nullptr);
  {
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->SetEditBufferName("Second");
  }
  ClickButton(mainPanel()->GetSwitch(4));
  Tick();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetMode(), 1);
  EntryCentre(30, &x, &y);
  I().DoubleClick(x, y);
  EXPECT_EQ(StoredName(30), "Second");
  Tick();
  EXPECT_EQ(list(), nullptr);
  // Cancel leaves everything as it was.
  ClickButton(mainPanel()->GetSwitch(4));
  Tick();
  EntryCentre(1, &x, &y);
  I().Click(x, y);
  Tick();
  const std::string before = StoredName(1);
  ClickButton(list()->GetButton(5));
  EXPECT_EQ(StoredName(1), before);
  Tick();
  EXPECT_EQ(list(), nullptr);
}

TEST_F(Programs, TheWriteButtonWritesTheCurrentProgram)
{
  vst()->setProgram(4);
  Tick();
  {
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->SetEditBufferName("Kept");
  }
  ClickButton(footer()->GetButton(4));
  EXPECT_EQ(StoredName(4), "Kept");
  EXPECT_FALSE(vst()->IsModified());
}

TEST(CzEdNumbers, TypedNumbersAreReadSafely)
{
  struct Case {
    const char* text;
    int value;
  };
  for (const Case& c : {Case{"42", 42}, Case{"  7 ", 7}, Case{"-5", -5}, Case{"+3", 3}, Case{"12ab", 12},
                        Case{"abc", 0}, Case{"", 0}, Case{"99999999999999999999", INT_MAX},
                        Case{"-99999999999999999999", INT_MIN}})
    EXPECT_EQ(CzLeadingInteger(c.text), c.value) << c.text;
  EXPECT_EQ(CzLeadingInteger(nullptr), 0);
}
