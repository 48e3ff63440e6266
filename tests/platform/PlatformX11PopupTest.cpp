// The platform's pop-ups in a real X server: menus in the skinned look (a
// diagonal white-to-silver background, the window's opacity for a
// compositing manager), etched separator lines and the plain look without
// the skin; drag images; and the opacity a window is given. Starts its own Xvfb;
// skipped when Xvfb is missing. With NIMBRA_MENU_SHOT set, the skinned menu
// is also written there as a PNG to look at.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/headless.h"
#include "platform/gui/native_window.h"
#include "tests/support/TestXvfb.h"

// Xlib last: its macros would clash with our names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool WaitFor(const std::function<bool()>& done) { return TestWaitFor(done); }

// _NET_WM_WINDOW_OPACITY of a window; -1 when it has none.
long long Opacity(Display* dpy, Window w)
{
  const Atom atom = XInternAtom(dpy, "_NET_WM_WINDOW_OPACITY", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long long value = -1;
  if (XGetWindowProperty(dpy, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data && count == 1 && format == 32)
    value = static_cast<long long>(*reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFul);
  if (data) XFree(data);
  return value;
}

// The mapped override-redirect windows of the screen: open menu levels, drag images.
std::vector<Window> PopupWindows(Display* dpy)
{
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, children[i], &a) && a.override_redirect && a.map_state == IsViewable)
      out.push_back(children[i]);
  }
  if (children) XFree(children);
  return out;
}

struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

Shot Grab(Display* dpy, Window win)
{
  Shot s;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, win, &a)) return s;
  XImage* image = XGetImage(dpy, win, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return s;
  s.w = a.width;
  s.h = a.height;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) s.px.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
  XDestroyImage(image);
  return s;
}

int Grey(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }

class PlatformX11Popup : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    XSetErrorHandler(&IgnoreErrors);
    ASSERT_TRUE(server_.Start(xvfb, "640x480x24"));
    display_ = server_.DisplayName();
    ASSERT_TRUE(WaitFor([&] { return (dpy_ = XOpenDisplay(display_.c_str())) != nullptr; })) << "Xvfb did not come up";
    owner_ = PlatCreateTopLevelWindow(PlatBackend::kX11, "owner", 20, 20, 200, 150, nullptr);
    ASSERT_NE(owner_, nullptr);
    owner_->Show();
  }
  void TearDown() override
  {
    delete owner_;
    if (dpy_) XCloseDisplay(dpy_);
    server_.Stop();
  }

  // Opens the menu on this thread; inspect runs on another connection once
  // the first level is up, and the menu closes after it.
  void WhileOpen(const PlatMenu& menu, const std::function<void(Window)>& inspect)
  {
    std::atomic<bool> cancel{false};
    std::thread watcher([&] {
      Display* d = XOpenDisplay(display_.c_str());
      std::vector<Window> open;
      if (d && WaitFor([&] { return !(open = PopupWindows(d)).empty(); })) {
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // painted
        inspect(open[0]);
      } else {
        ADD_FAILURE() << "no menu window";
      }
      if (d) XCloseDisplay(d);
      cancel.store(true);
    });
    EXPECT_EQ(PlatTrackMenu(owner_, menu, 60, 50, &cancel), 0);
    watcher.join();
  }

  static PlatMenu Sample(bool gradient, uint8_t alpha)
  {
    PlatMenu m;
    m.gradient = gradient;
    m.alpha = alpha;
    auto add = [&](const char* text, int id) {
      PlatMenuItem it;
      it.text = text;
      it.id = id;
      m.items.push_back(it);
      return &m.items.back();
    };
    add("Control Assignment", 0)->title = true;
    add("Enable Gradient", 1)->checked = true;
    PlatMenuItem* radio = add("Channel 1", 2);
    radio->checked = radio->radio = true;
    PlatMenuItem* line = add("", 0);
    line->separator = true;
    line->enabled = false;
    add("Paste", 3)->enabled = false;
    add("Not Assigned", 4);
    return m;
  }

  std::string display_;
  TestXvfb server_;
  Display* dpy_ = nullptr;
  PlatNativeWindow* owner_ = nullptr;
};

