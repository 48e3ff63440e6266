// The editor's frame: the announced editor and its size, the views switched
// at the next tick with the overlays above them, the view kept across
// closing and reopening, the menus and their items, the tool tip's box and
// text, the About layer, and one bitmap table for every editor of the
// process.
#include <cstring>

#include "CzEdFixture.h"
#include "framework/VruSemaphore.h"
#include "framework/gui/VruClipboard.h"
#include "framework/gui/VruBmp.h"

using Shell = CzEdFixture;

TEST_F(Shell, TheHostIsOfferedAnEditorOf792By452)
{
  EXPECT_TRUE(I().effect->flags & effFlagsHasEditor);
  ERect* rect = nullptr;
  ASSERT_EQ(I().effect->dispatcher(I().effect, effEditGetRect, 0, 0, &rect, 0.0f), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 792);
  EXPECT_EQ(rect->bottom - rect->top, 452);
  EXPECT_EQ(editor()->GetClipboardFormat(), VruClipboard::RegisterFormat("CRVP"));
  // The host's edit-knob mode reaches every knob of the process.
  EXPECT_EQ(I().effect->dispatcher(I().effect, effSetEditKnobMode, 0, kVruKnobCircular, nullptr, 0.0f), 0);
  EXPECT_EQ(VruGetKnobMode(), kVruKnobCircular);
}

TEST_F(Shell, ViewsChangeAtTheNextTickUnderTheOverlays)
{
  EXPECT_EQ(editor()->GetCurrentView(), kCzViewMain);
  ASSERT_NE(mainPanel(), nullptr);
  editor()->OpenProgramList(0);
  Tick();
  ASSERT_NE(list(), nullptr);
  editor()->RequestView(kCzViewMain);  // the view already shown: nothing
  CZ4417PanelLayer* before = editor()->GetPanelLayer();
  Tick();
  EXPECT_EQ(editor()->GetPanelLayer(), before);
  editor()->RequestView(kCzViewGlobal);
  EXPECT_EQ(editor()->GetCurrentView(), kCzViewMain);
  Tick();
  EXPECT_EQ(editor()->GetCurrentView(), kCzViewGlobal);
  ASSERT_NE(globalPage(), nullptr);
  // Bottom to top: back buffer, panel, program list, footer, tool tip.
  std::vector<CVruWindowLayer*> order;
  for (int i = 0; i < editor()->GetLayerCount(); ++i) order.push_back(editor()->GetLayer(i));
  const std::vector<CVruWindowLayer*> expected = {editor()->GetBackBufferLayer(), editor()->GetPanelLayer(), list(),
                                                  footer(), editor()->GetToolTipLayer()};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(footer()->GetButton(2)->GetValue(), 1);  // the new view's button is lit
  // An illegal view says so and keeps the page.
  editor()->RequestView(3);
  Tick();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Illegal View | Test"});
  EXPECT_EQ(editor()->GetCurrentView(), kCzViewGlobal);
  Tick();
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Shell, ThePanelsHoldTheirControls)
{
  EXPECT_EQ(mainPanel()->GetCtrlCount(), 83);
  EXPECT_EQ(mainPanel()->GetLearnDisplayCount(), 30);
  I().View(kCzViewEdit);
  ASSERT_NE(editPanel(), nullptr);
  EXPECT_EQ(editPanel()->GetCtrlCount(), 105);
  EXPECT_EQ(editPanel()->GetLearnDisplayCount(), 43);
  EXPECT_EQ(editPanel()->GetLearnDisplayParameter(43), -1);
  I().View(kCzViewGlobal);
  EXPECT_EQ(globalPage()->GetCtrlCount(), 7 + 21);
  EXPECT_EQ(footer()->GetCtrlCount(), 9);
}

TEST_F(Shell, ReopeningShowsTheViewShownWhenTheWindowClosed)
{
  I().View(kCzViewGlobal);
  I().Close();
  EXPECT_EQ(editor()->GetPanelLayer(), nullptr);
  EXPECT_EQ(editor()->GetCurrentView(), -1);
  I().Open();
  EXPECT_EQ(editor()->GetCurrentView(), kCzViewGlobal);
  EXPECT_NE(globalPage(), nullptr);
  Tick();
  EXPECT_EQ(footer()->GetButton(2)->GetValue(), 1);
}

TEST_F(Shell, TheFooterSwitchesViews)
{
  int x = 0, y = 0;
  Centre(footer()->GetButton(1), &x, &y);
  I().Click(x, y);
  Tick();
  EXPECT_EQ(editor()->GetCurrentView(), kCzViewEdit);
  EXPECT_NE(editPanel(), nullptr);
  Tick();
  EXPECT_EQ(footer()->GetButton(1)->GetValue(), 1);
  EXPECT_EQ(footer()->GetButton(0)->GetValue(), 0);
}

