// Text fields: labels that let the mouse through, editing in place with
// its commit and cancel paths, fast edit, number fields with their
// formatter, the range and the up-down stepping.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/winsys/WsControls.h"
#include "quorumrack/editor/GuiText.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

class QrGuiTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ok()); }
  WsHwnd Make(const QrGuiRec& r)
  {
    templates_.push_back(std::make_unique<QrGuiTemplate>(QrGuiRec(1, "gui_form", 0, 0, 400, 300), std::vector<QrGuiRec>{r}));
    const WsHwnd h = page_.Create(templates_.back()->Child(0));
    page_.Clear();
    return h;
  }
  WsHwnd Field(const std::string& type, const std::string& caption = "old")
  {
    return Make(QrGuiRec(10, "gui_text", 40, 40, 100, 18).Font("QUOR LCD,9").Caption(caption).Attrs("type:" + type));
  }
  GuiText* Text(WsHwnd h) { return static_cast<GuiText*>(GuiControlOf(h)); }
  void Type(WsHwnd anyInRoot, const std::string& s)
  {
    for (char c : s) QrGuiChar(anyInRoot, static_cast<unsigned char>(c));
  }

  QrGuiWorld world_;
  QrGuiPage page_{world_};
  std::vector<std::unique_ptr<QrGuiTemplate>> templates_;
};

constexpr int kB = GUIN_BEGINTRACK, kE = GUIN_ENDTRACK, kV = GUIN_VALUECHANGED;

TEST_F(QrGuiTextTest, ALabelLetsTheClickThroughToTheControlBelow)
{
  QrGuiTemplate t(QrGuiRec(1, "gui_form", 0, 0, 400, 300),
                  {QrGuiRec(20, "gui_button", 40, 40, 100, 20), QrGuiRec(21, "gui_text", 40, 40, 100, 20).Caption("label")});
  const WsHwnd form = page_.Create(t.First());
  const WsHwnd label = WsGetDlgItem(form, 21);
  QrGuiClick(label, 10, 10);
  // The button under the label got the press; the form is the parent.
  EXPECT_EQ(WsGetFocus(), WsGetDlgItem(form, 20));
}

TEST_F(QrGuiTextTest, TypingOpensTheEditorOverTheSelectedTextAndEnterCommits)
{
  const WsHwnd h = Field("edit");
  WsSetFocus(h);
  QrGuiChar(h, '5');
  ASSERT_TRUE(Text(h)->Editor());
  EXPECT_EQ(WsGetWindowText(Text(h)->Editor()), "5");  // the old text was selected and replaced
  EXPECT_EQ(WsGetWindowText(h), "old");
  Type(h, "1");
  QrGuiChar(h, 13);
  EXPECT_FALSE(Text(h)->Editor());
  EXPECT_EQ(WsGetWindowText(h), "51");
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kB, kV, kE}));
}

TEST_F(QrGuiTextTest, EscapeCancelsButStillEndsTracking)
{
  const WsHwnd h = Field("edit");
  WsSendMessage(h, GTM_BEGINEDIT, 0, 0);
  Type(h, "new");
  QrGuiChar(h, 27);
  EXPECT_FALSE(Text(h)->Editor());
  EXPECT_EQ(WsGetWindowText(h), "old");
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kB, kE}));
}

TEST_F(QrGuiTextTest, FastEditCommitsOnEnterAndEscapeAndStaysOpen)
{
  const WsHwnd h = Field("fastedit");
  WsSetFocus(h);  // the focus opens it
  ASSERT_TRUE(Text(h)->Editor());
  Type(h, "abc");
  QrGuiChar(h, 13);
  EXPECT_TRUE(Text(h)->Editor());
  EXPECT_EQ(WsGetWindowText(h), "abc");
  // The committed text is selected again in the editor: typing replaces it.
  Type(h, "d");
  QrGuiChar(h, 27);
  EXPECT_TRUE(Text(h)->Editor());
  EXPECT_EQ(WsGetWindowText(h), "d");
  EXPECT_EQ(page_.Codes(10), (std::vector<int>{kB, kV, kV}));
}

TEST_F(QrGuiTextTest, APressOutsideTheFieldCommitsAndClosesOneInsideKeepsEditing)
{
  const WsHwnd h = Field("edit");
  WsSendMessage(h, GTM_BEGINEDIT, 0, 0);
  Type(h, "xy");
  QrGuiPress(h, 50, 9);  // inside the field (on its editor)
  QrGuiRelease(h, 50, 9);
  EXPECT_TRUE(Text(h)->Editor());
  QrGuiPress(page_.Hwnd(), 300, 250);
  QrGuiRelease(page_.Hwnd(), 300, 250);
  EXPECT_FALSE(Text(h)->Editor());
  EXPECT_EQ(WsGetWindowText(h), "xy");
}

