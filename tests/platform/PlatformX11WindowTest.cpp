// The X11 backend's windows in a real X server, with and without a window
// manager: a dialog that is sized while reports of its earlier sizes are
// still on their way keeps the size it asked for; the pointer's position
// and a window at rest cost the server nothing, and input a reply brought
// along is not left waiting by a pump that reads nothing it need not read;
// a menu taller than the
// screen fits it and every item is reached by keys, wheel and arrows; a
// parent that is no window is refused, and an error on one connection is
// no failure of another.
// Starts its own Xvfb (and evilwm where installed); skipped without Xvfb.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/gui/native_window.h"
#include "tests/support/TestXvfb.h"

// Xlib last: its macros would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Window Xid(PlatNativeWindow* w) { return static_cast<Window>(reinterpret_cast<uintptr_t>(w->Handle())); }

// Pumps the window on this thread for ms.
void PumpFor(PlatNativeWindow* w, int ms)
{
  const uint32_t start = PlatTimeMs();
  while (static_cast<int>(PlatTimeMs() - start) < ms) w->PumpEvents(10);
}

// What the window system does with a size the native window reports: the
// window takes it and puts it back on the native window.
class TakingSink final : public PlatEventSink {
 public:
  PlatNativeWindow* window = nullptr;
  std::atomic<int> reports{0};
  void OnPlatSize(int width, int height) override
  {
    ++reports;
    if (window) window->Resize(width, height);
  }
};

enum class Manager { kNone, kEvilwm };

class PlatformX11Window : public ::testing::TestWithParam<Manager> {
 protected:
  void SetUp() override
  {
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    XSetErrorHandler(&IgnoreErrors);
    ASSERT_TRUE(server_.Start(xvfb, "1024x768x24"));
    if (GetParam() == Manager::kEvilwm) {
      const std::string wm = TestXvfb::WindowManagerProgram();
      if (wm.empty()) GTEST_SKIP() << "no window manager for tests is installed";
      ASSERT_TRUE(server_.StartWindowManager(wm));
    }
    dpy_ = XOpenDisplay(server_.DisplayName().c_str());
    ASSERT_NE(dpy_, nullptr);
  }
  void TearDown() override
  {
    if (dpy_) XCloseDisplay(dpy_);
    server_.Stop();
  }

  // The window's size as the server has it.
  bool ServerSize(Window w, int* width, int* height)
  {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, w, &a)) return false;
    *width = a.width;
    *height = a.height;
    return true;
  }

  TestXvfb server_;
  Display* dpy_ = nullptr;
};

TEST_P(PlatformX11Window, ADialogSizedWhileOlderReportsAreOnTheirWayKeepsItsSize)
{
  // As a dialog opens: made as a dot, placed, sized by its content, centred
  // and shown, each step a request while the earlier ones' reports come back.
  TakingSink sink;
  PlatNativeWindow* dialog = PlatCreateTopLevelWindow(PlatBackend::kX11, "dialog", 5, 5, 1, 1, &sink);
  ASSERT_NE(dialog, nullptr);
  sink.window = dialog;
  dialog->SetResizable(false);
  dialog->Move(300, 200);
  dialog->Resize(400, 300);
  dialog->Move(312, 234);
  dialog->Show();
  // A window manager on a busy machine may answer late; what must not
  // happen is a size that never comes to rest.
  int settled = -1;
  const uint32_t start = PlatTimeMs();
  while (settled != sink.reports.load() && static_cast<int>(PlatTimeMs() - start) < 5000) {
    settled = sink.reports.load();
    PumpFor(dialog, 300);
  }
  EXPECT_EQ(sink.reports.load(), settled) << "the size is still moving";
  int w = 0, h = 0;
  dialog->GetClientSize(&w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  ASSERT_TRUE(ServerSize(Xid(dialog), &w, &h));
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  // A window manager is told that the dialog's size is fixed.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(dpy_, Xid(dialog), &hints, &supplied));
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ(hints.min_width, 400);
  EXPECT_EQ(hints.max_height, 300);
  delete dialog;
}

TEST_P(PlatformX11Window, ASizeSomeoneElseGivesTheWindowIsReportedOnce)
{
  // The host (or a window manager) resizes a resizable window: the window
  // hears it once and does not fight it.
  TakingSink sink;
  PlatNativeWindow* top = PlatCreateTopLevelWindow(PlatBackend::kX11, "top", 40, 40, 300, 200, &sink);
  ASSERT_NE(top, nullptr);
  sink.window = top;
  top->Show();
  PumpFor(top, 300);
  const int before = sink.reports.load();
  XResizeWindow(dpy_, Xid(top), 360, 240);
  XFlush(dpy_);
  ASSERT_TRUE(TestWaitFor([&] {
    top->PumpEvents(10);
    int w = 0, h = 0;
    top->GetClientSize(&w, &h);
    return w == 360 && h == 240;
  }));
  PumpFor(top, 300);
  EXPECT_EQ(sink.reports.load(), before + 1);
  int w = 0, h = 0;
  ASSERT_TRUE(ServerSize(Xid(top), &w, &h));
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 240);
  delete top;
}

