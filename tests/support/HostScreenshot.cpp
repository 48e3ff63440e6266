#include "tests/support/HostScreenshot.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "framework/gui/VruPng.h"

extern char** environ;

namespace hosttest {

int RunProgram(std::vector<std::string> args)
{
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

EditorShot RunEditorScript(const std::string& host, const std::string& plugin, const std::string& script)
{
  static int runs = 0;
  const std::string stem =
      ::testing::TempDir() + "host-editor-" + std::to_string(getpid()) + "-" + std::to_string(runs++);
  const std::string clicks = stem + ".txt", png = stem + ".png";
  std::ofstream(clicks) << "# clicks\n" << script;
  EditorShot shot;
  const int status = RunProgram({host, "editor", plugin, "--screenshot", png, "--clicks", clicks});
  if (status != 0) {
    shot.error = "the host ended with " + std::to_string(status);
  } else {
    std::ifstream in(png, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!VruDecodePng(bytes.data(), bytes.size(), &shot.pixels, &shot.width, &shot.height))
      shot.error = "no picture in " + png;
  }
  std::remove(clicks.c_str());
  std::remove(png.c_str());
  return shot;
}

}  // namespace hosttest
