// The pan, filter and LFO panels: values as text, typed values held in their
// ranges, the macros and their parameter sets, the bus switches, shape and
// key sync sharing one parameter, and the filter page's refresh on a press.
#include "GfPpFixture.h"
#include "framework/gui/VruCtrlCharEditText.h"

namespace {

class GfPpPanels : public GfPpFixture {
 protected:
  void Refresh()
  {
    editor_->RequestRefreshAll(false);
    Tick();
  }
};

using Pan = CGFLayerEditPatchPan;
using Filter = CGFLayerEditPatchFilter;
using Lfo = CGFLayerEditPatchLfo;

}  // namespace

// ---------------------------------------------------------------------------
// Pan.

TEST_F(GfPpPanels, PanMacrosWriteTheirAmountsAndShowTheirNames)
{
  ShowPatch(kGFModeMixEnvPan, 3, 5, 0);
  Pan* pan = PageAs<Pan>();
  ASSERT_NE(pan, nullptr);
  struct Case {
    int macro, velocity, keyboard;
    const char* shown;
  };
  SetOsc(0, 44, -1);
  Refresh();
  for (const Case& c : {Case{1, 0, 127, "KEYBOARD PAN"}, Case{2, 127, 0, "VELOCITY PAN"},
                        Case{3, 127, 127, "KBD + VELOCITY"}, Case{0, 0, 0, "OFF"}}) {
    AnswerMenu(c.macro + 1);
    ClickCtrl(pan->GetMenuField(Pan::kMacro));
    EXPECT_EQ(Osc(0, 44), c.macro);
    EXPECT_EQ(Osc(0, 64), c.velocity);
    EXPECT_EQ(Osc(0, 63), c.keyboard);
    Tick();
    EXPECT_EQ(Text(pan->GetMenuField(Pan::kMacro)), c.shown);
    EXPECT_EQ(Text(pan->GetNumberField(Pan::kKeyboardAmount)), c.keyboard ? "+127" : "   0");
  }
  // The menu spells out the fourth name.
  EXPECT_EQ(PlatHeadlessMenuLog().back().menu.items[3].text, "KEYBOARD + VELOCITY");
}

TEST_F(GfPpPanels, BusSwitchesAreFourBitsOfOneParameter)
{
  ShowPatch(GfPpModMode(kGFTabPan), 3, 5, 0);
  Pan* pan = PageAs<Pan>();
  ASSERT_NE(pan, nullptr);
  SetOsc(0, 73, 1);
  SetOsc(0, 44, 2);
  Refresh();
  EXPECT_EQ(Text(pan->GetMenuField(Pan::kBusA)), "ON");
  EXPECT_EQ(Text(pan->GetMenuField(Pan::kBusC)), "OFF");
  ClickCtrl(pan->GetMenuField(Pan::kBusC));
  EXPECT_EQ(Osc(0, 73), 5);
  ClickCtrl(pan->GetMenuField(Pan::kBusA));
  EXPECT_EQ(Osc(0, 73), 4);
  EXPECT_EQ(Osc(0, 44), 2);  // the macro stays
  // A double click toggles twice.
  DoubleClickCtrl(pan->GetMenuField(Pan::kBusD));
  EXPECT_EQ(Osc(0, 73), 4);
  // Any amount change makes the macro USER, also the stored value typed again.
  TypeInto(pan->GetNumberField(Pan::kVelocityAmount), "127");
  EXPECT_EQ(Osc(0, 64), 127);
  EXPECT_EQ(Osc(0, 44), -1);
  SetOsc(0, 44, 2);
  Refresh();
  TypeInto(pan->GetNumberField(Pan::kVelocityAmount), "127");
  EXPECT_EQ(Osc(0, 44), -1);
  TypeInto(pan->GetNumberField(Pan::kKeyboardAmount), "-200");
  EXPECT_EQ(Osc(0, 63), -127);
  EXPECT_EQ(Text(pan->GetNumberField(Pan::kKeyboardAmount)), "-127");
}