TEST_F(Shell, TheControllerListMenuHasNinetySevenItemsInThreeColumns)
{
  const PlatMenu* menu = editor()->GetCCListMenu()->GetMenuHandle();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 97u);
  EXPECT_EQ(menu->items[0].text, "None");
  EXPECT_EQ(menu->items[0].id, 0x1FF);
  EXPECT_EQ(menu->items[1].text, "CC 0:Bank Select");
  EXPECT_EQ(menu->items[1].id, 0x100);
  EXPECT_EQ(menu->items[11].text, "CC10:Pan");
  EXPECT_EQ(menu->items[96].id, 0x100 + 95);
  for (size_t i = 0; i < menu->items.size(); ++i)
    EXPECT_EQ(menu->items[i].columnBreak, i == 33 || i == 65) << i;
  const PlatMenu* control = editor()->GetControlMenu()->GetMenuHandle();
  ASSERT_EQ(control->items.size(), 2u);
  EXPECT_EQ(control->items[0].text, "Control Change");
  EXPECT_EQ(control->items[0].submenu, menu);
  EXPECT_EQ(control->items[1].id, 0x200);
}

TEST_F(Shell, TheProgramMenuGreysPasteAndNamesTheAssignView)
{
  const PlatMenu* menu = editor()->GetProgramMenu()->GetMenuHandle();
  ASSERT_NE(menu, nullptr);
  const char* texts[6] = {"Copy Corvane Program",   "Paste Corvane Program", "Load Controller Map...",
                          "Save Controller Map...", "Show Controller Assign", "About Corvane"};
  ASSERT_EQ(menu->items.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(menu->items[i].text, texts[i]);
    EXPECT_EQ(menu->items[i].id, i + 1);
  }
  VruClipboard::Open(nullptr);
  VruClipboard::Empty();
  VruClipboard::Close();
  CzEdChooseCommand(5);  // Show Controller Assign
  editor()->TrackProgramMenu(602, 195);
  EXPECT_TRUE(vst()->controllerAssignShown.load());
  std::vector<PlatHeadlessMenuRecord> log = PlatHeadlessMenuLog();
  ASSERT_FALSE(log.empty());
  EXPECT_FALSE(log.back().menu.items[1].enabled);
  EXPECT_EQ(log.back().menu.items[4].text, "Show Controller Assign");
  CzEdDismissMenu();
  editor()->TrackProgramMenu(602, 195);
  log = PlatHeadlessMenuLog();
  EXPECT_EQ(log.back().menu.items[4].text, "Hide Controller Assign");
  // Copy: the paste is offered from then on.
  CzEdChooseCommand(1);
  editor()->TrackProgramMenu(602, 195);
  CzEdDismissMenu();
  editor()->TrackProgramMenu(602, 195);
  log = PlatHeadlessMenuLog();
  EXPECT_TRUE(log.back().menu.items[1].enabled);
}

TEST_F(Shell, TheToolTipShowsNameAndValueInItsBox)
{
  CZ4417ToolTipLayer* tip = editor()->GetToolTipLayer();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetLeft(), 218);
  EXPECT_EQ(tip->GetTop(), 399);
  // Longer name: the value ends under its end.
  mainPanel()->ShowParameterToolTip(7);
  Tick();
  EXPECT_TRUE(tip->IsShown());
  char display[32] = {};
  vst()->getParameterDisplay(7, display);
  const std::string name = "VCF CUTOFF";
  const std::string line2 = tip->GetLine(1);
  EXPECT_EQ(tip->GetLine(0), name);
  ASSERT_EQ(line2.size(), name.size());
  EXPECT_EQ(line2.substr(line2.size() - std::strlen(display)), display);
  EXPECT_EQ(tip->BoxWidth(), 6 * static_cast<int>(name.size()) + 6);
  EXPECT_EQ(tip->BoxHeight(), 24);
  // A hidden parameter's name follows its leading terminator.
  mainPanel()->ShowParameterToolTip(33);
  Tick();
  EXPECT_STREQ(tip->GetLine(0), "KEY ASSIGN");
  // Lines are cut at 32 characters.
  editor()->SetToolTipText("0123456789012345678901234567890123456789", "x");
  Tick();
  EXPECT_EQ(std::strlen(tip->GetLine(0)), 32u);
  EXPECT_EQ(tip->GetColumns(), 32);
  mainPanel()->ShowParameterToolTip(-1);
  Tick();
  EXPECT_FALSE(tip->IsShown());
  EXPECT_EQ(editor()->toolTipParameter, -1);
}

