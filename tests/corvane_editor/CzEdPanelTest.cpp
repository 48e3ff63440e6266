// Every control of the main and edit panels against its parameter: a drag or
// click on the control changes the parameter (and tells the host where the
// parameter is automatable), and a change of the parameter moves the
// control, with the frame the value stands for.
#include <cmath>

#include "CzEdFixture.h"

namespace {

using Panel = CzEdFixture;

// A vertical drag from the control's centre (positive dy: upwards).
void DragUp(czed::Instance& in, CVruCtrl* c, int dy, unsigned mods = 0)
{
  int x = 0, y = 0;
  const VruRect& r = c->GetRect();
  x = (r.left + r.right) / 2;
  y = (r.top + r.bottom) / 2;
  in.Drag(x, y, x, y - dy, mods);
}

void ClickAt(czed::Instance& in, CVruCtrl* c, int dx = -1, int dy = -1)
{
  const VruRect& r = c->GetRect();
  const int x = dx < 0 ? (r.left + r.right) / 2 : r.left + dx;
  const int y = dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy;
  in.Click(x, y);
}

struct KnobCase {
  int index, parameter, maximum;
};

}  // namespace

TEST_F(Panel, MainKnobsDragTheirParametersAndFollowThem)
{
  const KnobCase knobs[] = {{0, 0, 1000},   {1, 1, 1000},   {2, 4, 1000},   {3, 5, 1000},  {4, 7, 1280},
                            {5, 8, 1000},   {6, 9, 1000},   {7, 10, 1500},  {8, 14, 1000}, {9, 19, 1200},
                            {10, 20, 1000}, {11, 21, 1000}, {12, 22, 1000}, {13, 24, 1000}, {14, 25, 1000},
                            {15, 26, 1000}, {16, 27, 1000}, {17, 29, 1000}};
  // Without tempo sync the speed knobs edit ARP SPEED and MG FREQUENCY.
  I().SetParam(61, 0.0f);
  I().SetParam(57, 0.0f);
  for (const KnobCase& k : knobs) {
    SCOPED_TRACE(k.index);
    I().SetParam(k.parameter, 0.0f);
    Tick();
    CVruCtrlKnob* knob = mainPanel()->GetKnob(k.index);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetMax(), k.maximum);
    EXPECT_EQ(knob->GetValue(), 0);
    I().TakeAutomated();
    // 20 pixels up at 10 units per pixel.
    DragUp(I(), knob, 20);
    const float sent = GFStepToNormal(200, k.maximum + 1, 0);
    EXPECT_FLOAT_EQ(I().Param(k.parameter), sent);
    const auto automated = I().TakeAutomated();
    ASSERT_FALSE(automated.empty());
    EXPECT_EQ(automated.back().first, k.parameter);
    EXPECT_FLOAT_EQ(automated.back().second, sent);
    Tick();
    EXPECT_EQ(knob->GetValue(), 200);
    // The host moves the parameter: the knob follows with the frame of its value.
    I().SetParam(k.parameter, 0.75f);
    Tick();
    const int v = GFNormalToIndex(0.75f, k.maximum + 1, 0);
    EXPECT_EQ(knob->GetValue(), v);
    const int frame = static_cast<int>(101.0f * static_cast<float>(v) / static_cast<float>(k.maximum) - 1.0f / 100.0f);
    EXPECT_EQ(knob->GetFrame(), frame);
  }
  // Cut-off 640 of 1280 is exactly a half, and a half shows 640 again.
  I().SetParam(7, 0.5f);
  Tick();
  EXPECT_EQ(mainPanel()->GetKnob(4)->GetValue(), 640);
  EXPECT_EQ(mainPanel()->GetKnob(4)->GetFrame(), 50);
}

