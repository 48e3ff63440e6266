// The wave-sequencing synthesizer's editor in the hands of an impatient user
// (see tests/support/EditorMonkey.h): the plug-in as the product builds it, every
// page installed, a fixed set of seeds. Besides the window's order of things
// the editor promises that its pages are the window's layers (the back
// buffer first, the background next, a list above the lower page, the About
// page on top, no page left behind by a page change or a close) and that its
// own state stays in range.
//
// Longer runs: NIMBRA_MONKEY_SEED=... NIMBRA_MONKEY_STEPS=... (see the header).
#include <cmath>
#include <cstdio>
#include <set>

#include "glideformer/GFCreate.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/editor/GFLayerAbout.h"
#include "glideformer/editor/GFLayerBack.h"
#include "glideformer/editor/GFLayerList.h"
#include "glideformer/editor/GFLayerLowerLcd.h"
#include "glideformer/editor/GFLayerUpperLcd.h"
#include "glideformer/editor/GFVstEditor.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/shell/GFVst.h"
#include "tests/support/EditorMonkey.h"

namespace {

class GfEdMonkey : public monkey::Fixture {
 protected:
  void SetUp() override
  {
    PlatHeadlessReset();
    PlatClearMessageBoxLog();
    PlatHeadlessUseTestClock(true);
    AEffect* effect = GFCreatePlugin(master_.Callback());
    ASSERT_NE(effect, nullptr);
    vst_ = static_cast<CGFVst*>(AudioEffect::FromAeffect(effect));
    core_ = static_cast<CGFCore*>(vst_->GetCore());
    gf_ = static_cast<CGFVstEditor*>(vst_->getEditor());
    Begin(effect, GFCreatePlugin(master_.Callback()), kGFEditorWidth, kGFEditorHeight);
    ASSERT_FALSE(HasFatalFailure());
    // The performance's first part plays a wave sequence, so that its page
    // can be opened.
    CGFCore::Guard guard(*core_);
    CGFSynth* synth = core_->GetSynth();
    const int bank = core_->GetBank(), program = core_->GetProgram();
    synth->setPartParameter(bank, program, 0, 1, 0);
    synth->setOscParameter(synth->getPartParameter(bank, program, 0, 0, 0), 0, 0, 3, 0);
  }

  void TickEditor() override { gf_->OnIdle(); }

  // The displays and a list, where the pages are, weigh more than the panel
  // around them.
  int Weight(CVruWindowLayer* layer) override { return layer == gf_->GetBackPage() ? 1 : 3; }

  // Every page gets its share of the run: each stretch starts on one page
  // (as its button leads there).
  static constexpr int kPages[] = {kGFModeSelectPerf, kGFModeSelectPerfWrite, kGFModeEditPerf, 5, 6, 7, 8, 9, 10,
                                   11, 12, 13, 14, 15, 16, 17, 18, kGFModeEditFx, kGFModeEditWaveSeq, kGFModeGlobal};
  int Stretches() const override { return static_cast<int>(std::size(kPages)); }
  void Stretch(int index) override { gf_->RequestMode(nullptr, kPages[index % Stretches()]); }

