// The editor in a real X window: this test starts its own Xvfb on a free
// display, clicks through XTest and compares what the X server shows with
// the headless screenshot of the same editor. Skipped when Xvfb is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruClipboard.h"
#include "framework/gui/VruFileDialog.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruPopupMenu.h"
#include "framework/gui/VruVstEditor.h"
#include "framework/gui/VruWindowLayer.h"
#include "platform/gui/headless.h"
#include "tests/support/TestClipboard.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestXvfb.h"

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

class Pattern : public CVruWindowLayer {
 public:
  bool OnCreate() override
  {
    CVruBmp* bmp = GetOffscreenContext()->GetBitmap();
    for (int y = 0; y < bmp->GetHeight(); ++y)
      for (int x = 0; x < bmp->GetWidth(); ++x)
        bmp->GetPixels()[y * bmp->GetWidth() + x] =
            0xFF000000u | static_cast<uint32_t>((x * 7) & 0xFF) << 16 | static_cast<uint32_t>((y * 5) & 0xFF) << 8 | 0x40u;
    return true;
  }
  // Shift+click starts typing into a typing window of the editor.
  struct Typing : PlatEventSink {
    std::mutex m;
    std::string text;
    void OnPlatChar(int code, unsigned) override
    {
      std::lock_guard<std::mutex> lock(m);
      text.push_back(static_cast<char>(code));
    }
  } typing;
  PlatNativeWindow* input = nullptr;
  ~Pattern() override { delete input; }
  bool OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags) override
  {
    if (flags & kVruMouseShift) {
      if (!input) input = PlatCreateInputWindow(GetWindow()->GetNativeWindow(), &typing);
      CVruKey::SetFocus(this, input);
      return true;
    }
    lastX.store(x);
    lastY.store(y);
    clicks.fetch_add(1);
    return true;
  }
  bool OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned) override { return true; }
  // Right button: a menu at the point; middle: an open dialog; double click: a message box.
  bool OnVruMouseRButtonDown(CVruMouse*, int x, int y, unsigned) override
  {
    CVruPopupMenu menu;
    menu.Create();
    menu.InsertItem(0, 1, "Alpha");
    menu.InsertItem(1, 2, "Beta");
    menu.InsertItem(2, 3, "Gamma");
    menuResult.store(menu.TrackCommand(x + GetLeft(), y + GetTop(), GetWindow()));
    return true;
  }
  struct Listener : CVruFileDialogListener {
    std::mutex m;
    std::string chosen;
    std::atomic<int> asked{0};
    void OnVruFileDialogOk(CVruFileDialog* d, int, int) override
    {
      char path[300];
      d->GetFilePath(path, sizeof path);
      std::lock_guard<std::mutex> lock(m);
      chosen = path;
    }
    bool OnVruFileDialogWin32BrowseFilter(CVruFileDialog*, const char*, bool, int) override
    {
      asked.fetch_add(1);
      return true;
    }
  } listener;
  std::string folder;
  bool OnVruMouseMButtonDown(CVruMouse*, int, int, unsigned) override
  {
    CVruOpenFileDialog dialog;
    dialog.Init(GetWindow(), &listener, 5);
    dialog.SetTitle("Pick a text");
    dialog.AddFilter("Texts (*.txt)", "*.txt");
    dialog.SetInitialFolder(folder.c_str());
    dialogResult.store(dialog.GetOneFile() ? 1 : 0);
    return true;
  }
  bool OnVruMouseLButtonDblClk(CVruMouse*, int, int, unsigned) override
  {
    VruMessageBox("Hello there.", "Note");
    return true;
  }
  std::atomic<int> clicks{0}, lastX{-1}, lastY{-1};
  std::atomic<int> menuResult{-1}, dialogResult{-1};
};

class PatternEditor : public CVruVstEditor {
 public:
  PatternEditor() : CVruVstEditor(nullptr) { SetEditorRect(0, 0, 120, 80); }
  ~PatternEditor() override { close(); }
  bool OnCreate() override
  {
    if (!CVruVstEditor::OnCreate()) return false;
    layer = new Pattern();
    if (!layer->Create(10, 10, 100, 60, this)) return false;
    layer->Show(true);
    return true;
  }
  void OnDestroy() override
  {
    if (layer) {
      layer->Destroy();
      delete layer;
      layer = nullptr;
    }
    CVruVstEditor::OnDestroy();
  }
  Pattern* layer = nullptr;
};