TEST_F(Panel, MainSelectKnobsSlidesAndWheels)
{
  struct Select {
    int index, parameter, count;
  };
  for (const Select& s : {Select{0, 2, 3}, Select{1, 3, 3}, Select{2, 12, 11}, Select{3, 28, 4}}) {
    SCOPED_TRACE(s.index);
    I().SetParam(s.parameter, 0.0f);
    Tick();
    CVruCtrlSelectKnob* knob = mainPanel()->GetSelectKnob(s.index);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetValue(), 0);
    I().TakeAutomated();
    DragUp(I(), knob, 16);  // one step of 16 pixels
    const float sent = GFNormalize(1.0f, 0.0f, static_cast<float>(s.count - 1));
    const auto automated = I().TakeAutomated();
    ASSERT_FALSE(automated.empty());
    EXPECT_EQ(automated.back().first, s.parameter);
    EXPECT_FLOAT_EQ(automated.back().second, sent);
    Tick();
    EXPECT_EQ(knob->GetValue(), 1);
    I().SetParam(s.parameter, 1.0f);
    Tick();
    EXPECT_EQ(knob->GetValue(), s.count - 1);
  }
  struct Slide {
    int index, parameter, count;
  };
  for (const Slide& s : {Slide{0, 6, 3}, Slide{1, 11, 2}, Slide{2, 15, 3}, Slide{3, 16, 3}, Slide{4, 17, 2},
                         Slide{5, 23, 3}}) {
    SCOPED_TRACE(s.index);
    I().SetParam(s.parameter, 0.0f);
    Tick();
    CVruCtrlSlideSwitch* slide = mainPanel()->GetSlide(s.index);
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->GetValue(), 0);
    I().TakeAutomated();
    ClickAt(I(), slide, 1, 0);  // the top: the highest position
    EXPECT_FLOAT_EQ(I().Param(s.parameter), 1.0f);
    const auto automated = I().TakeAutomated();
    ASSERT_FALSE(automated.empty());
    EXPECT_EQ(automated.back(), (std::pair<int, float>{s.parameter, 1.0f}));
    Tick();
    EXPECT_EQ(slide->GetValue(), s.count - 1);
    if (s.count == 3) {
      I().SetParam(s.parameter, 0.5f);
      Tick();
      EXPECT_EQ(slide->GetValue(), 1);
    }
  }
  // The wheels change their parameters without telling the host; the
  // pitch-bend wheel springs back to its middle on release, the modulation
  // wheel stays where it was left.
  I().TakeAutomated();
  CVruCtrlWheel* bend = mainPanel()->GetWheel(0);
  CVruCtrlWheel* mod = mainPanel()->GetWheel(1);
  int x = 0, y = 0;
  Centre(bend, &x, &y);
  I().Press(x, y);
  for (int i = 1; i <= 10; ++i) I().Move(x, y - i);
  EXPECT_FLOAT_EQ(I().Param(30), GFStepToNormal(600, 1001, 0));
  I().Release(x, y - 10);
  EXPECT_FLOAT_EQ(I().Param(30), 0.5f);
  DragUp(I(), mod, 20);
  EXPECT_FLOAT_EQ(I().Param(31), GFStepToNormal(200, 1001, 0));
  Tick();
  EXPECT_EQ(mod->GetValue(), 200);
  EXPECT_EQ(bend->GetValue(), 500);
  EXPECT_TRUE(I().TakeAutomated().empty());
}

