#pragma once
// What a user, a drop or a clipboard may name where a preset file is
// expected, for the tests of every product's file commands:
//
// - things that are not plain files: a FIFO nobody writes to (an ordinary
//   open of it waits for a writer for ever), a folder, a device (a link to
//   /dev/zero, which would never end), a socket;
// - a watchdog that ends such a wait if the product starts one, so a test
//   of it fails instead of hanging;
// - paths as long as the system takes, in folders made for them.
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
#include <mutex>
#include <string>
#include <thread>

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

// The lengths every product saves to, and one the system cannot take (a
// name of 250 bytes in a folder 3,900 bytes deep: past PATH_MAX).
inline constexpr size_t kSavedLengths[] = {255, 260, 1000, 4000};
inline std::string TooLongPath(const std::string& root, const std::string& ending)
{
  const std::string folder = DeepFolder(root, 3900);
  return folder.empty() ? std::string() : folder + "/" + std::string(250 - ending.size(), 'n') + ending;
}

}  // namespace filekinds
