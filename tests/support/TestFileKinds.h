#pragma once
// What a user, a drop or a clipboard may name where a preset file is
// expected, for the tests of every product's file commands:
//
// - things that are not plain files: a FIFO nobody writes to (an ordinary
//   open of it waits for a writer for ever), a folder, a device (a link to
//   /dev/zero, which would never end), a socket;
// - a watchdog that ends such a wait if the product starts one, so a test
//   of it fails instead of hanging;
// - paths as long as the system takes, in folders made for them;
// - the story of a save onto a name where files are (the overwrite
//   question, judged on the name the save writes).
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/headless.h"
#include "tests/support/TestSaveFailures.h"

namespace filekinds {

enum class Kind { kFifo, kFolder, kDevice, kSocket };
inline constexpr Kind kAllKinds[] = {Kind::kFifo, Kind::kFolder, Kind::kDevice, Kind::kSocket};

inline const char* Name(Kind kind)
{
  switch (kind) {
    case Kind::kFifo: return "a FIFO without a writer";
    case Kind::kFolder: return "a folder";
    case Kind::kDevice: return "a device";
    case Kind::kSocket: return "a socket";
  }
  return "?";
}

// Makes one at path (which must not exist); false when the system refused.
inline bool Make(Kind kind, const std::string& path)
{
  switch (kind) {
    case Kind::kFifo: return mkfifo(path.c_str(), 0600) == 0;
    case Kind::kFolder: return mkdir(path.c_str(), 0700) == 0;
    case Kind::kDevice: return symlink("/dev/zero", path.c_str()) == 0;
    case Kind::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      close(fd);  // the socket's name stays in the folder
      return made;
    }
  }
  return false;
}

// Watches a FIFO while the test runs something that must not wait on it.
// Past the deadline it opens the FIFO for writing again and again and shuts
// it at once, which ends any open or read waiting on it (the reader sees an
// empty file); Fired() then tells the test that something waited. The
// deadline is a hang detector, far above what an answer takes.
class Watchdog {
 public:
  explicit Watchdog(std::string fifo, std::chrono::milliseconds deadline = std::chrono::seconds(5))
      : fifo_(std::move(fifo)), deadline_(deadline), thread_([this] { Run(); })
  {
  }
  ~Watchdog() { Stop(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Ends the watch; true when it had to end a wait.
  bool Stop()
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_.load();
  }
  bool Fired() const { return fired_.load(); }

 private:
  void Run()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, deadline_, [this] { return stop_; })) return;
    fired_.store(true);
    while (!stop_) {
      lock.unlock();
      const int fd = open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
      lock.lock();
      wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; });
    }
  }

  std::string fifo_;
  std::chrono::milliseconds deadline_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// Runs body, which must answer without waiting on what path names; fails the
// test when a watchdog had to end a wait on a FIFO there.
template <class Body>
void ExpectNoWait(Kind kind, const std::string& path, Body body)
{
  if (kind != Kind::kFifo) {
    body();
    return;
  }
  Watchdog watchdog(path);
  body();
  EXPECT_FALSE(watchdog.Stop()) << "waited on the FIFO " << path << " until the watchdog wrote to it";
}

// Folders under root down to a folder path of exactly length bytes (each
// folder name at most 200 bytes); the path, or "" when length is shorter
// than root or the folders cannot be made.
inline std::string DeepFolder(const std::string& root, size_t length)
{
  std::string path = root;
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (length < path.size()) return std::string();
  while (path.size() < length) {
    const size_t room = length - path.size();  // for "/" and a name, maybe more
    size_t n = std::min<size_t>(room - 1, 200);
    if (room - (n + 1) == 1) --n;  // leave no single byte, which no folder fits
    if (n == 0) return std::string();
    path += "/" + std::string(n, 'd');
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  }
  return path;
}

// A file path of exactly length bytes under root ending in "/" + name.
inline std::string DeepPath(const std::string& root, size_t length, const std::string& name)
{
  if (length < name.size() + 1) return std::string();
  const std::string folder = DeepFolder(root, length - name.size() - 1);
  return folder.empty() ? std::string() : folder + "/" + name;
}

// The lengths every product saves to.
inline constexpr size_t kSavedLengths[] = {255, 260, 1000, 4000};

// A save a user starts in an editor, given a name typed in a folder.
struct TypedSave {
  std::string folder;
  std::string extension;  // of what the save writes (".fxb")
  bool addsExtension;     // the product's dialog adds it to a bare name
  // Runs the save once with the chooser's scripted answer; answers what the
  // user was told ("" for nothing).
  std::function<std::string(const PlatHeadlessFileAnswer&)> save;
  size_t atLeast;  // bytes a saved file holds at least
};