TEST_F(Panel, MainSwitchesAndLampsToggleTheirParameters)
{
  I().SetParam(13, 0.0f);
  I().SetParam(32, 0.0f);
  Tick();
  CCorvaneBackLayerMain* p = mainPanel();
  I().TakeAutomated();
  ClickAt(I(), p->GetSwitch(6));  // HOLD
  EXPECT_FLOAT_EQ(I().Param(32), 1.0f);
  ClickAt(I(), p->GetSwitch(5));  // ARPEGGIO (turns HOLD off)
  EXPECT_FLOAT_EQ(I().Param(13), 1.0f);
  Tick();
  EXPECT_EQ(p->GetSwitch(5)->GetValue(), 1);
  auto automated = I().TakeAutomated();
  ASSERT_GE(automated.size(), 2u);
  EXPECT_EQ(automated[0], (std::pair<int, float>{32, 1.0f}));
  EXPECT_EQ(automated[1], (std::pair<int, float>{13, 1.0f}));
  ClickAt(I(), p->GetSwitch(5));
  EXPECT_FLOAT_EQ(I().Param(13), 0.0f);
  // KEY ASSIGN: three buttons for one parameter, exactly one lit.
  const float steps[3] = {0.0f, 0.5f, 1.0f};
  for (int k = 0; k < 3; ++k) {
    ClickAt(I(), p->GetSwitch(7 + k));
    EXPECT_FLOAT_EQ(I().Param(33), steps[k]);
    Ticks(3);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(p->GetSwitch(7 + j)->GetValue(), j == k ? 1 : 0) << k;
  }
  // The lamps toggle the tempo-sync switches.
  I().SetParam(61, 0.0f);
  I().SetParam(57, 0.0f);
  Tick();
  ClickAt(I(), p->GetLamp(0));
  EXPECT_FLOAT_EQ(I().Param(61), 1.0f);
  ClickAt(I(), p->GetLamp(1));
  EXPECT_FLOAT_EQ(I().Param(57), 1.0f);
  automated = I().TakeAutomated();
  ASSERT_GE(automated.size(), 2u);
  EXPECT_EQ(automated[automated.size() - 2], (std::pair<int, float>{61, 1.0f}));
  EXPECT_EQ(automated.back(), (std::pair<int, float>{57, 1.0f}));
  Ticks(2);
  // With sync the lamp strips show their second half.
  EXPECT_GE(p->GetLamp(0)->GetValue(), 2);
  EXPECT_GE(p->GetLamp(1)->GetValue(), 11);
}

TEST_F(Panel, SpeedKnobsEditTheTimesWhileTempoSyncIsOn)
{
  CCorvaneBackLayerMain* p = mainPanel();
  I().SetParam(14, 0.2f);
  I().SetParam(63, 1.0f);
  I().SetParam(61, 1.0f);
  Tick();
  CVruCtrlKnob* knob = p->GetKnob(8);
  EXPECT_EQ(knob->GetValue(), GFNormalToIndex(I().Param(63), 1001, 0));
  // Notifications of ARP SPEED are not shown while sync is on.
  I().SetParam(14, 0.9f);
  Tick();
  EXPECT_EQ(knob->GetValue(), GFNormalToIndex(I().Param(63), 1001, 0));
  I().TakeAutomated();
  DragUp(I(), knob, -30);  // down: fewer times
  const auto automated = I().TakeAutomated();
  ASSERT_FALSE(automated.empty());
  EXPECT_EQ(automated.back().first, 63);
  // Hovering names the parameter the knob edits now.
  int x = 0, y = 0;
  Centre(knob, &x, &y);
  I().Move(x, y);
  EXPECT_EQ(editor()->toolTipParameter, 63);
  // Sync turned off while the tool tip shows ARP TIMES: the knob jumps to
  // ARP SPEED and so does the tool tip.
  I().SetParam(61, 0.0f);
  Tick();
  EXPECT_EQ(knob->GetValue(), GFNormalToIndex(0.9f, 1001, 0));
  EXPECT_EQ(editor()->toolTipParameter, 14);
  // The lamp turns it on again (and names ARP TEMPO SYNC itself).
  ClickAt(I(), p->GetLamp(0));
  EXPECT_FLOAT_EQ(I().Param(61), 1.0f);
  EXPECT_EQ(editor()->toolTipParameter, 61);
  Tick();
  EXPECT_EQ(knob->GetValue(), GFNormalToIndex(I().Param(63), 1001, 0));
}