TEST_F(QrGuiTextTest, ANumberTypedOutsideTheRangeShowsAndReportsTheClampedValue)
{
  const WsHwnd h = Field("number edit", "");
  const GuiRange r{0, 127, 0, 0, 0};
  WsSendMessage(h, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&r), 0);
  WsSendMessage(h, GUIM_SETVALUE, 12, 0);
  EXPECT_EQ(WsGetWindowText(h), "12");
  page_.Clear();
  WsSetFocus(h);
  Type(h, "200");
  QrGuiChar(h, 13);
  EXPECT_EQ(WsSendMessage(h, GUIM_GETVALUE, 0, 0), 127);
  EXPECT_EQ(WsGetWindowText(h), "127");
  ASSERT_EQ(page_.notes.size(), 3u);
  EXPECT_EQ(page_.notes[1].code, kV);
  EXPECT_EQ(page_.notes[1].value, 127);
}

TEST_F(QrGuiTextTest, TheUpKeyStepsFromTheTypedNumberAndCommitsAtOnce)
{
  const WsHwnd h = Field("number edit", "");
  const GuiRange r{0, 127, 0, 0, 0};
  WsSendMessage(h, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&r), 0);
  WsSetFocus(h);
  Type(h, "41");
  ASSERT_TRUE(Text(h)->Spin());
  QrGuiKey(h, kVkUp);
  EXPECT_EQ(WsGetWindowText(Text(h)->Editor()), "42");
  EXPECT_EQ(WsGetWindowText(h), "42");
  EXPECT_EQ(WsSendMessage(h, GUIM_GETVALUE, 0, 0), 42);
  ASSERT_GE(page_.notes.size(), 2u);
  EXPECT_EQ(page_.notes.back().code, kV);
  EXPECT_EQ(page_.notes.back().value, 42);
  QrGuiKey(h, kVkDown);
  QrGuiKey(h, kVkDown);
  EXPECT_EQ(WsSendMessage(h, GUIM_GETVALUE, 0, 0), 40);
}

struct ThreeDigits : ValueFormatter {
  int32_t Parse(const char* text) override { return DecimalFormat::Instance().Parse(text); }
  void Format(std::string* out, int32_t v) override
  {
    char b[16];
    std::snprintf(b, sizeof b, "%03d", v);
    *out = b;
  }
};

TEST_F(QrGuiTextTest, NumberFieldsShowTheirValueThroughTheFormatterAndSkipUnchangedTexts)
{
  ThreeDigits three;
  const WsHwnd h = Field("number", "");
  const GuiRange r{0, 127, 0, 0, 0};
  WsSendMessage(h, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&r), 0);
  WsSendMessage(h, GTM_SETFORMATTER, reinterpret_cast<WsWParam>(&three), 0);
  EXPECT_EQ(reinterpret_cast<ValueFormatter*>(WsSendMessage(h, GTM_GETFORMATTER, 0, 0)), &three);
  WsSendMessage(h, GUIM_SETVALUE, 7, 0);
  EXPECT_EQ(WsGetWindowText(h), "007");
  EXPECT_EQ(WsSendMessage(h, GUIM_GETVALUE, 0, 0), 7);
  // The same text again leaves the value alone, whatever it is now.
  GuiControlOf(h)->SetValue(9, false, false);
  WsSetWindowText(h, "007");
  EXPECT_EQ(WsSendMessage(h, GUIM_GETVALUE, 0, 0), 9);
  // A value whose text is the one shown changes nothing either.
  WsSendMessage(h, GUIM_SETVALUE, 7, 0);
  EXPECT_EQ(WsSendMessage(h, GUIM_GETVALUE, 0, 0), 9);
  EXPECT_TRUE(page_.notes.empty());
  // Only edit fields open an editor.
  WsSendMessage(h, GTM_BEGINEDIT, 0, 0);
  EXPECT_FALSE(Text(h)->Editor());
}

TEST_F(QrGuiTextTest, DialogCodesFollowTheInteraction)
{
  struct Case {
    const char* type;
    WsResult code;
  };
  const Case cases[] = {{"", kDlgcStatic}, {"opaque", kDlgcStatic}, {"button", kDlgcButton},
                        {"edit", kDlgcWantChars | kDlgcWantArrows}, {"number edit", kDlgcWantChars | kDlgcWantArrows}};
  for (const Case& c : cases) {
    const WsHwnd h = Field(c.type);
    EXPECT_EQ(WsSendMessage(h, kWmGetDlgCode, 0, 0), c.code) << c.type;
    WsDestroyWindow(h);
  }
}

}  // namespace
