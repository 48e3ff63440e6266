// The edit page base on a page of its own: the edit-menu buttons and their
// rules, the bank menu, numeric entry into the synthesizer and the text
// helpers.
#include <string>
#include <vector>

#include "GfEdFixture.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/editor/GFLayerEditBase.h"

namespace {

// An edit page that records which handlers ran.
class TestEditPage : public CGFLayerEditBase {
 public:
  void OnEditMenuPerform(int value) override { calls.push_back("perform " + std::to_string(value)); }
  void OnEditMenuPatch(int value) override
  {
    calls.push_back("patch " + std::to_string(value));
    RequestMode(kGFModeLastPatch);
  }
  void OnEditMenuEffects(int value) override { calls.push_back("effects " + std::to_string(value)); }
  void OnEditMenuWaveSeq(int value) override { calls.push_back("waveseq " + std::to_string(value)); }
  bool OnCreate() override
  {
    if (!CGFLayerEditBase::OnCreate()) return false;
    CVruCtrlCharEditTextParam param;
    param.x = 100;
    param.y = 100;
    param.charBitmap = Bitmap(kGFBmpFontField);
    param.glyphWidth = param.glyphHeight = 0;
    param.columns = 8;
    param.minimum = -200;
    param.maximum = 200;
    field.Create(&param, 1, 0);
    AddCtrl(&field, false);
    return true;
  }
  bool OnDestroy() override
  {
    field.Destroy();
    return CGFLayerEditBase::OnDestroy();
  }
  std::vector<std::string> calls;
  CVruCtrlCharEditText field;
};

CGFLayerLowerLcd* NewTestEditPage() { return new TestEditPage(); }

class GfEdEditBaseTest : public GfEdFixture {
 protected:
  void SetUp() override
  {
    GfEdFixture::SetUp();
    editor_->SetLowerPageCreator(kGFModeEditPerf, &NewTestEditPage);
  }
  // Shows the test page after the page of mode `from`.
  TestEditPage* ShowAfter(int from)
  {
    SwitchTo(from);
    SwitchTo(kGFModeEditPerf);
    return dynamic_cast<TestEditPage*>(lower());
  }
  // The window point inside edit-menu button b.
  static int ButtonX(int b)
  {
    static const int x[5] = {4, 64, 184, 124, 442};
    return kGFLowerX + x[b] + 10;
  }
  static constexpr int kButtonY = kGFLowerY + 3 + 5;
};

TEST_F(GfEdEditBaseTest, ButtonsSitInTheirPlacesWithTheirStripsAndThreeValues)
{
  TestEditPage* page = ShowAfter(kGFModeSelectPerf);
  ASSERT_NE(page, nullptr);
  const int x[5] = {4, 64, 184, 124, 442};
  const int bitmap[5] = {45, 46, 47, 48, 52};
  for (int b = 0; b < 5; ++b) {
    auto* button = static_cast<CVruCtrlButton*>(Ctrl(page, "embt", b));
    ASSERT_NE(button, nullptr) << b;
    EXPECT_EQ(button->GetRect().left, x[b]) << b;
    EXPECT_EQ(button->GetRect().top, 3) << b;
    EXPECT_EQ(button->GetRect().bottom - button->GetRect().top, 11) << b;
    EXPECT_EQ(button->GetRect().right - button->GetRect().left, b == 4 ? 41 : 59) << b;
    EXPECT_EQ(button->GetParam().bitmap, page->Bitmap(bitmap[b])) << b;
    EXPECT_EQ(button->GetParam().count, 3) << b;
  }
  // The bank menu: RAM1 .. ROM11 with ids 1..11.
  const PlatMenu* menu = page->GetMenuBankCmn()->GetMenuHandle();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 11u);
  EXPECT_EQ(menu->items[0].text, "RAM1");
  EXPECT_EQ(menu->items[3].text, "ROM4");
  EXPECT_EQ(menu->items[10].text, "ROM11");
  EXPECT_EQ(menu->items[10].id, 11);
}

TEST_F(GfEdEditBaseTest, EachButtonCallsItsHandlerAndRecordsTheEditMenuMode)
{
  TestEditPage* page = ShowAfter(kGFModeSelectPerf);
  ASSERT_NE(page, nullptr);
  struct Case {
    int button;
    const char* call;
    int mode;
  };
  const Case cases[] = {
      {kGFEditMenuEffects, "effects 0", kGFModeEditFx},
      {kGFEditMenuPerform, "perform 0", kGFModeEditPerf},
      {kGFEditMenuWaveSeq, "waveseq 0", kGFModeEditWaveSeq},
  };
  for (const Case& c : cases) {
    page->calls.clear();
    Click(ButtonX(c.button), kButtonY);
    ASSERT_EQ(page->calls.size(), 1u) << c.call;
    EXPECT_EQ(page->calls[0], c.call);
    EXPECT_EQ(editor_->editMenuMode_, c.mode) << c.call;
  }
}

