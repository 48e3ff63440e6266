// The editor object: its window inside the host's, the layout of the header
// and the mode pages, the knob mode, key delivery and idle time; the header
// page with its mode buttons, settings menu and status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "quorumrack/editor/MenuSkin.h"
#include "quorumrack/host/QrHostedPlugin.h"
#include "tests/quorumrack_editor/QrEdFixture.h"

namespace {

WsSize EditorSize(QrEdWorld& w)
{
  ERect* r = nullptr;
  w.Dispatch(effEditGetRect, 0, 0, &r);
  return r ? WsSize{r->right - r->left, r->bottom - r->top} : WsSize{};
}

WsSize WindowSize(WsHwnd h)
{
  WsRect r;
  WsGetClientRect(h, &r);
  return WsSize{r.Width(), r.Height()};
}

TEST(QrEdEditor, OpensInTheHostsWindowWithTheHeaderAndThePerformancePage)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w;
  ASSERT_TRUE(w.Ok());
  EXPECT_NE(w.Effect()->flags & effFlagsHasEditor, 0);
  QuorumrackEditor* e = w.Editor();
  ASSERT_TRUE(e->Hwnd());
  EXPECT_EQ(WsGetClassName(e->Hwnd()), "quor_editor");
  EXPECT_EQ(EditorSize(w).cx, 800);
  EXPECT_EQ(EditorSize(w).cy, 560);
  ASSERT_TRUE(e->Header().Hwnd());
  ASSERT_TRUE(e->Performance().Hwnd());
  EXPECT_EQ(WindowSize(e->Header().Hwnd()).cy, 20);
  EXPECT_EQ(gui::RectIn(e->Performance().Hwnd(), e->Hwnd()).top, 20);
  EXPECT_FALSE(e->Instrument(0).Hwnd());
  EXPECT_FALSE(e->Combination().Hwnd());
  // A second open changes nothing.
  const WsHwnd before = e->Hwnd();
  EXPECT_EQ(w.Dispatch(effEditOpen, 0, 0, w.HostHandle()), 1);
  w.Pump();
  EXPECT_EQ(e->Hwnd(), before);
  // A host that sizes the editor is held to the editor's size.
  WsSetWindowPos(e->Hwnd(), nullptr, 0, 0, 300, 200, kSwpNoMove | kSwpNoZOrder);
  EXPECT_EQ(WindowSize(e->Hwnd()).cx, 800);
  EXPECT_EQ(WindowSize(e->Hwnd()).cy, 560);
  w.Close();
  EXPECT_FALSE(e->Hwnd());
  EXPECT_FALSE(e->isOpen());
  EXPECT_TRUE(w.Open());
  EXPECT_TRUE(e->Performance().Hwnd());
}

TEST(QrEdEditor, LaysOutThePageOfEachModeAndItsFolds)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w;
  ASSERT_TRUE(w.Ok());
  QuorumrackEditor* e = w.Editor();
  QuorumrackEffect* engine = w.Engine();
  engine->SetPanelOpen(0, false);
  w.Pump();
  EXPECT_EQ(EditorSize(w).cy, 20 + 540 - 66);
  engine->SetControlPanelOpen(0, false);
  w.Pump();
  EXPECT_EQ(EditorSize(w).cy, 20 + 248);
  EXPECT_EQ(WindowSize(e->Hwnd()).cy, 20 + 248);
  EXPECT_EQ(WindowSize(e->Performance().Hwnd()).cy, 248);

  ASSERT_NE(engine->GetSynthKinds().synth1, kSynthNone);
  engine->SetMode(kModeInstrument1);
  w.Pump();
  EXPECT_FALSE(e->Performance().Hwnd());
  ASSERT_TRUE(e->Instrument(0).Hwnd());
  EXPECT_EQ(WsGetClassName(e->Instrument(0).Hwnd()), "quor_editorinst");
  EXPECT_EQ(EditorSize(w).cy, 560);
  EXPECT_EQ(e->Header().Hwnd() != nullptr, true);
  engine->SetPanelOpen(1, false);
  w.Pump();
  EXPECT_EQ(EditorSize(w).cy, 20 + 474);
  // The other part's page keeps its own fold.
  engine->SetMode(kModeInstrument2);
  w.Pump();
  EXPECT_FALSE(e->Instrument(0).Hwnd());
  ASSERT_TRUE(e->Instrument(1).Hwnd());
  EXPECT_EQ(EditorSize(w).cy, 560);
  engine->SetMode(kModeCombination);
  w.Pump();
  ASSERT_TRUE(e->Combination().Hwnd());
  EXPECT_FALSE(e->Instrument(1).Hwnd());
  EXPECT_EQ(EditorSize(w).cy, 560);
  EXPECT_EQ(e->PageSize(7).cx, 0);
  EXPECT_EQ(e->PageSize(-1).cy, 0);
  engine->SetMode(kModePerformance);
  w.Pump();
  EXPECT_EQ(EditorSize(w).cy, 20 + 248);
}