TEST_F(Panel, BanksProgramsAndTheWriteButton)
{
  CCorvaneBackLayerMain* p = mainPanel();
  ClickAt(I(), p->GetSwitch(2));  // bank 3: nothing is selected yet
  EXPECT_EQ(vst()->getProgram(), 0);
  Tick();
  EXPECT_EQ(p->GetShownBank(), 2);
  EXPECT_EQ(p->GetSwitch(2)->GetValue(), 1);
  EXPECT_EQ(p->GetSwitch(0)->GetValue(), 0);
  ClickAt(I(), p->GetSwitch(10 + 3));  // program button 4
  EXPECT_EQ(vst()->getProgram(), 19);
  Tick();
  EXPECT_EQ(p->GetShownProgram(), 3);
  EXPECT_EQ(p->GetSwitch(13)->GetValue(), 1);
  // A program change from elsewhere lights its bank and program.
  vst()->setProgram(12);
  Tick();
  EXPECT_EQ(p->GetShownBank(), 1);
  EXPECT_EQ(p->GetShownProgram(), 4);
  // A panel opened while program 12 is current lights its program button
  // and the first bank button until the next program change.
  I().View(kCzViewEdit);
  I().View(kCzViewMain);
  p = mainPanel();
  EXPECT_EQ(p->GetShownBank(), 0);
  EXPECT_EQ(p->GetSwitch(0)->GetValue(), 1);
  EXPECT_EQ(p->GetSwitch(10 + 4)->GetValue(), 1);
  vst()->setProgram(17);
  Tick();
  EXPECT_EQ(p->GetShownBank(), 2);
  EXPECT_EQ(p->GetSwitch(2)->GetValue(), 1);
  EXPECT_EQ(p->GetSwitch(0)->GetValue(), 0);
  // The write button opens the program list in write mode.
  ClickAt(I(), p->GetSwitch(4));
  Ticks(2);
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetMode(), 1);
  EXPECT_TRUE(vst()->writeSelectionOpen.load());
}

TEST_F(Panel, CtrlClickRestoresTheSavedValueWithoutDragging)
{
  CCorvaneBackLayerMain* p = mainPanel();
  const float saved = I().Param(7);
  I().SetParam(7, 0.1f);
  Tick();
  I().TakeAutomated();
  int x = 0, y = 0;
  Centre(p->GetKnob(4), &x, &y);
  I().Drag(x, y, x, y - 30, kVruMouseCtrl);
  EXPECT_FLOAT_EQ(I().Param(7), saved);
  const auto automated = I().TakeAutomated();
  ASSERT_EQ(automated.size(), 1u);  // the restore alone, no drag
  EXPECT_EQ(automated[0], (std::pair<int, float>{7, saved}));
  // A program button has no parameter: nothing changes.
  ClickAt(I(), p->GetSwitch(11));
  const int program = vst()->getProgram();
  Centre(p->GetSwitch(12), &x, &y);
  I().Click(x, y, kVruMouseCtrl);
  EXPECT_EQ(vst()->getProgram(), program);
}

TEST_F(Panel, HoverShowsTheParameterAndTheCursor)
{
  CCorvaneBackLayerMain* p = mainPanel();
  int x = 0, y = 0;
  Centre(p->GetLamp(0), &x, &y);
  I().Move(x, y);
  Tick();
  EXPECT_EQ(editor()->toolTipParameter, -1);
  EXPECT_FALSE(editor()->IsToolTipWanted());
  EXPECT_EQ(PlatHeadlessCursor(I().Window()), PlatCursor::kArrow);
  Centre(p->GetLamp(1), &x, &y);
  I().Move(x, y);
  Tick();
  EXPECT_EQ(editor()->toolTipParameter, 57);
  EXPECT_TRUE(editor()->IsToolTipWanted());
  EXPECT_EQ(PlatHeadlessCursor(I().Window()), PlatCursor::kHand);
  EXPECT_STREQ(editor()->GetToolTipLayer()->GetLine(0), "MG TEMPO SYNC");
  // The box sits 20 pixels right of the lamp's anchor.
  EXPECT_EQ(editor()->GetToolTipLayer()->GetLeft(), 125 + 20);
  Centre(p->GetKnob(4), &x, &y);
  I().Move(x, y);
  Tick();
  EXPECT_STREQ(editor()->GetToolTipLayer()->GetLine(0), "VCF CUTOFF");
  // Off the controls, and then out of the panel, the tool tip goes.
  I().Move(20, 300);
  Tick();
  EXPECT_FALSE(editor()->IsToolTipWanted());
}

