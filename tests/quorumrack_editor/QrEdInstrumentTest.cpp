// The pages with hosted editors: the Instrument pages (the synthesizer's
// editor, and the insert effects' editors in a foldable strip), the
// Combination page (the MIDI filter's editor) and the Performance page's
// master effects. The effects are the test plug-in with an editor of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/gui/headless.h"
#include "quorumrack/editor/GuiPluginFrame.h"
#include "tests/quorumrack_editor/QrEdFixture.h"

namespace {

GuiPluginFrame* Frame(WsHwnd h) { return dynamic_cast<GuiPluginFrame*>(GuiControlOf(h)); }

// The hosted editor's own native window, a child of the frame's.
PlatNativeWindow* HostedWindow(GuiPluginFrame* frame)
{
  const std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(WsGetNativeHandle(frame->Hwnd()));
  return kids.size() == 1 ? kids[0] : nullptr;
}

// Whether the host's window shows colour at (x, y) of a window of the
// editor, once the hosted editor has had its idle time. The hosted editor
// draws on its own thread and its library's real clock, so this waits for
// it (up to a safety limit).
bool ShowsColour(QrEdWorld& w, WsHwnd window, int x, int y, uint32_t colour)
{
  const WsRect at = gui::RectIn(window, w.Editor()->Hwnd());
  for (int i = 0; i < 400; ++i) {
    w.Editor()->idle();
    w.Advance(16);
    if (GuiPluginFrame* frame = Frame(window))
      if (PlatNativeWindow* hosted = HostedWindow(frame)) PlatHeadlessSync(hosted);
    int sw = 0, sh = 0;
    const std::vector<uint32_t> shot = PlatHeadlessScreenshot(w.HostHandle(), &sw, &sh);
    const int px = at.left + x, py = at.top + y;
    if (px < sw && py < sh && (shot[static_cast<size_t>(py) * static_cast<size_t>(sw) + static_cast<size_t>(px)] & 0xFFFFFFu) == colour)
      return true;
    usleep(5000);
  }
  return false;
}

TEST(QrEdInstrument, InsertEditorsShowWhileTheStripIsOpen)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w(QrEdRealFolder(/*swatchEffects=*/true));
  ASSERT_TRUE(w.Ok());
  QuorumrackEffect* engine = w.Engine();
  ASSERT_NE(engine->GetSynthKinds().synth2, kSynthNone);
  engine->SetMode(kModeInstrument2);
  w.Pump();
  InstrumentPage& page = w.Editor()->Instrument(1);
  ASSERT_TRUE(page.Hwnd());
  GuiPluginFrame* synth = Frame(w.Find(InstrumentPage::kSynthFrame));
  GuiPluginFrame* fx1 = Frame(w.Find(InstrumentPage::kFx1Frame));
  GuiPluginFrame* fx2 = Frame(w.Find(InstrumentPage::kFx2Frame));
  ASSERT_TRUE(synth && fx1 && fx2);
  EXPECT_EQ(synth->Effect(), engine->GetChainEffect(kPosSynth2));
  EXPECT_EQ(fx1->Effect(), engine->GetChainEffect(kPosSynth2Fx1));
  EXPECT_EQ(fx2->Effect(), engine->GetChainEffect(kPosSynth2Fx2));
  EXPECT_TRUE(fx1->EditorOpen());
  EXPECT_TRUE(fx2->EditorOpen());
  // The effect's own editor sits in the frame, sized to it.
  WsRect r;
  WsGetClientRect(fx1->Hwnd(), &r);
  EXPECT_EQ(r.Width(), 96);
  EXPECT_EQ(r.Height(), 64);
  // Its pixels show in the host's window (the swatch's blue).
  EXPECT_TRUE(ShowsColour(w, fx1->Hwnd(), 20, 20, 0x2040C0u));

  // Folded: 66 pixels less, the effects' editors closed; open again, reopened.
  QrEdClickCentre(w.Find(InstrumentPage::kFold));
  w.Pump();
  EXPECT_FALSE(engine->GetPanelOpen(2));
  EXPECT_TRUE(engine->GetPanelOpen(1));
  EXPECT_EQ(page.Size().cy, 474);
  EXPECT_FALSE(fx1->Effect());
  EXPECT_FALSE(gui::IsShown(fx1->Hwnd()));
  EXPECT_TRUE(gui::IsShown(w.Find(InstrumentPage::kFolded)));
  QrEdClickCentre(w.Find(InstrumentPage::kFold));
  w.Pump();
  EXPECT_TRUE(fx1->EditorOpen());
  EXPECT_TRUE(fx2->EditorOpen());
  // A new synthesizer for the part reaches the frame at the next layout.
  engine->SelectSynths(SynthPair{engine->GetSynthKinds().synth1, kSynthRv70});
  w.RenderPastSwitch();
  EXPECT_EQ(synth->Effect(), engine->GetChainEffect(kPosSynth2));
  // Leaving the page closes its editors.
  engine->SetMode(kModeCombination);
  w.Pump();
  EXPECT_FALSE(page.Hwnd());
  GuiPluginFrame* filter = Frame(w.Find(CombinationPage::kFilterFrame));
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->Effect(), engine->GetChainEffect(kPosNotesieve));
}

TEST(QrEdInstrument, MasterEffectEditorsShowOnThePerformancePage)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w(QrEdRealFolder(/*swatchEffects=*/true));
  ASSERT_TRUE(w.Ok());
  GuiPluginFrame* m1 = Frame(w.Find(PerformancePage::kMasterFx1));
  GuiPluginFrame* m2 = Frame(w.Find(PerformancePage::kMasterFx2));
  ASSERT_TRUE(m1 && m2);
  EXPECT_TRUE(m1->EditorOpen());
  EXPECT_EQ(m2->Effect(), w.Engine()->GetChainEffect(kPosMasterFx2));
  // A click in the hosted editor reaches it (the swatch turns amber).
  EXPECT_TRUE(ShowsColour(w, m1->Hwnd(), 30, 30, 0x2040C0u));
  PlatNativeWindow* hosted = HostedWindow(m1);
  ASSERT_TRUE(hosted);
  PlatHeadlessClick(hosted, 0, 30, 30);
  EXPECT_TRUE(ShowsColour(w, m1->Hwnd(), 30, 30, 0xE0A020u));
  // Folding the strip closes them.
  w.Engine()->SetPanelOpen(0, false);
  w.Pump();
  EXPECT_FALSE(m1->EditorOpen());
  EXPECT_FALSE(m2->Effect());
}

}  // namespace