// Records the editor window's positioning flags.
std::vector<uint32_t>& PositionFlags()
{
  static std::vector<uint32_t> flags;
  return flags;
}
WsResult RecordPositions(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l, uintptr_t, uintptr_t)
{
  if (msg == kWmWindowPosChanged) PositionFlags().push_back(reinterpret_cast<const WsWindowPos*>(l)->flags);
  return WsDefSubclassProc(h, msg, w, l);
}

int BlackRows(PlatWindowHandle host)
{
  int width = 0, height = 0;
  const std::vector<uint32_t> px = PlatHeadlessScreenshot(host, &width, &height);
  int rows = 0;
  for (int y = 0; y < height; ++y) {
    bool black = true;
    for (int x = 0; x < width && black; ++x) black = (px[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == 0;
    rows += black;
  }
  return rows;
}

TEST(QrEdEditor, AFoldIsLaidOutHiddenAndShownWholeWhateverTheHostDoesWithItsWindow)
{
  QRED_NEED_RESOURCES();
  // A host that answers yes to a new size and leaves its window as it was,
  // and one that answers no: either way the host's window ends at the
  // editor's size, and nothing of it stays unpainted.
  for (VstIntPtr answer : {1, 0}) {
    SCOPED_TRACE(answer);
    QrEdWorld w;
    ASSERT_TRUE(w.Ok());
    w.host.answers[audioMasterSizeWindow] = answer;
    QuorumrackEditor* e = w.Editor();
    ASSERT_TRUE(WsSetWindowSubclass(e->Hwnd(), &RecordPositions, 1, 0));
    PositionFlags().clear();
    QrEdClickCentre(w.Find(PerformancePage::kStripFold));
    w.Pump();
    ASSERT_EQ(EditorSize(w).cy, 20 + 540 - 66);
    ASSERT_EQ(w.host.SizesAsked().size(), 1u);
    EXPECT_EQ(w.host.SizesAsked()[0], std::make_pair(800, 494));
    // Hidden first, shown last.
    ASSERT_GE(PositionFlags().size(), 2u);
    EXPECT_NE(PositionFlags().front() & kSwpHideWindow, 0u);
    EXPECT_NE(PositionFlags().back() & kSwpShowWindow, 0u);
    EXPECT_TRUE(WsIsWindowVisible(e->Hwnd()));
    int width = 0, height = 0;
    PlatHeadlessWindowOf(w.HostHandle())->GetClientSize(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 494);
    EXPECT_EQ(BlackRows(w.HostHandle()), 0);
    // Unfolded again: the same way back.
    QrEdClickCentre(w.Find(PerformancePage::kStripFold));
    w.Pump();
    PlatHeadlessWindowOf(w.HostHandle())->GetClientSize(&width, &height);
    EXPECT_EQ(height, 560);
    EXPECT_EQ(BlackRows(w.HostHandle()), 0);
    WsRemoveWindowSubclass(e->Hwnd(), &RecordPositions, 1);
  }
}

TEST(QrEdEditor, WhenTheHostRefusesANewSizeEveryWindowUpToItsFrameTakesTheChange)
{
  QRED_NEED_RESOURCES();
  // The host's frame, and inside it the window the editor opens in.
  QrEdWorld w(QrEdRealFolder(), /*open=*/false);
  ASSERT_TRUE(w.Ok());
  const PlatWindowHandle frame = PlatHeadlessCreateHostWindow(900, 700);
  PlatNativeWindow* inner = PlatCreateChildWindow(frame, 50, 40, 800, 560, nullptr);
  ASSERT_TRUE(inner);
  ASSERT_EQ(w.Dispatch(effEditOpen, 0, 0, inner->Handle()), 1);
  w.Pump();
  w.Engine()->SetControlPanelOpen(0, false);
  w.Pump();
  int width = 0, height = 0;
  inner->GetClientSize(&width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 560 - 226);
  PlatHeadlessWindowOf(frame)->GetClientSize(&width, &height);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 700 - 226);
  w.Close();
  delete inner;
  PlatHeadlessDestroyHostWindow(frame);
}

TEST(QrEdEditor, KnobModeReachesEveryKnobAndIgnoresUnknownModes)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w;
  ASSERT_TRUE(w.Ok());
  QuorumrackEditor* e = w.Editor();
  EXPECT_EQ(e->KnobMode(), 2);
  const WsHwnd knob = w.Find(10358);
  ASSERT_TRUE(knob);
  EXPECT_EQ(gui::GetStyle(knob) & 3u, 2u);
  EXPECT_EQ(w.Dispatch(effSetEditKnobMode, 0, 0), 1);
  EXPECT_EQ(e->KnobMode(), 0);
  EXPECT_EQ(gui::GetStyle(knob) & 3u, 0u);
  EXPECT_EQ(gui::GetStyle(w.Find(10390)) & 3u, 0u);  // a mixer knob too
  w.Dispatch(effSetEditKnobMode, 0, 5);
  EXPECT_EQ(e->KnobMode(), 0);
  w.Dispatch(effSetEditKnobMode, 0, 1);
  EXPECT_EQ(gui::GetStyle(knob) & 3u, 1u);
}

