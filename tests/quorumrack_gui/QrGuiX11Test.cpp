// The rack's form GUI in a real X server: the program library in a host's
// window, run on the process's user-interface thread as in a host, shows
// what it painted, takes a click on the program list, and takes a program
// file dropped on it by another application over the XDND protocol; and a
// program dragged out to another application arrives there as a program file;
// a program copied is the desktop's clipboard for another process and a file
// manager, and stays there after the library closes where a clipboard
// manager runs; and what they copy pastes into the library.
// Starts its own Xvfb; skipped when Xvfb is missing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/PlatFileStream.h"
#include "platform/gui/native_window.h"
#include "platform/msgloop/PlatMsgLoop.h"
#include "platform/winsys/WsTransfer.h"
#include "platform/winsys/WsWindow.h"
#include "quorumrack/editor/GuiControl.h"
#include "quorumrack/editor/GuiProgramList.h"
#include "quorumrack/editor/GuiTransfer.h"
#include "quorumrack/engine/QrMemoryStream.h"
#include "quorumrack/engine/QrProgramStore.h"
#include "quorumrack/engine/QrClipData.h"
#include "quorumrack/engine/QrPresetFile.h"
#include "tests/support/TestClipboard.h"
#include "tests/support/TestXvfb.h"

// Xlib last: its macros would clash with our names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

class FakeHost final : public ProgramStoreHost {
 public:
  void CapturePluginStates() override {}
  void ApplyProgram(bool) override {}
  bool FollowsHostTempo() override { return false; }
  void SetFollowHostTempo(bool) override {}
};

// The drop side of the library, reduced: what arrived where.
class Target final : public WsDropTarget {
 public:
  PlatResult QueryInterface(const PlatIid&, void** out) override
  {
    *out = this;
    return kPlatOk;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  PlatResult DragEnter(PlatDataObject* data, uint32_t, WsPoint pt, uint32_t* effect) override
  {
    transfer.Attach(data, 1);
    *effect = Accept(pt) ? kWsDropEffectCopy : kWsDropEffectNone;
    entered.fetch_add(1);
    return kPlatOk;
  }
  PlatResult DragOver(uint32_t, WsPoint pt, uint32_t* effect) override
  {
    *effect = Accept(pt) ? kWsDropEffectCopy : kWsDropEffectNone;
    return kPlatOk;
  }
  PlatResult DragLeave() override
  {
    transfer.Clear();
    return kPlatOk;
  }
  PlatResult Drop(PlatDataObject* data, uint32_t, WsPoint pt, uint32_t* effect) override
  {
    transfer.Attach(data, 1);
    *effect = kWsDropEffectNone;
    if (Accept(pt) && transfer.stream && PlatSucceeded(store->LoadPreset(Item(pt), true, false, transfer.stream.Get()))) {
      *effect = kWsDropEffectCopy;
      std::lock_guard<std::mutex> lock(m);
      droppedAt = Item(pt);
    }
    transfer.Clear();
    return kPlatOk;
  }
  int Item(WsPoint screen)
  {
    WsPoint p = screen;
    WsScreenToClient(list, &p);
    int i = -1;
    WsSendMessage(list, GLM_HITTEST, reinterpret_cast<WsWParam>(&p), reinterpret_cast<WsLParam>(&i));
    return i;
  }
  bool Accept(WsPoint pt) { return transfer.kind == kKindProgram && Item(pt) >= 0; }

  WsHwnd list = nullptr;
  ProgramStore* store = nullptr;
  PresetTransfer transfer;
  std::atomic<int> entered{0};
  std::mutex m;
  int droppedAt = -1;
};

Window AwareChild(Display* d, Window w)
{
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
  Window found = 0;
  const Atom aware = XInternAtom(d, "XdndAware", False);
  for (unsigned i = 0; i < n && !found; ++i) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, kids[i], aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) == Success && data) {
      found = kids[i];
      XFree(data);
    }
    if (!found) found = AwareChild(d, kids[i]);
  }
  if (kids) XFree(kids);
  return found;
}

