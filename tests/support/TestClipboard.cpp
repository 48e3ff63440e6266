#include "tests/support/TestClipboard.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/clock.h"

// Xlib last: its macros would clash with our names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

TestPeer::TestPeer(const char* program, const std::vector<std::string>& args)
{
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  if (posix_spawn(&pid_, program, &fa, nullptr, argv.data(), environ) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  close(out[1]);
  toPeer_ = in[1];
  fromPeer_ = out[0];
  fcntl(fromPeer_, F_SETFL, O_NONBLOCK);
}

TestPeer::~TestPeer()
{
  Finish();
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (fromPeer_ >= 0) close(fromPeer_);
}

bool TestPeer::ReadLine(std::string* line, const std::function<void()>& pump)
{
  const uint32_t start = PlatTimeMs();
  while (PlatTimeMs() - start < 15000) {
    const size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      *line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    char chunk[4096];
    const ssize_t n = read(fromPeer_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return false;
    pump();
  }
  return false;
}

int TestPeer::Wait()
{
  if (pid_ <= 0) return -1;
  const uint32_t start = PlatTimeMs();
  while (PlatTimeMs() - start < 15000) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (r < 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return -1;
}

void TestPeer::Finish()
{
  if (toPeer_ >= 0) close(toPeer_);
  toPeer_ = -1;
}

TestSelectionOwner::TestSelectionOwner(const std::string& display, std::map<std::string, std::string> offer)
    : offer_(std::move(offer))
{
  Display* d = XOpenDisplay(display.c_str());
  dpy_ = d;
  if (!d) return;
  win_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), win_, CurrentTime);
  XSync(d, False);
  thread_ = std::thread([this] { Serve(); });
}

TestSelectionOwner::~TestSelectionOwner()
{
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  if (dpy_) XCloseDisplay(static_cast<Display*>(dpy_));
}

void TestSelectionOwner::Serve()
{
  Display* d = static_cast<Display*>(dpy_);
  const Atom targets = XInternAtom(d, "TARGETS", False);
  while (!stop_.load()) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != SelectionRequest) continue;
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = None;
      if (r.target == targets) {
        std::vector<Atom> list = {targets};
        for (const auto& [type, body] : offer_) list.push_back(XInternAtom(d, type.c_str(), False));
        XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(list.data()),
                        static_cast<int>(list.size()));
        reply.xselection.property = r.property;
      } else {
        char* name = XGetAtomName(d, r.target);
        const auto it = offer_.find(name ? name : "");
        if (name) XFree(name);
        if (it != offer_.end()) {
          XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(it->second.data()), static_cast<int>(it->second.size()));
          reply.xselection.property = r.property;
        }
      }
      XSendEvent(d, r.requestor, False, NoEventMask, &reply);
      XFlush(d);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

namespace {

// Waits (at most two seconds) for an event of window that match() takes.
template <class F>
bool WaitFor(Display* d, Window w, XEvent* e, F match)
{
  for (int i = 0; i < 1000; ++i) {
    while (XCheckWindowEvent(d, w, PropertyChangeMask, e) || XCheckTypedWindowEvent(d, w, SelectionNotify, e))
      if (match(*e)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace

TestClipboardManager::TestClipboardManager(const std::string& display, bool answers) : answers_(answers)
{
  Display* d = XOpenDisplay(display.c_str());
  dpy_ = d;
  if (!d) return;
  win_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, win_, PropertyChangeMask);
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD_MANAGER", False), win_, CurrentTime);
  XSync(d, False);
  thread_ = std::thread([this] { Serve(); });
}

TestClipboardManager::~TestClipboardManager()
{
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  if (dpy_) XCloseDisplay(static_cast<Display*>(dpy_));
}

std::vector<std::string> TestClipboardManager::Saved() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return saved_;
}

// One target of the CLIPBOARD selection into memory, in pieces when the
// owner answers in pieces.
bool TestClipboardManager::Read(unsigned long target, Kept* out)
{
  Display* d = static_cast<Display*>(dpy_);
  const Atom prop = XInternAtom(d, "TEST_MANAGER_PROP", False), incr = XInternAtom(d, "INCR", False);
  XDeleteProperty(d, win_, prop);
  XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), target, prop, win_, CurrentTime);
  XFlush(d);
  XEvent e;
  if (!WaitFor(d, win_, &e, [](const XEvent& ev) { return ev.type == SelectionNotify; }) || e.xselection.property == None)
    return false;
  auto take = [&](Atom* type, bool* empty) {
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, win_, prop, 0, 1 << 24, True, AnyPropertyType, type, &format, &n, &after, &data) != Success) return false;
    const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    if (data) out->bytes.append(reinterpret_cast<const char*>(data), n * unit);
    *empty = n == 0;
    if (data) XFree(data);
    return true;
  };
  Atom type = None;
  bool empty = false;
  if (!take(&type, &empty)) return false;
  out->type = type;
  if (type != incr) return true;
  out->bytes.clear();
  for (;;) {
    if (!WaitFor(d, win_, &e, [&](const XEvent& ev) {
          return ev.type == PropertyNotify && ev.xproperty.atom == prop && ev.xproperty.state == PropertyNewValue;
        }))
      return false;
    if (!take(&type, &empty)) return false;
    if (type == None) continue;  // the news of the announcement's own value
    out->type = type;
    if (empty) return true;
  }
}