// ---------------------------------------------------------------------------
// Filter.

TEST_F(GfPpPanels, FilterMacrosSetAllSevenValues)
{
  ShowPatch(kGFModeMixEnvFilter, 3, 5, 0);
  Filter* f = PageAs<Filter>();
  ASSERT_NE(f, nullptr);
  const int params[7] = {65, 51, 66, 53, 55, 52, 54};
  const int rows[4][7] = {
      {99, 20, 0, 0, 0, 6, 5}, {0, 20, 0, 80, 0, 6, 5}, {50, 20, 0, 60, 0, 5, 6}, {10, 20, 0, 127, 0, 7, 6}};
  for (int m : {3, 0, 1, 2}) {
    SetOsc(0, 42, -1);
    Refresh();
    AnswerMenu(m + 1);
    ClickCtrl(f->GetMenuField(Filter::kMacro));
    EXPECT_EQ(Osc(0, 42), m);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Osc(0, params[i]), rows[m][i]) << m << " " << params[i];
  }
  // AFTERTOUCH SWEEP as shown.
  SetOsc(0, 42, -1);
  Refresh();
  AnswerMenu(4);
  ClickCtrl(f->GetMenuField(Filter::kMacro));
  Tick();
  EXPECT_EQ(Text(f->GetNumberField(Filter::kAmount1)), "  +127");
  EXPECT_EQ(Text(f->GetNumberField(Filter::kCutoff)), "      10");
  EXPECT_EQ(Text(f->GetNumberField(Filter::kKeyboardTracking)), "     +20");
  EXPECT_EQ(Text(f->GetMenuField(Filter::kSource1)), "AFTERTOUCH");
  EXPECT_EQ(Text(f->GetMenuField(Filter::kSource2)), "ENV 1");
  EXPECT_EQ(Text(f->GetMenuField(Filter::kMacro)), "AFTERTOUCH SWEEP");
  // The macro shown again writes nothing; a source makes it USER.
  SetOsc(0, 65, 33);
  Refresh();
  AnswerMenu(4);
  ClickCtrl(f->GetMenuField(Filter::kMacro));
  EXPECT_EQ(Osc(0, 65), 33);
  AnswerMenu(2);
  ClickCtrl(f->GetMenuField(Filter::kSource2));
  EXPECT_EQ(Osc(0, 54), 1);
  EXPECT_EQ(Osc(0, 42), -1);
}

TEST_F(GfPpPanels, FilterValuesAreHeldAndEveryPressRefreshesThePage)
{
  ShowPatch(GfPpModMode(kGFTabFilter), 3, 5, 0);
  Filter* f = PageAs<Filter>();
  ASSERT_NE(f, nullptr);
  struct Case {
    int field;
    const char* typed;
    int param, stored;
    const char* shown;
  };
  for (const Case& c :
       {Case{Filter::kCutoff, "150", 65, 99, "      99"}, Case{Filter::kKeyboardTracking, "-200", 51, -127, "    -127"},
        Case{Filter::kExciter, "12", 66, 12, "      12"}, Case{Filter::kAmount2, "-5", 55, -5, "    -5"}}) {
    SetOsc(0, 42, 1);
    Refresh();
    TypeInto(f->GetNumberField(c.field), c.typed);
    EXPECT_EQ(Osc(0, c.param), c.stored) << c.typed;
    EXPECT_EQ(Text(f->GetNumberField(c.field)), c.shown) << c.typed;
    EXPECT_EQ(Osc(0, 42), -1) << c.typed;
  }
  // A press on a control of the patch page leads to a full refresh too.
  Tick();
  ASSERT_FALSE(f->IsRefreshPending());
  AnswerMenu(0);
  ClickCtrl(Page()->GetHeaderField(CGFLayerEditPatch::kHeaderPart));
  EXPECT_TRUE(f->IsRefreshPending());
}

