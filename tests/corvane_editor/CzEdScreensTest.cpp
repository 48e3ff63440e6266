// What the editor looks like: every view and overlay in tiles against
// recorded summaries, so a moved control, a wrong label or a changed frame
// fails and names its screen and tile; and a sample of the panels' controls
// against their places as the panel tables give them. With CZ_SCREENS_DIR
// set the screens are also written as PNG files (scripts/demo does that);
// with CZ_UPDATE_GOLDEN=1 the summaries are recorded anew after a
// deliberate change of the art.
#include <string>
#include <vector>

#include "CzEdFixture.h"
#include "tests/support/ScreenSummary.h"

namespace {

// The screens as PNG files under CZ_SCREENS_DIR; CZ_UPDATE_GOLDEN=1 records
// the summaries anew.
constexpr screentest::Product kScreens = {"CZ_UPDATE_GOLDEN", "CZ_SCREENS_DIR", "corvane-"};

// The window in a grid of tiles: a change anywhere shows in the tile that
// holds it.
constexpr int kTileColumns = 4, kTileRows = 4;
constexpr int kShotWidth = 792, kShotHeight = 452;

class CzEdScreens : public CzEdFixture {
 protected:
  void Record(const std::string& screen)
  {
    Tick();
    const std::vector<uint32_t> shot = I().Screenshot();
    ASSERT_EQ(shot.size(), static_cast<size_t>(kShotWidth) * kShotHeight);
    screentest::WriteScreen(kScreens, screen, shot, kShotWidth, kShotHeight);
    summaries_.Tiles(screen, shot, kShotWidth, {0, 0, kShotWidth, kShotHeight}, kTileColumns, kTileRows);
  }
  screentest::HashSummaries summaries_{kScreens};
};

// A control of a layer by its kind and index.
CVruCtrl* Find(CVruWindowLayer* layer, const char* kind, int index)
{
  const int32_t id = edtest::FourCC(kind);
  for (int i = 0; layer && i < layer->GetCtrlCount(); ++i)
    if (CVruCtrl* c = layer->GetCtrl(i); c && c->GetId1() == id && c->GetId2() == index) return c;
  return nullptr;
}

}  // namespace

TEST_F(CzEdScreens, EveryViewAndOverlayMatchesItsRecordedSummary)
{
  // The main panel at rest, with the controller assignments shown (one
  // display armed to learn), and with a knob's tool tip up.
  Record("main");
  mainPanel()->ShowControllerAssign();
  mainPanel()->SetLearnParameter(24);
  Record("main-assign");
  mainPanel()->SetLearnParameter(-1);
  mainPanel()->HideControllerAssign();
  int x = 0, y = 0;
  Centre(mainPanel()->GetKnob(4), &x, &y);
  I().Move(x, y);
  Record("main-tooltip");
  I().Move(900, 200);
  Tick();
  // The program list in its select and write modes, over the main panel.
  editor()->OpenProgramList(0);
  Tick();
  Record("list");
  editor()->OpenProgramList(1);
  Tick();
  Record("list-write");
  editor()->CloseProgramList();
  Ticks(2);
  editor()->SetAboutWanted(true);
  Tick();
  Record("about");
  editor()->SetAboutWanted(false);
  Ticks(2);
  // The edit panel, plain and with its assignments, and the global page.
  I().View(1);
  Record("edit");
  editPanel()->ShowControllerAssign();
  Record("edit-assign");
  editPanel()->HideControllerAssign();
  I().View(2);
  Record("global");
  I().View(0);

  summaries_.Check(CZ_SCREENS_GOLDEN,
                   "# Summaries (FNV-1a of the colours) of the editor's screens in 4 x 4 tiles.\n"
                   "# Recorded by CzEdTests with CZ_UPDATE_GOLDEN=1 after a change of the art.\n");
}