// Each kind of control on each panel places the tool tip by its own rule:
// where the box goes, which parameter it names and which cursor shows.
TEST_F(Panel, HoverPlacesTheTipByTheKindOfControlOnBothPanels)
{
  struct HoverCase {
    int view;
    const char* kind;
    int index;
    PlatCursor cursor;
    int parameter;  // -1: no tip
    int x, y;       // where the box goes
  };
  const HoverCase cases[] = {
      // Main panel: knobs and switches at their anchor, the select knobs,
      // slide switches and lamps 20 pixels right of it, none for the wheels.
      {kCzViewMain, "knob", 4, PlatCursor::kHand, 7, 273, 81},
      {kCzViewMain, "knob", 8, PlatCursor::kHand, 14, 473, 81},
      {kCzViewMain, "swtc", 5, PlatCursor::kHand, 13, 471, 181},
      {kCzViewMain, "swtc", 0, PlatCursor::kHand, -1, 0, 0},
      {kCzViewMain, "selk", 2, PlatCursor::kHand, 12, 454, 81},
      {kCzViewMain, "slid", 1, PlatCursor::kHand, 11, 428, 81},
      {kCzViewMain, "led ", 1, PlatCursor::kHand, 57, 145, 181},
      {kCzViewMain, "led ", 0, PlatCursor::kArrow, -1, 0, 0},
      {kCzViewMain, "whee", 0, PlatCursor::kHand, -1, 0, 0},
      // Edit panel: 30 pixels right of the knobs and select knobs, 35 right
      // of the slide switches, 25 above the switches and fields; the lamps
      // name nothing.
      {kCzViewEdit, "knob", 3, PlatCursor::kHand, 7, 441, 26},
      {kCzViewEdit, "knob", 7, PlatCursor::kHand, 20, 197, 102},
      {kCzViewEdit, "knob", 23, PlatCursor::kHand, 64, 197, 268},
      {kCzViewEdit, "selk", 2, PlatCursor::kHand, 12, 600, 26},
      {kCzViewEdit, "slid", 0, PlatCursor::kHand, 6, 379, 26},
      {kCzViewEdit, "swit", 5, PlatCursor::kHand, 32, 409, 242},
      {kCzViewEdit, "swit", 9, PlatCursor::kHand, -1, 0, 0},
      {kCzViewEdit, "etxt", 4, PlatCursor::kHand, 73, 536, 233},
      {kCzViewEdit, "led ", 1, PlatCursor::kArrow, -1, 0, 0},
  };
  I().SetParam(57, 0.0f);
  I().SetParam(61, 0.0f);
  for (const HoverCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " " << c.kind << " " << c.index);
    if (I().editor->GetCurrentView() != c.view) I().View(c.view);
    CVruCtrl* ctrl = editor()->GetPanelLayer()->FindCtrl(FourCC(c.kind), c.index);
    ASSERT_NE(ctrl, nullptr);
    // From a place without controls, so that every case starts with no tip.
    I().Move(4, 4);
    Tick();
    int x = 0, y = 0;
    Centre(ctrl, &x, &y);
    I().Move(x, y);
    Tick();
    EXPECT_EQ(PlatHeadlessCursor(I().Window()), c.cursor);
    EXPECT_EQ(editor()->toolTipParameter, c.parameter);
    EXPECT_EQ(editor()->IsToolTipWanted(), c.parameter >= 0);
    if (c.parameter < 0) continue;
    EXPECT_EQ(editor()->GetToolTipLayer()->GetLeft(), c.x);
    EXPECT_EQ(editor()->GetToolTipLayer()->GetTop(), c.y);
  }
}