TEST_P(PlatformX11Window, ScreenPointsFollowTheHostsWindowAndCostNothingWhileItStays)
{
  // An editor's window inside a host's top-level window.
  PlatNativeWindow* host = PlatCreateTopLevelWindow(PlatBackend::kX11, "host", 50, 60, 300, 200, nullptr);
  ASSERT_NE(host, nullptr);
  host->Show();
  PlatNativeWindow* editor = PlatCreateChildWindow(host->Handle(), 10, 20, 200, 100, nullptr);
  ASSERT_NE(editor, nullptr);
  auto where = [&](int* x, int* y) {
    Window child;
    XTranslateCoordinates(dpy_, Xid(editor), DefaultRootWindow(dpy_), 5, 7, x, y, &child);
  };
  auto mapped = [&](int* x, int* y) {
    *x = 5;
    *y = 7;
    return editor->ClientToScreen(x, y);
  };
  int sx = 0, sy = 0, mx = 0, my = 0;
  ASSERT_TRUE(TestWaitFor([&] {
    host->PumpEvents(5);
    editor->PumpEvents(5);
    where(&sx, &sy);
    return mapped(&mx, &my) && mx == sx && my == sy && sx >= 60;
  })) << mx << "," << my << " against " << sx << "," << sy;
  TestXRequestCounter counter;
  ASSERT_TRUE(counter.Start(server_.DisplayName()));
  for (int i = 0; i < 100; ++i) {
    int x = 1, y = 2;
    EXPECT_TRUE(editor->ScreenToClient(&x, &y));
    EXPECT_TRUE(mapped(&x, &y));
  }
  PumpFor(editor, 100);
  counter.Stop();
  EXPECT_EQ(counter.Requests(), 0u) << counter.Summary();
  // The host's window moves (the user drags it): the editor's points follow.
  XMoveWindow(dpy_, Xid(host), 250, 220);
  XFlush(dpy_);
  EXPECT_TRUE(TestWaitFor([&] {
    host->PumpEvents(5);
    editor->PumpEvents(5);
    where(&sx, &sy);
    return mapped(&mx, &my) && mx == sx && my == sy && sx >= 250;
  })) << mx << "," << my << " against " << sx << "," << sy;
  // And so does the editor's own move inside it.
  editor->Move(40, 30);
  EXPECT_TRUE(TestWaitFor([&] {
    editor->PumpEvents(5);
    where(&sx, &sy);
    return mapped(&mx, &my) && mx == sx && my == sy;
  })) << mx << "," << my << " against " << sx << "," << sy;
  delete editor;
  delete host;
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, PlatformX11Window,
                         ::testing::Values(Manager::kNone, Manager::kEvilwm),
                         [](const ::testing::TestParamInfo<Manager>& p) {
                           return p.param == Manager::kNone ? std::string("NoManager") : std::string("Evilwm");
                         });

// ---------------------------------------------------------------------------

