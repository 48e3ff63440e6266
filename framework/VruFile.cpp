#include "framework/VruFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>

#include "platform/file_open.h"
#include "platform/file_replace.h"

CVruFile::CVruFile() = default;

CVruFile::~CVruFile()
{
  if (stream_) std::fclose(stream_);
}

bool CVruFile::Open(const char* name, int mode)
{
  if (IsOpen() || !name) return false;
  const char* m = nullptr;
  int flags = 0;
  switch (mode & 3) {
    case kRead: m = "rb", flags = O_RDONLY; break;
    case kWrite: {
      std::unique_ptr<PlatFileReplacement> replacement(new (std::nothrow) PlatFileReplacement());
      if (!replacement || !replacement->Begin(name)) return false;
      replacement_ = std::move(replacement);
      return true;
    }
    case kUpdate: m = "r+b", flags = O_RDWR; break;
    default: return false;
  }
  // Only plain files: a FIFO would block the caller (the plug-in's start-up
  // among them) until someone writes to it, a device would never end.
  const int fd = PlatOpenPlainFile(name, flags);
  if (fd < 0) return false;
  stream_ = ::fdopen(fd, m);
  if (!stream_) ::close(fd);
  return stream_ != nullptr;
}

bool CVruFile::Close()
{
  if (replacement_) {
    replacement_.reset();  // abandons what was written
    return false;
  }
  if (!stream_) return false;
  FILE* s = stream_;
  stream_ = nullptr;
  return std::fclose(s) == 0;
}

bool CVruFile::Commit()
{
  if (!replacement_) return Close();
  const bool kept = replacement_->Commit();
  replacement_.reset();
  return kept;
}

bool CVruFile::IsOpen() const { return stream_ != nullptr || replacement_ != nullptr; }

size_t CVruFile::Read(void* buffer, size_t size)
{
  return stream_ && buffer ? std::fread(buffer, 1, size, stream_) : 0;
}

size_t CVruFile::Write(const void* buffer, size_t size)
{
  if (replacement_) return buffer ? replacement_->Write(buffer, size) : 0;
  return stream_ && buffer ? std::fwrite(buffer, 1, size, stream_) : 0;
}

long CVruFile::Size()
{
  if (replacement_) return static_cast<long>(replacement_->Written());
  if (!stream_) return -1;
  long here = std::ftell(stream_);
  if (here < 0 || std::fseek(stream_, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(stream_);
  std::fseek(stream_, here, SEEK_SET);
  return end;
}
