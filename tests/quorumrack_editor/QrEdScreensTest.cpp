// What the rack's editor looks like: every page, sub-page mode, fold and
// dialog in tiles against recorded summaries, so a moved control, a wrong
// caption or a changed picture fails and names its screen and tile; and a
// sample of the templates' controls against their places as the page tables
// give them. With QR_SCREENS_DIR set the screens are also written as PNG
// files; with QR_UPDATE_GOLDEN=1 the summaries are recorded anew after a
// deliberate change of the art or the templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/headless.h"
#include "quorumrack/editor/EditorDialog.h"
#include "quorumrack/editor/HeaderPage.h"
#include "quorumrack/editor/InstrumentPages.h"
#include "quorumrack/editor/PageBase.h"
#include "quorumrack/editor/ProgramPage.h"
#include "tests/quorumrack_editor/QrEdFixture.h"
#include "tests/support/ScreenSummary.h"

namespace {

// The screens as PNG files under QR_SCREENS_DIR; QR_UPDATE_GOLDEN=1 records
// the summaries anew.
constexpr screentest::Product kScreens = {"QR_UPDATE_GOLDEN", "QR_SCREENS_DIR", "quorumrack-"};

struct Area {
  int x, y, w, h, columns, rows;
};
constexpr Area kWhole{0, 0, 800, 560, 4, 4};

class QrEdScreens : public ::testing::Test {
 protected:
  void Settle()
  {
    for (int i = 0; i < 4; ++i) {
      w_.Editor()->idle();
      w_.Advance(20);
    }
    w_.Pump();
  }
  struct Part {
    std::string summary;
    Area area;
  };
  void Record(const std::string& screen, const Area& area = kWhole, bool popups = false)
  {
    RecordParts(screen, {{screen, area}}, popups);
  }
  // One screen, written whole, whose summary covers only the given parts.
  void RecordParts(const std::string& screen, const std::vector<Part>& parts, bool popups = false)
  {
    Settle();
    int sw = 0, sh = 0;
    const std::vector<uint32_t> shot = popups ? PlatHeadlessScreenshotWithPopups(w_.HostHandle(), &sw, &sh)
                                              : PlatHeadlessScreenshot(w_.HostHandle(), &sw, &sh);
    ASSERT_EQ(sw, 800);
    screentest::WriteScreen(kScreens, screen, shot, sw, sh);
    for (const Part& part : parts) {
      // A folded page shrinks the editor, and the host's window with it: the
      // whole screen is what the window shows, its height part of the summary.
      Area a = part.area;
      if (a.h == kWhole.h && a.y == 0) a.h = sh;
      ASSERT_LE(a.y + a.h, sh) << part.summary;
      summaries_.Tiles(part.summary, shot, sw, {a.x, a.y, a.w, a.h}, a.columns, a.rows, static_cast<uint64_t>(sh));
    }
  }
  // Corvane's editor, hosted in Synth2's Instrument page, presents what it
  // drew on a thread and a clock of its own: the page is shot only once the
  // hosted editor has shown itself, else its frame is still black.
  void SettleHostedEditor(int synth)
  {
    const WsHwnd frame = QrEdWorld::FindIn(w_.Editor()->Instrument(synth).Hwnd(), InstrumentPage::kSynthFrame);
    ASSERT_TRUE(frame);
    const std::vector<PlatNativeWindow*> editor = PlatHeadlessChildren(WsGetNativeHandle(frame));
    ASSERT_EQ(editor.size(), 1u) << "the hosted editor's window";
    for (int round = 0; round < 100 && PlatHeadlessPresentCount(editor[0]) == 0; ++round) Settle();
    ASSERT_GT(PlatHeadlessPresentCount(editor[0]), 0) << "the hosted editor never showed what it drew";
    PlatHeadlessSync(editor[0]);
  }
  void Click(int id)
  {
    QrEdClickCentre(w_.Find(id));
    w_.Pump();
  }

  QrEdWorld w_;
  screentest::HashSummaries summaries_{kScreens};
};

}  // namespace

