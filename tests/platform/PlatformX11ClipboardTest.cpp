// The desktop clipboard in a real X server: what this process copies a
// second process reads (text, our own formats, a megabyte in pieces), what
// the second one copies this one reads, and a file manager's copied files
// and our offered files meet as file lists; what we copied goes to a
// clipboard manager when our last window or the whole program goes. A
// hostile owner (endless or slow pieces, too much at once, answers that come
// late) costs a paste one deadline and no more than its size limit.
// Starts its own Xvfb; skipped when Xvfb is missing.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/native_window.h"
#include "tests/support/TestClipboard.h"
#include "tests/support/TestXvfb.h"

// Xlib last: its macros would clash with our names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The handler the process had before the backend's first connection (the
// host's): it must see none of the backend's errors.
std::atomic<int> gHostErrors{0};
int IgnoreErrors(Display*, XErrorEvent*) { return ++gHostErrors, 0; }

uint64_t Fnv(const std::vector<uint8_t>& b)
{
  uint64_t h = 1469598103934665603ull;
  for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Line(const std::string& name, const std::vector<uint8_t>& b)
{
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv(b)));
  return name + " " + std::to_string(b.size()) + " " + hash;
}

std::vector<uint8_t> Noise(size_t n, uint32_t seed)
{
  std::vector<uint8_t> v(n);
  for (uint8_t& c : v) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

class PlatformX11Clipboard : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const std::string xvfb = TestXvfb::Program();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    XSetErrorHandler(&IgnoreErrors);
    ASSERT_TRUE(server_.Start(xvfb, "640x480x24"));
    window_ = PlatCreateTopLevelWindow(PlatBackend::kX11, "clipboard", 10, 10, 100, 80, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override
  {
    PlatDesktopClipboardRelease();
    delete window_;
    server_.Stop();
  }
  void Pump() { window_->PumpEvents(5); }
  // What another client of the display does, on a thread and a connection
  // of its own while this thread serves; then its connection closes.
  void AsAnotherClient(const std::function<void(Display*)>& work)
  {
    std::atomic<bool> done{false};
    std::thread client([&] {
      if (Display* d = XOpenDisplay(server_.DisplayName().c_str())) {
        work(d);
        XCloseDisplay(d);
      }
      done.store(true);
    });
    EXPECT_TRUE(TestWaitFor([&] {
      Pump();
      return done.load();
    }));
    client.join();
  }
  // Asks the clipboard's owner for type into prop of w; the answer, or an
  // event of no type when none came (after about four seconds).
  static XEvent Convert(Display* d, Window w, const char* type, Atom prop)
  {
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, type, False), prop, w, CurrentTime);
    XFlush(d);
    XEvent e{};
    for (int i = 0; i < 2000 && !XCheckTypedWindowEvent(d, w, SelectionNotify, &e); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return e;
  }

  TestXvfb server_;
  PlatNativeWindow* window_ = nullptr;
};

TEST_F(PlatformX11Clipboard, WhatThisProcessCopiesASecondOneReadsLargeDataIncluded)
{
  const std::string text = "Daxo Quorumrack Program\n005: Init.fxp\n";
  std::vector<uint8_t> textBytes(text.begin(), text.end());
  textBytes.push_back(0);
  const std::vector<uint8_t> blob = Noise(1u << 20, 7);  // goes in pieces
  const std::vector<uint8_t> program = Noise(2048, 11);
  ASSERT_TRUE(PlatDesktopClipboardOffer({{"Text", textBytes, nullptr}, {"ZVT Blob", blob, nullptr}, {"CRVP", program, nullptr}}));
  EXPECT_EQ(PlatDesktopClipboardOwner(), PlatClipOwner::kUs);
  TestPeer peer(NIMBRA_CLIP_PEER, {"read", "Text", "ZVT Blob", "CRVP", "FileDrop"});
  ASSERT_TRUE(peer.Started());
  std::map<std::string, std::string> got;
  std::string line;
  std::string formats;
  while (peer.ReadLine(&line, [&] { Pump(); })) {
    // "formats A,B", "NAME missing" or "NAME SIZE HASH" (names may hold blanks).
    if (line.rfind("formats ", 0) == 0) formats = line;
    else if (line.size() > 8 && line.compare(line.size() - 8, 8, " missing") == 0) got[line.substr(0, line.size() - 8)] = line;
    else got[line.substr(0, line.rfind(' ', line.rfind(' ') - 1))] = line;
  }
  EXPECT_NE(formats.find("Text"), std::string::npos) << formats;
  EXPECT_NE(formats.find("ZVT Blob"), std::string::npos) << formats;
  EXPECT_NE(formats.find("CRVP"), std::string::npos) << formats;
  EXPECT_EQ(got["Text"], Line("Text", textBytes));  // UTF-8 and its terminator
  EXPECT_EQ(got["ZVT Blob"], Line("ZVT Blob", blob));
  EXPECT_EQ(got["CRVP"], Line("CRVP", program));
  EXPECT_EQ(got["FileDrop"], "FileDrop missing");
}

