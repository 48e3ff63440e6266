// The six-voice synthesizer's editor in the hands of an impatient user (see
// tests/support/EditorMonkey.h): the plug-in as the library builds it, its panel
// editor attached, a fixed set of seeds. Besides the window's order of
// things the editor promises one panel of a known view at the bottom, the
// program list, the footer, the tool tip and the About layer above it in that
// order, nothing else in the window, and no layer left behind by a view
// change or a close.
//
// Longer runs: NIMBRA_MONKEY_SEED=... NIMBRA_MONKEY_STEPS=... (see the header).
#include <cstdio>
#include <set>

#include "corvane/editor/CCorvaneVstEditor.h"
#include "corvane/editor/CZ4417AboutLayer.h"
#include "corvane/editor/CZ4417FooterLayer.h"
#include "corvane/editor/CZ4417LayerBase.h"
#include "corvane/editor/CZ4417ToolTipLayer.h"
#include "corvane/plugin/CorvaneVst.h"
#include "tests/support/EditorMonkey.h"

namespace {

AEffect* Create(audioMasterCallback master)
{
  auto* vst = new CCorvaneVst(master);
  if (!CzAttachCorvaneEditor(vst)) {
    delete vst;
    return nullptr;
  }
  return vst->getAeffect();
}

class CzEdMonkey : public monkey::Fixture {
 protected:
  void SetUp() override
  {
    PlatHeadlessReset();
    PlatClearMessageBoxLog();
    PlatHeadlessUseTestClock(true);
    AEffect* effect = Create(master_.Callback());
    ASSERT_NE(effect, nullptr);
    cz_ = static_cast<CCorvaneVstEditor*>(static_cast<AudioEffect*>(effect->object)->getEditor());
    Begin(effect, Create(master_.Callback()), CCorvaneVstEditor::kWidth, CCorvaneVstEditor::kHeight);
  }

  void TickEditor() override { cz_->OnUpdateTick(); }

  // The panel holds most controls; the footer leads to the other views and
  // the list.
  int Weight(CVruWindowLayer* layer) override { return layer == cz_->GetPanelLayer() ? 4 : 2; }

  // Each stretch starts on a view, now and then with the list or the About
  // layer asked for.
  int Stretches() const override { return 12; }
  void Stretch(int index) override
  {
    cz_->RequestView(index % 3);
    if (index % 4 == 1) cz_->OpenProgramList(index % 8 == 1 ? 0 : 1);
    if (index % 6 == 5) cz_->SetAboutWanted(true);
  }

  void CheckEditor() override
  {
    CVruWindowLayer* layers[] = {cz_->GetPanelLayer(), cz_->GetProgListLayer(), cz_->GetFooterLayer(),
                                 cz_->GetToolTipLayer(), cz_->GetAboutLayer()};
    if (!open_) {
      EXPECT_EQ(cz_->GetLayerCount(), 0) << "layers left in a closed editor";
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(layers[i], nullptr) << "layer " << i << " (panel, list, footer, tool tip, About) outlived the window";
      return;
    }
    const int view = cz_->GetCurrentView();
    EXPECT_TRUE(view == kCzViewMain || view == kCzViewEdit || view == kCzViewGlobal) << view;
    views_.insert(view);
    ASSERT_NE(layers[0], nullptr) << "no panel";
    ASSERT_NE(layers[2], nullptr) << "no footer";
    ASSERT_NE(layers[3], nullptr) << "no tool tip layer";
    CVruWindowLayer* backBuffer = cz_->GetBackBufferLayer();
    std::set<const CVruWindowLayer*> expected{backBuffer};
    for (CVruWindowLayer* l : layers)
      if (l) expected.insert(l);
    int index[5] = {-1, -1, -1, -1, -1};
    for (int i = 0; i < cz_->GetLayerCount(); ++i) {
      CVruWindowLayer* l = cz_->GetLayer(i);
      EXPECT_TRUE(expected.count(l)) << "a layer the editor does not own (a leaked panel) at " << i;
      if (l == backBuffer) {
        EXPECT_FALSE(l->IsShown()) << "the back buffer is shown";
      } else if (l != layers[3]) {
        EXPECT_TRUE(l->IsShown()) << "layer " << i << " hidden";
      }
      for (int k = 0; k < 5; ++k)
        if (l == layers[k]) index[k] = i;
    }
    EXPECT_EQ(static_cast<size_t>(cz_->GetLayerCount()), expected.size()) << "a layer is missing from the window";
    int below = 0;
    for (int k = 0; k < 5; ++k) {
      if (!layers[k]) continue;
      EXPECT_GT(index[k], below) << "layer " << k << " (panel, list, footer, tool tip, About) out of order";
      below = index[k];
    }
    if (layers[1]) ++listShown_;
    if (layers[4]) ++aboutShown_;
  }

  void Report()
  {
    std::printf("views reached:");
    for (int v : views_) std::printf(" %d", v);
    std::printf("\nlist %d, About %d, typing seen %d\n", listShown_, aboutShown_, typingSeen_);
  }

  CCorvaneVstEditor* cz_ = nullptr;
  std::set<int> views_;
  int listShown_ = 0;
  int aboutShown_ = 0;
};

constexpr uint64_t kSeeds[] = {0xC0A1Eull, 0x5EEDull, 0xBADC0DEull, 0x7A11ull};

TEST_P(CzEdMonkey, RandomInputsLeaveTheEditorAndThePlugInSound)
{
  const monkey::Settings s = monkey::ReadSettings(kSeeds, GetParam(), 500);
  if (s.skip) GTEST_SKIP() << "not run with these settings";
  Run(s);
  Report();
}

INSTANTIATE_TEST_SUITE_P(Seeds, CzEdMonkey, ::testing::Range(0, static_cast<int>(std::size(kSeeds))));

}  // namespace