TEST_F(Shell, TheAboutLayerTakesEveryClickAndClosesOnOne)
{
  CzEdChooseCommand(6);
  int x = 0, y = 0;
  Centre(mainPanel()->GetSwitch(19), &x, &y);
  I().Click(x, y);
  EXPECT_TRUE(editor()->IsAboutWanted());
  Tick();
  ASSERT_NE(editor()->GetAboutLayer(), nullptr);
  EXPECT_EQ(editor()->GetLayer(editor()->GetLayerCount() - 1), editor()->GetAboutLayer());
  char text[32];
  CZ4417AboutLayer::VersionText(vst()->getVendorVersion(), text, sizeof text);
  EXPECT_STREQ(text, "Ver. 1.0.0");
  EXPECT_STREQ(CZ4417AboutLayer::ProcessorLine(8 | 4), "Optimized for SSE2 Instruction Set");
  EXPECT_STREQ(CZ4417AboutLayer::ProcessorLine(4), "Optimized for SSE Instruction Set");
  EXPECT_EQ(CZ4417AboutLayer::ProcessorLine(1), nullptr);
  // A click on a program button never reaches the panel beneath.
  const int program = vst()->getProgram();
  Centre(mainPanel()->GetSwitch(15), &x, &y);
  I().Click(x, y);
  I().RightClick(x, y);
  EXPECT_EQ(vst()->getProgram(), program);
  EXPECT_FALSE(editor()->IsAboutWanted());
  Tick();
  EXPECT_EQ(editor()->GetAboutLayer(), nullptr);
}

TEST_F(Shell, EditorsOfOneProcessShareTheBitmapsAndTheLock)
{
  const int count = CZ4417VstEditor::GetEditorCount();
  CVruBmp** table = editor()->GetBitmaps();
  CVruBmp* panel = table[22];
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetWidth(), 792);
  for (int i = 0; i < BitmapTable::kCount; ++i) EXPECT_NE(table[i], nullptr) << i;
  {
    czed::Instance second;
    EXPECT_EQ(CZ4417VstEditor::GetEditorCount(), count + 1);
    EXPECT_EQ(second.editor->GetBitmaps()[22], panel);
    second.Open();
    EXPECT_NE(second.editor->GetPanelLayer(), nullptr);
  }
  // The first editor keeps the table when the second goes.
  EXPECT_EQ(CZ4417VstEditor::GetEditorCount(), count);
  EXPECT_EQ(editor()->GetBitmaps()[22], panel);
  EXPECT_NE(CZ4417VstEditor::GetEditorLock(), nullptr);
  Tick();
}

TEST_F(Shell, ALayerRefreshesOnceForRequestsBeforeATickAndNotWhileFrozen)
{
  CZ4417LayerBase* panel = editor()->GetPanelLayer();
  panel->RequestRefresh(false);
  panel->RequestRefresh(false);
  EXPECT_TRUE(panel->IsRefreshPending());
  Tick();
  EXPECT_FALSE(panel->IsRefreshPending());
  editor()->SetLayersFrozen(true);
  panel->RequestRefresh(false);
  Tick();
  EXPECT_TRUE(panel->IsRefreshPending());
  editor()->SetLayersFrozen(false);
  Tick();
  EXPECT_FALSE(panel->IsRefreshPending());
}

TEST_F(Shell, APluginDeletedWithItsEditorStillOpenClosesItFirst)
{
  czed::Instance doomed;
  doomed.Open();
  doomed.effect->dispatcher(doomed.effect, effEditIdle, 0, 0, nullptr, 0.0f);  // the update thread runs
  ASSERT_TRUE(doomed.editor->HasUpdateThread());
  const int editors = CZ4417VstEditor::GetEditorCount();
  // The host forgets to close the editor: the thread stops and the layers go
  // while the plug-in and its engine still exist.
  delete doomed.vst;
  doomed.vst = nullptr;  // nothing left to close
  EXPECT_EQ(CZ4417VstEditor::GetEditorCount(), editors - 1);
  Tick();
}

TEST_F(Shell, AProgramChangeEndsOnlyThisEditorsDrag)
{
  czed::Instance other;
  other.Open();
  // A drag on this editor's cut-off knob is under way ...
  int x = 0, y = 0;
  Centre(mainPanel()->GetKnob(4), &x, &y);
  I().Press(x, y);
  I().Move(x, y - 5);
  CVruMouse* mouse = CVruMouse::GetInstance();
  ASSERT_EQ(mouse->GetCaptureTarget(), static_cast<CVruMouseGroup*>(mainPanel()->GetKnob(4)));
  // ... when the other instance changes program: the drag goes on.
  other.vst->setProgram(5);
  other.Tick();
  EXPECT_EQ(mouse->GetCaptureTarget(), static_cast<CVruMouseGroup*>(mainPanel()->GetKnob(4)));
  // A program change of this instance ends it.
  vst()->setProgram(6);
  Tick();
  EXPECT_EQ(mouse->GetCaptureTarget(), nullptr);
  I().Release(x, y - 5);
}
