// The pitch panel: every field's value as text, typed text as stored values,
// the macros and their parameter sets, which changes make the macro USER, the
// bend-range menu, and dragging the ramp graph's handles.
#include "GfPpFixture.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "glideformer/patchpages/GFPatchGraphs.h"
#include "glideformer/patchpages/GFPatchTexts.h"

namespace {

using Pitch = CGFLayerEditPatchPitch;

class GfPpPitch : public GfPpFixture {
 protected:
  void SetUp() override
  {
    GfPpFixture::SetUp();
    ShowPatch(kGFModeMixEnvPitch, 3, 5, 1);
  }
  Pitch* P() { return PageAs<Pitch>(); }
  CVruCtrlCharEditText* N(int i) { return P()->GetNumberField(i); }
  CVruCtrlCharEditText* M(int i) { return P()->GetMenuField(i); }
  void Refresh()
  {
    editor_->RequestRefreshAll(false);
    Tick();
  }
};

const int kNumberParams[8] = {0, 1, 4, 48, 50, 69, 70, 71};
const int kMenuParams[4] = {41, 47, 49, 46};

}  // namespace

TEST_F(GfPpPitch, StoredValuesAsTheFieldsShowThem)
{
  struct Case {
    int field, value;
    const char* text;
  };
  const Case numbers[] = {
      {Pitch::kSemi, 12, "  +12"},       {Pitch::kSemi, -24, "  -24"},     {Pitch::kSemi, 0, "    0"},
      {Pitch::kFine, -99, "  -99"},      {Pitch::kSlope, 50, "+1.00"},     {Pitch::kSlope, -25, "-0.50"},
      {Pitch::kSlope, 1, "+0.02"},       {Pitch::kAmount1, 127, "  +127"}, {Pitch::kAmount2, -5, "    -5"},
      {Pitch::kRampAmount, -98, " -98"}, {Pitch::kRampTime, 100, "  ON"},  {Pitch::kRampTime, 80, "  80"},
      {Pitch::kVelocity, 0, "   0"},
  };
  for (const Case& c : numbers) {
    ASSERT_TRUE(SetOsc(1, kNumberParams[c.field], c.value) || Osc(1, kNumberParams[c.field]) == c.value);
    Refresh();
    EXPECT_EQ(Text(N(c.field)), c.text) << c.field << " " << c.value;
    EXPECT_EQ(Value(N(c.field)), c.value * 10) << c.field;
  }
  const Case menus[] = {
      {Pitch::kMacro, -1, "USER"},        {Pitch::kMacro, 2, "DESCENDING SWEEP"}, {Pitch::kMacro, 9, "err"},
      {Pitch::kSource1, 7, "AFTERTOUCH"}, {Pitch::kSource2, 1, "CENTERED KBD"},   {Pitch::kBendRange, -1, "GLOBAL"},
      {Pitch::kBendRange, 0, "   OFF"},   {Pitch::kBendRange, 12, "    12"},
  };
  for (const Case& c : menus) {
    SetOsc(1, kMenuParams[c.field], c.value);
    Refresh();
    EXPECT_EQ(Text(M(c.field)), c.text) << c.field << " " << c.value;
    EXPECT_EQ(Value(M(c.field)), c.value) << c.field;
  }
}

TEST_F(GfPpPitch, TypedTextIsHeldInEachFieldsRange)
{
  struct Case {
    int field;
    const char* typed;
    int stored;
    const char* shown;
  };
  const Case cases[] = {
      {Pitch::kSemi, "30", 24, "  +24"},      {Pitch::kSemi, "-7", -7, "   -7"},
      {Pitch::kFine, "-150", -99, "  -99"},   {Pitch::kSlope, "-0.37", -18, "-0.36"},
      {Pitch::kSlope, "3", 100, "+2.00"},     {Pitch::kSlope, "1.5", 75, "+1.50"},
      {Pitch::kSlope, "0.58", 29, "+0.58"},   {Pitch::kSlope, "-9", -100, "-2.00"},
      {Pitch::kRampTime, "250", 100, "  ON"}, {Pitch::kRampTime, "55", 55, "  55"},
      {Pitch::kRampTime, "100", 100, "  ON"}, {Pitch::kAmount1, "-300", -127, "  -127"},
      {Pitch::kRampAmount, "64", 64, " +64"}, {Pitch::kVelocity, "x", 0, "   0"},
  };
  for (const Case& c : cases) {
    TypeInto(N(c.field), c.typed);
    EXPECT_EQ(Osc(1, kNumberParams[c.field]), c.stored) << c.typed;
    EXPECT_EQ(Text(N(c.field)), c.shown) << c.typed;
    EXPECT_EQ(Value(N(c.field)), c.stored * 10) << c.typed;
  }
}