// Rows of the panels' control tables, typed from the tables themselves
// (kind, index, left, top and, for the assignment displays, the parameter).
TEST_F(CzEdScreens, ControlsSitWhereThePanelTablesPutThem)
{
  struct Row {
    const char* kind;
    int index, x, y, parameter;
  };
  // Either panel: both carry their assignment displays' parameters.
  auto expectRows = [](auto* panel, const auto& rows, const char* where) {
    for (const Row& r : rows) {
      CVruCtrl* c = Find(panel, r.kind, r.index);
      if (!c) {
        ADD_FAILURE() << where << " has no " << r.kind << " " << r.index;
        continue;
      }
      EXPECT_EQ(c->GetRect().left, r.x) << where << " " << r.kind << " " << r.index;
      EXPECT_EQ(c->GetRect().top, r.y) << where << " " << r.kind << " " << r.index;
      if (r.parameter >= 0) {
        EXPECT_EQ(panel->GetLearnDisplayParameter(r.index), r.parameter) << where << " " << r.index;
      }
    }
  };
  const Row mainRows[] = {
      {"knob", 0, 43, 111, -1},   {"knob", 4, 273, 111, -1},  {"knob", 8, 473, 111, -1},
      {"knob", 9, 82, 151, -1},   {"knob", 17, 434, 151, -1}, {"selk", 2, 434, 111, -1},
      {"selk", 3, 403, 151, -1},  {"slid", 1, 408, 114, -1},  {"slid", 4, 548, 114, -1},
      {"slid", 5, 238, 153, -1},  {"whee", 1, 70, 244, -1},   {"swtc", 3, 634, 112, -1},
      {"swtc", 4, 701, 112, -1},  {"swtc", 6, 500, 151, -1},  {"swtc", 17, 705, 151, -1},
      {"swtc", 19, 638, 188, -1}, {"led ", 0, 468, 107, -1},  {"led ", 1, 125, 156, -1},
      {"kbd ", 0, 97, 216, -1},   {"lear", 0, 44, 95, 0},     {"lear", 14, 474, 95, 14},
      {"lear", 17, 546, 95, 17},  {"lear", 18, 83, 175, 19},  {"lear", 23, 274, 175, 24},
      {"lear", 29, 498, 175, 32},
  };
  ASSERT_NE(mainPanel(), nullptr);
  expectRows(mainPanel(), mainRows, "main");
  // The knobs' ranges: VCF CUTOFF 0..1280, KBD TRACK 0..1500, BEND RANGE 0..1200.
  EXPECT_EQ(mainPanel()->GetKnob(4)->GetMax(), 1280);
  EXPECT_EQ(mainPanel()->GetKnob(7)->GetMax(), 1500);
  EXPECT_EQ(mainPanel()->GetKnob(9)->GetMax(), 1200);

  I().View(1);
  const Row editRows[] = {
      {"knob", 0, 53, 26, -1},    {"knob", 13, 582, 102, -1}, {"knob", 17, 597, 178, -1},
      {"knob", 22, 654, 268, -1}, {"knob", 30, 338, 330, -1}, {"selk", 2, 711, 26, -1},
      {"slid", 1, 660, 29, -1},   {"slid", 5, 344, 181, -1},  {"swit", 5, 409, 267, -1},
      {"swit", 10, 586, 342, -1}, {"led ", 1, 160, 92, -1},   {"etxt", 1, 118, 188, -1},
      {"etxt", 5, 536, 274, -1},  {"lear", 0, 59, 69, 77},    {"lear", 13, 92, 131, 57},
      {"lear", 28, 125, 207, 62}, {"lear", 39, 408, 295, 32}, {"lear", 42, 717, 295, 54},
  };
  ASSERT_NE(editPanel(), nullptr);
  expectRows(editPanel(), editRows, "edit");
  EXPECT_EQ(editPanel()->GetKnob(17)->GetMax(), 1200);
  EXPECT_EQ(editPanel()->GetKnob(3)->GetMax(), 1280);
}

// The controller-assignment boxes cover nothing of the panels' print: the
// panel picture under each box is plain panel, with no label's light ink.
TEST_F(CzEdScreens, TheAssignmentBoxesCoverNoLabel)
{
  for (int view : {0, 1}) {
    I().View(view);
    CVruWindowLayer* panel = editor()->GetPanelLayer();
    ASSERT_NE(panel, nullptr);
    auto parameterOf = [&](int display) {
      return view == 0 ? mainPanel()->GetLearnDisplayParameter(display) : editPanel()->GetLearnDisplayParameter(display);
    };
    const std::vector<uint32_t> shot = I().Screenshot();
    int boxes = 0;
    for (int i = 0; i < panel->GetCtrlCount(); ++i) {
      CVruCtrl* c = panel->GetCtrl(i);
      if (!c || c->GetId1() != FourCC("lear")) continue;
      ++boxes;
      const VruRect r = c->GetRect();
      int ink = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          const uint32_t p = shot[static_cast<size_t>(y) * kShotWidth + x];
          const int lum = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
          if (lum > 150) ++ink;
        }
      EXPECT_EQ(ink, 0) << "view " << view << ": print under the box of parameter "
                        << parameterOf(c->GetId2()) << " at " << r.left << "," << r.top;
    }
    EXPECT_EQ(boxes, view == 0 ? 30 : 43);
  }
}
