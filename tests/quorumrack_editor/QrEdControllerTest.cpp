// The controller section: encoders and sliders on the host parameters, the
// tempo, MIDI learn, the controller, assignment and controller-map menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/engine/QrControllerMapFile.h"
#include "quorumrack/host/QrHostedPlugin.h"
#include "tests/quorumrack_editor/QrEdFixture.h"
#include "tests/support/TestSaveFailures.h"

namespace {

class QrEdControllerTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    QRED_NEED_RESOURCES();
    ASSERT_TRUE(w_.Ok());
    page_ = &w_.Editor()->Performance().Controller();
    ASSERT_TRUE(page_->Hwnd());
  }
  QuorumrackEffect* E() { return w_.Engine(); }
  WsHwnd Control(int i) { return w_.Find(ControllerPage::kControl0 + i); }
  WsHwnd Label(int i) { return w_.Find(ControllerPage::kLabel0 + i); }
  float Param(int i) { return w_.Effect()->getParameter(w_.Effect(), i); }
  // Typed into a field and committed with Enter.
  void TypeInto(WsHwnd field, const std::string& text)
  {
    WsSetFocus(field);
    QrEdType(field, text);
    QrEdKey(field, kVkReturn);
    QrEdChar(field, 13);
    w_.Pump();
  }
  // The common channel's controller, as a keyboard's knob sends it.
  void SendController(int cc, int value)
  {
    MidiChannelMap map{};
    E()->GetMidiChannels(&map);
    w_.SendMidi(static_cast<uint8_t>(0xB0 | map.channel[MidiChannelMap::kCommon]), static_cast<uint8_t>(cc),
                static_cast<uint8_t>(value));
    w_.Render(64);
    w_.Pump();
  }

  QrEdWorld w_;
  ControllerPage* page_ = nullptr;
};

TEST_F(QrEdControllerTest, ControlsSetTheirHostParametersAndTellTheHost)
{
  // An encoder dragged upwards: its host parameter follows at 1/1260 a step,
  // within one gesture the host is told of.
  const WsHwnd knob = Control(0);
  ASSERT_TRUE(knob);
  const int before = gui::GetValue(knob);
  WsRect r;
  WsGetClientRect(knob, &r);
  PlatHeadlessAdvance(600);
  QrEdPress(knob, r.Width() / 2, r.Height() / 2);
  for (int y = 1; y <= 20; ++y) QrEdMove(knob, r.Width() / 2, r.Height() / 2 - y);
  QrEdRelease(knob, r.Width() / 2, r.Height() / 2 - 20);
  w_.Pump();
  const int after = gui::GetValue(knob);
  EXPECT_GT(after, before);
  EXPECT_NEAR(Param(0), after / 1260.0f, 1e-5f);
  EXPECT_GE(w_.host.Count(audioMasterBeginEdit), 1);
  EXPECT_GE(w_.host.Count(audioMasterEndEdit), 1);
  const std::vector<std::pair<int, float>> automations = w_.host.Automations();
  ASSERT_FALSE(automations.empty());
  EXPECT_EQ(automations.back().first, 0);
  // Sliders have 400 steps; a value from the host shows on its control.
  w_.Effect()->setParameter(w_.Effect(), 9, 0.5f);
  w_.Pump();
  EXPECT_EQ(gui::GetValue(Control(9)), 200);
  w_.Effect()->setParameter(w_.Effect(), 3, 0.5f);
  w_.Pump();
  EXPECT_EQ(gui::GetValue(Control(3)), 630);
  // The reset value of each control is the one stored with the program.
  EXPECT_EQ(gui::GetRange(Control(3)).def,
            static_cast<int>(std::clamp(std::lround(E()->GetStoredParameter(3) * 1260.0f), 0l, 1260l)));
  EXPECT_EQ(gui::GetRange(Control(3)).max, 1260);
  EXPECT_EQ(gui::GetRange(Control(12)).max, 400);
}

