// The X11 file chooser as a user types into it: a save whose name, with the
// extension the chooser adds, names a file that is there asks first, and
// only Save pressed again replaces it; Escape at that point keeps the file.
// Starts its own Xvfb; skipped when Xvfb is missing.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/native_window.h"
#include "tests/support/TestSaveFailures.h"
#include "tests/support/TestXWindows.h"
#include "tests/support/TestXvfb.h"

// Xlib last: its macros would clash with our names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class PlatformX11Chooser : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    XSetErrorHandler(&IgnoreErrors);
    ASSERT_TRUE(server_.Start(xvfb, "800x600x24"));
    ASSERT_TRUE(TestWaitFor([&] { return (dpy_ = XOpenDisplay(server_.DisplayName().c_str())) != nullptr; }));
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
  // Runs a save chooser on this thread while another types keys into it
  // once it has the keyboard.
  PlatFileResult TypeIntoSave(const std::string& folder, const std::vector<KeySym>& keys)
  {
    PlatFileRequest request;
    request.save = true;
    request.title = "Save a bank";
    request.overwritePrompt = true;
    request.pathMustExist = true;
    request.defaultExtension = "fxb";
    request.initialFolder = folder;
    std::atomic<bool> typed{false};
    std::thread user([&] {
      Window chooser = 0;
      const bool focused = TestWaitFor([&] {
        chooser = TestFindTopLevel(dpy_, request.title);
        Window focus = 0;
        int revert = 0;
        if (chooser) XGetInputFocus(dpy_, &focus, &revert);
        return chooser && focus == chooser;
      });
      EXPECT_TRUE(focused) << "the chooser did not take the keyboard";
      for (KeySym k : focused ? keys : std::vector<KeySym>{XK_Escape}) {
        const KeyCode code = XKeysymToKeycode(dpy_, k);
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
      }
      XSync(dpy_, False);
      typed.store(true);
    });
    const PlatFileResult result = PlatRunFileChooser(owner_, request);
    user.join();
    EXPECT_TRUE(typed.load());
    return result;
  }

  TestXvfb server_;
  Display* dpy_ = nullptr;
  PlatNativeWindow* owner_ = nullptr;
};

TEST_F(PlatformX11Chooser, ASaveOverAFileOfTheNameWithItsExtensionAsksFirst)
{
  const savefail::Folder dir("x11-chooser");
  savefail::WriteAll(dir.File("mybank.fxb"), {7});
  const std::vector<KeySym> mybank = {XK_m, XK_y, XK_b, XK_a, XK_n, XK_k};
  std::vector<KeySym> withExtension = mybank;
  withExtension.insert(withExtension.end(), {XK_period, XK_f, XK_x, XK_b});
  auto then = [](std::vector<KeySym> keys, std::initializer_list<KeySym> more) {
    keys.insert(keys.end(), more);
    return keys;
  };
  struct Case {
    const char* what;
    std::vector<KeySym> keys;
    bool chosen;
    const char* path;
  };
  // Escape right after the first Save ends a chooser that asked; one that
  // did not ask has already answered with the file.
  const Case cases[] = {
      {"bare name, Escape at the question", then(mybank, {XK_Return, XK_Escape}), false, ""},
      {"bare name, Save again", then(mybank, {XK_Return, XK_Return}), true, "mybank.fxb"},
      {"full name, Escape at the question", then(withExtension, {XK_Return, XK_Escape}), false, ""},
      {"full name, Save again", then(withExtension, {XK_Return, XK_Return}), true, "mybank.fxb"},
      {"a name typed after the question asks again", then(mybank, {XK_Return, XK_BackSpace, XK_b, XK_Return, XK_Escape}),
       false, ""},
      {"a new name", then({XK_f, XK_r, XK_e, XK_s, XK_h}, {XK_Return, XK_Escape}), true, "fresh.fxb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlatFileResult r = TypeIntoSave(dir.Path(), c.keys);
    EXPECT_EQ(r.status, c.chosen ? PlatFileResult::kOk : PlatFileResult::kCancel);
    EXPECT_EQ(r.path, c.chosen ? dir.File(c.path) : std::string());
    EXPECT_EQ(savefail::ReadAll(dir.File("mybank.fxb")), std::vector<unsigned char>{7});  // the chooser writes nothing
    ASSERT_TRUE(TestWaitFor([&] { return TestFindTopLevel(dpy_, "Save a bank") == 0; }));
  }
}

}  // namespace
