#include "tests/support/TestXvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <sstream>

// Xlib last: its macros would clash with our names.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include "tests/support/TestXWindows.h"

extern char** environ;

bool TestWaitFor(const std::function<bool()>& done)
{
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

std::string TestXvfb::Program()
{
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(dir) + "Xvfb").c_str(), X_OK) == 0) return std::string(dir) + "Xvfb";
  return {};
}

::testing::AssertionResult TestXvfb::Start(const std::string& program, const char* screen)
{
  // Xvfb writes the display it chose into the pipe.
  int fds[2];
  if (pipe(fds) != 0) return ::testing::AssertionFailure() << "no pipe for Xvfb";
  std::vector<std::string> args = {program, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                   "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&server_, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (spawned != 0) {
    server_ = 0;
    close(fds[0]);
    return ::testing::AssertionFailure() << "Xvfb did not start";
  }
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&pfd, 1, 10000) > 0) {
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.empty() || number[0] < '0' || number[0] > '9') return ::testing::AssertionFailure() << "Xvfb gave no display";
  display_ = ":" + number.substr(0, number.find('\n'));
  setenv("DISPLAY", display_.c_str(), 1);
  const bool up = TestWaitFor([&] {
    ::Display* d = XOpenDisplay(display_.c_str());
    if (d) XCloseDisplay(d);
    return d != nullptr;
  });
  if (!up) return ::testing::AssertionFailure() << "Xvfb did not come up";
  return ::testing::AssertionSuccess();
}

namespace {

pid_t Spawn(const std::string& program, const std::vector<std::string>& extra)
{
  std::vector<std::string> args = {program};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return spawned == 0 ? pid : 0;
}

void EndProcess(pid_t* pid)
{
  if (*pid > 0) {
    kill(*pid, SIGTERM);
    int status = 0;
    waitpid(*pid, &status, 0);
  }
  *pid = 0;
}

std::atomic<bool> gRedirectRefused{false};
int NoteRefusal(::Display*, XErrorEvent* e)
{
  if (e->error_code == BadAccess) gRedirectRefused.store(true);
  return 0;
}

// Whether some client holds the root's substructure redirection (a window
// manager): asking for it ourselves is then refused.
bool ManagerRuns(const std::string& display)
{
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  gRedirectRefused.store(false);
  XErrorHandler previous = XSetErrorHandler(&NoteRefusal);
  XSelectInput(d, DefaultRootWindow(d), SubstructureRedirectMask);
  XSync(d, False);
  XSetErrorHandler(previous);
  XCloseDisplay(d);
  return gRedirectRefused.load();
}

}  // namespace

std::string TestXvfb::WindowManagerProgram()
{
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"})
    if (access((std::string(dir) + "evilwm").c_str(), X_OK) == 0) return std::string(dir) + "evilwm";
  return {};
}

::testing::AssertionResult TestXvfb::StartWindowManager(const std::string& program)
{
  if (display_.empty()) return ::testing::AssertionFailure() << "no server";
  // The server's built-in font: the default one is not on every font path.
  manager_ = Spawn(program, {"--display", display_, "--fn", "fixed"});
  if (manager_ <= 0) return ::testing::AssertionFailure() << "the window manager did not start";
  if (!TestWaitFor([&] { return ManagerRuns(display_); })) return ::testing::AssertionFailure() << "no window manager came up";
  return ::testing::AssertionSuccess();
}

void TestXvfb::StopWindowManager() { EndProcess(&manager_); }

void TestXvfb::Stop()
{
  StopWindowManager();
  if (server_ > 0) {
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
  }
  server_ = 0;
}

// ---------------------------------------------------------------------------

struct TestXRequestCounter::State {
  ::Display* control = nullptr;
  ::Display* data = nullptr;
  XRecordContext context = 0;
  std::thread thread;
  std::atomic<bool> started{false};
  int recordOpcode = -1;  // the counter's own requests (enabling, disabling) are not counted
  std::atomic<uint64_t> requests{0};
  std::atomic<uint64_t> connections{0};
  std::mutex mutex;
  std::map<int, uint64_t> opcodes;
};

namespace {

void Intercept(XPointer context, XRecordInterceptData* d)
{
  auto* s = reinterpret_cast<TestXRequestCounter::State*>(context);
  if (d->category == XRecordStartOfData) s->started.store(true);
  if (d->category == XRecordFromClient && d->data && d->data_len > 0 && d->data[0] != s->recordOpcode) {
    s->requests.fetch_add(1);
    std::lock_guard<std::mutex> lock(s->mutex);
    ++s->opcodes[d->data[0]];
  }
  if (d->category == XRecordClientStarted) s->connections.fetch_add(1);
  XRecordFreeData(d);
}

}  // namespace

::testing::AssertionResult TestXRequestCounter::Start(const std::string& display)
{
  Stop();
  delete state_;
  state_ = new State();
  state_->control = XOpenDisplay(display.c_str());
  state_->data = XOpenDisplay(display.c_str());
  int major = 0, minor = 0;
  int event = 0, error = 0;
  if (!state_->control || !state_->data || !XRecordQueryVersion(state_->control, &major, &minor) ||
      !XQueryExtension(state_->control, "RECORD", &state_->recordOpcode, &event, &error))
    return ::testing::AssertionFailure() << "the server records nothing (no RECORD extension)";
  XRecordRange* range = XRecordAllocRange();
  range->core_requests.first = X_CreateWindow;
  range->core_requests.last = 127;
  range->ext_requests.ext_major.first = 128;
  range->ext_requests.ext_major.last = 255;
  range->ext_requests.ext_minor.first = 0;
  range->ext_requests.ext_minor.last = 65535;
  range->client_started = True;
  range->client_died = True;
  XRecordClientSpec clients = XRecordAllClients;
  state_->context = XRecordCreateContext(state_->control, 0, &clients, 1, &range, 1);
  XFree(range);
  XSync(state_->control, False);
  if (!state_->context) return ::testing::AssertionFailure() << "no recording context";
  State* s = state_;
  s->thread = std::thread([s] { XRecordEnableContext(s->data, s->context, &Intercept, reinterpret_cast<XPointer>(s)); });
  if (!TestWaitFor([s] { return s->started.load(); })) return ::testing::AssertionFailure() << "recording did not start";
  return ::testing::AssertionSuccess();
}

void TestXRequestCounter::Stop()
{
  if (!state_ || !state_->control) return;
  if (state_->thread.joinable()) {
    XRecordDisableContext(state_->control, state_->context);
    XSync(state_->control, False);
    state_->thread.join();
  }
  if (state_->context) XRecordFreeContext(state_->control, state_->context);
  XCloseDisplay(state_->control);
  state_->control = nullptr;
  if (state_->data) XCloseDisplay(state_->data);
  state_->data = nullptr;
}

TestXRequestCounter::~TestXRequestCounter()
{
  Stop();
  delete state_;
}

uint64_t TestXRequestCounter::Requests() const { return state_ ? state_->requests.load() : 0; }
uint64_t TestXRequestCounter::Connections() const { return state_ ? state_->connections.load() : 0; }

std::string TestXRequestCounter::Summary() const
{
  if (!state_) return {};
  std::vector<std::pair<int, uint64_t>> v;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    v.assign(state_->opcodes.begin(), state_->opcodes.end());
  }
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::ostringstream out;
  for (const auto& [op, n] : v) out << "opcode " << op << " x " << n << "; ";
  return out.str();
}

Window TestFindTopLevel(Display* dpy, const std::string& title)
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