TEST_F(QrEdControllerTest, LearnTakesTheNextControllerAndACancelKeepsTheOldOne)
{
  E()->SetControllerCC(2, 20);
  w_.Pump();
  QrEdAnswerMenu(ControllerPage::kCmdLearn);
  QrEdClickCentre(Control(2), 0, 1);
  w_.Pump();
  ASSERT_EQ(page_->LearnIndex(), 2);
  EXPECT_TRUE(E()->IsLearning());
  // The label blinks while the learn waits.
  const uint32_t s0 = gui::GetStyle(Label(2)) & kGuiStyleInvertColors;
  w_.Advance(200);
  EXPECT_NE(gui::GetStyle(Label(2)) & kGuiStyleInvertColors, s0);
  SendController(74, 10);
  EXPECT_EQ(page_->LearnIndex(), -1);
  EXPECT_FALSE(E()->IsLearning());
  EXPECT_EQ(E()->GetControllerCC(2), 74);
  EXPECT_EQ(gui::GetStyle(Label(2)) & kGuiStyleInvertColors, 0u);

  // A click anywhere ends a learn; the control keeps its controller.
  QrEdAnswerMenu(ControllerPage::kCmdLearn);
  QrEdClickCentre(Control(2), 0, 1);
  ASSERT_EQ(page_->LearnIndex(), 2);
  QrEdClick(page_->Hwnd(), 5, 5);
  EXPECT_EQ(page_->LearnIndex(), -1);
  EXPECT_FALSE(E()->IsLearning());
  EXPECT_EQ(E()->GetControllerCC(2), 74);

  // A learn on another control ends the first; each keeps what it had.
  E()->SetControllerCC(5, 33);
  page_->StartLearn(2);
  page_->StartLearn(5);
  EXPECT_EQ(page_->LearnIndex(), 5);
  EXPECT_EQ(E()->GetControllerCC(2), 74);
  page_->EndLearn(-1);
  EXPECT_EQ(E()->GetControllerCC(5), 33);
  // A controller taken from another control leaves that one without.
  page_->StartLearn(5);
  SendController(74, 1);
  EXPECT_EQ(E()->GetControllerCC(5), 74);
  EXPECT_EQ(E()->GetControllerCC(2), 255);
}

TEST_F(QrEdControllerTest, ControllerMenuMarksTheControllerAndSetsOrClearsIt)
{
  E()->SetControllerCC(1, 7);
  w_.Pump();
  QrEdWatchMenus();
  QrEdAnswerMenu(11 + 1);  // CC11:Expression
  QrEdClickCentre(Control(1), 0, 1);
  std::vector<QrEdMenuSeen> seen = QrEdMenusSeen();
  ASSERT_EQ(seen.size(), 1u);
  const QrEdMenuSeen& m = seen[0];
  EXPECT_EQ(m.texts[0], "Control Assignment");
  EXPECT_NE(m.flags[0] & kMfGrayed, 0u);
  EXPECT_EQ(m.texts[1], "&Controllers");
  ASSERT_EQ(m.subTexts[1].size(), 96u);
  EXPECT_EQ(m.subTexts[1][7], "CC 7:Volume");
  EXPECT_NE(m.subFlags[1][7] & kMfChecked, 0u);
  EXPECT_NE(m.subFlags[1][64] & kMfMenuBreak, 0u);
  EXPECT_NE(std::find(m.ids.begin(), m.ids.end(), ControllerPage::kCmdLearn), m.ids.end());
  EXPECT_EQ(std::find(m.ids.begin(), m.ids.end(), ControllerPage::kCmdCancelLearn), m.ids.end());
  EXPECT_EQ(E()->GetControllerCC(1), 11);
  QrEdAnswerMenu(ControllerPage::kCmdNoController);
  QrEdClickCentre(Control(1), 0, 1);
  EXPECT_EQ(E()->GetControllerCC(1), 255);
  // While this control learns, the menu offers to cancel instead.
  page_->StartLearn(1);
  OwnedMenu menu = page_->BuildControllerMenu(1);
  ASSERT_TRUE(menu);
  EXPECT_TRUE(MenuHasCommand(menu.get(), ControllerPage::kCmdCancelLearn));
  EXPECT_FALSE(MenuHasCommand(menu.get(), ControllerPage::kCmdLearn));
  page_->EndLearn(-1);
}

