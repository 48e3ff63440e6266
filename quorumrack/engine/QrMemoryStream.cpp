#include "quorumrack/engine/QrMemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

MemoryStream* MemoryStream::New() { return new (std::nothrow) MemoryStream(); }

MemoryStream::~MemoryStream() { FreeOwn(); }

void MemoryStream::FreeOwn()
{
  if (Owns()) std::free(buffer_);
  buffer_ = nullptr;
  capacity_ = size_ = position_ = 0;
}

uint32_t MemoryStream::Release()
{
  uint32_t n = refs_.Decrement();
  if (n == 0) delete this;
  return n;
}

PlatResult MemoryStream::QueryInterface(const PlatIid& iid, void** out)
{
  if (!out) return kPlatPointer;
  if (iid == kPlatIidUnknown || iid == kPlatIidStream || iid == kPlatIidSequentialStream) {
    *out = static_cast<PlatStream*>(this);
  } else if (iid == kQrIidMemoryStream) {
    *out = this;
  } else {
    *out = nullptr;
    return kPlatNoInterface;
  }
  AddRef();
  return kPlatOk;
}

PlatResult MemoryStream::Init(const void* data, size_t size, uint32_t mode)
{
  FreeOwn();
  mode_ = mode;
  if (size > kMaxSize) return kPlatOutOfMemory;
  if (Access() == kReadOnly) {
    if (!data && size) return kPlatPointer;
    // The caller's bytes are only ever read.
    buffer_ = static_cast<uint8_t*>(const_cast<void*>(data));
    capacity_ = size_ = size;
    return kPlatOk;
  }
  PlatResult r = Grow(size);
  if (PlatFailed(r)) return r;
  if (size) {
    if (data)
      std::memcpy(buffer_, data, size);
    else
      std::memset(buffer_, 0, size);
  }
  size_ = size;
  return kPlatOk;
}

PlatResult MemoryStream::GetBuffer(uint8_t** data, size_t* size) const
{
  if (data) *data = buffer_;
  if (size) *size = size_;
  return kPlatOk;
}

PlatResult MemoryStream::Grow(size_t needed)
{
  if (needed <= capacity_) return kPlatOk;
  if (!Owns()) return kPlatStgAccessDenied;
  if (needed > kMaxSize) return kPlatOutOfMemory;
  size_t capacity = (needed + kGrowStep - 1) / kGrowStep * kGrowStep;
  auto* p = static_cast<uint8_t*>(std::realloc(buffer_, capacity));
  if (!p) return kPlatOutOfMemory;
  buffer_ = p;
  capacity_ = capacity;
  return kPlatOk;
}

PlatResult MemoryStream::Read(void* buffer, uint32_t count, uint32_t* read)
{
  if (read) *read = 0;
  if (Access() != kReadOnly && Access() != kReadWrite) return kPlatStgAccessDenied;
  size_t n = position_ < size_ ? size_ - position_ : 0;
  if (n > count) n = count;
  if (n) {
    if (!buffer) return kPlatPointer;
    std::memcpy(buffer, buffer_ + position_, n);
  }
  position_ += n;
  if (read) *read = static_cast<uint32_t>(n);
  return kPlatOk;
}

PlatResult MemoryStream::Write(const void* buffer, uint32_t count, uint32_t* written)
{
  if (written) *written = 0;
  if (Access() != kWriteOnly && Access() != kReadWrite) return kPlatStgAccessDenied;
  if (count && !buffer) return kPlatPointer;
  // Positions never pass 2^32 - 1, so this sum cannot wrap a 64-bit size_t;
  // Grow refuses what lies beyond the stream's range.
  PlatResult r = Grow(position_ + count);
  if (PlatFailed(r)) return r;
  if (count) std::memcpy(buffer_ + position_, buffer, count);
  position_ += count;
  if (position_ > size_) size_ = position_;
  if (written) *written = count;
  return kPlatOk;
}

PlatResult MemoryStream::Seek(int64_t move, uint32_t origin, uint64_t* newPosition)
{
  if (newPosition) *newPosition = 0;
  uint32_t base;
  switch (origin) {
    case kPlatSeekSet: base = 0; break;
    case kPlatSeekCur: base = static_cast<uint32_t>(position_); break;
    case kPlatSeekEnd: base = static_cast<uint32_t>(size_); break;
    default: return kPlatStgInvalidFunction;
  }
  // 32-bit arithmetic, so a small negative move from the position or the end
  // lands before it; anything that wraps lands beyond the end and fails.
  uint32_t pos = base + static_cast<uint32_t>(static_cast<uint64_t>(move));
  if (pos > size_) return kPlatFail;
  position_ = pos;
  if (newPosition) *newPosition = pos;
  return kPlatOk;
}

PlatResult MemoryStream::SetSize(uint64_t size)
{
  if (Access() != kWriteOnly && Access() != kReadWrite) return kPlatStgAccessDenied;
  if (size > kMaxSize) return kPlatOutOfMemory;
  auto n = static_cast<size_t>(size);
  PlatResult r = Grow(n);
  if (PlatFailed(r)) return r;
  if (n > size_) std::memset(buffer_ + size_, 0, n - size_);
  size_ = n;
  if (position_ > size_) position_ = size_;
  return kPlatOk;
}

PlatResult MemoryStream::CopyTo(PlatStream* target, uint64_t count, uint64_t* read, uint64_t* written)
{
  if (read) *read = 0;
  if (written) *written = 0;
  if (Access() != kReadOnly && Access() != kReadWrite) return kPlatStgAccessDenied;
  if (!target) return kPlatPointer;
  size_t n = position_ < size_ ? size_ - position_ : 0;
  if (n > count) n = static_cast<size_t>(count);
  uint32_t put = 0;
  PlatResult r = target->Write(buffer_ + position_, static_cast<uint32_t>(n), &put);
  if (PlatFailed(r)) return r;
  position_ += n;
  if (read) *read = n;
  if (written) *written = put;
  return kPlatOk;
}

PlatResult MemoryStream::Commit(uint32_t) { return kPlatNotImplemented; }
PlatResult MemoryStream::Revert() { return kPlatNotImplemented; }
PlatResult MemoryStream::LockRegion(uint64_t, uint64_t, uint32_t) { return kPlatNotImplemented; }
PlatResult MemoryStream::UnlockRegion(uint64_t, uint64_t, uint32_t) { return kPlatNotImplemented; }

PlatResult MemoryStream::Stat(PlatStreamStat* stat, uint32_t)
{
  if (!stat) return kPlatPointer;
  *stat = PlatStreamStat{};
  stat->type = kPlatStatTypeStream;
  stat->size = size_;
  stat->mode = mode_;
  return kPlatOk;
}

PlatResult MemoryStream::Clone(PlatStream** out)
{
  if (out) *out = nullptr;
  return kPlatNotImplemented;
}

PlatResult CreateMemoryStream(const void* data, size_t size, uint32_t mode, PlatStream** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  MemoryStream* stream = MemoryStream::New();
  if (!stream) return kPlatOutOfMemory;
  PlatResult r = stream->Init(data, size, mode);
  if (PlatFailed(r)) {
    stream->Release();
    return r;
  }
  *out = stream;
  return kPlatOk;
}

PlatResult CreateStreamOnResource(PlatResName type, PlatResName name, PlatStream** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  const PlatResource* res = PlatFindResource(type, name);
  if (!res) return kQrResourceNotFound;
  return CreateMemoryStream(res->data, res->size, MemoryStream::kReadOnly, out);
}
