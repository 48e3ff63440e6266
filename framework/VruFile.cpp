#include "framework/VruFile.h"

CVruFile::~CVruFile()
{
  if (stream_) std::fclose(stream_);
}

bool CVruFile::Open(const char* name, int mode)
{
  if (stream_ || !name) return false;
  const char* m = nullptr;
  switch (mode & 3) {
    case kRead: m = "rb"; break;
    case kWrite: m = "wb"; break;
    case kUpdate: m = "r+b"; break;
    default: return false;
  }
  stream_ = std::fopen(name, m);
  return stream_ != nullptr;
}

bool CVruFile::Close()
{
  if (!stream_) return false;
  FILE* s = stream_;
  stream_ = nullptr;
  return std::fclose(s) == 0;
}

size_t CVruFile::Read(void* buffer, size_t size)
{
  return stream_ && buffer ? std::fread(buffer, 1, size, stream_) : 0;
}

size_t CVruFile::Write(const void* buffer, size_t size)
{
  return stream_ && buffer ? std::fwrite(buffer, 1, size, stream_) : 0;
}

long CVruFile::Size()
{
  if (!stream_) return -1;
  long here = std::ftell(stream_);
  if (here < 0 || std::fseek(stream_, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(stream_);
  std::fseek(stream_, here, SEEK_SET);
  return end;
}
