// What the editor looks like: regions of a few screens against recorded
// summaries, and the offline host's editor command on the plug-in with a
// script of clicks. With GF_SCREENS_DIR set the screens are also written as
// PNG files (scripts/demo does that); with GF_UPDATE_GOLDEN=1 the summaries
// are recorded anew after a deliberate change of the art.
#include <algorithm>
#include <iterator>

#include "GfEdPageSummary.h"
#include "tests/support/HostScreenshot.h"

namespace {

struct Region {
  const char* name;
  screentest::Area area;
};
const Region kRegions[] = {
    {"logo", {17, 15, 97, 36}},         {"joystick", {36, 111, 202, 204}}, {"wheels", {17, 370, 60, 70}},
    {"keyboard", {93, 370, 676, 70}},   {"upper", {277, 20, 487, 53}},     {"lower", {277, 92, 487, 245}},
    {"writelist", {512, 73, 264, 275}}, {"about", {146, 38, 500, 375}},
};

class GfEdScreens : public GfEdFixture {
 protected:
  void Record(const std::string& screen, const std::vector<const char*>& regions)
  {
    const std::vector<uint32_t> shot = Screenshot();
    GfEdWriteScreen(screen, shot);
    for (const char* name : regions) {
      const Region* region = std::find_if(std::begin(kRegions), std::end(kRegions),
                                          [&](const Region& r) { return std::string(r.name) == name; });
      ASSERT_NE(region, std::end(kRegions)) << name;
      summaries_.Region(screen, name, shot, kWidth, region->area);
    }
  }
  screentest::HashSummaries summaries_{kGfEdScreens};
};

}  // namespace

TEST_F(GfEdScreens, ScreensMatchTheirRecordedSummaries)
{
  Tick();
  Record("select", {"logo", "joystick", "wheels", "keyboard", "upper", "lower"});
  // The patch write list over a patch page.
  SwitchTo(kGFModeMixEnvPitch);
  Click(277 + 302 + 25, 64);
  Ticks(2);
  Record("list", {"upper", "writelist"});
  Click(277 + 424 + 25, 64);  // CANCEL
  Ticks(2);
  // Write mode of the select page, with a key and the wheels played.
  SwitchTo(kGFModeSelectPerf);
  Click(277 + 302 + 25, 64);
  core_->MidiIn(0x90, 64, 100, 0);
  core_->MidiIn(0xE0, 0, 100, 0);
  core_->MidiIn(0xB0, 1, 80, 0);
  Ticks(2);
  Record("write", {"upper", "lower", "keyboard", "wheels"});
  core_->MidiIn(0x80, 64, 0, 0);
  Click(277 + 424 + 25, 64);
  Ticks(2);
  editor_->showAbout_ = true;
  Tick();
  Record("about", {"about"});

  summaries_.Check(GF_SCREENS_GOLDEN,
                   "# Summaries (FNV-1a of the colours) of regions of the editor's screens.\n"
                   "# Recorded by GfEdTests with GF_UPDATE_GOLDEN=1 after a change of the art.\n");
}

TEST(GfEdHostScreens, TheOfflineHostOpensTheEditorAndPlaysTheScriptedClicks)
{
  struct Shot {
    std::string script;
    std::vector<uint32_t> px;
  };
  Shot shots[] = {{"", {}}, {"click 604 64\nwait 60\n", {}}, {"click 60 30\nwait 60\n", {}}};
  for (Shot& s : shots) {
    hosttest::EditorShot shot = hosttest::RunEditorScript(NIMBRA_HOST_EXE, GF_PLUGIN_PATH, s.script);
    ASSERT_TRUE(shot.error.empty()) << shot.error;
    ASSERT_EQ(shot.width, 792);
    ASSERT_EQ(shot.height, 452);
    s.px = std::move(shot.pixels);
  }
  auto region = [](const Shot& s, const screentest::Area& area) { return screentest::HashArea(s.px, 792, area); };
  // WRITE: the ROM bank buttons of the lower display turn grey, the title changes.
  EXPECT_NE(region(shots[0], {277 + 133, 92 + 3, 41, 11}), region(shots[1], {277 + 133, 92 + 3, 41, 11}));
  EXPECT_NE(region(shots[0], {281, 25, 200, 9}), region(shots[1], {281, 25, 200, 9}));
  EXPECT_EQ(region(shots[0], {93, 370, 676, 70}), region(shots[1], {93, 370, 676, 70}));
  // The logo: the About picture over the panel.
  EXPECT_NE(region(shots[0], {146, 38, 500, 375}), region(shots[2], {146, 38, 500, 375}));
}
