#pragma once
// Saves that fail part way, for the tests of every product's save path.
//
// - A file-size limit: the save runs in a child process whose files may not
//   grow past a size (RLIMIT_FSIZE, as a user's shell limit sets it), with
//   SIGXFSZ ignored, so the write that crosses the limit fails with EFBIG.
// - A small disk that fills up: the platform's file replacements write
//   through calls whose disk holds only so many bytes (the part that fits is
//   written, then ENOSPC), or whose flush, close or rename fails. A real tiny
//   file system needs privileges the tests do not have; the products reach
//   the disk only through these calls, so they see what a full disk does.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_replace.h"

namespace savefail {

// What the child said (body's text) and whether it ended on its own.
struct ChildResult {
  bool exited = false;
  std::string text;
};

// Runs body in a child process once prepare has set the child up (prepare
// answers "" or why it could not, which is then the child's text). The
// child reports through body's text; nothing it does reaches the test's
// process.
inline ChildResult RunInChild(const std::function<std::string()>& prepare, const std::function<std::string()>& body)
{
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  if (pid == 0) {
    close(fds[0]);
    std::string text = prepare();
    if (text.empty()) text = body();
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// Runs body in a child process with files limited to limit bytes.
inline ChildResult RunWithFileSizeLimit(rlim_t limit, const std::function<std::string()>& body)
{
  return RunInChild(
      [limit] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = limit;
        return setrlimit(RLIMIT_FSIZE, &r) == 0 ? std::string() : std::string("setrlimit failed");
      },
      body);
}

// Where a save through the platform's replacement fails while one lives.
enum class Failure {
  kDiskFull,  // the disk holds capacity bytes of the new file, then ENOSPC
  kNoProgress,  // a write that writes nothing
  kFlush,     // fsync fails (EIO)
  kClose,     // close fails (EIO; the descriptor is closed all the same)
  kRename,    // the rename fails (EXDEV)
};

class FailingDisk {
 public:
  explicit FailingDisk(Failure failure, size_t capacity = 0)
  {
    State() = {failure, capacity, 0};
    PlatSetFileReplacementCalls(&kCalls);
  }
  ~FailingDisk() { PlatSetFileReplacementCalls(nullptr); }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;
  // Bytes that reached the disk.
  static size_t Written() { return State().written; }

 private:
  struct Settings {
    Failure failure;
    size_t capacity;
    size_t written;
  };
  static Settings& State()
  {
    static Settings settings{};
    return settings;
  }
  static ssize_t Write(int fd, const void* data, size_t size)
  {
    Settings& s = State();
    if (s.failure == Failure::kNoProgress) return 0;
    if (s.failure == Failure::kDiskFull) {
      const size_t room = s.capacity > s.written ? s.capacity - s.written : 0;
      if (room == 0) {
        errno = ENOSPC;
        return -1;
      }
      if (size > room) size = room;
    }
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) s.written += static_cast<size_t>(n);
    return n;
  }
  static int Fsync(int fd)
  {
    if (State().failure != Failure::kFlush) return ::fsync(fd);
    errno = EIO;
    return -1;
  }
  static int Close(int fd)
  {
    const int r = ::close(fd);
    if (State().failure != Failure::kClose) return r;
    errno = EIO;
    return -1;
  }
  static int Rename(const char* from, const char* to)
  {
    if (State().failure != Failure::kRename) return ::rename(from, to);
    errno = EXDEV;
    return -1;
  }
  static constexpr PlatFileReplacementCalls kCalls = {&Write, &Fsync, &Close, &Rename};
};

inline std::vector<unsigned char> ReadAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
{
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// The names in a folder, hidden ones included ("." and ".." left out): a
// save that failed must leave no temporary behind.
inline std::vector<std::string> FolderNames(const std::string& folder)
{
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A folder of its own under the test's temporary folder, removed afterwards.
class Folder {
 public:
  explicit Folder(const std::string& tag)
  {
    std::string pattern = ::testing::TempDir() + "savefail-" + tag + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Folder()
  {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A save a user starts in an editor, onto one file.
struct EditorSave {
  std::string path;
  // Runs the save once and answers what the user was told ("" for nothing).
  std::function<std::string()> save;
  // Makes what the next save writes differ from what the file holds.
  std::function<void()> change;
  // What a save that fails tells the user.
  std::string failed;
};

// The story of a save that cannot be finished. The first save writes the
// file, quietly. After change(), a save under a file-size limit of 2/5 of
// the file (in a child process) and one onto a disk with room for half of
// it each tell the user `failed` and keep the old file byte for byte, with
// nothing left beside it in its folder; the disk got all it had room for,
// so the save did not give up early. With room again the save is quiet and
// replaces the file with a new one of the same size.
inline void ExpectFailedSavesKeepTheOldFile(const EditorSave& s)
{
  ASSERT_EQ(s.save(), "") << "the first save";
  const std::vector<unsigned char> old = ReadAll(s.path);
  ASSERT_FALSE(old.empty()) << s.path;
  const std::string folder = s.path.substr(0, s.path.find_last_of('/') + 1);
  const std::vector<std::string> names = FolderNames(folder);
  s.change();

  const ChildResult child = RunWithFileSizeLimit(old.size() * 2 / 5, s.save);
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.text, s.failed) << "under a file-size limit";
  EXPECT_EQ(ReadAll(s.path), old) << "under a file-size limit";
  {
    FailingDisk disk(Failure::kDiskFull, old.size() / 2);
    EXPECT_EQ(s.save(), s.failed) << "on a full disk";
    EXPECT_EQ(FailingDisk::Written(), old.size() / 2);
  }
  EXPECT_EQ(ReadAll(s.path), old) << "on a full disk";
  EXPECT_EQ(FolderNames(folder), names);

  EXPECT_EQ(s.save(), "") << "with room again";
  const std::vector<unsigned char> now = ReadAll(s.path);
  EXPECT_EQ(now.size(), old.size());
  EXPECT_NE(now, old);
}

}  // namespace savefail