void TestClipboardManager::Save(unsigned long requestor, unsigned long property, unsigned long time)
{
  Display* d = static_cast<Display*>(dpy_);
  // The targets the owner names, else all it has.
  std::vector<Atom> targets;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (property != None &&
      XGetWindowProperty(d, requestor, property, 0, 4096, False, XA_ATOM, &type, &format, &n, &after, &data) == Success && data &&
      format == 32)
    targets.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + n);
  if (data) XFree(data);
  if (targets.empty()) {
    Kept list;
    if (Read(XInternAtom(d, "TARGETS", False), &list))
      targets.assign(reinterpret_cast<const Atom*>(list.bytes.data()),
                     reinterpret_cast<const Atom*>(list.bytes.data()) + list.bytes.size() / sizeof(Atom));
  }
  std::vector<std::string> names;
  for (Atom t : targets) {
    Kept k{};
    if (!Read(t, &k)) continue;
    kept_[t] = k;
    char* name = XGetAtomName(d, t);
    names.push_back(name ? name : "");
    if (name) XFree(name);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    saved_ = names;
  }
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), win_, CurrentTime);
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = requestor;
  reply.xselection.selection = XInternAtom(d, "CLIPBOARD_MANAGER", False);
  reply.xselection.target = XInternAtom(d, "SAVE_TARGETS", False);
  reply.xselection.time = time;
  reply.xselection.property = property;
  XSendEvent(d, requestor, False, NoEventMask, &reply);
  XFlush(d);
}

void TestClipboardManager::Serve()
{
  Display* d = static_cast<Display*>(dpy_);
  const Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False), clipboard = XInternAtom(d, "CLIPBOARD", False),
             save = XInternAtom(d, "SAVE_TARGETS", False), targets = XInternAtom(d, "TARGETS", False);
  while (!stop_.load()) {
    XEvent e;
    while (XCheckTypedEvent(d, SelectionRequest, &e)) {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      if (r.selection == manager && r.target == save) {
        asked_.store(true);
        if (answers_) Save(r.requestor, r.property, r.time);
        continue;
      }
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = None;
      if (r.selection == clipboard && r.target == targets) {
        std::vector<Atom> list = {targets};
        for (const auto& [t, k] : kept_) list.push_back(t);
        XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(list.data()),
                        static_cast<int>(list.size()));
        reply.xselection.property = r.property;
      } else if (r.selection == clipboard && kept_.count(r.target)) {
        const Kept& k = kept_[r.target];
        XChangeProperty(d, r.requestor, r.property, k.type, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(k.bytes.data()),
                        static_cast<int>(k.bytes.size()));
        reply.xselection.property = r.property;
      }
      XSendEvent(d, r.requestor, False, NoEventMask, &reply);
      XFlush(d);
    }
    // What else comes (the selection lost, stray notifications) is of no use.
    while (XCheckTypedEvent(d, SelectionClear, &e)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