class QrGuiX11Test : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    XSetErrorHandler(&IgnoreErrors);
    ASSERT_TRUE(server_.Start(xvfb, "1024x600x24"));
  }
  void TearDown() override
  {
    CloseLibrary();
    server_.Stop();
  }
  // The program library of the rack in a host's window, on the process's
  // user-interface thread; the form's page starts a drag of a program when
  // the list asks for one.
  void OpenLibrary()
  {
    host_ = PlatCreateTopLevelWindow(PlatBackend::kX11, "host", 10, 10, 820, 160, nullptr);
    ASSERT_TRUE(host_);
    host_->Show();
    loop_ = PlatMsgLoop::AcquireShared();
    ASSERT_TRUE(WsSetLoop(loop_));
    target_.store = &engine_;
    engine_.SetDataObjectBuilder(&BuildProgramDataObject);
    for (int i = 0; i < 128; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "Program %d", i);
      engine_.Bank().programs[static_cast<size_t>(i)].SetName(name);
    }
    WsRunOnUi([&] {
      GetGuiManager(&manager_);
      WsWndClass c;
      c.className = "qrx_rack";
      c.proc = &WsDefWindowProc;
      WsRegisterClass(c);
      const WsHwnd hostWin = WsWrapNativeWindow(host_->Handle());
      rack_ = WsCreateWindowEx(0, "qrx_rack", "", kWsChild | kWsVisible | kWsClipChildren, 0, 0, 800, 130, hostWin, 0, nullptr,
                               nullptr);
      const FormTemplateRecord* library = LoadFormTemplate(9221);
      const WsHwnd form = GuiCreateChildFromRecord(rack_, library);
      WsSetWindowSubclass(form, &QrGuiX11Test::Page, 1, reinterpret_cast<uintptr_t>(this));
      list_ = WsGetDlgItem(form, 10267);
      const GuiGrid grid{4, 8};
      WsSendMessage(list_, GLM_SETGRID, reinterpret_cast<WsWParam>(&grid), 0);
      const GuiRange r{0, 127, 0, 0, 0};
      WsSendMessage(list_, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&r), 1);
      for (int i = 0; i < 128; ++i) {
        const std::string name = engine_.Bank().programs[static_cast<size_t>(i)].GetName();
        GuiListItem it;
        it.index = i;
        it.text = const_cast<char*>(name.c_str());
        WsSendMessage(list_, GLM_SETITEM, reinterpret_cast<WsWParam>(&it), 1);
      }
      target_.list = list_;
      WsRegisterDragDrop(rack_, &target_);
    });
    ASSERT_TRUE(rack_ && list_);
    dpy_ = XOpenDisplay(server_.DisplayName().c_str());
    ASSERT_TRUE(dpy_);
    const Window hostXid = static_cast<Window>(reinterpret_cast<uintptr_t>(host_->Handle()));
    ASSERT_TRUE(TestWaitFor([&] {
      ours_ = AwareChild(dpy_, hostXid);
      XWindowAttributes a;
      return ours_ && XGetWindowAttributes(dpy_, ours_, &a) && a.map_state == IsViewable && a.width == 800;
    }));
  }
  void CloseLibrary()
  {
    if (dpy_) XCloseDisplay(dpy_);
    dpy_ = nullptr;
    if (!loop_) return;
    WsRunOnUi([&] {
      WsRevokeDragDrop(rack_);
      WsDestroyWindow(rack_);
      const WsHwnd hostWin = WsWrapNativeWindow(host_->Handle());
      for (WsHwnd h : WsGetChildren(hostWin)) WsDestroyWindow(h);
      WsDestroyWindow(hostWin);
      if (manager_) manager_->Release();
      WsUnregisterClass("qrx_rack", nullptr);
    });
    WsSetLoop(nullptr);
    PlatMsgLoop::ReleaseShared(loop_);
    loop_ = nullptr;
    delete host_;
    host_ = nullptr;
  }
  static WsResult Page(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l, uintptr_t, uintptr_t self)
  {
    if (msg == kWmNotify && reinterpret_cast<const WsNmHdr*>(l)->code == GUIN_BEGINDRAG) {
      reinterpret_cast<QrGuiX11Test*>(self)->BeginDrag(reinterpret_cast<const GuiItemNotify*>(l)->index);
      return 0;
    }
    return WsDefSubclassProc(h, msg, w, l);
  }
  void BeginDrag(int index)
  {
    PlatRef<PlatDataObject> data = ProgramData(index);
    if (!data) return;
    PlatRef<WsDropSource> source;
    ProgramDropSource::Create(source.Out());
    uint32_t effect = 0;
    const PlatResult r = WsDoDragDrop(data.Get(), source.Get(), kWsDropEffectCopy | kWsDropEffectMove | kWsDropEffectLink, &effect);
    dragResult_.store(r);
    dragEffect_.store(effect);
  }
  // The data object the rack builds for a program, made the way its copy
  // and its drags make it.
  PlatRef<PlatDataObject> ProgramData(int index)
  {
    PlatRef<PlatDataObject> data;
    EXPECT_EQ(engine_.CopyToDataObject(index, data.Out()), kPlatOk);
    return data;
  }
  std::vector<uint8_t> Image(ProgramStore& store, int index)
  {
    PlatRef<PlatStream> image;
    CreateMemoryStream(nullptr, 0, MemoryStream::kReadWrite, image.Out());
    EXPECT_EQ(store.SavePreset(index, image.Get()), kPlatOk);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    static_cast<MemoryStream*>(image.Get())->GetBuffer(&bytes, &size);
    return std::vector<uint8_t>(bytes, bytes + size);
  }
  // Where a program of the list is on the screen.
  WsPoint ItemScreenPoint(int item)
  {
    WsPoint p;
    WsRunOnUi([&] {
      WsRect r;
      WsSendMessage(list_, GLM_GETITEMRECT, static_cast<WsWParam>(item), reinterpret_cast<WsLParam>(&r));
      p = WsPoint{r.left + 20, r.top + 4};
      WsClientToScreen(list_, &p);
    });
    return p;
  }
  Atom A(const char* name) { return XInternAtom(dpy_, name, False); }
  void SendDnd(Window to, Atom type, Window from, long l1, long l2, long l3, long l4)
  {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(from);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy_, to, False, NoEventMask, &e);
    XFlush(dpy_);
  }
  // Handles the test connection's events until on() says done.
  bool Serve(const std::function<bool(XEvent&)>& on)
  {
    for (int i = 0; i < 500; ++i) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (on(e)) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  TestXvfb server_;
  PlatNativeWindow* host_ = nullptr;
  PlatMsgLoop* loop_ = nullptr;
  FakeHost engineHost_;
  ProgramStore engine_{&engineHost_};
  Target target_;
  GuiManager* manager_ = nullptr;
  WsHwnd rack_ = nullptr, list_ = nullptr;
  Display* dpy_ = nullptr;
  Window ours_ = 0;
  std::atomic<PlatResult> dragResult_{0};
  std::atomic<uint32_t> dragEffect_{0};
};