// On the edit panel the speed knobs follow their sync switches as on the
// main panel: the times while sync is on, the speeds while it is off, the
// switch and the knob moving in the same notification.
TEST_F(Panel, EditSpeedKnobsFollowTheirSyncSwitches)
{
  I().View(kCzViewEdit);
  CCorvaneBackLayerEdit* p = editPanel();
  ASSERT_NE(p, nullptr);
  struct SyncCase {
    int knob, button, speed, times, sync;
  };
  for (const SyncCase& c : {SyncCase{7, 1, 20, 59, 57}, SyncCase{16, 4, 14, 63, 61}}) {
    SCOPED_TRACE(c.knob);
    CVruCtrlKnob* knob = p->GetKnob(c.knob);
    CVruCtrlSwitch* button = p->GetSwitch(c.button);
    I().SetParam(c.sync, 0.0f);
    I().SetParam(c.speed, 0.25f);
    Tick();
    EXPECT_EQ(knob->GetValue(), GFNormalToIndex(0.25f, 1001, 0));
    // The times are not shown while sync is off.
    I().SetParam(c.times, 0.0f);
    Tick();
    EXPECT_EQ(knob->GetValue(), GFNormalToIndex(0.25f, 1001, 0));
    I().SetParam(c.sync, 1.0f);
    Tick();
    EXPECT_EQ(button->GetValue(), 1);
    EXPECT_EQ(knob->GetValue(), GFNormalToIndex(I().Param(c.times), 1001, 0));
    // Now the speed is not shown, the times are.
    I().SetParam(c.speed, 0.75f);
    Tick();
    EXPECT_EQ(knob->GetValue(), GFNormalToIndex(I().Param(c.times), 1001, 0));
    I().SetParam(c.times, 1.0f);
    Tick();
    EXPECT_EQ(knob->GetValue(), GFNormalToIndex(I().Param(c.times), 1001, 0));
    I().SetParam(c.sync, 0.0f);
    Tick();
    EXPECT_EQ(button->GetValue(), 0);
    EXPECT_EQ(knob->GetValue(), GFNormalToIndex(0.75f, 1001, 0));
  }
}

TEST_F(Panel, APointerThatLeavesHidesTheTipAndAnEditorAtRestDoesNotAskForIt)
{
  for (int view : {0, 1}) {
    I().View(view);
    CZ4417PanelLayer* p = dynamic_cast<CZ4417PanelLayer*>(editor()->GetPanelLayer());
    ASSERT_NE(p, nullptr);
    // A tip up: every tick looks where the pointer is, and hides the tip once
    // it has left the panel.
    I().Move(300, 60);
    p->ShowParameterToolTip(7);
    Tick();
    ASSERT_TRUE(editor()->IsToolTipWanted()) << "view " << view;
    I().Move(900, 200);  // right of the editor's window
    const int asked = PlatHeadlessCursorQueries();
    Tick();
    EXPECT_GT(PlatHeadlessCursorQueries(), asked);
    EXPECT_FALSE(editor()->IsToolTipWanted()) << "view " << view;
    EXPECT_EQ(editor()->toolTipParameter, -1);
    // No tip: ticks of an editor nobody touches ask nothing of the window system.
    Tick();
    const int resting = PlatHeadlessCursorQueries();
    Ticks(60);
    EXPECT_EQ(PlatHeadlessCursorQueries(), resting) << "view " << view;
  }
}