// ---------------------------------------------------------------------------
// LFOs.

TEST_F(GfPpPanels, ShapeAndSyncShareOneParameter)
{
  ShowPatch(kGFModeMixEnvLfo1, 3, 5, 0);
  Lfo* lfo = PageAs<Lfo>();
  ASSERT_NE(lfo, nullptr);
  struct Case {
    int value;
    const char* shape;
    const char* sync;
  };
  for (const Case& c : {Case{129, "  SQUARE", "      ON"}, Case{4, "  RANDOM", "     OFF"}, Case{7, "err", "     OFF"},
                        Case{130, "SAWTOOTH", "      ON"}}) {
    SetOsc(0, 9, c.value);
    Refresh();
    EXPECT_EQ(Text(lfo->GetMenuField(Lfo::kShape)), c.shape) << c.value;
    EXPECT_EQ(Text(lfo->GetMenuField(Lfo::kSync)), c.sync) << c.value;
  }
  SetOsc(0, 9, 3);
  Refresh();
  ClickCtrl(lfo->GetMenuField(Lfo::kSync));
  EXPECT_EQ(Osc(0, 9), 131);
  ClickCtrl(lfo->GetMenuField(Lfo::kSync));
  EXPECT_EQ(Osc(0, 9), 3);
  DoubleClickCtrl(lfo->GetMenuField(Lfo::kSync));
  EXPECT_EQ(Osc(0, 9), 3);
  ClickCtrl(lfo->GetMenuField(Lfo::kSync));
  AnswerMenu(2);  // SQUARE
  ClickCtrl(lfo->GetMenuField(Lfo::kShape));
  EXPECT_EQ(Osc(0, 9), 129);
}

TEST_F(GfPpPanels, EachLfoEditsOnlyItsOwnBlock)
{
  struct Case {
    int mode, offset;
  };
  for (const Case& c : {Case{kGFModeMixEnvLfo1, 0}, Case{kGFModeMixEnvModLfo2, 9}}) {
    ShowPatch(c.mode, 3, 5, 0);
    Lfo* lfo = PageAs<Lfo>();
    ASSERT_NE(lfo, nullptr);
    const int other = 9 - c.offset;
    const int otherRate = Osc(0, 5 + other);
    TypeInto(lfo->GetNumberField(Lfo::kRate), "150");
    EXPECT_EQ(Osc(0, 5 + c.offset), 99);
    EXPECT_EQ(Osc(0, 5 + other), otherRate);
    TypeInto(lfo->GetNumberField(Lfo::kInitAmount), "150");
    EXPECT_EQ(Osc(0, 6 + c.offset), 127);
    EXPECT_EQ(Text(lfo->GetNumberField(Lfo::kInitAmount)), "     127");
    TypeInto(lfo->GetNumberField(Lfo::kDepthAmount), "-64");
    EXPECT_EQ(Osc(0, 13 + c.offset), -64);
    EXPECT_EQ(Text(lfo->GetNumberField(Lfo::kDepthAmount)), "   -64");
    AnswerMenu(5);  // LFO 1
    ClickCtrl(lfo->GetMenuField(Lfo::kRateSource));
    EXPECT_EQ(Osc(0, 10 + c.offset), 4);
    DragCtrl(lfo->GetNumberField(Lfo::kDelay), 200);
    EXPECT_EQ(Osc(0, 7 + c.offset), 99);
    EXPECT_EQ(Text(lfo->GetNumberField(Lfo::kDelay)), "      99");
    const int32_t id = c.offset ? CGFLayerEditPatchLfo2::kIdNumber : CGFLayerEditPatchLfo1::kIdNumber;
    EXPECT_EQ(lfo->GetNumberField(0)->GetId1(), id);
    Tick();
    EXPECT_EQ(Page()->GetTabButton(c.offset ? kGFTabLfo2 : kGFTabLfo1)->GetValue(), 1);
  }
}