TEST(QrEdEditor, KeysGoToTheFocusedControlWhenItAsksForThem)
{
  struct Case {
    uint32_t message;
    int vk;
    WsResult code;
    bool delivered;
  } cases[] = {
      {kWmKeyDown, kVkTab, kDlgcWantTab, true},        {kWmKeyDown, kVkTab, kDlgcWantArrows, false},
      {kWmKeyDown, kVkDelete, kDlgcHasSetSel, true},   {kWmKeyDown, kVkBack, kDlgcWantChars, false},
      {kWmKeyDown, kVkSpace, kDlgcButton, true},       {kWmKeyDown, kVkSpace, kDlgcWantArrows, false},
      {kWmKeyDown, kVkReturn, kDlgcWantAllKeys, true}, {kWmKeyDown, kVkReturn, kDlgcWantChars, false},
      {kWmKeyUp, kVkLeft, kDlgcWantArrows, true},      {kWmKeyDown, kVkNext, kDlgcHasSetSel, true},
      {kWmKeyDown, 'A', kDlgcWantChars, true},         {kWmKeyDown, '5', kDlgcWantArrows, false},
      {kWmKeyDown, 0x61, kDlgcWantChars, true},        {kWmKeyDown, kVkF1, kDlgcWantAllKeys, false},
      {kWmChar, 'x', kDlgcWantChars, true},            {kWmChar, 'x', kDlgcWantArrows, false},
      {kWmMouseMove, 0, kDlgcWantAllKeys, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QuorumrackEditor::WantsKey(c.message, c.vk, c.code), c.delivered) << c.message << " " << c.vk;

  // Typed into the program name through the editor's routing.
  QRED_NEED_RESOURCES();
  QrEdWorld w;
  ASSERT_TRUE(w.Ok());
  EXPECT_TRUE(KeyboardHook::Installed());
  const WsHwnd name = w.Find(10265);
  ASSERT_TRUE(name);
  QrEdClickCentre(name);
  if (WsGetFocus() != name) WsSetFocus(name);
  QrEdType(name, "Warm");
  QrEdKey(name, kVkReturn);
  QrEdChar(name, 13);
  w.Pump();
  EXPECT_EQ(HostedPlugin::GetProgramName(w.Effect()), "Warm");
}

TEST(QrEdEditor, IdleRunsOnTheEditorsTimerUntilTheHostGivesIdleTime)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w;
  ASSERT_TRUE(w.Ok());
  QuorumrackEditor* e = w.Editor();
  EXPECT_TRUE(e->IdleTimerRunning());
  // The mixer polls the meters in its idle pass: audio makes them move.
  w.SendMidi(0x90, 60, 110);
  w.Render(4096);
  w.Advance(200);
  const WsHwnd meter = w.Find(10398);
  ASSERT_TRUE(meter);
  EXPECT_GT(gui::GetValue(meter), 0);
  w.Dispatch(effEditIdle);
  w.Pump();
  EXPECT_FALSE(e->IdleTimerRunning());
}

// ---------------------------------------------------------------------------
// Header.

