// Every screen of the editor against its recorded summary (controls, grid
// labels, pixels): the select page and its write mode, the file mode, the
// About page, the global page, the performance edit page with parts, details
// and zones, its patch list, the wave-sequence page with its wave list and
// write list and with no wave sequence to edit, and the effect page with each
// of the 26 panels, in both slots. The sound data is the test's own (RAM
// banks from the plain templates), so the screens do not follow the factory
// banks. With GF_SCREENS_DIR set every screen is also written as a PNG file
// (scripts/demo does that); GF_UPDATE_GOLDEN=1 records the summaries anew.
#include <string>

#include "GfEdPageSummary.h"
#include "glideformer/editor/GFFxPanels.h"
#include "glideformer/editor/GFLayerEditFx.h"
#include "glideformer/editor/GFLayerEditPerf.h"
#include "glideformer/editor/GFLayerEditWaveSeq.h"

namespace {

class GfEdPages : public GfEdFixture {
 protected:
  void SetUp() override
  {
    GfEdFixture::SetUp();
    GfEdLoadSceneBanks(core_, effect_);
    GFSelectPerformance(core_, 0, 0);
    Ticks(2);
  }
  int Bank() { return core_->GetBank(); }
  int Program() { return core_->GetProgram(); }
  void SetPart(int part, int param, int value)
  {
    CGFCore::Guard guard(*core_);
    synth()->setPartParameter(Bank(), Program(), part, param, value);
  }
  void SetPerfFx(int param, int value)
  {
    CGFCore::Guard guard(*core_);
    synth()->setPerfFxParameter(Bank(), Program(), param, value);
  }
  void ClickCtrl(CGFLayerBase* page, CVruCtrl* c)
  {
    ASSERT_NE(c, nullptr);
    const VruRect& r = c->GetRect();
    Click(page->GetLeft() + (r.left + r.right) / 2, page->GetTop() + (r.top + r.bottom) / 2);
  }
  // Records the screen: the lower page (and the upper display when asked)
  // into the summaries, the whole window as a PNG file.
  void Shoot(const std::string& name, bool withUpper = false)
  {
    const std::vector<uint32_t> shot = Screenshot();
    GfEdWriteScreen(name, shot);
    summaries_.Add(name, lower(), shot, kGfEdLowerArea);
    if (withUpper) summaries_.Add(name, upper(), shot, kGfEdUpperArea);
    if (list()) {
      const GFListBox& b = list()->GetBox();
      const GfEdArea box = {b.x, b.y, b.width, b.height};
      summaries_.Add(name, list(), shot, box);
      for (int i = list()->GetTop(); i < list()->GetItemCount() && i < list()->GetTop() + 6; ++i)
        summaries_.Note(name, "item " + std::to_string(i) + " \"" + list()->GetItemText(i) + "\"");
      summaries_.Note(name, "list kind " + std::to_string(list()->GetKind()) + " selected " +
                                std::to_string(list()->GetSelected()) + " top " +
                                std::to_string(list()->GetTop()));
    }
  }
  // Part 0 plays RAM1 patch 0 on a wave sequence of RAM1 with a dozen steps.
  void PrepareWaveSeq()
  {
    SetPart(0, 0, 0);
    SetPart(0, 1, 0);
    CGFCore::Guard guard(*core_);
    synth()->setOscParameter(0, 0, 0, 2, 0);
    synth()->setOscParameter(0, 0, 0, 3, 3);
    for (int s = 0; s < 12; ++s)
      synth()->insertWaveSeqStep(0, 3, s, 40 + s * 23, 12 + (s * 7) % 30, (s % 4) * 8, 40 + (s * 13) % 60, s % 3 - 1,
                                 (s * 5) % 11 - 5);
    synth()->setWaveSeqParameter(0, 3, 1, 8);
    synth()->setWaveSeqParameter(0, 3, 3, 127);
    synth()->setCurrentWaveSeqStep(-1);
  }
  GfEdSummaries summaries_;
};

}  // namespace

