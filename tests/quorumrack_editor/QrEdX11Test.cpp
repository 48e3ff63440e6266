// The rack's editor in a real X server, as a host shows it: the engine's
// windows on the process's user-interface thread inside a host's top-level
// window, painted, and taking clicks that change its page. Starts its own
// Xvfb; skipped when Xvfb is missing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/native_window.h"
#include "quorumrack/editor/QuorumrackEditor.h"
#include "tests/quorumrack_host/QrHostFixture.h"

// Xlib last: its macros would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool WaitFor(const std::function<bool()>& done)
{
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class QrEdX11 : public ::testing::Test {
 protected:
  void SetUp() override
  {
    if (!LoadFormTemplate(9217)) GTEST_SKIP() << "no editor resources";
    std::string xvfb;
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
      if (access((std::string(dir) + "Xvfb").c_str(), X_OK) == 0) xvfb = std::string(dir) + "Xvfb";
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    // Xvfb picks a free display and writes its number into the pipe.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<std::string> args = {xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&server_, xvfb.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    ASSERT_EQ(spawned, 0);
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&pfd, 1, 10000) > 0) {
      char buf[16];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    ASSERT_FALSE(number.empty() || number[0] < '0' || number[0] > '9') << "Xvfb gave no display";
    display_ = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", display_.c_str(), 1);
    ASSERT_TRUE(WaitFor([&] {
      Display* d = XOpenDisplay(display_.c_str());
      if (d) XCloseDisplay(d);
      return d != nullptr;
    })) << "Xvfb did not come up";
  }
  void TearDown() override
  {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      int status = 0;
      waitpid(server_, &status, 0);
    }
  }
  std::string display_;
  pid_t server_ = 0;
};

TEST_F(QrEdX11, TheRackShowsItsPagesInAHostsWindowAndTakesClicks)
{
  FakeOuterHost outer;
  QrTestFolder folder({.realSynths = true, .realEffects = true});
  QrEngineOptions options;
  options.pluginFolder = folder.Path();
  options.libraryPath = folder.File("Quorumrack.so");
  options.editor = &QrCreateEditor;
  QuorumrackEffect* engine = nullptr;
  ASSERT_EQ(QuorumrackEffect::Create(&FakeOuterHost::Callback, options, &engine), 0);
  AEffect* e = engine->getAeffect();
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  ERect* rect = nullptr;
  e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f);
  ASSERT_TRUE(rect);
  const int width = rect->right - rect->left, height = rect->bottom - rect->top;
  EXPECT_EQ(width, 800);
  PlatNativeWindow* host = PlatCreateTopLevelWindow(PlatBackend::kX11, "host", 10, 10, width, height, nullptr);
  ASSERT_NE(host, nullptr);
  host->Show();
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, host->Handle(), 0.0f), 1);

  Display* dpy = XOpenDisplay(display_.c_str());
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(&IgnoreErrors);
  const Window hostId = static_cast<Window>(reinterpret_cast<uintptr_t>(host->Handle()));
  // The editor's own window inside the host's, shown and painted.
  Window editorId = 0;
  ASSERT_TRUE(WaitFor([&] {
    host->PumpEvents(0);
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, hostId, &root, &parent, &kids, &n)) return false;
    if (n > 0) editorId = kids[0];
    if (kids) XFree(kids);
    XWindowAttributes a;
    return editorId && XGetWindowAttributes(dpy, editorId, &a) && a.map_state == IsViewable && a.width == width;
  }));
  auto colours = [&] {
    std::set<unsigned long> seen;
    XImage* img = XGetImage(dpy, editorId, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!img) return seen;
    for (int y = 0; y < height; y += 7)
      for (int x = 0; x < width; x += 7) seen.insert(XGetPixel(img, x, y));
    XDestroyImage(img);
    return seen;
  };
  ASSERT_TRUE(WaitFor([&] {
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    return colours().size() > 40;
  })) << "the pages were not painted";

  // A click on the Combination button of the header changes the page.
  int sx = 0, sy = 0;
  Window child;
  XTranslateCoordinates(dpy, editorId, DefaultRootWindow(dpy), 315 + 50, 4 + 6, &sx, &sy, &child);
  XTestFakeMotionEvent(dpy, -1, sx, sy, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
  EXPECT_TRUE(WaitFor([&] {
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    return engine->GetMode() == kModeCombination;
  }));
  auto* editor = static_cast<QuorumrackEditor*>(engine->getEditor());
  EXPECT_TRUE(WaitFor([&] { return editor->Combination().Hwnd() != nullptr; }));

  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
  EXPECT_TRUE(WaitFor([&] {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(dpy, hostId, &root, &parent, &kids, &n);
    if (kids) XFree(kids);
    return n == 0;
  }));
  XCloseDisplay(dpy);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  delete host;
}

}  // namespace