TEST_F(PlatformX11Clipboard, WhatASecondProcessCopiesThisOneReadsAndOurOfferEnds)
{
  ASSERT_TRUE(PlatDesktopClipboardOffer({{"CRVP", Noise(16, 1), nullptr}}));
  char path[] = "/tmp/nimbra-clip-test-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::vector<uint8_t> blob = Noise(300000, 5);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  TestPeer peer(NIMBRA_CLIP_PEER, {"offer", std::string("ZVT Blob=") + path, std::string("FileGroupDescriptor=") + path});
  std::string line;
  ASSERT_TRUE(peer.ReadLine(&line, [&] { Pump(); }));
  ASSERT_EQ(line, "offered");
  EXPECT_TRUE(TestWaitFor([&] {
    Pump();
    return PlatDesktopClipboardOwner() == PlatClipOwner::kOther;
  }));
  std::vector<std::string> names;
  ASSERT_TRUE(PlatDesktopClipboardFormats(&names));
  EXPECT_NE(std::find(names.begin(), names.end(), "ZVT Blob"), names.end());
  std::vector<uint8_t> read;
  ASSERT_TRUE(PlatDesktopClipboardRead("ZVT Blob", &read));
  EXPECT_EQ(read, blob);
  EXPECT_FALSE(PlatDesktopClipboardRead("CRVP", &read));  // ours went with the new owner
  peer.Finish();
  unlink(path);
}

TEST_F(PlatformX11Clipboard, AFileManagersCopiedFilesAndTextArriveInOurLayouts)
{
  struct Case {
    const char* what;
    std::map<std::string, std::string> offer;
    std::string name;
    std::string expect;
  };
  const std::string files = std::string("/tmp/My Bank.fxb") + '\0' + "/tmp/caf\xC3\xA9.fxp" + '\0' + '\0';
  const std::vector<Case> cases = {
      {"the copied-files list", {{"x-special/gnome-copied-files", "copy\nfile:///tmp/My%20Bank.fxb\nfile:///tmp/caf%C3%A9.fxp"}}, "FileDrop", files},
      {"a URI list", {{"text/uri-list", "# two files\r\nfile:///tmp/My%20Bank.fxb\r\nfile:///tmp/caf%C3%A9.fxp\r\n"}}, "FileDrop", files},
      {"UTF-8 text", {{"UTF8_STRING", "caf\xC3\xA9"}}, "Text", std::string("caf\xC3\xA9") + '\0'},
      {"Latin-1 text", {{"STRING", "caf\xE9"}}, "Text", std::string("caf\xC3\xA9") + '\0'},
  };
  for (const Case& c : cases) {
    TestSelectionOwner other(server_.DisplayName(), c.offer);
    EXPECT_EQ(PlatDesktopClipboardOwner(), PlatClipOwner::kOther) << c.what;
    std::vector<std::string> names;
    EXPECT_TRUE(PlatDesktopClipboardFormats(&names)) << c.what;
    EXPECT_NE(std::find(names.begin(), names.end(), c.name), names.end()) << c.what;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(PlatDesktopClipboardRead(c.name, &bytes)) << c.what;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expect) << c.what;
  }
}

