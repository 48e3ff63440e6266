#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

const PlatFileReplacementCalls kSystemCalls = {&::write, &::fsync, &::close, &::rename};
std::atomic<const PlatFileReplacementCalls*> gCalls{&kSystemCalls};

const PlatFileReplacementCalls& Calls() { return *gCalls.load(std::memory_order_acquire); }

// Room left in a name for the temporary's dot, suffix and ending, so a long
// target name still gives a temporary the file system takes.
constexpr size_t kKeptNameBytes = 200;
constexpr int kNameTries = 64;

// The folder part of a path ("." for a bare name) and the name in it.
void Split(const std::string& path, std::string* folder, std::string* name)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *name = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

// A suffix that differs between processes, between calls and between tries.
unsigned NextSuffix()
{
  static std::atomic<unsigned> counter{0};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  unsigned v = static_cast<unsigned>(getpid()) * 2654435761u;
  v ^= static_cast<unsigned>(now.tv_nsec) ^ (counter.fetch_add(1) * 40503u);
  return v & 0xFFFFFFu;
}

}  // namespace

void PlatSetFileReplacementCalls(const PlatFileReplacementCalls* calls)
{
  gCalls.store(calls ? calls : &kSystemCalls, std::memory_order_release);
}

PlatFileReplacement::~PlatFileReplacement() { Abandon(); }

void PlatFileReplacement::Fail(int error)
{
  if (failed_) return;
  failed_ = true;
  error_ = error ? error : EIO;
}

bool PlatFileReplacement::Begin(const char* path)
{
  Abandon();
  failed_ = false;
  error_ = 0;
  written_ = 0;
  if (!path || !*path) return Fail(EINVAL), false;
  try {
    return Prepare(path);
  } catch (...) {  // the names did not fit in memory
    Abandon();
    return Fail(ENOMEM), false;
  }
}

bool PlatFileReplacement::Prepare(const char* path)
{
  target_ = path;
  struct stat st {};
  bool exists = false;
  if (::lstat(path, &st) == 0) {
    exists = true;
    if (S_ISLNK(st.st_mode)) {
      // The file the link names is replaced; the link itself stays.
      char* real = ::realpath(path, nullptr);
      if (!real) return Fail(errno), false;
      target_ = real;
      std::free(real);
      if (::stat(target_.c_str(), &st) != 0) return Fail(errno), false;
    }
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR), false;
    if (!S_ISREG(st.st_mode)) return Fail(EINVAL), false;
    // Renaming would replace a file that its owner made read-only.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return Fail(errno), false;
  } else if (errno != ENOENT) {
    return Fail(errno), false;
  }
  std::string folder, name;
  Split(target_, &folder, &name);
  folder_ = folder;
  if (name.empty() || name == "." || name == "..") return Fail(EISDIR), false;
  if (name.size() > kKeptNameBytes) name.resize(kKeptNameBytes);
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%06x", NextSuffix());
    std::string temp = (folder == "/" ? "/" : folder + "/") + "." + name + "." + suffix + ".tmp";
    // A new file gets the usual permissions (the process's umask applies);
    // a replaced one keeps its own.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Fail(errno), false;
    }
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);
    fd_ = fd;
    temp_ = std::move(temp);
    return true;
  }
  return Fail(EEXIST), false;
}

size_t PlatFileReplacement::Write(const void* data, size_t size)
{
  if (fd_ < 0 || failed_) {
    Fail(EBADF);
    return 0;
  }
  if (size && !data) {
    Fail(EFAULT);
    return 0;
  }
  const auto* p = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = Calls().write(fd_, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that makes no progress is a full disk by another name.
      Fail(n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<size_t>(n);
  }
  written_ += done;
  return done;
}

bool PlatFileReplacement::Commit()
{
  if (fd_ < 0) {
    Fail(EBADF);
    return false;
  }
  if (failed_) {
    Abandon();
    return false;
  }
  const PlatFileReplacementCalls& calls = Calls();
  // On disk before it takes the target's name: after a crash the name holds
  // either the old file or the whole new one, never an empty one.
  if (calls.fsync(fd_) != 0) {
    Fail(errno);
    Abandon();
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (calls.close(fd) != 0) {
    Fail(errno);
    Abandon();
    return false;
  }
  if (calls.rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
    Abandon();
    return false;
  }
  temp_.clear();
  // The rename itself on disk too; a folder that cannot be synced still
  // holds the new file.
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

void PlatFileReplacement::Abandon()
{
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}