TEST_F(Panel, EditKnobsAndTheirParameters)
{
  I().View(kCzViewEdit);
  CCorvaneBackLayerEdit* p = editPanel();
  ASSERT_NE(p, nullptr);
  const KnobCase knobs[] = {
      {0, 77, 1000},  {1, 4, 1000},   {2, 5, 1000},   {3, 7, 1280},   {4, 8, 1000},   {5, 9, 1000},
      {6, 10, 1500},  {7, 20, 1000},  {8, 21, 1000},  {9, 22, 1000},  {10, 24, 1000}, {11, 25, 1000},
      {12, 26, 1000}, {13, 27, 1000}, {14, 49, 1000}, {15, 0, 1000},  {16, 14, 1000}, {17, 19, 1200},
      {18, 52, 1200}, {19, 1, 1000},  {20, 54, 1000}, {21, 55, 1000}, {22, 76, 1000}, {23, 64, 1000},
      {24, 65, 1000}, {25, 67, 1000}, {26, 66, 1000}, {27, 68, 1000}, {28, 69, 1000}, {29, 71, 1000},
      {30, 70, 1000}, {31, 48, 1000}, {32, 29, 1000}};
  I().SetParam(61, 0.0f);
  I().SetParam(57, 0.0f);
  for (const KnobCase& k : knobs) {
    SCOPED_TRACE(k.index);
    I().SetParam(k.parameter, 0.0f);
    Tick();
    CVruCtrlKnob* knob = p->GetKnob(k.index);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetMax(), k.maximum);
    I().TakeAutomated();
    DragUp(I(), knob, 30);
    const float sent = GFStepToNormal(300, k.maximum + 1, 0);
    const float stored = I().Param(k.parameter);
    const auto automated = I().TakeAutomated();
    if (k.index >= 23 && k.index <= 30) {
      // The external-modulation amounts are no host parameters.
      EXPECT_TRUE(automated.empty());
    } else {
      ASSERT_FALSE(automated.empty());
      EXPECT_EQ(automated.back().first, k.parameter);
      EXPECT_FLOAT_EQ(automated.back().second, sent);
    }
    EXPECT_NEAR(stored, sent, k.parameter == 52 ? 1.0f / 48 : 1e-6f);
    Tick();
    EXPECT_EQ(knob->GetValue(), GFNormalToIndex(stored, k.maximum + 1, 0));
    I().SetParam(k.parameter, 1.0f);
    Tick();
    EXPECT_EQ(knob->GetValue(), k.maximum);
    EXPECT_EQ(knob->GetFrame(), 126);
  }
}

TEST_F(Panel, EditSelectorsSwitchesAndFields)
{
  I().View(kCzViewEdit);
  CCorvaneBackLayerEdit* p = editPanel();
  ASSERT_NE(p, nullptr);
  struct Select {
    int index, parameter, count;
  };
  for (const Select& s : {Select{0, 2, 3}, Select{1, 3, 3}, Select{2, 12, 11}, Select{3, 28, 4}}) {
    SCOPED_TRACE(s.index);
    I().SetParam(s.parameter, 0.0f);
    Tick();
    DragUp(I(), p->GetSelectKnob(s.index), 16);
    EXPECT_FLOAT_EQ(I().Param(s.parameter), GFStepToNormal(1, s.count, 0));
    Tick();
    EXPECT_EQ(p->GetSelectKnob(s.index)->GetValue(), 1);
  }
  struct Slide {
    int index, parameter, count;
  };
  for (const Slide& s : {Slide{0, 6, 3}, Slide{1, 11, 2}, Slide{2, 23, 3}, Slide{3, 15, 3}, Slide{4, 16, 3},
                         Slide{5, 17, 2}}) {
    SCOPED_TRACE(s.index);
    I().SetParam(s.parameter, 0.0f);
    Tick();
    ClickAt(I(), p->GetSlide(s.index), 1, 0);
    EXPECT_FLOAT_EQ(I().Param(s.parameter), 1.0f);
    Tick();
    EXPECT_EQ(p->GetSlide(s.index)->GetValue(), s.count - 1);
  }
  struct Toggle {
    int index, parameter;
  };
  I().SetParam(13, 0.0f);
  I().SetParam(32, 0.0f);
  for (const Toggle& t : {Toggle{0, 56}, Toggle{1, 57}, Toggle{3, 60}, Toggle{4, 61}, Toggle{5, 32}, Toggle{2, 13}}) {
    SCOPED_TRACE(t.index);
    const float before = I().Param(t.parameter);
    ClickAt(I(), p->GetSwitch(t.index));
    EXPECT_FLOAT_EQ(I().Param(t.parameter), before >= 0.5f ? 0.0f : 1.0f);
    Tick();
    EXPECT_EQ(p->GetSwitch(t.index)->GetValue(), I().Param(t.parameter) >= 0.5f ? 1 : 0);
  }
  for (int k = 0; k < 3; ++k) {
    ClickAt(I(), p->GetSwitch(6 + k));
    EXPECT_FLOAT_EQ(I().Param(33), 0.5f * k);
    Tick();
    for (int j = 0; j < 3; ++j) EXPECT_EQ(p->GetSwitch(6 + j)->GetValue(), j == k ? 1 : 0);
  }
  // The voice counts: a drag of 100 units is one voice; typed counts are
  // clamped, text without digits gives one voice.
  I().SetParam(72, GFStepToNormal(8, 32, 1));
  I().SetParam(73, GFStepToNormal(2, 16, 1));
  Tick();
  CVruCtrlCharEditText* unison = p->GetText(4);
  EXPECT_EQ(unison->GetValue(), 200);
  DragUp(I(), unison, 20);  // 10 units per pixel
  EXPECT_EQ(GFNormalToIndex(I().Param(73), 16, 1), 4);
  int x = 0, y = 0;
  Centre(unison, &x, &y);
  I().DoubleClick(x, y);
  ASSERT_TRUE(unison->IsTyping());
  I().Type("40");
  EXPECT_EQ(GFNormalToIndex(I().Param(73), 16, 1), 8);  // at most the voices in total
  CVruCtrlCharEditText* total = p->GetText(5);
  Centre(total, &x, &y);
  I().DoubleClick(x, y);
  I().Type("12");
  EXPECT_EQ(GFNormalToIndex(I().Param(72), 32, 1), 12);
  I().DoubleClick(x, y);
  I().Type("abc");
  EXPECT_EQ(GFNormalToIndex(I().Param(72), 32, 1), 1);
  Tick();
  EXPECT_EQ(total->GetValue(), 100);
  EXPECT_STREQ(total->GetDisplayText(), " 01 ");
}

