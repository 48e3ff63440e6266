// The fourteen patch pages against their recorded summaries (controls, grid
// labels, pixels), on a four-oscillator patch of the test's own banks with a
// mix envelope, its modulation and a selected point; the write list and the
// wave-sequence list over the patch page; the pitch page of a one-oscillator
// patch and of a part without a patch. With GF_SCREENS_DIR set every screen
// is also written as a PNG file (scripts/demo does that); GF_UPDATE_GOLDEN=1
// records the summaries anew.
#include <string>

#include "../glideformer_editor/GfEdPageSummary.h"
#include "GfPpFixture.h"

namespace {

const char* const kTabs[7] = {"pitch", "filter", "amp", "pan", "env1", "lfo1", "lfo2"};

class GfPpPages : public GfPpFixture {
 protected:
  void SetUp() override
  {
    GfPpFixture::SetUp();
    GfEdLoadSceneBanks(core_, effect_);
    GFSelectPerformance(core_, 0, 0);
    Ticks(2);
    // Part 0 plays RAM1 patch 5 with four oscillators: a wave sequence on A,
    // ROM waves on B to D at their own levels; oscillator C muted.
    SetPart(0, 0, 0);
    SetPart(0, 1, 5);
    SetPatch(kPatchStructure, 2);
    SetPatch(25, 1);  // hard sync
    SetOsc(0, 2, 0);
    SetOsc(0, 3, 3);
    const int waves[4] = {0, 120, 260, 401};
    for (int osc = 1; osc < 4; ++osc) {
      SetOsc(osc, 2, 10);
      SetOsc(osc, 3, waves[osc]);
    }
    for (int osc = 0; osc < 4; ++osc) SetOsc(osc, 72, 99 - 17 * osc);
    synth()->setOscMuteMask(0x4);
    // A mix-envelope path through the four corners, looping, and its
    // modulation on both axes.
    const int xs[5] = {127, 0, 127, 254, 127}, ys[5] = {127, 127, 0, 127, 254};
    for (int p = 0; p < 5; ++p) {
      SetPatch(4 + p, xs[p]);
      SetPatch(9 + p, ys[p]);
    }
    for (int t = 0; t < 4; ++t) SetPatch(t, 20 + 15 * t);
    SetPatch(14, 12);
    SetPatch(15, 4);
    const int mod[8] = {4, 64, 9, -40, 6, 127, 2, -127};
    for (int i = 0; i < 8; ++i) SetPatch(16 + i, mod[i]);
    // The envelopes and the pitch ramp of oscillator A.
    const int amp[8] = {99, 80, 60, 40, 10, 25, 40, 30};  // levels 37..40, times 33..36
    for (int i = 0; i < 4; ++i) {
      SetOsc(0, 37 + i, amp[i]);
      SetOsc(0, 33 + i, amp[4 + i]);
    }
    SetOsc(0, 69, 90);
    SetOsc(0, 70, 60);
    editor_->SetCurrentPart(0, false);
    editor_->SetCurrentOsc(0);
    editor_->SetMixEnvPoint(2);
  }
  void Shoot(const std::string& name)
  {
    const std::vector<uint32_t> shot = Screenshot();
    GfEdWriteScreen(name, shot);
    summaries_.Add(name, lower(), shot, kGfEdLowerArea);
    if (list()) {
      const GFListBox& b = list()->GetBox();
      summaries_.Add(name, list(), shot, {b.x, b.y, b.width, b.height});
      for (int i = list()->GetTop(); i < list()->GetItemCount() && i < list()->GetTop() + 6; ++i)
        summaries_.Note(name, "item " + std::to_string(i) + " \"" + list()->GetItemText(i) + "\"");
      summaries_.Note(name, "list kind " + std::to_string(list()->GetKind()) + " selected " +
                                std::to_string(list()->GetSelected()));
    }
  }
  GfEdSummaries summaries_;
};

}  // namespace

TEST_F(GfPpPages, EveryPatchPageMatchesItsRecordedSummary)
{
  for (int tab = 0; tab < 7; ++tab) {
    SwitchTo(GfPpMixMode(tab));
    Ticks(2);
    ASSERT_NE(Page(), nullptr) << tab;
    Shoot(std::string("patch-mixenv-") + kTabs[tab]);
    SwitchTo(GfPpModMode(tab));
    Ticks(2);
    ASSERT_NE(Page(), nullptr) << tab;
    Shoot(std::string("patch-mixenvmod-") + kTabs[tab]);
  }
  // The write list over the pitch page (WRITE), then the list of wave
  // sequences and waves of the List tab.
  SwitchTo(GfPpMixMode(0));
  Ticks(2);
  Click(277 + 302 + 25, 64);
  Ticks(2);
  ASSERT_NE(list(), nullptr);
  ASSERT_EQ(list()->GetKind(), kGFListPatchWrite);
  Shoot("patch-write-list");
  Click(277 + 424 + 25, 64);  // CANCEL
  Ticks(2);
  ClickCtrl(Page()->GetTabButton(7));
  Ticks(2);
  ASSERT_NE(list(), nullptr);
  Shoot("patch-wave-list");
  ClickCtrl(Page()->GetTabButton(7));
  Ticks(2);
  // One oscillator, and no patch.
  SetPatch(kPatchStructure, 0);
  editor_->RequestRefreshAll(false);
  Ticks(2);
  Shoot("patch-mixenv-pitch-1osc");
  SetPart(0, 1, -1);
  editor_->RequestRefreshAll(false);
  Ticks(2);
  Shoot("patch-mixenv-pitch-no-patch");

  summaries_.Check(GF_PP_PAGES_GOLDEN);
}

TEST_F(GfPpPages, AtRestNoPatchPageDrawsAnything)
{
  // Once drawn, a patch page puts nothing on the screen while nothing
  // changes: its graphs, its mix-envelope point and its fields stay as drawn.
  for (int mode = kGFModeMixEnvPitch; mode <= kGFModeMixEnvModLfo2; ++mode) {
    SwitchTo(mode);
    Ticks(10);
    const int before = PlatHeadlessPresentCount(window_);
    Ticks(60);
    EXPECT_EQ(PlatHeadlessPresentCount(window_), before) << "mode " << mode;
  }
}
