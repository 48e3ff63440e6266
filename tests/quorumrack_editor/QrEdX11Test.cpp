// The rack's editor in a real X server, as a host shows it: the engine's
// windows on the process's user-interface thread inside a host's top-level
// window, painted, and taking clicks that change its page; its dialogs open
// at their size and keep it, with and without a window manager, and cost
// next to nothing while they wait for the user. Starts its own Xvfb (and
// evilwm where installed); skipped when Xvfb is missing.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <fstream>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "platform/gui/native_window.h"
#include "platform/winsys/WsWindow.h"
#include "quorumrack/editor/AboutBox.h"
#include "quorumrack/editor/HeaderPage.h"
#include "quorumrack/editor/MappingDialog.h"
#include "quorumrack/editor/PreviewFileDialog.h"
#include "quorumrack/editor/QuorumrackEditor.h"
#include "tests/quorumrack_host/QrHostFixture.h"
#include "tests/support/TestSaveFailures.h"
#include "tests/support/TestXWindows.h"
#include "tests/support/TestXvfb.h"

// Xlib last: its macros would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// A rack whose editor a host shows in a top-level window of the test's X
// server, the engine's windows on the process's user-interface thread.
class QrEdX11Rack {
 protected:
  // Once the server runs: the engine made and opened, its editor open in the
  // host's window at the size it asks for and its header shown.
  void OpenRack()
  {
    QrEngineOptions options;
    options.pluginFolder = folder_.Path();
    options.libraryPath = folder_.File("Quorumrack.so");
    options.editor = &QrCreateEditor;
    ASSERT_EQ(QuorumrackEffect::Create(outer_.Callback(), options, &engine_), 0);
    e_ = engine_->getAeffect();
    e_->dispatcher(e_, effOpen, 0, 0, nullptr, 0.0f);
    ERect* rect = nullptr;
    e_->dispatcher(e_, effEditGetRect, 0, 0, &rect, 0.0f);
    ASSERT_TRUE(rect);
    width_ = rect->right - rect->left;
    height_ = rect->bottom - rect->top;
    host_ = PlatCreateTopLevelWindow(PlatBackend::kX11, "host", 10, 10, width_, height_, nullptr);
    ASSERT_NE(host_, nullptr);
    host_->Show();
    ASSERT_EQ(e_->dispatcher(e_, effEditOpen, 0, 0, host_->Handle(), 0.0f), 1);
    editorOpen_ = true;
    editor_ = static_cast<QuorumrackEditor*>(engine_->getEditor());
    ASSERT_TRUE(TestWaitFor([&] {
      host_->PumpEvents(0);
      e_->dispatcher(e_, effEditIdle, 0, 0, nullptr, 0.0f);
      return editor_->Header().Hwnd() != nullptr && WsIsWindowVisible(editor_->Header().Hwnd());
    }));
  }
  void CloseEditor()
  {
    if (e_ && editorOpen_) e_->dispatcher(e_, effEditClose, 0, 0, nullptr, 0.0f);
    editorOpen_ = false;
  }
  void CloseRack()
  {
    CloseEditor();
    if (e_) e_->dispatcher(e_, effClose, 0, 0, nullptr, 0.0f);
    e_ = nullptr;
    delete host_;
    host_ = nullptr;
  }

  QrOuterHost outer_;
  QrTestFolder folder_{{.realSynths = true, .realEffects = true}};
  QuorumrackEffect* engine_ = nullptr;
  AEffect* e_ = nullptr;
  PlatNativeWindow* host_ = nullptr;
  QuorumrackEditor* editor_ = nullptr;
  int width_ = 0, height_ = 0;
  bool editorOpen_ = false;
};

class QrEdX11 : public ::testing::Test, protected QrEdX11Rack {
 protected:
  void SetUp() override
  {
    if (!LoadFormTemplate(9217)) GTEST_SKIP() << "no editor resources";
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start(xvfb, "1024x768x24"));
    OpenRack();
  }
  void TearDown() override
  {
    CloseRack();
    server_.Stop();
  }
  // Clicks a button of the Program page as its notification tells the page
  // (the dialog runs on the windows' thread) and answers the chooser it
  // opens, titled title, as dpy sees it.
  Window OpenChooser(Display* dpy, int button, const std::string& title)
  {
    static WsNmHdr click;
    click.hwndFrom = nullptr;
    click.idFrom = static_cast<uintptr_t>(button);
    click.code = kNmClick;
    EXPECT_TRUE(WsPostMessage(editor_->Performance().Program().Hwnd(), kWmNotify, static_cast<WsWParam>(button),
                              reinterpret_cast<WsLParam>(&click)));
    Window chooser = 0;
    EXPECT_TRUE(TestWaitFor([&] {
      host_->PumpEvents(0);
      chooser = TestFindTopLevel(dpy, title);
      return chooser != 0;
    })) << "no \"" << title << "\"";
    return chooser;
  }
  // Whether the chooser titled title has gone.
  bool ChooserCloses(Display* dpy, const std::string& title)
  {
    return TestWaitFor([&] {
      host_->PumpEvents(0);
      return TestFindTopLevel(dpy, title) == 0;
    });
  }
  TestXvfb server_;
};

