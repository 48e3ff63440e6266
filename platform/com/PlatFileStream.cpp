#include "platform/com/PlatFileStream.h"

#include "platform/file_open.h"
#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileStream final : public PlatObject<PlatStream> {
 public:
  FileStream(int fd, uint32_t mode) : fd_(fd), mode_(mode) {}

  PlatResult QueryInterface(const PlatIid& iid, void** out) override
  {
    return Answer(iid, out, {kPlatIidStream, kPlatIidSequentialStream});
  }

  PlatResult Read(void* buffer, uint32_t count, uint32_t* read) override
  {
    if (read) *read = 0;
    uint32_t done = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    while (done < count) {
      ssize_t n = ::read(fd_, p + done, count - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (read) *read = done;
        return kPlatFail;
      }
      if (n == 0) break;
      done += static_cast<uint32_t>(n);
    }
    if (read) *read = done;
    return kPlatOk;
  }

  PlatResult Write(const void* buffer, uint32_t count, uint32_t* written) override
  {
    if (written) *written = 0;
    if (mode_ == kPlatFileReadShared) return kPlatStgAccessDenied;
    uint32_t done = 0;
    const auto* p = static_cast<const unsigned char*>(buffer);
    while (done < count) {
      ssize_t n = ::write(fd_, p + done, count - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (written) *written = done;
        return errno == ENOSPC ? kPlatStgMediumFull : kPlatFail;
      }
      done += static_cast<uint32_t>(n);
    }
    if (written) *written = done;
    return kPlatOk;
  }

  PlatResult Seek(int64_t move, uint32_t origin, uint64_t* newPosition) override
  {
    if (newPosition) *newPosition = 0;
    int whence = origin == kPlatSeekSet ? SEEK_SET : origin == kPlatSeekCur ? SEEK_CUR : origin == kPlatSeekEnd ? SEEK_END : -1;
    if (whence < 0) return kPlatStgInvalidFunction;
    off_t pos = ::lseek(fd_, static_cast<off_t>(move), whence);
    if (pos < 0) return kPlatStgInvalidFunction;
    if (newPosition) *newPosition = static_cast<uint64_t>(pos);
    return kPlatOk;
  }

  PlatResult SetSize(uint64_t size) override
  {
    if (mode_ == kPlatFileReadShared) return kPlatStgAccessDenied;
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? kPlatOk : kPlatStgMediumFull;
  }

  PlatResult CopyTo(PlatStream* target, uint64_t count, uint64_t* read, uint64_t* written) override
  {
    if (read) *read = 0;
    if (written) *written = 0;
    if (!target) return kPlatPointer;
    unsigned char buffer[8192];
    uint64_t total = 0, totalWritten = 0;
    while (total < count) {
      uint32_t want = static_cast<uint32_t>(count - total < sizeof(buffer) ? count - total : sizeof(buffer));
      uint32_t got = 0;
      PlatResult r = Read(buffer, want, &got);
      if (PlatFailed(r)) return r;
      if (got == 0) break;
      uint32_t put = 0;
      r = target->Write(buffer, got, &put);
      total += got;
      totalWritten += put;
      if (read) *read = total;
      if (written) *written = totalWritten;
      if (PlatFailed(r)) return r;
    }
    return kPlatOk;
  }

  PlatResult Commit(uint32_t) override { return ::fsync(fd_) == 0 || mode_ == kPlatFileReadShared ? kPlatOk : kPlatFail; }
  PlatResult Revert() override { return kPlatNotImplemented; }
  PlatResult LockRegion(uint64_t, uint64_t, uint32_t) override { return kPlatNotImplemented; }
  PlatResult UnlockRegion(uint64_t, uint64_t, uint32_t) override { return kPlatNotImplemented; }
  PlatResult Stat(PlatStreamStat* stat, uint32_t) override
  {
    if (!stat) return kPlatPointer;
    *stat = PlatStreamStat{};
    struct stat st;
    if (::fstat(fd_, &st) != 0) return kPlatFail;
    stat->type = kPlatStatTypeStream;
    stat->size = static_cast<uint64_t>(st.st_size);
    stat->mode = mode_;
    return kPlatOk;
  }
  PlatResult Clone(PlatStream** out) override
  {
    if (out) *out = nullptr;
    return kPlatNotImplemented;
  }

 private:
  ~FileStream() override { ::close(fd_); }

  int fd_;
  uint32_t mode_;
};

}  // namespace

PlatResult PlatOpenFileStream(const char* path, PlatFileStreamMode mode, PlatStream** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  if (!path || !*path) return kPlatInvalidArg;
  // Whatever the path names is opened without waiting and kept only when it
  // is a plain file: a FIFO dropped or pasted as a preset must not hold the
  // editor until someone writes to it.
  const int fd = PlatOpenPlainFile(path, mode == kPlatFileCreate ? O_RDWR | O_CREAT : O_RDONLY, 0644);
  if (fd < 0) return errno == ENOENT ? kPlatFileNotFound : kPlatAccessDenied;
  // Emptied only once it is ours: a file another writer holds stays whole.
  if (::flock(fd, (mode == kPlatFileCreate ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 ||
      (mode == kPlatFileCreate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return kPlatAccessDenied;
  }
  auto* stream = new (std::nothrow) FileStream(fd, mode);
  if (!stream) {
    ::close(fd);
    return kPlatOutOfMemory;
  }
  *out = stream;
  return kPlatOk;
}

PlatResult PlatReplaceFile(const char* path, const void* data, size_t size)
{
  if (!path || !*path) return kPlatInvalidArg;
  PlatFileReplacement file;
  if (!file.Begin(path)) return kPlatAccessDenied;
  if (file.Write(data, size) != size || !file.Commit()) return kPlatFail;
  return kPlatOk;
}

bool PlatFileExists(const char* path)
{
  struct stat st;
  return path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
