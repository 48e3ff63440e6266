#pragma once
#include <cstddef>
#include <cstdio>

// A file over the C standard streams. Mode bits 0-1: 1 read, 2 write (create
// or truncate), 3 update an existing file; add 8 for binary (no difference here).
class CVruFile {
 public:
  enum : int { kRead = 1, kWrite = 2, kUpdate = 3, kBinary = 8 };
  CVruFile() = default;
  virtual ~CVruFile();  // closes a file still open, so nothing is lost unflushed
  CVruFile(const CVruFile&) = delete;
  CVruFile& operator=(const CVruFile&) = delete;

  bool Open(const char* name, int mode);
  bool Close();
  size_t Read(void* buffer, size_t size);
  size_t Write(const void* buffer, size_t size);
  bool IsOpen() const { return stream_ != nullptr; }
  // Size of the open file in bytes, -1 when unknown (the position is kept).
  long Size();

 private:
  FILE* stream_ = nullptr;
};
