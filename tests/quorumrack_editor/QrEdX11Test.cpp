// The rack's editor in a real X server, as a host shows it: the engine's
// windows on the process's user-interface thread inside a host's top-level
// window, painted, and taking clicks that change its page. Starts its own
// Xvfb; skipped when Xvfb is missing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/gui/native_window.h"
#include "platform/winsys/WsWindow.h"
#include "quorumrack/editor/QuorumrackEditor.h"
#include "tests/quorumrack_host/QrHostFixture.h"
#include "tests/support/TestXvfb.h"

// Xlib last: its macros would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class QrEdX11 : public ::testing::Test {
 protected:
  void SetUp() override
  {
    if (!LoadFormTemplate(9217)) GTEST_SKIP() << "no editor resources";
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start(xvfb, "1024x768x24"));
  }
  void TearDown() override { server_.Stop(); }
  TestXvfb server_;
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

  Display* dpy = XOpenDisplay(server_.DisplayName().c_str());
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(&IgnoreErrors);
  const Window hostId = static_cast<Window>(reinterpret_cast<uintptr_t>(host->Handle()));
  // The editor's own window inside the host's, shown and painted.
  Window editorId = 0;
  ASSERT_TRUE(TestWaitFor([&] {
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
  ASSERT_TRUE(TestWaitFor([&] {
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
  EXPECT_TRUE(TestWaitFor([&] {
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    return engine->GetMode() == kModeCombination;
  }));
  auto* editor = static_cast<QuorumrackEditor*>(engine->getEditor());
  EXPECT_TRUE(TestWaitFor([&] { return editor->Combination().Hwnd() != nullptr; }));

  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
  EXPECT_TRUE(TestWaitFor([&] {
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

// A top-level window of the root whose name is title, or 0.
Window FindTopLevel(Display* dpy, const std::string& title)
{
  Window root, parent, *kids = nullptr, found = 0;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(dpy, kids[i], &name) && name) {
      if (title == name) found = kids[i];
      XFree(name);
    }
  }
  if (kids) XFree(kids);
  return found;
}

TEST_F(QrEdX11, TheProgramFileDialogTakesTheKeyboardWhenItOpens)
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
  PlatNativeWindow* host = PlatCreateTopLevelWindow(PlatBackend::kX11, "host", 10, 10, 800, 560, nullptr);
  ASSERT_NE(host, nullptr);
  host->Show();
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, host->Handle(), 0.0f), 1);
  auto* editor = static_cast<QuorumrackEditor*>(engine->getEditor());
  ASSERT_TRUE(TestWaitFor([&] {
    host->PumpEvents(0);
    return editor->Performance().Program().Hwnd() != nullptr;
  }));
  Display* dpy = XOpenDisplay(server_.DisplayName().c_str());
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(&IgnoreErrors);

  // LoadProg, as its click tells the page (the dialog runs on the windows' thread).
  static WsNmHdr click;
  click.hwndFrom = nullptr;
  click.idFrom = ProgramPage::kLoadProgram;
  click.code = kNmClick;
  ASSERT_TRUE(WsPostMessage(editor->Performance().Program().Hwnd(), kWmNotify, ProgramPage::kLoadProgram,
                            reinterpret_cast<WsLParam>(&click)));
  const std::string title = "Load a Quorumrack Performance program file.";
  Window chooser = 0;
  ASSERT_TRUE(TestWaitFor([&] {
    host->PumpEvents(0);
    chooser = FindTopLevel(dpy, title);
    return chooser != 0;
  }));
  Window focus = 0;
  int revert = 0;
  EXPECT_TRUE(TestWaitFor([&] {
    XGetInputFocus(dpy, &focus, &revert);
    return focus == chooser;
  })) << "the keyboard stayed with window " << focus;
  // Escape, typed as a user would, ends it; a dialog without the keyboard
  // is closed through its window instead, so the test ends either way.
  if (focus == chooser) {
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Escape), True, CurrentTime);
    XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_Escape), False, CurrentTime);
  } else {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = chooser;
    close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    XSendEvent(dpy, chooser, False, NoEventMask, &close);
  }
  XFlush(dpy);
  EXPECT_TRUE(TestWaitFor([&] {
    host->PumpEvents(0);
    return FindTopLevel(dpy, title) == 0;
  }));
  EXPECT_EQ(engine->GetErrorText(), "");  // cancelled: nothing loaded, nothing failed

  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
  XCloseDisplay(dpy);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  delete host;
}

}  // namespace