TEST_F(QrEdX11, TheRackShowsItsPagesInAHostsWindowAndTakesClicks)
{
  AEffect* e = e_;
  const int width = width_, height = height_;
  EXPECT_EQ(width, 800);

  Display* dpy = XOpenDisplay(server_.DisplayName().c_str());
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(&IgnoreErrors);
  const Window hostId = static_cast<Window>(reinterpret_cast<uintptr_t>(host_->Handle()));
  // The editor's own window inside the host's, shown and painted.
  Window editorId = 0;
  ASSERT_TRUE(TestWaitFor([&] {
    host_->PumpEvents(0);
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
    return engine_->GetMode() == kModeCombination;
  }));
  EXPECT_TRUE(TestWaitFor([&] { return editor_->Combination().Hwnd() != nullptr; }));

  CloseEditor();
  EXPECT_TRUE(TestWaitFor([&] {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(dpy, hostId, &root, &parent, &kids, &n);
    if (kids) XFree(kids);
    return n == 0;
  }));
  XCloseDisplay(dpy);
}

// ---------------------------------------------------------------------------
// Dialogs.

enum class Manager { kNone, kEvilwm };

// The process's processor time (all threads) in seconds.
double CpuSeconds()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class QrEdX11Dialogs : public ::testing::TestWithParam<Manager>, protected QrEdX11Rack {
 protected:
  void SetUp() override
  {
    if (!LoadFormTemplate(9217)) GTEST_SKIP() << "no editor resources";
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.Start(xvfb, "1024x768x24"));
    if (GetParam() == Manager::kEvilwm) {
      const std::string wm = TestXvfb::WindowManagerProgram();
      if (wm.empty()) GTEST_SKIP() << "no window manager for tests is installed";
      ASSERT_TRUE(server_.StartWindowManager(wm));
    }
    dpy_ = XOpenDisplay(server_.DisplayName().c_str());
    ASSERT_NE(dpy_, nullptr);
    XSetErrorHandler(&IgnoreErrors);
    OpenRack();
  }
  void TearDown() override
  {
    CloseRack();
    if (dpy_) XCloseDisplay(dpy_);
    server_.Stop();
  }

  // The mapped windows that are some window's dialog (a transient-for
  // hint), frames of a window manager looked into.
  std::vector<Window> Dialogs()
  {
    std::vector<Window> out;
    std::function<void(Window, int)> walk = [&](Window w, int depth) {
      Window root, parent, *kids = nullptr;
      unsigned n = 0;
      if (!XQueryTree(dpy_, w, &root, &parent, &kids, &n)) return;
      for (unsigned i = 0; i < n; ++i) {
        Window owner = 0;
        XWindowAttributes a;
        if (XGetTransientForHint(dpy_, kids[i], &owner) && XGetWindowAttributes(dpy_, kids[i], &a) && a.map_state == IsViewable)
          out.push_back(kids[i]);
        else if (depth < 2)
          walk(kids[i], depth + 1);
      }
      if (kids) XFree(kids);
    };
    walk(DefaultRootWindow(dpy_), 0);
    return out;
  }
  bool Size(Window w, int* width, int* height)
  {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, w, &a)) return false;
    *width = a.width;
    *height = a.height;
    return true;
  }
  // The one dialog, once it is shown.
  Window WaitForDialog()
  {
    std::vector<Window> d;
    if (!TestWaitFor([&] { return (d = Dialogs()).size() == 1; })) return 0;
    return d[0];
  }
  // The dialog keeps its size for a while; the process sleeps meanwhile.
  void ExpectSettledAndIdle(Window dialog, int width, int height, const char* what)
  {
    int w = 0, h = 0;
    EXPECT_TRUE(TestWaitFor([&] { return Size(dialog, &w, &h) && w == width && h == height; }))
        << what << ": " << w << "x" << h << ", not " << width << "x" << height;
    // A second's processor time of the whole process while the dialog waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpu = (CpuSeconds() - before) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::testing::Test::RecordProperty(std::string("cpu_percent_") + what, std::to_string(100 * cpu));
    EXPECT_LT(cpu, 0.02) << what << " costs " << 100 * cpu << " % of a core while it waits";
    ASSERT_TRUE(Size(dialog, &w, &h));
    EXPECT_EQ(w, width) << what;
    EXPECT_EQ(h, height) << what;
  }
  static void Key(Display* d, KeySym sym)
  {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), True, CurrentTime);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), False, CurrentTime);
    XFlush(d);
  }
  void Click(int x, int y)
  {
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XFlush(dpy_);
  }

  TestXvfb server_;
  Display* dpy_ = nullptr;
};