// Who owns the desktop's clipboard, asked from a connection of the test.
unsigned long ClipboardOwner(const std::string& display)
{
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  const Window owner = XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False));
  XCloseDisplay(d);
  return owner;
}

TEST_F(PlatformX11Clipboard, WhenOurLastWindowGoesAClipboardManagerKeepsWhatWeCopied)
{
  const std::string text = "Daxo Quorumrack Program\n005: Init.fxp\n";
  std::vector<uint8_t> textBytes(text.begin(), text.end());
  textBytes.push_back(0);
  const std::vector<uint8_t> blob = Noise(600000, 3);  // the manager takes it in pieces
  const std::vector<uint8_t> program = Noise(2048, 4);
  PlatClipFormat files;
  files.name = "FileDrop";
  files.produce = [](std::vector<uint8_t>* out) {
    const std::string paths = std::string("/tmp/gone with us.fxp") + '\0' + '\0';
    out->assign(paths.begin(), paths.end());
    return true;
  };
  {
    TestClipboardManager manager(server_.DisplayName());
    ASSERT_TRUE(PlatDesktopClipboardOffer(
        {{"Text", textBytes, nullptr}, {"ZVT Blob", blob, nullptr}, {"CRVP", program, nullptr}, files}));
    delete window_;
    window_ = nullptr;
    ASSERT_TRUE(manager.Asked());
    const std::vector<std::string> saved = manager.Saved();
    auto has = [&](const char* t) { return std::find(saved.begin(), saved.end(), t) != saved.end(); };
    for (const char* t : {"UTF8_STRING", "STRING", "ZVT Blob", "CRVP"}) EXPECT_TRUE(has(t)) << t;
    // Neither the conversions about the selection nor a file list made on
    // request (its file goes with us).
    for (const char* t : {"TARGETS", "MULTIPLE", "TIMESTAMP", "text/uri-list", "x-special/gnome-copied-files"})
      EXPECT_FALSE(has(t)) << t;
    // Another process pastes from the manager what we copied.
    TestPeer peer(NIMBRA_CLIP_PEER, {"read", "Text", "ZVT Blob", "CRVP", "FileDrop"});
    ASSERT_TRUE(peer.Started());
    std::vector<std::string> lines;
    std::string line;
    while (peer.ReadLine(&line, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); })) lines.push_back(line);
    auto said = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(said(Line("Text", textBytes)));
    EXPECT_TRUE(said(Line("ZVT Blob", blob)));
    EXPECT_TRUE(said(Line("CRVP", program)));
    EXPECT_TRUE(said("FileDrop missing"));
  }
}

TEST_F(PlatformX11Clipboard, OurOfferEndsWithOurLastWindowWhateverTheManagerDoes)
{
  struct Case {
    const char* what;
    bool manager;
    bool answers;
    bool managerOwns;  // afterwards the manager holds the clipboard (else nobody)
  };
  const Case cases[] = {
      {"no clipboard manager runs", false, false, false},
      {"a manager keeps it", true, true, true},
      {"a manager that never answers", true, false, false},
  };
  for (const Case& c : cases) {
    if (!window_) window_ = PlatCreateTopLevelWindow(PlatBackend::kX11, "clipboard", 10, 10, 100, 80, nullptr);
    ASSERT_NE(window_, nullptr);
    std::unique_ptr<TestClipboardManager> manager;
    if (c.manager) manager = std::make_unique<TestClipboardManager>(server_.DisplayName(), c.answers);
    ASSERT_TRUE(PlatDesktopClipboardOffer({{"CRVP", Noise(64, 9), nullptr}})) << c.what;
    // Goes, however long a manager keeps it waiting (not for ever).
    delete window_;
    window_ = nullptr;
    EXPECT_EQ(manager && manager->Asked(), c.manager) << c.what;
    const unsigned long owner = ClipboardOwner(server_.DisplayName());
    if (c.managerOwns) EXPECT_NE(owner, 0u) << c.what;
    else EXPECT_EQ(owner, 0u) << c.what;
  }
}