TEST_F(QrGuiX11Test, TheLibraryInAHostWindowShowsTakesAClickAndAFileDrop)
{
  OpenLibrary();
  if (HasFatalFailure()) return;

  // What the server shows is what was painted.
  uint32_t painted = 0;
  WsRunOnUi([&] { painted = WsGetSurface(rack_)->Pixel(600, 100) & 0xFFFFFF; });
  ASSERT_TRUE(TestWaitFor([&] {
    XImage* img = XGetImage(dpy_, ours_, 600, 100, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    const uint32_t px = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
    XDestroyImage(img);
    return px == painted;
  }));

  // A click on the ninth program selects it.
  const WsPoint nine = ItemScreenPoint(9);
  XTestFakeMotionEvent(dpy_, 0, nine.x, nine.y, 0);
  XTestFakeButtonEvent(dpy_, 1, True, 0);
  XTestFakeButtonEvent(dpy_, 1, False, 0);
  XFlush(dpy_);
  EXPECT_TRUE(TestWaitFor([&] {
    int32_t v = -1;
    WsRunOnUi([&] { v = static_cast<int32_t>(WsSendMessage(list_, GUIM_GETVALUE, 0, 0)); });
    return v == 9;
  }));

  // A file manager drops a program file on program 20.
  FakeHost otherHost;
  ProgramStore other(&otherHost);
  other.Bank().programs[3].SetName("From the shelf");
  char dir[] = "/tmp/qrgui-x11-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string path = std::string(dir) + "/From the shelf.fxp";
  {
    PlatRef<PlatStream> file;
    ASSERT_EQ(PlatOpenFileStream(path.c_str(), kPlatFileCreate, file.Out()), kPlatOk);
    ASSERT_EQ(other.SavePreset(3, file.Get()), kPlatOk);
  }
  const Window src = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
  const Atom status = A("XdndStatus"), finished = A("XdndFinished"), uriList = A("text/uri-list");
  XSetSelectionOwner(dpy_, A("XdndSelection"), src, CurrentTime);
  // The source's side: answer the request for the files, wait for replies.
  std::string uri = "file://";
  for (char c : path) {
    if (c == ' ') uri += "%20";
    else uri.push_back(c);
  }
  uri += "\r\n";
  auto serve = [&](Atom wanted, long* result) {
    return Serve([&](XEvent& e) {
      if (e.type == SelectionRequest) {
        const XSelectionRequestEvent& r = e.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        if (r.target == uriList) {
          XChangeProperty(dpy_, r.requestor, r.property, uriList, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
          reply.xselection.property = r.property;
        }
        XSendEvent(dpy_, r.requestor, False, NoEventMask, &reply);
        XFlush(dpy_);
      } else if (e.type == ClientMessage && e.xclient.message_type == wanted) {
        *result = e.xclient.data.l[1];
        return true;
      }
      return false;
    });
  };
  const WsPoint twenty = ItemScreenPoint(20);
  SendDnd(ours_, A("XdndEnter"), src, 5L << 24, static_cast<long>(uriList), 0, 0);
  SendDnd(ours_, A("XdndPosition"), src, 0, (static_cast<long>(twenty.x) << 16) | twenty.y, CurrentTime,
          static_cast<long>(A("XdndActionCopy")));
  long accepted = 0;
  ASSERT_TRUE(serve(status, &accepted));
  EXPECT_EQ(accepted & 1, 1);
  SendDnd(ours_, A("XdndDrop"), src, 0, CurrentTime, 0, 0);
  long done = 0;
  ASSERT_TRUE(serve(finished, &done));
  EXPECT_EQ(done & 1, 1);
  {
    std::lock_guard<std::mutex> lock(target_.m);
    EXPECT_EQ(target_.droppedAt, 20);
  }
  EXPECT_EQ(engine_.Bank().programs[20].GetName(), "From the shelf");
  unlink(path.c_str());
  rmdir(dir);
  XDestroyWindow(dpy_, src);
}

TEST_F(QrGuiX11Test, AProgramDraggedOutArrivesInAnotherApplicationAsAProgramFile)
{
  OpenLibrary();
  if (HasFatalFailure()) return;
  engine_.Bank().programs[5].SetName("Leaving home");

  // Another application's window that takes drops, beside the host's.
  const Window other = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 300, 300, 200, 200, 0, 0, 0);
  const long version = 5;
  XChangeProperty(dpy_, other, A("XdndAware"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
  XMapWindow(dpy_, other);
  XFlush(dpy_);
  ASSERT_TRUE(TestWaitFor([&] {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy_, other, &a) && a.map_state == IsViewable;
  }));

  // Press on program 5, move away to the other window.
  const WsPoint five = ItemScreenPoint(5);
  XTestFakeMotionEvent(dpy_, 0, five.x, five.y, 0);
  XTestFakeButtonEvent(dpy_, 1, True, 0);
  XTestFakeMotionEvent(dpy_, 0, five.x + 10, five.y, 0);
  XTestFakeMotionEvent(dpy_, 0, five.x + 10, five.y + 20, 0);
  XTestFakeMotionEvent(dpy_, 0, 400, 400, 0);
  XFlush(dpy_);

  // The other application's side: accept a copy of files, then at the drop
  // fetch the list of files and say it is done.
  const Atom enter = A("XdndEnter"), position = A("XdndPosition"), drop = A("XdndDrop"), uriList = A("text/uri-list"),
             copy = A("XdndActionCopy"), prop = A("QRX_FILES");
  Window source = 0;
  bool offered = false;
  ASSERT_TRUE(Serve([&](XEvent& e) {
    if (e.type != ClientMessage) return false;
    if (e.xclient.message_type == enter) {
      source = static_cast<Window>(e.xclient.data.l[0]);
      for (int i = 2; i < 5; ++i) offered = offered || static_cast<Atom>(e.xclient.data.l[i]) == uriList;
    } else if (e.xclient.message_type == position) {
      SendDnd(source, A("XdndStatus"), other, 1, 0, 0, static_cast<long>(copy));
      return true;
    }
    return false;
  }));
  EXPECT_TRUE(offered);
  XTestFakeMotionEvent(dpy_, 0, 410, 400, 0);
  XTestFakeButtonEvent(dpy_, 1, False, 0);
  XFlush(dpy_);
  std::string list;
  ASSERT_TRUE(Serve([&](XEvent& e) {
    if (e.type == ClientMessage && e.xclient.message_type == position) {
      SendDnd(source, A("XdndStatus"), other, 1, 0, 0, static_cast<long>(copy));
    } else if (e.type == ClientMessage && e.xclient.message_type == drop) {
      XConvertSelection(dpy_, A("XdndSelection"), uriList, prop, other, static_cast<Time>(e.xclient.data.l[2]));
      XFlush(dpy_);
    } else if (e.type == SelectionNotify && e.xselection.property == prop) {
      Atom type;
      int format;
      unsigned long n, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(dpy_, other, prop, 0, 4096, True, AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
          data) {
        list.assign(reinterpret_cast<const char*>(data), n);
        XFree(data);
      }
      SendDnd(source, A("XdndFinished"), other, 1, static_cast<long>(copy), 0, 0);
      return true;
    }
    return false;
  }));
  ASSERT_TRUE(TestWaitFor([&] { return dragResult_.load() != 0; }));
  EXPECT_EQ(dragResult_.load(), kWsDragDropSDrop);
  EXPECT_EQ(dragEffect_.load(), kWsDropEffectCopy);

  // One local file, named after the program, holding its image byte for byte.
  ASSERT_EQ(list.compare(0, 7, "file://"), 0) << list;
  ASSERT_GE(list.size(), 2u);
  ASSERT_EQ(list.substr(list.size() - 2), "\r\n");
  std::string path;
  for (size_t i = 7; i + 2 < list.size() + 0 && list[i] != '\r'; ++i) {
    if (list[i] == '%' && i + 2 < list.size()) {
      path.push_back(static_cast<char>(std::stoi(list.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(list[i]);
    }
  }
  EXPECT_EQ(path.substr(path.rfind('/') + 1), engine_.GetFileName(5));
  EXPECT_NE(path.find("Leaving home"), std::string::npos);
  std::vector<uint8_t> file;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f) << path;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + n);
    std::fclose(f);
  }
  PlatRef<PlatStream> image;
  CreateMemoryStream(nullptr, 0, MemoryStream::kReadWrite, image.Out());
  ASSERT_EQ(engine_.SavePreset(5, image.Get()), kPlatOk);
  uint8_t* bytes = nullptr;
  size_t size = 0;
  static_cast<MemoryStream*>(image.Get())->GetBuffer(&bytes, &size);
  ASSERT_EQ(file.size(), size);
  EXPECT_EQ(std::memcmp(file.data(), bytes, size), 0);
  unlink(path.c_str());
  rmdir(path.substr(0, path.rfind('/')).c_str());
  XDestroyWindow(dpy_, other);
}

uint64_t Fnv(const std::vector<uint8_t>& b)
{
  uint64_t h = 1469598103934665603ull;
  for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Hashed(const std::string& name, const std::vector<uint8_t>& b)
{
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv(b)));
  return name + " " + std::to_string(b.size()) + " " + hash;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

TEST_F(QrGuiX11Test, AProgramCopiedIsTheDesktopsClipboardForAnotherProcessAndAFileManager)
{
  OpenLibrary();
  if (HasFatalFailure()) return;
  engine_.Bank().programs[5].SetName("Copied away");
  WsRunOnUi([&] { WsOleSetClipboard(ProgramData(5).Get()); });
  const std::vector<uint8_t> image = Image(engine_, 5);
  // The window thread serves; the second process asks.
  TestPeer peer(NIMBRA_CLIP_PEER, {"read", "ZVT Info", "ZVT Blob", "FileContents", "Text", "FileDrop"});
  ASSERT_TRUE(peer.Started());
  std::vector<std::string> lines;
  std::string line;
  while (peer.ReadLine(&line, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); })) lines.push_back(line);
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  ASSERT_FALSE(lines.empty());
  for (const char* name : {"ZVT Info", "ZVT Blob", "FileGroupDescriptor", "FileContents", "Text", "FileDrop"})
    EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
  EXPECT_TRUE(has(Hashed("ZVT Blob", image)));
  EXPECT_TRUE(has(Hashed("FileContents", image)));
  const std::vector<uint8_t> text = QrBuildClipText(5, engine_.GetFileName(5));
  EXPECT_TRUE(has(Hashed("Text", text)));
  const ClipInfo info{QrProcessId(), engine_.InstanceToken(), 5};
  std::vector<uint8_t> infoBytes(reinterpret_cast<const uint8_t*>(&info), reinterpret_cast<const uint8_t*>(&info) + sizeof info);
  EXPECT_TRUE(has(Hashed("ZVT Info", infoBytes)));
  // For a file manager: a file of the program's name holding its image.
  std::string path;
  for (const std::string& l : lines)
    if (l.rfind("file ", 0) == 0) path = l.substr(5);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.substr(path.rfind('/') + 1), engine_.GetFileName(5));
  EXPECT_EQ(FileBytes(path), image);
  // Emptied, the desktop's clipboard is ours no more and the file goes.
  WsRunOnUi([&] { WsOleSetClipboard(nullptr); });
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(QrGuiX11Test, AProgramCopiedStaysOnTheDesktopsClipboardAfterTheLibraryClosesWhereAManagerRuns)
{
  TestClipboardManager manager(server_.DisplayName());
  OpenLibrary();
  if (HasFatalFailure()) return;
  engine_.Bank().programs[7].SetName("Outlives us");
  WsRunOnUi([&] { WsOleSetClipboard(ProgramData(7).Get()); });
  const std::vector<uint8_t> image = Image(engine_, 7);
  CloseLibrary();
  EXPECT_TRUE(manager.Asked());
  // Another process pastes it from the manager: the rack's own formats and
  // the text; the file written for file managers went with the library.
  TestPeer peer(NIMBRA_CLIP_PEER, {"read", "ZVT Info", "ZVT Blob", "FileContents", "Text", "FileDrop"});
  ASSERT_TRUE(peer.Started());
  std::vector<std::string> lines;
  std::string line;
  while (peer.ReadLine(&line, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); })) lines.push_back(line);
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has(Hashed("ZVT Blob", image)));
  EXPECT_TRUE(has(Hashed("FileContents", image)));
  EXPECT_TRUE(has(Hashed("Text", QrBuildClipText(7, engine_.GetFileName(7)))));
  const ClipInfo info{QrProcessId(), engine_.InstanceToken(), 7};
  EXPECT_TRUE(has(Hashed("ZVT Info", std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&info),
                                                          reinterpret_cast<const uint8_t*>(&info) + sizeof info))));
  EXPECT_TRUE(has("FileDrop missing"));
}