class PlatformX11Rest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    XSetErrorHandler(&IgnoreErrors);
    ASSERT_TRUE(server_.Start(xvfb, "1024x768x24"));
    dpy_ = XOpenDisplay(server_.DisplayName().c_str());
    ASSERT_NE(dpy_, nullptr);
    window_ = PlatCreateTopLevelWindow(PlatBackend::kX11, "rest", 100, 100, 200, 150, nullptr);
    ASSERT_NE(window_, nullptr);
    window_->Show();
    ASSERT_TRUE(TestWaitFor([&] {
      window_->PumpEvents(10);
      XWindowAttributes a;
      return XGetWindowAttributes(dpy_, Xid(window_), &a) && a.map_state == IsViewable;
    }));
  }
  void TearDown() override
  {
    delete window_;
    if (dpy_) XCloseDisplay(dpy_);
    server_.Stop();
  }
  TestXvfb server_;
  Display* dpy_ = nullptr;
  PlatNativeWindow* window_ = nullptr;
};

TEST_F(PlatformX11Rest, ThePointersPositionComesFromTheWindowsOwnEventsAndCostsTheServerNothing)
{
  XTestFakeMotionEvent(dpy_, -1, 150, 130, CurrentTime);
  XFlush(dpy_);
  int x = 0, y = 0;
  ASSERT_TRUE(TestWaitFor([&] {
    window_->PumpEvents(10);
    return PlatGetCursorPos(&x, &y) && x == 150 && y == 130;
  })) << x << "," << y;
  TestXRequestCounter counter;
  ASSERT_TRUE(counter.Start(server_.DisplayName()));
  // As often as a tip's checks ask, for a third of a second.
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(PlatGetCursorPos(&x, &y));
    window_->PumpEvents(8);
  }
  counter.Stop();
  EXPECT_EQ(x, 150);
  EXPECT_EQ(counter.Connections(), 0u);
  EXPECT_EQ(counter.Requests(), 0u) << counter.Summary();
}

TEST_F(PlatformX11Rest, AWindowAtRestSendsNothing)
{
  window_->Invalidate(nullptr);
  PumpFor(window_, 200);
  TestXRequestCounter counter;
  ASSERT_TRUE(counter.Start(server_.DisplayName()));
  PumpFor(window_, 1000);
  counter.Stop();
  EXPECT_EQ(counter.Connections(), 0u);
  EXPECT_EQ(counter.Requests(), 0u) << counter.Summary();
}

TEST_F(PlatformX11Rest, AParentThatIsNoWindowOfTheDisplayIsRefused)
{
  const Window gone = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(dpy_, gone);
  const Pixmap pixmap = XCreatePixmap(dpy_, DefaultRootWindow(dpy_), 8, 8, static_cast<unsigned>(DefaultDepth(dpy_, 0)));
  XSync(dpy_, False);
  // Readable memory that holds no window, where a handle of another copy
  // of the headless layer would be.
  std::vector<uint64_t> junk(8, 0x0123456789ABCDEFull);
  struct Case {
    const char* what;
    uintptr_t handle;
  };
  const Case cases[] = {
      {"a window that is gone", gone},
      {"a pixmap", pixmap},
      {"an id no client made", 0x1FFFFFF0u},
      {"an address nothing is mapped at", 0xDEAD00000000u},
      {"an odd address", 0xDEAD00000003u},
      {"the kernel's half", 0xFFFF800000000000u},
      {"readable memory that is no window", reinterpret_cast<uintptr_t>(junk.data())},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlatCreateChildWindow(reinterpret_cast<PlatWindowHandle>(c.handle), 0, 0, 50, 40, nullptr), nullptr) << c.what;
  // A window of the display is taken as ever.
  const Window host = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 100, 80, 0, 0, 0);
  XSync(dpy_, False);
  PlatNativeWindow* child = PlatCreateChildWindow(reinterpret_cast<PlatWindowHandle>(static_cast<uintptr_t>(host)), 0, 0, 50, 40, nullptr);
  EXPECT_NE(child, nullptr);
  delete child;
  XFreePixmap(dpy_, pixmap);
  XDestroyWindow(dpy_, host);
  XSync(dpy_, False);
}