TEST_F(QrEdControllerTest, AssignmentMenuOffersAutomatableParametersAndAssigns)
{
  OwnedMenu menu = page_->BuildAssignMenu(4);
  ASSERT_TRUE(menu);
  auto text = [](WsHmenu m, int position) { return WsGetMenuString(m, static_cast<uint32_t>(position), kMfByPosition); };
  EXPECT_EQ(text(menu.get(), 0), "Parameter Assignment");
  // Synth1, its FX1 and FX2, a line; the same for Synth2; the mixer, the two
  // master effects, a line and Not Assigned.
  std::vector<std::string> tops;
  for (int i = 0; i < WsGetMenuItemCount(menu.get()); ++i) tops.push_back(text(menu.get(), i));
  const std::string synth1 = HostedPlugin::GetEffectName(E()->GetChainEffect(kPosSynth1));
  ASSERT_GE(tops.size(), 14u);
  EXPECT_EQ(tops[1], synth1);
  EXPECT_EQ(tops[2], "FX1");
  EXPECT_EQ(tops[3], "FX2");
  EXPECT_EQ(tops[9], "Mixer");
  EXPECT_EQ(tops[10], "Master FX1");
  EXPECT_EQ(tops[11], "Master FX2");
  EXPECT_EQ(tops.back(), "&Not Assigned");
  // The mixer's group titles stand before their first parameter.
  WsHmenu mixer = WsGetSubMenu(menu.get(), 9);
  ASSERT_TRUE(mixer);
  EXPECT_EQ(text(mixer, 0), "Synth1");
  EXPECT_NE(WsGetMenuState(mixer, 0, kMfByPosition) & kMfGrayed, 0);
  const int fader = ((kPosFaderbank1 << 8) | 1) + 1;
  ASSERT_TRUE(MenuHasCommand(mixer, fader));
  EXPECT_EQ(WsGetMenuString(mixer, fader, kMfByCommand),
            TrimBlanks(HostedPlugin::GetParameterName(E()->GetChainEffect(kPosFaderbank1), 1)));
  // Every offered parameter has a name and can be automated.
  for (int s = 1; s < WsGetMenuItemCount(menu.get()); ++s)
    if (WsHmenu sub = WsGetSubMenu(menu.get(), s))
      for (int i = 0; i < WsGetMenuItemCount(sub); ++i) {
        if (WsGetMenuState(sub, static_cast<uint32_t>(i), kMfByPosition) & (kMfGrayed | kMfSeparator)) continue;
        const int id = WsGetMenuItemID(sub, i);
        const int p = (id - 1) >> 8, k = (id - 1) & 0xFF;
        EXPECT_TRUE(HostedPlugin::CanBeAutomated(E()->GetChainEffect(p), k));
        EXPECT_FALSE(text(sub, i).empty());
      }
  // Chosen from the label's menu.
  QrEdAnswerMenu(fader);
  QrEdClickCentre(Label(4), 0, 1);
  w_.Pump();
  EXPECT_EQ(E()->GetParameterAssign(4), (ParamAssign{kPosFaderbank1, 1}));
  menu = page_->BuildAssignMenu(4);
  EXPECT_NE(WsGetMenuState(menu.get(), fader, kMfByCommand) & kMfChecked, 0);
  QrEdAnswerMenu(ControllerPage::kCmdNotAssigned);
  QrEdClickCentre(Label(4), 0, 1);
  EXPECT_FALSE(E()->GetParameterAssign(4).IsValid());
  // Without a synthesizer in Synth2 its three submenus go.
  E()->SelectSynths(SynthPair{E()->GetSynthKinds().synth1, kSynthNone});
  w_.RenderPastSwitch();
  EXPECT_EQ(WsGetMenuItemCount(page_->BuildAssignMenu(4).get()), WsGetMenuItemCount(menu.get()) - 4);
}