TEST_F(PlatformX11Popup, TheSkinnedMenuIsTranslucentWithADiagonalSilverBackgroundAndEtchedLines)
{
  const PlatMenu menu = Sample(true, 224);
  WhileOpen(menu, [&](Window win) {
    Display* d = XOpenDisplay(display_.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Opacity(d, win), 224ll * 0x01010101ll);
    const Shot s = Grab(d, win);
    XCloseDisplay(d);
    ASSERT_GT(s.w, 20);
    ASSERT_EQ(s.h, 6 * 16 + 4);
    if (const char* path = std::getenv("NIMBRA_MENU_SHOT")) {
      std::vector<uint32_t> bgra(s.px);
      for (uint32_t& p : bgra) p |= 0xFF000000u;
      PlatWritePng(path, bgra.data(), s.w, s.h, s.w);
    }
    // Near white at the top-left, silver at the bottom-right, grey in between
    // along the diagonal (the padding rows carry no item).
    const uint32_t topLeft = s.At(2, 1), bottomRight = s.At(s.w - 3, s.h - 2);
    EXPECT_GE(Grey(topLeft), 0xF8);
    EXPECT_LE(Grey(bottomRight), 0xC4);
    EXPECT_GE(Grey(bottomRight), 0xC0);
    EXPECT_EQ(topLeft & 0xFF, topLeft >> 16);  // grey: red equals blue
    // The separator (fourth item, rows from y 2): dark over light.
    const int lineY = 2 + 3 * 16 + 7;
    EXPECT_EQ(s.At(s.w / 2, lineY), 0x909090u);
    EXPECT_EQ(s.At(s.w / 2, lineY + 1), 0xFFFFFFu);
    // The marks: a tick on the second item, a dot on the third, both dark.
    auto darkIn = [&](int top) {
      int dark = 0;
      for (int y = top; y < top + 16; ++y)
        for (int x = 2; x < 16; ++x) dark += Grey(s.At(x, y)) < 0x40;
      return dark;
    };
    EXPECT_GE(darkIn(2 + 16), 8);
    EXPECT_GE(darkIn(2 + 32), 20);
  });
}

TEST_F(PlatformX11Popup, ThePlainMenuIsOpaqueAndFlat)
{
  const PlatMenu menu = Sample(false, 255);
  WhileOpen(menu, [&](Window win) {
    Display* d = XOpenDisplay(display_.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Opacity(d, win), -1);
    const Shot s = Grab(d, win);
    XCloseDisplay(d);
    ASSERT_GT(s.w, 20);
    EXPECT_EQ(s.At(2, 1), s.At(s.w - 3, s.h - 2));
  });
}

TEST_F(PlatformX11Popup, AWindowsOpacityIsTheCompositorsPropertyAndOpaqueRemovesIt)
{
  const Window xid = static_cast<Window>(reinterpret_cast<uintptr_t>(owner_->Handle()));
  owner_->SetOpacity(0xC0);
  EXPECT_TRUE(WaitFor([&] { return Opacity(dpy_, xid) == 0xC0C0C0C0ll; }));
  owner_->SetOpacity(255);
  EXPECT_TRUE(WaitFor([&] { return Opacity(dpy_, xid) == -1; }));
}

TEST_F(PlatformX11Popup, ADragImageShowsItsPixelsWhereItIsMovedAndGoesWhenHiddenOrDeleted)
{
  std::vector<uint32_t> pixels(40 * 12, 0xFF2050A0u);
  for (int x = 0; x < 40; ++x) pixels[static_cast<size_t>(6 * 40 + x)] = 0xFFFFFFFFu;  // a white line across
  PlatDragImage* image = owner_->CreateDragImage(pixels.data(), 40, 12);
  ASSERT_NE(image, nullptr);
  XSync(dpy_, False);
  EXPECT_TRUE(PopupWindows(dpy_).empty());  // hidden until shown
  image->Move(100, 80);
  image->Show(true);
  std::vector<Window> shown;
  ASSERT_TRUE(WaitFor([&] { return (shown = PopupWindows(dpy_)).size() == 1; }));
  Window child = 0;
  int x = 0, y = 0;
  XTranslateCoordinates(dpy_, shown[0], DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 80);
  const Shot s = Grab(dpy_, shown[0]);
  ASSERT_EQ(s.w, 40);
  ASSERT_EQ(s.h, 12);
  EXPECT_EQ(s.At(3, 2), 0x2050A0u);
  EXPECT_EQ(s.At(20, 6), 0xFFFFFFu);
  image->Move(130, 90);
  EXPECT_TRUE(WaitFor([&] {
    XTranslateCoordinates(dpy_, shown[0], DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    return x == 130 && y == 90;
  }));
  image->Show(false);
  EXPECT_TRUE(WaitFor([&] { return PopupWindows(dpy_).empty(); }));
  delete image;
  XWindowAttributes a;
  EXPECT_TRUE(WaitFor([&] { return !XGetWindowAttributes(dpy_, shown[0], &a); }));
}

}  // namespace