TEST_F(PlatformX11Rest, AnErrorOnOneConnectionIsNoFailureOfAnother)
{
  // Two children of two host windows, each on its own connection; one
  // host window goes, so every resize of its parent by that child fails.
  Window hosts[2];
  for (Window& h : hosts) h = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 100, 80, 0, 0, 0);
  XSync(dpy_, False);
  auto child = [](Window h) {
    return PlatCreateChildWindow(reinterpret_cast<PlatWindowHandle>(static_cast<uintptr_t>(h)), 0, 0, 50, 40, nullptr);
  };
  PlatNativeWindow* healthy = child(hosts[0]);
  PlatNativeWindow* orphan = child(hosts[1]);
  ASSERT_NE(healthy, nullptr);
  ASSERT_NE(orphan, nullptr);
  XDestroyWindow(dpy_, hosts[1]);
  XSync(dpy_, False);
  std::atomic<bool> done{false};
  std::atomic<int> orphanSucceeded{0};
  std::thread failing([&] {
    while (!done.load())
      if (orphan->ResizeParent(60, 60)) ++orphanSucceeded;
  });
  int failed = 0;
  for (int i = 0; i < 300; ++i)
    if (!healthy->ResizeParent(100 + i % 7, 80)) ++failed;
  done.store(true);
  failing.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(orphanSucceeded.load(), 0);
  delete orphan;
  delete healthy;
  XDestroyWindow(dpy_, hosts[0]);
  XSync(dpy_, False);
}

// Counts the presses a window reports.
class PressSink final : public PlatEventSink {
 public:
  std::atomic<int> presses{0};
  void OnPlatMouse(PlatMouseEvent event, int, int, unsigned) override
  {
    if (event == PlatMouseEvent::kLButtonDown || event == PlatMouseEvent::kLButtonDblClk) ++presses;
  }
};

TEST_F(PlatformX11Rest, InputThatAReplyBroughtAlongIsHandledByTheNextPumpThoughTheSocketIsQuiet)
{
  PressSink sink;
  PlatNativeWindow* w = PlatCreateTopLevelWindow(PlatBackend::kX11, "presses", 400, 100, 200, 150, &sink);
  ASSERT_NE(w, nullptr);
  w->Show();
  ASSERT_TRUE(TestWaitFor([&] {
    w->PumpEvents(10);
    XWindowAttributes a;
    return XGetWindowAttributes(dpy_, Xid(w), &a) && a.map_state == IsViewable;
  }));
  PumpFor(w, 100);
  for (int round = 1; round <= 3; ++round) {
    // A press on the window, processed by the server...
    XTestFakeMotionEvent(dpy_, -1, 500, 170, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
    // ...read off the window's socket along with the reply to a question
    // the window asks on its own connection: the socket is quiet now, the
    // press waits in the connection's queue.
    int pw = 0, ph = 0;
    ASSERT_TRUE(w->GetParentClientSize(&pw, &ph));
    // One pump, which would otherwise sleep its whole time and find nothing.
    w->PumpEvents(50);
    EXPECT_EQ(sink.presses.load(), round);
  }
  delete w;
}

// ---------------------------------------------------------------------------
// A menu of 96 items (1,540 pixels of rows) on a 768-pixel screen.

class PlatformX11TallMenu : public PlatformX11Rest {
 protected:
  static PlatMenu Controllers()
  {
    PlatMenu m;
    for (int i = 0; i < 96; ++i) {
      PlatMenuItem it;
      it.id = 100 + i;
      it.text = "CC" + std::to_string(i);
      m.items.push_back(it);
    }
    return m;
  }

  // The open menu's window (override-redirect, mapped) and its geometry.
  bool MenuWindow(Display* d, Window* out, int* x, int* y, int* w, int* h)
  {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    bool found = false;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return false;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) && a.override_redirect && a.map_state == IsViewable) {
        *out = children[i];
        *x = a.x;
        *y = a.y;
        *w = a.width;
        *h = a.height;
        found = true;
      }
    }
    if (children) XFree(children);
    return found;
  }

  // Opens the menu on this thread; drive runs on another connection once it
  // is up and makes the choice. Returns what the menu answered.
  int Choose(const std::function<void(Display*, int x, int y, int w, int h)>& drive)
  {
    const PlatMenu menu = Controllers();
    std::atomic<bool> cancel{false};
    std::thread driver([&] {
      Display* d = XOpenDisplay(server_.DisplayName().c_str());
      Window win = 0;
      int x = 0, y = 0, w = 0, h = 0;
      if (d && TestWaitFor([&] { return MenuWindow(d, &win, &x, &y, &w, &h); })) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the opening click's guard
        drive(d, x, y, w, h);
        XSync(d, False);
      } else {
        ADD_FAILURE() << "no menu window";
      }
      // Nothing chosen in time: the menu goes.
      for (int i = 0; i < 800 && !done_.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      cancel.store(true);
      if (d) XCloseDisplay(d);
    });
    done_.store(false);
    const int chosen = PlatTrackMenu(window_, menu, 120, 60, &cancel);
    done_.store(true);
    driver.join();
    return chosen;
  }

  static void Key(Display* d, KeySym sym, int times = 1)
  {
    const KeyCode code = XKeysymToKeycode(d, sym);
    for (int i = 0; i < times; ++i) {
      XTestFakeKeyEvent(d, code, True, CurrentTime);
      XTestFakeKeyEvent(d, code, False, CurrentTime);
    }
    XFlush(d);
  }
  static void Click(Display* d, int x, int y, unsigned button = 1)
  {
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XFlush(d);
  }

  std::atomic<bool> done_{false};
};