TEST_F(QrEdControllerTest, TempoIsTypedInBpmAndHeldToItsRange)
{
  E()->SetTempoSync(false);
  w_.Pump();
  const WsHwnd tempo = w_.Find(ControllerPage::kTempo);
  struct Case {
    const char* typed;
    float bpm;
  } cases[] = {{"120.5", 120.5f}, {"350", 300.0f}, {"15", 20.0f}, {"98", 98.0f}};
  for (const Case& c : cases) {
    TypeInto(tempo, c.typed);
    EXPECT_NEAR(E()->GetTempo(), c.bpm, 0.01f) << c.typed;
  }
  // The arrows step by whole BPM; with Ctrl they restore the program's tempo.
  QrEdClickCentre(w_.Find(ControllerPage::kTempoUp));
  w_.Pump();
  EXPECT_NEAR(E()->GetTempo(), 99.0f, 0.01f);
  QrEdClickCentre(w_.Find(ControllerPage::kTempoDown));
  QrEdClickCentre(w_.Find(ControllerPage::kTempoDown));
  w_.Pump();
  EXPECT_NEAR(E()->GetTempo(), 97.0f, 0.01f);
  QrEdClickCentre(w_.Find(ControllerPage::kTempoDown), kPlatModCtrl);
  w_.Pump();
  EXPECT_NEAR(E()->GetTempo(), E()->GetStoredTempo(), 0.01f);
  EXPECT_EQ(gui::GetValue(tempo), static_cast<int>(std::lround(E()->GetTempo() * 10.0f)));
  // Sync: the host's tempo, the field and the arrows disabled.
  QrEdClickCentre(w_.Find(ControllerPage::kSync));
  w_.Pump();
  EXPECT_TRUE(E()->GetTempoSync());
  EXPECT_FALSE(WsIsWindowEnabled(tempo));
  EXPECT_FALSE(WsIsWindowEnabled(w_.Find(ControllerPage::kTempoUp)));
  QrEdClickCentre(w_.Find(ControllerPage::kSync));
  w_.Pump();
  EXPECT_FALSE(E()->GetTempoSync());
  EXPECT_TRUE(WsIsWindowEnabled(tempo));
}