TEST_F(GfEdEditBaseTest, PatchPressNeedsAnEditablePatchAndAUsableButton)
{
  TestEditPage* page = ShowAfter(kGFModeSelectPerf);
  ASSERT_NE(page, nullptr);
  editor_->editMenuMode_ = kGFModeEditFx;
  editor_->patchEditable_ = false;
  Click(ButtonX(kGFEditMenuPatch), kButtonY);
  EXPECT_TRUE(page->calls.empty());
  EXPECT_EQ(editor_->editMenuMode_, kGFModeEditFx);

  editor_->patchEditable_ = true;
  page->SetEditMenuButtonValue(kGFEditMenuPatch, kGFEditMenuUnavailable, true);
  Click(ButtonX(kGFEditMenuPatch), kButtonY);
  EXPECT_TRUE(page->calls.empty());
  EXPECT_EQ(editor_->editMenuMode_, kGFModeEditFx);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditPerf);

  page->SetEditMenuButtonValue(kGFEditMenuPatch, kGFEditMenuAvailable, true);
  Click(ButtonX(kGFEditMenuPatch), kButtonY);
  ASSERT_EQ(page->calls.size(), 1u);
  EXPECT_EQ(editor_->editMenuMode_, kGFModeLastPatch);
}

TEST_F(GfEdEditBaseTest, BackIsIgnoredUnlessThePreviousPageWasAnEditPage)
{
  for (int from : {kGFModeSelectPerf, kGFModeSelectPerfWrite, kGFModeGlobal}) {
    TestEditPage* page = ShowAfter(from);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(editor_->prevMode_, from);
    Click(ButtonX(kGFEditMenuBack), kButtonY);
    Tick();
    EXPECT_EQ(editor_->mode_, kGFModeEditPerf) << from;
  }
  // After the wave-sequence page Back returns there.
  ShowAfter(kGFModeEditWaveSeq);
  Click(ButtonX(kGFEditMenuBack), kButtonY);
  EXPECT_EQ(editor_->editMenuMode_, kGFModeEditWaveSeq);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditWaveSeq);
}

TEST_F(GfEdEditBaseTest, BackShowingUnavailableOnlyTakesTheReportedValue)
{
  TestEditPage* page = ShowAfter(kGFModeEditWaveSeq);
  ASSERT_NE(page, nullptr);
  editor_->editMenuMode_ = kGFModeEditFx;
  // Value 2 reported: Back greyed, nothing asked.
  page->OnEditMenuButton(kGFEditMenuBack, kGFEditMenuUnavailable);
  EXPECT_EQ(page->GetEditMenuButton(kGFEditMenuBack)->GetValue(), kGFEditMenuUnavailable);
  EXPECT_EQ(editor_->editMenuMode_, kGFModeEditFx);
  // A usable value on a greyed Back makes it usable without leaving.
  page->OnEditMenuButton(kGFEditMenuBack, kGFEditMenuAvailable);
  EXPECT_EQ(page->GetEditMenuButton(kGFEditMenuBack)->GetValue(), kGFEditMenuAvailable);
  EXPECT_EQ(editor_->editMenuMode_, kGFModeEditFx);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditPerf);
  // Unknown buttons and values keep the mode.
  page->OnEditMenuButton(7, 0);
  page->OnEditMenuButton(kGFEditMenuBack, 5);
  EXPECT_EQ(editor_->editMenuMode_, kGFModeEditFx);
}