TEST(QrEdHeader, ModeButtonsFollowTheEngineAndItsSynths)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w;
  ASSERT_TRUE(w.Ok());
  QuorumrackEffect* engine = w.Engine();
  const WsHwnd perf = w.Find(HeaderPage::kPerformanceButton);
  const WsHwnd inst2 = w.Find(HeaderPage::kInstrument2Button);
  const WsHwnd comb = w.Find(HeaderPage::kCombinationButton);
  ASSERT_TRUE(perf && inst2 && comb);
  EXPECT_EQ(gui::GetValue(perf), 1);
  EXPECT_EQ(gui::GetFrame(perf), 0);
  EXPECT_EQ(gui::GetFrame(comb), 1);
  const SynthPair kinds = engine->GetSynthKinds();
  EXPECT_EQ(gui::GetFrame(inst2), kinds.synth2 + 2);
  EXPECT_TRUE(gui::IsShown(w.Find(HeaderPage::kSettingsButton)));
  EXPECT_FALSE(gui::IsShown(w.Find(HeaderPage::kStatusText)));

  // No synthesizer in Synth2: its button is disabled and shows frame 2.
  engine->SelectSynths(SynthPair{kinds.synth1, kSynthNone});
  w.RenderPastSwitch();
  EXPECT_EQ(gui::GetFrame(inst2), 2);
  EXPECT_FALSE(WsIsWindowEnabled(inst2));
  engine->SelectSynths(SynthPair{kinds.synth1, kSynthCorvane});
  w.RenderPastSwitch();
  EXPECT_EQ(gui::GetFrame(inst2), 4);
  EXPECT_TRUE(WsIsWindowEnabled(inst2));

  // A click changes the mode; the status shows the program on other pages.
  engine->SelectProgram(5, true);
  w.RenderPastSwitch();
  QrEdClickCentre(comb);
  w.Pump();
  EXPECT_EQ(engine->GetMode(), kModeCombination);
  const WsHwnd status = w.Find(HeaderPage::kStatusText);
  EXPECT_TRUE(gui::IsShown(status));
  EXPECT_FALSE(gui::IsShown(w.Find(HeaderPage::kSettingsButton)));
  EXPECT_EQ(gui::GetText(status).substr(0, 4), "005:");
  EXPECT_EQ(gui::GetValue(comb), 1);
  EXPECT_EQ(gui::GetValue(perf), 0);
}

TEST(QrEdHeader, SettingsMenuTogglesEachSwitchFromEitherButton)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w;
  ASSERT_TRUE(w.Ok());
  HostSettings* raw = nullptr;
  w.Engine()->GetSettings(&raw);
  PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
  ASSERT_TRUE(settings);
  const WsHwnd button = w.Find(HeaderPage::kSettingsButton);
  QrEdWatchMenus();
  const bool tip = settings->GetEnableMixerTip();
  const int beeps = WsBeepCount();
  QrEdAnswerMenu(HeaderPage::kCmdMixerTip);
  QrEdClickCentre(button);
  EXPECT_EQ(settings->GetEnableMixerTip(), !tip);
  w.Pump();
  EXPECT_EQ(WsBeepCount(), beeps);  // settings that can be saved say nothing
  // The right button opens the same menu; the marks show the switches.
  QrEdAnswerMenu(HeaderPage::kCmdGradient);
  const bool gradient = settings->GetEnableGradient();
  QrEdClickCentre(button, 0, 1);
  w.Pump();
  EXPECT_EQ(settings->GetEnableGradient(), !gradient);
  const std::vector<QrEdMenuSeen> seen = QrEdMenusSeen();
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(seen[1].ids.size(), 6u);
  EXPECT_EQ(seen[1].ids[2], HeaderPage::kCmdMixerTip);
  EXPECT_EQ((seen[1].flags[2] & kMfChecked) != 0, !tip);
  EXPECT_EQ(seen[1].ids[5], HeaderPage::kCmdAbout);
  // The menu skin follows the settings the engine reports.
  EXPECT_EQ(MenuSkinHook::Gradient(), !gradient);
  QrEdAnswerMenu(HeaderPage::kCmdKeyEvents);
  QrEdClickCentre(button);
  w.Pump();
  EXPECT_EQ(KeyboardHook::Enabled(), settings->GetEnableKeyEvents());
  EXPECT_EQ(KeyboardHook::Installed(), settings->GetEnableKeyEvents());
}

// The settings are saved when the rack goes, with nobody left to tell: a
// change made where they cannot be saved (neither beside the library nor in
// the user's folder; here both lie below a plain file, which refuses root
// too) beeps as the editor's failed commands do, once.
TEST(QrEdHeader, ASettingsChangeThatCannotBeSavedBeepsOnce)
{
  QRED_NEED_RESOURCES();
  char folder[] = "/tmp/qred-settings-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string plain = std::string(folder) + "/plain";
  std::ofstream(plain).put('\n');
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string keptConfig = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", (plain + "/config").c_str(), 1);
  {
    // The process's settings, made first, are the ones the engine gets.
    HostSettings* raw = nullptr;
    ASSERT_EQ(HostSettings::Get(plain + "/Quorumrack.so.settings", &raw), kPlatOk);
    PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
    QrEdWorld w;
    ASSERT_TRUE(w.Ok());
    const WsHwnd button = w.Find(HeaderPage::kSettingsButton);
    const int beeps = WsBeepCount();
    for (int command : {HeaderPage::kCmdMixerTip, HeaderPage::kCmdGradient}) {
      QrEdAnswerMenu(command);
      QrEdClickCentre(button);
      w.Pump();
    }
    EXPECT_EQ(QrEdBeeps(WsBeepCount() - beeps), "1 beep");
  }
  EXPECT_NE(HostSettings::LastReport().find("could not be saved"), std::string::npos) << HostSettings::LastReport();
  if (oldConfig)
    setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  std::remove(plain.c_str());
  rmdir(folder);
}

}  // namespace