// A server may reset a connection made right after another one closed.
Display* Open(const std::string& name)
{
  for (int i = 0; i < 20; ++i) {
    if (Display* d = XOpenDisplay(name.c_str())) return d;
    usleep(5000);
  }
  return nullptr;
}

// The test's own connection looks at windows of other clients that may be
// gone by the time it asks; such errors are expected. Installed once, before
// the first window of the backend, whose handler passes errors on connections
// it does not own on to this one.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
void InstallTestErrorHandler()
{
  static bool installed = false;
  if (!installed) XSetErrorHandler(&IgnoreErrors);
  installed = true;
}

class GuiWinX11 : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    InstallTestErrorHandler();
    ASSERT_TRUE(server_.Start(xvfb, "640x480x24"));
    display = server_.DisplayName();
  }
  void TearDown() override { server_.Stop(); }
  TestXvfb server_;
  std::string display;
};

TEST_F(GuiWinX11, EditorInARealWindowTakesAClickAndShowsWhatHeadlessShows)
{
  // The host's window: a plain top-level X window.
  PlatNativeWindow* host = PlatCreateTopLevelWindow(PlatBackend::kX11, "host", 20, 30, 200, 150, nullptr);
  ASSERT_NE(host, nullptr);
  host->Show();
  PatternEditor editor;
  ASSERT_TRUE(editor.open(host->Handle()));
  editor.idle();
  PlatNativeWindow* native = editor.GetNativeWindow();
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->Backend(), PlatBackend::kX11);

  Display* dpy = Open(display);
  ASSERT_NE(dpy, nullptr);
  Window xid = static_cast<Window>(reinterpret_cast<uintptr_t>(native->Handle()));
  ASSERT_TRUE(TestWaitFor([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, xid, &a) && a.map_state == IsViewable;
  }));
  // Click at editor (40, 30): layer point (30, 20).
  int sx = 40, sy = 30;
  Window child;
  XTranslateCoordinates(dpy, xid, DefaultRootWindow(dpy), 40, 30, &sx, &sy, &child);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), sx, sy, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XSync(dpy, False);
  ASSERT_TRUE(TestWaitFor([&] { return editor.layer->clicks.load() > 0; }));
  EXPECT_EQ(editor.layer->lastX.load(), 30);
  EXPECT_EQ(editor.layer->lastY.load(), 20);

  // The same editor headless.
  PlatWindowHandle hostH = PlatHeadlessCreateHostWindow(120, 80);
  PatternEditor twin;
  ASSERT_TRUE(twin.open(hostH));
  int w = 0, h = 0;
  std::vector<uint32_t> expect = PlatHeadlessScreenshot(PlatHeadlessChildren(hostH).at(0), &w, &h);
  ASSERT_EQ(w, 120);
  twin.close();
  PlatHeadlessDestroyHostWindow(hostH);

  // What the X server shows, once the exposure repaint has run.
  uint64_t ticks = editor.GetTickCount();
  ASSERT_TRUE(TestWaitFor([&] { return editor.GetTickCount() > ticks + 5; }));
  XImage* image = XGetImage(dpy, xid, 0, 0, 120, 80, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  int mismatches = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x)
      if ((XGetPixel(image, x, y) & 0xFFFFFFu) != (expect[static_cast<size_t>(y) * 120 + x] & 0xFFFFFFu)) ++mismatches;
  EXPECT_EQ(mismatches, 0);
  XDestroyImage(image);
  XCloseDisplay(dpy);
  editor.close();
  delete host;
}

// Top-level windows of the screen that are mapped now (menus, dialogs, boxes).
std::vector<Window> Mapped(Display* dpy, bool overrideRedirect)
{
  std::vector<Window> out;
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable &&
        (a.override_redirect != 0) == overrideRedirect)
      out.push_back(kids[i]);
  }
  if (kids) XFree(kids);
  return out;
}

void Click(Display* dpy, int x, int y, unsigned button, int times = 1)
{
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
  for (int i = 0; i < times; ++i) {
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy, button, False, CurrentTime);
  }
  XSync(dpy, False);
}

void Type(Display* dpy, const char* keysymNames[])
{
  for (int i = 0; keysymNames[i]; ++i) {
    KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(keysymNames[i]));
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  }
  XSync(dpy, False);
}