TEST_F(GfEdEditBaseTest, TypedNumbersParseClampAndSaturate)
{
  struct Case {
    const char* text;
    int min, max, expected;
  };
  const Case cases[] = {
      {"abc", -12, 12, 0},       {"abc", 3, 12, 3},          {"abc", -12, -3, -3},
      {" -5x", -12, 12, -5},     {"+7", -12, 12, 7},         {"40", -15, 15, 15},
      {"-40", -15, 15, -15},     {"5", 10, 2, 10},           {"", 0, 9, 0},
      {"99999999999999", 0, 500, 500}, {"-99999999999999", -100, 100, -100}, {"- 5", -9, 9, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CGFLayerEditBase::ClampTyped(CGFLayerEditBase::ParseTypedInt(c.text), c.min, c.max), c.expected)
        << c.text;
  EXPECT_EQ(CGFLayerEditBase::ParseTypedInt(nullptr), 0);

  const std::pair<const char*, double> numbers[] = {
      {"440.5", 440.5}, {"  -0.05x", -0.05}, {"abc", 0.0}, {"1e3", 1000.0}, {"2.5E-1", 0.25},
      {".5", 0.5},      {"5.", 5.0},         {"inf", 0.0}, {"nan", 0.0},    {"0x10", 0.0},
      {"1e", 1.0},      {"1e999", 1e60},     {"", 0.0},    {"-", 0.0},
  };
  for (const auto& [text, expected] : numbers) EXPECT_DOUBLE_EQ(CGFLayerEditBase::ParseTypedNumber(text), expected) << text;
  EXPECT_GT(CGFLayerEditBase::ParseTypedNumber(std::string(300, '9').c_str()), 1e23);
}

TEST_F(GfEdEditBaseTest, NumericEntryWritesThePartParameterAndShowsIt)
{
  TestEditPage* page = ShowAfter(kGFModeSelectPerf);
  ASSERT_NE(page, nullptr);
  CVruCtrlCharEditText* field = &page->field;
  ASSERT_NE(field, nullptr);
  page->EnterEditNo4Part(" -5x", -12, 12, 0, 9, field, 4, true);
  {
    CGFCore::Guard guard(*core());
    EXPECT_EQ(synth()->getPartParameter(core()->GetBank(), core()->GetProgram(), 0, 9, 0), -5);
  }
  EXPECT_EQ(field->GetValue(), -50);
  EXPECT_STREQ(field->GetDisplayText(), "  -5");
  page->EnterEditNo4Part("30", -12, 12, 0, 9, field, 4, false);
  {
    CGFCore::Guard guard(*core());
    EXPECT_EQ(synth()->getPartParameter(core()->GetBank(), core()->GetProgram(), 0, 9, 0), 12);
  }
  EXPECT_STREQ(field->GetDisplayText(), "  12");
}

TEST(GfEdEditBaseText, HelpersAsTables)
{
  char buffer[64];
  const std::pair<int, const char*> banks[] = {{0, "RAM1"}, {2, "RAM3"}, {3, "ROM4"}, {10, "ROM11"},
                                               {11, "err"}, {-1, "err"}};
  for (const auto& [bank, text] : banks) {
    CGFLayerEditBase::GetBankName(bank, buffer);
    EXPECT_STREQ(buffer, text) << bank;
  }
  const std::pair<int, const char*> repeats[] = {{0, "OFF"}, {1, "  1"}, {126, "126"},
                                                 {127, "INF"}, {128, "err"}, {-1, "err"}};
  for (const auto& [value, text] : repeats) {
    CGFLayerEditBase::GetRepeatsText(value, buffer);
    EXPECT_STREQ(buffer, text) << value;
  }
  CGFLayerEditBase::GetModSourceName(1, buffer, true);
  EXPECT_STREQ(buffer, "   CENTERED KBD");
  CGFLayerEditBase::GetModSourceName(12, buffer, false);
  EXPECT_STREQ(buffer, "MOD PEDAL");
  for (int bad : {13, -1, 65535}) {
    CGFLayerEditBase::GetModSourceName(bad, buffer, true);
    EXPECT_STREQ(buffer, "err") << bad;
  }
  const std::pair<int, const char*> widths[] = {{2, " 7"}, {5, "    7"}, {9, "        7"}, {10, "7"},
                                                {12, "           7"}, {1, "7"}};
  for (const auto& [width, text] : widths) {
    CGFLayerEditBase::FormatNumberByWidth(buffer, width, 7);
    EXPECT_STREQ(buffer, text) << width;
  }
  char name[16] = "*SeqName";
  CGFLayerEditBase::StripWaveSeqMark(name, 5);
  EXPECT_STREQ(name, "SeqName");
  char wave[16] = "*SeqName";
  CGFLayerEditBase::StripWaveSeqMark(wave, 32);
  EXPECT_STREQ(wave, "*SeqName");
  char padded[32] = "ab";
  CGFLayerEditBase::PadLeft(padded, 3);
  EXPECT_STREQ(padded, "   ab");
  char longText[32] = "0123456789012345678901234567";
  CGFLayerEditBase::PadLeft(longText, 10);
  EXPECT_EQ(std::string(longText), std::string(10, ' ') + "012345678901234567890");
}

}  // namespace
