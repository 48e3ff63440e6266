#pragma once
// The rack's byte stream over memory: read-only over bytes someone else owns
// (a resource, the chunk a host hands in), or read-write over a buffer of its
// own that grows in steps of 8 KiB while it is written (the chunk handed out).
#include <cstddef>
#include <cstdint>

#include "platform/com/PlatStream.h"
#include "platform/resources.h"

// {26325DDF-89B0-4BEB-8D6D-FACF5E5548EF}
inline constexpr PlatIid kQrIidMemoryStream = {0x26325DDF, 0x89B0, 0x4BEB,
                                               {0x8D, 0x6D, 0xFA, 0xCF, 0x5E, 0x55, 0x48, 0xEF}};

class MemoryStream final : public PlatStream {
 public:
  // Access modes (low four bits of the mode).
  static constexpr uint32_t kReadOnly = 0;
  static constexpr uint32_t kWriteOnly = 1;
  static constexpr uint32_t kReadWrite = 2;
  static constexpr size_t kGrowStep = 8192;
  // Positions and sizes are 32-bit quantities on the stream interface.
  static constexpr size_t kMaxSize = 0xFFFFFFFFu;

  // A new, empty read-write stream with one reference.
  static MemoryStream* New();

  // Releases what the stream held, then: read-only uses data as the buffer
  // (not copied, never written or freed); writable copies size bytes of data
  // (zeros when data is null) into a buffer of its own. Position 0.
  PlatResult Init(const void* data, size_t size, uint32_t mode);
  // The buffer and the size of the content; either output may be null. The
  // address stays valid until the stream is written, resized or re-inited.
  PlatResult GetBuffer(uint8_t** data, size_t* size) const;

  size_t Capacity() const { return capacity_; }
  size_t Size() const { return size_; }
  size_t Position() const { return position_; }
  uint32_t Mode() const { return mode_; }

  PlatResult QueryInterface(const PlatIid& iid, void** out) override;
  uint32_t AddRef() override { return refs_.Increment(); }
  uint32_t Release() override;

  PlatResult Read(void* buffer, uint32_t count, uint32_t* read) override;
  PlatResult Write(const void* buffer, uint32_t count, uint32_t* written) override;
  PlatResult Seek(int64_t move, uint32_t origin, uint64_t* newPosition) override;
  PlatResult SetSize(uint64_t size) override;
  PlatResult CopyTo(PlatStream* target, uint64_t count, uint64_t* read, uint64_t* written) override;
  PlatResult Commit(uint32_t flags) override;
  PlatResult Revert() override;
  PlatResult LockRegion(uint64_t offset, uint64_t count, uint32_t lockType) override;
  PlatResult UnlockRegion(uint64_t offset, uint64_t count, uint32_t lockType) override;
  PlatResult Stat(PlatStreamStat* stat, uint32_t flags) override;
  PlatResult Clone(PlatStream** out) override;

 private:
  MemoryStream() = default;
  ~MemoryStream() override;
  uint32_t Access() const { return mode_ & 0x0F; }
  bool Owns() const { return Access() != kReadOnly; }
  void FreeOwn();
  PlatResult Grow(size_t needed);

  PlatRefCount refs_;
  uint8_t* buffer_ = nullptr;
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t position_ = 0;
  uint32_t mode_ = kReadWrite;
};

// Creates a MemoryStream initialised with Init(data, size, mode) and hands out
// its stream interface with one reference; on failure nothing is handed out.
PlatResult CreateMemoryStream(const void* data, size_t size, uint32_t mode, PlatStream** out);

// A read-only memory stream over the bytes of an embedded resource.
inline constexpr PlatResult kQrResourceNotFound = PlatCode(0x80070716);
PlatResult CreateStreamOnResource(PlatResName type, PlatResName name, PlatStream** out);