TEST_F(PlatformX11Clipboard, AProgramThatEndsLeavesWhatItCopiedWithTheManager)
{
  char path[] = "/tmp/nimbra-clip-manager-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::vector<uint8_t> blob = Noise(300000, 8);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  // The peer closes its window before it ends, or the library goes while
  // the window is still open.
  for (const bool keepWindow : {false, true}) {
    TestClipboardManager manager(server_.DisplayName());
    std::vector<std::string> args = {"offer"};
    if (keepWindow) args.push_back("--keep-window");
    args.push_back(std::string("ZVT Blob=") + path);
    TestPeer peer(NIMBRA_CLIP_PEER, args);
    std::string line;
    ASSERT_TRUE(peer.ReadLine(&line, [&] { Pump(); }));
    ASSERT_EQ(line, "offered");
    peer.Finish();
    EXPECT_EQ(peer.Wait(), 0) << "keep window " << keepWindow;
    EXPECT_TRUE(manager.Asked()) << "keep window " << keepWindow;
    std::vector<uint8_t> read;
    EXPECT_TRUE(PlatDesktopClipboardRead("ZVT Blob", &read)) << "keep window " << keepWindow;
    EXPECT_EQ(read, blob) << "keep window " << keepWindow;
  }
  unlink(path);
}

// Owns the CLIPBOARD with the types the rack's paste asks for ("ZVT Info",
// "ZVT Blob", "FileContents" and a file list), each answered as a hostile
// program answers it, on a connection and thread of its own.
class HostileOwner {
 public:
  enum Mode {
    kEndlessPieces,  // INCR pieces of 256 KiB as fast as they are taken, never the last
    kSlowPieces,     // INCR pieces of 16 bytes a second
    kAnnouncedHuge,  // INCR that announces more than a paste takes
    kOverCapProperty,  // one property a little over what a paste takes
    kLateAnswer,     // holds the first request; answers it just before the next one
  };
  HostileOwner(const std::string& display, Mode mode) : mode_(mode)
  {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_) return;
    for (Window& w : win_) w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
    XSetSelectionOwner(dpy_, clipboard_, win_[0], CurrentTime);
    XSync(dpy_, False);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HostileOwner()
  {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    if (dpy_) XCloseDisplay(dpy_);
  }
  HostileOwner(const HostileOwner&) = delete;
  HostileOwner& operator=(const HostileOwner&) = delete;

  // The bytes it got into requestors' properties so far.
  size_t Sent() const { return sent_.load(); }