TEST_F(GfPpPitch, EveryMacroWritesItsSetAndTheSameMacroTwiceWritesNothing)
{
  const int rows[7][8] = {
      {10, 0, 0, 0, 0, 4, 5, -1},    {99, 10, 0, 0, 0, 6, 4, -1}, {10, 0, 98, 80, 0, 4, 6, -1},
      {10, 0, -98, 80, 0, 4, 6, -1}, {56, 0, 0, 0, 0, 7, 4, -1},  {56, -56, 0, 0, 0, 10, 11, -1},
      {56, -50, 0, 0, 0, 7, 10, -1},
  };
  const int params[8] = {48, 50, 69, 70, 71, 47, 49, 46};
  for (int m = 0; m < 7; ++m) {
    SetOsc(1, 41, -1);
    SetOsc(1, 71, 33);
    Refresh();
    AnswerMenu(m + 1);
    ClickCtrl(M(Pitch::kMacro));
    EXPECT_EQ(Osc(1, 41), m);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Osc(1, params[i]), rows[m][i]) << "macro " << m << " param " << params[i];
    Tick();
    char name[32];
    GetPitchMacroName(m, name, sizeof name);
    EXPECT_EQ(Text(M(Pitch::kMacro)), name);
  }
  // The macro shown again: nothing is written.
  SetOsc(1, 48, 5);
  Refresh();
  AnswerMenu(7);
  ClickCtrl(M(Pitch::kMacro));
  EXPECT_EQ(Osc(1, 48), 5);
  // Its menu came up with the current macro checked.
  const auto log = PlatHeadlessMenuLog();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.back().menu.items[6].checked);
  EXPECT_EQ(log.back().menu.items.size(), 7u);
}

TEST_F(GfPpPitch, ChangesOtherThanTuningMakeTheMacroUser)
{
  struct Case {
    int field;
    const char* typed;
    bool user;
  };
  for (const Case& c :
       {Case{Pitch::kSemi, "3", false}, Case{Pitch::kFine, "3", false}, Case{Pitch::kSlope, "1", false},
        Case{Pitch::kAmount1, "3", true}, Case{Pitch::kRampTime, "3", true}, Case{Pitch::kVelocity, "3", true}}) {
    SetOsc(1, 41, 0);
    Refresh();
    TypeInto(N(c.field), c.typed);
    EXPECT_EQ(Osc(1, 41), c.user ? -1 : 0) << c.field;
    EXPECT_EQ(Text(M(Pitch::kMacro)), c.user ? "USER" : "DEFAULT") << c.field;
  }
  // Typing the stored value again still does.
  SetOsc(1, 41, 0);
  SetOsc(1, 48, 20);
  Refresh();
  TypeInto(N(Pitch::kAmount1), "20");
  EXPECT_EQ(Osc(1, 41), -1);
  // A dragged field only when its value changes.
  SetOsc(1, 41, 0);
  Refresh();
  DragCtrl(N(Pitch::kVelocity), 2);
  EXPECT_EQ(Osc(1, 71), Value(N(Pitch::kVelocity)) / 10);
  EXPECT_EQ(Osc(1, 41), -1);
  // A source choice too.
  SetOsc(1, 41, 0);
  Refresh();
  AnswerMenu(10);  // MOD WHEEL
  ClickCtrl(M(Pitch::kSource1));
  EXPECT_EQ(Osc(1, 47), 9);
  EXPECT_EQ(Osc(1, 41), -1);
}

TEST_F(GfPpPitch, BendRangeMenuStandsOneAboveItsValues)
{
  SetOsc(1, 46, -1);
  Refresh();
  AnswerMenu(2);  // "OFF"
  ClickCtrl(M(Pitch::kBendRange));
  const auto log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(log[0].menu.items.size(), 14u);
  EXPECT_TRUE(log[0].menu.items[0].checked);  // GLOBAL
  EXPECT_EQ(log[0].menu.items[0].text, "GLOBAL");
  EXPECT_EQ(log[0].menu.items[13].text, "12");
  EXPECT_EQ(Osc(1, 46), 0);
  Tick();
  EXPECT_EQ(Text(M(Pitch::kBendRange)), "   OFF");
  AnswerMenu(14);
  ClickCtrl(M(Pitch::kBendRange));
  EXPECT_EQ(Osc(1, 46), 12);
}

TEST_F(GfPpPitch, RampHandlesDragTheAmountAndTheTime)
{
  // DESCENDING SWEEP: amount 98, time 80; the amount handle at (235, 174).
  AnswerMenu(3);
  ClickCtrl(M(Pitch::kMacro));
  Tick();
  ASSERT_EQ(GFRampStartY(98), 174);
  Press(WX(235), WY(174));
  Move(WX(235), WY(174));
  EXPECT_EQ(Osc(1, 69), 99);  // every move writes
  EXPECT_EQ(Osc(1, 41), -1);
  Move(WX(235), WY(184));
  EXPECT_EQ(Osc(1, 69), 59);
  EXPECT_EQ(Text(N(Pitch::kRampAmount)), " +59");
  // Past the top: 127 until the pointer comes back that far.
  Move(WX(235), WY(120));
  EXPECT_EQ(Osc(1, 69), 127);
  Move(WX(235), WY(160));
  EXPECT_EQ(Osc(1, 69), 127);
  Move(WX(235), WY(175));
  EXPECT_EQ(Osc(1, 69), 95);
  // With Shift a tenth as far.
  Move(WX(235), WY(185), kVruMouseShift);
  EXPECT_EQ(Osc(1, 69), 91);
  Release(WX(235), WY(185));
  // The time handle at 235 + T.
  SetOsc(1, 70, 40);
  Refresh();
  Press(WX(275), WY(200));
  Move(WX(305), WY(200));
  EXPECT_EQ(Osc(1, 70), 72);
  Move(WX(400), WY(200));
  EXPECT_EQ(Osc(1, 70), 100);
  EXPECT_EQ(Text(N(Pitch::kRampTime)), "  ON");
  Move(WX(240), WY(200));
  EXPECT_EQ(Osc(1, 70), 7);
  Release(WX(240), WY(200));
  // Moves without a press change nothing.
  Move(WX(300), WY(200));
  EXPECT_EQ(Osc(1, 70), 7);
}