TEST_F(GuiWinX11, MenuFileChooserAndMessageBoxWorkByMouseAndKeyboard)
{
  char tmpl[] = "/tmp/guiw-x11-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string folder = tmpl;
  { FILE* f = fopen((folder + "/pick.txt").c_str(), "w"); fputs("x", f); fclose(f); }
  { FILE* f = fopen((folder + "/other.dat").c_str(), "w"); fputs("x", f); fclose(f); }

  PlatNativeWindow* host = PlatCreateTopLevelWindow(PlatBackend::kX11, "host", 0, 0, 200, 150, nullptr);
  ASSERT_NE(host, nullptr);
  host->Show();
  PatternEditor editor;
  ASSERT_TRUE(editor.open(host->Handle()));
  editor.layer->folder = folder;
  editor.idle();
  Display* dpy = Open(display);
  ASSERT_NE(dpy, nullptr);
  Window xid = static_cast<Window>(reinterpret_cast<uintptr_t>(editor.GetNativeWindow()->Handle()));
  ASSERT_TRUE(TestWaitFor([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, xid, &a) && a.map_state == IsViewable;
  }));
  int sx = 0, sy = 0;
  Window child;
  XTranslateCoordinates(dpy, xid, DefaultRootWindow(dpy), 40, 30, &sx, &sy, &child);

  // Menu: opens at the pointer; the second item is chosen with the mouse.
  Click(dpy, sx, sy, 3);
  ASSERT_TRUE(TestWaitFor([&] { return !Mapped(dpy, true).empty(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  Click(dpy, sx + 30, sy + 2 + 16 + 8, 1);
  ASSERT_TRUE(TestWaitFor([&] { return editor.layer->menuResult.load() >= 0; }));
  EXPECT_EQ(editor.layer->menuResult.load(), 2);
  EXPECT_TRUE(TestWaitFor([&] { return Mapped(dpy, true).empty(); }));

  // File chooser: type a name and press Return.
  size_t before = Mapped(dpy, false).size();
  Click(dpy, sx, sy, 2);
  ASSERT_TRUE(TestWaitFor([&] { return Mapped(dpy, false).size() > before; }));
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), 320, 240, CurrentTime);
  const char* keys[] = {"p", "i", "c", "k", "period", "t", "x", "t", "Return", nullptr};
  Type(dpy, keys);
  ASSERT_TRUE(TestWaitFor([&] { return editor.layer->dialogResult.load() >= 0; }));
  EXPECT_EQ(editor.layer->dialogResult.load(), 1);
  {
    std::lock_guard<std::mutex> lock(editor.layer->listener.m);
    EXPECT_EQ(editor.layer->listener.chosen, folder + "/pick.txt");
  }
  EXPECT_GE(editor.layer->listener.asked.load(), 1);  // the .txt entry went through the filter

  // Message box: shown by the editor's own pump, closed with Return.
  before = Mapped(dpy, false).size();
  Click(dpy, sx, sy, 1, 2);
  ASSERT_TRUE(TestWaitFor([&] { return Mapped(dpy, false).size() > before; }));
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), 320, 240, CurrentTime);
  const char* ret[] = {"Return", nullptr};
  Type(dpy, ret);
  EXPECT_TRUE(TestWaitFor([&] { return Mapped(dpy, false).size() == before; }));
  uint64_t ticks = editor.GetTickCount();
  EXPECT_TRUE(TestWaitFor([&] { return editor.GetTickCount() > ticks + 3; }));  // ticking again

  // Typing: Shift+click gives the keyboard to the editor's typing window.
  KeyCode shift = XKeysymToKeycode(dpy, XK_Shift_L);
  XTestFakeKeyEvent(dpy, shift, True, CurrentTime);
  Click(dpy, sx + 20, sy + 5, 1);
  XTestFakeKeyEvent(dpy, shift, False, CurrentTime);
  XSync(dpy, False);
  ASSERT_TRUE(TestWaitFor([&] { return CVruKey::GetInstance()->GetFocusedListener() == editor.layer; }));
  // The framework's focus moves before the editor thread has asked the
  // server for the keyboard; keys typed in between would go to the window
  // under the pointer.
  ASSERT_TRUE(TestWaitFor([&] {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    return focus == xid;
  }));
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), 600, 460, CurrentTime);  // away from the editor
  const char* hi[] = {"h", "i", nullptr};
  Type(dpy, hi);
  EXPECT_TRUE(TestWaitFor([&] {
    std::lock_guard<std::mutex> lock(editor.layer->typing.m);
    return editor.layer->typing.text == "hi";
  }));

  XCloseDisplay(dpy);
  editor.close();
  delete host;
  std::remove((folder + "/pick.txt").c_str());
  std::remove((folder + "/other.dat").c_str());
  rmdir(folder.c_str());
}