TEST_F(QrEdControllerTest, MapMenuShowsNumbersAndLoadsAndSavesMaps)
{
  const WsHwnd logo = w_.Find(ControllerPage::kLogo);
  const WsHwnd cc0 = w_.Find(ControllerPage::kCcField0);
  EXPECT_FALSE(gui::IsShown(cc0));
  QrEdWatchMenus();
  QrEdAnswerMenu(ControllerPage::kCmdShowCc);
  QrEdClickCentre(logo);
  EXPECT_TRUE(page_->ShowsControllerNumbers());
  EXPECT_TRUE(gui::IsShown(cc0));
  std::vector<QrEdMenuSeen> seen = QrEdMenusSeen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(std::count(seen[0].ids.begin(), seen[0].ids.end(), ControllerPage::kCmdHideCc), 0);
  E()->SetControllerCC(0, 21);
  w_.Pump();
  EXPECT_EQ(gui::GetText(cc0), "021");
  E()->SetControllerCC(0, -1);
  w_.Pump();
  EXPECT_EQ(gui::GetText(cc0), "---");

  // Saved and loaded through the map files.
  E()->SetControllerCC(6, 90);
  E()->SetParameterAssign(6, ParamAssign{kPosFaderbank3, 3});
  w_.Pump();
  const std::string path = w_.Folder().File("my-map");
  QrEdAnswerMenu(ControllerPage::kCmdSaveMap);
  QrEdAnswerFile(path);
  QrEdClickCentre(logo);
  ControllerCCMap cc;
  ParamAssignMap pa;
  cc.Clear();
  pa.Clear();
  ASSERT_TRUE(PlatSucceeded(ReadControllerMap(path + ".cmap", &cc, &pa)));
  EXPECT_EQ(cc.cc[6], 90);
  EXPECT_EQ(pa.pair[6], (ParamAssign{kPosFaderbank3, 3}));
  E()->SetControllerCC(6, 1);
  E()->SetParameterAssign(6, kQrUnassigned);
  w_.Pump();
  QrEdAnswerMenu(ControllerPage::kCmdLoadMap);
  QrEdAnswerFile(path + ".cmap");
  QrEdClickCentre(logo, 0, 1);
  w_.Pump();
  EXPECT_EQ(E()->GetControllerCC(6), 90);
  EXPECT_EQ(E()->GetParameterAssign(6), (ParamAssign{kPosFaderbank3, 3}));
  // A file that is no map beeps and changes nothing.
  const int beeps = WsBeepCount();
  QrEdAnswerMenu(ControllerPage::kCmdLoadMap);
  QrEdAnswerFile(w_.Folder().File("faderbank1.so"));
  QrEdClickCentre(logo);
  EXPECT_EQ(WsBeepCount(), beeps + 1);
  EXPECT_EQ(E()->GetControllerCC(6), 90);
}

// A map save that cannot be finished, under a file-size limit or on a disk
// that fills up, beeps and keeps the map file that was there.
TEST_F(QrEdControllerTest, AMapSaveThatCannotBeFinishedBeepsAndKeepsTheOldMap)
{
  const WsHwnd logo = w_.Find(ControllerPage::kLogo);
  const std::string path = w_.Folder().File("kept.cmap");
  savefail::ExpectFailedSavesKeepTheOldFile({
      path,
      [&] {
        const int beeps = WsBeepCount();
        QrEdAnswerMenu(ControllerPage::kCmdSaveMap);
        QrEdAnswerFile(path);
        QrEdClickCentre(logo);
        w_.Pump();
        return QrEdBeeps(WsBeepCount() - beeps);
      },
      [&] {
        E()->SetControllerCC(6, 90);
        w_.Pump();
      },
      QrEdBeeps(1),
  });
}

// The map save asks before it replaces the map file it writes, ".cmap"
// added to a bare name first: Cancel at the question keeps the file.
TEST_F(QrEdControllerTest, AMapSaveAsksBeforeReplacingTheFileItWrites)
{
  const WsHwnd logo = w_.Find(ControllerPage::kLogo);
  const std::string path = w_.Folder().File("mine.cmap");
  const std::vector<unsigned char> before = {'o', 'l', 'd'};
  for (const std::string& typed : {path.substr(0, path.size() - 5), path}) {
    for (bool replace : {false, true}) {
      SCOPED_TRACE(typed + (replace ? ", OK" : ", Cancel"));
      savefail::WriteAll(path, before);
      PlatHeadlessReset();
      PlatHeadlessFileAnswer a;
      a.kind = PlatHeadlessFileAnswer::kOk;
      a.name = typed;
      a.confirmOverwrite = replace;
      PlatHeadlessPushFileAnswer(a);
      QrEdAnswerMenu(ControllerPage::kCmdSaveMap);
      QrEdClickCentre(logo);
      w_.Pump();
      ASSERT_EQ(PlatHeadlessFileLog().size(), 1u);
      EXPECT_TRUE(PlatHeadlessFileLog()[0].overwriteAsked);
      ControllerCCMap cc;
      ParamAssignMap pa;
      EXPECT_EQ(savefail::ReadAll(path) == before, !replace);
      EXPECT_EQ(PlatSucceeded(ReadControllerMap(path, &cc, &pa)), replace);
    }
  }
}

}  // namespace
