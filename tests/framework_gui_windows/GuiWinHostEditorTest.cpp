// The offline host's editor command on a plug-in that carries its own copy of
// the framework: the editor opens in the host's headless window, takes the
// script's clicks and keys, and the screenshot shows the result.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/HostScreenshot.h"

namespace {

using hosttest::RunProgram;

TEST(GuiWinHostEditor, ScreenshotShowsWhatTheScriptedClicksAndKeysDid)
{
  std::string dir = ::testing::TempDir();
  struct Case { const char* script; uint32_t swatch; };
  const Case cases[] = {
      {"", 0x2040C0u},                                 // as opened
      {"click 20 20\nwait 40\n", 0xE0A020u},           // clicked
      {"click 60 60\nwait 40\n", 0x2040C0u},           // beside it: nothing
      {"click 20 20 right\ntext g\nwait 40\n", 0x20C040u},  // typing after the right click
  };
  for (const Case& c : cases) {
    const hosttest::EditorShot shot = hosttest::RunEditorScript(NIMBRA_HOST_EXE, NIMBRA_SWATCH_PLUGIN, c.script);
    ASSERT_TRUE(shot.error.empty()) << shot.error << ": " << c.script;
    ASSERT_EQ(shot.width, 96);
    ASSERT_EQ(shot.height, 64);
    const std::vector<uint32_t>& px = shot.pixels;
    const int w = shot.width;
    EXPECT_EQ(px[30 * w + 30] & 0xFFFFFFu, c.swatch) << c.script;
    EXPECT_EQ(px[5 * w + 5] & 0xFFFFFFu, 0u) << c.script;
  }
  // Bad command lines and scripts are refused as such.
  std::string bad = dir + "guiw-bad.txt";
  std::ofstream(bad) << "click here\n";
  EXPECT_EQ(
      RunProgram({NIMBRA_HOST_EXE, "editor", NIMBRA_SWATCH_PLUGIN, "--screenshot", dir + "x.png", "--clicks", bad}), 2);
  EXPECT_EQ(RunProgram({NIMBRA_HOST_EXE, "editor", NIMBRA_SWATCH_PLUGIN}), 2);
  EXPECT_EQ(RunProgram({NIMBRA_HOST_EXE, "editor", "/nonexistent.so", "--screenshot", dir + "x.png"}), 1);
}

bool Exists(const std::string& path)
{
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A scripted file answer reaches the plug-in as written: a link is the
// plug-in's to follow or not. The screenshot goes to any path one may write.
TEST(GuiWinHostEditor, AScriptedFileAnswerAndTheScreenshotPathArePassedOnAsWritten)
{
  const std::string dir = ::testing::TempDir() + "guiw-link-" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string target = dir + "/target", link = dir + "/link";
  std::ofstream(target) << "kept\n";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const std::string clicks = dir + "/clicks.txt";
  std::ofstream(clicks) << "file ok " << link << "\nclick 20 20 middle\nwait 40\n";
  EXPECT_EQ(RunProgram({NIMBRA_HOST_EXE, "editor", NIMBRA_SWATCH_PLUGIN, "--screenshot", "/dev/null", "--clicks", clicks}), 0);
  EXPECT_TRUE(Exists(link + ".swatch"));     // the name the plug-in was given, with its end added
  EXPECT_FALSE(Exists(target + ".swatch"));  // not the link's target's
  std::string kept;
  std::getline(std::ifstream(target), kept);
  EXPECT_EQ(kept, "kept");
  for (const std::string& f : {link + ".swatch", link, target, clicks}) unlink(f.c_str());
  rmdir(dir.c_str());
}

}  // namespace
