// Page switches: the product's editor has a page of its own for every patch
// mode, each page is created in its place with its title and deleted when
// the next one comes, also while another thread plays notes, changes
// programs and edits the patch the pages show. Run under AddressSanitizer
// this catches a page or control that outlives its switch; under
// ThreadSanitizer any page state touched off the editor thread.
#include <atomic>
#include <thread>

#include "GfPpFixture.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "glideformer/GFCreate.h"
#include "tests/support/TestHost.h"

using GfPpSwitch = GfPpFixture;

namespace {
template <class T>
bool Is(CGFLayerEditPatch* page)
{
  return dynamic_cast<T*>(page) != nullptr;
}
}  // namespace

TEST_F(GfPpSwitch, EveryPatchModeHasItsPageWithItsPanelAndFamily)
{
  struct Case {
    int mode;
    bool (*panel)(CGFLayerEditPatch*);
    bool modulation;
  };
  const Case cases[] = {
      {5, Is<CGFLayerEditPatchPitch>, false},  {6, Is<CGFLayerEditPatchFilter>, false},
      {7, Is<CGFLayerEditPatchAmp>, false},    {8, Is<CGFLayerEditPatchPan>, false},
      {9, Is<CGFLayerEditPatchEnv1>, false},   {10, Is<CGFLayerEditPatchLfo1>, false},
      {11, Is<CGFLayerEditPatchLfo2>, false},  {12, Is<CGFLayerEditPatchPitch>, true},
      {13, Is<CGFLayerEditPatchFilter>, true}, {14, Is<CGFLayerEditPatchAmp>, true},
      {15, Is<CGFLayerEditPatchPan>, true},    {16, Is<CGFLayerEditPatchEnv1>, true},
      {17, Is<CGFLayerEditPatchLfo1>, true},   {18, Is<CGFLayerEditPatchLfo2>, true},
  };
  for (const Case& c : cases) {
    ShowPatch(c.mode, 3, 5, 0);
    CGFLayerEditPatch* page = Page();
    ASSERT_NE(page, nullptr) << c.mode;
    EXPECT_TRUE(c.panel(page)) << c.mode;
    EXPECT_EQ(dynamic_cast<CGFEditPatchMixEnvModBase*>(page) != nullptr, c.modulation) << c.mode;
    EXPECT_EQ(dynamic_cast<CGFEditPatchMixEnvBase*>(page) != nullptr, !c.modulation) << c.mode;
    EXPECT_EQ(page->GetLeft(), kGFLowerX);
    EXPECT_EQ(page->GetTop(), kGFLowerY);
    EXPECT_EQ(page->GetWidth(), kGFLowerWidth);
    EXPECT_EQ(page->GetHeight(), kGFLowerHeight);
    EXPECT_EQ(page->GetMixEnvButton(c.modulation ? 1 : 0)->GetValue(), 1) << c.mode;
    EXPECT_EQ(page->GetMixEnvButton(c.modulation ? 0 : 1)->GetValue(), 0) << c.mode;
    EXPECT_EQ(page->GetTabButton((c.mode - 5) % 7)->GetValue(), 1) << c.mode;
    EXPECT_STREQ(upper()->GetTitle()->GetDisplayText(), CGFEditorBase::GetModeTitle(c.mode)) << c.mode;
  }
}

TEST(GfPpProductEditor, ThePlugInsEditorShowsAPatchPageForEveryPatchMode)
{
  // The editor as the plug-in builds it, in a headless host window.
  PlatHeadlessReset();
  PlatHeadlessUseTestClock(true);
  auto* core = new CGFCore();
  ASSERT_TRUE(core->IsValid());
  TestHost master;
  auto* vst = new CGFVst(master.Callback(), core);
  core->SetVst(vst);
  CGFVstEditor* editor = GFCreateEditor(vst);
  ASSERT_NE(editor, nullptr);
  vst->AttachEditor(editor, editor);
  AEffect* effect = vst->getAeffect();
  PlatWindowHandle host = PlatHeadlessCreateHostWindow(792, 452);
  ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f), 1);
  for (int mode = 1; mode <= 21; ++mode) {
    editor->RequestMode(nullptr, mode);
    PlatHeadlessAdvance(16);
    editor->OnIdle();
    const bool patchPage = dynamic_cast<CGFLayerEditPatch*>(editor->GetLowerPage()) != nullptr;
    // Mode 4 stands for the last patch page shown.
    EXPECT_EQ(patchPage, mode >= 4 && mode <= 18) << mode;
  }
  effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
  delete vst;
  PlatHeadlessDestroyHostWindow(host);
  PlatHeadlessUseTestClock(false);
  PlatHeadlessReset();
}

TEST_F(GfPpSwitch, PagesOfAllModesComeAndGoWhileNotesPlayAndThePatchChanges)
{
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};
  std::thread host([&] {
    float buffers[4][64] = {};
    float* outs[4] = {buffers[0], buffers[1], buffers[2], buffers[3]};
    for (int i = 0; !stop.load(); ++i) {
      const int note = 40 + i % 40;
      core_->MidiIn(0x90, note, 90, 0);
      core_->MidiIn(0xB0, 1, i % 128, 0);
      core_->ProcessReplacing(nullptr, outs, 64);
      core_->MidiIn(0x80, note, 0, 0);
      if (i % 9 == 0) core_->SetProgram(i % 3, 0);
      // The patch the pages show, edited from elsewhere as a host's
      // automation or a second editor would.
      // Part 0 stands for the part shown: the editor's current part is the
      // editor thread's own and is not read here.
      if (i % 4 == 0 || i % 5 == 0) {
        CGFCore::Guard guard(*core_);
        const int b = core_->GetBank(), p = core_->GetProgram();
        const int bank = synth()->getPartParameter(b, p, 0, 0, 0);
        const int number = synth()->getPartParameter(b, p, 0, 1, 0);
        if (i % 4 == 0) synth()->setPatchParameter(bank, number, kPatchStructure, i % 3);
        if (i % 5 == 0) synth()->setOscParameter(bank, number, i % 4, 72, i % 100);
      }
      rounds.fetch_add(1);
    }
  });
  ShowPatch(5, 3, 5, 0);
  for (int step = 0; step < 21 * 6; ++step) {
    const int mode = 1 + step % 21;
    editor_->RequestMode(nullptr, mode);
    Tick();
    if (CGFLayerEditPatch* page = Page()) {
      // A little input on every patch page: a row, the graph, a tab body field.
      Click(WX(200), WY(87 + 12 * (step % 4) + 5));
      Press(WX(423), WY(80));
      Move(WX(430 + step % 20), WY(70));
      Release(WX(430 + step % 20), WY(70));
      if (step % 3 == 0) {
        editor_->RequestListLayer(GFListRequest{page, kGFListWaveSeq, 11, 3, 516, 40, {2, 2, 0}});
        Tick();
      }
    }
    Tick();
  }
  while (rounds.load() < 100) Tick();
  stop.store(true);
  host.join();
  Ticks(3);
  ASSERT_NE(lower(), nullptr);
}