TEST_F(Panel, EditMenusOfTheBaseNotesAndSources)
{
  I().View(kCzViewEdit);
  CCorvaneBackLayerEdit* p = editPanel();
  ASSERT_NE(p, nullptr);
  I().SetParam(58, 0.0f);
  Tick();
  I().TakeAutomated();
  // The marked item changes nothing; another sends its step.
  CzEdChooseCommand(1);
  ClickAt(I(), p->GetText(0));
  EXPECT_TRUE(I().TakeAutomated().empty());
  CzEdChooseCommand(4);
  ClickAt(I(), p->GetText(0));
  EXPECT_FLOAT_EQ(I().Param(58), GFStepToNormal(3, 10, 0));
  const auto automated = I().TakeAutomated();
  ASSERT_EQ(automated.size(), 1u);
  EXPECT_EQ(automated[0].first, 58);
  // The same menu serves the arpeggiator's base note.
  CzEdChooseCommand(10);
  ClickAt(I(), p->GetText(1));
  EXPECT_FLOAT_EQ(I().Param(62), 1.0f);
  // The sources: the menu names the four controller sources.
  {
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->SetGlobalParam(23, GFStepToNormal(10, 128, 0));
  }
  Tick();
  const PlatMenu* menu = p->GetExtModMenu()->GetMenuHandle();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 9u);
  EXPECT_EQ(menu->items[6].text, "CC10:Pan");
  CzEdChooseCommand(3);
  ClickAt(I(), p->GetText(2));
  EXPECT_EQ(GFNormalToIndex(I().Param(74), 9, 0), 2);
  Tick();
  char text[32] = {};
  vst()->getParameterDisplay(74, text);
  EXPECT_STREQ(p->GetText(2)->GetDisplayText(), text);
  // No controller menu on the amounts and the source fields.
  const size_t menus = PlatHeadlessMenuLog().size();
  int x = 0, y = 0;
  Centre(p->GetKnob(23), &x, &y);
  I().RightClick(x, y);
  Centre(p->GetText(3), &x, &y);
  I().RightClick(x, y);
  Centre(p->GetLamp(1), &x, &y);
  I().RightClick(x, y);
  EXPECT_EQ(PlatHeadlessMenuLog().size(), menus);
}
