// Controller assignment through the panels' displays and control menu:
// showing and hiding the displays, a controller chosen from the list, None,
// Learn (armed, blinking, assigned by the next control change), Cancel to
// learn; and the program clipboard between two instances in one process.
#include "CzEdFixture.h"
#include "corvane/editor/CorvaneProgramClipboard.h"
#include "framework/gui/VruClipboard.h"

namespace {

class Assign : public CzEdFixture {
 protected:
  void RightClickOn(CVruCtrl* c)
  {
    int x = 0, y = 0;
    Centre(c, &x, &y);
    I().RightClick(x, y);
  }
};

// The program chunk of an instance as the host reads it.
std::vector<uint8_t> ProgramChunk(czed::Instance& in)
{
  void* data = nullptr;
  const VstIntPtr size = in.effect->dispatcher(in.effect, effGetChunk, 1, 0, &data, 0.0f);
  if (!data || size <= 0) return {};
  const auto* p = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(p, p + size);
}

}  // namespace

TEST_F(Assign, TheDisplaysShowTheMapAndFollowTheMenu)
{
  CCorvaneBackLayerMain* p = mainPanel();
  {
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->AssignControllerToParam(7, 74);
    vst()->AssignControllerToParam(8, 255);
  }
  p->ShowControllerAssign();
  Ticks(2);
  EXPECT_TRUE(vst()->controllerAssignShown.load());
  EXPECT_TRUE(p->GetDisplay(7)->IsShown());
  EXPECT_STREQ(p->GetDisplay(7)->GetText(), "74");
  EXPECT_STREQ(p->GetDisplay(8)->GetText(), "--");
  // The control menu of CUTOFF: the controller checked, then controller 10 chosen.
  CzEdChooseCommand(0x100 + 10);
  RightClickOn(p->GetKnob(4));
  std::vector<PlatHeadlessMenuRecord> log = PlatHeadlessMenuLog();
  ASSERT_FALSE(log.empty());
  ASSERT_EQ(log.back().menu.items.size(), 2u);
  EXPECT_EQ(log.back().menu.items[1].text, "Learn");
  const PlatMenu* list = log.back().menu.items[0].submenu;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(vst()->GetControllerOfParam(7), 10);
  Tick();
  EXPECT_STREQ(p->GetDisplay(7)->GetText(), "10");
  // A controller that drives another parameter moves: that display shows "--".
  CzEdChooseCommand(0x100 + 10);
  RightClickOn(p->GetKnob(5));
  Tick();
  EXPECT_EQ(vst()->GetControllerOfParam(8), 10);
  EXPECT_STREQ(p->GetDisplay(8)->GetText(), "10");
  EXPECT_STREQ(p->GetDisplay(7)->GetText(), "--");
  // None frees the parameter.
  CzEdChooseCommand(0x1FF);
  RightClickOn(p->GetKnob(5));
  Tick();
  EXPECT_EQ(vst()->GetControllerOfParam(8), -1);
  EXPECT_STREQ(p->GetDisplay(8)->GetText(), "--");
  // Hidden again; a new view shows them at once while the flag is set.
  p->HideControllerAssign();
  Tick();
  EXPECT_FALSE(p->GetDisplay(7)->IsShown());
  p->ShowControllerAssign();
  I().View(kCzViewEdit);
  ASSERT_NE(editPanel(), nullptr);
  EXPECT_TRUE(editPanel()->GetDisplay(0)->IsShown());
  // A control without the menu flag opens no menu (the pitch-bend wheel).
  I().View(kCzViewMain);
  const size_t menus = PlatHeadlessMenuLog().size();
  RightClickOn(mainPanel()->GetWheel(0));
  RightClickOn(mainPanel()->GetSwitch(7));
  EXPECT_EQ(PlatHeadlessMenuLog().size(), menus);
}

