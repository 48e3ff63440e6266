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
