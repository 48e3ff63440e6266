#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>

class PlatFileReplacement;

// A file over the C standard streams. Mode bits 0-1: 1 read, 2 write, 3 update
// an existing file; add 8 for binary (no difference here).
//
// Writing never touches the file that is there: the bytes go to a temporary
// beside it, and only Commit puts the whole new file in its place (flushed to
// disk first). Closing or destroying a written file without Commit drops what
// was written, so a save that fails part way leaves the old file as it was.
class CVruFile {
 public:
  enum : int {
    kRead = 1,
    kWrite = 2,
    kUpdate = 3,
    kBinary = 8,
    // What the plug-ins' own callers open with.
    kReadBinary = kRead | kBinary,
    kWriteBinary = kWrite | kBinary,
  };
  CVruFile();
  virtual ~CVruFile();  // closes a file still open; an uncommitted write is dropped
  CVruFile(const CVruFile&) = delete;
  CVruFile& operator=(const CVruFile&) = delete;

  bool Open(const char* name, int mode);
  // False when no file is open or closing fails; for a written file that was
  // not committed, the new bytes are dropped and the answer is false.
  bool Close();
  // Ends a written file: true only when every write succeeded and the whole
  // new file is on disk in the target's place. On false the old file is as
  // it was. Any other open file is simply closed.
  bool Commit();
  size_t Read(void* buffer, size_t size);
  size_t Write(const void* buffer, size_t size);
  bool IsOpen() const;
  // Size of the open file in bytes (of a written one, what was written so
  // far), -1 when unknown (the position is kept).
  long Size();

 private:
  FILE* stream_ = nullptr;
  std::unique_ptr<PlatFileReplacement> replacement_;
};