 private:
  struct Request {
    Window requestor = 0;
    Atom property = None, target = None;
    Time time = CurrentTime;
  };
  void Notify(const Request& r, bool withProperty)
  {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = clipboard_;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = withProperty ? r.property : None;
    XSendEvent(dpy_, r.requestor, False, NoEventMask, &reply);
    XFlush(dpy_);
  }
  void Put(const Request& r, Atom type, int mode, const std::string& bytes)
  {
    XChangeProperty(dpy_, r.requestor, r.property, type, 8, mode, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    sent_.fetch_add(bytes.size());
  }
  void Announce(const Request& r, long size)
  {
    XSelectInput(dpy_, r.requestor, PropertyChangeMask);
    XChangeProperty(dpy_, r.requestor, r.property, XInternAtom(dpy_, "INCR", False), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    Notify(r, true);
    pieces_ = r;
  }
  void Answer(const Request& r)
  {
    switch (mode_) {
      case kEndlessPieces: Announce(r, 1 << 20); break;
      case kSlowPieces: Announce(r, 64); break;
      case kAnnouncedHuge: Announce(r, static_cast<long>(kPlatClipMaxRead) + 1); break;
      case kOverCapProperty: {
        // In as few requests as the server takes.
        const long units = XExtendedMaxRequestSize(dpy_) > 0 ? XExtendedMaxRequestSize(dpy_) : XMaxRequestSize(dpy_);
        const std::string step(static_cast<size_t>(units) * 4 - 4096, 'x');
        for (size_t put = 0; put <= kPlatClipMaxRead; put += step.size()) Put(r, blob_, PropModeAppend, step);
        Notify(r, true);
        break;
      }
      case kLateAnswer:
        if (!held_.requestor) {
          // The first request waits, and the clipboard changes hands (the
          // program copies again) with another window of it.
          held_ = r;
          XSetSelectionOwner(dpy_, clipboard_, win_[1], CurrentTime);
          break;
        }
        Put(held_, blob_, PropModeReplace, "OLD");
        Notify(held_, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Put(r, blob_, PropModeReplace, "NEW");
        Notify(r, true);
        break;
    }
  }
  void Serve()
  {
    const Atom targets = XInternAtom(dpy_, "TARGETS", False);
    blob_ = XInternAtom(dpy_, "ZVT Blob", False);
    std::vector<Atom> offered = {targets};
    for (const char* t : {"ZVT Info", "ZVT Blob", "FileContents", "text/uri-list"}) offered.push_back(XInternAtom(dpy_, t, False));
    auto last = std::chrono::steady_clock::now();
    bool taken = false;  // the requestor took the last piece
    while (!stop_.load()) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete && e.xproperty.window == pieces_.requestor &&
            e.xproperty.atom == pieces_.property)
          taken = true;
        if (e.type != SelectionRequest) continue;
        const XSelectionRequestEvent& q = e.xselectionrequest;
        const Request r{q.requestor, q.property, q.target, q.time};
        if (q.target == targets) {
          XChangeProperty(dpy_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
          Notify(r, true);
        } else if (std::find(offered.begin(), offered.end(), q.target) != offered.end()) {
          Answer(r);
        } else {
          Notify(r, false);
        }
      }
      const auto now = std::chrono::steady_clock::now();
      if (taken && (mode_ == kEndlessPieces || (mode_ == kSlowPieces && now - last >= std::chrono::seconds(1)))) {
        Put(pieces_, blob_, PropModeReplace, std::string(mode_ == kEndlessPieces ? 256u << 10 : 16u, 'p'));
        XFlush(dpy_);
        taken = false;
        last = now;
        continue;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  Mode mode_;
  Display* dpy_ = nullptr;
  Window win_[2] = {};
  Atom clipboard_ = None, blob_ = None;
  Request pieces_, held_;
  std::atomic<size_t> sent_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

long PeakKiB()
{
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

TEST_F(PlatformX11Clipboard, AHostileOwnersPasteFailsWholeWithinTheDeadlineAndTakesNoMoreThanTheLimit)
{
  struct Case {
    const char* what;
    HostileOwner::Mode mode;
    size_t piece;  // what may still come into the property last taken
  };
  const Case cases[] = {
      {"endless pieces", HostileOwner::kEndlessPieces, 256u << 10},
      {"16 bytes a second", HostileOwner::kSlowPieces, 16},
      {"an announced size over the limit", HostileOwner::kAnnouncedHuge, 0},
      {"one property over the limit", HostileOwner::kOverCapProperty, 0},
  };
  // Generous for a loaded machine; an owner that is not stopped never ends.
  const uint32_t limit = kPlatClipPasteMs + 3000;
  for (const Case& c : cases) {
    HostileOwner owner(server_.DisplayName(), c.mode);
    std::vector<std::string> names;
    ASSERT_TRUE(PlatDesktopClipboardFormats(&names)) << c.what;
    ASSERT_NE(std::find(names.begin(), names.end(), "ZVT Blob"), names.end()) << c.what;
    const long peak = PeakKiB();
    const uint32_t start = PlatTimeMs();
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(PlatDesktopClipboardRead("ZVT Blob", &bytes)) << c.what;
    EXPECT_LT(PlatTimeMs() - start, limit) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
    // The rest of the paste (the other formats the rack asks for, in its
    // order) does not wait for the owner again.
    const uint32_t again = PlatTimeMs();
    for (const char* other : {"ZVT Info", "FileContents", "FileDrop", "ZVT Blob"})
      EXPECT_FALSE(PlatDesktopClipboardRead(other, &bytes)) << c.what << ": " << other;
    EXPECT_LT(PlatTimeMs() - again, 1000u) << c.what;
    // Nothing more is taken afterwards (one piece may still land where
    // nobody looks), and never more than a paste takes (and the piece it
    // refused).
    const size_t sent = owner.Sent();
    for (int i = 0; i < 20; ++i) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (c.mode != HostileOwner::kOverCapProperty) {
      EXPECT_LE(owner.Sent(), sent + c.piece) << c.what;
      EXPECT_LE(sent, kPlatClipMaxRead + 2 * c.piece) << c.what;
    } else {
      // A property too large is refused by its size, never read.
      EXPECT_LT(PeakKiB() - peak, 32 * 1024) << c.what;
    }
  }
  // The next owner's paste is read as ever.
  TestSelectionOwner good(server_.DisplayName(), {{"ZVT Blob", "program"}});
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(PlatDesktopClipboardRead("ZVT Blob", &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "program");
}

TEST_F(PlatformX11Clipboard, ALateAnswerToARequestGivenUpOnIsNotTakenForTheNextOne)
{
  HostileOwner owner(server_.DisplayName(), HostileOwner::kLateAnswer);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(PlatDesktopClipboardRead("ZVT Blob", &bytes));  // never answered in time
  // The clipboard changed hands meanwhile; the answer to the first request
  // arrives while the second waits for its own.
  ASSERT_TRUE(PlatDesktopClipboardRead("ZVT Blob", &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "NEW");
}

TEST_F(PlatformX11Clipboard, ARequestorThatVanishesMidAnswerGivesTheHostNoErrorsWhenOurLastWindowGoes)
{
  ASSERT_TRUE(PlatDesktopClipboardOffer({{"ZVT Blob", Noise(1u << 20, 2), nullptr}}));  // goes in pieces
  // A client takes the announcement of the answer in pieces, then goes.
  AsAnotherClient([](Display* d) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, w, PropertyChangeMask);
    const Atom prop = XInternAtom(d, "GOT", False);
    Convert(d, w, "ZVT Blob", prop);
    XDeleteProperty(d, w, prop);  // the first piece comes
    XSync(d, False);
  });
  for (int i = 0; i < 10; ++i) Pump();
  const int before = gHostErrors.load();
  delete window_;  // the offer ends with it, and the connection
  window_ = nullptr;
  EXPECT_EQ(gHostErrors.load(), before);
}

TEST_F(PlatformX11Clipboard, OurFileListReachesFileManagersAsURIsMadeOnceOnTheFirstRequest)
{
  int made = 0;
  PlatClipFormat list;
  list.name = "FileDrop";
  list.produce = [&](std::vector<uint8_t>* out) {
    ++made;
    const std::string paths = std::string("/tmp/Init Program.fxp") + '\0' + '\0';
    out->assign(paths.begin(), paths.end());
    return true;
  };
  ASSERT_TRUE(PlatDesktopClipboardOffer({list}));
  // A client asks on a thread of its own while this one serves.
  std::map<std::string, std::string> answers;
  AsAnotherClient([&](Display* d) {
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const Atom prop = XInternAtom(d, "GOT", False);
    for (const char* type : {"x-special/gnome-copied-files", "text/uri-list", "TIMESTAMP"}) {
      const XEvent e = Convert(d, w, type, prop);
      if (e.type != SelectionNotify) continue;
      Atom t = 0;
      int f = 0;
      unsigned long n = 0, after = 0;
      unsigned char* data = nullptr;
      if (e.xselection.property != None &&
          XGetWindowProperty(d, w, prop, 0, 4096, True, AnyPropertyType, &t, &f, &n, &after, &data) == Success && data) {
        answers[type] = f == 8 ? std::string(reinterpret_cast<char*>(data), n) : std::to_string(*reinterpret_cast<long*>(data));
        XFree(data);
      }
    }
  });
  EXPECT_EQ(answers["x-special/gnome-copied-files"], "copy\nfile:///tmp/Init%20Program.fxp");
  EXPECT_EQ(answers["text/uri-list"], "file:///tmp/Init%20Program.fxp\r\n");
  EXPECT_NE(answers["TIMESTAMP"], "0");
  EXPECT_EQ(made, 1);
}

}  // namespace