TEST_P(QrEdX11Dialogs, AboutOpensFromTheSettingsMenuAtItsSizeAndWaitsWithoutSpinning)
{
  WsRect button{};
  WsRunOnUi([&] { WsGetWindowRect(WsGetDlgItem(editor_->Header().Hwnd(), HeaderPage::kSettingsButton), &button); });
  ASSERT_GT(button.Width(), 0);
  Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  // The settings menu: its last item opens the About box.
  ASSERT_TRUE(TestWaitFor([&] {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    bool open = false;
    XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &kids, &n);
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      open = open || (XGetWindowAttributes(dpy_, kids[i], &a) && a.override_redirect && a.map_state == IsViewable);
    }
    if (kids) XFree(kids);
    return open;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Key(dpy_, XK_End);
  Key(dpy_, XK_Return);
  const Window about = WaitForDialog();
  ASSERT_NE(about, 0u) << "no About box";
  ExpectSettledAndIdle(about, 400, 300, "About");
  // A click closes it.
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy_, about, DefaultRootWindow(dpy_), 200, 150, &x, &y, &child);
  Click(x, y);
  EXPECT_TRUE(TestWaitFor([&] { return Dialogs().empty(); }));
}

TEST_P(QrEdX11Dialogs, TheControllerMapAndFileDialogsOpenAtTheirSizeAndWaitWithoutSpinning)
{
  // Each opened on the window thread as its page opens it; this thread
  // looks on and closes it.
  struct Case {
    const char* what;
    std::function<void()> open;  // runs on the window thread until the dialog ends
    std::function<void(Window)> close;
  };
  const WsHwnd owner = editor_->Header().Hwnd();
  const std::vector<Case> cases = {
      {"the controller map",
       [&] {
         MappingDialog dialog(engine_);
         dialog.DoModal(owner);
       },
       [&](Window) { WsPostMessage(WsGetActiveWindow(), kWmCommand, kIdCancel, 0); }},
      {"the bank file dialog",
       [&] {
         PreviewFileDialog dialog(true, false, true, "Load Bank", "fxb", std::string(), 0, "Bank files", owner);
         dialog.DoModal();
       },
       [&](Window) { Key(dpy_, XK_Escape); }},
  };
  for (const Case& c : cases) {
    std::atomic<bool> ended{false};
    std::thread opener([&] {
      WsRunOnUi([&] { c.open(); });
      ended.store(true);
    });
    const Window dialog = WaitForDialog();
    if (dialog) {
      // The size the window system gave the dialog, or the chooser's own.
      int width = 0, height = 0;
      if (std::string(c.what) == "the controller map") {
        WsRunOnUi([&] {
          WsRect r{};
          WsGetClientRect(WsGetActiveWindow(), &r);
          width = r.Width();
          height = r.Height();
        });
      } else {
        width = 520;
        height = 380;
      }
      EXPECT_GT(width, 100) << c.what;
      ExpectSettledAndIdle(dialog, width, height, c.what);
      c.close(dialog);
    } else {
      ADD_FAILURE() << c.what << " did not open";
      WsPostMessage(WsGetActiveWindow(), kWmCommand, kIdCancel, 0);
      Key(dpy_, XK_Escape);
    }
    EXPECT_TRUE(TestWaitFor([&] { return ended.load(); })) << c.what;
    opener.join();
    EXPECT_TRUE(TestWaitFor([&] { return Dialogs().empty(); })) << c.what;
  }
}