TEST_F(Assign, LearnTakesTheNextControlChange)
{
  CCorvaneBackLayerMain* p = mainPanel();
  ASSERT_FALSE(vst()->controllerAssignShown.load());
  CzEdChooseCommand(0x200);
  RightClickOn(p->GetKnob(4));  // Learn for VCF CUTOFF
  EXPECT_EQ(p->GetLearnParameter(), 7);
  CZ4417CtrlCCDisplay* display = p->GetDisplay(7);
  EXPECT_TRUE(display->IsShown());  // the armed display shows while the others are hidden
  EXPECT_FALSE(p->GetDisplay(8)->IsShown());
  EXPECT_EQ(display->GetValue(), 1);
  // It blinks: 250 ms in the learn colour, 250 ms in the idle colour.
  const uint32_t learn = display->GetParam().learnColour, idle = display->GetParam().idleColour;
  EXPECT_EQ(display->GetFillColour(), learn);
  Ticks(16);  // 256 ms
  EXPECT_EQ(display->GetFillColour(), idle);
  Ticks(16);
  EXPECT_EQ(display->GetFillColour(), learn);
  // The control menu of the learning control offers to cancel.
  CzEdDismissMenu();
  RightClickOn(p->GetKnob(4));
  EXPECT_EQ(PlatHeadlessMenuLog().back().menu.items[1].text, "Cancel to learn");
  // Controller 7 arrives from the host: it is assigned and drives CUTOFF at once.
  I().Midi(0xB0, 7, 127);
  EXPECT_EQ(vst()->GetControllerOfParam(7), 7);
  EXPECT_FLOAT_EQ(I().Param(7), 1.0f);
  Tick();
  EXPECT_EQ(p->GetLearnParameter(), -1);
  EXPECT_EQ(display->GetValue(), 0);
  EXPECT_EQ(display->GetFillColour(), idle);
  EXPECT_STREQ(display->GetText(), "07");
  EXPECT_FALSE(display->IsShown());
  // Cancel to learn ends learning without an assignment.
  CzEdChooseCommand(0x200);
  RightClickOn(p->GetKnob(5));
  EXPECT_EQ(p->GetLearnParameter(), 8);
  CzEdChooseCommand(0x200);
  RightClickOn(p->GetKnob(5));
  EXPECT_EQ(p->GetLearnParameter(), -1);
  const int before = vst()->GetControllerOfParam(8);
  I().Midi(0xB0, 20, 64);
  EXPECT_EQ(vst()->GetControllerOfParam(8), before);
}

TEST_F(Assign, ProgramsCopyAndPasteBetweenInstances)
{
  VruClipboard::Open(nullptr);
  VruClipboard::Empty();
  VruClipboard::Close();
  czed::Instance other;
  other.Open();
  // Paste is greyed in an instance while the clipboard holds no program.
  CzEdDismissMenu();
  other.editor->TrackProgramMenu(602, 195);
  EXPECT_FALSE(PlatHeadlessMenuLog().back().menu.items[1].enabled);
  // Copy in this instance ...
  I().SetParam(7, 0.125f);
  {
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->SetEditBufferName("Copied Sound");
  }
  CzEdChooseCommand(1);
  int x = 0, y = 0;
  Centre(mainPanel()->GetSwitch(18), &x, &y);
  I().Click(x, y);
  EXPECT_TRUE(VruClipboard::IsFormatAvailable(other.editor->GetClipboardFormat()));
  // ... paste in the other.
  CzEdChooseCommand(2);
  other.editor->TrackProgramMenu(602, 195);
  EXPECT_TRUE(PlatHeadlessMenuLog().back().menu.items[1].enabled);
  EXPECT_FLOAT_EQ(other.Param(7), 0.125f);
  char name[32] = {};
  other.vst->getProgramName(name);
  EXPECT_STREQ(name, "Copied Sound");
  other.Tick();
  EXPECT_EQ(dynamic_cast<CCorvaneBackLayerMain*>(other.editor->GetPanelLayer())->GetKnob(4)->GetValue(),
            GFNormalToIndex(0.125f, 1281, 0));
  EXPECT_STREQ(other.editor->GetFooterLayer()->GetNameField()->GetDisplayText(), "Copied Sound");
  // Data of the format shorter than a program is not pasted.
  const uint8_t bytes[16] = {};
  VruClipboard::Open(nullptr);
  VruClipboard::Empty();
  VruClipboard::SetData(other.editor->GetClipboardFormat(), bytes, sizeof bytes);
  VruClipboard::Close();
  other.SetParam(7, 0.5f);
  EXPECT_FALSE(other.editor->PasteProgramFromClipboard());
  EXPECT_FLOAT_EQ(other.Param(7), 0.5f);
}

TEST_F(Assign, ProgramsMoveBetweenInstancesThroughTheClipboard)
{
  const uint32_t format = CzRegisterProgramClipboardFormat();
  EXPECT_EQ(format, CzRegisterProgramClipboardFormat());
  czed::Instance& a = I();
  czed::Instance b;
  a.effect->setParameter(a.effect, 7, 0.15f);
  ASSERT_TRUE(CzCopyProgramToClipboard(*a.vst, format, nullptr));
  EXPECT_TRUE(CzIsProgramOnClipboard(format));
  ASSERT_TRUE(CzPasteProgramFromClipboard(*b.vst, format, nullptr));
  EXPECT_FLOAT_EQ(b.effect->getParameter(b.effect, 7), 0.15f);
  EXPECT_EQ(ProgramChunk(b), ProgramChunk(a));
  // A format that holds no whole program pastes nothing.
  const uint32_t other = VruClipboard::RegisterFormat("CRVP-test-empty");
  EXPECT_FALSE(CzPasteProgramFromClipboard(*b.vst, other, nullptr));
  EXPECT_FLOAT_EQ(b.effect->getParameter(b.effect, 7), 0.15f);
}