TEST_F(PlatformX11TallMenu, FitsTheScreenAndTheKeyboardReachesEveryItem)
{
  int menuHeight = 0;
  struct Case {
    const char* how;
    std::function<void(Display*)> keys;
    int id;
  };
  const std::vector<Case> cases = {
      {"Down once", [](Display* d) { Key(d, XK_Down); Key(d, XK_Return); }, 100},
      {"Down 63 times (CC62)", [](Display* d) { Key(d, XK_Down, 63); Key(d, XK_Return); }, 162},
      {"Down 96 times (the last)", [](Display* d) { Key(d, XK_Down, 96); Key(d, XK_Return); }, 195},
      {"Up from nothing wraps to the last", [](Display* d) { Key(d, XK_Up); Key(d, XK_Return); }, 195},
      {"End", [](Display* d) { Key(d, XK_End); Key(d, XK_Return); }, 195},
      {"End, then Home", [](Display* d) { Key(d, XK_End); Key(d, XK_Home); Key(d, XK_Return); }, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Choose([&](Display* d, int, int, int, int h) {
                menuHeight = h;
                c.keys(d);
              }),
              c.id)
        << c.how;
    EXPECT_LE(menuHeight, 768) << c.how;
    EXPECT_GT(menuHeight, 700) << c.how;
  }
}

TEST_F(PlatformX11TallMenu, TheWheelAndTheArrowBandsBringTheLastItemsIntoReach)
{
  // The wheel: three rows a notch, well past the end; the last row is CC95.
  EXPECT_EQ(Choose([&](Display* d, int x, int y, int, int h) {
              XTestFakeMotionEvent(d, -1, x + 20, y + h / 2, CurrentTime);
              for (int i = 0; i < 25; ++i) {
                XTestFakeButtonEvent(d, 5, True, CurrentTime);
                XTestFakeButtonEvent(d, 5, False, CurrentTime);
              }
              XSync(d, False);
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
              Click(d, x + 20, y + h - 14 - 8);
            }),
            195);
  // Resting on the bottom band scrolls to the end; the top band back.
  EXPECT_EQ(Choose([&](Display* d, int x, int y, int, int h) {
              XTestFakeMotionEvent(d, -1, x + 20, y + h - 5, CurrentTime);
              XFlush(d);
              std::this_thread::sleep_for(std::chrono::milliseconds(60 * 60));
              Click(d, x + 20, y + h - 14 - 8);
            }),
            195);
  EXPECT_EQ(Choose([&](Display* d, int x, int y, int, int h) {
              for (int i = 0; i < 4; ++i) {  // twelve rows down
                XTestFakeMotionEvent(d, -1, x + 20, y + h / 2, CurrentTime);
                XTestFakeButtonEvent(d, 5, True, CurrentTime);
                XTestFakeButtonEvent(d, 5, False, CurrentTime);
              }
              XTestFakeMotionEvent(d, -1, x + 20, y + 5, CurrentTime);
              XFlush(d);
              std::this_thread::sleep_for(std::chrono::milliseconds(60 * 20));
              Click(d, x + 20, y + 14 + 8);
            }),
            100);
  // A click on a band chooses nothing and keeps the menu open for the keys.
  EXPECT_EQ(Choose([&](Display* d, int x, int y, int, int) {
              Click(d, x + 20, y + 5);
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
              Key(d, XK_Down, 2);
              Key(d, XK_Return);
            }),
            101);
}

}  // namespace
