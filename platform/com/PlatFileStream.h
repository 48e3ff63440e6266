#pragma once
// Streams over files.
#include <cstddef>
#include <cstdint>

#include "platform/com/PlatStream.h"

enum PlatFileStreamMode : uint32_t {
  // An existing file, read only, shared with other readers: the file is
  // locked against writers (advisory) while the stream lives.
  kPlatFileReadShared = 0,
  // A new or truncated file, read and write, locked against everyone else.
  kPlatFileCreate = 1,
};

// Opens path as a stream; *out receives one reference. kPlatFileNotFound when
// the file does not exist, kPlatAccessDenied when it cannot be opened, is not
// a plain file (a folder, FIFO, device or socket: refused at once, never
// waited on) or is locked by a writer.
PlatResult PlatOpenFileStream(const char* path, PlatFileStreamMode mode, PlatStream** out);

// Writes the bytes to path so that the file is either the old one or the
// whole new one (PlatFileReplacement, platform/file_replace.h). A failure
// leaves the previous file as it was: kPlatAccessDenied when nothing could
// be started there, kPlatFail when writing or replacing failed.
PlatResult PlatReplaceFile(const char* path, const void* data, size_t size);

bool PlatFileExists(const char* path);
