#pragma once
// A seekable byte stream as an interface: the storage the suite's program,
// bank and settings readers and writers work on, over memory or over a file.
// Counts are 32-bit per call, positions 64-bit, as hosts and data exchange
// have always used them.
#include <cstdint>

#include "platform/com/PlatCom.h"

// {0000000C-0000-0000-C000-000000000046}
inline constexpr PlatIid kPlatIidStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0C733A30-2A1C-11CE-ADE5-00AA0044773D}: the sequential part (Read, Write)
inline constexpr PlatIid kPlatIidSequentialStream = {0x0C733A30, 0x2A1C, 0x11CE,
                                                     {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};

enum PlatSeekOrigin : uint32_t {
  kPlatSeekSet = 0,
  kPlatSeekCur = 1,
  kPlatSeekEnd = 2,
};

inline constexpr uint32_t kPlatStatTypeStream = 2;

struct PlatStreamStat {
  uint32_t type = 0;   // kPlatStatTypeStream
  uint64_t size = 0;   // bytes of content
  uint32_t mode = 0;   // the stream's access mode
};

class PlatStream : public PlatUnknown {
 public:
  // Copies up to count bytes from the position; *read (optional) gets the
  // number copied. Reading at the end copies nothing and succeeds.
  virtual PlatResult Read(void* buffer, uint32_t count, uint32_t* read) = 0;
  virtual PlatResult Write(const void* buffer, uint32_t count, uint32_t* written) = 0;
  // *newPosition (optional) is set to the position afterwards (0 on failure).
  virtual PlatResult Seek(int64_t move, uint32_t origin, uint64_t* newPosition) = 0;
  virtual PlatResult SetSize(uint64_t size) = 0;
  virtual PlatResult CopyTo(PlatStream* target, uint64_t count, uint64_t* read, uint64_t* written) = 0;
  virtual PlatResult Commit(uint32_t flags) = 0;
  virtual PlatResult Revert() = 0;
  virtual PlatResult LockRegion(uint64_t offset, uint64_t count, uint32_t lockType) = 0;
  virtual PlatResult UnlockRegion(uint64_t offset, uint64_t count, uint32_t lockType) = 0;
  virtual PlatResult Stat(PlatStreamStat* stat, uint32_t flags) = 0;
  virtual PlatResult Clone(PlatStream** out) = 0;
};

// The stream's position, or -1 when it cannot be told.
int64_t PlatStreamTell(PlatStream* stream);