TEST_F(GfEdPages, EveryScreenMatchesItsRecordedSummary)
{
  // The select page, its write mode (WRITE), the file mode (FILE).
  SwitchTo(kGFModeSelectPerf);
  Tick();
  Shoot("select", true);
  Click(277 + 302 + 25, 64);
  Ticks(2);
  Shoot("select-write", true);
  Click(277 + 424 + 25, 64);  // CANCEL
  Ticks(2);
  Click(277 + 363 + 25, 64);  // FILE
  Ticks(2);
  Shoot("file", true);
  Click(277 + 424 + 25, 64);  // CANCEL
  Ticks(2);
  editor_->showAbout_ = true;
  Tick();
  {
    const std::vector<uint32_t> shot = Screenshot();
    GfEdWriteScreen("about", shot);
    summaries_.Add("about", nullptr, shot, {146, 38, 500, 375});
  }
  editor_->showAbout_ = false;
  Tick();

  SwitchTo(kGFModeGlobal);
  Tick();
  Shoot("global", true);

  // The performance edit page: eight parts (part 7 without a patch, part 5
  // muted), details of part 2, and zones that split and layer.
  const int zones[8][4] = {{0, 59, 1, 127},  {60, 127, 1, 127}, {36, 84, 64, 127}, {0, 127, 1, 63},
                           {24, 48, 1, 127}, {72, 96, 1, 127},  {0, 127, 100, 127}, {48, 72, 30, 90}};
  for (int p = 0; p < 8; ++p) {
    SetPart(p, 0, 0);
    SetPart(p, 1, p == 6 ? -1 : p * 4);
    for (int k = 0; k < 4; ++k) SetPart(p, 5 + k, zones[p][k]);
  }
  SetPart(2, 2, 87);
  SetPart(2, 16, 120);
  SetPart(2, 9, -12);
  SetPart(2, 10, 7);
  SetPart(2, 3, 102);
  SetPart(2, 11, 5);
  SetPart(2, 12, 9);
  synth()->setPartMuteMask(0x20);
  editor_->SetCurrentPart(2, false);
  SwitchTo(kGFModeEditPerf);
  Tick();
  Shoot("perform-edit", true);
  auto* perf = dynamic_cast<CGFLayerEditPerf*>(lower());
  ASSERT_NE(perf, nullptr);
  ClickCtrl(perf, Ctrl(perf, "epbu", 0));  // List
  Ticks(2);
  ASSERT_NE(list(), nullptr);
  Shoot("perform-edit-patch-list");
  ClickCtrl(perf, Ctrl(perf, "epbu", 0));
  Ticks(2);
  synth()->setPartMuteMask(0);

  // The wave-sequence page: steps 2 and 3 marked; its wave list in INSERT
  // mode; its write list; then a part without a patch and an oscillator on a
  // ROM wave.
  editor_->SetCurrentPart(0, false);
  PrepareWaveSeq();
  SwitchTo(kGFModeEditWaveSeq);
  Tick();
  auto* seq = dynamic_cast<CGFLayerEditWaveSeq*>(lower());
  ASSERT_NE(seq, nullptr);
  ASSERT_TRUE(seq->IsValid());
  Click(kGFLowerX + 190, kGFLowerY + 67 + 12 * 1);
  Click(kGFLowerX + 190, kGFLowerY + 67 + 12 * 2, kVruMouseCtrl);
  Ticks(2);
  Shoot("waveseq-edit", true);
  // A selected step (its row's speaker): the graph's numbers of the other
  // steps in their own font.
  ClickCtrl(seq, Ctrl(seq, "swsW", 3));
  Ticks(2);
  Shoot("waveseq-edit-step-selected");
  ClickCtrl(seq, Ctrl(seq, "swsW", 3));
  Ticks(2);
  ClickCtrl(seq, Ctrl(seq, "ewbt", 2));  // List
  Ticks(2);
  ASSERT_NE(list(), nullptr);
  Shoot("waveseq-wave-list");
  ClickCtrl(list(), Ctrl(list(), "mled", 0));  // INSERT
  Ticks(2);
  Shoot("waveseq-wave-list-insert");
  ClickCtrl(seq, Ctrl(seq, "ewbt", 2));
  Ticks(2);
  Click(277 + 302 + 25, 64);  // WRITE
  Ticks(2);
  ASSERT_NE(list(), nullptr);
  Shoot("waveseq-write-list", true);
  Click(277 + 424 + 25, 64);  // CANCEL
  Ticks(2);
  {
    CGFCore::Guard guard(*core_);
    synth()->setOscParameter(0, 0, 0, 3, 300);
  }
  editor_->RequestRefreshAll(false);
  Ticks(2);
  Shoot("waveseq-edit-rom-wave");
  SetPart(0, 1, -1);
  editor_->RequestRefreshAll(false);
  Ticks(2);
  Shoot("waveseq-edit-no-patch");
  SetPart(0, 1, 0);

  // The effect page: panel g in slot 1 and another in slot 2 (the
  // vocoder-delay holds slot 2 at No Effect), routing alternating.
  SwitchTo(kGFModeEditFx);
  Tick();
  for (int g = 1; g <= 26; ++g) {
    const int first = GFFxFirstTypeOf(g);
    const int h = g == 26 ? 0 : g % 25 + 1;
    const int last = h == 0 ? 0 : (h == 26 ? 55 : GFFxFirstTypeOf(h + 1) - 1);
    SetPerfFx(0, g % 2);
    SetPerfFx(1, first);
    SetPerfFx(2, last);
    lower()->RequestRefresh(false);
    Ticks(2);
    char name[32];
    std::snprintf(name, sizeof name, "fx-%02d-%02d", first, last);
    Shoot(name, g == 1);
  }

  summaries_.Check(GF_PAGES_GOLDEN);
}

TEST_F(GfEdPages, AtRestNoPageDrawsAnything)
{
  // Once a page has been drawn, ticks with nothing changing put nothing on
  // the screen: the editor draws only what changed.
  PrepareWaveSeq();
  const int modes[] = {kGFModeSelectPerf, kGFModeEditPerf, kGFModeEditFx, kGFModeGlobal, kGFModeEditWaveSeq};
  for (int mode : modes) {
    SwitchTo(mode);
    Ticks(10);
    const int before = PlatHeadlessPresentCount(window_);
    Ticks(60);
    EXPECT_EQ(PlatHeadlessPresentCount(window_), before) << "mode " << mode;
  }
  // The same with a list page open over the page and with the About page.
  auto* seq = dynamic_cast<CGFLayerEditWaveSeq*>(lower());
  ASSERT_NE(seq, nullptr);
  ClickCtrl(seq, Ctrl(seq, "ewbt", 2));
  Ticks(10);
  ASSERT_NE(list(), nullptr);
  int before = PlatHeadlessPresentCount(window_);
  Ticks(60);
  EXPECT_EQ(PlatHeadlessPresentCount(window_), before) << "wave list";
  editor_->showAbout_ = true;
  Ticks(10);
  before = PlatHeadlessPresentCount(window_);
  Ticks(60);
  EXPECT_EQ(PlatHeadlessPresentCount(window_), before) << "About";
}
