#include "tests/support/TestXvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

// Xlib last: its macros would clash with our names.
#include <X11/Xlib.h>

extern char** environ;

bool TestWaitFor(const std::function<bool()>& done)
{
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

std::string TestXvfb::Program()
{
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(dir) + "Xvfb").c_str(), X_OK) == 0) return std::string(dir) + "Xvfb";
  return {};
}

::testing::AssertionResult TestXvfb::Start(const std::string& program, const char* screen)
{
  // Xvfb writes the display it chose into the pipe.
  int fds[2];
  if (pipe(fds) != 0) return ::testing::AssertionFailure() << "no pipe for Xvfb";
  std::vector<std::string> args = {program, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                   "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&server_, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (spawned != 0) {
    server_ = 0;
    close(fds[0]);
    return ::testing::AssertionFailure() << "Xvfb did not start";
  }
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&pfd, 1, 10000) > 0) {
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.empty() || number[0] < '0' || number[0] > '9') return ::testing::AssertionFailure() << "Xvfb gave no display";
  display_ = ":" + number.substr(0, number.find('\n'));
  setenv("DISPLAY", display_.c_str(), 1);
  const bool up = TestWaitFor([&] {
    ::Display* d = XOpenDisplay(display_.c_str());
    if (d) XCloseDisplay(d);
    return d != nullptr;
  });
  if (!up) return ::testing::AssertionFailure() << "Xvfb did not come up";
  return ::testing::AssertionSuccess();
}

void TestXvfb::Stop()
{
  if (server_ > 0) {
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
  }
  server_ = 0;
}