  void CheckEditor() override
  {
    CGFLayerBase* pages[] = {gf_->GetBackPage(), gf_->GetUpperPage(), gf_->GetLowerPage(), gf_->GetListPage(),
                             gf_->GetAboutPage()};
    if (!open_) {
      EXPECT_EQ(gf_->GetLayerCount(), 0) << "layers left in a closed editor";
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pages[i], nullptr) << "page " << i << " (back, upper, lower, list, About) outlived the window";
    } else {
      CheckPages(pages);
    }
    const CGFEditorBase& e = *gf_;
    EXPECT_FALSE(e.IsModal()) << "a modal loop was left open";
    EXPECT_GE(e.mode_, 0);
    EXPECT_LT(e.mode_, kGFModeCount);
    EXPECT_NE(e.mode_, kGFModeLastPatch);
    EXPECT_TRUE(e.currentPart_ >= 0 && e.currentPart_ < 8) << e.currentPart_;
    EXPECT_TRUE(e.currentOsc_ >= 0 && e.currentOsc_ < 4) << e.currentOsc_;
    EXPECT_TRUE(e.waveSeqCurStep_ >= 0 && e.waveSeqCurStep_ < 256) << e.waveSeqCurStep_;
    EXPECT_TRUE(e.waveSeqTopStep_ >= 0 && e.waveSeqTopStep_ < 256) << e.waveSeqTopStep_;
    EXPECT_TRUE(e.waveSeqZoomLevel_ >= -3 && e.waveSeqZoomLevel_ <= 7) << e.waveSeqZoomLevel_;
    EXPECT_TRUE(std::isfinite(e.waveSeqScrollRatio_));
    EXPECT_TRUE(e.pendingListKind_ >= kGFListNone && e.pendingListKind_ <= kGFListWaveSeqWrite);
    EXPECT_TRUE(e.waveListMode_ == kGFWaveListInsert || e.waveListMode_ == kGFWaveListReplace);
    for (int s : e.shownFxType_) EXPECT_TRUE(s >= 0 && s < 56) << s;
    if (open_) modes_.insert(e.mode_);
    if (e.GetListPage()) lists_.insert(e.GetListPage()->GetKind());
    if (e.GetAboutPage()) ++aboutShown_;
  }

  // The window lists exactly its back buffer (hidden) and the editor's
  // pages, each once, all of them shown.
  void CheckPages(CGFLayerBase* const (&pages)[5])
  {
    ASSERT_NE(pages[0], nullptr);
    ASSERT_NE(pages[1], nullptr);
    ASSERT_NE(pages[2], nullptr);
    CVruWindowLayer* backBuffer = gf_->GetBackBufferLayer();
    std::set<const CVruWindowLayer*> expected{backBuffer};
    for (CGFLayerBase* p : pages)
      if (p) expected.insert(p);
    int index[5] = {-1, -1, -1, -1, -1};
    for (int i = 0; i < gf_->GetLayerCount(); ++i) {
      CVruWindowLayer* l = gf_->GetLayer(i);
      EXPECT_TRUE(expected.count(l)) << "a layer the editor does not own (a leaked page) at " << i;
      EXPECT_EQ(l->IsShown(), l != backBuffer) << "layer " << i << " shown or hidden wrongly";
      for (int p = 0; p < 5; ++p)
        if (l == pages[p]) index[p] = i;
    }
    EXPECT_EQ(static_cast<size_t>(gf_->GetLayerCount()), expected.size()) << "a page is missing from the window";
    EXPECT_EQ(index[0], 1) << "the background is not under the pages";
    if (pages[3]) {
      EXPECT_GT(index[3], index[2]) << "the list is under the lower page";
    }
    if (pages[4]) {
      EXPECT_EQ(index[4], gf_->GetLayerCount() - 1) << "the About page is not on top";
    }
  }

  void Report()
  {
    std::printf("modes reached:");
    for (int m : modes_) std::printf(" %d", m);
    std::printf("\nlists:");
    for (int k : lists_) std::printf(" %d", k);
    std::printf("\ntyping seen %d, About %d\n", typingSeen_, aboutShown_);
  }

  CGFVst* vst_ = nullptr;
  CGFCore* core_ = nullptr;
  CGFVstEditor* gf_ = nullptr;
  std::set<int> modes_;
  std::set<int> lists_;
  int aboutShown_ = 0;
};

constexpr uint64_t kSeeds[] = {0x6F1DEull, 0x51A7Eull, 0xC0FFEEull, 0x2B0B1ull};

TEST_P(GfEdMonkey, RandomInputsLeaveTheEditorAndThePlugInSound)
{
  const monkey::Settings s = monkey::ReadSettings(kSeeds, GetParam(), 500);
  if (s.skip) GTEST_SKIP() << "not run with these settings";
  Run(s);
  Report();
}

INSTANTIATE_TEST_SUITE_P(Seeds, GfEdMonkey, ::testing::Range(0, static_cast<int>(std::size(kSeeds))));

}  // namespace
