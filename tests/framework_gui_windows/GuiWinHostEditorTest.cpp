// The offline host's editor command on a plug-in that carries its own copy of
// the framework: the editor opens in the host's headless window, takes the
// script's clicks and keys, and the screenshot shows the result.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/gui/VruPng.h"

extern char** environ;

namespace {

int RunHost(std::vector<std::string> args)
{
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Load(const std::string& path, std::vector<uint32_t>* px, int* w, int* h)
{
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return VruDecodePng(bytes.data(), bytes.size(), px, w, h);
}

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
  int n = 0;
  for (const Case& c : cases) {
    std::string script = dir + "guiw-script-" + std::to_string(n) + ".txt";
    std::string png = dir + "guiw-shot-" + std::to_string(n++) + ".png";
    std::ofstream(script) << "# test script\n" << c.script;
    ASSERT_EQ(RunHost({NIMBRA_HOST_EXE, "editor", NIMBRA_SWATCH_PLUGIN, "--screenshot", png, "--clicks", script}), 0)
        << c.script;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(Load(png, &px, &w, &h));
    ASSERT_EQ(w, 96);
    ASSERT_EQ(h, 64);
    EXPECT_EQ(px[30 * w + 30] & 0xFFFFFFu, c.swatch) << c.script;
    EXPECT_EQ(px[5 * w + 5] & 0xFFFFFFu, 0u) << c.script;
  }
  // Bad command lines and scripts are refused as such.
  std::string bad = dir + "guiw-bad.txt";
  std::ofstream(bad) << "click here\n";
  EXPECT_EQ(RunHost({NIMBRA_HOST_EXE, "editor", NIMBRA_SWATCH_PLUGIN, "--screenshot", dir + "x.png", "--clicks", bad}), 2);
  EXPECT_EQ(RunHost({NIMBRA_HOST_EXE, "editor", NIMBRA_SWATCH_PLUGIN}), 2);
  EXPECT_EQ(RunHost({NIMBRA_HOST_EXE, "editor", "/nonexistent.so", "--screenshot", dir + "x.png"}), 1);
}

}  // namespace