TEST_P(QrEdX11Dialogs, TheEditorAtRestSendsTheServerNothingAndOpensNoConnection)
{
  // Laid out and painted (the hosted editors' first paints come within the
  // first seconds); then a second of a host idling it with nobody touching
  // anything.
  auto idle = [&](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      host_->PumpEvents(20);
      e_->dispatcher(e_, effEditIdle, 0, 0, nullptr, 0.0f);
    }
  };
  idle(3000);
  TestXRequestCounter counter;
  ASSERT_TRUE(counter.Start(server_.DisplayName()));
  idle(1000);
  counter.Stop();
  EXPECT_EQ(counter.Connections(), 0u);
  EXPECT_EQ(counter.Requests(), 0u) << counter.Summary();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, QrEdX11Dialogs, ::testing::Values(Manager::kNone, Manager::kEvilwm),
                         [](const ::testing::TestParamInfo<Manager>& p) {
                           return p.param == Manager::kNone ? std::string("NoManager") : std::string("Evilwm");
                         });

TEST_F(QrEdX11, TheProgramFileDialogTakesTheKeyboardWhenItOpens)
{
  ASSERT_TRUE(TestWaitFor([&] {
    host_->PumpEvents(0);
    return editor_->Performance().Program().Hwnd() != nullptr;
  }));
  Display* dpy = XOpenDisplay(server_.DisplayName().c_str());
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(&IgnoreErrors);

  const std::string title = "Load a Quorumrack Performance program file.";
  const Window chooser = OpenChooser(dpy, ProgramPage::kLoadProgram, title);
  ASSERT_NE(chooser, 0u);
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
  EXPECT_TRUE(ChooserCloses(dpy, title));
  EXPECT_EQ(engine_->GetErrorText(), "");  // cancelled: nothing loaded, nothing failed

  XCloseDisplay(dpy);
}

// Save Bank as a user does it in the X server: a bare name typed over the
// proposed one, where that name with ".fxb" is a file. The dialog asks
// (judged on the name with the extension it adds), Escape then keeps the
// file, and Save pressed again replaces it.
TEST_F(QrEdX11, SaveBankAsksBeforeReplacingTheFileOfTheNameWithItsExtension)
{
  ASSERT_TRUE(TestWaitFor([&] {
    host_->PumpEvents(0);
    return editor_->Performance().Program().Hwnd() != nullptr;
  }));
  Display* dpy = XOpenDisplay(server_.DisplayName().c_str());
  ASSERT_NE(dpy, nullptr);
  XSetErrorHandler(&IgnoreErrors);
  // A folder whose name types without Shift.
  const std::string folder = "/tmp/qrxsave" + std::to_string(getpid());
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string bank = folder + "/mybank.fxb";
  const std::vector<unsigned char> before = {'o', 'l', 'd'};
  auto type = [&](const std::string& text) {
    for (char c : text) {
      const char name[2] = {c, 0};
      const KeySym sym = c == '/' ? XK_slash : c == '.' ? XK_period : XStringToKeysym(name);
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), True, CurrentTime);
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), False, CurrentTime);
    }
    XFlush(dpy);
  };
  const std::string title = "Save a Quorumrack Performance bank file.";
  struct Case {
    std::vector<KeySym> end;  // after the name
    bool replaced;
  };
  for (const Case& c : {Case{{XK_Return, XK_Escape}, false}, Case{{XK_Return, XK_Return}, true}}) {
    SCOPED_TRACE(c.replaced ? "Save again" : "Escape at the question");
    savefail::WriteAll(bank, before);
    const Window chooser = OpenChooser(dpy, ProgramPage::kSaveBank, title);
    ASSERT_NE(chooser, 0u);
    ASSERT_TRUE(TestWaitFor([&] {
      host_->PumpEvents(0);
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(dpy, &focus, &revert);
      return focus == chooser;
    }));
    // The proposed name away, the bare name typed, then Save.
    for (int i = 0; i < 40; ++i) {
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_BackSpace), True, CurrentTime);
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, XK_BackSpace), False, CurrentTime);
    }
    type(folder + "/mybank");
    for (KeySym k : c.end) {
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, k), True, CurrentTime);
      XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, k), False, CurrentTime);
    }
    XFlush(dpy);
    EXPECT_TRUE(ChooserCloses(dpy, title));
    // The save (if any) ran on the window thread before this does.
    WsRunOnUi([] {});
    if (c.replaced) {
      EXPECT_GT(savefail::ReadAll(bank).size(), 1000u);
    } else {
      EXPECT_EQ(savefail::ReadAll(bank), before);
    }
    EXPECT_FALSE(std::ifstream(folder + "/mybank").good());
  }
  std::system(("rm -rf '" + folder + "'").c_str());
  XCloseDisplay(dpy);
}

}  // namespace