TEST_F(QrEdScreens, EveryPageFoldAndDialogMatchesItsRecordedSummary)
{
  QRED_NEED_RESOURCES();
  ASSERT_TRUE(w_.Ok());
  QuorumrackEffect* engine = w_.Engine();
  // The Performance page: library, master effects, controller, mixer, play.
  Record("performance");
  // The library's Write, File and Info modes (the library's band only).
  const Area library{0, 20, 800, 124, 4, 1};
  Click(ProgramPage::kWrite);
  Record("library-write", library);
  Click(ProgramPage::kCancel);
  Click(ProgramPage::kFile);
  Record("library-file", library);
  Click(ProgramPage::kFileCancel);
  Click(ProgramPage::kInfo);
  Record("library-info", library);
  Click(ProgramPage::kInfoClose);
  // The folds: the master effects, the controller and mixer, both.
  engine->SetPanelOpen(0, false);
  w_.Pump();
  Record("performance-fx-folded");
  engine->SetControlPanelOpen(0, false);
  w_.Pump();
  Record("performance-both-folded");
  engine->SetPanelOpen(0, true);
  w_.Pump();
  Record("performance-controls-folded");
  engine->SetControlPanelOpen(0, true);
  w_.Pump();
  // The controller section showing its controller numbers.
  QrEdAnswerMenu(41026);
  QrEdClick(w_.Find(10247), 83, 24);  // the section's logo
  w_.Pump();
  Record("controller-numbers", Area{0, 232, 520, 240, 2, 2});
  QrEdAnswerMenu(41027);
  QrEdClick(w_.Find(10247), 83, 24);
  w_.Pump();
  // Synth1's Instrument page (the RV-70 stand-in, no editor of its own),
  // open and folded; Synth2's with Corvane (its editor draws on a clock of
  // its own: the screen is written whole, its summary covers only the
  // header and the insert strip); the Combination page.
  engine->SetMode(kModeInstrument1);
  w_.Pump();
  Record("instrument1");
  engine->SetPanelOpen(1, false);
  w_.Pump();
  Record("instrument1-folded");
  engine->SetPanelOpen(1, true);
  engine->SetMode(kModeInstrument2);
  w_.Pump();
  SettleHostedEditor(1);
  RecordParts("instrument2", {{"instrument2-header", Area{0, 0, 800, 20, 4, 1}},
                              {"instrument2-strip", Area{0, 472, 800, 88, 4, 1}}});
  engine->SetMode(kModeCombination);
  w_.Pump();
  Record("combination");
  engine->SetMode(kModePerformance);
  w_.Pump();
  // The dialogs over the Performance page: About and the controller map.
  {
    QrEdInDialog<> in([&](EditorDialog&) { Record("about", kWhole, true); });
    QrEdAnswerMenu(HeaderPage::kCmdAbout);
    QrEdClickCentre(w_.Find(HeaderPage::kSettingsButton));
    w_.Pump();
    EXPECT_TRUE(in.ran);
  }
  {
    QrEdInDialog<> in([&](EditorDialog&) { Record("controller-map", kWhole, true); });
    QrEdAnswerMenu(41028);
    QrEdClick(w_.Find(10247), 83, 24);
    w_.Pump();
    EXPECT_TRUE(in.ran);
  }
  // Last, the mixer's meters, each fed a level of its own as the page feeds
  // them (the bars then fall on the test clock while the screen settles).
  const int meters[] = {10398, 10399, 10409, 10410, 10418, 10419, 10425, 10426, 10431, 10432};
  for (int k = 0; k < 10; ++k) {
    const WsHwnd m = w_.Find(meters[k]);
    ASSERT_TRUE(m) << meters[k];
    const GuiRange range = gui::GetRange(m);
    gui::SetValue(m, range.min + (range.max - range.min) * (k + 4) / 14, true);
  }
  Record("mixer-meters", Area{514, 232, 282, 240, 2, 2});

  summaries_.Check(QR_SCREENS_GOLDEN,
                   "# Summaries (FNV-1a of the colours) of the rack editor's screens in tiles.\n"
                   "# Recorded by QrEdTests with QR_UPDATE_GOLDEN=1 after a change of the art or the templates.\n");
}

// Rows of the page templates, typed from the page tables: a control's place
// and size in its page.
TEST_F(QrEdScreens, ControlsSitWhereTheTemplatesPutThem)
{
  QRED_NEED_RESOURCES();
  ASSERT_TRUE(w_.Ok());
  struct Row {
    int id, x, y, w, h;
  };
  auto check = [&](WsHwnd page, const Row& r, const char* where) {
    const WsHwnd c = QrEdWorld::FindIn(page, r.id);
    ASSERT_TRUE(c) << where << " " << r.id;
    const WsRect at = gui::RectIn(c, page);
    EXPECT_EQ(at.left, r.x) << where << " " << r.id;
    EXPECT_EQ(at.top, r.y) << where << " " << r.id;
    EXPECT_EQ(at.Width(), r.w) << where << " " << r.id;
    EXPECT_EQ(at.Height(), r.h) << where << " " << r.id;
  };
  // The header (template 9220).
  for (const Row& r : {Row{10258, 4, 4, 100, 12}, Row{10260, 212, 4, 100, 12}, Row{10261, 315, 4, 100, 12},
                       Row{10262, 646, 1, 139, 19}})
    check(w_.Editor()->Header().Hwnd(), r, "header");
  // The Performance page (template 9217) and its library (9221's meter host).
  const WsHwnd perf = w_.Editor()->Performance().Hwnd();
  for (const Row& r : {Row{10241, 4, 0, 792, 124}, Row{10242, 4, 128, 18, 18}, Row{10246, 4, 212, 18, 18},
                       Row{10247, 24, 212, 490, 240}, Row{10248, 514, 212, 282, 240}, Row{10250, 31, 455, 765, 82}})
    check(perf, r, "performance");
  // The library's meter window (10336) lives only beside a control surface.
  EXPECT_FALSE(w_.Engine()->HasControlSurface());
  EXPECT_FALSE(w_.Find(10336));
  // An Instrument page (9218) and the Combination page (9219).
  w_.Engine()->SetMode(kModeInstrument1);
  w_.Pump();
  check(w_.Editor()->Instrument(0).Hwnd(), Row{10242, 4, 455, 18, 18}, "instrument");
  w_.Engine()->SetMode(kModeCombination);
  w_.Pump();
  check(w_.Editor()->Combination().Hwnd(), Row{10250, 31, 455, 765, 82}, "combination");
}