// The story of a save onto a name where files are. Each row starts from
// "old" + extension (and "old" too where the dialog adds no extension, as a
// file of its own) and a file whose name differs from what typing "other"
// writes by the extension only. The chooser must ask exactly when the file
// the save writes is there; Cancel at the question keeps every file's
// bytes, OK replaces the one written; no other file changes, and no failure
// is told.
inline void ExpectSavesAskBeforeReplacing(const TypedSave& s)
{
  auto writes = [&](const std::string& typed) {
    const bool has = typed.size() >= s.extension.size() &&
                     typed.compare(typed.size() - s.extension.size(), s.extension.size(), s.extension) == 0;
    return has || !s.addsExtension ? typed : typed + s.extension;
  };
  const std::string otherThere = s.addsExtension ? "other" : "other" + s.extension;
  std::vector<std::string> present = {"old" + s.extension, otherThere};
  if (!s.addsExtension) present.push_back("old");  // a file of its own
  struct Row {
    std::string typed;
    bool replace;  // the answer to the question
    bool asked;
  };
  const Row rows[] = {{"old" + s.extension, false, true}, {"old" + s.extension, true, true},
                      {"old", false, true},               {"old", true, true},
                      {"other", false, false},            {"other", true, false}};
  const std::vector<unsigned char> before = {'o', 'l', 'd'};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed + (r.replace ? ", OK" : ", Cancel"));
    for (const std::string& f : present) savefail::WriteAll(s.folder + "/" + f, before);
    std::remove((s.folder + "/" + writes("other")).c_str());
    const std::string written = writes(r.typed);
    PlatHeadlessReset();
    PlatHeadlessFileAnswer a;
    a.kind = PlatHeadlessFileAnswer::kOk;
    a.visit = {s.folder};
    a.name = r.typed;
    a.confirmOverwrite = r.replace;
    EXPECT_EQ(s.save(a), "");
    const std::vector<PlatHeadlessFileRecord> log = PlatHeadlessFileLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].overwriteAsked, r.asked);
    const bool saved = r.replace || !r.asked;
    for (const std::string& f : present) {
      if (!saved || f != written) {
        EXPECT_EQ(savefail::ReadAll(s.folder + "/" + f), before) << f;
      }
    }
    if (saved) {
      EXPECT_GE(savefail::ReadAll(s.folder + "/" + written).size(), s.atLeast) << written;
    }
  }
  std::remove((s.folder + "/" + writes("other")).c_str());
}

// A way a product reads a file a user names (a load dialog, a drop, a
// paste), run on path; answers what the user was told ("" for nothing).
struct ReadingWay {
  std::string what;
  std::function<std::string(const std::string& path)> read;
  std::string told;  // what refusing a file that is no plain file tells
};

// The story of what is no plain file given to every way a product reads: for
// each kind and way a new one in folder (named like a preset), read without
// any wait, refused with the way's own words, and the product's state (as
// state() shows it) unchanged.
inline void ExpectNoPlainFileIsRead(const std::string& folder, const std::vector<ReadingWay>& ways,
                                    const std::function<std::string()>& state)
{
  const std::string before = state();
  int n = 0;
  double slowest = 0;  // ms, for the record (the watchdog is the test)
  for (Kind kind : kAllKinds) {
    for (const ReadingWay& way : ways) {
      const std::string path = folder + "/odd" + std::to_string(n++) + ".fxb";
      SCOPED_TRACE(std::string(Name(kind)) + ", " + way.what);
      ASSERT_TRUE(Make(kind, path));
      std::string told;
      const auto start = std::chrono::steady_clock::now();
      ExpectNoWait(kind, path, [&] { told = way.read(path); });
      slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      EXPECT_EQ(told, way.told);
      EXPECT_TRUE(state() == before);
    }
  }
  ::testing::Test::RecordProperty("slowest_answer_ms", std::to_string(slowest));
}

// A bank save and load a user starts in an editor, onto a path typed whole.
struct LongPathFiles {
  std::string root;
  std::function<std::string(const std::string& path)> save;  // answers what the user was told
  std::function<std::string(const std::string& path)> load;
  std::function<std::string()> state;  // the product's state, to compare
  std::function<void()> change;        // makes it differ from what was saved
  std::string failed;                  // what a save the system cannot take tells
};

// The story of paths as long as the system takes: each length saves quietly
// and loads back what was saved; a path past PATH_MAX fails with the
// product's message, not in silence.
inline void ExpectLongPathsSaveAndLoad(const LongPathFiles& f)
{
  for (size_t length : kSavedLengths) {
    SCOPED_TRACE(length);
    const std::string path = DeepPath(f.root, length, "b.fxb");
    ASSERT_EQ(path.size(), length);
    const std::string saved = f.state();
    EXPECT_EQ(f.save(path), "");
    EXPECT_GT(savefail::ReadAll(path).size(), 40u);
    f.change();
    ASSERT_FALSE(f.state() == saved);
    EXPECT_EQ(f.load(path), "");
    EXPECT_TRUE(f.state() == saved);
  }
  const std::string folder = DeepFolder(f.root, 3900);
  ASSERT_FALSE(folder.empty());
  const std::string tooLong = folder + "/" + std::string(245, 'n') + ".fxb";
  ASSERT_GT(tooLong.size(), static_cast<size_t>(PATH_MAX));
  EXPECT_EQ(f.save(tooLong), f.failed);
}

}  // namespace filekinds