TEST_F(QrGuiX11Test, WhatAnotherProcessOrAFileManagerCopiedPastesIntoTheLibrary)
{
  OpenLibrary();
  if (HasFatalFailure()) return;
  // A program file of another rack, beside the test.
  FakeHost otherHost;
  ProgramStore other(&otherHost);
  other.Bank().programs[9].SetName("From elsewhere");
  const std::vector<uint8_t> image = Image(other, 9);
  char dir[] = "/tmp/nimbra-paste-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string file = std::string(dir) + "/From elsewhere.fxp";
  {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
  }
  const ClipInfo foreign{QrProcessId() + 1, 77, 9};
  const std::string infoFile = std::string(dir) + "/info";
  {
    FILE* f = std::fopen(infoFile.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(&foreign, 1, sizeof foreign, f);
    std::fclose(f);
  }
  // What the library's paste does with the clipboard: the image it finds
  // there, loaded into a slot.
  auto paste = [&](int slot) {
    bool loaded = false;
    WsRunOnUi([&] {
      PlatRef<PlatDataObject> data;
      PlatRef<PlatStream> stream;
      if (PlatSucceeded(WsOleGetClipboard(data.Out())) && PlatSucceeded(GetPresetStream(data.Get(), stream.Out())) &&
          DetectPresetStream(stream.Get()) == kQrProgramMagic)
        loaded = PlatSucceeded(engine_.LoadPreset(slot, true, false, stream.Get()));
    });
    return loaded;
  };
  // A file manager's copied file.
  {
    TestSelectionOwner manager(server_.DisplayName(), {{"x-special/gnome-copied-files", "copy\nfile://" + std::string(dir) + "/From%20elsewhere.fxp"}});
    EXPECT_TRUE(paste(3));
    EXPECT_EQ(engine_.Bank().programs[3].GetName(), "From elsewhere");
  }
  // Another process's rack formats.
  {
    TestPeer peer(NIMBRA_CLIP_PEER, {"offer", "ZVT Info=" + infoFile, "ZVT Blob=" + file});
    std::string line;
    ASSERT_TRUE(peer.ReadLine(&line, [] {}));
    ASSERT_EQ(line, "offered");
    EXPECT_TRUE(paste(4));
    EXPECT_EQ(engine_.Bank().programs[4].GetName(), "From elsewhere");
    // Its info tells another process's engine: not ours.
    WsRunOnUi([&] {
      PlatRef<PlatDataObject> data;
      ASSERT_TRUE(PlatSucceeded(WsOleGetClipboard(data.Out())));
      PresetTransfer t;
      t.Attach(data.Get(), engine_.InstanceToken());
      EXPECT_TRUE(t.hasInfo);
      EXPECT_FALSE(t.sameEngine);
      EXPECT_EQ(t.kind, kKindProgram);
      EXPECT_TRUE(t.stream);
    });
    peer.Finish();
  }
  unlink(file.c_str());
  unlink(infoFile.c_str());
  rmdir(dir);
}

}  // namespace