// Corvane's private program format goes through the framework's clipboard:
// what one process copies in it another process reads by its name, and what
// another copies under that name this one pastes.
TEST_F(GuiWinX11, AProgramOnThePrivateClipboardFormatCrossesToAnotherProcessAndBack)
{
  PlatNativeWindow* window = PlatCreateTopLevelWindow(PlatBackend::kX11, "editor", 10, 10, 100, 80, nullptr);
  ASSERT_NE(window, nullptr);
  const uint32_t format = VruClipboard::RegisterFormat("CRVP");
  std::vector<unsigned char> program(2048);
  for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<unsigned char>(i * 7 + 3);
  ASSERT_TRUE(VruClipboard::Open(nullptr));
  ASSERT_TRUE(VruClipboard::Empty());
  ASSERT_TRUE(VruClipboard::SetData(format, program.data(), program.size()));
  ASSERT_TRUE(VruClipboard::Close());
  {
    TestPeer peer(NIMBRA_CLIP_PEER, {"read", "CRVP"});
    std::string line, got;
    while (peer.ReadLine(&line, [&] { window->PumpEvents(5); })) got += line + "\n";
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : program) h = (h ^ c) * 1099511628211ull;
    char expect[64];
    std::snprintf(expect, sizeof expect, "CRVP 2048 %016llx\n", static_cast<unsigned long long>(h));
    EXPECT_NE(got.find(expect), std::string::npos) << got;
  }
  // Another process copies a program of its own under the same name.
  char path[] = "/tmp/nimbra-crvp-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::vector<unsigned char> theirs(2048, 0x5A);
  ASSERT_EQ(write(fd, theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
  close(fd);
  TestPeer peer(NIMBRA_CLIP_PEER, {"offer", std::string("CRVP=") + path});
  std::string line;
  ASSERT_TRUE(peer.ReadLine(&line, [&] { window->PumpEvents(5); }));
  ASSERT_EQ(line, "offered");
  EXPECT_TRUE(VruClipboard::IsFormatAvailable(format));
  EXPECT_EQ(VruClipboard::GetDataSize(format), 2048u);
  std::vector<unsigned char> pasted(2048);
  ASSERT_TRUE(VruClipboard::Open(nullptr));
  EXPECT_TRUE(VruClipboard::GetData(format, pasted.data(), pasted.size()));
  VruClipboard::Close();
  EXPECT_EQ(pasted, theirs);
  peer.Finish();
  unlink(path);
  delete window;
}

// Xlib keeps one error handler for the whole process. A plug-in whose X11
// editor put its own there gives back the one it found before its library
// goes: the host's next X error must not call into code that is gone.
int gHostErrors = 0;
int CountHostErrors(Display*, XErrorEvent*) { return ++gHostErrors, 0; }

TEST_F(GuiWinX11, AnUnloadedPluginLeavesTheHostsErrorHandlerInPlace)
{
  Display* dpy = XOpenDisplay(display.c_str());
  ASSERT_NE(dpy, nullptr);
  const XErrorHandler before = XSetErrorHandler(&CountHostErrors);
  const Window parent = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 200, 0, 0, 0);
  XMapWindow(dpy, parent);
  XSync(dpy, False);
  void* library = dlopen(NIMBRA_SWATCH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  TestHost master;
  AEffect* effect = entry(master.Callback());
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), 0.0f), 1);
  for (int i = 0; i < 5; ++i) {
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // While the editor lives, the plug-in's handler is the one Xlib calls.
  const XErrorHandler during = XSetErrorHandler(&CountHostErrors);
  XSetErrorHandler(during);
  EXPECT_NE(during, &CountHostErrors);
  effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  ASSERT_EQ(dlclose(library), 0);
  // Gone with it: the host's own handler is back and takes the host's errors.
  const XErrorHandler after = XSetErrorHandler(&CountHostErrors);
  EXPECT_EQ(after, &CountHostErrors);
  XUnmapWindow(dpy, parent);
  XDestroyWindow(dpy, parent);
  XDestroyWindow(dpy, parent);  // no such window any more: an error
  XSync(dpy, False);
  EXPECT_EQ(gHostErrors, 1);
  XSetErrorHandler(before);
  XCloseDisplay(dpy);
}

}  // namespace
